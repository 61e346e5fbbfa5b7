#include "gui/panels/MainControls.h"

#include "PluginProcessor.h"

namespace
{
    const char* const timeModeParameterIDs[] = { "ms", "nrm", "trip", "dot" };

    juce::RangedAudioParameter& getTimeModeParameter (OstinelAudioProcessor& processor, int index)
    {
        auto* parameter = processor.apvts.getParameter (timeModeParameterIDs[index]);
        jassert (parameter != nullptr);
        return *parameter;
    }
}

MainControls::TimeModeButtonsAttachments::TimeModeButtonsAttachments (OstinelAudioProcessor& p,
                                                                      juce::ToggleButton* ms,
                                                                      juce::ToggleButton* nrm,
                                                                      juce::ToggleButton* trip,
                                                                      juce::ToggleButton* dot,
                                                                      std::function<void (int)> onModeChangeToUse)
    : processor (p),
      onModeChange (std::move (onModeChangeToUse)),
      msButton (ms),
      nrmButton (nrm),
      tripButton (trip),
      dotButton (dot),
      msAttachment (getTimeModeParameter (p, 0), [this] (float v) { changeCallback (v != 0.0f, 0); }, nullptr),
      nrmAttachment (getTimeModeParameter (p, 1), [this] (float v) { changeCallback (v != 0.0f, 1); }, nullptr),
      tripAttachment (getTimeModeParameter (p, 2), [this] (float v) { changeCallback (v != 0.0f, 2); }, nullptr),
      dotAttachment (getTimeModeParameter (p, 3), [this] (float v) { changeCallback (v != 0.0f, 3); }, nullptr)
{
    jassert (onModeChange != nullptr);

    // The first mode found on stays on, which is also the one the engine plays: the others go off before
    // any button follows its parameter. Off the message thread (some hosts build the editor on their own
    // thread) the attachments' first updates arrive later, so the choice cannot wait for them.
    for (int i = 0; i < 4; ++i)
    {
        if (getTimeModeParameter (processor, i).getValue() != 0.0f)
        {
            initialMode = i;
            switchOthersOff (i);
            break;
        }
    }

    for (auto* attachment : { &msAttachment, &nrmAttachment, &tripAttachment, &dotAttachment })
        attachment->sendInitialUpdate();

    const std::pair<juce::ToggleButton*, juce::ParameterAttachment*> buttons[] = {
        { msButton, &msAttachment }, { nrmButton, &nrmAttachment },
        { tripButton, &tripAttachment }, { dotButton, &dotAttachment }
    };

    for (auto [button, attachment] : buttons)
    {
        // The button has already flipped itself: a click can only switch a mode on; the lit
        // button just stays lit and nothing reaches the host.
        button->onClick = [this, button = button, attachment = attachment]
        {
            if (button->getToggleState())
            {
                attachment->setValueAsCompleteGesture (1.0f);
                handleUpdateNowIfNeeded();
            }
            else
            {
                button->setToggleState (true, juce::dontSendNotification);
            }
        };
    }
}

MainControls::TimeModeButtonsAttachments::~TimeModeButtonsAttachments()
{
    // The handlers point at this group's attachments.
    for (auto* button : { msButton, nrmButton, tripButton, dotButton })
        button->onClick = nullptr;
}

void MainControls::TimeModeButtonsAttachments::changeCallback (bool on, int index)
{
    // The owner shows the mode's knob before any button changes.
    if (on && onModeChange != nullptr)
        onModeChange (index);

    juce::ToggleButton* const buttons[] = { msButton, nrmButton, tripButton, dotButton };
    const auto changed = juce::isPositiveAndBelow (index, 4) ? index : 0;

    buttons[changed]->setToggleState (on, juce::dontSendNotification);

    if (! on)
        return;

    // The first update of the mode kept on at opening: the others are off already.
    if (changed == initialMode)
    {
        initialMode = -1;
        return;
    }

    modeSwitchedOn = changed;
    triggerAsyncUpdate();
}

void MainControls::TimeModeButtonsAttachments::handleAsyncUpdate()
{
    // A mode switched off again meanwhile leaves the others as they are.
    if (! juce::isPositiveAndBelow (modeSwitchedOn, 4) || getTimeModeParameter (processor, modeSwitchedOn).getValue() == 0.0f)
        return;

    switchOthersOff (modeSwitchedOn);
}

void MainControls::TimeModeButtonsAttachments::switchOthersOff (int modeOn)
{
    // Plain value changes, told to the parameter's listeners and the host, with no gesture.
    for (int i = 0; i < 4; ++i)
    {
        if (i == modeOn)
            continue;

        auto& parameter = getTimeModeParameter (processor, i);
        parameter.setValue (0.0f);
        parameter.sendValueChangedMessageToListeners (0.0f);
    }
}
