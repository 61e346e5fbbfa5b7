// Idle cost of the editor in a host: loads the built VST3 and LV2 plug-ins through JUCE's hosting
// classes, opens the editor in a window on the X display (a virtual one from run.sh), idles for a fixed
// time and prints the CPU share of this process and of the display server, with the editor open and
// closed, without audio and with silence or a steady tone running through the plug-in.
//
// Figures are percent of one core over the idle time; the closed editor in the same run and the same
// audio state is the reference, so "added" is what opening the editor costs.
#include <JuceHeader.h>

#include "IgnoreXErrors.h"

#include <sys/resource.h>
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
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    const Audio audio;
    std::atomic<bool> running { true };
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
struct Share
{
    double host = 0.0, display = 0.0;
    double total() const { return host + display; }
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

Share idle (int displayServer, double seconds)
{
    const auto start = std::chrono::steady_clock::now();
    const auto host0 = ownCpuSeconds();
    const auto display0 = cpuSecondsOf (displayServer);

    runMessageLoop (seconds);

    const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return { 100.0 * (ownCpuSeconds() - host0) / wall, 100.0 * (cpuSecondsOf (displayServer) - display0) / wall };
}

double median (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const auto n = v.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

juce::String storedEditorWidth()
{
    const auto file = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                          .getChildFile ("Korvane/Tavrel.preferences");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile settings (file, options);
    return settings.getValue ("width", "(none)");
}

struct Options
{
    double seconds = 10.0;
    int repeats = 3;
    juce::StringArray formats { "VST3", "LV2" };
    juce::String vst3 = TAVREL_VST3_BUNDLE;
    juce::String lv2 = TAVREL_LV2_BUNDLE;
};

int benchFormat (const juce::String& formatName, const Options& options, int displayServer)
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;

    if (formatName == "VST3")
    {
        format = std::make_unique<juce::VST3PluginFormat>();
        identifier = options.vst3;
    }
    else
    {
        // JUCE's LV2 host looks in ~/.lv2 (HOME is this run's own folder).
        const auto lv2Dir = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".lv2");
        lv2Dir.createDirectory();
        juce::File (options.lv2).createSymbolicLink (lv2Dir.getChildFile ("Tavrel.lv2"), true);
        format = std::make_unique<juce::LV2PluginFormat>();
        identifier = TAVREL_LV2_URI;
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    format->findAllTypesForFile (descriptions, identifier);

    if (descriptions.isEmpty())
    {
        std::fprintf (stderr, "%s: no plug-in found at %s\n", formatName.toRawUTF8(), identifier.toRawUTF8());
        return 1;
    }

    juce::String error;
    auto plugin = format->createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "%s: %s\n", formatName.toRawUTF8(), error.toRawUTF8());
        return 1;
    }

    plugin->enableAllBuses();
    plugin->prepareToPlay (sampleRate, blockSize);

    const Audio audios[] = { Audio::none, Audio::silence, Audio::tone };
    std::vector<double> closed[3], open[3];

    for (int rep = 0; rep < options.repeats; ++rep)
    {
        for (int a = 0; a < 3; ++a)
        {
            AudioPlayer player (*plugin, audios[a]);
            idle (displayServer, 0.5);

            const auto shut = idle (displayServer, options.seconds);

            tavrel::test::ignoreXErrors(); // again: the plug-in's start-up may have put back the default handler
            std::unique_ptr<HostWindow> window;
            if (auto* editor = plugin->createEditorIfNeeded())
                window = std::make_unique<HostWindow> (editor);

            idle (displayServer, 1.5); // the window maps, sizes and paints once
            const auto shown = idle (displayServer, options.seconds);

            juce::String size = "no editor";
            if (auto* editor = plugin->getActiveEditor())
                size = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());

            window.reset();
            idle (displayServer, 0.5);

            closed[a].push_back (shut.total());
            open[a].push_back (shown.total());

            std::printf ("%-4s %-8s run %d  closed %5.2f %% (host %5.2f, X %5.2f)  open %5.2f %% (host %5.2f, X %5.2f)"
                         "  editor %s, stored width %s\n",
                         formatName.toRawUTF8(), audioName (audios[a]), rep + 1,
                         shut.total(), shut.host, shut.display, shown.total(), shown.host, shown.display,
                         size.toRawUTF8(), storedEditorWidth().toRawUTF8());
            std::fflush (stdout);
        }
    }

    plugin->releaseResources();
    plugin.reset();

    for (int a = 0; a < 3; ++a)
    {
        const auto c = median (closed[a]);
        const auto o = median (open[a]);
        std::printf ("%-4s %-8s median of %d x %.0f s: closed %5.2f %%, open %5.2f %%, editor adds %5.2f %% of a core"
                     " (open / closed %.2f)\n",
                     formatName.toRawUTF8(), audioName (audios[a]), options.repeats, options.seconds, c, o, o - c,
                     c > 0.0 ? o / c : 0.0);
    }

    std::fflush (stdout);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String key (argv[i]), value (argv[i + 1]);

        if (key == "--seconds")       options.seconds = juce::jmax (1.0, value.getDoubleValue());
        else if (key == "--repeats")  options.repeats = juce::jmax (1, value.getIntValue());
        else if (key == "--formats")  options.formats = juce::StringArray::fromTokens (value.toUpperCase(), ",", "");
        else if (key == "--vst3")     options.vst3 = juce::File::getCurrentWorkingDirectory().getChildFile (value).getFullPathName();
        else if (key == "--lv2")      options.lv2 = juce::File::getCurrentWorkingDirectory().getChildFile (value).getFullPathName();
        else
        {
            std::fprintf (stderr, "usage: %s [--seconds S] [--repeats N] [--formats VST3,LV2] [--vst3 bundle] [--lv2 bundle]\n", argv[0]);
            return 2;
        }
    }

    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::fprintf (stderr, "No X display: run under xvfb-run -a (see run.sh).\n");
        return 2;
    }

    // A HOME of its own, so the user's editor settings stay untouched and LV2 finds only this bundle.
    char homeTemplate[] = "/tmp/tavrel-bench-home-XXXXXX";
    const char* home = ::mkdtemp (homeTemplate);
    if (home == nullptr)
        return 2;
    ::setenv ("HOME", home, 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        tavrel::test::ignoreXErrors();
        const auto displayServer = findDisplayServer();

        std::printf ("CPU share in %% of one core over %.0f s idle (host process + display server%s), "
                     "%d runs, %u cores\n",
                     options.seconds, displayServer > 0 ? "" : ": not found, host only", options.repeats,
                     std::thread::hardware_concurrency());

        for (const auto& formatName : options.formats)
            result |= benchFormat (formatName, options, displayServer);

        juce::DeletedAtShutdown::deleteAll();
    }

    juce::File (home).deleteRecursively();
    return result;
}
