/*
 * Checks the mode-and-distortion strip against the processor it is built on. It covers the two
 * combo boxes' item lists and ids, the two-way binding of both boxes and both toggles to their
 * parameters, and the processor's current mode following the mode box. It also checks the layout
 * at 880 x 42 and at empty sizes, the help texts shared by labels and boxes, and colours taken
 * from the current mode and active slot. Each test gets a fresh processor and bar from the
 * fixture. Children are found by component ID or label text through the shared helpers, which
 * throw when a child is missing or has another type, so such a test fails.
 */
#include "PanelsTestHelpers.h"

#include "gui/PluginColours.h"
#include "gui/panels/ModeSelectBar.h"

using namespace tavrel::test;

namespace
{
struct ModeSelectBarTest : public ::testing::Test
{
    // Declared before the bar, so it is constructed first and destroyed last, outliving the bar
    // that is built from it.
    OstinelAudioProcessor processor;
    ModeSelectBar bar { processor };

    // Looked up again on each call rather than cached, so every test sees the bar's current child.
    juce::ComboBox& modeBox() { return childWithID<juce::ComboBox> (bar, "Mode"); }
    juce::ComboBox& distBox() { return childWithID<juce::ComboBox> (bar, "DistFunction"); }
};

// Returns the item texts in order and checks that the item at index i has id i + 1, e.g. the third
// item must have id 3. This is what lets the tests below treat box id k as parameter value k.
std::vector<std::string> itemsOf (juce::ComboBox& box)
{
    std::vector<std::string> items;

    for (int i = 0; i < box.getNumItems(); ++i)
    {
        EXPECT_EQ (box.getItemId (i), i + 1);
        items.push_back (box.getItemText (i).toStdString());
    }

    return items;
}
} // namespace

TEST_F (ModeSelectBarTest, BoxesListTheModesAndCurvesWithItemIdsFromOne)
{
    EXPECT_EQ (itemsOf (modeBox()), (std::vector<std::string> { "Normal", "Rev Forw", "Pure Rev", "Chaos", "Rev Chaos" }));
    EXPECT_EQ (itemsOf (distBox()), (std::vector<std::string> { "Saturation", "Asym", "Clip", "Tube", "Rectify", "Crackly",
                                                                "Lightning", "Amp", "Bumpy", "Razor", "Pixelated" }));
    // A fresh processor leaves both boxes on their first item.
    EXPECT_EQ (modeBox().getSelectedId(), 1);
    EXPECT_EQ (distBox().getSelectedId(), 1);
}

TEST_F (ModeSelectBarTest, BoxesAndTogglesFollowTheirParametersBothWays)
{
    // The counts 5 and 11 are the list lengths checked above, so the first inner loop walks every
    // id of each box.
    for (const auto& [id, box, count] : { std::tuple { "mode", &modeBox(), 5 }, std::tuple { "distFunction", &distBox(), 11 } })
    {
        SCOPED_TRACE (id);

        for (int k = 1; k <= count; ++k)
        {
            // A synchronous notification makes the parameter change before the next line reads it.
            box->setSelectedId (k, juce::sendNotificationSync);
            EXPECT_EQ (getParameter (processor.apvts, id), (float) k);
        }

        // Setting the parameter moves the box back: 3, then a step down to 1, then the last id.
        for (int k : { 3, 1, count })
        {
            setParameter (processor.apvts, id, (float) k);
            EXPECT_EQ (box->getSelectedId(), k);
        }
    }

    // Each pair maps a parameter ID to the component ID of its toggle, which differs in spelling
    // and spacing.
    for (const auto& [id, componentID] : { std::pair { "fdbFil", "Fdb Fil" }, std::pair { "postDist", "Post Dist" } })
    {
        SCOPED_TRACE (id);
        auto& button = childWithID<juce::ToggleButton> (bar, componentID);
        EXPECT_FALSE (button.getToggleState());

        // clickButton triggers the click and then pumps the message loop, so any queued part of
        // the click has run before the check.
        clickButton (button);
        EXPECT_EQ (getParameter (processor.apvts, id), 1.0f);

        // Set on the message thread, so the toggle follows without pumping.
        setParameter (processor.apvts, id, 0.0f);
        EXPECT_FALSE (button.getToggleState());
        setParameter (processor.apvts, id, 1.0f);
        EXPECT_TRUE (button.getToggleState());
    }
}

TEST_F (ModeSelectBarTest, ChoosingAModeMovesTheProcessorToItsScheme)
{
    // Id 4 is the fourth mode item, and the processor's currentMode takes the same number, not the
    // index 3.
    modeBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (processor.currentMode.load(), 4);
}

TEST_F (ModeSelectBarTest, LayoutAtTheDefaultEditorWidth)
{
    bar.setSize (880, 42);

    // Each label ends where its box starts: 35 + 78 = 113 for Mode and 296 + 78 = 374 for Dist.
    // All children are 26 high at y 8, leaving 42 - 8 - 26 = 8 below.
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        { "Mode", { 113, 8, 157, 26 } },
        { "DistFunction", { 374, 8, 157, 26 } },
        { "Fdb Fil", { 570, 8, 119, 26 } },
        { "Post Dist", { 713, 8, 119, 26 } },
    };

    for (const auto& [id, bounds] : expected)
        EXPECT_EQ (childWithID (bar, id).getBounds(), bounds) << id;

    EXPECT_EQ (labelWithText (bar, "Mode").getBounds(), juce::Rectangle<int> (35, 8, 78, 26));
    EXPECT_EQ (labelWithText (bar, "Dist").getBounds(), juce::Rectangle<int> (296, 8, 78, 26));
    // Label font height is the row height divided by 1.1: 26 / 1.1 ≈ 23.64.
    EXPECT_NEAR (labelWithText (bar, "Mode").getFont().getHeight(), 26.0f / 1.1f, 0.01f);
    EXPECT_NEAR (labelWithText (bar, "Dist").getFont().getHeight(), 26.0f / 1.1f, 0.01f);
}

TEST_F (ModeSelectBarTest, EmptyBarGivesEveryChildAnEmptyArea)
{
    // Zero width, zero height and both, each starting from the previous size.
    for (const auto& size : { juce::Point<int> (0, 42), juce::Point<int> (880, 0), juce::Point<int> (0, 0) })
    {
        bar.setSize (size.x, size.y);

        for (auto* child : bar.getChildren())
            EXPECT_TRUE (child->getBounds().isEmpty()) << size.toString() << " " << child->getComponentID();

        // snapshotOf paints into an image of at least 1 x 1, so painting an empty bar must still
        // not throw.
        EXPECT_NO_THROW (snapshotOf (bar));
    }
}

TEST_F (ModeSelectBarTest, LabelsAndTheirBoxesShareOneHelpText)
{
    auto& modeLabel = labelWithText (bar, "Mode");
    auto& distLabel = labelWithText (bar, "Dist");

    EXPECT_EQ (description (modeLabel), "Change the way the delayed signal is played back.");
    EXPECT_EQ (description (modeBox()), description (modeLabel));
    EXPECT_EQ (description (distLabel), "Change the distortion sound that is controlled with the \"Distortion\" slider.");
    EXPECT_EQ (description (distBox()), description (distLabel));
    EXPECT_EQ (description (childWithID (bar, "Fdb Fil")),
               "When this is enabled, the high and low cut are processed on the delayed signal. By default, the "
               "filtering is done on the input signal.");
    EXPECT_EQ (description (childWithID (bar, "Post Dist")),
               "When this is enabled, the distortion is done just before the output. By default the distortion is "
               "done on the input signal.");
}

TEST_F (ModeSelectBarTest, StripAndLabelsTakeTheCurrentScheme)
{
    bar.setSize (880, 42);

    // Mode 3 in both slots checks that the colours follow the slot as well as the mode.
    for (const auto& [mode, aActive] : { std::pair { 1, true }, std::pair { 3, true }, std::pair { 3, false } })
    {
        SCOPED_TRACE (juce::String (mode) + (aActive ? " A" : " B"));
        // Written directly to the processor rather than through parameters; the bar reads them
        // when it paints.
        processor.currentMode = mode;
        processor.isAActive = aActive;

        const auto image = snapshotOf (bar); // the bar's own paint gives the labels their colour
        const auto text = PluginColours::getTextColour (mode, aActive);
        const auto background = PluginColours::getBackgroundColour (mode, aActive);

        // Above the children, inside the rounded strip; and outside the strip's inset.
        EXPECT_EQ (image.getPixelAt (300, 3), text);
        EXPECT_EQ (image.getPixelAt (10, 20).getAlpha(), 0);
        // The labels take the scheme's background colour, not its text colour.
        EXPECT_EQ (labelWithText (bar, "Mode").findColour (juce::Label::textColourId), background);
        EXPECT_EQ (labelWithText (bar, "Dist").findColour (juce::Label::textColourId), background);
    }
}
