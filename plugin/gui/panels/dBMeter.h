#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class OstinelAudioProcessor;

/** Vertical output level meter, linear in amplitude, with a held peak.

    The editor's timer feeds it every 16 ms through setLevel; the peak holds for 60 ticks after the
    last new maximum and then falls ever faster. */
class dBMeter : public juce::Component
{
public:
    explicit dBMeter (OstinelAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows a new level (amplitude, 0 to 1 after clamping), updates the held peak and repaints the part
        of the meter whose drawing changed; nothing when the drawn bar and peak marker stay as they are. */
    void setLevel (float x);

    float getLevel() const noexcept { return level; }
    float getPeak() const noexcept { return peak; }

    /** The bar area inside the frame, as laid out by the last resized(). */
    juce::Rectangle<float> getMeterArea() const noexcept { return meterArea; }

private:
    /** The area of the level bar that a change from one level to another redraws. */
    juce::Rectangle<float> getBarChange (float fromLevel, float toLevel) const noexcept;

    /** The held-peak marker's rectangle for a peak value. */
    juce::Rectangle<float> getPeakMarker (float peakValue) const noexcept;

    /** Whether a peak value draws a marker (it is hidden at rest and at or near full scale). */
    static bool isPeakShown (float peakValue) noexcept { return peakValue >= 0.01f && peakValue <= 0.99f; }

    void repaintArea (juce::Rectangle<float> area);

    /** The frame's outline as the filled path of its stroke, kept until the size or the scale changes. */
    const juce::Path& getOutlineStroke (float scale);

    /** A height in the renderer's sub-pixel steps (1/256 px): heights with the same steps draw alike. */
    static int toSubPixels (float height) noexcept { return juce::roundToInt (height * 256.0f); }

    int barKey (float levelValue) const noexcept { return toSubPixels (meterHeight * levelValue); }
    int peakKey (float peakValue) const noexcept { return isPeakShown (peakValue) ? toSubPixels (meterHeight * peakValue) : -1; }

    OstinelAudioProcessor& processor;
    float level = 0.0f;
    float peak = 0.0f;
    int holdCount = 0;
    float fallStep = 0.0f;
    juce::Rectangle<float> meterArea;
    float meterHeight = 0.0f;
    float meterWidth = 0.0f;
    float cornerSize = 0.0f;
    float meterX = 0.0f;
    float meterY = 0.0f;

    juce::Path outlineStroke;
    std::optional<float> outlineStrokeScale;

    // What the last repaint request showed: a tick whose level or peak still draws the same
    // pixels asks for nothing, and a slow drift is measured from here rather than from the last tick.
    float repaintedLevel = 0.0f;
    float repaintedPeak = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (dBMeter)
};
