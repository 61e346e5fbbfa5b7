/*
 * Draws combo boxes and their popup menus in two colours. drawComboBox paints a filled or outlined
 * rounded box with optional arrows, positionComboBoxText places the label, and the popup hooks
 * draw items whose text is cut to fit. State passes between these hooks: drawComboBox records the
 * box width and line thickness that submenu sizing and the menu background reuse, and
 * positionComboBoxText sets the item text offset that drawPopupMenuItem uses. These values
 * therefore follow whichever box was drawn or positioned last.
 */
namespace KV
{

SimpleDropdownLook::SimpleDropdownLook (Style s, const juce::Justification& j, bool shouldDrawArrows)
    : style (s), drawArrows (shouldDrawArrows), justification (j)
{
    // The arrows path is decoded once for each look, not on every paint.
    arrowsPath.loadPathFromData (PathData::arrows, sizeof (PathData::arrows));
}

void SimpleDropdownLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (backgroundColour);
    g.setColour (textColour);
    // lineThickness is the value that drawComboBox last derived from a box height.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), lineThickness);
}

void SimpleDropdownLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool, bool, bool isHighlighted, bool, bool hasSubMenu,
                                            const juce::String& text, const juce::String&,
                                            const juce::Drawable*, const juce::Colour*)
{
    auto shownText = text;
    // The text is cut to 85% of the item width and measured with the regular font, before any
    // enlargement for highlighting.
    fitTextToWidth ((int) ((float) area.getWidth() * 0.85f), itemFont, shownText);

    auto font = itemFont;
    if (isHighlighted)
        font.setHeight (font.getHeight() * 1.1f);

    g.setColour (textColour);
    g.setFont (font);
    g.drawSingleLineText (shownText,
                          area.getX() + itemTextX,
                          area.getY() + (int) ((float) area.getHeight() / 1.45f),
                          justification);

    if (hasSubMenu)
    {
        // The static local means the submenu arrow is decoded once, on first use, and is then
        // shared by every look.
        static const auto menuArrow = []
        {
            juce::Path p;
            p.loadPathFromData (PathData::menuArrowPathData, sizeof (PathData::menuArrowPathData));
            return p;
        }();

        const auto w = (float) area.getWidth();
        const auto h = (float) area.getHeight();
        const auto s = juce::jmin (w, w / 7.0f);
        // The arrow fills a box a seventh of the item's width at its right end, centred
        // vertically, and is a little shorter when highlighted.
        const auto ah = isHighlighted ? h / 2.4f : h / 2.2f;
        const juce::Rectangle<float> target ((float) area.getX() + w - s, (float) area.getY() + (h - ah) / 2.0f, s, ah);

        g.fillPath (menuArrow, menuArrow.getTransformToScaleToFit (target, true, juce::Justification::centred));
    }
}

void SimpleDropdownLook::getIdealPopupMenuItemSizeWithOptions (const juce::String&, bool, int standardMenuItemHeight,
                                                               int& idealWidth, int& idealHeight,
                                                               const juce::PopupMenu::Options& options)
{
    // Only the height is always set; idealWidth keeps the value the menu passed in unless the
    // options carry no minimum width.
    idealHeight = standardMenuItemHeight;

    // submenus come without a minimum width; make them as wide as the box drawn last
    if (options.getMinimumWidth() == 0)
        idealWidth = lastBoxWidth;
}

void SimpleDropdownLook::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    // Stored for the submenus, which getIdealPopupMenuItemSizeWithOptions makes this wide.
    lastBoxWidth = box.getWidth();

    const auto w = (float) box.getWidth();
    const auto h = (float) box.getHeight();
    // Line thickness and corner radius scale with the height: with a ratio of 8, a 40-pixel-high
    // box gets 5-pixel lines.
    lineThickness = h / lineThicknessRatio;
    const auto corner = h / cornerRatio;

    if (style == Style::filled)
    {
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
    }
    else
    {
        const auto t = lineThickness;
        g.setColour (textColour);
        // The outline is inset by half its thickness so the stroke is not clipped at the box edge.
        g.drawRoundedRectangle (t / 2.0f, t / 2.0f, juce::jmax (w - t, 0.0f), juce::jmax (h - t, 0.0f), corner, t);
    }

    if (drawArrows)
    {
        // The arrows are centred in a strip at the right end, w / arrowBoxRatio wide, and are
        // scaled to fit while keeping their proportions.
        const auto s = juce::jmin (w, w / arrowBoxRatio);
        const auto aw = s / arrowWidthRatio;
        const auto ah = h / arrowHeightRatio;
        const juce::Rectangle<float> target (w - s + (s - aw) / 2.0f, (h - ah) / 2.0f, aw, ah);

        g.setColour (textColour);
        g.fillPath (arrowsPath, arrowsPath.getTransformToScaleToFit (target, true, juce::Justification::centred));
    }

    // This is set on every paint, so the box's text colour id always matches the look's current
    // text colour.
    box.setColour (juce::ComboBox::textColourId, textColour);
}

void SimpleDropdownLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = (float) box.getWidth();
    // Stored for drawPopupMenuItem, so popup text lines up with the box positioned most recently.
    itemTextX = (int) (w / itemTextRatio);
    const auto x = (int) (w / labelInsetRatio);

    // The label is inset by x on both sides; for very narrow boxes the width is clamped to zero.
    label.setBounds (x, 0, juce::jmax (box.getWidth() - 2 * x, 0), juce::jmax (box.getHeight(), 0));
    label.setJustificationType (juce::Justification::left);
    label.setFont (labelFont);
}

juce::PopupMenu::Options SimpleDropdownLook::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // Popup items are taller than the box: a 45-pixel box gives (int) (45 / 0.9f), which is 50.
    // Setting the minimum width to the box width also tells getIdealPopupMenuItemSizeWithOptions
    // to leave this top-level menu's width alone.
    return juce::PopupMenu::Options().withTargetComponent (&box)
                                     .withItemThatMustBeVisible (box.getSelectedId())
                                     .withMinimumWidth (box.getWidth())
                                     .withStandardItemHeight ((int) ((float) box.getHeight() / 0.9f))
                                     .withPreferredPopupDirection (popupDirection);
}

void SimpleDropdownLook::drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox& box, juce::Label& label)
{
    // the label draws the text itself
    label.setText (box.getTextWhenNothingSelected(), juce::dontSendNotification);
}

float SimpleDropdownLook::fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text)
{
    // Widths are rounded up, so a fraction of a pixel never counts as fitting.
    const auto measure = [&font] (const juce::String& s) { return std::ceil (font.getStringWidthFloat (s)); };

    auto width = measure (text);

    if (width <= (float) maxWidth)
        return width;

    const auto original = text;
    const auto length = original.length();

    // Each pass keeps one character fewer and adds "...". For "Ambient Pad" (11 characters), the
    // tries are "Ambient ...", then "Ambient...", then "Ambien..." and so on. The returned width
    // belongs to the final text, which is left in place in text.
    for (int k = 3;; ++k)
    {
        const auto kept = length - k;
        text = (kept < 1 ? juce::String() : original.substring (0, kept)) + "...";
        width = measure (text);

        // "..." alone is as short as it gets, whether it fits or not
        if (width <= (float) maxWidth || kept < 1)
            return width;
    }
}

} // namespace KV
