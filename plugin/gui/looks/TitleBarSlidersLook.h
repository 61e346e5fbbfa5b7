#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OstinelAudioProcessor;

/** Draws the title bar's two small horizontal sliders: a track with a downward marker above it at the
    current value. The slider with component ID "DiffQuality" (range 1 to 8) gets a track with eight
    posts; any other slider is the echo-offset slider (range 0 to 1), whose plain track is faded while
    the delay mode is Normal. */
class TitleBarSlidersLook : public juce::LookAndFeel_V4
{
public:
    explicit TitleBarSlidersLook (OstinelAudioProcessor& processor);

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override;

    /** The marker's left edge for a slider of the given width and height. */
    static float getMarkerX (float width, float height, bool hasLines, double value, double rangeMaximum) noexcept;

private:
    OstinelAudioProcessor& processor;
    juce::Path sliderPath;
    juce::Path noLinesSliderPath;
    juce::Path tickPath;
    juce::Path* currentPath = nullptr;
    bool hasLines = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleBarSlidersLook)
};
