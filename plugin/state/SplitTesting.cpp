#include "../PluginProcessor.h"
#include "SoundFields.h"

namespace
{
/** Sets a parameter from a value in its own units and notifies the host and the tree, as
    setValueNotifyingHost does, without opening a change gesture.

    Runs on the audio thread when the host automates "a" or "b", so it builds no strings and allocates
    nothing; the notification cost is JUCE's own. */
void setPlainValueNotifyingHost (juce::RangedAudioParameter& param, float value)
{
    // NaN and infinities slip through the range's clamps and would stay in the audio for good.
    if (! std::isfinite (value))
        return;

    const auto normalised = juce::jlimit (0.0f, 1.0f, param.getNormalisableRange().convertTo0to1 (value));
    param.setValue (normalised);
    param.sendValueChangedMessageToListeners (normalised);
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

void OstinelAudioProcessor::setSwitch (juce::RangedAudioParameter& param, bool on)
{
    const auto value = on ? 1.0f : 0.0f;

    if (param.getValue() != value)
        setPlainValueNotifyingHost (param, value);
}

void OstinelAudioProcessor::publishWaitingSlot() noexcept
{
    const bool aIsLive = isAActive;
    waitingSlot.store ({ aIsLive ? presetParamsB : presetParamsA, aIsLive });
}

void OstinelAudioProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID == "a" || parameterID == "b")
    {
        if (restoringState)
            return;

        // "a" and "b" are one switch between two slots: either one on, or the other one off, chooses a
        // slot. Only a change of slot swaps the records, so choosing the live slot again loses nothing.
        const auto isA = parameterID == "a";
        const auto on = newValue != 0.0f;
        const auto toA = isA == on;

        const bool switching = toA != isAActive;

        if (switching)
        {
            // Odd while the slots change, so that a state save taken meanwhile is taken again.
            slotSwitches.fetch_add (1, std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_release);

            // The live values belong to the slot being left.
            savePresetParams (toA ? presetParamsB : presetParamsA);
            setPresetParams (toA ? presetParamsA : presetParamsB);
            needsRepaint = true;
            isAActive = toA;
            publishWaitingSlot();
        }

        // The other side always ends opposite, with or without an editor to keep the pair exclusive.
        // Only the other one is set: this one's listeners are still being told of its new value.
        setSwitch (isA ? bParam : aParam, ! on);

        if (switching)
            slotSwitches.fetch_add (1, std::memory_order_release);
    }
    else if (parameterID == "mode")
    {
        currentMode = (int) newValue;
        needsRepaint = true;
    }
}
