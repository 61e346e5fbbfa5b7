#pragma once

#include <JuceHeader.h>

#include <memory>

/** Keeps the message thread still while an object is destroyed on another thread.

    Some wrappers delete the processor on the host's thread while the message thread runs its timers (the
    parameter tree's, the processor's own telling). Held from the start of the destructor to the end of
    the members' destruction (as the processor's first member), no message runs while they go. On the
    message thread, or without one, it does nothing. */
class MessageThreadExclusion
{
public:
    /** Waits for the message thread to finish what it is doing and keeps it from starting anything else
        until this object goes. */
    void hold()
    {
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
            lock = std::make_unique<juce::MessageManagerLock>();
    }

private:
    std::unique_ptr<juce::MessageManagerLock> lock;
};
