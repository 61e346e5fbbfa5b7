/*
 * Checks that fitPathInto scales a path evenly until it fills a box as far as its proportions
 * allow, and centres it along the spare direction. It also checks that the path is left as it was
 * when the box or the path has no area. Each case starts from a 10 by 5 rectangle at (3, 7), which
 * is two to one.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "gui/looks/PathFitting.h"

namespace
{
// A closed rectangle path, whose bounds are exactly the rectangle given.
juce::Path rectanglePath (float x, float y, float w, float h)
{
    juce::Path path;
    path.addRectangle (x, y, w, h);
    return path;
}

// The tolerance allows for float rounding in the scaling and translation that fitting applies.
void expectBounds (const juce::Path& path, juce::Rectangle<float> expected)
{
    const auto b = path.getBounds();
    EXPECT_NEAR (b.getX(), expected.getX(), 1.0e-4f);
    EXPECT_NEAR (b.getY(), expected.getY(), 1.0e-4f);
    EXPECT_NEAR (b.getWidth(), expected.getWidth(), 1.0e-4f);
    EXPECT_NEAR (b.getHeight(), expected.getHeight(), 1.0e-4f);
}
} // namespace

TEST (FitPathInto, FillsTheBoxAsFarAsTheProportionsAllowCentred)
{
    struct Case { juce::Rectangle<float> box, expected; };
    // Take the wide box 100 by 10 at (10, 5). Height limits the scale to 10 / 5 = 2, so the path
    // becomes 20 wide. Centring puts it at x = 10 + (100 - 20) / 2 = 50.
    const Case cases[] = {
        { { 0.0f, 0.0f, 40.0f, 20.0f }, { 0.0f, 0.0f, 40.0f, 20.0f } },      // same proportions, larger
        { { 10.0f, 5.0f, 100.0f, 10.0f }, { 50.0f, 5.0f, 20.0f, 10.0f } },   // wide box: centred across
        { { 0.0f, 0.0f, 4.0f, 100.0f }, { 0.0f, 49.0f, 4.0f, 2.0f } },       // tall box: centred down
        { { -8.0f, -3.0f, 1.0f, 1.0f }, { -8.0f, -2.75f, 1.0f, 0.5f } },     // smaller, negative place
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.box.toString());
        // The path is rebuilt for each case because fitPathInto changes it in place.
        auto path = rectanglePath (3.0f, 7.0f, 10.0f, 5.0f);
        fitPathInto (path, c.box);
        expectBounds (path, c.expected);
    }
}

TEST (FitPathInto, LeavesThePathAloneWhenThePathOrTheBoxHasNoArea)
{
    for (const auto box : { juce::Rectangle<float> (0.0f, 0.0f, 0.0f, 10.0f),
                            juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 0.0f) })
    {
        auto path = rectanglePath (3.0f, 7.0f, 10.0f, 5.0f);
        fitPathInto (path, box);
        expectBounds (path, { 3.0f, 7.0f, 10.0f, 5.0f });
    }

    // A horizontal line has zero height, so it has no area and keeps its bounds of 8 by 0.
    juce::Path line;
    line.startNewSubPath (1.0f, 2.0f);
    line.lineTo (9.0f, 2.0f);
    fitPathInto (line, { 0.0f, 0.0f, 50.0f, 50.0f });
    expectBounds (line, { 1.0f, 2.0f, 8.0f, 0.0f });
}
