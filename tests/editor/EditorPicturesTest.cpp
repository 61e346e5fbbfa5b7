// Renders the whole editor into PNG files under the build folder, for a person to compare with the
// intended look, and checks each picture's size and that the scheme's colours appear in it.
#include "EditorTestHelpers.h"

using namespace tavrel::test;

namespace
{
struct Picture
{
    const char* name;
    int width;
    int mode;
    bool slotB;
    bool bypassed;
};

const Picture pictures[] = {
    { "editor-880-normal-A", 880, 1, false, false },
    { "editor-880-revfrow-A", 880, 2, false, false },
    { "editor-880-purerev-A", 880, 3, false, false },
    { "editor-880-chaos-A", 880, 4, false, false },
    { "editor-880-revchaos-A", 880, 5, false, false },
    { "editor-880-normal-B", 880, 1, true, false },
    { "editor-880-normal-A-bypassed", 880, 1, false, true },
    { "editor-550-normal-A", 550, 1, false, false },
    { "editor-1500-normal-A", 1500, 1, false, false },
};

int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance = 0)
{
    int count = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            if (std::abs (c.getRed() - colour.getRed()) <= tolerance
                && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }

    return count;
}

juce::File pictureFolder()
{
    auto folder = outputDirectory().getChildFile ("editor-pictures");
    folder.createDirectory();
    return folder;
}
} // namespace

TEST_F (EditorTest, PicturesOfTheWholeEditor)
{
    prepare();

    for (const auto& p : pictures)
    {
        SCOPED_TRACE (p.name);

        setParam ("bypassAll", 0.0f);
        switchSlot (p.slotB ? "b" : "a", 1.0f);
        setParam ("mode", (float) p.mode);
        setParam ("bypassAll", p.bypassed ? 1.0f : 0.0f);

        closeEditor();
        storeWidthText (juce::String (p.width));
        openEditor();
        tick();
        processor.meterLevelL = 0.6f;
        processor.meterLevelR = 0.3f;
        tick();
        editor->mouseMove (mouseEventOver (topBar().randomizeButton)); // some help text on show
        pumpMessages (50);

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), p.width);
        ASSERT_EQ (image.getHeight(), nearestHeight (p.width));

        const auto file = pictureFolder().getChildFile (juce::String (p.name) + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        }
        EXPECT_GT (file.getSize(), 0);

        const bool aActive = ! p.slotB;
        const auto background = PluginColours::getBackgroundColour (p.mode, aActive);
        const auto text = PluginColours::getTextColour (p.mode, aActive);
        const auto accent = PluginColours::getAccentColour (p.mode, aActive);
        const int area = image.getWidth() * image.getHeight();

        // The background covers a good part of the window; text and accent are used for real
        // surfaces (the top bar, the lit split-testing button), not only for anti-aliased edges.
        EXPECT_GT (countPixelsNear (image, background, p.bypassed ? 1 : 0), area / 10);

        if (p.bypassed)
        {
            // Under the veil text and accent are half-mixed with the background; only the name stays
            // at full strength.
            EXPECT_GT (countPixelsNear (image, text.interpolatedWith (background, 0.5f), 2), area / 200);
            EXPECT_GT (countPixelsNear (image, accent.interpolatedWith (background, 0.5f), 2), 100);
            EXPECT_GT (countPixelsNear (image, text), 100);
        }
        else
        {
            EXPECT_GT (countPixelsNear (image, text), area / 200);
            EXPECT_GT (countPixelsNear (image, accent), 100);
        }
    }
}
