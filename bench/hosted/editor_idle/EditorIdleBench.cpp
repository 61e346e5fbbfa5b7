// Idle cost of the editor in a host: loads the built VST3 and LV2 plug-ins through JUCE's hosting
// classes, opens the editor in a window on the X display (a virtual one from run.sh) and prints the CPU
// share of this process and of the display server with the editor open and closed, without audio and
// with silence or a steady tone running through the plug-in.
//
// Figures are percent of one core. Each case measures rounds of windows of the same length: one with
// every editor closed, one with Tavrel's editor open, and the same for a reference plug-in whose editor
// only fills its area, with an empty 16 ms timer (and, without audio, without one): what any JUCE editor,
// and any that polls meters, pays in JUCE's wrappers. The order within a round rotates, so that a change
// in the machine's load falls on every kind of window; "adds" is the median of the rounds' differences
// to the closed window, with the smallest and largest beside it, and "beyond the reference" the median
// of the rounds' differences between Tavrel's editor and the reference's with its timer. With a tone,
// whose level moves Tavrel's meters on most ticks, the reference also repaints two small strips where
// the meters are on every tick: what JUCE and the display server charge for a repaint, so that
// "beyond the reference with moving strips" is what Tavrel's own drawing and timers cost.
#include <JuceHeader.h>

#include "HostedPlugin.h"
#include "IgnoreXErrors.h"
#include "Stats.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own message loop step: dispatches what is pending, else sleeps until an event arrives.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

//==============================================================================
double ownCpuSeconds()
{
    rusage usage {};
    ::getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

double threadCpuSeconds()
{
    timespec t {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** CPU time of another process: the scheduler's run time of each of its threads, in nanoseconds. */
double cpuSecondsOf (int pid)
{
    if (pid <= 0)
        return 0.0;

    double total = 0.0;

    for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task")
                                .findChildFiles (juce::File::findDirectories, false))
    {
        std::ifstream in (task.getChildFile ("schedstat").getFullPathName().toStdString());
        double runNs = 0.0;

        if (in >> runNs)
            total += runNs * 1.0e-9;
    }

    return total;
}

/** The process of the X server that serves $DISPLAY, found by its display argument (":99"). */
int findDisplayServer()
{
    const juce::String display (std::getenv ("DISPLAY"));
    const auto number = display.fromFirstOccurrenceOf (":", true, false).upToFirstOccurrenceOf (".", false, false);

    if (number.length() < 2)
        return 0;

    for (const auto& dir : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        if (! dir.getFileName().containsOnly ("0123456789"))
            continue;

        // Files in /proc report no size, so they are read as streams.
        std::ifstream in (dir.getChildFile ("cmdline").getFullPathName().toStdString(), std::ios::binary);
        juce::StringArray args;
        for (std::string arg; std::getline (in, arg, '\0');)
            args.add (juce::String (arg));

        if (args.isEmpty())
            continue;

        const auto program = juce::File::createFileWithoutCheckingPath (args[0]).getFileName();
        if ((program.startsWith ("Xvfb") || program == "Xorg" || program == "X") && args.contains (number))
            return dir.getFileName().getIntValue();
    }

    return 0;
}

//==============================================================================
enum class Audio { none, silence, tone };

const char* audioName (Audio a)
{
    return a == Audio::none ? "no audio" : a == Audio::silence ? "silence" : "tone";
}

/** Plays blocks through the plug-in in real time on a thread of its own, as a host's audio thread does. */
class AudioPlayer
{
public:
    AudioPlayer (juce::AudioPluginInstance& p, Audio a) : plugin (p), audio (a)
    {
        if (audio != Audio::none)
            thread = std::thread ([this] { run(); });
    }

    ~AudioPlayer()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    /** CPU time of the audio thread so far. */
    double getCpuSeconds() const noexcept { return cpuSeconds.load(); }

private:
    void run()
    {
        const int channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        double phase = 0.0;
        const double increment = juce::MathConstants<double>::twoPi * 440.0 / sampleRate;

        while (running)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto sample = audio == Audio::tone ? (float) (0.25 * std::sin (phase)) : 0.0f;
                phase = std::fmod (phase + increment, juce::MathConstants<double>::twoPi);

                for (int ch = 0; ch < channels; ++ch)
                    buffer.setSample (ch, i, sample);
            }

            plugin.processBlock (buffer, midi);
            cpuSeconds = threadCpuSeconds();
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    const Audio audio;
    std::atomic<bool> running { true };
    std::atomic<double> cpuSeconds { 0.0 };
    std::thread thread;
};

/** A plain top-level window holding the plug-in's editor, as a host shows it. */
class HostWindow : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("Tavrel", juce::Colours::black, 0)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }
};

//==============================================================================
/** CPU shares over one measured window, in percent of one core. */
struct Share
{
    double host = 0.0;     // the whole host process
    double message = 0.0;  // its message thread, where the editor paints and its timers run
    double audio = 0.0;    // the thread that plays the audio
    double display = 0.0;  // the X server

    double total() const { return host + display; }
    double otherThreads() const { return host - message - audio; }
};

/** Runs the message loop as an application's does, asleep between events (runDispatchLoopUntil would
    poll every millisecond and cost more than the editor). A slow timer ends the last sleep. */
void runMessageLoop (double seconds)
{
    struct Wake : juce::Timer
    {
        void timerCallback() override {}
    } wake;

    wake.startTimer (100);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

    while (std::chrono::steady_clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

Share idle (int displayServer, const AudioPlayer* player, double seconds)
{
    const auto audioNow = [player] { return player != nullptr ? player->getCpuSeconds() : 0.0; };

    const auto start = std::chrono::steady_clock::now();
    const auto host0 = ownCpuSeconds();
    const auto message0 = threadCpuSeconds();
    const auto audio0 = audioNow();
    const auto display0 = cpuSecondsOf (displayServer);

    runMessageLoop (seconds);

    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    const auto percent = [wall] (double cpu) { return 100.0 * cpu / wall; };

    return { percent (ownCpuSeconds() - host0), percent (threadCpuSeconds() - message0),
             percent (audioNow() - audio0), percent (cpuSecondsOf (displayServer) - display0) };
}

using stats::median;
using stats::quantile;

juce::String storedEditorWidth()
{
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Korvane/Tavrel.preferences");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (file, options);
    return settings.getValue ("width", "(none)");
}

//==============================================================================
struct Options
{
    double seconds = 3.0;
    int rounds = 4;
    juce::StringArray formats { "VST3", "LV2" };
    juce::StringArray audios { "none", "silence", "tone" };
    bool reference = true;
    double hold = 0.0; // > 0: only open Tavrel's editor for this long (to attach a profiler), measure nothing
    tavrel::hosting::Bundles bundles = tavrel::hosting::builtTavrel();
};

/** LV2 bundles are linked into ~/.lv2 (HOME is this run's own folder). */
std::unique_ptr<juce::AudioPluginInstance> load (tavrel::hosting::Format format, const tavrel::hosting::Bundles& bundles)
{
    tavrel::hosting::HostedPlugin hosted (format, bundles);
    auto plugin = hosted.createInstance (sampleRate, blockSize);

    if (plugin == nullptr)
        std::fprintf (stderr, "%s\n", hosted.getError().toRawUTF8());

    return plugin;
}

/** The editor in its window for as long as it lives. */
struct OpenEditor
{
    explicit OpenEditor (juce::AudioPluginInstance& plugin)
    {
        tavrel::hosting::ignoreXErrors(); // again: the plug-in's start-up may have put back the default handler

        if (auto* editor = plugin.createEditorIfNeeded())
            window = std::make_unique<HostWindow> (editor);
    }

    std::unique_ptr<HostWindow> window;
};

Audio audioFromName (const juce::String& name)
{
    return name == "tone" ? Audio::tone : name == "silence" ? Audio::silence : Audio::none;
}

/** One plug-in of a run: Tavrel, or the reference (with or without its editor's timer). */
struct Loaded
{
    juce::String name;
    juce::AudioPluginInstance* plugin = nullptr;
    int referenceTimerMs = 0;
    bool referenceStrips = false;
};

/** The differences of one window kind against the closed window of the same round. */
struct Added
{
    std::vector<double> total, message, other, audio, display, open;

    void add (const Share& shown, const Share& shut)
    {
        open.push_back (shown.total());
        total.push_back (shown.total() - shut.total());
        message.push_back (shown.message - shut.message);
        other.push_back (shown.otherThreads() - shut.otherThreads());
        audio.push_back (shown.audio - shut.audio);
        display.push_back (shown.display - shut.display);
    }
};

/** Measures, for each kind of audio, rounds of windows in turn: every editor closed, Tavrel's editor
    open, the reference's with its 16 ms timer, without audio the reference's without a timer, and with
    a tone the reference's repainting two strips on every tick.
    The order within a round rotates, so that no kind of window always follows another. */
int benchFormat (tavrel::hosting::Format format, const std::vector<tavrel::hosting::Bundles>& targets,
                 const Options& options, int displayServer)
{
    const auto formatName = tavrel::hosting::nameOf (format);
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

    for (const auto& target : targets)
    {
        auto plugin = load (format, target);
        if (plugin == nullptr)
            return 1;

        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);
        instances.push_back (std::move (plugin));
    }

    constexpr double settleOpen = 1.5;  // the window maps, sizes and paints once
    constexpr double settleClosed = 0.5;

    const auto openEditor = [] (juce::AudioPluginInstance& plugin, int referenceTimerMs, bool referenceStrips = false)
    {
        ::setenv ("EDITOR_IDLE_REFERENCE_TIMER_MS", juce::String (referenceTimerMs).toRawUTF8(), 1);
        ::setenv ("EDITOR_IDLE_REFERENCE_STRIPS", referenceStrips ? "1" : "0", 1);
        return std::make_unique<OpenEditor> (plugin);
    };

    // The first editor hands JUCE's plug-in message handling over to the host's run loop in the VST3
    // wrapper, for the plug-in's lifetime: each plug-in opens and closes one editor first, so every
    // measured window sees the same state.
    for (auto& instance : instances)
    {
        openEditor (*instance, 0).reset();
        idle (displayServer, nullptr, settleClosed);
    }

    auto& tavrel = *instances.front();

    if (options.hold > 0.0)
    {
        const auto audio = audioFromName (options.audios[0]);
        AudioPlayer player (tavrel, audio);
        const auto open = openEditor (tavrel, 0);
        std::printf ("holding the %s editor open for %.0f s with %s, process %d\n", formatName.toRawUTF8(),
                     options.hold, audioName (audio), (int) ::getpid());
        std::fflush (stdout);
        idle (displayServer, &player, options.hold);
        return 0;
    }

    for (const auto& audioNameText : options.audios)
    {
        const auto audio = audioFromName (audioNameText);

        std::vector<Loaded> editors { { "Tavrel", &tavrel, 0 } };
        if (instances.size() > 1)
        {
            editors.push_back ({ "reference, 16 ms timer", instances[1].get(), 16 });
            if (audio == Audio::none)
                editors.push_back ({ "reference", instances[1].get(), 0 });
            if (audio == Audio::tone)
                editors.push_back ({ "reference, moving strips", instances[1].get(), 16, true });
        }

        // The audio plays through Tavrel; the reference's processing would add nothing to compare.
        AudioPlayer player (tavrel, audio);
        idle (displayServer, &player, settleClosed);

        const auto windows = (int) editors.size() + 1; // the last one: all closed
        std::vector<Added> added (editors.size());
        std::vector<double> closedTotal, beyondReference, beyondStrips;
        juce::String size = "no editor";

        for (int round = 0; round < options.rounds; ++round)
        {
            Share shut;
            std::vector<Share> shown (editors.size());

            for (int w = 0; w < windows; ++w)
            {
                const auto which = (w + round) % windows;

                if (which == windows - 1)
                {
                    shut = idle (displayServer, &player, options.seconds);
                    continue;
                }

                {
                    const auto& entry = editors[(size_t) which];
                    const auto open = openEditor (*entry.plugin, entry.referenceTimerMs, entry.referenceStrips);
                    idle (displayServer, &player, settleOpen);
                    shown[(size_t) which] = idle (displayServer, &player, options.seconds);

                    if (which == 0)
                        if (auto* editor = tavrel.getActiveEditor())
                            size = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());
                }

                idle (displayServer, &player, settleClosed);
            }

            closedTotal.push_back (shut.total());
            for (size_t e = 0; e < editors.size(); ++e)
                added[e].add (shown[e], shut);

            if (editors.size() > 1)
                beyondReference.push_back (shown[0].total() - shown[1].total());
            if (editors.size() > 2 && editors.back().referenceStrips)
                beyondStrips.push_back (shown[0].total() - shown.back().total());
        }

        for (size_t e = 0; e < editors.size(); ++e)
        {
            const auto& a = added[e];
            std::printf ("%-4s %-8s %-22s open %5.2f %%, editor adds %5.2f %% of a core (rounds %5.2f to %5.2f;"
                         " message thread %+.2f, other threads %+.2f, audio thread %+.2f, X %+.2f)\n",
                         formatName.toRawUTF8(), audioName (audio), editors[e].name.toRawUTF8(), median (a.open),
                         median (a.total), quantile (a.total, 0.0), quantile (a.total, 1.0), median (a.message),
                         median (a.other), median (a.audio), median (a.display));
        }

        std::printf ("%-4s %-8s all closed %5.2f %%", formatName.toRawUTF8(), audioName (audio), median (closedTotal));
        if (! beyondReference.empty())
            std::printf ("; Tavrel's editor beyond the reference with a 16 ms timer: %5.2f %% of a core (rounds %5.2f to %5.2f)",
                         median (beyondReference), quantile (beyondReference, 0.0), quantile (beyondReference, 1.0));
        if (! beyondStrips.empty())
            std::printf ("; beyond the reference with moving strips: %5.2f %% of a core (rounds %5.2f to %5.2f)",
                         median (beyondStrips), quantile (beyondStrips, 0.0), quantile (beyondStrips, 1.0));
        std::printf ("; editor %s, stored width %s\n\n", size.toRawUTF8(), storedEditorWidth().toRawUTF8());
        std::fflush (stdout);
    }

    for (auto& instance : instances)
        instance->releaseResources();

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    const auto path = [] (const juce::String& value)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (value).getFullPathName();
    };

    for (int i = 1; i < argc; ++i)
    {
        const juce::String key (argv[i]), value (i + 1 < argc ? argv[i + 1] : "");
        bool takesValue = true;

        if (key == "--seconds")            options.seconds = juce::jmax (1.0, value.getDoubleValue());
        else if (key == "--rounds")         options.rounds = juce::jmax (1, value.getIntValue());
        else if (key == "--formats")       options.formats = juce::StringArray::fromTokens (value.toUpperCase(), ",", "");
        else if (key == "--audio")         options.audios = juce::StringArray::fromTokens (value.toLowerCase(), ",", "");
        else if (key == "--vst3")          options.bundles.vst3 = path (value);
        else if (key == "--lv2")           options.bundles.lv2 = path (value);
        else if (key == "--hold")          options.hold = juce::jmax (1.0, value.getDoubleValue());
        else if (key == "--no-reference")  { options.reference = false; takesValue = false; }
        else
        {
            std::fprintf (stderr, "usage: %s [--seconds S] [--rounds N] [--formats VST3,LV2] [--audio none,silence,tone]"
                                  " [--vst3 bundle] [--lv2 bundle] [--no-reference] [--hold S]\n", argv[0]);
            return 2;
        }

        if (takesValue)
        {
            if (value.isEmpty())
            {
                std::fprintf (stderr, "%s needs a value\n", argv[i]);
                return 2;
            }
            ++i;
        }
    }

    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "No X display: run under xvfb-run -a (see run.sh).\n");
        return 2;
    }

    // A HOME of its own, so the user's editor settings stay untouched and LV2 finds only these bundles.
    char homeTemplate[] = "/tmp/tavrel-bench-home-XXXXXX";
    const char* home = ::mkdtemp (homeTemplate);
    if (home == nullptr)
        return 2;
    ::setenv ("HOME", home, 1);

    std::vector<tavrel::hosting::Bundles> targets { options.bundles };

    if (options.reference && options.hold <= 0.0)
        targets.push_back ({ REFERENCE_VST3_BUNDLE, REFERENCE_LV2_BUNDLE, REFERENCE_LV2_URI });

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        tavrel::hosting::ignoreXErrors();
        const auto displayServer = findDisplayServer();

        std::printf ("CPU share in %% of one core (host process + display server%s); each case: median of %d rounds"
                     " of %.0f s windows (all editors closed, one editor open), %u cores\n",
                     displayServer > 0 ? "" : ": not found, host only", options.rounds, options.seconds,
                     std::thread::hardware_concurrency());
        std::fflush (stdout);

        for (const auto& formatName : options.formats)
        {
            if (const auto format = tavrel::hosting::formatNamed (formatName))
                result |= benchFormat (*format, targets, options, displayServer);
            else
            {
                std::fprintf (stderr, "no format \"%s\": VST3 or LV2\n", formatName.toRawUTF8());
                result = 2;
            }
        }

        juce::DeletedAtShutdown::deleteAll();
    }

    juce::File (home).deleteRecursively();
    return result;
}
