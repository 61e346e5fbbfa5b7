// Hover help: the description area shows the hovered control's text, its parent's, or the mode's.
#include "EditorTestHelpers.h"

using namespace tavrel::test;

namespace
{
const juce::String normalText { "The normal mode simply plays back the dry signal." };
const juce::String chaosText { "The chaos mode plays the echoes in varying intervals and pitches. "
                               "Especially cool with large amounts of diffusion." };
const juce::String presetBoxText { "Browse presets or reset the plugin state with the -init- preset." };
} // namespace

class HoverHelpTest : public EditorTest
{
protected:
    // Sends one mouse move over the given component to the editor itself, not to the component,
    // and returns what the description label shows afterwards.
    juce::String hover (juce::Component& c)
    {
        editor->mouseMove (mouseEventOver (c));
        return editor->descriptionLabel.getText();
    }
};

TEST_F (HoverHelpTest, OpensWithTheModeTextOfEachMode)
{
    const std::pair<float, juce::String> cases[] = {
        { 1.0f, normalText },
        { 2.0f, "The reverse forward mode reverses the delayed signal so that every other echo will be played in reverse." },
        { 3.0f, "The pure reverse mode plays all echoes in reverse." },
        { 4.0f, chaosText },
        { 5.0f, "The reverse chaos mode plays the echoes in reverse with varying intervals and pitches. "
                "Especially cool with large amounts of diffusion." },
    };

    // Each mode is set before the editor is reopened, so the check sees the text the editor opens
    // with rather than one updated by the mode change.
    for (const auto& [mode, text] : cases)
    {
        SCOPED_TRACE (mode);
        setParam ("mode", mode);
        closeEditor();
        openEditor();
        EXPECT_EQ (editor->descriptionLabel.getText(), text);
    }
}

TEST_F (HoverHelpTest, ControlsShowTheirOwnTexts)
{
    auto& bar = topBar();
    // The leading space lets this sentence be appended straight after each side's own sentence.
    const juce::String abHelp { " With split testing you can quickly listen for differences between two sounds." };

    const std::pair<juce::Component*, juce::String> cases[] = {
        { &editor->resetButton, "Reset sound." },
        { &editor->lockButton, "Lock \"Dry\" and \"Wet\" values for browsing presets." },
        { &bar.aButton, "Switch to split testing side A." + abHelp },
        { &bar.bButton, "Switch to split testing side B." + abHelp },
        { &bar.randomizeButton, "Randomize all parameters in the plugin to discover new interesting sounds." },
        { &bar.presetSelectorA.saveButton, "Save current plugin state as a preset." },
        { &bar.presetSelectorB.saveButton, "Save current plugin state as a preset." },
        { &bar.presetSelectorA.presetBox, presetBoxText },
        { &bar.presetSelectorB.presetBox, presetBoxText },
        { &bar.presetSelectorA.prevPresetButton, "Load previous preset." },
        { &bar.presetSelectorB.prevPresetButton, "Load previous preset." },
        { &bar.presetSelectorA.nextPresetButton, "Load next preset." },
        { &bar.presetSelectorB.nextPresetButton, "Load next preset." },
        { &bar.presetLabel, presetBoxText }, // the label shares the box's text
    };

    for (const auto& [component, text] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (hover (*component), text);
    }
}

TEST_F (HoverHelpTest, PlacesWithoutTextShowTheModeText)
{
    setParam ("mode", 4.0f);

    // The editor, the top bar, the title bar and the label itself carry no text of their own; the
    // casts give the list one element type.
    for (juce::Component* place : { (juce::Component*) editor.get(), (juce::Component*) &topBar(),
                                    (juce::Component*) &editor->titleBar, (juce::Component*) &editor->descriptionLabel })
    {
        // Hovering a control with its own text first means the mode text seen next cannot be left
        // over from an earlier move.
        hover (editor->resetButton);
        EXPECT_EQ (hover (*place), chaosText);
    }
}

TEST_F (HoverHelpTest, AChildWithoutTextUsesItsParentsButNeverItsGrandparents)
{
    auto& box = topBar().presetSelectorA.presetBox;

    // The text inside a combo box is JUCE's own label, which carries no text.
    juce::Label* boxLabel = nullptr;
    // If several Label children exist, the last one found is kept.
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            boxLabel = label;

    ASSERT_NE (boxLabel, nullptr);
    EXPECT_EQ (hover (*boxLabel), presetBoxText);

    // The grandchild's parent, the label, has no text, so the box's text would only be found by
    // looking two levels up; the mode is still the default, so the normal mode's text is expected
    // instead.
    juce::Component grandchild;
    boxLabel->addAndMakeVisible (grandchild);
    EXPECT_EQ (hover (grandchild), normalText);
    // Removed before the local component is destroyed at the end of the scope.
    boxLabel->removeChildComponent (&grandchild);
}

TEST_F (HoverHelpTest, AModeChangeShowsAtTheNextMoveOverAPlaceWithoutText)
{
    hover (editor->resetButton);
    setParam ("mode", 4.0f);
    // A mode change alone does not rewrite the label; the reset button's text stays until the
    // mouse moves again.
    EXPECT_EQ (editor->descriptionLabel.getText(), "Reset sound.");

    hover (editor->lockButton);
    EXPECT_EQ (editor->descriptionLabel.getText(), "Lock \"Dry\" and \"Wet\" values for browsing presets.");

    EXPECT_EQ (hover (topBar()), chaosText);
}

TEST_F (HoverHelpTest, LabelTakesTheSchemesTextColourAndTwoLinesOfFont)
{
    // Switching to slot B brings slot B's mode along, so a mode set before the switch would be
    // replaced.
    switchSlot ("b", 1.0f); // before the mode: switching slots brings slot B's mode along
    setParam ("mode", 2.0f);
    tick(); // the repaint the change asked for recolours the label

    EXPECT_EQ (editor->descriptionLabel.findColour (juce::Label::textColourId), PluginColours::getTextColour (2, false));
    EXPECT_EQ (editor->descriptionLabel.getJustificationType(), juce::Justification::topLeft);
    // The font is the label height divided by 2.2; a 44-pixel label, for example, gets a 20-pixel
    // font, leaving room for two lines.
    EXPECT_NEAR (editor->descriptionLabel.getFont().getHeight(), editor->descriptionLabel.getHeight() / 2.2f, 0.001f);
}

TEST_F (HoverHelpTest, PressingTheSpreadKnobRaisesTheFlagAndAnyReleaseLowersIt)
{
    auto* spread = findByID (*editor, "Spread");
    ASSERT_NE (spread, nullptr);

    editor->mouseDown (mouseEventOver (editor->resetButton));
    EXPECT_FALSE (processor.spreadHeld.load());

    editor->mouseDown (mouseEventOver (*spread));
    EXPECT_TRUE (processor.spreadHeld.load());

    // Only a press over the Spread knob raises the flag, and a later press elsewhere does not
    // lower it.
    editor->mouseDown (mouseEventOver (editor->resetButton)); // another press leaves it alone
    EXPECT_TRUE (processor.spreadHeld.load());

    // The release happens over a different control from the knob and still lowers the flag.
    editor->mouseUp (mouseEventOver (editor->lockButton));
    EXPECT_FALSE (processor.spreadHeld.load());
}
