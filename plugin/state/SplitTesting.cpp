#include "../PluginProcessor.h"
#include "SoundFields.h"

#include <cstring>

namespace
{
/** Sets a parameter from a value in its own units and notifies the host and the tree, as
    setValueNotifyingHost does, without opening a change gesture. */
void setPlainValueNotifyingHost (juce::RangedAudioParameter& param, float value)
{
    // NaN and infinities slip through the range's clamps and would stay in the audio for good.
    if (! std::isfinite (value))
        return;

    const auto normalised = juce::jlimit (0.0f, 1.0f, param.getNormalisableRange().convertTo0to1 (value));
    param.setValue (normalised);
    param.sendValueChangedMessageToListeners (normalised);
}

/** The processor writing its own parameters on this thread, if any: the changes it makes are its own
    doing, not requests or writes of the host's. */
thread_local const OstinelAudioProcessor* writingOnThisThread = nullptr;

constexpr std::uint64_t writeCountStep = std::uint64_t (1) << 32;

std::uint64_t packWrite (std::uint32_t epoch, float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return (std::uint64_t (epoch) << 32) | bits;
}

float writtenValue (std::uint64_t word) noexcept
{
    const auto bits = std::uint32_t (word);
    float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** Whether a write marked with this word came at or after the request of the given epoch (epochs wrap). */
bool writtenSince (std::uint64_t word, std::uint32_t epoch) noexcept
{
    return std::int32_t (std::uint32_t (word >> 32) - epoch) >= 0;
}
} // namespace

void OstinelAudioProcessor::savePresetParams (PresetParams& params)
{
    SoundFields::forEach ([this] (const char* id, auto& field)
    {
        // The IDs are literals, so the look-up compares strings without building any.
        if (auto* raw = apvts.getRawParameterValue (id))
            SoundFields::fromFloat (field, raw->load());
    }, params);
}

void OstinelAudioProcessor::setPresetParams (const PresetParams& params)
{
    // "dry" and "wet" are written too: the dry/wet lock only guards against preset files.
    SoundFields::forEach ([this] (const char* id, const auto& field)
    {
        if (auto* param = apvts.getParameter (id))
            setPlainValueNotifyingHost (*param, SoundFields::toFloat (field));
    }, params);
}

void OstinelAudioProcessor::setParamValue (const juce::String& parameterID, float value)
{
    auto* param = apvts.getParameter (parameterID);

    if (param == nullptr)
    {
        jassertfalse; // every caller passes one of the plug-in's own IDs
        return;
    }

    setPlainValueNotifyingHost (*param, value);
}

void OstinelAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    // "a" and "b" are heard by parameterWritten, which hears every write of them.
    if (parameterID == "mode")
    {
        currentMode = (int) newValue;
        needsRepaint = true;
    }
}

void OstinelAudioProcessor::parameterWritten (int index, float normalisedValue) noexcept
{
    if (writingOnThisThread == this || ! juce::isPositiveAndBelow (index, numParameters))
        return;

    const auto value = parameters[(size_t) index]->convertFrom0to1 (normalisedValue);

    if (index < numSound)
        noteSoundWrite (index, value);
    else if (index == (int) aIndex || index == (int) bIndex)
        requestSlot ((index == (int) aIndex) == (value != 0.0f) ? slotA : slotB);
}

void OstinelAudioProcessor::noteSoundWrite (int index, float value) noexcept
{
    auto& word = lastWrites[(size_t) index];
    auto epoch = requestEpoch.load();

    // Marked again if a request began meanwhile, so a write is never older than a request that missed it.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        word.store (packWrite (epoch, value));
        const auto now = requestEpoch.load();

        if (now == epoch)
            break;

        epoch = now;
    }
}

void OstinelAudioProcessor::requestSlot (int slot) noexcept
{
    // "a" and "b" are one switch between two slots: either one on, or the other one off, chooses a slot.
    // JUCE holds the parameter's lock here, so nothing is announced: the switch is made in the slot state
    // at once, and the parameters follow on the message thread. Another thread's request or a carry-out may
    // publish between the read and the publish; then this one is made again on top of it. Each try is
    // short and takes no lock.
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        std::uint64_t token = 0;
        SlotState current;

        if (! slotState.tryRead (current, token))
            continue;

        // Choosing the live slot again loses nothing.
        if (current.liveSlot == slot)
            return;

        SlotState next;
        // Raised before the sound is taken: a write marked with an older epoch is in the sound taken.
        next.epoch = requestEpoch.fetch_add (1) + 1;
        next.liveSlot = slot;
        next.switching = true;
        next.live = current.waiting;
        next.waiting = soundOf (current);

        if (slotState.publish (next, token))
        {
            // "a" and "b" say so at once, told to no one yet (that waits for the message thread), so that
            // the host setting the other one again is heard as a change.
            parameters[aIndex]->setValue (slot == slotA ? 1.0f : 0.0f);
            parameters[bIndex]->setValue (slot == slotA ? 0.0f : 1.0f);
            return;
        }
    }
}

OstinelAudioProcessor::Sound OstinelAudioProcessor::soundOf (const SlotState& state) const noexcept
{
    Sound sound {};

    for (size_t i = 0; i < sound.size(); ++i)
    {
        if (! state.switching)
        {
            sound[i] = parameters[i]->convertFrom0to1 (parameters[i]->getValue());
            continue;
        }

        const auto word = lastWrites[i].load();
        sound[i] = writtenSince (word, state.epoch) ? writtenValue (word) : state.live[i];
    }

    return sound;
}

OstinelAudioProcessor::PlainValues OstinelAudioProcessor::playingValues (const SlotState& state) const
{
    auto values = currentValues();

    if (state.switching)
    {
        const auto sound = soundOf (state);
        std::copy (sound.begin(), sound.end(), values.begin());
    }

    return values;
}

OstinelAudioProcessor::WriteScope::WriteScope (OstinelAudioProcessor& p)
    : processor (p), previousWriter (writingOnThisThread)
{
    writingOnThisThread = &processor;
    processor.parameterWrites.fetch_add (writeCountStep + 1);
}

OstinelAudioProcessor::WriteScope::~WriteScope()
{
    processor.parameterWrites.fetch_add (writeCountStep - 1);
    writingOnThisThread = previousWriter;
}

void OstinelAudioProcessor::applyPendingSlotSwitch()
{
    // Only the message thread tells the host of the switch's changes in a way every wrapper passes on. Called
    // again from inside the announcements of a write under way on this thread, that one finishes first.
    if (writingOnThisThread == this || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    {
        std::uint64_t token = 0;
        const auto state = slotState.read (token);
        const auto aIsLive = state.liveSlot == slotA;

        const auto told = [this] (size_t i, bool on)
        {
            return parameters[i]->getValue() == (on ? 1.0f : 0.0f) && treeValues[i]->load() == (on ? 1.0f : 0.0f);
        };

        if (! state.switching && isAActive == aIsLive && told (aIndex, aIsLive) && told (bIndex, ! aIsLive))
            return;
    }

    const WriteScope scope (*this);
    Announcements announcements {};

    {
        const juce::ScopedLock sl (slotLock);

        std::uint64_t token = 0;
        const auto state = slotState.read (token);
        std::array<std::uint64_t, numSound> writesTaken {};

        for (size_t i = 0; i < writesTaken.size(); ++i)
            writesTaken[i] = lastWrites[i].load();

        const auto values = playingValues (state);

        if (state.switching)
            SoundFields::valuesToRecord (state.waiting, state.liveSlot == slotA ? presetParamsB : presetParamsA);

        // A switch tells the host of every sound value, as setting each one would.
        announcements = setParametersQuietly (values, state.liveSlot == slotA,
                                              state.switching ? Tell::sound : Tell::changed);

        if (state.switching)
        {
            auto settled = state;
            settled.switching = false;

            // A request made meanwhile was made on top of the sound just set, and stays for the next call.
            slotState.publish (settled, token);

            // A write that landed while the values went in is the live slot's: it stays.
            for (size_t i = 0; i < writesTaken.size(); ++i)
            {
                const auto word = lastWrites[i].load();

                if (word != writesTaken[i] && writtenSince (word, state.epoch))
                {
                    auto& param = *parameters[i];
                    const auto normalised = juce::jlimit (0.0f, 1.0f, param.convertTo0to1 (writtenValue (word)));

                    if (std::isfinite (normalised))
                        param.setValue (normalised);
                }
            }
        }
    }

    announce (announcements);
}

int OstinelAudioProcessor::parameterIndex (const juce::String& id) const noexcept
{
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i]->paramID == id)
            return (int) i;

    return -1;
}

OstinelAudioProcessor::PlainValues OstinelAudioProcessor::currentValues() const
{
    // From the parameters themselves, which a write sets before anyone hears of the change.
    PlainValues values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = parameters[i]->convertFrom0to1 (parameters[i]->getValue());

    return values;
}

OstinelAudioProcessor::Announcements OstinelAudioProcessor::setParametersQuietly (const PlainValues& values,
                                                                                bool aIsLive, Tell tell)
{
    const auto alwaysTold = tell == Tell::all ? parameters.size() : tell == Tell::sound ? (size_t) numSound : 0;
    Announcements announcements {};

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto value = values[i];

        if (i == aIndex || i == bIndex)
            value = (i == aIndex) == aIsLive ? 1.0f : 0.0f;

        announcements[i] = i < alwaysTold;

        // A value that cannot be stored leaves the parameter as it is.
        if (! std::isfinite (value))
            continue;

        auto& param = *parameters[i];
        const auto normalised = juce::jlimit (0.0f, 1.0f, param.convertTo0to1 (value));

        if (param.getValue() != normalised)
        {
            param.setValue (normalised);
            announcements[i] = true;
        }

        // Also a value set without telling anyone, which the tree and the engine have not heard of yet.
        if (treeValues[i]->load() != param.convertFrom0to1 (normalised))
            announcements[i] = true;
    }

    if (isAActive != aIsLive)
        needsRepaint = true;

    isAActive = aIsLive;
    return announcements;
}

void OstinelAudioProcessor::announce (const Announcements& which)
{
    // Each with the value it holds now: a later write may have set it again meanwhile.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (which[i])
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
}

void OstinelAudioProcessor::readLiveParams() noexcept
{
    const auto writes = parameterWrites.load (std::memory_order_acquire);

    if ((writes & 0xffffffffu) != 0)
        return;

    std::uint64_t token = 0;
    SlotState state;

    if (! slotState.tryRead (state, token))
        return;

    auto next = liveParams;

    if (state.switching)
    {
        const auto sound = soundOf (state);
        next.read (sampleRate, sound.data());
    }
    else
    {
        next.read (sampleRate);
    }

    // Taken only if no write began or ended meanwhile, so a block never mixes two slots' values.
    std::atomic_thread_fence (std::memory_order_acquire);

    if (parameterWrites.load (std::memory_order_relaxed) == writes)
        liveParams = next;
}

void OstinelAudioProcessor::timerCallback()
{
    applyPendingSlotSwitch();
}
