// The editor's width in its settings file: where the file lives, what is read and what is written.
#include "EditorFixture.h"

using namespace tavrel::test;

TEST_F (EditorTest, SettingsFileLivesBelowTheUsersConfigFolderOnLinux)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto file = editorSettingsFile();

    EXPECT_EQ (file, home.getChildFile (".config/Korvane/Tavrel.preferences"));
    EXPECT_FALSE (home.getChildFile ("Korvane").exists());
}

TEST_F (EditorTest, FirstOpeningWritesTheDefaultWidth)
{
    // SetUp opened the editor without a settings file.
    EXPECT_EQ (editor->getWidth(), 880);
    EXPECT_EQ (editor->getHeight(), 587);
    ASSERT_TRUE (editorSettingsFile().existsAsFile());
    EXPECT_EQ (storedWidthText(), "880");

    const auto xml = juce::parseXML (editorSettingsFile());
    ASSERT_NE (xml, nullptr); // stored as XML
}

TEST_F (EditorTest, EveryNewWidthIsWrittenAndTheNextEditorOpensAtIt)
{
    editor->setSize (1200, 800);
    EXPECT_EQ (storedWidthText(), "1200");

    editor->setSize (600, 400);
    EXPECT_EQ (storedWidthText(), "600");

    closeEditor();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 400);
}

TEST_F (EditorTest, StoredWidthsOutsideTheLimitsOrNotNumbersOpenAUsableWindow)
{
    struct { const char* stored; int width; } cases[] = {
        { "1200", 1200 },
        { "550", 550 },
        { "1500", 1500 },
        { "2000", 1500 },   // too wide: clamped, not opened oversized
        { "100", 550 },
        { "0", 550 },
        { "-880", 550 },
        { "99999999999999999999", 1500 },
        { "1e3", 1000 },
        { " 700 ", 700 },
        { "812.9", 812 },
        { "abc", 880 },     // not a number: JUCE would read 0 and open a 0x0 window
        { "", 880 },
        { "12px", 880 },
        { "nan", 880 },
        { "inf", 880 },
        { "1e999", 1500 },
        { "--5", 880 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("stored \"") + c.stored + "\"");
        closeEditor();
        storeWidthText (c.stored);
        openEditor();

        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), nearestHeight (c.width));
        EXPECT_EQ (storedWidthText(), juce::String (c.width)); // the bad value is not written back
    }
}

TEST_F (EditorTest, AnUnreadableSettingsFileGivesTheDefaultWidth)
{
    closeEditor();
    editorSettingsFile().replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"width\" val");
    openEditor();

    EXPECT_EQ (editor->getWidth(), 880);
    EXPECT_EQ (storedWidthText(), "880");
}

TEST_F (EditorTest, ASettingsFileNestedTooDeepIsNeitherReadNorWritten)
{
    // JUCE's parser recurses once per level: this file ran the stack out as the editor opened.
    closeEditor();
    const auto text = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"width\" val=\"1200\"/>"
                      + juce::String::repeatedString ("<a>", 30000);
    ASSERT_TRUE (editorSettingsFile().replaceWithText (text));
    openEditor();

    EXPECT_EQ (editor->getWidth(), 880);
    editor->setSize (1000, 667);
    EXPECT_EQ (editorSettingsFile().loadFileAsString(), text);
}

namespace
{
/** The window size JUCE 7's VST3 wrapper settles on for a size the host offers (its checkSizeConstraint,
    before onSize hands the size to the editor): within the constrainer's limits, with a fixed ratio the
    width is refitted to the height when the offer is wider than the ratio, else the height to the width,
    all in float, then rounded up to whole pixels. */
juce::Point<int> vst3WrapperFit (const juce::ComponentBoundsConstrainer& c, int offeredWidth, int offeredHeight)
{
    const auto minW = (float) c.getMinimumWidth(), maxW = (float) c.getMaximumWidth();
    const auto minH = (float) c.getMinimumHeight(), maxH = (float) c.getMaximumHeight();
    auto width = juce::jlimit (minW, maxW, (float) offeredWidth);
    auto height = juce::jlimit (minH, maxH, (float) offeredHeight);
    const auto ratio = (float) c.getFixedAspectRatio();

    if (width / height > ratio)
    {
        width = height * ratio;
        if (width > maxW || width < minW)
        {
            width = juce::jlimit (minW, maxW, width);
            height = width / ratio;
        }
    }
    else
    {
        height = width / ratio;
        if (height > maxH || height < minH)
        {
            height = juce::jlimit (minH, maxH, height);
            width = height * ratio;
        }
    }

    const auto whole = juce::Rectangle<float> (width, height).getSmallestIntegerContainer();
    return { whole.getWidth(), whole.getHeight() };
}
} // namespace

TEST_F (EditorTest, OpensAtTheStoredWidthWhicheverWayTheHostAppliesTheRatio)
{
    // With the nearest height, every width the editor can open at keeps its width when a VST3 host
    // fits the window to the ratio.
    for (int width = 550; width <= 1500; ++width)
    {
        const auto height = nearestHeight (width);
        ASSERT_EQ (vst3WrapperFit (*editor->getConstrainer(), width, height), juce::Point<int> (width, height)) << width;
    }

    // Opened at a stored width, offered to either wrapper, closed: the width stays what was stored.
    for (const int width : { 550, 551, 552, 600, 879, 880, 881, 1000, 1234, 1499, 1500 })
    {
        SCOPED_TRACE (width);
        closeEditor();
        storeWidthText (juce::String (width));
        openEditor();

        EXPECT_EQ (editor->getWidth(), width);
        EXPECT_LE (std::abs (editor->getHeight() - width / 1.5), 0.5);
        const auto opened = editor->getBounds();

        // VST3: the wrapper's fit, then the size it hands to the editor.
        const auto fitted = vst3WrapperFit (*editor->getConstrainer(), opened.getWidth(), opened.getHeight());
        EXPECT_EQ (fitted, juce::Point<int> (opened.getWidth(), opened.getHeight()));
        editor->setSize (fitted.x, fitted.y);

        // LV2: the wrapper passes its window's size through the editor's constrainer.
        editor->setBoundsConstrained (editor->getBounds());
        EXPECT_EQ (editor->getBounds(), opened);

        closeEditor();
        EXPECT_EQ (storedWidthText(), juce::String (width));
    }
}
