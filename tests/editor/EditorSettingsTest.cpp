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
    EXPECT_EQ (editor->getHeight(), 586);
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
        EXPECT_EQ (editor->getHeight(), (int) (c.width / 1.5));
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
