/*
 * Tests the MainControls panel. It checks that each knob and switch follows its parameter both
 * ways, and the help texts. It also checks which of the four stacked time knobs is shown and takes
 * clicks for each time mode, and the layout at two editor sizes. Every test shares the fixture's
 * processor through its parameter tree, so the parameter values present when a panel is built
 * decide what that panel shows first.
 */
#include "PanelsTestHelpers.h"

#include "gui/panels/MainControls.h"

using namespace tavrel::test;

namespace
{
// These four knobs occupy the same place. Their order here, ms, nrm, trip and dot, is the order of
// the groups in each state string.
const char* const timeKnobIDs[] = { "Time Ms", "Time Nrm", "Time Trip", "Time Dot" };

struct KnobCase
{
    const char* componentID;
    const char* parameterID;
};

// Each entry pairs a knob's component ID with the parameter ID it controls.
const KnobCase knobCases[] = {
    { "Diff Amt", "diffAmt" }, { "Diff Size", "diffSize" }, { "Low Cut", "lowCut" }, { "High Cut", "highCut" },
    { "Duck Att", "duckAttack" }, { "Duck Rel", "duckRelease" }, { "Duck", "duck" }, { "Time Ms", "timeMs" },
    { "Time Nrm", "timeNrm" }, { "Time Trip", "timeTrip" }, { "Time Dot", "timeDot" }, { "Dry", "dry" },
    { "Wet", "wet" }, { "Mod Amt", "modAmt" }, { "Mod Rate", "modRate" }, { "Spread", "spread" },
    { "Distortion", "distortion" }, { "Feedback", "feedback" }, { "Tape", "tape" },
};

struct MainControlsTest : public ::testing::Test
{
    OstinelAudioProcessor processor;

    /** Which of the four time knobs are visible, and which take the mouse. */
    static std::string timeKnobState (MainControls& panel)
    {
        std::string state;

        // Each knob adds a group such as "V11 ": "V" or "-" for whether it is visible, followed by
        // what interceptsClicks reports for it.
        for (auto* id : timeKnobIDs)
        {
            auto& knob = childWithID (panel, id);
            state += (knob.isVisible() ? "V" : "-") + interceptsClicks (knob) + " ";
        }

        return state;
    }

    void setTimeModes (std::initializer_list<const char*> onIDs)
    {
        // All four modes are cleared first, so modes switched on in an earlier case on the shared
        // processor do not carry over.
        for (auto* id : { "ms", "nrm", "trip", "dot" })
            setParameter (processor.apvts, id, 0.0f);

        for (auto* id : onIDs)
            setParameter (processor.apvts, id, 1.0f);
    }
};
} // namespace

TEST_F (MainControlsTest, EveryKnobAndSwitchFollowsItsParameterBothWays)
{
    MainControls panel (processor);

    for (const auto& c : knobCases)
    {
        SCOPED_TRACE (c.componentID);
        auto& knob = childWithID<juce::Slider> (panel, c.componentID);
        auto* parameter = processor.apvts.getParameter (c.parameterID);

        // Every knob must be a rotary with no text box, over its parameter's full range, and start
        // at the parameter's value.
        EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FLOAT_EQ ((float) knob.getMinimum(), parameter->getNormalisableRange().start);
        EXPECT_FLOAT_EQ ((float) knob.getMaximum(), parameter->getNormalisableRange().end);
        EXPECT_NEAR (knob.getValue(), getParameter (processor.apvts, c.parameterID), 1.0e-3);

        // Move the knob (integer knobs snap to whole numbers).
        const auto moved = parameter->convertFrom0to1 (0.75f);
        knob.setValue (moved, juce::sendNotificationSync);
        // The tolerance is 1e-4 relative plus 1e-4 absolute, so values near zero are covered too.
        EXPECT_NEAR (getParameter (processor.apvts, c.parameterID), moved, std::abs (moved) * 1.0e-4 + 1.0e-4);

        // The host moves the parameter.
        const auto automated = parameter->convertFrom0to1 (0.25f);
        setParameter (processor.apvts, c.parameterID, automated);
        EXPECT_NEAR (knob.getValue(), automated, std::abs (automated) * 1.0e-4 + 1.0e-4);
    }

    for (const auto& [componentID, parameterID] : { std::pair { "PiPo", "pipo" }, std::pair { "Mono", "mono" } })
    {
        SCOPED_TRACE (componentID);
        auto& button = childWithID<juce::ToggleButton> (panel, componentID);

        // The first click is expected to turn the switch on, so both switches must start off.
        clickButton (button);
        EXPECT_EQ (getParameter (processor.apvts, parameterID), 1.0f);
        clickButton (button);
        EXPECT_EQ (getParameter (processor.apvts, parameterID), 0.0f);

        setParameter (processor.apvts, parameterID, 1.0f);
        EXPECT_TRUE (button.getToggleState());
    }
}

TEST_F (MainControlsTest, HelpTexts)
{
    MainControls panel (processor);

    EXPECT_EQ (description (childWithID (panel, "Diff Amt")),
               "Diffusion amount controls the buildup in echo density making the delayed sound more diffused.");
    EXPECT_EQ (description (childWithID (panel, "Distortion")),
               "Controls the amount of distortion added to the wet signal using the selected type in the \"Dist\" "
               "dropdown menu.");
    EXPECT_EQ (description (childWithID (panel, "PiPo")),
               "PiPo toggles ping pong mode. Use the \"Spread\" slider to control stereo separation.");
    EXPECT_EQ (description (childWithID (panel, "dot")), "Switch to dotted sync mode.");

    for (auto* id : timeKnobIDs)
        EXPECT_EQ (description (childWithID (panel, id)), "Control how much the dry signal is delayed.") << id;

    // Every control carries a text; the meters carry none.
    for (auto* child : panel.getChildren())
    {
        if (child == &panel.leftMeter || child == &panel.rightMeter)
            EXPECT_FALSE (child->getProperties().contains ("description"));
        else
            EXPECT_TRUE (description (*child).isNotEmpty()) << child->getComponentID();
    }

    // That is 19 knobs, the four mode buttons, PiPo, Mono and the two meters, 27 in all.
    EXPECT_EQ (panel.getNumChildComponents(), 27);
}

TEST_F (MainControlsTest, OpensShowingTheActiveModesTimeKnob)
{
    struct Case
    {
        std::initializer_list<const char*> on;
        const char* expected;
    };

    const Case cases[] = {
        { { "ms" }, "V11 -00 -00 -00 " },
        { { "nrm" }, "-00 V11 -00 -00 " },
        { { "dot" }, "-00 -00 -00 V11 " },
        // Several on: the group keeps only the first one on, and its knob is shown.
        { { "trip", "dot" }, "-00 -00 V11 -00 " },
        { { "nrm", "dot" }, "-00 V11 -00 -00 " },
        // None on: all four stay shown (with JUCE's default click flags), one above the other.
        { {}, "V10 V10 V10 V10 " },
    };

    for (const auto& c : cases)
    {
        setTimeModes (c.on);
        MainControls panel (processor);
        // A new panel is built for each case, because what is under test is the state a panel
        // shows when it is built.
        EXPECT_EQ (timeKnobState (panel), c.expected);
    }
}

TEST_F (MainControlsTest, WithNoTimeModeOnTheLastTimeKnobLiesOnTopAndTakesTheMouse)
{
    setTimeModes ({});
    MainControls panel (processor);
    panel.setVisible (true);
    panel.setSize (836, 302);

    // With all four knobs visible in one place, the one at the shared centre is Time Dot, so the
    // last knob is on top.
    EXPECT_EQ (panel.getComponentAt (childWithID (panel, "Time Ms").getBounds().getCentre()),
               &childWithID (panel, "Time Dot"));
}

TEST_F (MainControlsTest, ModeChangeShowsOneTimeKnobAndUnknownIndicesShowMs)
{
    MainControls panel (processor);
    panel.setVisible (true);
    panel.setSize (836, 302);

    // Indices 0 to 3 select ms, nrm, trip and dot. Any other index, here 4, 7 and -1, shows the ms
    // knob.
    const std::pair<int, const char*> cases[] = {
        { 2, "-00 -00 V11 -00 " }, { 0, "V11 -00 -00 -00 " }, { 3, "-00 -00 -00 V11 " }, { 4, "V11 -00 -00 -00 " },
        { 1, "-00 V11 -00 -00 " }, { 7, "V11 -00 -00 -00 " }, { 3, "-00 -00 -00 V11 " }, { -1, "V11 -00 -00 -00 " },
    };

    for (const auto& [index, expected] : cases)
    {
        panel.onModeChange (index);
        EXPECT_EQ (timeKnobState (panel), expected) << index;
    }

    // Clicking the time knobs' place reaches the shown knob.
    panel.onModeChange (1);
    // Once one knob is shown, it is the one reached at the shared place, not the Time Dot knob on
    // top.
    EXPECT_EQ (panel.getComponentAt (childWithID (panel, "Time Nrm").getBounds().getCentre()),
               &childWithID (panel, "Time Nrm"));
}

TEST_F (MainControlsTest, SwitchingTheTimeModeSwitchesTheKnob)
{
    MainControls panel (processor);

    // Clicking a mode button changes the parameter, and the panel follows by showing that mode's
    // knob.
    clickButton (childWithID<juce::Button> (panel, "trip"));
    EXPECT_EQ (timeKnobState (panel), "-00 -00 V11 -00 ");

    setParameter (processor.apvts, "nrm", 1.0f);
    EXPECT_EQ (timeKnobState (panel), "-00 V11 -00 -00 ");

    // The host switching the lit mode off leaves the knob shown.
    setParameter (processor.apvts, "nrm", 0.0f);
    // No mode is on now, yet the knob shown last stays shown. This differs from a panel opened
    // with no mode on, which shows all four.
    EXPECT_EQ (timeKnobState (panel), "-00 V11 -00 -00 ");
}

namespace
{
using Bounds = juce::Rectangle<int>;

struct LayoutCase
{
    int width, height;
    std::vector<std::pair<const char*, Bounds>> expected;
};

// At the default size, the 217 px under the time knob is split into 54, 54, 54 and 55 for the mode
// buttons. At the smaller size, widths that do not divide evenly are likewise shared out as 68 and
// 69.
const LayoutCase layoutCases[] = {
    { 836, 302,
      { { "Diff Amt", { 55, 10, 110, 100 } }, { "Diff Size", { 165, 10, 110, 100 } },
        { "Low Cut", { 55, 110, 110, 100 } }, { "High Cut", { 165, 110, 110, 100 } },
        { "Tape", { 55, 210, 110, 102 } }, { "Distortion", { 165, 210, 110, 102 } },
        { "Duck Att", { 287, 15, 88, 100 } }, { "Duck", { 363, 10, 111, 100 } }, { "Duck Rel", { 462, 15, 88, 100 } },
        { "PiPo", { 299, 149, 44, 78 } }, { "Mono", { 494, 149, 44, 78 } },
        { "Time Ms", { 364, 128, 109, 128 } }, { "Time Nrm", { 364, 128, 109, 128 } },
        { "Time Trip", { 364, 128, 109, 128 } }, { "Time Dot", { 364, 128, 109, 128 } },
        { "ms", { 310, 272, 54, 26 } }, { "nrm", { 364, 272, 54, 26 } }, { "trip", { 418, 272, 54, 26 } },
        { "dot", { 472, 272, 55, 26 } },
        { "Mod Amt", { 562, 10, 110, 100 } }, { "Mod Rate", { 672, 10, 110, 100 } },
        { "Feedback", { 562, 110, 110, 100 } }, { "Spread", { 672, 110, 110, 100 } },
        { "Dry", { 562, 210, 110, 102 } }, { "Wet", { 672, 210, 110, 102 } },
        { "leftMeter", { 0, 9, 34, 302 } }, { "rightMeter", { 803, 9, 33, 302 } } } },
    { 522, 189,
      { { "Diff Amt", { 34, 6, 68, 63 } }, { "Diff Size", { 102, 6, 69, 63 } },
        { "Low Cut", { 34, 69, 68, 63 } }, { "High Cut", { 102, 69, 69, 63 } },
        { "Tape", { 34, 132, 68, 63 } }, { "Distortion", { 102, 132, 69, 63 } },
        { "Duck Att", { 179, 9, 56, 63 } }, { "Duck", { 227, 6, 69, 63 } }, { "Duck Rel", { 288, 9, 56, 63 } },
        { "PiPo", { 186, 93, 28, 49 } }, { "Mono", { 309, 93, 28, 49 } },
        { "Time Ms", { 227, 79, 69, 81 } }, { "Time Dot", { 227, 79, 69, 81 } },
        { "ms", { 193, 170, 34, 17 } }, { "nrm", { 227, 170, 34, 17 } }, { "trip", { 261, 170, 34, 17 } },
        { "dot", { 295, 170, 35, 17 } },
        { "Mod Amt", { 352, 6, 68, 63 } }, { "Mod Rate", { 420, 6, 69, 63 } },
        { "Feedback", { 352, 69, 68, 63 } }, { "Spread", { 420, 69, 69, 63 } },
        { "Dry", { 352, 132, 68, 63 } }, { "Wet", { 420, 132, 69, 63 } },
        { "leftMeter", { 0, 5, 21, 189 } }, { "rightMeter", { 502, 5, 20, 189 } } } },
};
} // namespace

TEST_F (MainControlsTest, LayoutAtTheDefaultAndSmallestEditorSizes)
{
    MainControls panel (processor);

    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        // One panel is reused for both sizes, so the second layout must not depend on the first.
        panel.setSize (c.width, c.height);

        for (const auto& [id, bounds] : c.expected)
        {
            const juce::String name (id);
            // The meters are reached as members rather than by component ID.
            auto& child = name == "leftMeter" ? panel.leftMeter
                        : name == "rightMeter" ? panel.rightMeter
                                               : childWithID (panel, id);
            EXPECT_EQ (child.getBounds(), bounds) << id;
        }
    }
}

TEST_F (MainControlsTest, EmptyPanelLaysOutAndPaints)
{
    MainControls panel (processor);

    // Zero width, zero height, or both, and a tiny size: no child may get a negative size, and
    // painting must not throw.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (836, 0), juce::Point<int> (0, 302), juce::Point<int> (5, 4) })
    {
        panel.setSize (size.x, size.y);

        for (auto* child : panel.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << size.toString();
            EXPECT_GE (child->getHeight(), 0) << size.toString();
        }

        EXPECT_NO_THROW (snapshotOf (panel));
    }
}
