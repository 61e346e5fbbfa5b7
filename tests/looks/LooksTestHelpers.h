#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "gui/PluginColours.h"

namespace tavrel::test
{
/** A processor to draw for, with its mode and live slot set directly (no slot swap). */
struct LookFixture : public ::testing::Test
{
    void setScheme (int mode, bool aActive)
    {
        processor.currentMode = mode;
        processor.isAActive = aActive;
    }

    juce::Colour background() const { return PluginColours::getBackgroundColour (processor.currentMode, processor.isAActive); }
    juce::Colour text() const       { return PluginColours::getTextColour (processor.currentMode, processor.isAActive); }
    juce::Colour accent() const     { return PluginColours::getAccentColour (processor.currentMode, processor.isAActive); }

    /** Runs the body once for each (mode, slot A live) pair, with the processor in that scheme and the
        pair named in any failure. */
    template <typename Body>
    void forEachScheme (std::initializer_list<std::pair<int, bool>> schemes, Body&& body)
    {
        for (const auto& [mode, aActive] : schemes)
        {
            SCOPED_TRACE ("mode " + std::to_string (mode) + (aActive ? " A" : " B"));
            setScheme (mode, aActive);
            body (mode, aActive);
        }
    }

    OstinelAudioProcessor processor;
};

/** Paints a component (and its children) into a fresh transparent image. */
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

/** Paints a toggle button with this component ID (the caption the looks draw), size and state in the look. */
inline juce::Image snapshotOfToggle (juce::LookAndFeel& look, const juce::String& id, int width, int height, bool isOn)
{
    juce::ToggleButton button;
    button.setComponentID (id);
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, width, height);
    button.setToggleState (isOn, juce::dontSendNotification);
    const auto image = snapshot (button);
    button.setLookAndFeel (nullptr);
    return image;
}

/** Whether the pixel is this opaque colour, within a little rounding. */
inline bool pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 3)
{
    const auto c = image.getPixelAt (x, y);
    return std::abs ((int) c.getRed() - (int) expected.getRed()) <= tolerance
        && std::abs ((int) c.getGreen() - (int) expected.getGreen()) <= tolerance
        && std::abs ((int) c.getBlue() - (int) expected.getBlue()) <= tolerance
        && std::abs ((int) c.getAlpha() - (int) expected.getAlpha()) <= tolerance;
}

/** Readable pixel for failure messages. */
inline std::string describePixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).toDisplayString (true).toStdString();
}

/** Number of pixels in the area that are this colour (within a little rounding). */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour expected, int tolerance = 3)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelIs (image, x, y, expected, tolerance))
                ++count;

    return count;
}

/** Keeps a picture in the test output folder, for a person to look at after the run. */
inline void keepPicture (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (TAVREL_TEST_OUTPUT_DIR).getChildFile ("looks").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image.rescaled (image.getWidth() * 3, image.getHeight() * 3), out);
}

#define EXPECT_PIXEL(image, x, y, colour) \
    EXPECT_TRUE (tavrel::test::pixelIs (image, x, y, colour)) \
        << "pixel (" << (x) << ", " << (y) << ") is " << tavrel::test::describePixel (image, x, y) \
        << ", expected " << (colour).toDisplayString (true).toStdString()
} // namespace tavrel::test
