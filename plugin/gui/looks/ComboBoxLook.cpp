/*
 * Draws combo boxes and their pop-up menus in the processor's scheme, read again at every paint.
 * drawComboBox records the box's width and whether its ID is "Presets". The menu hooks get no box,
 * so they rely on those members for item alignment and sub-menu width, and follow whichever box
 * this look drew last. getOptionsForComboBoxPopupMenu sets the menu's direction, width and item
 * height, and fitTextToWidth shortens item text that would overflow.
 */
#include "gui/looks/ComboBoxLook.h"

#include "PluginProcessor.h"
#include "gui/Fonts.h"
#include "gui/PluginColours.h"
#include "gui/looks/PathFitting.h"

ComboBoxLook::ComboBoxLook (OstinelAudioProcessor& p)
    : processor (p)
{
    // Up and down arrows with rounded corners (n; m 10.8 8.9; l 6.1 12.3; ... ; e).
    static const unsigned char arrows[] = {
        110, 109, 205, 204, 44, 65, 102, 102, 14, 65, 108, 51, 51, 195, 64, 205,
        204, 68, 65, 98, 154, 153, 185, 64, 0, 0, 72, 65, 205, 204, 172, 64,
        0, 0, 72, 65, 51, 51, 163, 64, 205, 204, 68, 65, 108, 205, 204, 204,
        62, 102, 102, 14, 65, 98, 154, 153, 153, 190, 102, 102, 6, 65, 0, 0,
        0, 0, 154, 153, 233, 64, 102, 102, 102, 63, 154, 153, 233, 64, 108, 102,
        102, 38, 65, 154, 153, 233, 64, 98, 51, 51, 51, 65, 154, 153, 233, 64,
        0, 0, 56, 65, 102, 102, 6, 65, 205, 204, 44, 65, 102, 102, 14, 65,
        99, 109, 205, 204, 44, 65, 102, 102, 102, 64, 108, 51, 51, 195, 64, 205,
        204, 76, 62, 98, 154, 153, 185, 64, 0, 0, 0, 0, 205, 204, 172, 64,
        0, 0, 0, 0, 51, 51, 163, 64, 205, 204, 76, 62, 108, 205, 204, 204,
        62, 102, 102, 102, 64, 98, 154, 153, 153, 190, 51, 51, 131, 64, 0, 0,
        0, 0, 102, 102, 166, 64, 102, 102, 102, 63, 102, 102, 166, 64, 108, 102,
        102, 38, 65, 102, 102, 166, 64, 98, 51, 51, 51, 65, 102, 102, 166, 64,
        0, 0, 56, 65, 51, 51, 131, 64, 205, 204, 44, 65, 102, 102, 102, 64,
        99, 101, 0, 0,
    };  // 228 bytes

    // Loaded once per look; drawComboBox fits a copy, so this path keeps its loaded shape for
    // every paint.
    arrowsPath.loadPathFromData (arrows, sizeof (arrows));
}

void ComboBoxLook::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto scheme = PluginColours::getCurrentScheme (processor);

    g.fillAll (scheme.background);

    // The menu is a window of its own; its frame follows the editor's width instead.
    g.setColour (scheme.text);
    // The frame's thickness scales with the editor: at width 880 it is 880 / 200 = 4.4 pixels.
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                (float) processor.editorWidth.load() / 200.0f);
}

void ComboBoxLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                      bool, bool, bool isHighlighted, bool, bool hasSubMenu,
                                      const juce::String& text, const juce::String&,
                                      const juce::Drawable*, const juce::Colour*)
{
    const auto areaW = (float) area.getWidth();
    const auto areaH = (float) area.getHeight();

    auto shown = text;
    // Shortening uses the larger, highlighted size, so an item shows the same text whether or not
    // it is highlighted. The copy matters because the next getMainFont call changes the shared
    // font's height. A row height of 30 gives a 20-pixel font and 85% of the row width.
    const auto measureFont = Fonts::getMainFont (areaH / 1.5f);
    fitTextToWidth ((int) (areaW * 0.85f), measureFont, shown);

    g.setColour (PluginColours::getCurrentScheme (processor).text);
    g.setFont (Fonts::getMainFont (isHighlighted ? areaH / 1.5f : areaH / 1.6f));

    // A row height of 30 puts the baseline 20 pixels below the row's top.
    const auto baseline = area.getY() + (int) (areaH / 1.45f);

    // Preset names start half a row height in from the left; other menus centre their items.
    if (lastBoxIsPresets)
        g.drawSingleLineText (shown, area.getX() + (int) (areaH * 0.5f), baseline, juce::Justification::left);
    else
        g.drawSingleLineText (shown, area.getX() + area.getWidth() / 2, baseline,
                              juce::Justification::horizontallyCentred);

    if (hasSubMenu)
    {
        // Right-pointing triangle with rounded corners (n; m 0 7.6; l 0 0.6; ... ; e).
        static const unsigned char menuArrowPathData[] = {
            110, 109, 0, 0, 0, 0, 51, 51, 243, 64, 108, 0, 0, 0, 0, 154,
            153, 25, 63, 98, 0, 0, 0, 0, 0, 0, 0, 0, 205, 204, 140, 63,
            205, 204, 76, 190, 205, 204, 204, 63, 154, 153, 153, 62, 108, 0, 0, 160,
            64, 205, 204, 108, 64, 98, 102, 102, 166, 64, 0, 0, 128, 64, 102, 102,
            166, 64, 154, 153, 137, 64, 0, 0, 160, 64, 0, 0, 144, 64, 108, 205,
            204, 204, 63, 0, 0, 0, 65, 98, 205, 204, 140, 63, 0, 0, 8, 65,
            0, 0, 0, 0, 51, 51, 3, 65, 0, 0, 0, 0, 51, 51, 243, 64,
            99, 101, 0, 0,
        };  // 116 bytes

        juce::Path arrow;
        arrow.loadPathFromData (menuArrowPathData, sizeof (menuArrowPathData));

        // The arrow takes a seventh of the row width at its right end and is a little shorter
        // while highlighted: a row height of 30 gives 15, or 13.6 when highlighted.
        const auto aw = juce::jmin (areaW, areaW / 7.0f);
        const auto ah = isHighlighted ? areaH / 2.2f : areaH * 0.5f;
        fitPathInto (arrow, { (float) area.getRight() - aw, (float) area.getY() + (areaH - ah) * 0.5f, aw, ah });
        g.fillPath (arrow);
    }
}

void ComboBoxLook::getIdealPopupMenuItemSizeWithOptions (const juce::String&, bool, int standardMenuItemHeight,
                                                         int& idealWidth, int& idealHeight,
                                                         const juce::PopupMenu::Options& options)
{
    // The height set here is the options' standard item height, which is box height / 0.9. A
    // 300-pixel box gives sub-menus 150; menus with a minimum width keep the width passed in.
    idealHeight = standardMenuItemHeight;

    // Sub-menus carry no minimum width: give them half the width of the box drawn last.
    if (options.getMinimumWidth() == 0)
        idealWidth = lastBoxWidth / 2;
}

void ComboBoxLook::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    // Recorded first, so a menu opened from this box sees its width and kind.
    lastBoxWidth = box.getWidth();
    lastBoxIsPresets = box.getComponentID() == "Presets";

    const auto scheme = PluginColours::getCurrentScheme (processor);

    const auto w = (float) box.getWidth();
    const auto h = (float) box.getHeight();

    g.setColour (scheme.background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, h / 5.0f);

    if (! lastBoxIsPresets)
    {
        // The arrows fill a fifth of the width at the right edge, centred vertically: a 200 x 37
        // box gives 40 x 20.
        const auto aw = juce::jmin (w, w / 5.0f);
        const auto ah = h / 1.85f;

        auto arrows = arrowsPath;
        fitPathInto (arrows, { w - aw, (h - ah) * 0.5f, aw, ah });
        g.setColour (scheme.text);
        g.fillPath (arrows);
    }

    // Set at every paint so the selected text follows a change of scheme.
    box.setColour (juce::ComboBox::textColourId, scheme.text);
}

void ComboBoxLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto w = box.getWidth();
    const auto h = box.getHeight();
    // The label is inset w / 40 on each side: a 200-wide box leaves it 190 wide, at font height h
    // / 1.35.
    const auto inset = (int) ((float) w / 40.0f);

    label.setBounds (inset, 0, juce::jmax (0, w - 2 * inset), juce::jmax (0, h));
    label.setJustificationType (juce::Justification::left);
    label.setFont (Fonts::getMainFont ((float) h / 1.35f));
}

juce::PopupMenu::Options ComboBoxLook::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    // Preset lists are long and sit at the top of the editor; the mode bar's boxes sit at its bottom.
    const auto direction = box.getComponentID() == "Presets" ? juce::PopupMenu::Options::PopupDirection::downwards
                                                             : juce::PopupMenu::Options::PopupDirection::upwards;

    // The menu is at least as wide as the box, scrolls the selected item into view, and makes each
    // item height / 0.9 tall: 27 gives 30.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withStandardItemHeight ((int) ((float) box.getHeight() / 0.9f))
        .withPreferredPopupDirection (direction);
}

void ComboBoxLook::drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox& box, juce::Label& label)
{
    // The placeholder goes into the label rather than being drawn, so it appears in the label's
    // own font and in the colour drawComboBox set.
    label.setText (box.getTextWhenNothingSelected(), juce::dontSendNotification);
}

void ComboBoxLook::fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text)
{
    const auto fits = [&] (const juce::String& t)
    {
        // Rounds the measured width up, so even a fraction of a pixel over counts as too wide.
        return (int) std::ceil (font.getStringWidthFloat (t)) <= maxWidth;
    };

    if (fits (text))
        return;

    const auto original = text;
    const auto n = original.length();

    // Drop one more character each try; "..." alone is the last try, kept even if it is still too wide.
    for (int k = 0;; ++k)
    {
        // Each try keeps n - 3 - k characters plus "...". With n = 5 the tries are two characters,
        // then one, then "..." alone, which is returned unmeasured. Text of three characters or
        // fewer that does not fit becomes "..." at once.
        if (n > 3 + k)
        {
            text = original.substring (0, n - 3 - k) + "...";
        }
        else
        {
            text = "...";
            return;
        }

        if (fits (text))
            return;
    }
}
