// A VST3 host answers every change it is told of on the message thread by setting that parameter as if it
// had written it, and the processor gets the value back with a later block. Such an echo of what the
// processor told undoes nothing that was switched or written since.
#include "StateTestHelpers.h"

#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

/** Hears what the processor tells on the message thread, as JUCE's VST3 wrapper passes it to the host,
    and sends it back when the host's next block runs, unless the host has written that parameter itself
    since. The host's own writes are passed on only when they change a value, as the wrapper does. */
struct EchoingHost : juce::AudioProcessorListener
{
    explicit EchoingHost (OstinelAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~EchoingHost() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! writing && juce::MessageManager::existsAndIsCurrentThread())
            echoes.emplace_back (index, value);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The host's own write, which replaces whatever it was told of that parameter before. */
    void write (const char* id, float plainValue)
    {
        auto* param = processor.apvts.getParameter (id);
        const auto index = param->getParameterIndex();
        echoes.erase (std::remove_if (echoes.begin(), echoes.end(), [index] (const auto& e) { return e.first == index; }),
                      echoes.end());
        send (*param, param->convertTo0to1 (plainValue));
    }

    /** The block after the telling: every value told comes back, in parameter order. */
    void sendEchoesBack()
    {
        auto pending = std::move (echoes);
        echoes.clear();
        std::sort (pending.begin(), pending.end());

        for (const auto& [index, value] : pending)
            send (*processor.getParameters()[index], value);
    }

    void send (juce::AudioProcessorParameter& param, float normalised)
    {
        if (param.getValue() == normalised)
            return;

        writing = true;
        param.setValueNotifyingHost (normalised);
        writing = false;
    }

    OstinelAudioProcessor& processor;
    std::vector<std::pair<int, float>> echoes;
    bool writing = false;
};

TEST (SplitTestingEchoes, WhatTheHostIsToldAndSendsBackUndoesNothingMadeSince)
{
    const auto soundA = distinctRecord (0);
    const auto soundB = distinctRecord (1);

    struct Case
    {
        const char* name;
        std::function<void (OstinelAudioProcessor&, EchoingHost&)> act;
        bool aLiveAfter;
        float feedbackAfter;
    };

    const Case cases[] {
        { "A off on the audio thread, told, then A on again before the echoes come back",
          [] (auto& p, auto& host)
          {
              std::thread ([&host] { host.write ("a", 0.0f); }).join();
              p.tellChanges();
              host.write ("a", 1.0f);
          },
          true, soundA.feedback },

        { "B on, told, then A on and a write on A before the echoes come back",
          [] (auto& p, auto& host)
          {
              host.write ("b", 1.0f);
              p.tellChanges();
              host.write ("a", 1.0f);
              host.write ("feedback", 0.3f);
          },
          true, 0.3f },

        { "a restore with B live, told, then A on before the echoes come back",
          [soundA, soundB] (auto& p, auto& host)
          {
              OstinelAudioProcessor other;
              setLive (other, soundA);
              setSwitch (other, "b", 1.0f);
              setLive (other, soundB);
              restoreState (p, saveState (other));
              p.tellChanges();
              host.write ("a", 1.0f);
          },
          true, soundA.feedback },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OstinelAudioProcessor p;
        setLive (p, soundA);
        setWaitingB (p, soundB);

        EchoingHost host (p);
        c.act (p, host);
        std::thread ([&host] { host.sendEchoesBack(); }).join();
        p.tellChanges();
        host.sendEchoesBack();

        EXPECT_EQ (p.isAActive.load(), c.aLiveAfter);
        EXPECT_EQ (live (p, "a") != 0.0f, c.aLiveAfter);
        EXPECT_EQ (live (p, "b") != 0.0f, ! c.aLiveAfter);
        EXPECT_NEAR (live (p, "feedback"), c.feedbackAfter, 1.0e-6f);
        EXPECT_NEAR (live (p, "lowCut"), (c.aLiveAfter ? soundA : soundB).lowCut, 1.0e-2f);

        OstinelAudioProcessor reloaded;
        restoreState (reloaded, saveState (p));
        EXPECT_EQ (reloaded.isAActive.load(), c.aLiveAfter);
        EXPECT_NEAR (live (reloaded, "feedback"), c.feedbackAfter, 1.0e-6f);
    }
}
} // namespace
