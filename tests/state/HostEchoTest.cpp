// A VST3 host answers every change it is told of on the message thread by setting that parameter as if it
// had written it, and the processor gets the value back with a later block. Such an echo of what the
// processor told undoes nothing that was switched or written since.
#include "StateTestHelpers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

/** Hears what the processor tells on the message thread, as JUCE's VST3 wrapper passes it to the host,
    and sends the last value of each back when the host's next block runs, unless the host has written that
    parameter itself since. The host's own writes are passed on only when they change a value, as the
    wrapper does. */
struct EchoingHost : juce::AudioProcessorListener
{
    explicit EchoingHost (OstinelAudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~EchoingHost() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (writing || ! juce::MessageManager::existsAndIsCurrentThread())
            return;

        // Only the last value told of each parameter goes back.
        forget (index);
        echoes.emplace_back (index, value);
    }

    void forget (int index)
    {
        echoes.erase (std::remove_if (echoes.begin(), echoes.end(), [index] (const auto& e) { return e.first == index; }),
                      echoes.end());
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The host's own write, which replaces whatever it was told of that parameter before. */
    void write (const char* id, float plainValue)
    {
        auto* param = processor.apvts.getParameter (id);
        forget (param->getParameterIndex());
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

namespace
{
/** Holds the first notification of a parameter made off the message thread after the processor's own
    listeners heard it and before the notification ends, as a host's listener can. */
struct HeldNotification : juce::AudioProcessorListener
{
    HeldNotification (OstinelAudioProcessor& p, int parameterIndex) : processor (p), index (parameterIndex)
    {
        processor.addListener (this);
    }

    ~HeldNotification() override
    {
        resume();
        processor.removeListener (this);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int changed, float) override
    {
        if (changed != index || juce::MessageManager::existsAndIsCurrentThread())
            return;

        std::unique_lock<std::mutex> lock (mutex);
        if (held)
            return;

        held = true;
        condition.notify_all();
        condition.wait (lock, [this] { return resumed; });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void waitUntilHeld()
    {
        std::unique_lock<std::mutex> lock (mutex);
        condition.wait (lock, [this] { return held; });
    }

    void resume()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        resumed = true;
        condition.notify_all();
    }

    OstinelAudioProcessor& processor;
    const int index;
    std::mutex mutex;
    std::condition_variable condition;
    bool held = false, resumed = false;
};

/** A click on the editor's A or B button: the side switched on in one complete gesture, as the button's
    attachment does, then the telling that follows a click. */
void click (OstinelAudioProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    param->beginChangeGesture();
    param->setValueNotifyingHost (1.0f);
    param->endChangeGesture();
    p.tellChanges();
}

TEST (SplitTestingEchoes, WhatTheHostHeardBeforeAClickDoesNotUndoIt)
{
    // B, then A, clicked while the audio thread is inside a notification of the host's write, so that
    // nothing is told after either click; the host has heard each click and sends what it heard back with
    // its block, B's "b" on among it.
    SlotsRig rig;
    auto& p = rig.p;
    const auto& soundA = rig.soundA;
    const auto& soundB = rig.soundB;
    const auto render = [&rig] { rig.render(); };
    render();

    EchoingHost host (p);
    HeldNotification pause (p, p.apvts.getParameter ("bypassAll")->getParameterIndex());

    std::thread audio ([&]
    {
        hostWrite (p, "bypassAll", 1.0f);
        host.sendEchoesBack();
        render();
    });
    pause.waitUntilHeld();

    click (p, "b");
    EXPECT_FALSE (p.isAActive);
    click (p, "a");
    EXPECT_TRUE (p.isAActive);

    pause.resume();
    audio.join();

    // The next blocks and tellings change nothing of what the last click chose.
    for (int i = 0; i < 3; ++i)
    {
        p.tellChanges();
        std::thread ([&] { host.sendEchoesBack(); render(); }).join();
    }

    EXPECT_TRUE (p.isAActive);
    EXPECT_EQ (live (p, "a"), 1.0f);
    EXPECT_EQ (live (p, "b"), 0.0f);
    expectLiveEquals (p, soundA, "live after the clicks");
    EXPECT_NEAR (p.liveParams.feedback, soundA.feedback, 1.0e-6f);

    OstinelAudioProcessor reloaded;
    restoreState (reloaded, saveState (p));
    EXPECT_TRUE (reloaded.isAActive);
    expectLiveEquals (reloaded, soundA, "reloaded");
    expectRecordEquals (reloaded.presetParamsB, soundB, "B's record");
}
} // namespace
