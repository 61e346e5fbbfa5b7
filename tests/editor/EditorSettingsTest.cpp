// The editor's width in its settings file: where the file lives, what is read and what is written.
#include "EditorTestHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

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

namespace
{
/** What is at a path, without opening it: the kind of entry, a link's target, a file's size and first bytes. */
juce::String describeEntry (const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName().toRawUTF8();

    if (::lstat (path, &info) != 0)
        return "nothing";

    if (S_ISLNK (info.st_mode))
        return "link to " + file.getNativeLinkedTarget();

    if (S_ISFIFO (info.st_mode))
        return "fifo";

    if (S_ISDIR (info.st_mode))
        return "folder";

    juce::FileInputStream in (file);
    return juce::String (info.st_size) + " bytes: " + in.readString().substring (0, 80);
}

/** Replaces whatever is at the path with something else. */
void putInPlace (const juce::File& file, const std::function<bool (const juce::File&)>& make)
{
    file.deleteRecursively();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (make (file)) << file.getFullPathName();
}
} // namespace

TEST_F (EditorTest, ASettingsFileThatCannotBeReadOpensTheDefaultWidthAndIsLeftAsItIs)
{
    // Each of these used to hang the host (a FIFO), run it out of memory (a link to /dev/zero), or take
    // seconds and a gigabyte (a sparse file of 1 GB), as the editor opened; the others were overwritten.
    const auto settingsText = juce::String ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"width\" val=\"1200\"/></PROPERTIES>");

    const std::pair<const char*, std::function<bool (const juce::File&)>> cases[] = {
        { "malformed", [] (const juce::File& f) { return f.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"width\" val"); } },
        { "another document", [] (const juce::File& f) { return f.replaceWithText ("<OTHER><VALUE name=\"width\" val=\"1200\"/></OTHER>"); } },
        { "empty", [] (const juce::File& f) { return f.create().wasOk(); } },
        { "fifo", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; } },
        { "link to /dev/zero", [] (const juce::File& f) { return juce::File ("/dev/zero").createSymbolicLink (f, true); } },
        { "link to nothing", [] (const juce::File& f) { return f.getSiblingFile ("missing").createSymbolicLink (f, true); } },
        { "folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
        { "sparse file of 1 GB", [&settingsText] (const juce::File& f)
          {
              return f.replaceWithText (settingsText) && ::truncate (f.getFullPathName().toRawUTF8(), (off_t) 1 << 30) == 0;
          } },
    };

    const auto file = editorSettingsFile();
    const auto usualLayout = editor->topBarArea; // opened without a settings file

    for (const auto& [name, make] : cases)
    {
        SCOPED_TRACE (name);
        closeEditor();
        putInPlace (file, make);
        const auto before = describeEntry (file);

        openEditor();
        EXPECT_EQ (editor->getWidth(), 880);
        EXPECT_EQ (editor->getHeight(), 587);
        EXPECT_EQ (editor->topBarArea, usualLayout);

        editor->setSize (1000, 667);
        closeEditor();
        EXPECT_EQ (describeEntry (file), before);
    }

    file.deleteRecursively();
}

TEST (EditorSettingsFile, TheAllUsersFileIsAFallbackReadTheSameSafeWay)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("settings", {});
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const juce::ScopeGuard removeFolder { [&] { folder.deleteRecursively(); } };
    const auto user = folder.getChildFile ("user/Tavrel.preferences");
    const auto allUsers = folder.getChildFile ("all/Tavrel.preferences");
    const auto write = [] (const juce::File& f, const juce::String& values)
    {
        return f.getParentDirectory().createDirectory().wasOk()
            && f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>" + values + "</PROPERTIES>\n");
    };

    // nothing yet for the user: the all-users value stands, and the user's file is made at the first change
    ASSERT_TRUE (write (allUsers, "<VALUE name=\"width\" val=\"700\"/>"));
    {
        EditorSettings settings (user, allUsers);
        EXPECT_EQ (settings.getValue ("width"), "700");
        EXPECT_TRUE (settings.setValue ("width", "900"));
        EXPECT_EQ (settings.getValue ("WIDTH"), "900");
    }
    EXPECT_EQ (EditorSettings (user, {}).getValue ("width"), "900");
    EXPECT_TRUE (allUsers.loadFileAsString().contains ("\"700\""));

    // keys are found whatever their case, and keys of others are kept when the width is written
    ASSERT_TRUE (write (user, "<VALUE name=\"Width\" val=\"1000\"/><VALUE name=\"other\" val=\"x\"/>"));
    {
        EditorSettings settings (user, allUsers);
        EXPECT_EQ (settings.getValue ("width"), "1000");
        EXPECT_TRUE (settings.setValue ("width", "1100"));
    }
    {
        EditorSettings settings (user, {});
        EXPECT_EQ (settings.getValue ("width"), "1100");
        EXPECT_EQ (settings.getValue ("other"), "x");
    }

    // an all-users file that cannot be read gives nothing, and takes no time to refuse
    allUsers.deleteFile();
    ASSERT_EQ (::mkfifo (allUsers.getFullPathName().toRawUTF8(), 0600), 0);
    user.deleteFile();
    EXPECT_EQ (EditorSettings (user, allUsers).getValue ("width"), "");
    allUsers.deleteFile();
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (allUsers, true));
    EXPECT_EQ (EditorSettings (user, allUsers).getValue ("width"), "");

    // a user's file that cannot be read still leaves the all-users value, but is never written
    allUsers.deleteFile();
    ASSERT_TRUE (write (allUsers, "<VALUE name=\"width\" val=\"700\"/>"));
    ASSERT_EQ (::mkfifo (user.getFullPathName().toRawUTF8(), 0600), 0);
    {
        EditorSettings settings (user, allUsers);
        EXPECT_FALSE (settings.isUserFileUsable());
        EXPECT_EQ (settings.getValue ("width"), "700");
        EXPECT_FALSE (settings.setValue ("width", "900"));
    }
    EXPECT_EQ (describeEntry (user), "fifo");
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
