// The module's looks, path data, font getter and spare components, drawn into images without a display.
#include "KvTestHelpers.h"

namespace
{
// Reads one pixel of a rendered image; the tests compare it to exact colours, so every sampled
// spot must fall on a solid, non-blended part of the drawing.
juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

// Renders the component through its current look and feel into an image of its own size at scale
// 1, so pixel coordinates equal the component's local coordinates.
juce::Image paintInto (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Rounds the string width up to a whole pixel, which is the value the tests expect fitTextToWidth
// to return for whatever text it settles on.
float measured (const juce::Font& font, const juce::String& text)
{
    return std::ceil (font.getStringWidthFloat (text));
}
} // namespace

TEST (KvSimpleDropdownLook, FitTextLeavesFittingTextAlone)
{
    KV::SimpleDropdownLook look (KV::SimpleDropdownLook::Style::outline, juce::Justification::left, false);
    const juce::Font font (16.0f);
    juce::String text ("Electric Piano");

    // The limit is exactly the rounded-up width of the whole text, so the text counts as fitting
    // and must come back unchanged, with its own rounded width returned.
    const auto width = look.fitTextToWidth ((int) measured (font, text), font, text);

    EXPECT_EQ (text, "Electric Piano");
    EXPECT_FLOAT_EQ (width, measured (font, "Electric Piano"));
}

TEST (KvSimpleDropdownLook, FitTextDropsOneCharacterPerTryBehindThreeDots)
{
    KV::SimpleDropdownLook look (KV::SimpleDropdownLook::Style::outline, juce::Justification::left, false);
    const juce::Font font (16.0f);
    const juce::String original ("Electric Piano");

    // the first try keeps 11 characters and three dots (14 characters again), then one fewer per try
    for (int kept = 11; kept >= 1; --kept)
    {
        SCOPED_TRACE (kept);
        // The expected result keeps `kept` characters plus three dots; for kept 11 that is
        // "Electric Pi...", and the limit is that string's rounded width.
        const auto expected = original.substring (0, kept) + "...";
        const auto limit = (int) measured (font, expected);

        // only take limits at which every longer try is too wide, so this try is where fitting stops
        bool longerFits = false;
        // With proportional glyphs a longer try can round to a width no greater than this one's,
        // and the function would then stop there first; such limits are skipped rather than
        // asserted.
        for (int longer = kept + 1; longer <= 11; ++longer)
            longerFits = longerFits || measured (font, original.substring (0, longer) + "...") <= (float) limit;
        if (longerFits || measured (font, original) <= (float) limit)
            continue;

        auto text = original;
        const auto width = look.fitTextToWidth (limit, font, text);
        EXPECT_EQ (text, expected);
        EXPECT_FLOAT_EQ (width, measured (font, expected));
    }
}

TEST (KvSimpleDropdownLook, FitTextStopsAtThreeDotsWhenNothingFits)
{
    KV::SimpleDropdownLook look (KV::SimpleDropdownLook::Style::outline, juce::Justification::left, false);
    const juce::Font font (16.0f);

    // Zero, one and negative limits are narrower than any text, so the result falls back to the
    // three dots alone, and the returned width is theirs even though it exceeds the limit.
    for (auto limit : { 0, 1, -5 })
    {
        juce::String text ("Electric Piano");
        const auto width = look.fitTextToWidth (limit, font, text);
        EXPECT_EQ (text, "...");
        EXPECT_FLOAT_EQ (width, measured (font, "..."));
    }
}

TEST (KvSimpleDropdownLook, OutlineBoxHasNoFillAndFilledBoxNoOutline)
{
    juce::ComboBox box;
    box.setSize (160, 40);

    KV::SimpleDropdownLook outline (KV::SimpleDropdownLook::Style::outline, juce::Justification::left, false);
    outline.textColour = juce::Colours::red;
    box.setLookAndFeel (&outline);
    // The red textColour is expected both as the outline's colour and as the box's text colour
    // after painting.
    auto image = paintInto (box);

    // line thickness 40 / 8 = 5 around a rectangle inset by half of it: the line ends at the box's edge
    EXPECT_EQ (pixel (image, 80, 0), juce::Colours::red);
    EXPECT_EQ (pixel (image, 80, 4), juce::Colours::red);
    EXPECT_EQ (pixel (image, 80, 39), juce::Colours::red);
    // Row 6 is past the 5-pixel line and row 20 is the box's middle; both stay transparent because
    // the outline style draws no fill.
    EXPECT_EQ (pixel (image, 80, 6).getAlpha(), 0);
    EXPECT_EQ (pixel (image, 80, 20).getAlpha(), 0);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::red);
    // Painting records the width of the box drawn and the line thickness, here height 40 divided
    // by 8.
    EXPECT_EQ (outline.lastBoxWidth, 160);
    EXPECT_FLOAT_EQ (outline.lineThickness, 5.0f);

    KV::SimpleDropdownLook filled (KV::SimpleDropdownLook::Style::filled, juce::Justification::left, false);
    filled.backgroundColour = juce::Colours::blue;
    filled.textColour = juce::Colours::red;
    box.setLookAndFeel (&filled);
    // The same box is repainted with the filled look; rows 1 and 38 take the background colour
    // rather than red, so no outline is drawn over the fill.
    image = paintInto (box);

    EXPECT_EQ (pixel (image, 80, 20), juce::Colours::blue);
    EXPECT_EQ (pixel (image, 80, 1), juce::Colours::blue);
    EXPECT_EQ (pixel (image, 80, 38), juce::Colours::blue);

    box.setLookAndFeel (nullptr);
}

TEST (KvSimpleDropdownLook, ArrowsAreDrawnOnlyWhenAskedFor)
{
    juce::ComboBox box;
    box.setSize (700, 40);

    for (auto withArrows : { false, true })
    {
        KV::SimpleDropdownLook look (KV::SimpleDropdownLook::Style::filled, juce::Justification::left, withArrows);
        look.backgroundColour = juce::Colours::white;
        look.textColour = juce::Colours::black;
        box.setLookAndFeel (&look);
        const auto image = paintInto (box);
        // Dark means brightness below 0.3, so only black text-coloured arrows count and the white
        // fill never does.
        const auto isDark = [&image] (int x, int y) { return pixel (image, x, y).getBrightness() < 0.3f; };

        // the pair is 700 / 7 / 5 = 20 pixels wide, centred in the rightmost 100 pixels and in the height
        EXPECT_EQ (isDark (650, 15), withArrows) << "upper arrow";
        EXPECT_EQ (isDark (650, 26), withArrows) << "lower arrow";
        // Row 20 is half the 40-pixel height, between the triangles; x 620 is inside the rightmost
        // 100 pixels but left of the 20-pixel pair centred at 650, which spans 640 to 660.
        EXPECT_FALSE (isDark (650, 20)) << "gap between the arrows";
        EXPECT_FALSE (isDark (620, 20)) << "left of the arrows";
        box.setLookAndFeel (nullptr);
    }
}

TEST (KvSimpleDropdownLook, LabelIsLeftJustifiedWhateverTheItemJustification)
{
    KV::SimpleDropdownLook look (KV::SimpleDropdownLook::Style::outline, juce::Justification::centred, false);
    juce::ComboBox box;
    box.setSize (200, 30);
    juce::Label label;

    // Called directly, with no painting, so the 20-pixel inset on each side of the 200-pixel box
    // comes from this method alone: width 160, full height 30.
    look.positionComboBoxText (box, label);

    // The label is forced left even though the look was built centred; the look keeps its own
    // centred justification and stores the inset in itemTextX.
    EXPECT_EQ (label.getJustificationType(), juce::Justification::left);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (20, 0, 160, 30));
    EXPECT_EQ (look.itemTextX, 20);
    EXPECT_EQ (look.justification, juce::Justification::centred);
}

TEST (KvSimpleDropdownLook, SubmenusAreAsWideAsTheLastBox)
{
    KV::SimpleDropdownLook look (KV::SimpleDropdownLook::Style::outline, juce::Justification::left, false);
    // Set by hand as if a 333-pixel box had just been painted.
    look.lastBoxWidth = 333;

    int width = 57, height = 0;
    // With no minimum width in the options, the width becomes lastBoxWidth whatever the text, and
    // the standard item height 21 passes through unchanged.
    look.getIdealPopupMenuItemSizeWithOptions ("A very long preset name indeed", false, 21, width, height, juce::PopupMenu::Options());
    EXPECT_EQ (width, 333);
    EXPECT_EQ (height, 21);

    width = 57;
    // With a minimum width set, the incoming width of 57 is left untouched.
    look.getIdealPopupMenuItemSizeWithOptions ("x", false, 21, width, height, juce::PopupMenu::Options().withMinimumWidth (100));
    EXPECT_EQ (width, 57); // the box's own menu keeps JUCE's width
}

TEST (KvSimpleDropdownLook, MenuOptionsFollowTheBox)
{
    KV::SimpleDropdownLook look (KV::SimpleDropdownLook::Style::outline, juce::Justification::left, false);
    look.popupDirection = juce::PopupMenu::Options::PopupDirection::upwards;
    juce::ComboBox box;
    box.setSize (250, 27);
    juce::Label label;

    // The options target the box, take its 250-pixel width as the minimum width and copy the
    // look's popupDirection; the item height follows from the box's 27-pixel height.
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);

    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 250);
    EXPECT_EQ (options.getStandardItemHeight(), 30); // trunc (27 / 0.9)
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::upwards);
}

TEST (KvSimpleButtonLook, OutlinedAndDarkStylesAndTheOnState)
{
    juce::TextButton button; // no text, so only the look's drawing shows
    button.setSize (120, 40);
    KV::SimpleButtonLook look;
    look.backgroundColour = juce::Colours::white;
    look.textColour = juce::Colours::black;
    look.accentColour = juce::Colours::red;
    button.setLookAndFeel (&look);

    // outlined is an int with three styles: 1 is light with a textColour outline, 0 dark with
    // none, 2 light with none; when on, the centre takes the accent colour, and in style 0 the
    // edge does too.
    struct Case { int outlined; bool on; juce::Colour centre; juce::Colour edge; };
    const Case cases[] = {
        { 1, false, juce::Colours::white, juce::Colours::black }, // light with a dark outline
        { 0, false, juce::Colours::black, juce::Colours::black }, // dark, no outline
        { 2, false, juce::Colours::white, juce::Colours::white }, // light, no outline
        { 1, true,  juce::Colours::red,   juce::Colours::black },
        { 0, true,  juce::Colours::red,   juce::Colours::red },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.outlined) + (c.on ? " on" : " off"));
        look.outlined = c.outlined;
        // Each case draws into a fresh transparent image, with the case's on flag handed straight
        // to drawButton instead of coming from the button.
        juce::Image image (juce::Image::ARGB, 120, 40, true);
        juce::Graphics g (image);
        look.drawButton (g, button, c.on);

        EXPECT_EQ (pixel (image, 60, 20), c.centre);
        EXPECT_EQ (pixel (image, 60, 3), c.edge); // line thickness 5, inset 2.5
    }

    button.setLookAndFeel (nullptr);
}

TEST (KvSimpleButtonLook, ToggleStateAndPressDecideTheFill)
{
    KV::SimpleButtonLook look;
    look.accentColour = juce::Colours::red;

    juce::ToggleButton toggle;
    toggle.setSize (100, 40);
    toggle.setLookAndFeel (&look);
    toggle.setToggleState (true, juce::dontSendNotification);
    // Painted through the toggle, its toggle state chooses the fill: the accent colour when on,
    // the look's backgroundColour when off.
    EXPECT_EQ (pixel (paintInto (toggle), 50, 20), juce::Colours::red);
    toggle.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (pixel (paintInto (toggle), 50, 20), look.backgroundColour);
    toggle.setLookAndFeel (nullptr);
}

TEST (KvPathData, ShapesLoadAtTheirDocumentedExtents)
{
    // The sizes pin the raw tables, and memcmp shows the two 116-byte tables are identical, so the
    // menu arrow and the preset arrows load the same shape.
    EXPECT_EQ (sizeof (KV::PathData::arrows), 228u);
    EXPECT_EQ (sizeof (KV::PathData::menuArrowPathData), 116u);
    EXPECT_EQ (sizeof (KV::PathData::presetArrowsPathData), 116u);
    EXPECT_EQ (0, std::memcmp (KV::PathData::menuArrowPathData, KV::PathData::presetArrowsPathData, 116));

    juce::Path arrows;
    arrows.loadPathFromData (KV::PathData::arrows, sizeof (KV::PathData::arrows));
    auto bounds = arrows.getBounds();
    // The arrows span about 0 to 12.5 in height and 11.8 in width; points at x 5.45 are sampled in
    // each triangle and at the midpoint height 6.25.
    EXPECT_NEAR (bounds.getY(), 0.0f, 0.05f);
    EXPECT_NEAR (bounds.getBottom(), 12.5f, 0.05f);
    EXPECT_NEAR (bounds.getWidth(), 11.8f, 0.3f);
    EXPECT_TRUE (arrows.contains (5.45f, 2.0f));  // upper triangle
    EXPECT_TRUE (arrows.contains (5.45f, 10.5f)); // lower triangle
    EXPECT_FALSE (arrows.contains (5.45f, 6.25f)); // the gap between them
    EXPECT_TRUE (arrows.isUsingNonZeroWinding());

    juce::Path menuArrow;
    menuArrow.loadPathFromData (KV::PathData::menuArrowPathData, sizeof (KV::PathData::menuArrowPathData));
    bounds = menuArrow.getBounds();
    // The menu arrow spans x 0 to about 5.2; a point near the left edge is inside, one near the
    // top right corner is outside.
    EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), 5.2f, 0.1f);
    EXPECT_TRUE (menuArrow.contains (1.0f, 4.15f));
    EXPECT_FALSE (menuArrow.contains (5.0f, 1.0f)); // points right: narrow at the right
}

TEST (KvFontDaysOne, OneSharedFontAtTheLastHeightWithoutSqueezing)
{
    // The global minimum horizontal scale is set to 0.7 first, so the later check shows that
    // getFontDaysOne puts it back to 1.0.
    juce::Font::setDefaultMinimumHorizontalScaleFactor (0.7f);

    auto& first = KV::getFontDaysOne (12.0f);
    EXPECT_FLOAT_EQ (first.getHeight(), 12.0f);

    // Both calls return a reference to the same font object, so asking for 20 also changes the
    // height seen through `first`; holders of the reference get the last height asked for.
    auto& second = KV::getFontDaysOne (20.0f);
    EXPECT_EQ (&first, &second);
    EXPECT_FLOAT_EQ (first.getHeight(), 20.0f);
    EXPECT_FLOAT_EQ (juce::Font::getDefaultMinimumHorizontalScaleFactor(), 1.0f);

    EXPECT_EQ (second.getTypefaceName(), "Days One");
    EXPECT_GT (second.getStringWidthFloat ("Tavrel"), 0.0f);
}

TEST (KvSpareComponents, OverlayPanelDimsAndHidesOnAClickBesideTheBox)
{
    KV::OverlayPanel panel;
    panel.widthRatio = 10.0f;
    panel.heightRatio = 4.0f;
    panel.setBounds (0, 0, 200, 100);
    // Ratios 10 and 4 on a 200 by 100 panel give margins of 200 / 10 = 20 at each side and 100 / 4
    // = 25 at top and bottom, leaving a 160 by 50 content area at (20, 25).
    EXPECT_EQ (panel.contentArea, juce::Rectangle<int> (20, 25, 160, 50));

    panel.fillColour = juce::Colours::white;
    const auto image = paintInto (panel);
    EXPECT_EQ (pixel (image, 100, 50), juce::Colours::white);
    // Outside the content area the panel draws a fixed dark grey at alpha 0xBF, independent of
    // fillColour.
    EXPECT_EQ (pixel (image, 5, 5), juce::Colour (0x29, 0x29, 0x29).withAlpha ((juce::uint8) 0xBF));

    const auto click = [&panel] (int x, int y)
    {
        // Builds a mouse event at the given point with the panel as both event and original
        // component, then calls mouseDown directly, so no window or real click is needed.
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), { (float) x, (float) y },
                                  {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &panel, &panel, juce::Time::getCurrentTime(), { (float) x, (float) y },
                                  juce::Time::getCurrentTime(), 1, false);
        panel.mouseDown (e);
    };

    panel.setVisible (true);
    click (20, 25); // the top-left edge is inside
    EXPECT_TRUE (panel.isVisible());
    // The content test is half-open: x 180 equals 20 plus 160, one past the last inside column, so
    // this click lands outside and hides the panel.
    click (180, 50); // the right edge is outside
    EXPECT_FALSE (panel.isVisible());

    bool selfClicks = true, childClicks = true;
    // Both flags come back false, so JUCE would not route clicks to the panel or its children; the
    // hiding above is reached only because the test calls mouseDown itself.
    panel.getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_FALSE (childClicks);
}

TEST (KvSpareComponents, WrapperChildFillsItAndBasicSliderFollowsItsParameter)
{
    KV::ComponentWrapper wrapper;
    auto child = std::make_unique<juce::Component>();
    wrapper.setContent (child.get());
    wrapper.setBounds (10, 10, 77, 33);
    // Resizing the wrapper stretches its content to the wrapper's whole local area, 77 by 33 at
    // the origin.
    EXPECT_EQ (child->getBounds(), juce::Rectangle<int> (0, 0, 77, 33));
    child.reset(); // deleted by its owner first
    // After the child is deleted elsewhere, getContent returns nullptr rather than a dangling
    // pointer, and clearing the content afterwards must still work.
    EXPECT_EQ (wrapper.getContent(), nullptr);
    wrapper.setContent (nullptr);

    kvtest::ParameterHost host;
    KV::BasicSlider slider (host.apvts, "feedback");
    slider.setBounds (0, 0, 50, 20);
    // The inner slider fills the BasicSlider's bounds.
    EXPECT_EQ (slider.slider.getBounds(), juce::Rectangle<int> (0, 0, 50, 20));
    kvtest::setParameter (host.apvts, "feedback", 0.25f);
    // The parameter change reaches the slider through queued messages, so the loop is pumped until
    // the value arrives or the default three seconds pass.
    kvtest::pumpUntil ([&] { return std::abs (slider.slider.getValue() - 0.25) < 1e-6; });
    EXPECT_NEAR (slider.slider.getValue(), 0.25, 1e-6);
}
