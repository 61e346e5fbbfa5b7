/*
 * Draws a toggle as a vertical slide switch with its component ID written underneath. The static
 * getGeometry computes every rectangle and the font size from the button's size alone, and
 * drawToggleButton only paints them. The track fills with the accent colour when on and with the
 * text colour when off. Its background-coloured thumb sits at the top of the track when on and at
 * the bottom when off.
 */
#include "gui/looks/ToggleLook.h"

#include "PluginProcessor.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"

ToggleLook::ToggleLook (OstinelAudioProcessor& p)
    : processor (p)
{
}

ToggleLook::Geometry ToggleLook::getGeometry (float w, float h, bool isOn) noexcept
{
    Geometry geo;
    // For any positive h this is h / 2.8, so h = 56 gives a 20 px name strip and a 36 px switch.
    geo.textH = juce::jmin (h, h / 2.8f);
    geo.switchH = h - geo.textH;

    const auto h1 = geo.switchH;
    // The track keeps a w / 3.3 margin on each side, leaving about 39% of the width; the clamp
    // stops a negative size.
    const auto bw = juce::jmax (0.0f, w - 2.0f * (w / 3.3f));
    const auto bh = juce::jmax (0.0f, h1 - 2.0f * (h1 / 20.0f));
    geo.track = { w / 3.3f, h1 / 20.0f + bh / 12.0f, bw, bh };

    // For a normal tall track the thumb is a circle as wide as the track.
    const auto s = bw > 0.0f ? juce::jmin (bh, bh / (bh / bw)) : 0.0f;
    geo.thumb = { geo.track.getX(), isOn ? geo.track.getY() : geo.track.getY() + bh - s, bw, s };

    geo.fontHeight = geo.textH / 1.65f;
    // The baseline is half a font height below the strip's centre, which roughly centres the text
    // vertically in the strip.
    geo.textBaseline = { (int) (w * 0.5f), (int) (h1 + geo.textH * 0.5f + geo.fontHeight * 0.5f) };
    return geo;
}

void ToggleLook::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto scheme = PluginColours::getCurrentScheme (processor);

    const auto isOn = button.getToggleState();
    const auto geo = getGeometry ((float) button.getWidth(), (float) button.getHeight(), isOn);
    const auto bw = geo.track.getWidth();

    g.setColour (isOn ? scheme.accent : scheme.text);
    // A corner radius of half the track width makes both ends fully round.
    g.fillRoundedRectangle (geo.track, bw / 2.0f);

    g.setColour (scheme.text);
    g.drawRoundedRectangle (geo.track, bw / 2.0f, bw / 8.0f);

    g.setColour (scheme.background);
    g.fillEllipse (geo.thumb);
    g.setColour (scheme.text);
    g.drawEllipse (geo.thumb, bw / 8.0f);

    g.setFont (Fonts::getMainFont (geo.fontHeight));
    g.drawSingleLineText (button.getComponentID(), geo.textBaseline.x, geo.textBaseline.y,
                          juce::Justification::horizontallyCentred);
}
