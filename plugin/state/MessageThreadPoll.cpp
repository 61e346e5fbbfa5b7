#include "MessageThreadPoll.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class MessageThreadPoll::Timer : public juce::Timer
{
public:
    explicit Timer (std::function<void()> fn) : callback (std::move (fn)) {}

    ~Timer() override { stopTimer(); }

    void timerCallback() override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (callback == nullptr)
                return;

            caller = std::this_thread::get_id();
        }

        // Called without the lock, which is only ever held for these few lines.
        callback();

        {
            const std::lock_guard<std::mutex> lock (mutex);
            caller = {};
        }

        idle.notify_all();
    }

    /** No call starts after this returns, and none is under way on another thread. */
    void retire()
    {
        std::unique_lock<std::mutex> lock (mutex);

        // A call under way on this very thread is the one retiring (destroyed from inside its own call):
        // waiting for it would never end.
        const auto self = std::this_thread::get_id();
        idle.wait (lock, [this, self] { return caller == std::thread::id() || caller == self; });
        callback = nullptr;
    }

private:
    std::mutex mutex;
    std::condition_variable idle;
    std::function<void()> callback;
    std::thread::id caller;
};

MessageThreadPoll::MessageThreadPoll (int intervalMilliseconds, std::function<void()> callback)
    : timer (std::make_shared<Timer> (std::move (callback)))
{
    timer->startTimer (intervalMilliseconds);
}

MessageThreadPoll::~MessageThreadPoll()
{
    stop();
}

void MessageThreadPoll::stop()
{
    if (timer == nullptr)
        return;

    timer->retire();
    timer->stopTimer();

    // JUCE may have taken the timer off its list and be about to call it on the message thread (or be
    // inside that call, if this is it); a message posted now runs after that call, so the timer is deleted
    // there. Without a message manager to post to, nothing calls it any more and it goes at once.
    juce::MessageManager::callAsync ([last = std::move (timer)] {});
}
