#pragma once

#include <JuceHeader.h>

#include <functional>

#include "gui/looks/MultiOptButtonLook.h"
#include "gui/looks/RotarySliderLook.h"
#include "gui/looks/ToggleLook.h"
#include "gui/panels/dBMeter.h"

class OstinelAudioProcessor;

/** The middle panel: 19 knobs, the "PiPo" and "Mono" switches, the four time-mode buttons (one radio
    group; only the active mode's time knob is shown) and the two output meters. */
class MainControls : public juce::Component
{
public:
    /** Binds the "ms", "nrm", "trip" and "dot" buttons to their parameters as one radio group: a click
        can only switch a mode on, and a mode switched on (by anyone) switches the other three off and
        is reported first to onModeChange with its index (0 "ms", 1 "nrm", 2 "trip", 3 "dot").
        The buttons must outlive this object. */
    class TimeModeButtonsAttachments : private juce::AsyncUpdater
    {
    public:
        TimeModeButtonsAttachments (OstinelAudioProcessor& processor,
                                    juce::ToggleButton* ms, juce::ToggleButton* nrm,
                                    juce::ToggleButton* trip, juce::ToggleButton* dot,
                                    std::function<void (int)> onModeChange);

        /** Also takes the click handlers off the buttons, which may outlive the group. */
        ~TimeModeButtonsAttachments();

        /** Brings the buttons in line with one mode's new state; a mode switched on has the other three
            parameters switched off right after, outside the change that is still being told (see
            handleAsyncUpdate). */
        void changeCallback (bool on, int index);

    private:
        /** Switches off every mode but the one last switched on. Runs after the change that switched it
            on has been told to everyone: JUCE holds that parameter's lock meanwhile, and a host drops
            what a plug-in changes while its own change is applied. */
        void handleAsyncUpdate() override;

        OstinelAudioProcessor& processor;
        std::function<void (int)> onModeChange;

        juce::ToggleButton* msButton;
        juce::ToggleButton* nrmButton;
        juce::ToggleButton* tripButton;
        juce::ToggleButton* dotButton;

        juce::ParameterAttachment msAttachment, nrmAttachment, tripAttachment, dotAttachment;

        int modeSwitchedOn = -1;

        JUCE_DECLARE_NON_COPYABLE (TimeModeButtonsAttachments)
    };

    explicit MainControls (OstinelAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the time knob of the mode with this index ("Time Ms" for any unknown index) and hides the
        others; the time-mode group calls it whenever a mode is switched on. */
    void onModeChange (int index);

    /** Output meters, fed by the editor's timer. */
    dBMeter leftMeter, rightMeter;

private:
    OstinelAudioProcessor& processor;

    // Each look is declared before the controls using it, each control before its attachment.
    RotarySliderLook knobLook;
    juce::Slider diffAmtKnob, diffSizeKnob, lowCutKnob, highCutKnob, duckAttackKnob, duckReleaseKnob, duckKnob,
        timeMsKnob, timeNrmKnob, timeTripKnob, timeDotKnob, dryKnob, wetKnob, modAmtKnob, modRateKnob,
        spreadKnob, distortionKnob, feedbackKnob, tapeKnob;

    MultiOptButtonLook timeModeLook;
    ToggleLook switchLook;
    juce::ToggleButton pipoButton, monoButton, msButton, nrmButton, tripButton, dotButton;

    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    std::unique_ptr<SliderAttachment> diffAmtAttachment, diffSizeAttachment, lowCutAttachment, highCutAttachment,
        duckAttachment, duckAttackAttachment, duckReleaseAttachment, timeMsAttachment, timeNrmAttachment,
        timeTripAttachment, timeDotAttachment, dryAttachment, wetAttachment, modAmtAttachment, modRateAttachment,
        spreadAttachment, distortionAttachment, feedbackAttachment, tapeAttachment;

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    std::unique_ptr<ButtonAttachment> pipoAttachment, monoAttachment;

    // Layout of the last resized().
    juce::Rectangle<int> fullArea, controlArea, middleArea;
    juce::Rectangle<int> diffAmtArea, diffSizeArea, lowCutArea, highCutArea, duckArea, duckAttackArea, duckReleaseArea;
    juce::Rectangle<int> timeKnobArea, timeModeStrip;
    juce::Rectangle<int> dryArea, wetArea, modAmtArea, modRateArea, spreadArea, distortionArea, feedbackArea, tapeArea;
    juce::Rectangle<int> leftMeterArea, rightMeterArea, pipoArea, monoArea;

    TimeModeButtonsAttachments timeModeAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainControls)
};
