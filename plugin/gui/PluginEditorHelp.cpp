// Hover help: the description area explains whatever the mouse is over, or the current delay mode.
#include "PluginEditor.h"

#include "../PluginProcessor.h"

namespace
{
    const juce::Identifier descriptionProperty { "description" };

    const char* modeDescription (int mode) noexcept
    {
        switch (mode)
        {
            case DelayMode::reverseForward:
                return "The reverse forward mode reverses the delayed signal so that every other echo will be "
                       "played in reverse.";
            case DelayMode::pureReverse:
                return "The pure reverse mode plays all echoes in reverse.";
            case DelayMode::chaos:
                return "The chaos mode plays the echoes in varying intervals and pitches. Especially cool with "
                       "large amounts of diffusion.";
            case DelayMode::reverseChaos:
                return "The reverse chaos mode plays the echoes in reverse with varying intervals and pitches. "
                       "Especially cool with large amounts of diffusion.";
            default:
                return "The normal mode simply plays back the dry signal.";
        }
    }
}

void OstinelAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    // A control's own text, else its parent's (the label inside a combo box, a slider's text box);
    // never further up, where every panel would lend its text to everything on it.
    const juce::var* text = nullptr;

    if (auto* component = e.eventComponent)
    {
        text = component->getProperties().getVarPointer (descriptionProperty);

        if (text == nullptr)
            if (auto* parent = component->getParentComponent())
                text = parent->getProperties().getVarPointer (descriptionProperty);
    }

    if (text == nullptr)
    {
        setDescriptionForMode();
        return;
    }

    descriptionLabel.setText (text->toString(), juce::dontSendNotification);
}

void OstinelAudioProcessorEditor::setDescriptionForMode()
{
    const auto mode = (int) processor.apvts.getRawParameterValue ("mode")->load();
    descriptionLabel.setText (modeDescription (mode), juce::dontSendNotification);
}
