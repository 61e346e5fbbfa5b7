/*
 * Helpers for single preset files: where the preset folder lies on each platform, the name a file
 * shows under, reading and writing through XmlFiles, explaining why a read failed, and reading one
 * stored number. The POSIX headers serve the lstat and stat checks outside Windows.
 */
#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <cerrno>
#endif

namespace KV::PresetFiles
{

juce::String getPresetFolderPath (const juce::String& pluginName)
{
   #if JUCE_MAC
    const auto base = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getFullPathName();
    return base + "/Application Support/Korvane/" + pluginName + "/Presets";
   #elif JUCE_WINDOWS
    const auto base = juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory).getFullPathName();
    return base + "/Korvane/" + pluginName + "/Presets";
   #else
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
    return base + "/Korvane/" + pluginName + "/Presets";
   #endif
}

juce::String getDisplayName (const juce::File& file, const juce::String& presetExtension)
{
    auto name = file.getFileNameWithoutExtension();

    // Only one trailing copy of the extension is dropped.
    if (presetExtension.isNotEmpty() && name.endsWith (presetExtension))
        name = name.dropLastCharacters (presetExtension.length());

    return name;
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    return XmlFiles::read (file, maxPresetFileBytes);
}

juce::String describeReadFailure (const juce::File& file)
{
   #if JUCE_WINDOWS
    return file.exists() ? "could not be read." : "no longer exists.";
   #else
    // stat follows links, lstat looks at the name itself: a name that is there, but whose link leads
    // nowhere, is not a file that "no longer exists"
    const auto path = file.getFullPathName();
    struct stat info {};

    // A failing lstat means the name itself could not be looked at; ENOENT or ENOTDIR means
    // nothing is at that path.
    if (::lstat (path.toRawUTF8(), &info) != 0)
    {
        if (errno == ELOOP)
            return "could not be read: its symbolic links form a loop.";

        return errno == ENOENT || errno == ENOTDIR ? "no longer exists." : "could not be read.";
    }

    // stat runs only for a link, so the errno read below comes from that second call.
    if (S_ISLNK (info.st_mode) && ::stat (path.toRawUTF8(), &info) != 0)
    {
        if (errno == ELOOP)
            return "could not be read: its symbolic links form a loop.";

        if (errno == ENOENT || errno == ENOTDIR)
            return "could not be read: it links to a file that does not exist.";
    }

    // Also reached when the name or its target exists but reading failed for another reason, such
    // as the size limit.
    return "could not be read.";
   #endif
}

juce::Result writePresetFile (const juce::XmlElement& preset, const juce::File& file)
{
    return XmlFiles::write (preset, file);
}

juce::File withPresetExtension (const juce::File& file, const juce::String& presetExtension)
{
    // Uses contains, not endsWith, so a name holding the extension anywhere, such as
    // "Bass.kvpreset.bak", is left as it is; an empty path is returned unchanged.
    if (file.getFullPathName().isEmpty() || file.getFileName().contains (presetExtension))
        return file;

    return file.getSiblingFile (file.getFileName() + presetExtension);
}

float readStoredValue (const juce::XmlElement& preset, const juce::String& attributeName, float fallback)
{
    if (! preset.hasAttribute (attributeName))
        return fallback;

    // The text is parsed as a double, so a value such as 1e300 is caught below instead of
    // overflowing the float cast.
    const auto value = preset.getDoubleAttribute (attributeName);

    // "nan", "inf" and numbers beyond float's range must never reach a parameter
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return fallback;

    return (float) value;
}

} // namespace KV::PresetFiles
