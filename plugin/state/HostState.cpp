#include "../PluginProcessor.h"
#include "SoundFields.h"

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
} // namespace

void OstinelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // On the message thread a waiting switch is carried out first, so the host has been told of every value
    // the save holds. Elsewhere the save holds the switches as they were asked for, which is also what plays
    // and what the host is told as soon as the message thread runs.
    applyPendingSlotSwitch();

    // The live slot is the parameters themselves; only the waiting one needs storing. Carrying a switch out
    // and restoring hold the same lock while they write, so the parameters, the live slot and the waiting
    // record are taken as one. A save from inside one of their notifications finds every value written.
    std::unique_ptr<juce::XmlElement> xml;

    {
        const juce::ScopedLock sl (slotLock);

        std::uint64_t token = 0;
        const auto state = slotState.read (token);
        const auto aIsLive = state.liveSlot == slotA;
        auto values = playingValues (state);

        xml = apvts.copyState().createXml();

        if (xml == nullptr)
            return;

        // Every parameter's value as just taken, "a" and "b" naming the live slot: JUCE's copy holds what
        // its tree last heard, and no value at all for a parameter whose value it never heard.
        values[aIndex] = aIsLive ? 1.0f : 0.0f;
        values[bIndex] = aIsLive ? 0.0f : 1.0f;

        for (auto* child : xml->getChildWithTagNameIterator (paramType.toString()))
            if (const auto i = parameterIndex (child->getStringAttribute (idKey)); i >= 0)
                child->setAttribute (valueKey, (double) values[(size_t) i]);

        PresetParams waiting {};
        SoundFields::valuesToRecord (state.waiting, waiting);

        SoundFields::forEach ([&xml] (const char* id, const auto& field)
        {
            writeField (*xml, waitingSlotAttribute (id), field);
        }, waiting);
    }

    {
        const juce::ScopedLock sl (presetLock);
        xml->setAttribute ("presetNameA", presetNameA);
        xml->setAttribute ("presetNameB", presetNameB);
        xml->setAttribute ("presetIdA", presetIdA);
        xml->setAttribute ("presetIdB", presetIdB);
        xml->setAttribute ("presetPathA", presetPathA);
        xml->setAttribute ("presetPathB", presetPathB);
    }

    xml->setAttribute ("lockDryWet", lockDryWet ? 1 : 0);

    copyXmlToBinary (*xml, destData);
}

void OstinelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || ! isPlausibleStateText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    // The stored value of each parameter, from its element (a repeated ID keeps its last value, as JUCE's
    // own restore does). Unknown IDs and foreign elements are ignored; a parameter that is missing or whose
    // value is not a finite number keeps the value it has.
    std::array<std::optional<float>, numParameters> stored;

    for (const auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute (valueKey))
            continue;

        const auto i = parameterIndex (child->getStringAttribute (idKey));
        const auto value = (float) child->getDoubleAttribute (valueKey);

        if (i >= 0)
            stored[(size_t) i] = std::isfinite (value) ? std::optional<float> (value) : std::nullopt;
    }

    // A missing "preset_timeMs" has always been read as 0.5, not the parameter's 1.0; stored states rely on it.
    const auto parameterDefaults = defaultPresetParams();
    auto missingDefaults = parameterDefaults;
    missingDefaults.timeMs = 0.5f;

    PresetParams restored {};
    SoundFields::forEach ([&xml] (const char* id, auto& field, const auto& missing, const auto& fallback)
    {
        readField (*xml, waitingSlotAttribute (id), field, missing, fallback);
    }, restored, missingDefaults, parameterDefaults);

    const WriteScope scope (*this);
    Announcements announcements {};

    {
        const juce::ScopedLock sl (slotLock);

        // What plays now, switches asked for included, is what a parameter left out of the block keeps.
        std::uint64_t token = 0;
        const auto state = slotState.read (token);
        auto values = playingValues (state);

        // The live slot is "a" when the block has it, else the opposite of "b", else the slot live now. No
        // switch runs while the values go in, so the outcome does not depend on the children's order.
        const auto& storedA = stored[aIndex];
        const auto& storedB = stored[bIndex];
        const auto aIsLive = storedA.has_value() ? *storedA != 0.0f
                           : storedB.has_value() ? *storedB == 0.0f
                                                 : state.liveSlot == slotA;

        for (size_t i = 0; i < values.size(); ++i)
            if (stored[i].has_value())
                values[i] = *stored[i];

        (aIsLive ? presetParamsB : presetParamsA) = restored;

        // Every parameter is left at exactly the value restored, and the host hears of each.
        announcements = setParametersQuietly (values, aIsLive, Tell::all);

        // The block says which slot is live: a switch asked for before it is done with. Writes marked before
        // now belong to the state replaced.
        SlotState settled;
        settled.epoch = requestEpoch.fetch_add (1) + 1;
        settled.liveSlot = aIsLive ? slotA : slotB;
        SoundFields::recordToValues (restored, settled.waiting);
        slotState.replace (settled);
    }

    announce (announcements);

    {
        const juce::ScopedLock sl (presetLock);
        presetNameA = xml->getStringAttribute ("presetNameA", "-init-");
        presetNameB = xml->getStringAttribute ("presetNameB", "-init-");
        presetIdA = readIntAttribute (*xml, "presetIdA", 1);
        presetIdB = readIntAttribute (*xml, "presetIdB", 1);
        presetPathA = xml->getStringAttribute ("presetPathA");
        presetPathB = xml->getStringAttribute ("presetPathB");
    }

    lockDryWet = xml->getBoolAttribute ("lockDryWet", false);
}
