/*
 * Shows the preset prompts as JUCE's asynchronous message boxes, attached to a component held
 * through a SafePointer, so that a deleted owner leaves the boxes unattached.
 */
namespace KV
{

AlertWindowPresetPrompts::AlertWindowPresetPrompts (juce::Component* associatedComponent)
    : component (associatedComponent)
{
}

void AlertWindowPresetPrompts::showError (const juce::String& title, const juce::String& message)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton ("OK")
                       .withAssociatedComponent (component.getComponent());

    // The error box needs no answer, so its callback is empty.
    juce::AlertWindow::showAsync (options, std::function<void (int)> {});
}

void AlertWindowPresetPrompts::confirmReplace (const juce::File& existingFile, std::function<void (bool)> onAnswer)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle ("Replace preset?")
                       .withMessage ("\"" + existingFile.getFileName() + "\" already exists. Do you want to replace it?")
                       .withButton ("Replace")
                       .withButton ("Cancel")
                       .withAssociatedComponent (component.getComponent());

    juce::AlertWindow::showAsync (options, [callback = std::move (onAnswer)] (int result)
    {
        // An empty onAnswer is allowed: the box still shows, but no answer is passed on.
        if (callback != nullptr)
            callback (result == 1);
    });
}

} // namespace KV
