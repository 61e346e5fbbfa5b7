#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
 #include <cerrno>
#endif

namespace KV::XmlFiles
{

namespace
{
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

std::unique_ptr<juce::XmlElement> read (const juce::File& file, juce::int64 maxBytes)
{
    juce::MemoryBlock data;

    if (! readRegularFile (file, maxBytes, data) || data.isEmpty())
        return nullptr;

    const auto text = juce::String::createStringFromData (data.getData(), (int) data.getSize()).trim();

    // JUCE's parser takes a file cut off inside its element for a complete element with fewer attributes
    if (! text.startsWithChar ('<') || ! text.endsWithChar ('>'))
        return nullptr;

    // our files never carry a document type; one could name other files or expand entities without bound
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    return XmlGuard::parse (text);
}

juce::Result write (const juce::XmlElement& element, const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory())
        return juce::Result::fail ("The folder " + folder.getFullPathName() + " does not exist.");

    if (file.isDirectory())
        return juce::Result::fail (file.getFullPathName() + " is a folder.");

    // a name without any of our extensions, so a leftover is never taken for one of our files
    const auto temp = folder.getChildFile (".kvsave-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");

    auto status = juce::Result::ok();

    {
        juce::FileOutputStream out (temp);

        if (out.openedOk())
        {
            element.writeTo (out, juce::XmlElement::TextFormat());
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

} // namespace KV::XmlFiles
