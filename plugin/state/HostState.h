#pragma once

#include <JuceHeader.h>

#include "SlotPreset.h"
#include "SplitTestingSlots.h"

#include <optional>

/** The host's state block: JUCE's binary XML holding the parameter tree, with one element per parameter,
    and on its root the record of the slot that is not live ("preset_" and the parameter ID), each slot's
    preset name, number and path, and the dry/wet lock. */
namespace HostState
{
/** Each slot's preset, as its preset browser keeps it. */
struct SlotPresets
{
    juce::String nameA { SlotPreset::initName }, nameB { SlotPreset::initName };
    int idA = SlotPreset::initNumber, idB = SlotPreset::initNumber;
    juce::String pathA, pathB;
};

/** Everything a state block holds besides the tree's own layout. */
struct Contents
{
    SplitTestingSlots::Restored slots;
    SlotPresets presets;
    bool lockDryWet = false;
};

/** Writes the state block. tree is a copy of the parameter tree; every parameter's element is given the
    value the save holds (parameters in the processor's order). */
void write (juce::ValueTree tree, const juce::Array<juce::AudioProcessorParameter*>& parameters,
            const SplitTestingSlots::Saved& saved, const SlotPresets& presets, bool lockDryWet,
            juce::MemoryBlock& destData);

/** Reads a state block written by write(), or by any earlier version. Nothing for a block that is not a
    state of this plug-in: too short, another marker, text that is not our XML, another root tag (compared
    without regard to case). A parameter whose element is missing, or whose value is not a finite number,
    is left out; missing root attributes take their defaults. */
std::optional<Contents> read (const void* data, int sizeInBytes, const juce::String& stateType,
                              const juce::Array<juce::AudioProcessorParameter*>& parameters);
} // namespace HostState
