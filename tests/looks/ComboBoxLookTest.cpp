/*
 * Tests ComboBoxLook with a ComboBox of the mode bar's size, whose component ID selects mode-box
 * behaviour ("Mode") or preset-box behaviour ("Presets"). The ComboLook fixture fills the box with
 * two items, attaches the look and detaches it in TearDown. Tests that call the look's menu
 * methods directly paint the box first, because the results follow the box painted last: sub-menu
 * width is half of its 157 pixels, and item alignment follows its ID. Other tests check the
 * arrows, label layout, pop-up options, the menu frame's growth with the editor width, and
 * fitTextToWidth's shortening with "...".
 */
#include "LooksTestHelpers.h"

#include "gui/Fonts.h"
#include "gui/looks/ComboBoxLook.h"

using namespace tavrel::test;

namespace
{
// A LookFixture whose look and box live as long as one test.
struct ComboLook : public LookFixture
{
    /** A box of the mode bar's size at the default editor width, with one item selected. */
    void setUpBox (const juce::String& id)
    {
        // "Mode" and "Presets" are the two IDs the look tells apart.
        box.setComponentID (id);
        box.addItem ("Normal", 1);
        box.addItem ("Chaos", 2);
        // Item 1 is selected without a change message; the pop-up options later require this item
        // to be visible.
        box.setSelectedId (1, juce::dontSendNotification);
        box.setLookAndFeel (&look);
        // 157 x 26 is the mode bar's box at the default editor width.
        box.setBounds (0, 0, 157, 26);
    }

    // The box is left without a pointer to the look.
    void TearDown() override { box.setLookAndFeel (nullptr); }

    /** Draws one pop-up item into an image of its own size. */
    juce::Image drawItem (const juce::String& text, bool highlighted, bool hasSubMenu, int w = 157, int h = 28)
    {
        // Cleared to transparent, so any ink comes from the look.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        // The flags in order: not a separator, active, highlighted as asked, not ticked, sub-menu
        // as asked; no shortcut, icon or text colour.
        look.drawPopupMenuItem (g, { 0, 0, w, h }, false, true, highlighted, false, hasSubMenu, text, {}, nullptr, nullptr);
        return image;
    }

    /** Columns that hold any of the colour, as [first, last]. */
    static juce::Range<int> inkColumns (const juce::Image& image, juce::Colour colour, int right)
    {
        // Stays {-1, -1} when no column holds the colour; callers assert the start is not
        // negative.
        int first = -1, last = -1;
        for (int x = 0; x < right; ++x)
            if (countPixels (image, { x, 0, 1, image.getHeight() }, colour, 60) > 0)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        // The end is the last inked column itself, not one past it.
        return { first, last };
    }

    ComboBoxLook look { processor };
    juce::ComboBox box;
};
} // namespace

TEST_F (ComboLook, ModeBoxShowsArrowsAndItsTextInTheScheme)
{
    setUpBox ("Mode");

    for (const auto& [mode, aActive] : { std::pair { 1, true }, std::pair { 3, true }, std::pair { 2, false } })
    {
        SCOPED_TRACE ("mode " + std::to_string (mode) + (aActive ? " A" : " B"));
        setScheme (mode, aActive);
        const auto image = snapshot (box);
        keepPicture (image, "combo-mode" + juce::String (mode) + (aActive ? "A" : "B"));

        // Above the text and left of the arrows, so background.
        EXPECT_PIXEL (image, 120, 3, background());
        // The arrows sit in the right-hand fifth (box 125.6, 5.97, 31.4 x 14.05): upper and lower triangle.
        EXPECT_PIXEL (image, 141, 9, text());
        EXPECT_PIXEL (image, 141, 17, text());
        // Mid height between the two triangles, so the gap shows background.
        EXPECT_PIXEL (image, 141, 13, background());
        // The selected item's name in the text colour.
        EXPECT_GT (countPixels (image, { 3, 0, 110, 26 }, text()), 20);
        // The look also sets the box's own text colour to the scheme's.
        EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), text());
    }
}

TEST_F (ComboLook, PresetBoxHasNoArrows)
{
    setUpBox ("Presets");
    const auto image = snapshot (box);
    // The right-hand fifth, where the mode box draws arrows, holds no text colour.
    EXPECT_EQ (countPixels (image, { 126, 0, 31, 26 }, text()), 0);
    EXPECT_PIXEL (image, 141, 9, background());
}

TEST_F (ComboLook, LabelLayoutAndMenuOptions)
{
    setUpBox ("Mode");

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // Inset 3 pixels on each side: 157 - 6 = 151.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (3, 0, 151, 26));
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::left));
    EXPECT_NEAR (label->getFont().getHeight(), 19.26f, 0.01f);

    auto options = look.getOptionsForComboBoxPopupMenu (box, *label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    // The selected item is the one that must show when the menu opens.
    EXPECT_EQ (options.getItemThatMustBeVisible(), 1);
    EXPECT_EQ (options.getMinimumWidth(), 157);
    EXPECT_EQ (options.getStandardItemHeight(), 28);
    // Mode menus open upwards; changing the ID to Presets flips this to downwards below.
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::upwards);

    box.setComponentID ("Presets");
    options = look.getOptionsForComboBoxPopupMenu (box, *label);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
}

TEST_F (ComboLook, NothingSelectedShowsTheBoxsOwnText)
{
    setUpBox ("Mode");
    box.setTextWhenNothingSelected ("Pick one");
    box.setSelectedId (0, juce::dontSendNotification);
    // Painting runs before the label's text is read.
    snapshot (box);

    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "Pick one");
}

TEST_F (ComboLook, SubMenusGetHalfTheLastBoxWidth)
{
    setUpBox ("Mode");
    snapshot (box);

    // w is in-out: without a minimum width it becomes 78, half of the box's 157 rounded down; with
    // a minimum width of 157 the 123 passed in is kept.
    int w = 123, h = 0;
    look.getIdealPopupMenuItemSizeWithOptions ("x", false, 28, w, h, juce::PopupMenu::Options());
    EXPECT_EQ (w, 78);
    // The height becomes the standard item height passed in.
    EXPECT_EQ (h, 28);

    w = 123;
    look.getIdealPopupMenuItemSizeWithOptions ("x", false, 28, w, h, juce::PopupMenu::Options().withMinimumWidth (157));
    EXPECT_EQ (w, 123);
}

TEST_F (ComboLook, MenuFrameFollowsTheEditorWidth)
{
    setScheme (4, true);

    // The frame moves inwards as the editor widens: at 880 the frame shows at pixel 3 and 5 is
    // clear, at 1500 at 6 with 8 clear.
    for (const auto& [editorWidth, framed, clear] : { std::tuple { 880, 3, 5 }, std::tuple { 1500, 6, 8 } })
    {
        SCOPED_TRACE (editorWidth);
        processor.editorWidth = editorWidth;

        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            look.drawPopupMenuBackground (g, 200, 100);
        }

        // Checks the left and top edges, then just inside the frame and the middle.
        EXPECT_PIXEL (image, framed, 50, text());
        EXPECT_PIXEL (image, 100, framed, text());
        EXPECT_PIXEL (image, clear, 50, background());
        EXPECT_PIXEL (image, 100, 50, background());
    }
}

TEST_F (ComboLook, ItemsAreCentredForModeBoxesAndLeftAlignedForPresets)
{
    setUpBox ("Mode");
    snapshot (box);

    const auto centred = inkColumns (drawItem ("Normal", false, false), text(), 157);
    ASSERT_GE (centred.getStart(), 0);
    // 78.5 is the middle of the 157-pixel item.
    EXPECT_NEAR ((centred.getStart() + centred.getEnd()) * 0.5, 78.5, 2.0);

    // A highlighted item only grows its font.
    const auto highlighted = inkColumns (drawItem ("Normal", true, false), text(), 157);
    // Larger glyphs make the inked span wider.
    EXPECT_GT (highlighted.getLength(), centred.getLength());

    box.setComponentID ("Presets");
    snapshot (box);

    const auto left = inkColumns (drawItem ("Normal", false, false), text(), 157);
    // Preset items start 14 to 17 pixels from the left instead of centred.
    EXPECT_GE (left.getStart(), 14);
    EXPECT_LE (left.getStart(), 17);
}

TEST_F (ComboLook, SubMenuItemsShowAnArrowAtTheRight)
{
    setUpBox ("Presets");
    snapshot (box);

    // The 22 rightmost pixels hold an arrow only for an item with a sub-menu.
    EXPECT_GT (countPixels (drawItem ("Factory", false, true), { 135, 0, 22, 28 }, text()), 5);
    EXPECT_EQ (countPixels (drawItem ("Factory", false, false), { 135, 0, 22, 28 }, text()), 0);
}

TEST_F (ComboLook, FitTextToWidthShortensFromTheEnd)
{
    const auto font = Fonts::getMainFont (18.67f);
    // Rounds up, so a limit equal to this width always fits the text.
    const auto widthOf = [&] (const juce::String& s) { return (int) std::ceil (font.getStringWidthFloat (s)); };

    // A text that fits stays as it is.
    juce::String text ("Normal");
    // A limit of exactly the rounded-up width leaves the text untouched.
    look.fitTextToWidth (widthOf (text), font, text);
    EXPECT_EQ (text, "Normal");

    // Too wide: the longest start of the text that fits with "..." behind it.
    for (const auto* name : { "Electric Piano", "A very long preset name indeed" })
    {
        SCOPED_TRACE (name);
        const juce::String original (name);

        // Limits just under the full width, half of it, and a fixed 40.
        for (const auto limit : { widthOf (original) - 1, widthOf (original) / 2, 40 })
        {
            text = original;
            look.fitTextToWidth (limit, font, text);

            ASSERT_TRUE (text.endsWith ("...")) << text;
            EXPECT_LE (widthOf (text), limit) << text;

            // Characters kept before the "...".
            const auto kept = text.length() - 3;
            // The result is never longer than the original text.
            EXPECT_LE (kept, original.length() - 3);
            EXPECT_EQ (text.substring (0, kept), original.substring (0, kept));

            // When characters were dropped, keeping one more with "..." must exceed the limit, so
            // the cut is as late as possible.
            if (kept < original.length() - 3)
            {
                EXPECT_GT (widthOf (original.substring (0, kept + 1) + "..."), limit) << "one more character would fit";
            }
        }
    }

    // Short texts and hopeless limits end at "...", and the shortening stops there.
    for (const auto& [input, limit] : { std::pair { "Abc", 5 }, std::pair { "Electric Piano", 0 }, std::pair { "Ab", -3 } })
    {
        // Each input ends as just "...", even when "..." is wider than the limit or the input is
        // shorter than "...".
        text = input;
        look.fitTextToWidth (limit, font, text);
        EXPECT_EQ (text, "...") << input;
    }
}
