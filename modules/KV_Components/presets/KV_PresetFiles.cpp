#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
 #include <cerrno>
 #include <climits>
 #include <cstdlib>
#endif

namespace KV::PresetFiles
{

namespace
{
    constexpr int maxFolderDepth = 32; // bounds any descent the link check cannot see through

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

    juce::Array<juce::File> listFolder (const juce::File& folder, int whatToLookFor)
    {
        auto entries = folder.findChildFiles (whatToLookFor, false, "*", juce::File::FollowSymlinks::no);

       #if JUCE_LINUX || JUCE_BSD
        // Linux file systems list in no order a person would recognise; show names sorted as the other
        // systems' folders do
        std::stable_sort (entries.begin(), entries.end(), [] (const juce::File& a, const juce::File& b)
        {
            return a.getFileName().compareNatural (b.getFileName(), false) < 0;
        });
       #endif

        return entries;
    }

    void collectPresetFiles (const juce::File& folder, const juce::String& extension, int depth,
                             std::set<juce::String>& visitedFolders, juce::Array<juce::File>& result)
    {
        if (depth > maxFolderDepth || ! visitedFolders.insert (getCanonicalPath (folder)).second)
            return;

        for (const auto& entry : listFolder (folder, juce::File::findFilesAndDirectories))
        {
            if (entry.isDirectory())
                collectPresetFiles (entry, extension, depth + 1, visitedFolders, result);
            else if (entry.getFileName().contains (extension))
                result.add (entry);
        }
    }

    /** Reads at most limit + 1 bytes of a regular file; false for anything else or anything bigger. */
    bool readRegularFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& data)
    {
       #if JUCE_WINDOWS
        if (! file.existsAsFile() || file.getSize() > limit)
            return false;

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return false;

        in.readIntoMemoryBlock (data, (ssize_t) limit + 1);
        return (juce::int64) data.getSize() <= limit;
       #else
        // non-blocking open, so a FIFO without a writer cannot hang us before fstat rejects it
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;

        struct stat info {};
        auto ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && (juce::int64) info.st_size <= limit;

        if (ok)
        {
            data.setSize ((size_t) limit + 1);
            size_t total = 0;

            while (total < data.getSize())
            {
                const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n < 0)
                {
                    ok = false;
                    break;
                }

                if (n == 0)
                    break;

                total += (size_t) n;
            }

            data.setSize (total);
            ok = ok && (juce::int64) total <= limit; // the file grew past the limit while we read
        }

        ::close (fd);
        return ok;
       #endif
    }
} // namespace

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

    if (presetExtension.isNotEmpty() && name.endsWith (presetExtension))
        name = name.dropLastCharacters (presetExtension.length());

    return name;
}

juce::Array<juce::File> findCategoryFolders (const juce::File& presetFolder)
{
    if (! presetFolder.isDirectory())
        return {};

    return listFolder (presetFolder, juce::File::findDirectories);
}

juce::Array<juce::File> findPresetFiles (const juce::File& folder, const juce::String& presetExtension)
{
    juce::Array<juce::File> result;

    if (folder.isDirectory())
    {
        std::set<juce::String> visited;
        visited.insert (getCanonicalPath (folder.getParentDirectory())); // a link back to the preset folder
        collectPresetFiles (folder, presetExtension, 0, visited, result);
    }

    return result;
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! readRegularFile (file, maxPresetFileBytes, data) || data.isEmpty())
        return nullptr;

    const auto text = juce::String::createStringFromData (data.getData(), (int) data.getSize()).trim();

    // JUCE's parser takes a file cut off inside its element for a complete element with fewer attributes
    if (! text.startsWithChar ('<') || ! text.endsWithChar ('>'))
        return nullptr;

    // preset files never carry a document type; one could name other files or expand entities without bound
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    return XmlGuard::parse (text);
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

    if (::lstat (path.toRawUTF8(), &info) != 0)
    {
        if (errno == ELOOP)
            return "could not be read: its symbolic links form a loop.";

        return errno == ENOENT || errno == ENOTDIR ? "no longer exists." : "could not be read.";
    }

    if (S_ISLNK (info.st_mode) && ::stat (path.toRawUTF8(), &info) != 0)
    {
        if (errno == ELOOP)
            return "could not be read: its symbolic links form a loop.";

        if (errno == ENOENT || errno == ENOTDIR)
            return "could not be read: it links to a file that does not exist.";
    }

    return "could not be read.";
   #endif
}

juce::Result writePresetFile (const juce::XmlElement& preset, const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " does not exist.");

    if (file.isDirectory())
        return juce::Result::fail (file.getFullPathName() + " is a folder.");

    // a name without the preset extension, so a leftover never shows up as a preset
    const auto temp = folder.getChildFile (".kvsave-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");

    auto status = juce::Result::ok();

    {
        juce::FileOutputStream out (temp);

        if (out.openedOk())
        {
            preset.writeTo (out, juce::XmlElement::TextFormat());
            out.flush();
        }

        status = out.getStatus();
    }

    if (status.failed())
    {
        temp.deleteFile();
        return juce::Result::fail ("Could not write in " + folder.getFullPathName() + ": " + status.getErrorMessage());
    }

    if (! temp.replaceFileIn (file))
    {
        temp.deleteFile();
        return juce::Result::fail ("Could not replace " + file.getFullPathName() + ".");
    }

    return juce::Result::ok();
}

juce::File withPresetExtension (const juce::File& file, const juce::String& presetExtension)
{
    if (file.getFullPathName().isEmpty() || file.getFileName().contains (presetExtension))
        return file;

    return file.getSiblingFile (file.getFileName() + presetExtension);
}

float readStoredValue (const juce::XmlElement& preset, const juce::String& attributeName, float fallback)
{
    if (! preset.hasAttribute (attributeName))
        return fallback;

    const auto value = preset.getDoubleAttribute (attributeName);

    // "nan", "inf" and numbers beyond float's range must never reach a parameter
    if (! std::isfinite (value) || std::abs (value) > (double) std::numeric_limits<float>::max())
        return fallback;

    return (float) value;
}

} // namespace KV::PresetFiles
