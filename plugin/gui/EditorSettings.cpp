#include "EditorSettings.h"

namespace
{
    // the names juce::PropertiesFile uses in its XML files
    constexpr const char* fileTag = "PROPERTIES";
    constexpr const char* valueTag = "VALUE";
    constexpr const char* nameAttribute = "name";
    constexpr const char* valueAttribute = "val";
}

EditorSettings::EditorSettings (const juce::File& user, const juce::File& allUsers)
    : userFile (user)
{
    userFileUsable = load (userFile, userValues);
    load (allUsers, allUsersValues);
    userValues.setFallbackPropertySet (&allUsersValues);
}

bool EditorSettings::load (const juce::File& file, juce::PropertySet& values)
{
    if (auto xml = KV::XmlFiles::read (file); xml != nullptr && xml->hasTagName (fileTag))
    {
        // as juce::PropertiesFile reads them: a value is its "val" text, or the XML element it holds
        for (auto* e : xml->getChildWithTagNameIterator (valueTag))
        {
            const auto name = e->getStringAttribute (nameAttribute);

            if (name.isNotEmpty())
                values.getAllProperties().set (name, e->getFirstChildElement() != nullptr
                                                         ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                         : e->getStringAttribute (valueAttribute));
        }

        return true;
    }

    // Nothing by that name at all (not even a link to nothing) is a file still to be made; anything
    // else is left alone.
    return ! file.exists() && ! file.isSymbolicLink();
}

juce::String EditorSettings::getValue (const juce::String& key) const
{
    return userValues.getValue (key);
}

bool EditorSettings::setValue (const juce::String& key, const juce::String& value)
{
    if (! userFileUsable)
        return false;

    if (! userValues.containsKey (key) || userValues.getValue (key) != value)
    {
        userValues.setValue (key, value);
        needsWriting = true;
    }

    // a write that failed is tried again at the next call
    if (! needsWriting)
        return true;

    if (userFile == juce::File() || userFile.getParentDirectory().createDirectory().failed())
        return false;

    needsWriting = KV::XmlFiles::write (*userValues.createXml (fileTag), userFile).failed();
    return ! needsWriting;
}
