#pragma once

namespace KV
{

/** How the preset browser tells the user about a failure or asks before replacing a file.
    Every call returns at once; answers arrive later through the callback, on the message thread. */
class PresetPrompts
{
public:
    virtual ~PresetPrompts() = default;

    /** Shows a failure. */
    virtual void showError (const juce::String& title, const juce::String& message) = 0;

    /** Asks whether an existing preset file may be replaced; calls onAnswer with true to replace. */
    virtual void confirmReplace (const juce::File& existingFile, std::function<void (bool)> onAnswer) = 0;
};

/** The prompts as asynchronous alert windows over the given component. */
class AlertWindowPresetPrompts : public PresetPrompts
{
public:
    explicit AlertWindowPresetPrompts (juce::Component* associatedComponent = nullptr);

    void showError (const juce::String& title, const juce::String& message) override;
    void confirmReplace (const juce::File& existingFile, std::function<void (bool)> onAnswer) override;

private:
    juce::Component::SafePointer<juce::Component> component;
};

} // namespace KV
