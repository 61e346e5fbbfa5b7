#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <optional>
#include <thread>

#include "PluginProcessor.h"

namespace tavrel::test::state
{
/** Holds the thread that writes a parameter between the parameter taking its new value and the processor
    hearing of it, as preemption or an open editor's attachment can. Listeners added later are called
    first, so this one runs before the processor's own.

    arm() makes the next notification of the parameter (from any thread, or only from threads other than
    the arming one) stop until resume(); waitUntilPaused() returns once it has stopped. */
class PausingListener : private juce::AudioProcessorParameter::Listener
{
public:
    explicit PausingListener (juce::AudioProcessorParameter& p) : param (p) { param.addListener (this); }

    ~PausingListener() override
    {
        resume();
        param.removeListener (this);
    }

    /** Pauses the next notification made with this value (any value if omitted). */
    void arm (std::optional<float> onlyThisValue = {})
    {
        const std::lock_guard<std::mutex> lock (mutex);
        armed = true;
        armedValue = onlyThisValue;
        paused = released = false;
    }

    /** Waits for the armed notification to stop; false if none did within ten seconds. */
    bool waitUntilPaused()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (10), [this] { return paused; });
    }

    void resume()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }

    /** The value of the notification that stopped. */
    float pausedValue() const { return value; }

private:
    void parameterValueChanged (int, float newValue) override
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! armed || (armedValue.has_value() && *armedValue != newValue))
            return;

        armed = false;
        paused = true;
        value = newValue;
        changed.notify_all();
        changed.wait_for (lock, std::chrono::seconds (10), [this] { return released; });
    }

    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& param;
    std::mutex mutex;
    std::condition_variable changed;
    bool armed = false, paused = false, released = false;
    std::optional<float> armedValue;
    float value = 0.0f;
};

/** What a host believes each parameter holds: the last value it wrote or was told, as a host hears of
    changes on any thread. */
struct HostView : juce::AudioProcessorListener
{
    explicit HostView (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* param : processor.getParameters())
            values.push_back (param->getValue());
        processor.addListener (this);
    }

    ~HostView() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        values[(size_t) index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    float valueOf (const juce::String& id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        const auto& params = processor.getParameters();

        for (int i = 0; i < params.size(); ++i)
            if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]); p != nullptr && p->paramID == id)
                return p->convertFrom0to1 (values[(size_t) i]);

        ADD_FAILURE() << "no parameter " << id;
        return 0.0f;
    }

    juce::AudioProcessor& processor;
    std::mutex mutex;
    std::vector<float> values;
};

/** A thread of its own, held at a point of the test's choosing until released, as preemption can hold it.
    Only that thread is held, and only until the release. */
struct HeldThread
{
    ~HeldThread() { release(); }

    /** Runs fn on the thread and returns once the thread is held; false if it was not within ten seconds. */
    bool run (std::function<void()> fn)
    {
        thread = std::thread ([this, fn = std::move (fn)]
        {
            id = std::this_thread::get_id();
            fn();
            id = std::thread::id();
        });

        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (10), [this] { return held; });
    }

    bool isThisThread() const { return std::this_thread::get_id() == id.load(); }

    /** The point: holds the calling thread there if it is this one, until released. */
    void holdHere()
    {
        if (! isThisThread())
            return;

        std::unique_lock<std::mutex> lock (mutex);
        held = true;
        changed.notify_all();
        changed.wait (lock, [this] { return released; });
    }

    /** Lets the thread go on, and waits for it to end. */
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            released = true;
            changed.notify_all();
        }

        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<std::thread::id> id {};
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false, released = false;
};

/** Holds a thread that holds the slots' lock right before it deals with what other threads left for it:
    the first time it does, or the time given. */
struct HeldHolder : HeldThread
{
    explicit HeldHolder (OstinelAudioProcessor& p, int atTime = 1) : processor (p)
    {
        processor.slots.whileHeld = [this, atTime]
        {
            if (isThisThread() && ++times == atTime)
                holdHere();
        };
    }

    ~HeldHolder()
    {
        release();
        processor.slots.whileHeld = nullptr;
    }

    OstinelAudioProcessor& processor;
    int times = 0; // the held thread's own
};
} // namespace tavrel::test::state
