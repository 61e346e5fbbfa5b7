/*
 * Checks PluginColours' colour getters and Fonts::getMainFont. The schemes table gives the
 * expected ARGB of each mode's colours with slot A live and with slot B live, and expectScheme
 * compares all six getter results with one row. Other tests show that modes outside 1 to 5 fall
 * back to mode 1's row, that the getters return references to named scheme constants, and that
 * getScheme and getCurrentScheme agree with the three getters. The font tests show getMainFont
 * hands out one shared object resized at each call, sets the process-wide minimum horizontal
 * scale, uses the embedded Days One, and is a separate object from KV's font.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "LooksTestHelpers.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"

#include <climits>

using tavrel::test::LookFixture;

namespace
{
// One row per mode; the "Flipped" columns are what the getters give when their second argument is
// false.
struct SchemeCase
{
    int mode;
    juce::uint32 background, text, accent, backgroundFlipped, textFlipped;
};

// accentFlipped equals accent in every scheme, so it is not a column of its own.
constexpr SchemeCase schemes[] = {
    { 1, 0xfff1f1f1, 0xff120309, 0xffbd3b3b, 0xff303030, 0xff665f5f },
    { 2, 0xfff1f1f1, 0xff2b4141, 0xff1b998b, 0xff3e403f, 0xff666666 },
    { 3, 0xfff1f1f1, 0xff353831, 0xff8963ba, 0xff2c3031, 0xff5a5f61 },
    { 4, 0xfff1f1f1, 0xff002a32, 0xfff19a3e, 0xff313638, 0xff665f5c },
    { 5, 0xfff1f1f1, 0xff494947, 0xff4aad52, 0xff393c3b, 0xff6d7370 },
};

// The mode is passed apart from the row so that out-of-range modes can be compared with row 0.
void expectScheme (int mode, const SchemeCase& s)
{
    SCOPED_TRACE ("mode " + std::to_string (mode));

    EXPECT_EQ (PluginColours::getBackgroundColour (mode, true).getARGB(), s.background);
    EXPECT_EQ (PluginColours::getTextColour (mode, true).getARGB(), s.text);
    EXPECT_EQ (PluginColours::getAccentColour (mode, true).getARGB(), s.accent);

    EXPECT_EQ (PluginColours::getBackgroundColour (mode, false).getARGB(), s.backgroundFlipped);
    EXPECT_EQ (PluginColours::getTextColour (mode, false).getARGB(), s.textFlipped);
    // Accent with slot B live is compared with the same column as with slot A live.
    EXPECT_EQ (PluginColours::getAccentColour (mode, false).getARGB(), s.accent);
}
} // namespace

TEST (PluginColours, EachModeSelectsItsSchemeInBothSlots)
{
    for (const auto& s : schemes)
        expectScheme (s.mode, s);
}

TEST (PluginColours, OutOfRangeModesSelectNormal)
{
    // Includes the extremes of int, so the fallback must hold for every value outside 1 to 5.
    for (const auto mode : { 0, 6, 7, -1, -5, INT_MIN, INT_MAX })
        expectScheme (mode, schemes[0]);
}

TEST (PluginColours, GettersHandOutTheSchemeConstants)
{
    // Comparing addresses proves the getters return references to the constants, not copies: mode
    // 3 gives PureRev, mode 5 RevChaos, and mode 42 falls back to Normal.
    EXPECT_EQ (&PluginColours::getTextColour (3, true), &PluginColours::PureRev::text);
    EXPECT_EQ (&PluginColours::getTextColour (3, false), &PluginColours::PureRev::textFlipped);
    EXPECT_EQ (&PluginColours::getAccentColour (5, false), &PluginColours::RevChaos::accentFlipped);
    EXPECT_EQ (&PluginColours::getBackgroundColour (42, true), &PluginColours::Normal::background);
}

TEST (PluginColours, SchemeHoldsWhatTheThreeGettersGive)
{
    // Modes 0 and 6 check that getScheme falls back the same way the getters do.
    for (const auto mode : { 1, 2, 3, 4, 5, 0, 6 })
        for (const auto aActive : { true, false })
        {
            SCOPED_TRACE (juce::String (mode) + (aActive ? " A" : " B"));
            const auto scheme = PluginColours::getScheme (mode, aActive);

            EXPECT_EQ (scheme.background, PluginColours::getBackgroundColour (mode, aActive));
            EXPECT_EQ (scheme.text, PluginColours::getTextColour (mode, aActive));
            EXPECT_EQ (scheme.accent, PluginColours::getAccentColour (mode, aActive));
        }
}

TEST_F (LookFixture, CurrentSchemeFollowsTheProcessorAtEveryCall)
{
    // Mode 9 is out of range; the fixture's colour helpers read the same processor fields, so both
    // sides must fall back alike.
    for (const auto& [mode, aActive] : { std::pair { 4, false }, std::pair { 2, true }, std::pair { 9, false } })
    {
        setScheme (mode, aActive);
        const auto scheme = PluginColours::getCurrentScheme (processor);

        EXPECT_EQ (scheme.background, background()) << mode;
        EXPECT_EQ (scheme.text, text()) << mode;
        EXPECT_EQ (scheme.accent, accent()) << mode;
    }
}

TEST (MainFont, OneObjectAtTheLastRequestedHeight)
{
    // A reference: the second call resizes this same object, so first reads 20 after it.
    auto& first = Fonts::getMainFont (10.0f);
    EXPECT_FLOAT_EQ (first.getHeight(), 10.0f);

    auto& second = Fonts::getMainFont (20.0f);
    EXPECT_EQ (&first, &second);
    EXPECT_FLOAT_EQ (first.getHeight(), 20.0f);
}

TEST (MainFont, SetsTheDefaultMinimumHorizontalScaleToOne)
{
    // Set away from 1 first, so the check proves getMainFont resets it.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (0.7f);
    Fonts::getMainFont (12.0f);
    EXPECT_FLOAT_EQ (juce::Font::getDefaultMinimumHorizontalScaleFactor(), 1.0f);

    // Process-wide: text fitted in another font is shortened, not squeezed, to fit its box.
    const juce::String longText ("Randomize every parameter");
    juce::GlyphArrangement arrangement;
    // With the minimum scale at 1 the text cannot be squeezed into the 60-pixel line, so glyphs
    // are dropped: fewer glyphs than characters, ink ending within 60.5.
    arrangement.addFittedText (juce::Font (14.0f), longText, 0.0f, 0.0f, 60.0f, 20.0f,
                               juce::Justification::left, 1);

    EXPECT_LT (arrangement.getNumGlyphs(), longText.length());
    EXPECT_LE (arrangement.getBoundingBox (0, -1, true).getRight(), 60.5f);
}

TEST (MainFont, IsTheEmbeddedDaysOne)
{
    // The typeface is read from the resource's own size; with a wrong size it would read past the
    // resource (caught by the address sanitizer) or lose the font's tables.
    ASSERT_GT (BinaryData::days_one_ttfSize, 0);

    // A copy of the shared font taken at height 30.
    const auto font = Fonts::getMainFont (30.0f);
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_EQ (font.getTypefaceName(), "Days One");

    // Every caption the editor draws has real glyphs: each character takes room.
    for (const auto* caption : { "A", "B", "ms", "nrm", "trip", "dot", "Randomize!", "-2.5", "1/16t" })
    {
        const juce::String s (caption);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (s, glyphs, offsets);
        // One glyph per character: no character is merged or missing.
        ASSERT_EQ (glyphs.size(), s.length()) << caption;

        // The offsets hold one more entry than the glyphs, so each difference is one character's
        // advance.
        for (int i = 0; i < s.length(); ++i)
            EXPECT_GT (offsets[i + 1] - offsets[i], 0.0f) << caption << " character " << i;
    }
}

TEST (MainFont, IsSeparateFromTheModulesFont)
{
    auto& mainFont = Fonts::getMainFont (10.0f);
    // Requesting KV's font at 30 must leave the main font at 10.
    auto& moduleFont = KV::getFontDaysOne (30.0f);

    EXPECT_NE (&mainFont, &moduleFont);
    EXPECT_FLOAT_EQ (mainFont.getHeight(), 10.0f);
    EXPECT_EQ (mainFont.getTypefaceName(), moduleFont.getTypefaceName());
}
