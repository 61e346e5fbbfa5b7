#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OstinelAudioProcessor;

/** Draws a toggle button as a vertical slide switch (thumb up when on) with its component ID as the
    name underneath ("PiPo", "Mono"). */
class ToggleLook : public juce::LookAndFeel_V4
{
public:
    explicit ToggleLook (OstinelAudioProcessor& processor);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Where the switch parts of a button of size width x height go. */
    struct Geometry
    {
        float textH = 0.0f;                 // height of the name strip at the bottom
        float switchH = 0.0f;               // height of the switch area above it
        juce::Rectangle<float> track;
        juce::Rectangle<float> thumb;
        float fontHeight = 0.0f;
        juce::Point<int> textBaseline;      // centre x and baseline y of the name
    };

    static Geometry getGeometry (float width, float height, bool isOn) noexcept;

private:
    OstinelAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleLook)
};
