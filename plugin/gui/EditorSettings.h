#pragma once

#include <JuceHeader.h>

/** The editor's settings file, in the form juce::PropertiesFile stores as XML: the user's file, with the
    all-users file of the same name as a read-only fallback for keys the user's file lacks.

    JUCE's own classes open and parse these files as they are constructed, whatever they are: a FIFO there
    hangs the host and a link to /dev/zero exhausts its memory. Here both files go through the same safe
    read as preset files. A file that is there but cannot be read as settings (not a regular file, too
    large, not a settings document) gives no values and is never written, so it stays as it was. */
class EditorSettings
{
public:
    /** Reads both files now; nothing is read later. */
    EditorSettings (const juce::File& userFile, const juce::File& allUsersFile);

    /** The value stored under key (case ignored) in the user's file, else in the all-users file, else empty. */
    juce::String getValue (const juce::String& key) const;

    /** Stores the value and, when the stored text changed (or an earlier write failed), writes the user's
        file at once, making its folder if needed. Nothing is written while the user's file is unusable;
        false then, or when the write failed. */
    bool setValue (const juce::String& key, const juce::String& value);

    /** False when the user's file is there but could not be read as settings. */
    bool isUserFileUsable() const noexcept   { return userFileUsable; }

private:
    /** Loads a file into values; false when something is there that is no settings file. */
    static bool load (const juce::File& file, juce::PropertySet& values);

    juce::File userFile;
    juce::PropertySet userValues { true }, allUsersValues { true };
    bool userFileUsable = false;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE (EditorSettings)
};
