// Split-testing slots under several threads at once: the host's audio thread automating "a" or "b", the
// editor or another host thread switching too, the message thread carrying the switches out and saving,
// and a restore arriving in the middle of it all.
#include "StateTestHelpers.h"

#include <map>
#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

/** Two sounds told apart by every field, A live with the first and B waiting with the second. */
struct TwoSlots
{
    Record soundA = distinctRecord (0);
    Record soundB = distinctRecord (1);

    explicit TwoSlots (OstinelAudioProcessor& p)
    {
        setLive (p, soundA);
        setWaitingB (p, soundB);
    }

    /** Why the processor's slots are not these two sounds, one live and one waiting, or nothing. */
    juce::String fault (OstinelAudioProcessor& p) const
    {
        const bool aLive = p.isAActive;

        if ((live (p, "a") != 0.0f) != aLive || (live (p, "b") != 0.0f) == aLive)
            return "a and b do not name the live slot";

        for (const auto& f : recordFields())
            if (std::abs (live (p, f.id) - fieldValue (aLive ? soundA : soundB, f))
                > tolerance (f.id, fieldValue (aLive ? soundA : soundB, f)))
                return juce::String ("the live sound is not the live slot's: ") + f.id;

        if (! recordsNear (aLive ? p.presetParamsB : p.presetParamsA, aLive ? soundB : soundA))
            return "the waiting record is not the other slot's";

        return {};
    }

    /** Why a saved state is not these two sounds, one live and one waiting, or nothing. */
    juce::String fault (const juce::MemoryBlock& block) const
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        if (xml == nullptr)
            return "unreadable";

        std::map<juce::String, float> params;
        for (const auto* child : xml->getChildIterator())
        {
            if (! child->hasAttribute ("value"))
                return "a parameter without a value: " + child->getStringAttribute ("id");
            params[child->getStringAttribute ("id")] = (float) child->getDoubleAttribute ("value");
        }

        const auto aLive = params["a"] != 0.0f;
        const auto& liveSound = aLive ? soundA : soundB;
        const auto& waiting = aLive ? soundB : soundA;

        if ((params["b"] != 0.0f) == aLive)
            return "a and b agree";

        for (const auto& f : recordFields())
        {
            const auto expected = fieldValue (liveSound, f);
            if (std::abs (params[f.id] - expected) > tolerance (f.id, expected))
                return juce::String ("the live sound belongs to the other slot: ") + f.id;

            const auto stored = (float) xml->getDoubleAttribute (juce::String ("preset_") + f.id);
            if (std::abs (stored - fieldValue (waiting, f)) > tolerance (f.id, fieldValue (waiting, f)))
                return juce::String ("the waiting record belongs to the other slot: ") + f.id;
        }

        return {};
    }
};

/** Flips one switch on and off as fast as a host's automation or a stream of clicks can. */
void flip (juce::AudioProcessorParameter& param, int times)
{
    for (int i = 0; i < times; ++i)
        param.setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);
}

TEST (SplitTestingThreads, TwoThreadsSwitchingAtOnceBothFinishWithOneLiveSlot)
{
    // One thread automates "a" while another clicks "b"; the message thread carries out what they ask.
    OstinelAudioProcessor p;
    const TwoSlots slots (p);

    std::atomic<int> running { 2 };
    const auto switcher = [&p, &running] (const char* id)
    {
        return std::thread ([&p, &running, id]
        {
            flip (*p.apvts.getParameter (id), 20000);
            --running;
        });
    };

    auto automation = switcher ("a");
    auto clicks = switcher ("b");

    juce::String firstFault;
    while (running > 0)
    {
        p.tellChanges();

        if (firstFault.isEmpty())
            firstFault = slots.fault (saveState (p));
    }

    automation.join();
    clicks.join();
    p.tellChanges();

    EXPECT_TRUE (firstFault.isEmpty()) << firstFault;
    EXPECT_EQ (slots.fault (p), juce::String());

    // Each slot still switches to its own sound.
    const bool aLive = p.isAActive;
    setParameter (p.apvts, aLive ? "b" : "a", 1.0f);
    p.tellChanges();
    EXPECT_EQ (p.isAActive.load(), ! aLive);
    EXPECT_EQ (slots.fault (p), juce::String());
}

TEST (SplitTestingThreads, AHostSavingInsideEveryNotificationGetsOneWholePair)
{
    // A host that saves as soon as it hears of any change, on the thread that made it, while that
    // parameter's notification is still under way: during the host's own change of "b", and during every
    // change the switch makes afterwards.
    struct SavingHost : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor* p, int, float) override
        {
            juce::MemoryBlock block;
            p->getStateInformation (block);
            states.push_back (std::move (block));
        }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        std::vector<juce::MemoryBlock> states;
    };

    OstinelAudioProcessor p;
    const TwoSlots slots (p);
    SavingHost host;
    p.addListener (&host);

    setParameter (p.apvts, "b", 1.0f);
    p.tellChanges();
    p.removeListener (&host);

    EXPECT_FALSE (p.isAActive);
    EXPECT_EQ (slots.fault (p), juce::String());

    // The host's own change, then the switch's 31 sound values and "a".
    ASSERT_EQ (host.states.size(), (size_t) 33);
    for (size_t i = 0; i < host.states.size(); ++i)
    {
        EXPECT_EQ (slots.fault (host.states[i]), juce::String()) << "save " << i;

        // Every save, even the one inside the host's own change of "b", holds the switch as made.
        restoreState (p, host.states[i]);
        EXPECT_FALSE (p.isAActive) << "save " << i;
    }
}

TEST (SplitTestingThreads, ARestoreWhileSwitchesRunLosesNeitherSlot)
{
    OstinelAudioProcessor p;
    const TwoSlots slots (p);
    const auto stored = saveState (p);

    std::atomic<bool> done { false };
    std::thread automation ([&p, &done]
    {
        auto& a = *p.apvts.getParameter ("a");
        auto& b = *p.apvts.getParameter ("b");
        for (int i = 0; ! done; ++i)
            (i % 3 == 0 ? b : a).setValueNotifyingHost (i % 2 == 0 ? 1.0f : 0.0f);
    });

    std::thread restores ([&p, &stored]
    {
        for (int i = 0; i < 200; ++i)
            restoreState (p, stored);
    });

    juce::String firstFault;
    for (int i = 0; i < 400 && firstFault.isEmpty(); ++i)
    {
        p.tellChanges();
        firstFault = slots.fault (saveState (p));
    }

    restores.join();
    done = true;
    automation.join();
    p.tellChanges();

    EXPECT_TRUE (firstFault.isEmpty()) << firstFault;
    EXPECT_EQ (slots.fault (p), juce::String());
}

TEST (SplitTestingThreads, OnlyTheMessageThreadTellsTheHost)
{
    // The switch is made at the host's write; a host's own thread (which may build the editor, or save)
    // tells nothing: changes told on the message thread reach every wrapper's host.
    struct CountingHost : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::atomic<int> changes { 0 };
    };

    OstinelAudioProcessor p;
    const TwoSlots slots (p);
    setParameter (p.apvts, "b", 1.0f);
    EXPECT_FALSE (p.isAActive);
    EXPECT_EQ (slots.fault (p), juce::String());

    CountingHost host;
    p.addListener (&host);
    juce::MemoryBlock saved;
    std::thread ([&p, &saved]
    {
        p.tellChanges();
        saved = saveState (p);
    }).join();

    EXPECT_EQ (host.changes.load(), 0);

    // The save off the message thread holds the switch as made.
    EXPECT_EQ (slots.fault (saved), juce::String());
    OstinelAudioProcessor reloaded;
    restoreState (reloaded, saved);
    EXPECT_FALSE (reloaded.isAActive);

    p.tellChanges();
    p.removeListener (&host);
    EXPECT_GT (host.changes.load(), 0);
    EXPECT_EQ (slots.fault (p), juce::String());
}

TEST (SplitTestingThreads, ASwitchIsHeardAndSavedBeforeAnyoneIsTold)
{
    // An offline render, or a host whose message loop is not running: "b" is automated on the rendering
    // thread and nothing tells the host yet.
    OstinelAudioProcessor p;
    const TwoSlots slots (p);
    TestPlayHead playHead;
    p.setPlayHead (&playHead);
    p.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    const auto render = [&]
    {
        buffer.clear();
        p.processBlock (buffer, midi);
    };

    render();
    EXPECT_FLOAT_EQ (p.liveParams.feedback, slots.soundA.feedback);

    std::thread ([&p] { setParameter (p.apvts, "b", 1.0f); }).join();
    EXPECT_FALSE (p.isAActive);

    // The very next block plays slot B's sound, every value of it.
    render();
    EXPECT_FLOAT_EQ (p.liveParams.feedback, slots.soundB.feedback);
    EXPECT_FLOAT_EQ (p.liveParams.lowCut, slots.soundB.lowCut);
    EXPECT_EQ (p.liveParams.mode, slots.soundB.mode);
    EXPECT_EQ (p.liveParams.diffQuality, slots.soundB.diffQuality);
    EXPECT_EQ (p.liveParams.ms, slots.soundB.ms);

    // A save taken now holds the switch as made.
    OstinelAudioProcessor reloaded;
    restoreState (reloaded, saveState (p));
    EXPECT_FALSE (reloaded.isAActive);
    EXPECT_EQ (slots.fault (reloaded), juce::String());

    // Once told, nothing changes in what has been playing.
    p.tellChanges();
    EXPECT_FALSE (p.isAActive);
    EXPECT_EQ (slots.fault (p), juce::String());
    render();
    EXPECT_FLOAT_EQ (p.liveParams.feedback, slots.soundB.feedback);

    p.setPlayHead (nullptr);
}
} // namespace
