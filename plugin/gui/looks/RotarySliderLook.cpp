/*
 * Draws each knob from its component ID and the slider position the framework passes in, then
 * writes a label under it. The label for the delay-time and Spread knobs is read from the
 * processor's parameter tree, not from the slider. drawRotarySlider stores the ID in sliderId
 * before setSliderLabel reads it, and getLabelText returns whatever the last draw chose. Time
 * knobs get a larger diameter and sit higher in their bounds than the others.
 */
#include "gui/looks/RotarySliderLook.h"

#include "PluginProcessor.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"

namespace
{
    /** Truncates toward zero; a non-finite value (a broken host automation value) reads as 0. */
    int truncated (float value)
    {
        // Clamping before the cast keeps the float-to-int conversion in range; 3.9 gives 3 and
        // -2.5 gives -2.
        return std::isfinite (value) ? (int) juce::jlimit (-1.0e6f, 1.0e6f, value) : 0;
    }

    const juce::String& pickDivision (const std::vector<juce::String>& divisions, float value)
    {
        // The choice parameters hold 0 to 4; the index is kept in range whatever the tree holds.
        const auto index = juce::jlimit (0, (int) divisions.size() - 1, truncated (value));
        return divisions[(size_t) index];
    }
}

RotarySliderLook::RotarySliderLook (OstinelAudioProcessor& p)
    : processor (p),
      msRange (0.0f, 1000.0f)
{
    // The same time mapping as the delay engine's: 200 ms at the middle of the knob.
    msRange.setSkewForCentre (200.0f);
}

float RotarySliderLook::readParameter (const char* parameterId) const
{
    // An ID the tree doesn't know yields a null pointer and reads as 0.
    if (auto* value = processor.apvts.getRawParameterValue (parameterId))
        return value->load();

    return 0.0f;
}

void RotarySliderLook::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    sliderId = slider.getComponentID();
    const auto isTime = sliderId.startsWith ("Time");
    const auto isSpread = sliderId.startsWith ("Spread");

    const auto scheme = PluginColours::getCurrentScheme (processor);

    const auto w = (float) width;
    const auto h = (float) height;
    // d is the knob's diameter; a 100 x 120 non-time knob gets 100 / 1.76 ≈ 56.8.
    const auto d = juce::jmin (w, h) / (isTime ? 1.5f : 1.76f);
    const auto cx = w * 0.5f;
    const auto cy = h * 0.5f / (isTime ? 1.23f : 1.15f);
    const auto r = d * 0.5f;

    g.setColour (scheme.text);
    const auto faceInset = d / 9.5f;
    const auto faceSize = juce::jmax (0.0f, d - 2.0f * faceInset);
    g.fillEllipse (cx - r + faceInset, cy - r + faceInset, faceSize, faceSize);

    const auto stroke = [] (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    };

    juce::Path track;
    track.addCentredArc (cx, cy, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.strokePath (track, stroke (d / 11.0f));

    // "Spread" is bipolar: its arc grows from 12 o'clock to either side.
    const auto arcStart = isSpread ? juce::MathConstants<float>::twoPi : rotaryStartAngle;
    // The end angle is the value's fraction of the full sweep: with start 3.77, end 8.80 and
    // sliderPos 0.25, arcEnd is about 5.03.
    const auto arcEnd = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, r, r, 0.0f, arcStart, arcEnd, true);
    g.setColour (scheme.accent);
    g.strokePath (valueArc, stroke (d / 10.0f));

    juce::Path pointer;
    pointer.startNewSubPath (cx, cy);
    // The arc's current position is its last point, at arcEnd, so the pointer runs from the centre
    // to the tip of the value arc.
    pointer.lineTo (valueArc.getCurrentPosition());
    g.strokePath (pointer, stroke (d / 11.0f));

    // This must follow the assignment of sliderId above, since the label is chosen from it.
    setSliderLabel();

    g.setColour (scheme.text);
    g.setFont (Fonts::getMainFont (d / 3.5f));
    g.drawSingleLineText (labelText, (int) cx, (int) (cy + r * 1.51f), juce::Justification::horizontallyCentred);
}

void RotarySliderLook::setSliderLabel()
{
    // The "timeMs" value is treated as a 0–1 position and mapped through the skewed range, so 0.5
    // reads as "200ms". Spread shows milliseconds only while spreadHeld is set and "pipo" is
    // exactly 0; a spread of 2.37 gives "23ms".
    if (sliderId == "Time Ms")
        labelText = juce::String (truncated (msRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, readParameter ("timeMs"))))) + "ms";
    else if (sliderId == "Time Nrm")
        labelText = pickDivision (nrmDivisions, readParameter ("timeNrm"));
    else if (sliderId == "Time Trip")
        labelText = pickDivision (tripDivisions, readParameter ("timeTrip"));
    else if (sliderId == "Time Dot")
        labelText = pickDivision (dotDivisions, readParameter ("timeDot"));
    else if (sliderId == "Spread")
        labelText = processor.spreadHeld.load() && readParameter ("pipo") == 0.0f
                        ? juce::String (truncated (readParameter ("spread") * 10.0f)) + "ms"
                        : juce::String ("Spread");
    else
        labelText = sliderId;
}
