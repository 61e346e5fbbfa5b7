#include "HostState.h"

#include <climits>
#include <optional>

namespace
{
// What JUCE's value tree state writes: one element of this type per parameter, with these attributes.
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idKey { "id" };
const juce::Identifier valueKey { "value" };

// Our own state holds about 40 elements; far more is not ours.
constexpr int maxElementsInState = 512;

/** Checks the text that getXmlFromBinary would parse before JUCE parses it.
    - Refuses markup our state never holds ("<!": DOCTYPE, whose entities JUCE expands recursively,
      comments, CDATA).
    - Refuses more elements than a state can have, or nesting deeper than any XML the plug-in reads
      (KV::XmlGuard, shared with the preset files: JUCE's parser recurses once per level).
    - Refuses text that does not end with '>': JUCE's parser accepts a root element cut off inside its
      opening or closing tag, which would restore a truncated block as a state without parameters. */
bool isPlausibleStateText (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 8)
        return true; // getXmlFromBinary refuses it anyway

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto length = juce::jmin (sizeInBytes - 8, declaredLength);
    const auto* text = static_cast<const char*> (data) + 8;

    char lastVisible = 0;

    for (int i = 0; i < length && text[i] != 0; ++i)
    {
        if (! juce::CharacterFunctions::isWhitespace (text[i]))
            lastVisible = text[i];

        if (text[i] != '<')
            continue;

        const auto next = i + 1 < length ? text[i + 1] : 0;

        if (next == '!')
            return false;
    }

    // the very text getXmlFromBinary hands to the parser
    return lastVisible == '>'
        && (length <= 0 || KV::XmlGuard::isSafeToParse (juce::String::fromUTF8 (text, length),
                                                        { KV::XmlGuard::maxNestingDepth, maxElementsInState }));
}

/** Reads leading digits as getIntAttribute does, but saturates instead of wrapping (JUCE negates
    INT_MIN for "-2147483648", which is undefined behaviour). */
int readIntAttribute (const juce::XmlElement& xml, juce::StringRef name, int defaultValue)
{
    if (! xml.hasAttribute (name))
        return defaultValue;

    auto p = xml.getStringAttribute (name).getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (negative)
        ++p;

    juce::int64 v = 0;

    for (auto c = p.getAndAdvance(); c >= '0' && c <= '9'; c = p.getAndAdvance())
        v = juce::jmin ((juce::int64) INT_MAX + 1, v * 10 + (c - '0'));

    return (int) juce::jlimit ((juce::int64) INT_MIN, (juce::int64) INT_MAX, negative ? -v : v);
}

/** A stored number narrowed to float; a missing one gives missingValue, a non-finite one
    (a "nan" or "inf" text, or a double beyond float) the parameter's default. */
float readFloatAttribute (const juce::XmlElement& xml, juce::StringRef name, float missingValue, float parameterDefault)
{
    if (! xml.hasAttribute (name))
        return missingValue;

    const auto v = (float) xml.getDoubleAttribute (name);
    return std::isfinite (v) ? v : parameterDefault;
}

void readField (const juce::XmlElement& xml, juce::StringRef name, float& field, float missing, float parameterDefault)
{
    field = readFloatAttribute (xml, name, missing, parameterDefault);
}

void readField (const juce::XmlElement& xml, juce::StringRef name, int& field, int missing, int)
{
    field = readIntAttribute (xml, name, missing);
}

void readField (const juce::XmlElement& xml, juce::StringRef name, bool& field, bool missing, bool)
{
    field = xml.getBoolAttribute (name, missing);
}

void writeField (juce::XmlElement& xml, const juce::Identifier& name, float value) { xml.setAttribute (name, (double) value); }
void writeField (juce::XmlElement& xml, const juce::Identifier& name, int value) { xml.setAttribute (name, value); }
void writeField (juce::XmlElement& xml, const juce::Identifier& name, bool value) { xml.setAttribute (name, value ? 1 : 0); }

juce::String waitingSlotAttribute (const char* parameterID) { return juce::String ("preset_") + parameterID; }

/** Where the parameter with this ID stands in the processor's order; -1 for none of ours. */
int indexOf (const juce::Array<juce::AudioProcessorParameter*>& parameters, const juce::String& id)
{
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* withID = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]); withID != nullptr && withID->paramID == id)
            return i;

    return -1;
}
} // namespace

namespace HostState
{
void write (juce::ValueTree tree, const juce::Array<juce::AudioProcessorParameter*>& parameters,
            const SplitTestingSlots::Saved& saved, const SlotPresets& presets, bool lockDryWet,
            juce::MemoryBlock& destData)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return;

    // Every parameter's value as the save took it: JUCE's copy holds what its tree last heard, and no value
    // at all for a parameter whose value it never heard.
    for (auto* child : xml->getChildWithTagNameIterator (paramType.toString()))
        if (const auto i = indexOf (parameters, child->getStringAttribute (idKey)); juce::isPositiveAndBelow (i, (int) saved.values.size()))
            child->setAttribute (valueKey, (double) saved.values[(size_t) i]);

    // The live slot is the parameters themselves; only the waiting one needs storing.
    SoundFields::forEach ([&xml] (const char* id, const auto& field)
    {
        writeField (*xml, waitingSlotAttribute (id), field);
    }, saved.waiting);

    xml->setAttribute ("presetNameA", presets.nameA);
    xml->setAttribute ("presetNameB", presets.nameB);
    xml->setAttribute ("presetIdA", presets.idA);
    xml->setAttribute ("presetIdB", presets.idB);
    xml->setAttribute ("presetPathA", presets.pathA);
    xml->setAttribute ("presetPathB", presets.pathB);
    xml->setAttribute ("lockDryWet", lockDryWet ? 1 : 0);

    juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

std::optional<Contents> read (const void* data, int sizeInBytes, const juce::String& stateType,
                              const juce::Array<juce::AudioProcessorParameter*>& parameters)
{
    if (data == nullptr || ! isPlausibleStateText (data, sizeInBytes))
        return {};

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (stateType))
        return {};

    Contents contents;

    // The stored value of each parameter, from its element (a repeated ID keeps its last value, as JUCE's
    // own restore does). Unknown IDs and foreign elements are ignored.
    for (const auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute (valueKey))
            continue;

        const auto i = indexOf (parameters, child->getStringAttribute (idKey));
        const auto value = (float) child->getDoubleAttribute (valueKey);

        if (juce::isPositiveAndBelow (i, (int) contents.slots.values.size()))
            contents.slots.values[(size_t) i] = std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
    }

    // A missing "preset_timeMs" has always been read as 0.5, not the parameter's 1.0; stored states rely on it.
    const auto parameterDefaults = SoundFields::defaults();
    auto missingDefaults = parameterDefaults;
    missingDefaults.timeMs = 0.5f;

    SoundFields::forEach ([&xml] (const char* id, auto& field, const auto& missing, const auto& fallback)
    {
        readField (*xml, waitingSlotAttribute (id), field, missing, fallback);
    }, contents.slots.waiting, missingDefaults, parameterDefaults);

    contents.presets.nameA = xml->getStringAttribute ("presetNameA", SlotPreset::initName);
    contents.presets.nameB = xml->getStringAttribute ("presetNameB", SlotPreset::initName);
    contents.presets.idA = readIntAttribute (*xml, "presetIdA", SlotPreset::initNumber);
    contents.presets.idB = readIntAttribute (*xml, "presetIdB", SlotPreset::initNumber);
    contents.presets.pathA = xml->getStringAttribute ("presetPathA");
    contents.presets.pathB = xml->getStringAttribute ("presetPathB");
    contents.lockDryWet = xml->getBoolAttribute ("lockDryWet", false);
    return contents;
}
} // namespace HostState
