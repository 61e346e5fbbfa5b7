#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class OstinelAudioProcessor;

/** Draws the editor's drop-down boxes and their pop-up menus in the current colour scheme.

    A box whose component ID is "Presets" is drawn as a preset box: no arrows, its menu opens
    downwards and its items are left-aligned. All boxes sharing one instance must be of the same kind,
    since the menu items follow the box drawn last. */
class ComboBoxLook : public juce::LookAndFeel_V4
{
public:
    explicit ComboBoxLook (OstinelAudioProcessor& processor);

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                               int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options& options) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;

    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    void drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label) override;

    /** Shortens text in place, from its end and with "...", until it is at most maxWidth pixels wide in font. */
    void fitTextToWidth (int maxWidth, const juce::Font& font, juce::String& text);

private:
    OstinelAudioProcessor& processor;
    juce::Path arrowsPath;
    int lastBoxWidth = 0;
    bool lastBoxIsPresets = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxLook)
};
