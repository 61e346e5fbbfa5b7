// The preset browser over folders too large to list in full, and stepping over many unreadable files.
#include "PresetBrowserTestHelpers.h"

#include <sys/inotify.h>
#include <unistd.h>

using namespace kvtest;

namespace
{
/** Counts how often a folder is opened for listing, through the kernel's own file events. */
class FolderOpenCounter
{
public:
    explicit FolderOpenCounter (const juce::File& folder)
        : fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0)
            // closings too: the kernel merges an event into an unread identical one just before it
            watch = ::inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_OPEN | IN_CLOSE_NOWRITE);
    }

    ~FolderOpenCounter()
    {
        if (fd >= 0)
            ::close (fd);
    }

    bool isWatching() const { return fd >= 0 && watch >= 0; }

    /** The openings of the folder itself (not of the files in it) since the last call. */
    int takeCount()
    {
        alignas (inotify_event) char buffer[64 * 1024];
        int count = 0;

        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));

            if (n <= 0)
                return count;

            for (auto* p = buffer; p < buffer + n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);

                if ((event->mask & IN_OPEN) != 0 && (event->mask & IN_ISDIR) != 0 && event->len == 0)
                    ++count;

                p += sizeof (inotify_event) + event->len;
            }
        }
    }

private:
    int fd = -1;
    int watch = -1;
};
} // namespace

TEST_F (KvPresetBrowser, AFolderTooLargeToListEndsTheMenuWithAnItemThatSaysWhy)
{
    // A category links to a tree larger than the scan may look at (a link to a whole disk does the same).
    const auto tree = home.dir.getChildFile ("tree");
    ASSERT_TRUE (tree.createDirectory());
    const KV::PresetFiles::ScanLimits limits;

    for (int i = 0; i < limits.maxEntriesPerCategory + 50; ++i)
        ASSERT_TRUE (tree.getChildFile ("f" + juce::String (i) + ".txt").create());

    addPreset ("Alpha/A.kvpreset", { { "feedback", "0.1" } });
    addPreset ("Big/B.kvpreset", { { "feedback", "0.2" } });
    ASSERT_TRUE (tree.createSymbolicLink (presets().getChildFile ("Big/link"), true));
    addPreset ("Zed/Z.kvpreset", { { "feedback", "0.3" } });
    auto& b = makeBrowser();

    // what was found is listed, the other categories in full, and one item says that presets are missing
    EXPECT_EQ (describeMenu(), "1:-init- [Alpha: 2:A] [Big: 3:B] [User: ] [Zed: 4:Z] -1:Not all presets listed...");

    choose (2);
    set ("tape", 0.4f);
    choose (KV::PresetSelector::notAllListedId);

    ASSERT_EQ (prompts->errors.size(), 1);
    EXPECT_EQ (prompts->errors[0], "Not all presets listed: The search of \"Big\" stopped after 10000 files and folders.");
    EXPECT_EQ (loads, 1); // nothing was loaded or reset
    EXPECT_EQ (presetId, 2);
    EXPECT_NEAR (param ("tape"), 0.4f, 1e-6f);
    EXPECT_EQ (b.presetBox.getSelectedId(), 0);
    EXPECT_EQ (b.presetBox.getTextWhenNothingSelected(), "A");

    // the item is no preset: the arrows wrap round the three presets
    b.selectPreviousPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 2; }));
    EXPECT_EQ (presetName, "Z");
    b.selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 3; }));
    EXPECT_EQ (presetName, "A");

    // once the tree is gone the menu is complete again
    ASSERT_TRUE (presets().getChildFile ("Big/link").deleteFile());
    b.updatePresetsList();
    EXPECT_EQ (describeMenu(), "1:-init- [Alpha: 2:A] [Big: 3:B] [User: ] [Zed: 4:Z]");
}

TEST_F (KvPresetBrowser, ASteppingPastManyUnreadableFilesListsTheFolderOnce)
{
    addPreset ("Set/Alpha.kvpreset", { { "feedback", "0.1" } });

    for (int i = 0; i < 40; ++i)
        presets().getChildFile ("Set/Broken" + juce::String (i).paddedLeft ('0', 2) + ".kvpreset").replaceWithText ("<broken");

    addPreset ("Set/Zulu.kvpreset", { { "feedback", "0.3" } });
    auto& b = makeBrowser();
    choose (2);
    ASSERT_EQ (presetName, "Alpha");

    FolderOpenCounter opens (presets().getChildFile ("Set"));
    ASSERT_TRUE (opens.isWatching());

    b.selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 2; }));
    EXPECT_EQ (presetName, "Zulu");
    EXPECT_EQ (presetId, 43);
    EXPECT_EQ (opens.takeCount(), 1);

    // the message names the first few and counts the rest
    ASSERT_EQ (prompts->errors.size(), 1);
    const auto lines = juce::StringArray::fromLines (prompts->errors[0]);
    ASSERT_EQ (lines.size(), 11);
    EXPECT_EQ (lines[0], "Preset not loaded: \"Broken00\" could not be read.");
    EXPECT_EQ (lines[9], "\"Broken09\" could not be read.");
    EXPECT_EQ (lines[10], "... and 30 more.");

    // back over all of them, and round once when nothing else can be read: still one listing per step
    b.selectPreviousPreset();
    ASSERT_TRUE (pumpUntil ([&] { return loads == 3; }));
    EXPECT_EQ (presetName, "Alpha");
    EXPECT_EQ (opens.takeCount(), 1);

    presets().getChildFile ("Set/Zulu.kvpreset").replaceWithText ("<broken");
    b.selectNextPreset();
    ASSERT_TRUE (pumpUntil ([&] { return prompts->errors.size() == 3; }));
    EXPECT_EQ (loads, 3);
    EXPECT_EQ (presetName, "Alpha");
    EXPECT_EQ (opens.takeCount(), 1);
    EXPECT_TRUE (prompts->errors[2].endsWith ("... and 31 more."));
}
