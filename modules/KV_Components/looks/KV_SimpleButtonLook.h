#pragma once

namespace KV
{

/** Plain two-colour look for text and toggle buttons, filled with the accent colour while on or pressed. */
class SimpleButtonLook : public juce::LookAndFeel_V4
{
public:
    SimpleButtonLook() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Draws the whole button: light with a dark outline, or dark without one, and the accent fill when on. */
    void drawButton (juce::Graphics&, juce::Button&, bool on);

    juce::Font buttonFont;
    juce::String fixedText;
    int outlined = 1; // 1: light with dark outline; 0: dark filled; other values: light without outline
    juce::Colour backgroundColour { 0xffF1F1F1 };
    juce::Colour textColour { 0xff0F0B0C };
    juce::Colour accentColour { 0xffBD3B3B };
    float lineThicknessRatio = 8.0f;
    float cornerRatio = 5.0f;
    bool useButtonText = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleButtonLook)
};

} // namespace KV
