// The audio thread's blocks while a host automates the split-testing switch, hosted through JUCE's VST3
// hosting as a host would.
//
// The audio thread runs 32-sample blocks at 96 kHz in real time and flips "A" before every block, so
// every block asks for a switch. Another thread sets "B" every few milliseconds (a second source of
// switches, such as clicks on the editor), and the message thread runs its loop and saves the state
// every 10 ms. (A host saving from inside the plug-in's own notifications is measured in process, by
// tavrel_bench: through JUCE's hosting here those arrive on the plug-in's own message thread.)
// The trivial JUCE plug-in of the first-block benchmark runs in the same harness, with its one parameter
// in place of both switches. Runs of the two alternate; each reports the worst block (the time the audio
// thread spends setting the parameter and processing), the 99.9th percentile, the median and the blocks
// over the real-time budget of 333 us.
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPlugin.h"
#include "SwitchingHarness.h"

#include <cstdio>

namespace
{
using tavrel::hosting::findParameter;

struct Result
{
    switching::BlockTimes blocks;
    int saves = 0;
};

bool runOnce (const juce::String& bundle, const char* automated, const char* clicked, int blocks,
              std::chrono::microseconds clickPeriod, Result& result)
{
    tavrel::hosting::HostedPlugin plugin (tavrel::hosting::Format::vst3, bundle);
    auto instance = plugin.createInstance (switching::rate, switching::blockSize);

    if (instance == nullptr)
    {
        std::fprintf (stderr, "%s\n", plugin.getError().toRawUTF8());
        return false;
    }

    auto* automatedParam = findParameter (*instance, automated);
    auto* clickedParam = findParameter (*instance, clicked);

    if (automatedParam == nullptr || clickedParam == nullptr)
        return false;

    result = {};
    result.blocks = switching::run (
        *instance, blocks,
        [automatedParam] (int b) { automatedParam->setValue (b % 2 == 0 ? 0.0f : 1.0f); },
        [clickedParam] (int i) { clickedParam->setValue (i % 2 == 0 ? 1.0f : 0.5f); },
        [&instance, &result] (int tick)
        {
            // a save every 10 ms
            if (tick % 2 == 0)
                return;

            juce::MemoryBlock state;
            instance->getStateInformation (state);
            ++result.saves;
        },
        clickPeriod);

    return true;
}

void print (const char* name, const std::vector<Result>& results)
{
    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& r = results[i].blocks;
        std::printf ("%-10s run %zu  worst %8.1f us  p99.9 %6.1f us  median %5.1f us  over budget %3d  saves %4d\n",
                     name, i + 1, r.worstUs, r.p999Us, r.medianUs, r.overBudget, results[i].saves);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    int runs = 5, switches = 20000;
    auto clickPeriod = std::chrono::microseconds (3000);
    juce::String plugin = tavrel::hosting::builtTavrel().vst3;

    for (int i = 1; i + 1 < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--runs")
            runs = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--switches")
            switches = juce::jmax (100, juce::String (argv[++i]).getIntValue());
        else if (arg == "--plugin")
            plugin = argv[++i];
        else if (arg == "--click-every-us")
            clickPeriod = std::chrono::microseconds (juce::jmax (0, juce::String (argv[++i]).getIntValue()));
    }

    std::printf ("%d automated switches per run, %d-sample blocks at %.0f kHz (budget %.0f us), \"B\" set %s\n",
                 switches, switching::blockSize, switching::rate / 1000.0, switching::budgetNs / 1000.0,
                 clickPeriod.count() > 0 ? ("every " + juce::String ((int) clickPeriod.count()) + " us").toRawUTF8()
                                         : "without a pause");

    std::vector<Result> tavrel, reference;

    for (int run = 0; run < runs; ++run)
    {
        Result r;

        if (! runOnce (REFERENCE_VST3_BUNDLE, "Gain", "Gain", switches, clickPeriod, r))
            return 1;

        reference.push_back (r);

        if (! runOnce (plugin, "A", "B", switches, clickPeriod, r))
            return 1;

        tavrel.push_back (r);
    }

    print ("reference", reference);
    print ("Tavrel", tavrel);
    return 0;
}
