#pragma once

namespace KV::PresetFiles
{

/** How much of the disk one scan of the preset folder may look at. The scan runs on the message thread,
    and a linked folder can lead anywhere (a whole disk, /proc), so every file and folder listed counts. */
struct ScanLimits
{
    int maxEntries = 20000;            // in the whole preset folder
    int maxEntriesPerCategory = 10000; // so that one runaway category leaves the others their presets
    int maxDepth = 32;                 // folder levels below a category
};

/** A category folder and the preset files found below it, in listing order. */
struct Category
{
    juce::File folder;
    juce::Array<juce::File> presetFiles;
};

struct PresetScan
{
    std::vector<Category> categories;

    /** Why files may be missing, one sentence per reason; empty when the scan looked at everything. */
    juce::StringArray whyIncomplete;

    bool isComplete() const noexcept   { return whyIncomplete.isEmpty(); }
};

/** Lists the category folders (the preset folder's direct subfolders) and, below each, every file at any
    depth whose name contains the extension, in listing order, each subfolder's files at the subfolder's
    place. Linked folders are followed, but none twice and none that holds the folder the link is in
    (it leads back into the tree: a link to "/" would walk the whole disk). The limits end the search
    early; what was found until then is kept. */
PresetScan scanPresetFolder (const juce::File& presetFolder, const juce::String& presetExtension,
                             const ScanLimits& limits = {});

} // namespace KV::PresetFiles
