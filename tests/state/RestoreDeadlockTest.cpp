// A host may restore a state on a thread of its own while it holds a lock of its own, which its listener
// takes when it is told of a change on the message thread (a VST3 host's edit handler may). The restore then
// waits for nothing the message thread does inside a notification of Feedback, wherever a plain JUCE
// processor with a parameter tree, restored the same way, does not deadlock either.
#include "PausingListener.h"
#include "PlainProcessor.h"
#include "StateTestHelpers.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace
{
using namespace std::chrono_literals;
using namespace tavrel::test;
using namespace tavrel::test::state;

/** A host's own lock, which a waiting thread can give up on. */
class HostLock
{
public:
    void lock() { tryLockFor (std::chrono::hours (1)); }

    bool tryLockFor (std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> guard (mutex);

        if (! freed.wait_for (guard, limit, [this] { return ! held; }))
            return false;

        held = true;
        return true;
    }

    void unlock()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        held = false;
        freed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable freed;
    bool held = false;
};

/** A host whose listener takes the host's own lock the first time it is told of a change on the message
    thread after being armed. It gives up after two seconds, which counts as a deadlock. */
struct LockingHost : juce::AudioProcessorListener
{
    explicit LockingHost (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~LockingHost() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (! juce::MessageManager::existsAndIsCurrentThread() || ! armed.exchange (false))
            return;

        entered = true;

        if (hostLock.tryLockFor (2s))
            hostLock.unlock();
        else
            deadlocked = true;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
    HostLock hostLock;
    std::atomic<bool> armed { false }, entered { false }, deadlocked { false };
};

/** Restores the state on a host thread that holds the host's lock, while the message thread is inside the
    notification that notify() makes, its host listener waiting for that lock. True if they deadlocked. */
bool deadlocks (juce::AudioProcessor& p, const juce::MemoryBlock& state, const std::function<void()>& notify)
{
    LockingHost host (p);
    std::atomic<bool> locked { false };

    std::thread restorer ([&]
    {
        host.hostLock.lock();
        locked = true;

        for (int i = 0; i < 5000 && ! host.entered; ++i)
            std::this_thread::sleep_for (1ms);

        p.setStateInformation (state.getData(), (int) state.getSize());
        host.hostLock.unlock();
    });

    while (! locked)
        std::this_thread::sleep_for (1ms);

    host.armed = true;
    notify();
    restorer.join();

    EXPECT_TRUE (host.entered.load()) << "the message thread was never inside a notification";
    return host.deadlocked;
}

/** A change of a parameter made as an editor's control makes it, inside a gesture. */
void edit (juce::RangedAudioParameter& param, float plainValue)
{
    param.beginChangeGesture();
    param.setValueNotifyingHost (param.convertTo0to1 (plainValue));
    param.endChangeGesture();
}

enum class Feedback { changed, same, leftOut };

TEST (RestoreDeadlocks, ARestoreWaitsForNothingTheMessageThreadDoesInsideANotification)
{
    // Feedback is 0.3 when the state arrives; the state holds 0.8, or 0.3, or no Feedback at all. It also
    // changes Tape, which is told with the restore.
    const float now = 0.3f, stored = 0.8f, tape = 0.6f;

    struct Pattern
    {
        const char* name;
        bool messageThreadTells; // else the editor changes Feedback there
        Feedback inState;
    };

    const Pattern patterns[] {
        { "the message thread telling Feedback, the state changing it", true, Feedback::changed },
        { "the message thread telling Feedback, the state holding its value", true, Feedback::same },
        { "the message thread telling Feedback, the state leaving it out", true, Feedback::leftOut },
        { "the editor changing Feedback, the state changing it", false, Feedback::changed },
        { "the editor changing Feedback, the state holding its value", false, Feedback::same },
        { "the editor changing Feedback, the state leaving it out", false, Feedback::leftOut },
    };

    for (const auto& pattern : patterns)
    {
        SCOPED_TRACE (pattern.name);
        const auto feedbackInState = pattern.inState == Feedback::same ? now : stored;

        // A plain processor has no telling of its own; an editor's change is all it knows on the message
        // thread.
        auto plainDeadlocks = false;

        if (! pattern.messageThreadTells)
        {
            PlainProcessor source, plain;
            source.tree.getParameter ("feedback")->setValueNotifyingHost (feedbackInState);
            auto state = juce::MemoryBlock();
            source.getStateInformation (state);
            state = pattern.inState == Feedback::leftOut ? withoutParameter (state, "feedback") : state;

            plainDeadlocks = deadlocks (plain, state, [&plain, now] { edit (*plain.tree.getParameter ("feedback"), now); });
        }

        juce::MemoryBlock state;
        {
            OstinelAudioProcessor source;
            setParameter (source.apvts, "feedback", feedbackInState);
            setParameter (source.apvts, "tape", tape);
            state = saveState (source);
            state = pattern.inState == Feedback::leftOut ? withoutParameter (state, "feedback") : state;
        }

        OstinelAudioProcessor p;
        HostView view (p);
        auto& feedback = *p.apvts.getParameter ("feedback");

        const auto tavrelDeadlocks = deadlocks (p, state, [&]
        {
            if (pattern.messageThreadTells)
            {
                // Stored at once on another thread, and told now by the message thread.
                std::thread ([&p, &feedback, now] { p.setParameterValues ({ { &feedback, feedback.convertTo0to1 (now) } }); }).join();
                p.tellChanges();
            }
            else
            {
                edit (feedback, now);
            }
        });

        EXPECT_FALSE (tavrelDeadlocks && ! plainDeadlocks) << "a deadlock a plain processor does not have";

        // Whatever happened, the state is what plays, and the host has it once the message thread has told.
        p.tellChanges();
        const auto expected = pattern.inState == Feedback::leftOut ? now : feedbackInState;
        EXPECT_NEAR (live (p, "feedback"), expected, 1.0e-6f);
        EXPECT_NEAR (live (p, "tape"), tape, 1.0e-6f);
        EXPECT_NEAR (view.valueOf ("feedback"), expected, 1.0e-6f);
        EXPECT_NEAR (view.valueOf ("tape"), tape, 1.0e-6f);
    }
}
} // namespace
