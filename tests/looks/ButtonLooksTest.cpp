/*
 * Pixel tests for the looks that draw the editor's buttons: MultiOptButtonLook's segmented toggles
 * and ButtonsLook's toggles and text buttons. Each test builds a look over the fixture's
 * processor, paints a button into an image with snapshotOfToggle or snapshot, and checks chosen
 * pixels against the background, text and accent colours of the current scheme. forEachScheme sets
 * the processor's mode and live slot before each run of its body, so the expected colours are read
 * again for every scheme. The segments table drives the first test through the button's component
 * ID, which is also the caption drawn.
 */
#include "LooksTestHelpers.h"

#include "gui/looks/ButtonsLook.h"
#include "gui/looks/MultiOptButtonLook.h"

using namespace tavrel::test;

namespace
{
using MultiOptLook = LookFixture;
using ButtonsLookTest = LookFixture;

// What the look should draw for a button with this ID: which ends are rounded, whether the right
// edge ends in a divider gap, and whether it uses the split-test colours (background fill and text
// caption while off).
struct SegmentCase
{
    const char* id;
    bool leftRounded, rightRounded, divider, splitTest;
};

// The empty ID and the unknown "x" are expected to draw exactly like "dot": right end rounded, no
// divider, text-coloured fill while off.
constexpr SegmentCase segments[] = {
    { "A", true, false, false, true },
    { "B", false, true, false, true },
    { "ms", true, false, true, false },
    { "nrm", false, false, true, false },
    { "trip", false, false, true, false },
    { "dot", false, true, false, false },
    { "", false, true, false, false },
    { "x", false, true, false, false },
};
} // namespace

TEST_F (MultiOptLook, ShapeFillAndCaptionFollowTheButtonsRole)
{
    MultiOptButtonLook look (processor);

    // The slot flag is ignored by the body; the mode is used only to keep pictures for the first
    // scheme.
    forEachScheme ({ { 1, true }, { 2, true }, { 4, false } }, [&] (int mode, bool)
    {
        for (const auto& s : segments)
        {
            for (const auto isOn : { false, true })
            {
                SCOPED_TRACE (std::string ("button \"") + s.id + (isOn ? "\" on" : "\" off"));

                const auto image = snapshotOfToggle (look, s.id, 60, 26, isOn);
                // Pictures are written only in mode 1, so each segment and state is stored once
                // per run.
                if (mode == 1)
                    keepPicture (image, "segment-" + juce::String (s.id) + (isOn ? "-on" : "-off"));

                // Any on button is accent with a background caption; off, a split-test button is
                // background with a text caption, and every other button is text with a background
                // caption (for example "ms" off: text fill, background caption).
                const auto fill = isOn ? accent() : (s.splitTest ? background() : text());
                const auto captionColour = s.splitTest && ! isOn ? text() : background();

                // Left of the caption, at half the 26-pixel height.
                EXPECT_PIXEL (image, 3, 13, fill);

                // Rounded corners (size 5.2) leave the corner pixel empty; square ones fill it.
                const auto cornerIsEmpty = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() < 20; };
                // Pixels with alpha from 20 to 240 pass neither check, so a half-covered
                // anti-aliased corner fails both expectations.
                const auto cornerIsFilled = [&] (int x, int y) { return image.getPixelAt (x, y).getAlpha() > 240; };
                EXPECT_TRUE (s.leftRounded ? cornerIsEmpty (0, 0) : cornerIsFilled (0, 0));
                EXPECT_TRUE (s.leftRounded ? cornerIsEmpty (0, 25) : cornerIsFilled (0, 25));
                EXPECT_TRUE (s.rightRounded ? cornerIsEmpty (59, 0) : cornerIsFilled (59, 0));
                EXPECT_TRUE (s.rightRounded ? cornerIsEmpty (59, 25) : cornerIsFilled (59, 25));

                // The first three time-mode buttons end in a thin gap in the background colour.
                EXPECT_PIXEL (image, 59, 13, s.divider ? background() : fill);

                // The empty ID has no caption to count.
                if (juce::String (s.id).isNotEmpty())
                {
                    // The caption area x 10 to 50 of the 60-pixel button needs more than 5 pixels
                    // in the caption colour.
                    EXPECT_GT (countPixels (image, { 10, 0, 40, 26 }, captionColour), 5);
                }
            }
        }
    });
}

TEST_F (MultiOptLook, SplitTestCaptionIsCentredOnItsBaseline)
{
    MultiOptButtonLook look (processor);
    const auto image = snapshotOfToggle (look, "A", 40, 26, false);

    // "A" at font height 23.64, centred on x = 20 with its baseline at y = 19: the glyph has no
    // descender, so nothing of the caption lies below the baseline.
    juce::Rectangle<int> ink;
    // Builds the bounding box of all pixels within 40 of the text colour, taken as the caption's
    // ink.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 40; ++x)
            if (pixelIs (image, x, y, text(), 40))
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    ASSERT_FALSE (ink.isEmpty());
    // getRight is one past the last column, so this average is the ink's horizontal middle.
    EXPECT_NEAR ((ink.getX() + ink.getRight()) * 0.5, 20.0, 1.5);
    // getBottom is one past the last row: 18 to 20 means the lowest ink row is 17 to 19, at or
    // just above the baseline.
    EXPECT_LE (ink.getBottom(), 20);
    EXPECT_GE (ink.getBottom(), 18);
    // A full glyph, not a stray fragment of anti-aliasing.
    EXPECT_GT (ink.getHeight(), 12);
}

TEST_F (ButtonsLookTest, ToggleOnIsAccentWithLightCaption)
{
    ButtonsLook look (processor);

    forEachScheme ({ { 1, true }, { 3, true }, { 5, false } }, [&] (int, bool)
    {
        auto image = snapshotOfToggle (look, "Go", 100, 26, true);
        EXPECT_PIXEL (image, 6, 13, accent());
        EXPECT_GT (countPixels (image, { 30, 0, 40, 26 }, background()), 10);
        // The corner must be fully transparent, not merely faint.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);   // rounded corner, size 5.42

        image = snapshotOfToggle (look, "Go", 100, 26, false);
        EXPECT_PIXEL (image, 6, 13, background());
        EXPECT_GT (countPixels (image, { 30, 0, 40, 26 }, text()), 10);
        // An off toggle uses no accent anywhere.
        EXPECT_EQ (countPixels (image, image.getBounds(), accent()), 0);
    });
}

TEST_F (ButtonsLookTest, TextButtonTakesTheDownColoursOnlyWhilePressed)
{
    ButtonsLook look (processor);

    juce::TextButton button;
    button.setComponentID ("Randomize!");
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 220, 30);

    auto image = snapshot (button);
    EXPECT_PIXEL (image, 4, 15, background());
    EXPECT_GT (countPixels (image, { 20, 0, 180, 30 }, text()), 20);

    // JUCE hands the pressed state to drawButtonBackground.
    juce::Image pressed (juce::Image::ARGB, 220, 30, true);
    {
        juce::Graphics g (pressed);
        // Called directly with isButtonDown true; red is passed as the colour, yet the fill
        // expected is the scheme's accent.
        look.drawButtonBackground (g, button, juce::Colours::red, false, true);
    }
    EXPECT_PIXEL (pressed, 4, 15, accent());
    EXPECT_GT (countPixels (pressed, { 20, 0, 180, 30 }, background()), 20);

    // Detaches the look as snapshotOfToggle does after painting.
    button.setLookAndFeel (nullptr);
}
