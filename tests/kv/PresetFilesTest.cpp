// The preset folder, names, and the reading and writing rules of preset files.
#include "KvTestHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace kvtest;
namespace PF = KV::PresetFiles;

// ScopedTestHome gives the test a home directory of its own, so the expected path is that
// directory followed by the fixed .config/Korvane/Tavrel/Presets tail, with the name passed in as
// the last folder but one.
TEST (KvPresetFiles, FolderLiesInTheUsersConfigFolderOnLinux)
{
    ScopedTestHome home;
    EXPECT_EQ (PF::getPresetFolderPath ("Tavrel"), home.dir.getFullPathName() + "/.config/Korvane/Tavrel/Presets");
}

TEST (KvPresetFiles, DisplayNames)
{
    // The table pins the naming rules down by example: a trailing ".bak" goes with the extension,
    // a doubled extension is dropped in full, dots inside a name stay ("Lead.Synth"), and a name
    // without the preset extension still loses its last dot-suffix as an ordinary extension would,
    // so "Vol. 2" shows as "Vol".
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
    // An extension other than the preset one counts as part of the name, so ".kvpreset" is
    // appended after ".bar" rather than replacing it.
    EXPECT_EQ (PF::withPresetExtension (folder.getChildFile ("Foo.bar"), ".kvpreset"), folder.getChildFile ("Foo.bar.kvpreset"));
    EXPECT_EQ (PF::withPresetExtension (folder.getChildFile ("Foo.kvpreset"), ".kvpreset"), folder.getChildFile ("Foo.kvpreset"));
    // A name ending in ".kvpreset.bak" counts as already carrying the extension and comes back
    // unchanged.
    EXPECT_EQ (PF::withPresetExtension (folder.getChildFile ("Foo.kvpreset.bak"), ".kvpreset"), folder.getChildFile ("Foo.kvpreset.bak"));
    // An empty File comes back empty rather than gaining an extension.
    EXPECT_EQ (PF::withPresetExtension (juce::File(), ".kvpreset"), juce::File());
}

TEST (KvPresetFiles, StoredValuesThatAreNotFiniteTakeTheFallback)
{
    // The fallback 7.0 matches no stored text, so each row expecting 7.0 proves the fallback was
    // taken; finite values, a negative one and 20000 among them, come back exactly as written.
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

    // An absent attribute yields the fallback too, the same as a non-finite one.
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
    // The layout is fixed down to the bytes: an XML declaration, CRLF line ends, one blank line,
    // then the childless root element closed as "/>".
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<xmlToSave "));
    EXPECT_TRUE (text.endsWith ("/>\r\n"));
    EXPECT_TRUE (text.contains ("preset_tape=\"0.5\""));
    // Numbers set as doubles are expected with a decimal part even when whole: "20000.0" and
    // "3.0", not "20000" and "3".
    EXPECT_TRUE (text.contains ("preset_highCut=\"20000.0\""));
    EXPECT_TRUE (text.contains ("preset_mode=\"3.0\""));
    // Attributes were added values first, then name, then version; these index checks require the
    // writer to keep that order.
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
    // If the writer opened the existing file and overwrote it, both names would see the new text;
    // the checks below require the new text under "Keep.kvpreset" while the linked name still
    // reads the old content, so the new data must land in a different file that then takes over
    // the name.
    ASSERT_TRUE (PF::writePresetFile (xml, file).wasOk());

    EXPECT_EQ (otherName.loadFileAsString(), "old content");
    EXPECT_TRUE (file.loadFileAsString().contains ("preset_tape=\"1.0\""));
}

TEST (KvPresetFiles, FailedWritesSayWhyAndLeaveNothingBehind)
{
    ScopedTestHome home;
    juce::XmlElement xml ("xmlToSave");

    // Writing into a folder that does not exist must fail, and the message must name the missing
    // part of the path.
    const auto intoMissingFolder = PF::writePresetFile (xml, home.dir.getChildFile ("missing/Foo.kvpreset"));
    EXPECT_TRUE (intoMissingFolder.failed());
    EXPECT_TRUE (intoMissingFolder.getErrorMessage().contains ("missing"));

    const auto folderInTheWay = home.dir.getChildFile ("Taken.kvpreset");
    // Creating a child inside "Taken.kvpreset" makes it a non-empty folder occupying the target
    // name; the write must fail and leave that folder as it was.
    folderInTheWay.getChildFile ("inside").createDirectory();
    EXPECT_TRUE (PF::writePresetFile (xml, folderInTheWay).failed());
    EXPECT_TRUE (folderInTheWay.isDirectory());

    // Only plain files are counted and the search is not recursive, so the folder made above does
    // not count: any file here would be a leftover from a failed write.
    EXPECT_TRUE (home.dir.findChildFiles (juce::File::findFiles, false, "*").isEmpty());
}

TEST (KvPresetFiles, ReadingAcceptsOnlySmallRegularWellFormedFiles)
{
    ScopedTestHome home;
    const auto dir = home.dir;

    // writePreset prefixes each key, so "tape" is read back as the attribute "preset_tape".
    const auto good = writePreset (dir.getChildFile ("good.kvpreset"), { { "tape", "0.5" } });
    ASSERT_NE (PF::readPresetFile (good), nullptr);
    EXPECT_EQ (PF::readPresetFile (good)->getStringAttribute ("preset_tape"), "0.5");

    const auto empty = dir.getChildFile ("empty.kvpreset");
    empty.create();
    const auto garbage = dir.getChildFile ("garbage.kvpreset");
    garbage.replaceWithText ("this is not <xml");
    const auto cutOff = dir.getChildFile ("cut.kvpreset");
    // Text cut off mid-attribute and text cut off before the root is closed are both refused,
    // though the second holds a complete attribute.
    cutOff.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<xmlToSave preset_tape=\"0.5\" preset_feedback=");
    const auto cutAfterAttribute = dir.getChildFile ("cut2.kvpreset");
    cutAfterAttribute.replaceWithText ("<xmlToSave preset_tape=\"0.5\"");
    const auto huge = dir.getChildFile ("huge.kvpreset");
    {
        juce::String text ("<xmlToSave preset_tape=\"0.5\" pad=\"");
        // The padding alone is maxPresetFileBytes long, so the file exceeds the limit by its
        // surrounding markup; the size decides, not the content.
        text << juce::String::repeatedString ("x", (int) PF::maxPresetFileBytes) << "\"/>";
        huge.replaceWithText (text);
    }
    const auto folder = dir.getChildFile ("folder.kvpreset");
    folder.createDirectory();

    const auto fifo = dir.getChildFile ("fifo.kvpreset");
    // A FIFO opened for reading would wait for a writer that never comes; the test expects
    // readPresetFile to return instead of hanging.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    // reading until the end never ends, or takes gigabytes
    const auto zero = dir.getChildFile ("zero.kvpreset");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto sparse = dir.getChildFile ("sparse.kvpreset");
    ASSERT_TRUE (sparse.replaceWithText ("<xmlToSave preset_tape=\"0.5\"/>"));
    // Truncating to 1 << 30 = 1,073,741,824 bytes extends the small file with a hole, so it uses
    // almost no disk space yet reports a size far above the limit.
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), (off_t) 1 << 30), 0);

    // The last entry was never created, so a missing file also reads as nullptr.
    for (const auto& file : { empty, garbage, cutOff, cutAfterAttribute, huge, folder, fifo, zero, sparse, dir.getChildFile ("gone.kvpreset") })
        EXPECT_EQ (PF::readPresetFile (file), nullptr) << file.getFileName();
}

TEST (KvPresetFiles, ReadingNeverFollowsADocumentTypeToOtherFiles)
{
    ScopedTestHome home;
    const auto secret = home.dir.getChildFile ("secret.dtd");
    secret.replaceWithText ("<!ENTITY leak \"0.75\">");

    const auto file = home.dir.getChildFile ("evil.kvpreset");
    // The external DTD named by the DOCTYPE defines "leak"; a reader that followed it would return
    // preset_tape as "0.75" instead of refusing the file.
    file.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE xmlToSave SYSTEM \"" + secret.getFullPathName()
                          + "\">\n<xmlToSave preset_tape=\"&leak;\"/>");
    EXPECT_EQ (PF::readPresetFile (file), nullptr);

    const auto internal = home.dir.getChildFile ("internal.kvpreset");
    // Here the entity is declared inside the file itself, so the refusal cannot hinge on
    // declarations living in another file.
    internal.replaceWithText ("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]><xmlToSave preset_tape=\"&a;\"/>");
    EXPECT_EQ (PF::readPresetFile (internal), nullptr);
}

namespace
{
// Joins file names with commas in the order the scan returned them, so one string comparison
// checks both which files were found and their order.
juce::String namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names.joinIntoString (",");
}
} // namespace

TEST (KvPresetFiles, ScanListsNestedFilesOnceAndSurvivesLinkCycles)
{
    ScopedTestHome home;
    const auto presets = home.presetFolder();
    const auto category = presets.getChildFile ("Bass");

    // The category mixes a preset, a nested preset, a backup and a text file; the expected list
    // keeps the backup and the nested file and drops notes.txt.
    writePreset (category.getChildFile ("A.kvpreset"), {});
    writePreset (category.getChildFile ("Deep/B.kvpreset"), {});
    writePreset (category.getChildFile ("C.kvpreset.bak"), {});
    category.getChildFile ("notes.txt").replaceWithText ("not a preset");
    writePreset (presets.getChildFile ("Lead/L.kvpreset"), {});
    presets.getChildFile ("loose.kvpreset").replaceWithText ("<xmlToSave/>"); // in no category

    // links back up the tree: to the category itself, to the preset folder, and a link chain through Deep
    ASSERT_TRUE (category.createSymbolicLink (category.getChildFile ("Deep/up"), true));
    ASSERT_TRUE (presets.createSymbolicLink (category.getChildFile ("root"), true));
    ASSERT_TRUE (category.getChildFile ("root").createSymbolicLink (category.getChildFile ("Deep/again"), true));

    // All three links point at folders already inside the tree, so following them would list files
    // again or never end; the expectations require each file once and a complete scan.
    const auto scan = PF::scanPresetFolder (presets, ".kvpreset");

    // Only folders become categories: "loose.kvpreset" in the preset folder itself appears nowhere
    // in the result.
    ASSERT_EQ (scan.categories.size(), 2u);
    EXPECT_EQ (scan.categories[0].folder.getFileName(), "Bass");
    EXPECT_EQ (scan.categories[1].folder.getFileName(), "Lead");

    // sorted by name on Linux; each subfolder's files at the subfolder's place
    EXPECT_EQ (namesOf (scan.categories[0].presetFiles), "A.kvpreset,C.kvpreset.bak,B.kvpreset");
    EXPECT_EQ (namesOf (scan.categories[1].presetFiles), "L.kvpreset");
    EXPECT_TRUE (scan.isComplete());

    // A preset folder that does not exist gives an empty category list rather than an error.
    EXPECT_TRUE (PF::scanPresetFolder (presets.getChildFile ("nothing here"), ".kvpreset").categories.empty());
}

TEST (KvPresetFiles, ScanNeverWalksIntoAFolderThatHoldsTheTree)
{
    // A link to "/" (or to any folder above the preset folder) leads back into the tree; following it
    // walked the whole file system on the message thread.
    ScopedTestHome home;
    const auto presets = home.presetFolder();
    writePreset (presets.getChildFile ("Bass/A.kvpreset"), {});
    writePreset (presets.getChildFile ("Bass/Sub/B.kvpreset"), {});
    writePreset (home.dir.getChildFile ("elsewhere/X.kvpreset"), {}); // reachable only through the links
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (presets.getChildFile ("Bass/root"), true));
    ASSERT_TRUE (home.dir.createSymbolicLink (presets.getChildFile ("Bass/Sub/home"), true));
    // A category that is itself a link to "/" is still listed under its own name, but nothing is
    // searched inside it, as the expectations below show.
    ASSERT_TRUE (juce::File ("/").createSymbolicLink (presets.getChildFile ("Everything"), true)); // a category

    // with limits this low, walking any of those links would show as an incomplete scan
    const auto scan = PF::scanPresetFolder (presets, ".kvpreset", { 200, 100, 32 });

    ASSERT_EQ (scan.categories.size(), 2u);
    // Bass lists its own file and Sub's, but nothing from behind either link, so
    // elsewhere/X.kvpreset is absent.
    EXPECT_EQ (namesOf (scan.categories[0].presetFiles), "A.kvpreset,B.kvpreset");
    EXPECT_EQ (scan.categories[1].folder.getFileName(), "Everything");
    EXPECT_TRUE (scan.categories[1].presetFiles.isEmpty());
    EXPECT_TRUE (scan.isComplete()) << scan.whyIncomplete.joinIntoString ("\n");
}

TEST (KvPresetFiles, ScanStopsAtItsLimitsKeepsWhatItFoundAndSaysWhy)
{
    ScopedTestHome home;
    const auto presets = home.presetFolder();

    // a tree of 300 presets outside the preset folder, linked into the category "Big"
    const auto tree = home.dir.getChildFile ("tree");
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (tree.getChildFile ("p" + juce::String (i).paddedLeft ('0', 3) + ".kvpreset").create());

    writePreset (presets.getChildFile ("Alpha/A1.kvpreset"), {});
    writePreset (presets.getChildFile ("Alpha/A2.kvpreset"), {});
    writePreset (presets.getChildFile ("Big/B.kvpreset"), {});
    ASSERT_TRUE (tree.createSymbolicLink (presets.getChildFile ("Big/link"), true));
    writePreset (presets.getChildFile ("Zed/Z.kvpreset"), {});

    struct Case
    {
        // The limits are, in order, entries for the whole search, entries for one category, and
        // depth, as the expected messages show.
        PF::ScanLimits limits;
        size_t bigFound, zedFound;
        const char* why;
    };

    const Case cases[] = {
        // Big's two entries, then 98 of the tree's: the other categories keep all theirs
        { { 1000, 100, 32 }, 99, 1, "The search of \"Big\" stopped after 100 files and folders." },
        // the preset folder's three entries and Alpha's two leave 45 for Big and nothing for Zed
        { { 50, 100, 32 }, 44, 0, "The search of the preset folder stopped after 50 files and folders." },
        // the tree fits
        { { 1000, 400, 32 }, 301, 1, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        const auto scan = PF::scanPresetFolder (presets, ".kvpreset", c.limits);

        ASSERT_EQ (scan.categories.size(), 3u);
        EXPECT_EQ (namesOf (scan.categories[0].presetFiles), "A1.kvpreset,A2.kvpreset");
        // bigFound counts files, not entries: the link is an entry but no file, so the first
        // case's 100 entries give 99 files and the third case's 302 give 301.
        EXPECT_EQ ((size_t) scan.categories[1].presetFiles.size(), c.bigFound);
        EXPECT_EQ (scan.categories[1].presetFiles[0].getFileName(), "B.kvpreset");
        EXPECT_EQ ((size_t) scan.categories[2].presetFiles.size(), c.zedFound);
        EXPECT_EQ (scan.whyIncomplete.joinIntoString ("\n"), c.why);
    }
}

TEST (KvPresetFiles, ScanSkipsFoldersBeyondTheDepthLimitAndSaysSo)
{
    ScopedTestHome home;
    const auto presets = home.presetFolder();
    auto folder = presets.getChildFile ("Deep");

    // Each pass writes one preset and steps one "sub" deeper, so Ln lies n levels below Deep, down
    // to L5.
    for (int level = 0; level <= 5; ++level)
    {
        writePreset (folder.getChildFile ("L" + juce::String (level) + ".kvpreset"), {});
        folder = folder.getChildFile ("sub");
    }

    const auto scan = PF::scanPresetFolder (presets, ".kvpreset", { 1000, 1000, 3 });

    ASSERT_EQ (scan.categories.size(), 1u);
    // With a depth limit of 3, L3 three levels down is still listed while L4 and L5 are not.
    EXPECT_EQ (namesOf (scan.categories[0].presetFiles), "L0.kvpreset,L1.kvpreset,L2.kvpreset,L3.kvpreset");
    EXPECT_EQ (scan.whyIncomplete.joinIntoString ("\n"), "Folders more than 3 levels deep in \"Deep\" were not searched.");
}
