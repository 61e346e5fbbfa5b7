// The audio thread's worst block while the split-testing switch is automated every block and a host saves
// its project from inside the plug-in's own notifications, in process.
//
// The audio thread runs 32-sample blocks at 96 kHz in real time and sets "a" before every block (20,000
// switches), as a host's automation does; another thread sets "b" every 3 ms; the message thread runs its
// loop, in which the processor tells the host of the switches, and a host listener saves the state inside
// every notification it gets there, holding that parameter's lock while it saves. The reference is a trivial
// JUCE processor in the same harness: its gain is automated the same way and also changed on the message
// thread every 20 ms, where the host saves inside the notification just the same.
//
// Counters: "worst_us" is the slowest block (setting the parameter and processing), "p999_us" the 99.9th
// percentile, "over_budget" the blocks slower than 333 us, "saves" the saves made inside notifications.
#include <JuceHeader.h>
#include <benchmark/benchmark.h>

#include "BareProcessor.h"
#include "PluginProcessor.h"
#include "SwitchingHarness.h"

namespace
{
constexpr int switches = 20000;

/** A stereo gain with a state of its own, the least a JUCE plug-in is. */
class GainProcessor : public BareProcessor
{
public:
    GainProcessor() : BareProcessor (stereoEffect())
    {
        addParameter (gain = new juce::AudioParameterFloat (juce::ParameterID { "gain", 1 }, "Gain", 0.0f, 1.0f, 1.0f));
    }

    const juce::String getName() const override { return "Reference"; }

    using BareProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.applyGain (gain->get()); }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        juce::XmlElement xml ("Params");
        xml.setAttribute ("gain", gain->get());
        copyXmlToBinary (xml, destData);
    }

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

    SavingHost host;
    processor.addListener (&host);
    switching::BlockTimes blocks;

    for (auto _ : state)
    {
        blocks = switching::run (
            processor, switches,
            [&automatedParam] (int b) { automatedParam.setValueNotifyingHost (b % 2 == 0 ? 0.0f : 1.0f); },
            [&clickedParam] (int i) { clickedParam.setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.5f); },
            [&messageThreadChange] (int tick)
            {
                if (messageThreadChange != nullptr && tick % 4 == 0)
                    messageThreadChange();
            });
    }

    processor.removeListener (&host);

    state.counters["worst_us"] = blocks.worstUs;
    state.counters["p999_us"] = blocks.p999Us;
    state.counters["over_budget"] = blocks.overBudget;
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
