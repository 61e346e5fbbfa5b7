/*
 * Keeps one child owned elsewhere sized to the wrapper; a SafePointer makes setContent skip
 * removing a child already deleted.
 */
namespace KV
{

void ComponentWrapper::setContent (juce::Component* newContent)
{
    if (auto* old = content.getComponent())
        removeChildComponent (old);

    content = newContent;

    if (content != nullptr)
    {
        addAndMakeVisible (content);
        resized();
    }
}

void ComponentWrapper::resized()
{
    if (auto* child = getChildComponent (0))
        child->setBounds (getLocalBounds());
}

} // namespace KV
