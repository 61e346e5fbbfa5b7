#pragma once

#include <JuceHeader.h>

#include "gui/looks/ButtonsLook.h"
#include "gui/looks/ComboBoxLook.h"

class OstinelAudioProcessor;

/** The strip with the delay-mode and distortion-curve boxes and the "Fdb Fil" and "Post Dist"
    toggles, each bound to its parameter. */
class ModeSelectBar : public juce::Component
{
public:
    explicit ModeSelectBar (OstinelAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Gives the two labels the background colour of the processor's mode and slot. Runs at construction,
        at every paint of the bar (before the labels draw) and from the editor on a change of mode or slot. */
    void updateColours();

private:
    OstinelAudioProcessor& processor;

    // Layout of the last resized(), kept for paint.
    juce::Rectangle<int> workArea, backgroundRect, modeArea, distArea;
    juce::Rectangle<int> modeLabelBounds, modeBoxBounds, distLabelBounds, distBoxBounds;
    juce::Rectangle<int> fdbFilBounds, postDistBounds;

    juce::Label modeLabel, distLabel;

    // Item k of a box stands for parameter value k; both ranges start at 1.
    std::vector<juce::String> modeNames { "Normal", "Rev Forw", "Pure Rev", "Chaos", "Rev Chaos" };
    std::vector<juce::String> distNames { "Saturation", "Asym", "Clip", "Tube", "Rectify", "Crackly",
                                          "Lightning", "Amp", "Bumpy", "Razor", "Pixelated" };

    // Each look is declared before the controls using it, so it outlives them.
    ComboBoxLook comboLook;
    juce::ComboBox modeBox, distBox;

    ButtonsLook buttonsLook;
    juce::ToggleButton fdbFilButton, postDistButton;

    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> modeAttachment, distAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> fdbFilAttachment, postDistAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModeSelectBar)
};
