// Writes heard while another thread holds the slots' lock wait for that thread in a queue of fixed size. A
// write that finds the queue full is not lost and puts no older value back: the outcome is that of doing
// every write in the order it was heard. A thread inside a notification takes on a short share of such a
// backlog, and what it leaves follows, in order.
#include "PausingListener.h"
#include "StateTestHelpers.h"

#include <functional>
#include <optional>
#include <thread>

namespace
{
using namespace tavrel::test;
using namespace tavrel::test::state;

constexpr auto queueSize = (int) HeardWrites::capacity;

/** Writes Tape back and forth, as a host's automation does, each write a change. */
void writeTape (OstinelAudioProcessor& p, int writes)
{
    for (int i = 0; i < writes; ++i)
        hostWrite (p, "tape", i % 2 == 0 ? 0.25f : 0.75f);
}

TEST (SplitTestingFullQueue, WritesThatFindTheQueueFullComeOutInTheOrderHeard)
{
    // A save holds the lock while a host thread fills the queue with Tape writes and goes on writing.
    const float x = 0.2f, y = 0.7f;

    struct Case
    {
        const char* name;
        int tapeWrites;
        std::function<void (OstinelAudioProcessor&)> writes;
        std::function<void (SlotsRig&, HostView&)> expect;
    };

    const Case cases[] {
        { "Feedback x in the last place, Feedback y finding the queue full", queueSize - 1,
          [=] (auto& p) { hostWrite (p, "feedback", x); hostWrite (p, "feedback", y); },
          [=] (SlotsRig& rig, HostView& host)
          {
              EXPECT_TRUE (rig.p.isAActive);
              EXPECT_NEAR (live (rig.p, "feedback"), y, 1.0e-6f);
              EXPECT_NEAR (rig.p.liveParams.feedback, y, 1.0e-6f);
              EXPECT_NEAR (host.valueOf ("feedback"), y, 1.0e-6f);
          } },
        { "\"a\" 0 in the last place, \"a\" 1 finding the queue full", queueSize - 1,
          [] (auto& p) { hostWrite (p, "a", 0.0f); hostWrite (p, "a", 1.0f); },
          [] (SlotsRig& rig, HostView& host)
          {
              EXPECT_TRUE (rig.p.isAActive);
              EXPECT_EQ (live (rig.p, "a"), 1.0f);
              EXPECT_EQ (live (rig.p, "b"), 0.0f);
              EXPECT_NEAR (live (rig.p, "dry"), rig.soundA.dry, 1.0e-6f);
              EXPECT_NEAR (rig.p.presetParamsB.dry, rig.soundB.dry, 1.0e-6f);
              EXPECT_EQ (host.valueOf ("a"), 1.0f);
              EXPECT_EQ (host.valueOf ("b"), 0.0f);
          } },
        { "\"b\" 1 and then Feedback x both finding the queue full", queueSize,
          [=] (auto& p) { hostWrite (p, "b", 1.0f); hostWrite (p, "feedback", x); },
          [=] (SlotsRig& rig, HostView& host)
          {
              EXPECT_FALSE (rig.p.isAActive);
              EXPECT_NEAR (live (rig.p, "feedback"), x, 1.0e-6f);
              EXPECT_NEAR (live (rig.p, "dry"), rig.soundB.dry, 1.0e-6f);
              EXPECT_NEAR (rig.p.presetParamsA.feedback, rig.soundA.feedback, 1.0e-6f);
              EXPECT_NEAR (rig.p.liveParams.feedback, x, 1.0e-6f);
              EXPECT_NEAR (host.valueOf ("feedback"), x, 1.0e-6f);
              EXPECT_EQ (host.valueOf ("b"), 1.0f);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SlotsRig rig;
        auto& p = rig.p;
        HostView host (p);

        {
            HeldHolder held (p);
            ASSERT_TRUE (held.run ([&p] { saveState (p); }));

            std::thread ([&p, &c]
            {
                writeTape (p, c.tapeWrites);
                c.writes (p);
            }).join();
        }

        p.tellChanges();
        rig.render();
        c.expect (rig, host);

        OstinelAudioProcessor reloaded;
        restoreState (reloaded, saveState (p));
        EXPECT_EQ (reloaded.isAActive.load(), p.isAActive.load());
        EXPECT_NEAR (live (reloaded, "feedback"), live (p, "feedback"), 1.0e-6f);
        const auto waiting = [] (OstinelAudioProcessor& q) { return (q.isAActive ? q.presetParamsB : q.presetParamsA).feedback; };
        EXPECT_NEAR (waiting (reloaded), waiting (p), 1.0e-6f);
    }
}

/** A host that saves the project from inside the notification of one parameter, once. */
struct SavingInsideANotification : juce::AudioProcessorListener
{
    SavingInsideANotification (OstinelAudioProcessor& p, const char* id)
        : processor (p), index (p.apvts.getParameter (id)->getParameterIndex())
    {
        processor.addListener (this);
    }

    ~SavingInsideANotification() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int changed, float) override
    {
        if (changed == index && ! saved.exchange (true))
            saveState (processor);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    OstinelAudioProcessor& processor;
    const int index;
    std::atomic<bool> saved { false };
};

TEST (SplitTestingFullQueue, ANotificationTakesOnAShortShareOfABacklogAndTheRestFollowsInOrder)
{
    // A thread inside a notification of a host's write holds the lock, as the audio thread can: with the
    // notification's own write, or in a save the host makes inside that notification. Meanwhile another
    // host thread fills the queue with Feedback writes and a switch every 64 writes. Released, the holder
    // carries out no more than its share. The rest is carried out by the message thread's next telling, or
    // by a save on a host's thread with no message loop running, before it reads what plays.
    for (const bool saveInside : { false, true })
    for (const bool restBySave : { false, true })
    {
        SCOPED_TRACE (juce::String (saveInside ? "a save made inside the notification" : "the notification's own write")
                      + (restBySave ? ", the rest by a save" : ", the rest by the telling"));
        SlotsRig rig;
        auto& p = rig.p;
        HostView host (p);
        std::optional<SavingInsideANotification> savingHost;

        if (saveInside)
            savingHost.emplace (p, "duck");

        // What doing every write in the order heard gives, for Feedback.
        float playing = rig.soundA.feedback, waiting = rig.soundB.feedback;
        bool aLive = true;
        std::vector<std::pair<const char*, float>> writes;

        for (int i = 1; i < queueSize; ++i)
        {
            if (i % 64 == 0)
            {
                aLive = ! aLive;
                std::swap (playing, waiting);
                writes.emplace_back ("b", aLive ? 0.0f : 1.0f);
            }
            else
            {
                playing = 0.001f * (float) (i % 997);
                writes.emplace_back ("feedback", playing);
            }
        }

        size_t waitingBefore = 0;
        {
            // The save holds the lock the second time this thread does: the notification's own look comes
            // first.
            HeldHolder held (p, saveInside ? 2 : 1);
            ASSERT_TRUE (held.run ([&p] { hostWrite (p, "duck", 0.25f); }));

            std::thread ([&p, &writes]
            {
                for (const auto& [id, value] : writes)
                    hostWrite (p, id, value);
            }).join();

            waitingBefore = p.slots.writesWaiting();
            ASSERT_GE (waitingBefore, writes.size());
            held.release();
        }

        const auto carriedOut = (int) (waitingBefore - p.slots.writesWaiting());
        EXPECT_GT (carriedOut, 0);
        EXPECT_LE (carriedOut, SplitTestingSlots::writesPerNotification);

        if (restBySave)
        {
            juce::MemoryBlock saved;
            std::thread ([&p, &saved] { saved = saveState (p); }).join();

            OstinelAudioProcessor reloaded;
            restoreState (reloaded, saved);
            EXPECT_EQ (reloaded.isAActive.load(), aLive);
            EXPECT_NEAR (live (reloaded, "feedback"), playing, 1.0e-6f);
            EXPECT_NEAR ((aLive ? reloaded.presetParamsB : reloaded.presetParamsA).feedback, waiting, 1.0e-6f);
        }
        else
        {
            p.tellChanges();
        }

        EXPECT_EQ (p.slots.writesWaiting(), 0u);
        rig.render();

        EXPECT_EQ (p.isAActive.load(), aLive);
        EXPECT_NEAR (aLive ? live (p, "duck") : p.presetParamsA.duck, 0.25f, 1.0e-6f); // heard before every switch, A's
        EXPECT_NEAR (live (p, "feedback"), playing, 1.0e-6f);
        EXPECT_NEAR (p.liveParams.feedback, playing, 1.0e-6f);
        EXPECT_NEAR ((aLive ? p.presetParamsB : p.presetParamsA).feedback, waiting, 1.0e-6f);
        EXPECT_NEAR (host.valueOf ("feedback"), playing, 1.0e-6f);
    }
}
} // namespace
