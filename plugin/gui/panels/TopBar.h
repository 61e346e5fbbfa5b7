#pragma once

#include <JuceHeader.h>

#include "../looks/ButtonsLook.h"
#include "../looks/ComboBoxLook.h"
#include "../looks/MultiOptButtonLook.h"

class OstinelAudioProcessor;

/** The strip along the top of the editor: randomize, the split-testing pair "A"/"B", and one preset
    browser per split-testing slot, of which only the live slot's is shown. */
class TopBar : public juce::Component
{
public:
    /** Binds the "A" and "B" buttons to the parameters "a" and "b" as a radio pair: a click can only
        switch a side on, which the processor carries out (switching the other side off), and the lit
        button is always the live slot's. */
    class SplitTestingAttachments
    {
    public:
        /** onChange is called with (on, isA) after every change of "a" or "b"; it must not be empty. */
        SplitTestingAttachments (OstinelAudioProcessor& processor, juce::ToggleButton* a, juce::ToggleButton* b,
                                 std::function<void (bool, bool)> onChange);

        /** Lights the live slot's button and darkens the other; runs after every change of "a" or "b". */
        void changeCallback (bool on, bool isA);

    private:
        void handleClick (juce::ToggleButton& button, juce::ParameterAttachment& attachment);

        OstinelAudioProcessor& processor;
        juce::ToggleButton* aButton;
        juce::ToggleButton* bButton;
        juce::ParameterAttachment aAttachment;
        juce::ParameterAttachment bAttachment;
        std::function<void (bool, bool)> onChange;

        JUCE_DECLARE_NON_COPYABLE (SplitTestingAttachments)
    };

    explicit TopBar (OstinelAudioProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Gives the label and both browsers' menus and arrows the colours of the processor's mode and slot.
        Runs at construction, at every paint of the bar (before the label and the arrows draw), after
        every change of "a" or "b", and from the editor on a change of mode or slot. */
    void updateColours();

    /** Shows slot A's browser (and makes it clickable) or slot B's, hiding the other. */
    void showPresetSelector (bool showA);

    /** Shows the live slot's browser if the other one is showing; true if it changed anything. */
    bool showLiveSlotsPresetSelector();

    OstinelAudioProcessor& processor;

    MultiOptButtonLook multiOptLook;
    ButtonsLook buttonsLook;
    ComboBoxLook comboLook;

    juce::ToggleButton aButton;
    juce::ToggleButton bButton;
    juce::TextButton randomizeButton;
    juce::Label presetLabel;

    juce::Rectangle<int> layoutArea, barArea, randomizeArea, abArea, presetArea;

    // Both browsers keep a reference to this list, so it is built before them and outlives them.
    std::vector<juce::String> paramIds;

    KV::PresetSelector presetSelectorA;
    KV::PresetSelector presetSelectorB;

    SplitTestingAttachments splitTestingAttachments;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};
