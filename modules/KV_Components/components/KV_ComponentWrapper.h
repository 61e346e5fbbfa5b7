#pragma once

namespace KV
{

/** Holds one child component and makes it fill the wrapper. Spare part of the module: the plug-in never builds it. */
class ComponentWrapper : public juce::Component
{
public:
    ComponentWrapper() = default;

    /** Shows the given component (owned elsewhere) as the one child; nullptr removes it. */
    void setContent (juce::Component* newContent);
    juce::Component* getContent() const noexcept { return content.getComponent(); }

    void resized() override;

private:
    juce::Component::SafePointer<juce::Component> content; // the child may be deleted by its owner first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentWrapper)
};

} // namespace KV
