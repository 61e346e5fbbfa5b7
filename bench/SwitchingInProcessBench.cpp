// The audio thread's worst block while the split-testing switch is automated every block and a host saves
// its project from inside the plug-in's own notifications, in process.
//
// The audio thread runs 32-sample blocks at 96 kHz in real time and sets "a" before every block (20,000
// switches), as a host's automation does; another thread sets "b" every 3 ms; the message thread runs its
// loop, in which the processor carries the switches out, and a host listener saves the state inside every
// notification it gets there, holding that parameter's lock while it saves. The reference is a trivial
// JUCE processor in the same harness: its gain is automated the same way and also changed on the message
// thread every 20 ms, where the host saves inside the notification just the same.
//
// Counters: "worst_us" is the slowest block (setting the parameter and processing), "p999_us" the 99.9th
// percentile, "over_budget" the blocks slower than 333 us, "saves" the saves made inside notifications.
#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "PluginProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 96000.0;
constexpr int blockSize = 32;
constexpr int switches = 20000;
constexpr double budgetNs = 1.0e9 * blockSize / rate;

class RunningPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

/** A stereo gain with a state of its own, the least a JUCE plug-in is. */
class GainProcessor : public juce::AudioProcessor
{
public:
    GainProcessor()
        : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 1.0f));
    }

    const juce::String getName() const override { return "Reference"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.applyGain (gain->get()); }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        juce::XmlElement xml ("Params");
        xml.setAttribute ("gain", gain->get());
        copyXmlToBinary (xml, destData);
    }

    void setStateInformation (const void*, int) override {}

    juce::AudioParameterFloat* gain = nullptr;
};

/** A host that saves whenever it hears of a change on the message thread, inside that notification. */
struct SavingHost : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int, float) override
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;

        juce::MemoryBlock state;
        p->getStateInformation (state);
        ++saves;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int saves = 0;
};

juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* p : processor.getParameters())
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (p); withID != nullptr && withID->paramID == id)
            return p;

    return nullptr;
}

/** Runs the harness on one processor; messageThreadChange, if given, is the reference's own change on
    the message thread. */
void run (benchmark::State& state, juce::AudioProcessor& processor, const char* automated, const char* clicked,
          std::function<void()> messageThreadChange)
{
    auto& automatedParam = *findParameter (processor, automated);
    auto& clickedParam = *findParameter (processor, clicked);

    RunningPlayHead playHead;
    playHead.info.setBpm (120.0);
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (rate, blockSize);

    SavingHost host;
    processor.addListener (&host);

    std::vector<double> times ((size_t) switches);

    for (auto _ : state)
    {
        std::atomic<bool> done { false };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto period = std::chrono::nanoseconds ((long long) budgetNs);
            auto due = std::chrono::steady_clock::now();

            for (int b = 0; b < switches; ++b)
            {
                due += period;
                std::this_thread::sleep_until (due);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) (b * blockSize + i)));

                playHead.info.setTimeInSamples ((juce::int64) b * blockSize);

                const auto start = std::chrono::steady_clock::now();
                automatedParam.setValueNotifyingHost (b % 2 == 0 ? 0.0f : 1.0f);
                processor.processBlock (buffer, midi);
                times[(size_t) b] = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (
                                                 std::chrono::steady_clock::now() - start).count();
            }

            done = true;
        });

        std::thread clicks ([&]
        {
            for (int i = 0; ! done; ++i)
            {
                clickedParam.setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.5f);
                std::this_thread::sleep_for (std::chrono::milliseconds (3));
            }
        });

        for (int tick = 0; ! done; ++tick)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

            if (messageThreadChange != nullptr && tick % 4 == 0)
                messageThreadChange();
        }

        audio.join();
        clicks.join();
    }

    processor.removeListener (&host);
    processor.releaseResources();
    processor.setPlayHead (nullptr);

    const auto overBudget = std::count_if (times.begin(), times.end(), [] (double t) { return t > budgetNs; });
    std::sort (times.begin(), times.end());
    state.counters["worst_us"] = times.back() / 1000.0;
    state.counters["p999_us"] = times[(size_t) ((double) (times.size() - 1) * 0.999)] / 1000.0;
    state.counters["over_budget"] = (double) overBudget;
    state.counters["saves"] = host.saves;
}

void BM_AutomatedSwitchesSavedInsideNotifications (benchmark::State& state)
{
    OstinelAudioProcessor processor;
    run (state, processor, "a", "b", nullptr);
}

void BM_AutomatedGainSavedInsideNotificationsReference (benchmark::State& state)
{
    GainProcessor processor;
    int n = 0;
    run (state, processor, "gain", "gain", [&processor, &n] { processor.gain->setValueNotifyingHost ((n++ % 2) * 0.5f); });
}
} // namespace

BENCHMARK (BM_AutomatedGainSavedInsideNotificationsReference)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_AutomatedSwitchesSavedInsideNotifications)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
