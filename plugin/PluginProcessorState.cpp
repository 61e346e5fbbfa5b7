// The processor's split-testing slots, randomizer and host state: calls into the slots and the state block.
#include "PluginProcessor.h"

#include "state/HostState.h"
#include "state/Randomizer.h"

void OstinelAudioProcessor::savePresetParams (PresetParams& params)
{
    params = slots.liveSound();
}

void OstinelAudioProcessor::setPresetParams (const PresetParams& params)
{
    // "dry" and "wet" are written too: the dry/wet lock only guards against preset files.
    slots.store (params);
    slots.tell();
}

void OstinelAudioProcessor::setParamValue (const juce::String& parameterID, float value)
{
    auto* param = apvts.getParameter (parameterID);

    if (param == nullptr)
    {
        jassertfalse; // every caller passes one of the plug-in's own IDs
        return;
    }

    // NaN and infinities slip through the range's clamps and would stay in the audio for good.
    if (! std::isfinite (value))
        return;

    // As setValueNotifyingHost does, without opening a change gesture.
    const auto normalised = juce::jlimit (0.0f, 1.0f, param->getNormalisableRange().convertTo0to1 (value));
    param->setValue (normalised);
    param->sendValueChangedMessageToListeners (normalised);
}

void OstinelAudioProcessor::randomizeParameters()
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> values;

    for (const auto& [index, value] : Randomizer::drawSound (random))
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[index]))
            values.emplace_back (param, param->convertTo0to1 (value));

    setParameterValues (values);
}

void OstinelAudioProcessor::setParameterValues (const std::vector<std::pair<juce::RangedAudioParameter*, float>>& normalisedValues)
{
    std::vector<std::pair<int, float>> byIndex;
    byIndex.reserve (normalisedValues.size());

    for (const auto& [param, value] : normalisedValues)
        if (param != nullptr)
            byIndex.emplace_back (param->getParameterIndex(), value);

    slots.store (byIndex);
    slots.tell();
}

void OstinelAudioProcessor::tellChanges()
{
    slots.tell();
}

void OstinelAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // On the message thread, outside any notification, the host is first told what the save holds, so that
    // it reads back what it saved.
    slots.tell();
    const auto saved = slots.save();

    HostState::SlotPresets presets;
    {
        const juce::ScopedLock sl (presetLock);
        presets = { presetNameA, presetNameB, presetIdA, presetIdB, presetPathA, presetPathB };
    }

    HostState::write (apvts.copyState(), getParameters(), saved, presets, lockDryWet, destData);
}

void OstinelAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that is not a state of ours changes nothing.
    const auto contents = HostState::read (data, sizeInBytes, apvts.state.getType().toString(), getParameters());

    if (! contents.has_value())
        return;

    slots.restore (contents->slots);

    {
        const juce::ScopedLock sl (presetLock);
        presetNameA = contents->presets.nameA;
        presetNameB = contents->presets.nameB;
        presetIdA = contents->presets.idA;
        presetIdB = contents->presets.idB;
        presetPathA = contents->presets.pathA;
        presetPathB = contents->presets.pathB;
    }

    lockDryWet = contents->lockDryWet;
}
