#pragma once

namespace KV::PresetFiles
{

/** Files larger than this are not preset files; reading stops there. */
inline constexpr juce::int64 maxPresetFileBytes = XmlFiles::maxFileBytes;

/** Path text of a plug-in's preset folder, ".../Korvane/<pluginName>/Presets".

    Windows: below the common application-data folder; macOS: below "/Library/Application Support".
    Linux: below the user's application-data folder (~/.config), because the all-users folder there (/opt)
    cannot be written by a normal user, so no preset could ever be saved.
*/
juce::String getPresetFolderPath (const juce::String& pluginName);

/** A preset's (or category's) shown name: the file name without extension, and without the preset extension
    if that still ends the name, so "Bass.kvpreset.bak" shows as "Bass". */
juce::String getDisplayName (const juce::File& file, const juce::String& presetExtension);

/** Reads and parses a preset file with XmlFiles::read; nullptr for anything that is not a small, regular,
    well-formed XML file. */
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

/** Why readPresetFile gave nothing, as the end of a sentence that names the file: "no longer exists." when
    nothing goes by that name any more, otherwise "could not be read." with the cause where the file
    system tells it (symbolic links in a loop, a link to a file that does not exist). */
juce::String describeReadFailure (const juce::File& file);

/** Writes the element as a preset file with XmlFiles::write, so an existing preset is never left
    half-written. */
juce::Result writePresetFile (const juce::XmlElement& preset, const juce::File& file);

/** The file with the preset extension appended, unless its name already contains it. */
juce::File withPresetExtension (const juce::File& file, const juce::String& presetExtension);

/** The number stored under an attribute, or fallback when the attribute is missing or its number is not
    finite (as a float). Text that is no number reads as 0, as JUCE parses it. */
float readStoredValue (const juce::XmlElement& preset, const juce::String& attributeName, float fallback);

} // namespace KV::PresetFiles
