#pragma once

namespace KV
{

/** Plain two-colour look for a drop-down box and its pop-up menus. */
class SimpleDropdownLook : public juce::LookAndFeel_V4
{
public:
    enum class Style
    {
        outline = 0, // the box is drawn as an outline
        filled = 1   // the box is filled, without outline
    };

    SimpleDropdownLook (Style style, const juce::Justification& justification, bool drawArrows);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                               int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    /** Shortens text in place with a trailing "..." until it fits maxWidth; returns the width of the result,
        rounded up. "..." alone is the shortest result, even when it is wider than maxWidth. */
    float fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text);

    juce::Path arrowsPath;
    int lastBoxWidth = 0;
    Style style;
    bool drawArrows;
    float arrowWidthRatio = 5.0f;
    float arrowHeightRatio = 1.85f;
    float arrowBoxRatio = 7.0f;
    float lineThicknessRatio = 8.0f;
    float cornerRatio = 5.0f;
    float lineThickness = 10.0f; // the last box's line thickness, also used for the menu frame
    int itemTextX = 0;
    float labelInsetRatio = 10.0f;
    float itemTextRatio = 10.0f;
    juce::PopupMenu::Options::PopupDirection popupDirection = juce::PopupMenu::Options::PopupDirection::downwards;
    juce::Justification justification;
    juce::Colour backgroundColour { 0xffF1F1F1 };
    juce::Colour textColour { 0xff0D0C0D };
    juce::Font labelFont;
    juce::Font itemFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDropdownLook)
};

} // namespace KV
