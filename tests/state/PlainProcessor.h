#pragma once

#include "BareProcessor.h"

/** The least a plug-in with a parameter tree has: one parameter, saved and restored the way JUCE's own
    examples do. What it survives, any plug-in gets away with. */
struct PlainProcessor : BareProcessor
{
    PlainProcessor()
        : BareProcessor (stereoEffect()),
          tree (*this, nullptr, "Params",
                { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "feedback", 1 }, "Feedback",
                                                               juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f) })
    {
    }

    const juce::String getName() const override { return "Plain"; }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        if (const auto xml = tree.copyState().createXml())
            copyXmlToBinary (*xml, destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        if (const auto xml = getXmlFromBinary (data, sizeInBytes); xml != nullptr && xml->hasTagName (tree.state.getType()))
            tree.replaceState (juce::ValueTree::fromXml (*xml));
    }

    juce::AudioProcessorValueTreeState tree;
};
