#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class OstinelAudioProcessor;

/** Draws the main controls' knobs: face, track, value arc, pointer and a label underneath.

    The label is the knob's component ID, except for the delay-time knobs ("Time Ms", "Time Nrm",
    "Time Trip", "Time Dot"), which show their value, and "Spread", which shows its extra delay in
    milliseconds while held in stereo (not ping-pong) mode. */
class RotarySliderLook : public juce::LookAndFeel_V4
{
public:
    explicit RotarySliderLook (OstinelAudioProcessor& processor);

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** Chooses labelText for the knob whose ID is in sliderId. */
    void setSliderLabel();

    /** The label chosen for the knob drawn last. */
    const juce::String& getLabelText() const noexcept { return labelText; }

private:
    float readParameter (const char* parameterId) const;

    OstinelAudioProcessor& processor;
    juce::String labelText;
    juce::String sliderId;
    juce::NormalisableRange<float> msRange;
    std::vector<juce::String> nrmDivisions { "1/1", "1/2", "1/4", "1/8", "1/16" };
    std::vector<juce::String> tripDivisions { "1/1t", "1/2t", "1/4t", "1/8t", "1/16t" };
    std::vector<juce::String> dotDivisions { "1/1.", "1/2.", "1/4.", "1/8.", "1/16." };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySliderLook)
};
