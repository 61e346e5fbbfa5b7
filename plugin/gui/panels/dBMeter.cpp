#include "gui/panels/dBMeter.h"

#include "PluginProcessor.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"

namespace
{
    constexpr int holdTicks = 60;           // 960 ms at the editor's 16 ms timer
    constexpr float firstFallStep = 0.001f;
    constexpr float fallAcceleration = 1.2f;
}

dBMeter::dBMeter (OstinelAudioProcessor& p)
    : processor (p)
{
}

void dBMeter::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    meterX = w / 7.0f;
    meterY = h / 20.0f;
    meterWidth = juce::jmax (0.0f, w - 2.0f * meterX);
    meterHeight = juce::jmax (0.0f, h - 2.0f * meterY);
    meterArea = { meterX, meterY, meterWidth, meterHeight };
    cornerSize = meterWidth / 6.0f;

    outlineStrokeScale.reset();

    // A new size repaints the whole meter.
    repaintedLevel = level;
    repaintedPeak = peak;
}

void dBMeter::paint (juce::Graphics& g)
{
    const auto scheme = PluginColours::getCurrentScheme (processor);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setColour (scheme.text);
    g.fillRect (juce::Rectangle<float> (w / 25.0f, h / 24.0f,
                                        juce::jmax (0.0f, w - 2.0f * w / 25.0f),
                                        juce::jmax (0.0f, h - 2.0f * h / 24.0f)));

    // Plain accent over the upper 70 %, darkening toward the bottom below that.
    juce::ColourGradient gradient (scheme.accent, meterX, meterY, scheme.accent.withMultipliedLightness (0.7f),
                                   meterX, meterY + meterHeight, false);
    gradient.addColour (0.7, scheme.accent);
    g.setGradientFill (gradient);

    juce::Path bar;
    bar.addRoundedRectangle (meterX, meterY + meterHeight - meterHeight * level, meterWidth, meterHeight * level,
                             cornerSize, cornerSize, false, false, true, true);
    g.fillPath (bar);

    g.setColour (scheme.text);
    g.fillPath (getOutlineStroke (g.getInternalContext().getPhysicalPixelScaleFactor()));

    // The scale's words are drawn only where the area being painted can reach them: a repaint of the
    // bar between the marks lays out and draws no text.
    g.setColour (scheme.background);
    const auto fontHeight = meterWidth / 1.9f;
    const auto clip = g.getClipBounds();
    bool fontSet = false;

    const auto textX = (int) (meterWidth * 0.5f + meterX);
    const auto t = meterHeight / 70.0f;
    const auto centred = juce::Justification::horizontallyCentred;

    const auto drawWord = [&] (const char* word, int baseline)
    {
        // A glyph lies between the font's ascent above its baseline and its descent below, each less
        // than the font's height; two pixels more leave room for anti-aliasing.
        const auto reach = (int) std::ceil (fontHeight) + 2;
        if (baseline + reach < clip.getY() || baseline - reach > clip.getBottom())
            return;

        if (! fontSet)
        {
            g.setFont (Fonts::getMainFont (fontHeight));
            fontSet = true;
        }

        g.drawSingleLineText (word, textX, baseline, centred);
    };

    drawWord ("-inf", (int) (meterY + meterHeight - t));

    const std::pair<const char*, float> marks[] = { { "-12", 0.75f }, { "-6", 0.5f }, { "-2.5", 0.25f } };

    for (const auto& [mark, f] : marks)
    {
        const auto y = meterHeight * f + meterY;
        g.fillRect (juce::Rectangle<float> (2.0f * meterX, y, meterWidth - 2.0f * meterX, meterWidth / 15.0f));
        drawWord (mark, (int) (y - t));
    }

    drawWord ("0", (int) (meterY + fontHeight));

    // The held peak is hidden at rest and at (or near) full scale.
    g.setGradientFill (gradient);
    g.setOpacity (isPeakShown (peak) ? 1.0f : 0.0f);
    g.fillRect (getPeakMarker (peak));
}

const juce::Path& dBMeter::getOutlineStroke (float scale)
{
    // The same path and stroke as Graphics::drawRoundedRectangle makes on every call, made once for
    // each size and display scale: filling it draws the very same pixels.
    if (outlineStrokeScale != scale)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const auto outlineWidth = juce::jmax (0.0f, w - 2.0f * w / 20.0f);

        juce::Path outline;
        outline.addRoundedRectangle (juce::Rectangle<float> (w / 20.0f, h / 25.0f, outlineWidth,
                                                             juce::jmax (0.0f, h - 2.0f * h / 25.0f)),
                                     cornerSize);
        outlineStroke.clear();
        juce::PathStrokeType (outlineWidth / 10.0f).createStrokedPath (outlineStroke, outline, {}, scale);
        outlineStrokeScale = scale;
    }

    return outlineStroke;
}

juce::Rectangle<float> dBMeter::getPeakMarker (float peakValue) const noexcept
{
    return { meterX, meterY + meterHeight - meterHeight * peakValue, meterWidth, 2.0f * meterWidth / 15.0f };
}

juce::Rectangle<float> dBMeter::getBarChange (float fromLevel, float toLevel) const noexcept
{
    const auto top = [this] (float l) { return meterY + meterHeight - meterHeight * l; };
    const auto bottom = meterY + meterHeight;
    const auto upper = top (juce::jmax (fromLevel, toLevel));
    auto lower = top (juce::jmin (fromLevel, toLevel));

    // The bar's rounded foot keeps its shape while the bar is at least two corners high; a lower bar
    // flattens its corners, so then its whole foot changes too.
    if (meterHeight * juce::jmin (fromLevel, toLevel) < 2.0f * cornerSize)
        lower = bottom;

    return { meterX, upper, meterWidth, juce::jmax (0.0f, lower - upper) };
}

void dBMeter::repaintArea (juce::Rectangle<float> area)
{
    // Whole pixels plus one around them for the anti-aliased edges.
    repaint (area.getSmallestIntegerContainer().expanded (1));
}

void dBMeter::setLevel (float x)
{
    // A non-finite level (a broken output sample upstream) shows as silence.
    level = std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f;

    if (level > peak)
    {
        fallStep = firstFallStep;
        peak = level;
        holdCount = 0;
    }
    else
    {
        if (peak != 0.0f)
            ++holdCount;

        if (holdCount > holdTicks)
        {
            peak -= fallStep;
            fallStep *= fallAcceleration;

            if (peak < 0.0f)
            {
                peak = 0.0f;
                holdCount = 0;
            }
        }
    }

    // Most ticks change nothing that is drawn (a steady level, a held or hidden peak, the last
    // traces of an echo far below a pixel): those repaint nothing.
    if (barKey (level) != barKey (repaintedLevel))
    {
        repaintArea (getBarChange (repaintedLevel, level));
        repaintedLevel = level;
    }

    if (peakKey (peak) != peakKey (repaintedPeak))
    {
        if (isPeakShown (repaintedPeak))
            repaintArea (getPeakMarker (repaintedPeak));

        if (isPeakShown (peak))
            repaintArea (getPeakMarker (peak));

        repaintedPeak = peak;
    }
}
