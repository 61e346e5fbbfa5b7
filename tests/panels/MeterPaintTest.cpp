// What the level meter draws when only part of it is repainted: the same pixels as a whole paint, and
// no work on the scale's words where the repainted area cannot reach them.
#include "PanelsTestHelpers.h"
#include "RepaintRecorder.h"

#include "gui/panels/dBMeter.h"

using namespace tavrel::test;

namespace
{
/** JUCE's software renderer, counting the glyphs it is asked to draw. */
class GlyphCountingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    GlyphCountingRenderer (const juce::Image& image, juce::Rectangle<int> clip)
        : juce::LowLevelGraphicsSoftwareRenderer (image, {}, juce::RectangleList<int> (clip))
    {
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        ++glyphs;
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    int glyphs = 0;
};

/** Paints the meter alone into a fresh transparent image, limited to one area as a repaint is. */
juce::Image paintWithin (dBMeter& meter, juce::Rectangle<int> area, int* glyphs = nullptr)
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    {
        GlyphCountingRenderer renderer (image, area);
        juce::Graphics g (renderer);
        meter.paint (g);

        if (glyphs != nullptr)
            *glyphs = renderer.glyphs;
    }
    return image;
}

struct MeterPaintTest : public ::testing::Test
{
    MeterPaintTest()
    {
        meter.setBounds (0, 0, 34, 302);
    }

    OstinelAudioProcessor processor;
    dBMeter meter { processor };
};
} // namespace

TEST_F (MeterPaintTest, RepaintOfTheBarBetweenTheMarksDrawsNoText)
{
    // With the peak held at 0.8, the bar rises within the stretch between "-6" (y = 151) and "-2.5"
    // (y = 83): the meter asks for a thin band around y = 122, far from every word of the scale.
    auto& recorder = RepaintRecorder::attachTo (meter);
    meter.setLevel (0.8f);
    meter.setLevel (0.6f);
    recorder.clear();
    meter.setLevel (0.61f);
    ASSERT_EQ (recorder.areas.size(), 1);
    const auto band = recorder.areas.getFirst();
    ASSERT_LT (band.getHeight(), 10);

    int glyphs = -1;
    paintWithin (meter, band, &glyphs);
    EXPECT_EQ (glyphs, 0);

    // A whole paint draws the scale: "-inf", "-12", "-6", "-2.5" and "0".
    paintWithin (meter, meter.getLocalBounds(), &glyphs);
    EXPECT_GE (glyphs, 12);

    meter.setCachedComponentImage (nullptr);
}

TEST_F (MeterPaintTest, EveryBandPaintsWhatTheWholePaintShowsThere)
{
    // Bands of several heights at every position, over the words, the ticks, the bar's top, its rounded
    // foot, the peak marker and the frame's rounded corners, for a level and held peak at both ends.
    for (const auto& [peakLevel, level] : { std::pair { 0.8f, 0.5f }, std::pair { 0.97f, 0.01f } })
    {
        SCOPED_TRACE ("level " + std::to_string (level) + ", peak " + std::to_string (peakLevel));
        dBMeter m (processor);
        m.setBounds (0, 0, 34, 302);
        m.setLevel (peakLevel);
        m.setLevel (level);

        const auto whole = paintWithin (m, m.getLocalBounds());

        for (const auto height : { 1, 3, 7, 20 })
            for (int top = 0; top < m.getHeight(); top += 2)
            {
                const juce::Rectangle<int> band (0, top, m.getWidth(), height);
                const auto part = paintWithin (m, band);

                for (int y = band.getY(); y < juce::jmin (band.getBottom(), m.getHeight()); ++y)
                    for (int x = 0; x < m.getWidth(); ++x)
                        ASSERT_EQ (part.getPixelAt (x, y), whole.getPixelAt (x, y))
                            << "pixel " << x << ", " << y << " in the band from " << top << ", " << height << " high";
            }
    }
}

TEST_F (MeterPaintTest, NewSizeOrScalePaintsTheOutlineAfresh)
{
    // The outline kept from an earlier size must not be drawn at a new one: a whole paint at the new
    // size matches a fresh meter's.
    meter.setLevel (0.4f);
    paintWithin (meter, meter.getLocalBounds());
    meter.setBounds (0, 0, 50, 440);

    dBMeter fresh (processor);
    fresh.setBounds (0, 0, 50, 440);
    fresh.setLevel (0.4f);

    const auto resized = paintWithin (meter, meter.getLocalBounds());
    const auto expected = paintWithin (fresh, fresh.getLocalBounds());

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ (resized.getPixelAt (x, y), expected.getPixelAt (x, y)) << "pixel " << x << ", " << y;

    // Painted at twice the scale (a display at 200 %), then again at 100 %: the same as before.
    {
        juce::Image big (juce::Image::ARGB, 100, 880, true);
        juce::Graphics g (big);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        meter.paint (g);
    }
    const auto again = paintWithin (meter, meter.getLocalBounds());

    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
            ASSERT_EQ (again.getPixelAt (x, y), expected.getPixelAt (x, y)) << "pixel " << x << ", " << y;
}
