#if ! JUCE_WINDOWS
 #include <dirent.h>
 #include <sys/stat.h>
 #include <climits>
 #include <cstdlib>
 #include <cstring>
#endif

namespace KV::PresetFiles
{

namespace
{
    juce::String getCanonicalPath (const juce::File& folder)
    {
       #if JUCE_WINDOWS
        return folder.getLinkedTarget().getFullPathName();
       #else
        char resolved[PATH_MAX] = {};
        if (::realpath (folder.getFullPathName().toRawUTF8(), resolved) != nullptr)
            return juce::String::fromUTF8 (resolved);
        return folder.getFullPathName();
       #endif
    }

    /** Whether the folder at path lies inside (or is) the folder at outerPath; both canonical. */
    bool isSameOrInside (const juce::String& path, const juce::String& outerPath)
    {
        return path == outerPath || juce::File (path).isAChildOf (juce::File (outerPath));
    }

    struct Entry
    {
        juce::String name;
        bool isFolder = false;
        bool isLink = false; // its real path has to be looked up
    };

    /** The folder's entries, each of which takes one from budget; complete is false when the budget ran
        out before the folder did. The listing is read one entry at a time, so a folder of a million
        entries costs no more than the budget. */
    std::vector<Entry> listFolder (const juce::File& folder, int& budget, bool& complete)
    {
        std::vector<Entry> entries;
        complete = true;

       #if JUCE_WINDOWS
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories,
                                                               juce::File::FollowSymlinks::no))
        {
            if (budget <= 0)
            {
                complete = false;
                break;
            }

            --budget;
            entries.push_back ({ entry.getFile().getFileName(), entry.isDirectory(), true });
        }
       #else
        // The listing says what most entries are: only links (and entries of file systems that do not say)
        // cost a look at the file itself, where JUCE's iterator looks at every entry twice.
        const auto folderPath = folder.getFullPathName() + "/";
        auto* dir = ::opendir (folderPath.toRawUTF8());

        if (dir == nullptr)
            return entries;

        while (const auto* e = ::readdir (dir))
        {
            if (std::strcmp (e->d_name, ".") == 0 || std::strcmp (e->d_name, "..") == 0)
                continue;

            if (budget <= 0)
            {
                complete = false;
                break;
            }

            --budget;
            Entry entry { juce::String::fromUTF8 (e->d_name) };

            if (e->d_type == DT_DIR)
            {
                entry.isFolder = true;
            }
            else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN)
            {
                struct stat info {};
                entry.isFolder = ::stat ((folderPath + entry.name).toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
                entry.isLink = true;
            }

            entries.push_back (std::move (entry));
        }

        ::closedir (dir);
       #endif

       #if JUCE_LINUX || JUCE_BSD
        // Linux file systems list in no order a person would recognise; show names sorted as the other
        // systems' folders do
        std::stable_sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
        {
            return a.name.compareNatural (b.name, false) < 0;
        });
       #endif

        return entries;
    }

    /** One category's search. */
    struct Walk
    {
        const juce::String& extension;
        int maxDepth;
        int budget;
        std::set<juce::String> visited; // canonical paths of the folders searched
        juce::Array<juce::File>& found;
        bool ranOutOfEntries = false;
        bool wentTooDeep = false;
    };

    void collect (Walk& walk, const juce::File& folder, const juce::String& path, int depth)
    {
        bool complete = true;

        for (const auto& entry : listFolder (folder, walk.budget, complete))
        {
            if (! entry.isFolder)
            {
                if (entry.name.contains (walk.extension))
                    walk.found.add (folder.getChildFile (entry.name));

                continue;
            }

            const auto subFolder = folder.getChildFile (entry.name);

            // A plain subfolder's real path follows from ours. A link to a folder that holds this one
            // leads back into the tree; a folder seen before was reached through another link.
            const auto subPath = entry.isLink ? getCanonicalPath (subFolder)
                                              : juce::File (path).getChildFile (entry.name).getFullPathName();

            if ((entry.isLink && isSameOrInside (path, subPath)) || ! walk.visited.insert (subPath).second)
                continue;

            if (depth >= walk.maxDepth)
            {
                walk.wentTooDeep = true;
                continue;
            }

            collect (walk, subFolder, subPath, depth + 1);
        }

        if (! complete)
            walk.ranOutOfEntries = true;
    }
} // namespace

PresetScan scanPresetFolder (const juce::File& presetFolder, const juce::String& presetExtension, const ScanLimits& limits)
{
    PresetScan scan;

    if (! presetFolder.isDirectory())
        return scan;

    const auto wholeFolderReason = "The search of the preset folder stopped after " + juce::String (limits.maxEntries)
                                 + " files and folders.";

    auto budget = limits.maxEntries;
    bool complete = true;
    const auto entries = listFolder (presetFolder, budget, complete);

    if (! complete)
        scan.whyIncomplete.add (wholeFolderReason);

    const auto presetFolderPath = getCanonicalPath (presetFolder);

    for (const auto& entry : entries)
    {
        if (! entry.isFolder)
            continue;

        const auto folder = presetFolder.getChildFile (entry.name);
        scan.categories.push_back ({ folder, {} });
        auto& category = scan.categories.back();

        const auto categoryBudget = juce::jmin (limits.maxEntriesPerCategory, budget);
        Walk walk { presetExtension, limits.maxDepth, categoryBudget, {}, category.presetFiles };
        const auto path = getCanonicalPath (folder);
        walk.visited.insert (presetFolderPath); // a link back to the preset folder
        walk.visited.insert (path);

        // a category that is a link to a folder holding the preset folder would lead back into it
        if (! isSameOrInside (presetFolderPath, path))
            collect (walk, folder, path, 0);

        budget -= categoryBudget - walk.budget;

        const auto title = "\"" + getDisplayName (folder, presetExtension) + "\"";

        if (walk.ranOutOfEntries)
        {
            if (categoryBudget == limits.maxEntriesPerCategory)
                scan.whyIncomplete.add ("The search of " + title + " stopped after " + juce::String (categoryBudget)
                                        + " files and folders.");
            else
                scan.whyIncomplete.addIfNotAlreadyThere (wholeFolderReason);
        }

        if (walk.wentTooDeep)
            scan.whyIncomplete.add ("Folders more than " + juce::String (limits.maxDepth) + " levels deep in " + title
                                    + " were not searched.");
    }

    return scan;
}

} // namespace KV::PresetFiles
