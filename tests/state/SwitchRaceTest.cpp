// A host's write of one parameter racing a change of many at once on another thread. The writing thread is
// held between the parameter taking its value and the processor hearing of it, where preemption or an open
// editor's attachment can hold it. The outcome is that of some order of the two, and neither is lost.
#include "PausingListener.h"
#include "StateTestHelpers.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

using Rig = SlotsRig;

TEST (SplitTestingRaces, AWriteHeardAfterASwitchBelongsToTheSlotSwitchedToOnly)
{
    const float written = 0.125f;

    for (const bool audioThreadSwitches : { false, true })
    {
        SCOPED_TRACE (audioThreadSwitches ? "the audio thread switches" : "the message thread switches");
        Rig rig;
        auto& p = rig.p;
        HostView view (p);

        PausingListener pause (*p.apvts.getParameter ("dry"));
        pause.arm();
        std::thread host ([&p, written] { hostWrite (p, "dry", written); });
        ASSERT_TRUE (pause.waitUntilPaused());

        if (audioThreadSwitches)
        {
            std::thread ([&rig] {
                hostWrite (rig.p, "b", 1.0f);
                rig.render();
            }).join();
        }
        else
        {
            hostWrite (p, "b", 1.0f);
        }

        pause.resume();
        host.join();
        p.tellChanges();
        rig.render();

        // Heard after the switch: slot B plays it, and the host, the engine and a save agree. Slot A
        // keeps the Dry it had.
        EXPECT_FALSE (p.isAActive);
        EXPECT_NEAR (live (p, "dry"), written, 1.0e-6f);
        EXPECT_NEAR (p.liveParams.dry, written, 1.0e-6f);
        EXPECT_NEAR (view.valueOf ("dry"), written, 1.0e-6f);
        EXPECT_NEAR (p.presetParamsA.dry, rig.soundA.dry, 1.0e-6f);

        OstinelAudioProcessor reloaded;
        restoreState (reloaded, saveState (p));
        EXPECT_FALSE (reloaded.isAActive);
        EXPECT_NEAR (live (reloaded, "dry"), written, 1.0e-6f);
        EXPECT_NEAR (reloaded.presetParamsA.dry, rig.soundA.dry, 1.0e-6f);
    }
}

/** A stored state: soundC live, soundD waiting, with or without "a" and "b" (then A is live in it). */
juce::MemoryBlock storedState (bool withSwitches)
{
    OstinelAudioProcessor source;
    setLive (source, distinctRecord (2));
    setWaitingB (source, distinctRecord (3));
    const auto block = saveState (source);

    if (withSwitches)
        return block;

    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    for (const auto* id : { "a", "b" })
        xml->removeChildElement (xml->getChildByAttribute ("id", id), true);

    juce::MemoryBlock without;
    juce::AudioProcessor::copyXmlToBinary (*xml, without);
    return without;
}

/** Why the processor is not in the outcome of restoring the state and switching to B, in one order or the
    other, or nothing. The host's view of "a" and "b" must name the live slot. */
juce::String raceFault (OstinelAudioProcessor& p, HostView& view, bool withSwitches)
{
    const auto soundC = distinctRecord (2);
    const auto soundD = distinctRecord (3);
    const bool aLive = p.isAActive;

    if ((live (p, "a") != 0.0f) != aLive || (live (p, "b") != 0.0f) == aLive)
        return "a and b do not name the live slot";

    if ((view.valueOf ("a") != 0.0f) != aLive || (view.valueOf ("b") != 0.0f) == aLive)
        return "the host's a and b do not name the live slot";

    Record liveSound {};
    p.savePresetParams (liveSound);
    const auto& waiting = aLive ? p.presetParamsB : p.presetParamsA;

    // Restore then switch: B plays the stored waiting sound, A keeps the stored live one. Switch then
    // restore: the restore lands in B when it names no slot, else A is live again as stored.
    if (! aLive && recordsNear (liveSound, soundD) && recordsNear (waiting, soundC))
        return {};

    if (! aLive && ! withSwitches && recordsNear (liveSound, soundC) && recordsNear (waiting, soundD))
        return {};

    if (aLive && withSwitches && recordsNear (liveSound, soundC) && recordsNear (waiting, soundD))
        return {};

    return aLive ? "A live with another sound" : "B live with another sound";
}

TEST (SplitTestingRaces, ARestoreRacingASwitchGivesTheOutcomeOfOneOrder)
{
    for (const bool withSwitches : { false, true })
    {
        SCOPED_TRACE (withSwitches ? "the state names its live slot" : "the state names no slot");
        const auto state = storedState (withSwitches);

        {
            SCOPED_TRACE ("B on held before it is heard, the restore meanwhile");
            Rig rig;
            HostView view (rig.p);
            PausingListener pause (*rig.p.apvts.getParameter ("b"));
            pause.arm();
            std::thread host ([&rig] { hostWrite (rig.p, "b", 1.0f); });
            ASSERT_TRUE (pause.waitUntilPaused());

            restoreState (rig.p, state);
            pause.resume();
            host.join();
            rig.p.tellChanges();

            // Heard after the restore, so B is live whatever the state says.
            EXPECT_FALSE (rig.p.isAActive);
            EXPECT_EQ (raceFault (rig.p, view, withSwitches), juce::String());
        }

        SCOPED_TRACE ("400 times, unheld");
        Rig rig;
        HostView view (rig.p);
        const auto start = saveState (rig.p);
        int faults = 0;
        juce::String firstFault;

        for (int trial = 0; trial < 400; ++trial)
        {
            restoreState (rig.p, start);
            std::thread host ([&rig] { hostWrite (rig.p, "b", 1.0f); });
            restoreState (rig.p, state);
            host.join();
            rig.p.tellChanges();

            if (const auto fault = raceFault (rig.p, view, withSwitches); fault.isNotEmpty())
            {
                ++faults;
                firstFault = firstFault.isEmpty() ? fault : firstFault;
            }
        }

        EXPECT_EQ (faults, 0) << firstFault;
    }
}

TEST (SplitTestingRaces, WhatWaitsForTheHolderIsCarriedOutInTheOrderHeard)
{
    // While a save, a restore or a preset load holds the lock, the audio thread hears a switch and a write
    // in one block. The outcome is that of doing each at the moment it was heard.
    const float written = 0.3f;

    struct Holder
    {
        const char* name;
        std::function<void (OstinelAudioProcessor&, const juce::MemoryBlock& stateNow)> hold;
    };

    const Holder holders[] {
        { "a save", [] (auto& p, auto&) { saveState (p); } },
        { "a restore", [] (auto& p, auto& stateNow) { restoreState (p, stateNow); } },
        { "a preset load",
          [] (auto& p, auto&) { p.setParameterValues ({ { p.apvts.getParameter ("tape"), 0.5f } }); } },
    };

    for (const auto& holder : holders)
    {
        for (const bool writeFirst : { false, true })
        {
            SCOPED_TRACE (juce::String (holder.name) + (writeFirst ? ", the write before the switch"
                                                                   : ", the write after the switch"));
            Rig rig;
            auto& p = rig.p;
            const auto stateNow = saveState (p);
            HeldHolder held (p);
            ASSERT_TRUE (held.run ([&p, &holder, &stateNow] { holder.hold (p, stateNow); }));

            std::thread ([&rig, writeFirst, written]
            {
                if (writeFirst)
                    hostWrite (rig.p, "feedback", written);

                hostWrite (rig.p, "a", 0.0f);

                if (! writeFirst)
                    hostWrite (rig.p, "feedback", written);

                rig.render();
            }).join();

            held.release();
            rig.render();

            EXPECT_FALSE (p.isAActive);
            EXPECT_EQ (live (p, "a"), 0.0f);
            EXPECT_EQ (live (p, "b"), 1.0f);
            EXPECT_NEAR (live (p, "dry"), rig.soundB.dry, 1.0e-6f);

            // Heard after the switch, the write is B's alone; heard before it, it went with A into A's record.
            EXPECT_NEAR (live (p, "feedback"), writeFirst ? rig.soundB.feedback : written, 1.0e-6f);
            EXPECT_NEAR (p.presetParamsA.feedback, writeFirst ? written : rig.soundA.feedback, 1.0e-6f);
            EXPECT_NEAR (p.liveParams.feedback, live (p, "feedback"), 1.0e-6f);

            OstinelAudioProcessor reloaded;
            restoreState (reloaded, saveState (p));
            EXPECT_FALSE (reloaded.isAActive);
            EXPECT_NEAR (live (reloaded, "feedback"), live (p, "feedback"), 1.0e-6f);
            EXPECT_NEAR (reloaded.presetParamsA.feedback, p.presetParamsA.feedback, 1.0e-6f);
        }
    }
}

TEST (SplitTestingRaces, AWriteAfterASwitchIsNeverLostWhateverHoldsTheLock)
{
    // The audio thread switches and writes in one block, again and again, while a save or a preset load
    // runs on another thread, each stalled at random as it deals with what was left for it. The write is
    // always the live slot's, never the other's.
    Rig rig;
    auto& p = rig.p;
    juce::Random random (20261215);
    std::atomic<int> stall { 0 };
    p.slots.whileHeld = [&stall]
    {
        for (int i = stall.load(); i > 0; --i)
            std::this_thread::yield();
    };

    int lost = 0;
    juce::String firstLoss;

    for (int round = 0; round < 300; ++round)
    {
        const auto toB = round % 2 == 0;
        const auto written = 0.01f * (float) (1 + round % 50);
        stall = random.nextInt (200);

        std::thread other ([&p, round]
        {
            if (round % 3 == 0)
                p.setParameterValues ({ { p.apvts.getParameter ("tape"), 0.25f } });
            else
                saveState (p);
        });

        std::thread ([&rig, toB, written]
        {
            hostWrite (rig.p, toB ? "b" : "a", 1.0f);
            hostWrite (rig.p, "feedback", written);
            rig.render();
        }).join();

        other.join();
        p.tellChanges();

        const auto& waiting = toB ? p.presetParamsA : p.presetParamsB;
        if (p.isAActive == toB || std::abs (live (p, "feedback") - written) > 1.0e-6f
            || std::abs (waiting.feedback - written) < 1.0e-6f)
        {
            ++lost;
            firstLoss = firstLoss.isEmpty() ? "round " + juce::String (round) : firstLoss;
        }
    }

    p.slots.whileHeld = nullptr;
    EXPECT_EQ (lost, 0) << firstLoss;
}
} // namespace
