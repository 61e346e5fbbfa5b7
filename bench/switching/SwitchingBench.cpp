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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 96000.0;
constexpr int blockSize = 32;
constexpr double budgetNs = 1.0e9 * blockSize / rate;

using Clock = std::chrono::steady_clock;

class RunningPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& bundle)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);

    if (found.isEmpty())
        return {};

    juce::String error;
    return format.createInstanceFromDescription (*found[0], rate, blockSize, error);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;

    return nullptr;
}

struct Result
{
    double worst = 0, p999 = 0, median = 0;
    int overBudget = 0, saves = 0;
};

bool runOnce (const juce::String& bundle, const char* automated, const char* clicked, int blocks, Result& result)
{
    auto instance = load (bundle);

    if (instance == nullptr)
        return false;

    auto* automatedParam = findParameter (*instance, automated);
    auto* clickedParam = findParameter (*instance, clicked);

    if (automatedParam == nullptr || clickedParam == nullptr)
        return false;

    RunningPlayHead playHead;
    playHead.info.setBpm (120.0);
    playHead.info.setIsPlaying (true);
    instance->setPlayHead (&playHead);
    instance->prepareToPlay (rate, blockSize);

    std::vector<double> times ((size_t) blocks);
    result = {};
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::nanoseconds ((long long) budgetNs);
        auto due = Clock::now();

        for (int b = 0; b < blocks; ++b)
        {
            due += period;
            std::this_thread::sleep_until (due);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) (b * blockSize + i)));

            playHead.info.setTimeInSamples ((juce::int64) b * blockSize);

            const auto start = Clock::now();
            automatedParam->setValue (b % 2 == 0 ? 0.0f : 1.0f);
            instance->processBlock (buffer, midi);
            times[(size_t) b] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count();
        }

        done = true;
    });

    std::thread clicks ([&]
    {
        for (int i = 0; ! done; ++i)
        {
            clickedParam->setValue (i % 2 == 0 ? 1.0f : 0.5f);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }
    });

    while (! done)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        ++result.saves;
    }

    audio.join();
    clicks.join();
    instance->releaseResources();
    instance->setPlayHead (nullptr);

    result.overBudget = (int) std::count_if (times.begin(), times.end(), [] (double t) { return t > budgetNs; });
    std::sort (times.begin(), times.end());
    result.worst = times.back() / 1000.0;
    result.p999 = times[(size_t) ((double) (times.size() - 1) * 0.999)] / 1000.0;
    result.median = times[times.size() / 2] / 1000.0;
    return true;
}

void print (const char* name, const std::vector<Result>& results)
{
    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& r = results[i];
        std::printf ("%-10s run %zu  worst %8.1f us  p99.9 %6.1f us  median %5.1f us  over budget %3d  saves %4d\n",
                     name, i + 1, r.worst, r.p999, r.median, r.overBudget, r.saves);
    }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    int runs = 5, switches = 20000;
    juce::String plugin = TAVREL_VST3_BUNDLE;

    for (int i = 1; i + 1 < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--runs")
            runs = juce::jmax (1, juce::String (argv[++i]).getIntValue());
        else if (arg == "--switches")
            switches = juce::jmax (100, juce::String (argv[++i]).getIntValue());
        else if (arg == "--plugin")
            plugin = argv[++i];
    }

    std::printf ("%d automated switches per run, %d-sample blocks at %.0f kHz (budget %.0f us)\n",
                 switches, blockSize, rate / 1000.0, budgetNs / 1000.0);

    std::vector<Result> tavrel, reference;

    for (int run = 0; run < runs; ++run)
    {
        Result r;

        if (! runOnce (REFERENCE_VST3_BUNDLE, "Gain", "Gain", switches, r))
            return 1;

        reference.push_back (r);

        if (! runOnce (plugin, "A", "B", switches, r))
            return 1;

        tavrel.push_back (r);
    }

    print ("reference", reference);
    print ("Tavrel", tavrel);
    return 0;
}
