#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OstinelAudioProcessor;

/** Draws toggle buttons that sit side by side as one segmented control: the split-testing pair
    "A"/"B" and the time-mode buttons "ms", "nrm", "trip", "dot". The button's component ID is both
    its role and its caption. */
class MultiOptButtonLook : public juce::LookAndFeel_V4
{
public:
    explicit MultiOptButtonLook (OstinelAudioProcessor& processor);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    OstinelAudioProcessor& processor;
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiOptButtonLook)
};
