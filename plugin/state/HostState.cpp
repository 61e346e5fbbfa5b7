#include "../PluginProcessor.h"
#include "SoundFields.h"

#include <climits>
#include <optional>
#include <thread>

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
    // The live slot is the parameters themselves; only the waiting one needs storing. An automated switch
    // may be changing both on the audio thread right now: they are taken together, again if it did.
    // A switch takes microseconds; one that never seems to end is this very thread's (a host saving from
    // inside a parameter notification), so after a while the save takes what it finds.
    std::unique_ptr<juce::XmlElement> xml;
    WaitingSlot waiting {};
    const auto giveUpAt = juce::Time::getMillisecondCounter() + 200;

    for (;;)
    {
        const auto switchesBefore = slotSwitches.load (std::memory_order_acquire);
        const auto outOfTime = juce::Time::getMillisecondCounter() > giveUpAt;

        if ((switchesBefore & 1u) == 0 || outOfTime)
        {
            xml = apvts.copyState().createXml();
            waiting = waitingSlot.load();

            std::atomic_thread_fence (std::memory_order_acquire);

            if (slotSwitches.load (std::memory_order_relaxed) == switchesBefore || outOfTime)
                break;
        }

        std::this_thread::yield();
    }

    if (xml == nullptr)
        return;

    // "a" and "b" as the slots stood when the record was taken: the host may have set one of them an
    // instant before the switch that follows it began.
    for (auto* child : xml->getChildWithTagNameIterator (paramType.toString()))
    {
        const auto& id = child->getStringAttribute (idKey);

        if (id == "a" || id == "b")
        {
            const auto on = (id == "a") == waiting.aIsLive;

            if ((child->getDoubleAttribute (valueKey) != 0.0) != on)
                child->setAttribute (valueKey, on ? 1.0 : 0.0);
        }
    }

    SoundFields::forEach ([&xml] (const char* id, const auto& field)
    {
        writeField (*xml, waitingSlotAttribute (id), field);
    }, waiting.record);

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

    // The tree is rebuilt from the stored parameter elements alone: unknown IDs, foreign attributes and
    // non-finite values are left out, so a parameter whose stored value is "nan" or "inf" takes its
    // default, as one missing from the state does. A repeated ID keeps its last value, as JUCE's own
    // restore does.
    juce::ValueTree tree (apvts.state.getType());

    for (const auto* child : xml->getChildIterator())
    {
        const auto& id = child->getStringAttribute (idKey);

        if (apvts.getParameter (id) == nullptr)
            continue;

        juce::ValueTree param (paramType);
        param.setProperty (idKey, id, nullptr);

        if (child->hasAttribute (valueKey))
        {
            const auto value = (float) child->getDoubleAttribute (valueKey);

            if (std::isfinite (value))
                param.setProperty (valueKey, value, nullptr);
        }

        const auto existing = tree.getChildWithProperty (idKey, id);

        if (existing.isValid())
            tree.removeChild (existing, nullptr);

        tree.appendChild (param, nullptr);
    }

    // The live slot is "a" when the block has it, else the opposite of "b", else the slot live now. The
    // restore then sets the pair to match, and no switch runs while the values go in, so the outcome does
    // not depend on the children's order: the sound parameters take their stored values whatever the order,
    // and the waiting record is filled from the attributes below.
    const auto storedSwitch = [&tree] (const char* id) -> std::optional<bool>
    {
        const auto child = tree.getChildWithProperty (idKey, id);

        if (! child.isValid() || ! child.hasProperty (valueKey))
            return std::nullopt;

        return (float) child.getProperty (valueKey) != 0.0f;
    };

    const auto storedA = storedSwitch ("a");
    const auto storedB = storedSwitch ("b");
    const auto aIsLive = storedA.has_value() ? *storedA : storedB.has_value() ? ! *storedB : isAActive.load();

    for (const auto& [id, on] : { std::pair { "a", aIsLive }, std::pair { "b", ! aIsLive } })
    {
        auto child = tree.getChildWithProperty (idKey, id);

        if (! child.isValid())
        {
            child = juce::ValueTree (paramType);
            child.setProperty (idKey, id, nullptr);
            tree.appendChild (child, nullptr);
        }

        child.setProperty (valueKey, on ? 1.0f : 0.0f, nullptr);
    }

    restoringState = true;
    apvts.replaceState (tree);

    // JUCE skips a parameter whose rounded value already equals the stored one, and tells the host nothing
    // of it: a switch that held a stray 0.52 (here or in the host's own copy) would stay at 0.52 for the
    // host. Every parameter is left at exactly the value restored, and the host hears of each.
    for (auto* param : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (apvts.getRawParameterValue (ranged->paramID)->load()));

    if (isAActive != aIsLive)
        needsRepaint = true;

    isAActive = aIsLive;
    restoringState = false;

    // A missing "preset_timeMs" has always been read as 0.5, not the parameter's 1.0; stored states rely on it.
    const auto parameterDefaults = defaultPresetParams();
    auto missingDefaults = parameterDefaults;
    missingDefaults.timeMs = 0.5f;

    PresetParams restored {};
    SoundFields::forEach ([&xml] (const char* id, auto& field, const auto& missing, const auto& fallback)
    {
        readField (*xml, waitingSlotAttribute (id), field, missing, fallback);
    }, restored, missingDefaults, parameterDefaults);

    (aIsLive ? presetParamsB : presetParamsA) = restored;
    publishWaitingSlot();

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
