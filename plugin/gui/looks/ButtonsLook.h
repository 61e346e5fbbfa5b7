#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OstinelAudioProcessor;

/** Draws the editor's text and toggle buttons as rounded blocks with their component ID as caption:
    accent with light text while pressed (text button) or on (toggle button), light with dark text
    otherwise. */
class ButtonsLook : public juce::LookAndFeel_V4
{
public:
    explicit ButtonsLook (OstinelAudioProcessor& processor);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Draws the whole button in its down (accent) or up colours. */
    void drawTheButton (juce::Graphics& g, juce::Button& button, bool down);

private:
    OstinelAudioProcessor& processor;
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonsLook)
};
