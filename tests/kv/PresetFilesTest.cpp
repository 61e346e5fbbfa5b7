// The preset folder, names, and the reading and writing rules of preset files.
#include "KvTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace kvtest;
namespace PF = KV::PresetFiles;

TEST (KvPresetFiles, FolderLiesInTheUsersConfigFolderOnLinux)
{
    ScopedTestHome home;
    EXPECT_EQ (PF::getPresetFolderPath ("Tavrel"), home.dir.getFullPathName() + "/.config/Korvane/Tavrel/Presets");
}

TEST (KvPresetFiles, DisplayNames)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Bass.kvpreset", "Bass" },
        { "Bass.kvpreset.bak", "Bass" },
        { "Vol. 2", "Vol" },
        { "Lead.Synth.kvpreset", "Lead.Synth" },
        { "NoExtension", "NoExtension" },
        { "Two.kvpreset.kvpreset", "Two" },
    };

    for (const auto& [fileName, shown] : cases)
        EXPECT_EQ (PF::getDisplayName (juce::File ("/p").getChildFile (fileName), ".kvpreset"), shown) << fileName;
}

TEST (KvPresetFiles, ExtensionIsAppendedOnlyWhenMissing)
{
    const juce::File folder ("/p/User");
    EXPECT_EQ (PF::withPresetExtension (folder.getChildFile ("Foo"), ".kvpreset"), folder.getChildFile ("Foo.kvpreset"));
    EXPECT_EQ (PF::withPresetExtension (folder.getChildFile ("Foo.bar"), ".kvpreset"), folder.getChildFile ("Foo.bar.kvpreset"));
    EXPECT_EQ (PF::withPresetExtension (folder.getChildFile ("Foo.kvpreset"), ".kvpreset"), folder.getChildFile ("Foo.kvpreset"));
    EXPECT_EQ (PF::withPresetExtension (folder.getChildFile ("Foo.kvpreset.bak"), ".kvpreset"), folder.getChildFile ("Foo.kvpreset.bak"));
    EXPECT_EQ (PF::withPresetExtension (juce::File(), ".kvpreset"), juce::File());
}

TEST (KvPresetFiles, StoredValuesThatAreNotFiniteTakeTheFallback)
{
    const std::pair<const char*, float> cases[] = {
        { "0.25", 0.25f }, { "-1.0", -1.0f }, { "20000.0", 20000.0f }, { "3.0", 3.0f },
        { "nan", 7.0f }, { "NaN", 7.0f }, { "inf", 7.0f }, { "-inf", 7.0f }, { "1e400", 7.0f }, { "-1e400", 7.0f },
        { "1e39", 7.0f }, // finite as a double, not as a float
        { "abc", 0.0f },  // no number reads as 0, as JUCE parses it
    };

    for (const auto& [text, expected] : cases)
    {
        juce::XmlElement xml ("x");
        xml.setAttribute ("preset_feedback", text);
        EXPECT_EQ (PF::readStoredValue (xml, "preset_feedback", 7.0f), expected) << text;
    }

    juce::XmlElement empty ("x");
    EXPECT_EQ (PF::readStoredValue (empty, "preset_feedback", 7.0f), 7.0f);
}

TEST (KvPresetFiles, WrittenFileHasTheFixedTextLayout)
{
    ScopedTestHome home;
    juce::XmlElement xml ("xmlToSave");
    xml.setAttribute ("preset_tape", 0.5);
    xml.setAttribute ("preset_highCut", 20000.0);
    xml.setAttribute ("preset_mode", 3.0);
    xml.setAttribute ("preset_name", "Foo");
    xml.setAttribute ("plugin_version", "1.2.1");

    const auto file = home.dir.getChildFile ("Foo.kvpreset");
    ASSERT_TRUE (PF::writePresetFile (xml, file).wasOk());

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<xmlToSave "));
    EXPECT_TRUE (text.endsWith ("/>\r\n"));
    EXPECT_TRUE (text.contains ("preset_tape=\"0.5\""));
    EXPECT_TRUE (text.contains ("preset_highCut=\"20000.0\""));
    EXPECT_TRUE (text.contains ("preset_mode=\"3.0\""));
    EXPECT_LT (text.indexOf ("preset_tape"), text.indexOf ("preset_name"));
    EXPECT_LT (text.indexOf ("preset_name"), text.indexOf ("plugin_version"));

    // nothing else is left in the folder (no temporary file)
    EXPECT_EQ (home.dir.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
}

TEST (KvPresetFiles, ReplacingNeverWritesIntoTheOldFile)
{
    ScopedTestHome home;
    const auto file = home.dir.getChildFile ("Keep.kvpreset");
    const auto otherName = home.dir.getChildFile ("linked");
    ASSERT_TRUE (file.replaceWithText ("old content"));
    // a second name for the old file's data: writing in place would show through it
    ASSERT_EQ (::link (file.getFullPathName().toRawUTF8(), otherName.getFullPathName().toRawUTF8()), 0);

    juce::XmlElement xml ("xmlToSave");
    xml.setAttribute ("preset_tape", 1.0);
    ASSERT_TRUE (PF::writePresetFile (xml, file).wasOk());

    EXPECT_EQ (otherName.loadFileAsString(), "old content");
    EXPECT_TRUE (file.loadFileAsString().contains ("preset_tape=\"1.0\""));
}

TEST (KvPresetFiles, FailedWritesSayWhyAndLeaveNothingBehind)
{
    ScopedTestHome home;
    juce::XmlElement xml ("xmlToSave");

    const auto intoMissingFolder = PF::writePresetFile (xml, home.dir.getChildFile ("missing/Foo.kvpreset"));
    EXPECT_TRUE (intoMissingFolder.failed());
    EXPECT_TRUE (intoMissingFolder.getErrorMessage().contains ("missing"));

    const auto folderInTheWay = home.dir.getChildFile ("Taken.kvpreset");
    folderInTheWay.getChildFile ("inside").createDirectory();
    EXPECT_TRUE (PF::writePresetFile (xml, folderInTheWay).failed());
    EXPECT_TRUE (folderInTheWay.isDirectory());

    EXPECT_TRUE (home.dir.findChildFiles (juce::File::findFiles, false, "*").isEmpty());
}

TEST (KvPresetFiles, ReadingAcceptsOnlySmallRegularWellFormedFiles)
{
    ScopedTestHome home;
    const auto dir = home.dir;

    const auto good = writePreset (dir.getChildFile ("good.kvpreset"), { { "tape", "0.5" } });
    ASSERT_NE (PF::readPresetFile (good), nullptr);
    EXPECT_EQ (PF::readPresetFile (good)->getStringAttribute ("preset_tape"), "0.5");

    const auto empty = dir.getChildFile ("empty.kvpreset");
    empty.create();
    const auto garbage = dir.getChildFile ("garbage.kvpreset");
    garbage.replaceWithText ("this is not <xml");
    const auto cutOff = dir.getChildFile ("cut.kvpreset");
    cutOff.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<xmlToSave preset_tape=\"0.5\" preset_feedback=");
    const auto cutAfterAttribute = dir.getChildFile ("cut2.kvpreset");
    cutAfterAttribute.replaceWithText ("<xmlToSave preset_tape=\"0.5\"");
    const auto huge = dir.getChildFile ("huge.kvpreset");
    {
        juce::String text ("<xmlToSave preset_tape=\"0.5\" pad=\"");
        text << juce::String::repeatedString ("x", (int) PF::maxPresetFileBytes) << "\"/>";
        huge.replaceWithText (text);
    }
    const auto folder = dir.getChildFile ("folder.kvpreset");
    folder.createDirectory();

    const auto fifo = dir.getChildFile ("fifo.kvpreset");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& file : { empty, garbage, cutOff, cutAfterAttribute, huge, folder, fifo, dir.getChildFile ("gone.kvpreset") })
        EXPECT_EQ (PF::readPresetFile (file), nullptr) << file.getFileName();
}

TEST (KvPresetFiles, ReadingNeverFollowsADocumentTypeToOtherFiles)
{
    ScopedTestHome home;
    const auto secret = home.dir.getChildFile ("secret.dtd");
    secret.replaceWithText ("<!ENTITY leak \"0.75\">");

    const auto file = home.dir.getChildFile ("evil.kvpreset");
    file.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE xmlToSave SYSTEM \"" + secret.getFullPathName()
                          + "\">\n<xmlToSave preset_tape=\"&leak;\"/>");
    EXPECT_EQ (PF::readPresetFile (file), nullptr);

    const auto internal = home.dir.getChildFile ("internal.kvpreset");
    internal.replaceWithText ("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]><xmlToSave preset_tape=\"&a;\"/>");
    EXPECT_EQ (PF::readPresetFile (internal), nullptr);
}

TEST (KvPresetFiles, ScanListsNestedFilesOnceAndSurvivesLinkCycles)
{
    ScopedTestHome home;
    const auto presets = home.presetFolder();
    const auto category = presets.getChildFile ("Bass");

    writePreset (category.getChildFile ("A.kvpreset"), {});
    writePreset (category.getChildFile ("Deep/B.kvpreset"), {});
    writePreset (category.getChildFile ("C.kvpreset.bak"), {});
    category.getChildFile ("notes.txt").replaceWithText ("not a preset");
    writePreset (presets.getChildFile ("Lead/L.kvpreset"), {});

    // links back up the tree: to the category itself, to the preset folder, and a link chain through Deep
    ASSERT_TRUE (category.createSymbolicLink (category.getChildFile ("Deep/up"), true));
    ASSERT_TRUE (presets.createSymbolicLink (category.getChildFile ("root"), true));
    ASSERT_TRUE (category.getChildFile ("root").createSymbolicLink (category.getChildFile ("Deep/again"), true));

    const auto found = PF::findPresetFiles (category, ".kvpreset");

    juce::StringArray names;
    for (const auto& f : found)
        names.add (f.getFileName());

    // sorted by name on Linux; each subfolder's files at the subfolder's place
    EXPECT_EQ (names.joinIntoString (","), "A.kvpreset,C.kvpreset.bak,B.kvpreset");

    const auto categories = PF::findCategoryFolders (presets);
    ASSERT_EQ (categories.size(), 2);
    EXPECT_EQ (categories[0].getFileName(), "Bass");
    EXPECT_EQ (categories[1].getFileName(), "Lead");

    EXPECT_TRUE (PF::findCategoryFolders (presets.getChildFile ("nothing here")).isEmpty());
}
