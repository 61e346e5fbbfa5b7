#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

/** Calls a function on the message thread at a fixed interval for as long as it lives.

    It may be destroyed on any thread. Destruction waits for a call in progress on another thread to
    return and lets no call start afterwards, so the function may use whatever outlives this object. The
    timer behind it is deleted on the message thread, where JUCE may still be about to call it. */
class MessageThreadPoll
{
public:
    MessageThreadPoll (int intervalMilliseconds, std::function<void()> callback);
    ~MessageThreadPoll();

    /** Stops the calls, waiting as the destructor does; the destructor then has nothing left to do. */
    void stop();

private:
    class Timer;
    std::shared_ptr<Timer> timer;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadPoll)
};
