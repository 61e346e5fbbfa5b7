// Cost of a freshly loaded plug-in's first blocks, hosted through JUCE's hosting as a host would.
//
// Every run is a process of its own (this program started again with --child), so the plug-in's code
// starts cold, as in a host that has just loaded it. A run restores the scenario's state, prepares,
// and times each processBlock call over five seconds of audio, with a mode change at 2.5 s and a
// feature switched on at 3.5 s. For each block position the least time over all runs is kept (the
// machine's own stalls then drop out). The first block is compared with references that have nothing
// to warm, timed in the same run; every later block with the median block of its stretch of the run
// (before the mode change, up to the feature, after it), since switching a feature on may raise the
// steady cost itself. The trivial JUCE reference has its gain changed at the same two blocks: what
// that adds to its block is the host's and JUCE's own cost of a parameter change, which every JUCE
// plug-in pays, and the blocks after Tavrel's changes are also shown less that cost. --detail also
// shows the blocks that open the run and follow each change, and the five largest.
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostedPlugin.h"
#include "RunningPlayHead.h"
#include "Stats.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <numeric>
#include <vector>

namespace
{
constexpr double runSeconds = 5.0;
constexpr double modeChangeAt = 2.5;
constexpr double featureOnAt = 3.5;

/** A parameter set by name to a normalised value. */
struct Setting
{
    const char* name;
    float value;
};

/** What one scenario sets before the start, at the mode change and when the feature goes on. */
struct Scenario
{
    const char* name;
    std::vector<Setting> start, modeChange, featureOn;
};

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> list {
        { "defaults", {}, { { "Mode", 0.5f } }, { { "Diffusion Amount", 0.5f } } },
        { "everything-on",
          { { "Tape", 0.5f }, { "Diffusion Amount", 0.6f }, { "Diffusion Size", 0.5f }, { "Duck", 0.5f },
            { "Modulation Amount", 0.5f }, { "Modulation Rate", 0.3f }, { "Time Ms", 0.6f }, { "Distortion", 0.4f },
            { "Low Cut", 0.2f }, { "High Cut", 0.8f }, { "Spread", 0.75f }, { "Echo Offset", 0.3f },
            { "Mode", 0.75f }, { "Distortion Function", 0.5f }, { "Feedback Filter", 1.0f }, { "PiPo", 1.0f },
            { "Mono", 1.0f } },
          { { "Mode", 1.0f } },
          { { "Post Distortion", 1.0f } } },
    };
    return list;
}

const Scenario* findScenario (const juce::String& name)
{
    for (const auto& s : scenarios())
        if (name == s.name)
            return &s;

    return nullptr;
}

using tavrel::hosting::findParameter;

/** format: "vst3" or "lv2"; identifier: the VST3 bundle's path or the installed LV2 plug-in's URI. */
std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& format, const juce::String& identifier,
                                                 double rate, int blockSize)
{
    const auto pluginFormat = tavrel::hosting::formatNamed (format);

    if (! pluginFormat.has_value())
        return {};

    tavrel::hosting::HostedPlugin plugin (*pluginFormat, identifier);
    auto instance = plugin.createInstance (rate, blockSize);

    if (instance == nullptr)
        std::fprintf (stderr, "%s\n", plugin.getError().toRawUTF8());
    else
    {
        auto layout = instance->getBusesLayout();

        if (! layout.inputBuses.isEmpty() && ! layout.outputBuses.isEmpty())
        {
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            instance->setBusesLayout (layout);
        }
    }

    return instance;
}

bool apply (juce::AudioPluginInstance& instance, const std::vector<Setting>& settings)
{
    for (const auto& setting : settings)
    {
        auto* found = findParameter (instance, setting.name);

        if (found == nullptr)
        {
            std::fprintf (stderr, "no parameter \"%s\"\n", setting.name);
            return false;
        }

        found->setValue (setting.value);
    }

    return true;
}

void fillInput (juce::AudioBuffer<float>& buffer, juce::int64 start, double rate)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.25f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * (220.0 + 110.0 * c)
                                                                               * static_cast<double> (start + i) / rate)));
}

/** --save-state: sets the scenario's start settings, lets the plug-in take them and writes its state. */
int saveState (const juce::String& format, const juce::String& plugin, const Scenario& scenario, const juce::File& file)
{
    auto instance = load (format, plugin, 48000.0, 512);

    if (instance == nullptr || ! apply (*instance, scenario.start))
        return 1;

    instance->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    instance->processBlock (buffer, midi);
    instance->releaseResources();

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return file.replaceWithData (state.getData(), state.getSize()) ? 0 : 1;
}

/** --child: one run, in a process of its own. Prints the prepareToPlay time, then every block's. */
int runOnce (const juce::String& format, const juce::String& plugin, const Scenario* scenario,
             const juce::File& stateFile, double rate, int blockSize)
{
    auto instance = load (format, plugin, rate, blockSize);

    if (instance == nullptr)
        return 1;

    if (stateFile.existsAsFile())
    {
        juce::MemoryBlock state;
        stateFile.loadFileAsData (state);
        instance->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    RunningPlayHead playHead;
    instance->setPlayHead (&playHead);

    const auto numBlocks = static_cast<int> (runSeconds * rate) / blockSize;
    const auto modeBlock = static_cast<int> (modeChangeAt * rate) / blockSize;
    const auto featureBlock = static_cast<int> (featureOnAt * rate) / blockSize;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<juce::int64> times (static_cast<size_t> (numBlocks));

    using Clock = std::chrono::steady_clock;
    const auto beforePrepare = Clock::now();
    instance->prepareToPlay (rate, blockSize);
    const auto prepareTime = std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - beforePrepare).count();

    for (int b = 0; b < numBlocks; ++b)
    {
        if (scenario != nullptr && b == modeBlock)
            apply (*instance, scenario->modeChange);

        if (scenario != nullptr && b == featureBlock)
            apply (*instance, scenario->featureOn);

        // The reference of the benchmark's own has its gain changed at the same blocks, which shows
        // what a parameter change costs the host and JUCE's own path for a plug-in with nothing to warm.
        if (scenario == nullptr && (b == modeBlock || b == featureBlock))
            if (auto* gain = findParameter (*instance, "Gain"))
                gain->setValue (b == modeBlock ? 0.9f : 0.8f);

        const auto position = static_cast<juce::int64> (b) * blockSize;
        playHead.info.setTimeInSamples (position);
        fillInput (buffer, position, rate);
        midi.clear();

        const auto start = Clock::now();
        instance->processBlock (buffer, midi);
        const auto end = Clock::now();
        times[static_cast<size_t> (b)] = std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count();
    }

    instance->releaseResources();
    instance->setPlayHead (nullptr);

    juce::String out;
    out << "prepare " << prepareTime << "\nblocks";

    for (auto t : times)
        out << " " << t;

    std::printf ("%s\n", out.toRawUTF8());
    std::fflush (stdout);
    return 0;
}

//==============================================================================
/** One plug-in under test in one scenario; the reference runs without a scenario. */
struct Job
{
    juce::String label, format, plugin;
    const Scenario* scenario;
    juce::File stateFile;

    std::vector<juce::int64> minimum;   // least time per block position over the runs
    std::vector<juce::int64> prepares;
    int failures = 0;
};

juce::String selfPath()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
}

bool runChild (const juce::StringArray& args, juce::String& output)
{
    juce::ChildProcess child;

    if (! child.start (args, juce::ChildProcess::wantStdOut))
        return false;

    output = child.readAllProcessOutput();
    return child.waitForProcessToFinish (60000) && child.getExitCode() == 0;
}

void runJob (Job& job, double rate, int blockSize)
{
    juce::StringArray args { selfPath(), "--child", job.format, job.plugin,
                             job.scenario != nullptr ? job.scenario->name : "none",
                             job.stateFile == juce::File() ? juce::String ("-") : job.stateFile.getFullPathName(),
                             juce::String (rate), juce::String (blockSize) };
    juce::String output;

    if (! runChild (args, output))
    {
        ++job.failures;
        return;
    }

    const auto lines = juce::StringArray::fromLines (output);

    for (const auto& line : lines)
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");

        if (tokens.isEmpty())
            continue;

        if (tokens[0] == "prepare")
            job.prepares.push_back (tokens[1].getLargeIntValue());

        if (tokens[0] == "blocks")
        {
            tokens.remove (0);

            if (job.minimum.empty())
                job.minimum.assign (static_cast<size_t> (tokens.size()), std::numeric_limits<juce::int64>::max());

            for (int i = 0; i < tokens.size() && i < static_cast<int> (job.minimum.size()); ++i)
                job.minimum[static_cast<size_t> (i)] = std::min (job.minimum[static_cast<size_t> (i)], tokens[i].getLargeIntValue());
        }
    }
}

using stats::median;

double us (double ns) { return ns / 1000.0; }
double us (juce::int64 ns) { return us (static_cast<double> (ns)); }

int drive (const juce::StringArray& args)
{
    int runs = 7;
    const auto detail = args.contains ("--detail");

    // The Tavrel builds under test, each "NAME=PATH" or a path alone; this build's own by default.
    // Several builds take turns in one run, so that each is measured beside the others.
    juce::StringPairArray builds;

    for (int i = 0; i < args.size(); ++i)
    {
        if (args[i] == "--runs" && i + 1 < args.size())
            runs = juce::jmax (1, args[++i].getIntValue());
        else if (args[i] == "--plugin" && i + 1 < args.size())
        {
            const auto build = args[++i];
            const auto named = build.containsChar ('=');
            builds.set (named ? build.upToFirstOccurrenceOf ("=", false, false) : "Tavrel",
                        named ? build.fromFirstOccurrenceOf ("=", false, false) : build);
        }
    }

    if (builds.size() == 0)
        builds.set ("Tavrel", tavrel::hosting::builtTavrel().vst3);

    const auto tavrel = builds.getAllValues()[0];

    const auto temp = juce::File::createTempFile ("first-block");
    temp.createDirectory();

    // Each scenario's starting state, made by a process of its own and restored before each run.
    std::map<juce::String, juce::File> states;

    for (const auto& s : scenarios())
    {
        const auto file = temp.getChildFile (juce::String (s.name) + ".state");
        juce::String ignored;

        if (! s.start.empty() && ! runChild ({ selfPath(), "--save-state", "vst3", tavrel, s.name, file.getFullPathName() }, ignored))
        {
            std::fprintf (stderr, "could not make the state of \"%s\"\n", s.name);
            return 1;
        }

        states[s.name] = file;
    }

    const juce::String calfDelay = "http://calf.sourceforge.net/plugins/VintageDelay";
    const auto haveCalf = juce::File ("/usr/lib/lv2/calf.lv2/manifest.ttl").existsAsFile();

    struct Config
    {
        double rate;
        int blockSize;
    };

    const Config configs[] = { { 96000.0, 32 }, { 48000.0, 512 } };
    auto allMet = true;

    for (const auto& name : builds.getAllKeys())
        std::printf ("%s: %s\n", name.toRawUTF8(), builds[name].toRawUTF8());

    std::printf ("runs per figure: %d (least time per block position)\n", runs);

    for (const auto& config : configs)
    {
        std::vector<Job> jobs;
        jobs.push_back ({ "reference: JUCE gain (VST3)", "vst3", REFERENCE_VST3_BUNDLE, nullptr, {}, {}, {}, 0 });

        if (haveCalf)
            jobs.push_back ({ "reference: calf Vintage Delay (LV2)", "lv2", calfDelay, nullptr, {}, {}, {}, 0 });

        for (const auto& name : builds.getAllKeys())
            for (const auto& s : scenarios())
                jobs.push_back ({ name + " " + s.name, "vst3", builds[name], &s, states[s.name], {}, {}, 0 });

        // Runs alternate between the plug-ins, so that a busy spell of the machine hits them all.
        for (int r = 0; r < runs; ++r)
            for (auto& job : jobs)
                runJob (job, config.rate, config.blockSize);

        const auto modeBlock = static_cast<int> (modeChangeAt * config.rate) / config.blockSize;
        const auto featureBlock = static_cast<int> (featureOnAt * config.rate) / config.blockSize;

        std::printf ("\n%.0f kHz, %d samples per block (mode change at block %d, feature on at block %d); times in us\n",
                     config.rate / 1000.0, config.blockSize, modeBlock, featureBlock);
        std::printf ("%-36s %9s %8s %8s %9s %9s %9s %9s\n", "", "prepare", "first", "median",
                     "worst", "at block", "mode chg", "feat on");
        std::printf ("%-36s %9s %8s %8s %9s %9s %9s %9s\n", "", "us", "us", "us", "x median", "", "x median", "x median");

        // Each later block against the median of its own stretch of the run.
        const auto stretchMedians = [&] (const std::vector<juce::int64>& m)
        {
            std::vector<double> ratios (m.size(), 0.0);
            const int bounds[] = { 1, modeBlock, featureBlock, static_cast<int> (m.size()) };

            for (int k = 0; k < 3; ++k)
            {
                const std::vector<juce::int64> stretch (m.begin() + bounds[k], m.begin() + bounds[k + 1]);
                const auto med = median (stretch);

                for (int b = bounds[k]; b < bounds[k + 1]; ++b)
                    ratios[static_cast<size_t> (b)] = static_cast<double> (m[static_cast<size_t> (b)]) / med;
            }

            return ratios;
        };

        // The strictest reference: the one with the cheapest first block.
        juce::int64 referenceFirst = std::numeric_limits<juce::int64>::max();
        juce::String referenceName;

        for (auto& job : jobs)
        {
            if (job.minimum.size() <= static_cast<size_t> (featureBlock))
            {
                std::printf ("%-36s failed in every run\n", job.label.toRawUTF8());
                allMet = false;
                continue;
            }

            const auto& m = job.minimum;
            const auto ratios = stretchMedians (m);
            const auto worstAt = static_cast<int> (std::max_element (ratios.begin() + 1, ratios.end()) - ratios.begin());

            std::printf ("%-36s %9.0f %8.1f %8.1f %9.2f %9d %9.2f %9.2f%s\n", job.label.toRawUTF8(),
                         us (median (job.prepares)), us (m[0]), us (median (std::vector<juce::int64> (m.begin() + 1, m.end()))),
                         ratios[static_cast<size_t> (worstAt)], worstAt,
                         ratios[static_cast<size_t> (modeBlock)], ratios[static_cast<size_t> (featureBlock)],
                         job.failures > 0 ? " (some runs failed)" : "");

            if (detail)
            {
                std::printf ("    blocks (us):");

                for (const auto from : { 0, modeBlock, featureBlock })
                    for (int b = from; b < from + 4; ++b)
                        std::printf (" %d:%.1f", b, us (m[static_cast<size_t> (b)]));

                std::vector<int> order (m.size() - 1);
                std::iota (order.begin(), order.end(), 1);
                std::partial_sort (order.begin(), order.begin() + 5, order.end(),
                                   [&ratios] (int x, int y) { return ratios[static_cast<size_t> (x)] > ratios[static_cast<size_t> (y)]; });
                std::printf ("\n    largest (x median):");

                for (int i = 0; i < 5; ++i)
                    std::printf (" %d:%.2f", order[static_cast<size_t> (i)], ratios[static_cast<size_t> (order[static_cast<size_t> (i)])]);

                std::printf ("\n");
            }

            if (job.scenario == nullptr && m[0] < referenceFirst)
            {
                referenceFirst = m[0];
                referenceName = job.label;
            }
        }

        for (auto& job : jobs)
        {
            if (job.scenario == nullptr || job.minimum.size() <= static_cast<size_t> (featureBlock))
                continue;

            const auto& m = job.minimum;
            const auto ratios = stretchMedians (m);
            const auto firstRatio = static_cast<double> (m[0]) / static_cast<double> (referenceFirst);
            const auto laterRatio = *std::max_element (ratios.begin() + 1, ratios.end());
            const auto met = firstRatio <= 3.0 && laterRatio <= 3.0;
            allMet = allMet && met;

            std::printf ("%-36s first block %.2fx the %s; largest later block %.2fx its median: %s\n",
                         job.label.toRawUTF8(), firstRatio, referenceName.toRawUTF8(), laterRatio, met ? "within 3x" : "ABOVE 3x");

            // The blocks after the two changes, less what the same kind of change adds to the JUCE gain
            // reference's block (the host's and JUCE's own parameter path).
            for (const auto& ref : jobs)
            {
                if (ref.scenario != nullptr || ref.format != "vst3" || ref.minimum.size() <= static_cast<size_t> (featureBlock))
                    continue;

                const auto refRatios = stretchMedians (ref.minimum);
                const auto net = [&] (int b)
                {
                    const auto refExtra = static_cast<double> (ref.minimum[static_cast<size_t> (b)])
                                          * (1.0 - 1.0 / refRatios[static_cast<size_t> (b)]);
                    const auto own = static_cast<double> (m[static_cast<size_t> (b)]);
                    return ratios[static_cast<size_t> (b)] * std::max (0.0, own - refExtra) / own;
                };

                std::printf ("%-36s mode change %.2fx, feature on %.2fx its median less the %s's own change (%.1f us, %.1f us)\n", "",
                             net (modeBlock), net (featureBlock), ref.label.toRawUTF8(),
                             us (ref.minimum[static_cast<size_t> (modeBlock)]), us (ref.minimum[static_cast<size_t> (featureBlock)]));
            }

            for (const auto& ref : jobs)
                if (ref.scenario == nullptr && ! ref.minimum.empty() && ref.label != referenceName)
                    std::printf ("%-36s first block %.2fx the %s\n", "", static_cast<double> (m[0]) / static_cast<double> (ref.minimum[0]),
                                 ref.label.toRawUTF8());
        }
    }

    temp.deleteRecursively();
    std::printf ("\n%s\n", allMet ? "all within 3x" : "some figure above 3x");
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args[0] == "--child" && args.size() >= 7)
        return runOnce (args[1], args[2], findScenario (args[3]), args[4] == "-" ? juce::File() : juce::File (args[4]),
                        args[5].getDoubleValue(), args[6].getIntValue());

    if (args[0] == "--save-state" && args.size() >= 5)
    {
        const auto* scenario = findScenario (args[3]);
        return scenario != nullptr ? saveState (args[1], args[2], *scenario, juce::File (args[4])) : 1;
    }

    return drive (args);
}
