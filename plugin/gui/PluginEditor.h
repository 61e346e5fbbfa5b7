#pragma once

#include <JuceHeader.h>

#include "EditorSettings.h"
#include "panels/MainControls.h"
#include "panels/ModeSelectBar.h"
#include "panels/TitleBar.h"
#include "panels/TopBar.h"

class OstinelAudioProcessor;

/** Tavrel's editor window: the four panels, the hover-help text with the lock and reset buttons at its
    right end, the bypass veil, and the width kept in a small settings file. */
class OstinelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer
{
public:
    /** Draws the reset button as a circular arrow in the scheme's text colour. */
    class ResetButtonLook : public juce::LookAndFeel_V4
    {
    public:
        explicit ResetButtonLook (OstinelAudioProcessor& processor);

        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        OstinelAudioProcessor& processor;
    };

    /** Draws the lock button as a closed (on) or open (off) padlock in the scheme's text colour. */
    class LockButtonLook : public juce::LookAndFeel_V4
    {
    public:
        explicit LockButtonLook (OstinelAudioProcessor& processor);

        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        OstinelAudioProcessor& processor;
    };

    explicit OstinelAudioProcessorEditor (OstinelAudioProcessor& processor);
    ~OstinelAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void timerCallback() override;

    /** Gives the description label and the panels' labels and controls the colours of the processor's
        mode and slot at once. Every paint sets them again for what it draws, so nothing waits for this;
        the timer calls it when the processor reports a change of mode or slot, for the preset browsers'
        pop-up menus, which are drawn in windows of their own. */
    void updateColours();

    /** Shows the current mode's explanation in the description area. */
    void setDescriptionForMode();

    /** Stores the dry/wet lock in the processor and gives both preset browsers the matching locked list. */
    void updateDryWetLocked (bool locked);

    /** The width a stored "width" value opens the editor at: the value within 550 to 1500, or 880 when
        the value is missing or not a number. */
    static int widthFromStoredValue (const juce::String& storedValue);

    /** The height that goes with a width: width / 1.5 rounded to the nearest whole pixel. Hosts that
        apply the ratio to the height (JUCE's VST3 wrapper) or to the width (its LV2 wrapper) then both
        keep the width as it is. */
    static int heightForWidth (int width) noexcept;

    /** Options of the editor settings file: they name the user's file and the all-users file. */
    static juce::PropertiesFile::Options getSettingsOptions();

    /** Reads the editor settings files named by getSettingsOptions(). */
    static EditorSettings openSettings();

    static constexpr int defaultWidth = 880;
    static constexpr int minimumWidth = 550;
    static constexpr int maximumWidth = 1500;
    static constexpr double aspectRatio = 1.5;

    OstinelAudioProcessor& processor;

    bool presetsInitialised = false;

    EditorSettings settings;
    int savedWidth = defaultWidth;

    juce::Rectangle<int> workArea, descriptionArea, modeSelectArea, mainControlsArea, titleBarArea, topBarArea,
                         lockArea, resetArea;

    juce::Label descriptionLabel;
    ModeSelectBar modeSelectBar;
    MainControls mainControls;
    TitleBar titleBar;
    TopBar topBar;

    ResetButtonLook resetButtonLook;
    juce::TextButton resetButton;
    LockButtonLook lockButtonLook;
    juce::ToggleButton lockButton;

    std::vector<juce::String> dryWetIds { "dry", "wet" };

    juce::ParameterAttachment bypassAttachment;
    bool bypassed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstinelAudioProcessorEditor)
};
