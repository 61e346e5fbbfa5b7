#include "../PluginProcessor.h"
#include "SoundFields.h"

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

/** The processor writing its own parameters on this thread, if any: the changes of "a" and "b" it makes
    are its own doing, not requests. */
thread_local const OstinelAudioProcessor* writingOnThisThread = nullptr;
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
    if (parameterID == "a" || parameterID == "b")
    {
        if (writingOnThisThread == this)
            return;

        // "a" and "b" are one switch between two slots: either one on, or the other one off, chooses a
        // slot. The choice is only recorded here; applyPendingSlotSwitch carries it out.
        const auto toA = (parameterID == "a") == (newValue != 0.0f);
        requestedSlot.store (toA ? slotA : slotB, std::memory_order_release);
    }
    else if (parameterID == "mode")
    {
        currentMode = (int) newValue;
        needsRepaint = true;
    }
}

namespace
{
constexpr std::uint64_t writeCountStep = std::uint64_t (1) << 32;
} // namespace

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
    // Called again from inside the announcements of a write under way on this thread: that one finishes.
    if (writingOnThisThread == this || requestedSlot.load (std::memory_order_acquire) == noSlot)
        return;

    const WriteScope scope (*this);
    Announcements announcements {};

    {
        const juce::ScopedLock sl (slotLock);
        auto target = requestedSlot.load (std::memory_order_acquire);

        if (target == noSlot)
            return;

        const auto toA = target == slotA;
        auto values = currentValues();
        const auto switching = toA != isAActive;

        if (switching)
        {
            // The live values belong to the slot being left; only a change of slot swaps the records, so
            // choosing the live slot again loses nothing.
            SoundFields::valuesToRecord (values, toA ? presetParamsB : presetParamsA);
            SoundFields::recordToValues (toA ? presetParamsA : presetParamsB, values);
        }

        // A switch tells the host of every sound value, as setting each one would.
        announcements = setParametersQuietly (values, toA, switching ? Tell::sound : Tell::changed);

        // A request made meanwhile stays for the next call.
        requestedSlot.compare_exchange_strong (target, noSlot, std::memory_order_acq_rel);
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
    const auto alwaysTold = tell == Tell::all ? parameters.size() : tell == Tell::sound ? waitingSound.size() : 0;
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
    publishWaitingSound();
    return announcements;
}

void OstinelAudioProcessor::announce (const Announcements& which)
{
    // Each with the value it holds now: a later write may have set it again meanwhile.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (which[i])
            parameters[i]->sendValueChangedMessageToListeners (parameters[i]->getValue());
}

void OstinelAudioProcessor::publishWaitingSound() noexcept
{
    std::array<float, 31> waiting {};
    SoundFields::recordToValues (isAActive ? presetParamsB : presetParamsA, waiting);

    for (size_t i = 0; i < waitingSound.size(); ++i)
        waitingSound[i].store (waiting[i], std::memory_order_relaxed);
}

void OstinelAudioProcessor::readLiveParams() noexcept
{
    const auto writes = parameterWrites.load (std::memory_order_acquire);

    if ((writes & 0xffffffffu) != 0)
        return;

    std::array<float, 31> chosen;
    const float* slotSound = nullptr;
    const auto target = requestedSlot.load (std::memory_order_acquire);

    if (target != noSlot && (target == slotA) != isAActive.load (std::memory_order_relaxed))
    {
        for (size_t i = 0; i < chosen.size(); ++i)
            chosen[i] = waitingSound[i].load (std::memory_order_relaxed);

        slotSound = chosen.data();
    }

    auto next = liveParams;
    next.read (sampleRate, slotSound);

    // Taken only if no write began or ended meanwhile, so a block never mixes two slots' values.
    std::atomic_thread_fence (std::memory_order_acquire);

    if (parameterWrites.load (std::memory_order_relaxed) == writes)
        liveParams = next;
}

void OstinelAudioProcessor::timerCallback()
{
    applyPendingSlotSwitch();
}
