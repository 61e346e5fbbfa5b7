/*
 * Tests TitleBarSlidersLook in two ways. The marker x comes straight from its static geometry
 * function, and the pixels come from painting a horizontal slider through the look under colour
 * schemes chosen by the "mode" parameter and setScheme. The fixture keeps one look for the whole
 * test and builds a new slider for every picture. So any state the look holds between paints
 * carries from one picture to the next, which the last test relies on.
 */
#include "LooksTestHelpers.h"

#include "TestHelpers.h"
#include "gui/looks/TitleBarSlidersLook.h"

using namespace tavrel::test;

namespace
{
struct TitleBarSliders : public LookFixture
{
    // The range is set before the value so that setValue is clamped against the right range. The
    // look is detached once the snapshot is taken, before the local slider is destroyed.
    juce::Image paint (const juce::String& id, double value, int w = 154, int h = 45)
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setComponentID (id);
        // The tests expect "DiffQuality" to be drawn with posts over a range of 1 to 8 in whole
        // steps. Any other ID gets a plain 0 to 1 track.
        if (id == "DiffQuality")
            slider.setRange (1.0, 8.0, 1.0);
        else
            slider.setRange (0.0, 1.0);
        slider.setValue (value, juce::dontSendNotification);
        slider.setLookAndFeel (&look);
        slider.setBounds (0, 0, w, h);
        auto image = snapshot (slider);
        slider.setLookAndFeel (nullptr);
        return image;
    }

    TitleBarSlidersLook look { processor };
};
} // namespace

TEST (TitleBarSliderGeometry, MarkerPositionsAtTheDefaultSize)
{
    // The lines track starts at its minimum of 1, so value 1 of 8 sits where value 0 of 1 does, at
    // 1.339. Each step then adds (134.921 - 1.339) / 7 = 19.083, so value 2 gives 20.422. The
    // plain track at 0.5 gives 1.339 + 135.253 / 2 = 68.965.
    struct Case { bool lines; double value, maximum; float x; };
    const Case cases[] = {
        { false, 0.0, 1.0, 1.339f },
        { false, 1.0, 1.0, 136.592f },
        { false, 0.5, 1.0, 68.965f },
        { true, 8.0, 8.0, 134.921f },
        { true, 1.0, 8.0, 1.339f },
        { true, 2.0, 8.0, 20.422f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (TitleBarSlidersLook::getMarkerX (154.0f, 45.0f, c.lines, c.value, c.maximum), c.x, 0.01f)
            << (c.lines ? "quality " : "offset ") << c.value;
}

TEST_F (TitleBarSliders, QualityTrackHasPostsAndTheMarkerIsOverTheValue)
{
    // Mode 2 with slot A active decides which colours text() and accent() return below.
    setParameter (processor.apvts, "mode", 2.0f);
    setScheme (2, true);

    const auto atEight = paint ("DiffQuality", 8.0);
    keepPicture (atEight, "quality-8");
    EXPECT_PIXEL (atEight, 75, 33, text());     // the bar
    EXPECT_PIXEL (atEight, 67, 29, text());     // the fourth post above the bar
    EXPECT_PIXEL (atEight, 142, 13, accent());  // marker over the last post
    // At the top value no accent appears in the left part of the track, so the marker is drawn
    // only once, over the last post.
    EXPECT_EQ (countPixels (atEight, { 0, 0, 120, 25 }, accent()), 0);

    const auto atOne = paint ("DiffQuality", 1.0);
    EXPECT_PIXEL (atOne, 9, 13, accent());
    EXPECT_EQ (countPixels (atOne, { 30, 0, 124, 25 }, accent()), 0);
}

TEST_F (TitleBarSliders, OffsetTrackIsPlainAndFadedInNormalMode)
{
    setParameter (processor.apvts, "mode", 2.0f);
    setScheme (2, true);

    auto image = paint ("EchoOffset", 0.0);
    EXPECT_PIXEL (image, 75, 33, text());
    // This is where the quality track has its fourth post, and here the pixel stays fully
    // transparent.
    EXPECT_EQ (image.getPixelAt (67, 29).getAlpha(), 0);   // no posts between the ends
    EXPECT_PIXEL (image, 9, 13, accent());

    image = paint ("EchoOffset", 1.0);
    EXPECT_PIXEL (image, 144, 13, accent());
    EXPECT_EQ (countPixels (image, { 0, 0, 120, 25 }, accent()), 0);

    // Normal mode: track and marker at opacity 0.3 (alpha 76); the quality slider stays opaque.
    setParameter (processor.apvts, "mode", 1.0f);
    // Mode 1 fades the offset track and its marker to 0.3 opacity, which is 0.3 × 255 = 76.5 and
    // so alpha 76. A tolerance of 8 per channel allows for blending.
    setScheme (1, true);

    image = paint ("EchoOffset", 0.0);
    keepPicture (image, "offset-normal-mode");
    EXPECT_TRUE (pixelIs (image, 75, 33, text().withAlpha ((juce::uint8) 76), 8)) << describePixel (image, 75, 33);
    EXPECT_TRUE (pixelIs (image, 9, 13, accent().withAlpha ((juce::uint8) 76), 8)) << describePixel (image, 9, 13);

    // Under the same mode 1 scheme the quality slider is painted at full opacity.
    image = paint ("DiffQuality", 1.0);
    EXPECT_PIXEL (image, 75, 33, text());
    EXPECT_PIXEL (image, 9, 13, accent());
}

TEST_F (TitleBarSliders, SlotBUsesTheFlippedTrackColour)
{
    setParameter (processor.apvts, "mode", 5.0f);
    // Mode 5 with slot B active: the track takes the scheme's flipped text colour, while the
    // marker keeps the plain accent.
    setScheme (5, false);

    const auto image = paint ("DiffQuality", 8.0);
    EXPECT_PIXEL (image, 75, 33, PluginColours::RevChaos::textFlipped);
    EXPECT_PIXEL (image, 142, 13, PluginColours::RevChaos::accent);
}

TEST_F (TitleBarSliders, RepaintingAtAnotherSizeAndBackGivesTheSamePicture)
{
    const auto first = paint ("DiffQuality", 5.0);
    // These paints at a smaller size and at zero size go through the same look object. Any
    // size-dependent state it keeps would then show as differing pixels in the final picture.
    paint ("DiffQuality", 3.0, 77, 22);
    paint ("DiffQuality", 5.0, 0, 0);
    const auto again = paint ("DiffQuality", 5.0);

    // Pixels may differ by up to 4 per channel before they count as differing.
    int differing = 0;
    for (int y = 0; y < first.getHeight(); ++y)
        for (int x = 0; x < first.getWidth(); ++x)
            if (! pixelIs (again, x, y, first.getPixelAt (x, y), 4))
                ++differing;

    EXPECT_EQ (differing, 0);
}
