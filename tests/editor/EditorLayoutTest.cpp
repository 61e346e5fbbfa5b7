// Window layout, top-bar layout and the resize limits at the three reference widths.
#include "EditorTestHelpers.h"

using namespace tavrel::test;

namespace
{
using R = juce::Rectangle<int>;

// One row per reference width. The second group of rectangles is in the top bar's own coordinates,
// so barArea starts at y 0 while topBar itself sits lower in the editor.
struct LayoutCase
{
    int width, height;
    R topBar, titleBar, mainControls, modeSelect, description, lock, reset;
    float labelFontHeight;

    // inside the top bar
    R barArea;
    R randomize, a, b, presetLabel;
    float presetLabelFontHeight;
    R browsers;
    float itemFontHeight, arrowsOffset;
};

// The widths are 550, 880 and 1500. Each height is width / 1.5 dropped to a whole pixel (586 for
// 880), so for 550 and 880 it is one below nearestHeight. setSize lays the editor out at exactly
// these sizes.
const LayoutCase layoutCases[] = {
    { 550, 366,
      { 0, 9, 550, 27 }, { 9, 45, 532, 56 }, { 14, 100, 522, 189 }, { 0, 302, 550, 26 }, { 10, 331, 458, 32 },
      { 485, 339, 36, 15 }, { 524, 339, 15, 15 }, 14.545f,
      { 13, 0, 524, 27 }, { 22, 5, 91, 17 }, { 131, 5, 25, 17 }, { 156, 5, 26, 17 }, { 191, 5, 69, 17 }, 17.0f,
      { 260, 5, 269, 17 }, 11.72f, -3.59f },
    { 880, 586,
      { 0, 15, 880, 42 }, { 14, 72, 852, 90 }, { 22, 160, 836, 302 }, { 0, 484, 880, 42 }, { 16, 532, 732, 48 },
      { 776, 544, 58, 24 }, { 839, 544, 24, 24 }, 21.818f,
      { 22, 0, 836, 42 }, { 36, 8, 146, 26 }, { 211, 8, 40, 26 }, { 251, 8, 40, 26 }, { 306, 8, 110, 26 }, 26.0f,
      { 416, 8, 429, 26 }, 17.93f, -5.72f },
    { 1500, 1000,
      { 0, 26, 1500, 71 }, { 25, 123, 1450, 152 }, { 38, 273, 1424, 514 }, { 0, 825, 1500, 72 }, { 27, 907, 1246, 83 },
      { 1320, 928, 100, 41 }, { 1429, 928, 41, 41 }, 37.727f,
      { 37, 0, 1426, 71 }, { 61, 14, 249, 43 }, { 360, 14, 68, 43 }, { 428, 14, 68, 43 }, { 522, 14, 188, 43 }, 43.0f,
      { 710, 14, 730, 43 }, 29.66f, -9.73f },
};

// Draws the component and its children at scale 1, so pixel coordinates match the component's
// local bounds one to one.
juce::Image snapshotOf (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}
} // namespace

TEST_F (EditorTest, LayoutFollowsTheReferenceTablesAtThreeWidths)
{
    for (const auto& c : layoutCases)
    {
        SCOPED_TRACE (c.width);
        editor->setSize (c.width, c.height);

        EXPECT_EQ (editor->topBar.getBounds(), c.topBar);
        EXPECT_EQ (editor->titleBar.getBounds(), c.titleBar);
        EXPECT_EQ (editor->mainControls.getBounds(), c.mainControls);
        EXPECT_EQ (editor->modeSelectBar.getBounds(), c.modeSelect);
        EXPECT_EQ (editor->descriptionLabel.getBounds(), c.description);
        EXPECT_EQ (editor->lockButton.getBounds(), c.lock);
        EXPECT_EQ (editor->resetButton.getBounds(), c.reset);
        // The label font grows with the width, from 14.545 at 550 to 37.727 at 1500, and is
        // compared to within 0.001.
        EXPECT_NEAR (editor->descriptionLabel.getFont().getHeight(), c.labelFontHeight, 0.001f);
        EXPECT_EQ (editor->titleBarArea, c.titleBar); // the veil's title position reads this
        EXPECT_EQ (processor.editorWidth.load(), c.width);

        auto& bar = editor->topBar;
        // barArea is inset inside the bar on both sides. At 550 it starts at x 13 and is 524 wide,
        // ending at 537 of 550.
        EXPECT_EQ (bar.barArea, c.barArea);
        EXPECT_EQ (bar.randomizeButton.getBounds(), c.randomize);
        EXPECT_EQ (bar.aButton.getBounds(), c.a);
        EXPECT_EQ (bar.bButton.getBounds(), c.b);
        EXPECT_EQ (bar.presetLabel.getBounds(), c.presetLabel);
        EXPECT_NEAR (bar.presetLabel.getFont().getHeight(), c.presetLabelFontHeight, 0.001f);

        // Both preset selectors are expected at the same bounds and sizes in every row.
        for (auto* selector : { &bar.presetSelectorA, &bar.presetSelectorB })
        {
            EXPECT_EQ (selector->getBounds(), c.browsers);
            EXPECT_NEAR (selector->dropdownLook.itemFont.getHeight(), c.itemFontHeight, 0.01f);
            EXPECT_NEAR (selector->arrowsOffset, c.arrowsOffset, 0.01f);
            // These two ratios do not change with the width, unlike arrowsOffset and the item
            // font.
            EXPECT_FLOAT_EQ (selector->arrowsWidthRatio, 6.5f);
            EXPECT_FLOAT_EQ (selector->arrowsInsetRatio, 3.4f);
        }

        // The bar is one rounded block in the text colour: solid in its middle, clear outside barArea,
        // and its corner pixel only partly covered.
        const auto image = snapshotOf (bar);
        // Mode 1 with slot A active, the state the fixture's processor is assumed to start in.
        const auto text = PluginColours::getTextColour (1, true);
        // Row 1 is used rather than row 0 so the sample falls inside the bar's solid middle.
        EXPECT_EQ (image.getPixelAt (c.barArea.getCentreX(), 1), text);
        // One pixel left of barArea, at mid-height, must be fully transparent.
        EXPECT_EQ (image.getPixelAt (c.barArea.getX() - 1, c.barArea.getCentreY()).getAlpha(), 0);
        // The top-left corner pixel of barArea is clipped by the rounding, so it stays under half
        // opacity.
        EXPECT_LT (image.getPixelAt (c.barArea.getX(), 0).getAlpha(), 0x80);
        EXPECT_EQ (bar.presetLabel.findColour (juce::Label::textColourId), PluginColours::getBackgroundColour (1, true));
    }
}

TEST_F (EditorTest, OpensAtTheDefaultSizeWithFixedRatioAndWidthLimits)
{
    EXPECT_EQ (editor->getWidth(), 880);
    // 880 / 1.5 is 586.67, which rounds to 587.
    EXPECT_EQ (editor->getHeight(), 587);
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.5);
    EXPECT_EQ (constrainer->getMinimumWidth(), 550);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1500);

    // What the host or the resize corner asks for is kept within the limits and the ratio.
    struct { juce::Rectangle<int> asked; int width, height; } cases[] = {
        { { 0, 0, 2000, 1333 }, 1500, 1000 },
        { { 0, 0, 300, 200 }, 550, 366 },
        { { 0, 0, 1000, 667 }, 1000, 666 },
    };

    // 2000x1333 is clamped to 1500x1000. 300x200 is raised to 550 wide, and 366.67 becomes 366.
    // 1000x667 settles at 666 high, which is why the height is only checked to within 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        editor->setBoundsConstrained (c.asked);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_NEAR (editor->getHeight(), c.height, 1);
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1.5, 0.01);
    }
}

TEST_F (EditorTest, ChildrenAreStackedInOrderWithTheResizeCornerOnTop)
{
    juce::StringArray order;
    // getChildren lists children from back to front, so the joined string is their z-order.
    for (auto* child : editor->getChildren())
        order.add (child == &editor->descriptionLabel ? "description"
                   : child == &editor->resetButton    ? "reset"
                   : child == &editor->lockButton     ? "lock"
                   : child == &editor->modeSelectBar  ? "modeSelect"
                   : child == &editor->mainControls   ? "mainControls"
                   : child == &editor->titleBar       ? "titleBar"
                   : child == &editor->topBar         ? "topBar"
                                                      : "other");

    // JUCE keeps its resize corner above everything else.
    EXPECT_EQ (order.joinIntoString (","), "description,reset,lock,modeSelect,mainControls,titleBar,topBar,other");
    // The last child is the topmost, which the expected order says is the one outside the named
    // set.
    auto* corner = editor->getChildComponent (editor->getNumChildComponents() - 1);
    EXPECT_TRUE (corner->isAlwaysOnTop());
    EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (corner), nullptr);
}

TEST_F (EditorTest, TheProcessorOpensThisEditor)
{
    // The fixture's editor is released first, so the one createEditor returns is the only editor
    // open.
    closeEditor();
    // Held in a unique_ptr so the returned editor is deleted when the test ends.
    std::unique_ptr<juce::AudioProcessorEditor> opened (processor.createEditor());
    EXPECT_NE (dynamic_cast<OstinelAudioProcessorEditor*> (opened.get()), nullptr);
    EXPECT_TRUE (processor.hasEditor());
}
