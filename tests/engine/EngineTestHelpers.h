#pragma once

#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "TestHelpers.h"

#include <cmath>
#include <utility>
#include <vector>

namespace tavrel::test
{
/** Parameters by ID, with values in their own units. */
using Settings = std::vector<std::pair<const char*, float>>;

/** A processor driven like a host would: its own play head, parameters through the tree, blocks of
    audio in place. */
struct EngineRig
{
    explicit EngineRig (double rate = 44100.0, int channels = 2)
        : sampleRate (rate), numChannels (channels)
    {
        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            processor.setBusesLayout (mono);
        }

        processor.setPlayHead (&playHead);
        playHead.info.setBpm (120.0);
        playHead.info.setTimeInSamples (0);
        playHead.info.setIsPlaying (false);
        processor.prepareToPlay (rate, 512);
    }

    ~EngineRig() { processor.setPlayHead (nullptr); }

    /** Sets a parameter from a value in its own units, as a host would. */
    void set (const char* id, float value) { setParameter (processor.apvts, id, value); }

    /** Puts the engine in a mode with the settings given, as a host would, and lets every ramp settle. */
    void setUpMode (int mode, const Settings& settings)
    {
        set ("mode", static_cast<float> (mode));

        for (const auto& [id, value] : settings)
            set (id, value);

        settle();
    }

    /** Chooses a tempo-synchronised note value: kind "nrm", "trip" or "dot", index 0 (bar) .. 4 (1/16). */
    void setSync (const char* kind, int index)
    {
        set ("ms", 0.0f);
        set ("nrm", 0.0f);
        set ("trip", 0.0f);
        set ("dot", 0.0f);
        set (kind, 1.0f);
        const auto* indexId = juce::String (kind) == "nrm" ? "timeNrm" : (juce::String (kind) == "trip" ? "timeTrip" : "timeDot");
        set (indexId, static_cast<float> (index));
    }

    /** Processes one block in place. */
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    /** Processes `numSamples` of silence in one block; long blocks settle every ramp exactly. */
    juce::AudioBuffer<float> silence (int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        buffer.clear();
        process (buffer);
        return buffer;
    }

    /** Renders a left and right input in blocks of `blockSize` and returns the output. */
    juce::AudioBuffer<float> render (const std::vector<float>& left, const std::vector<float>& right, int blockSize = 512)
    {
        const auto length = static_cast<int> (left.size());
        juce::AudioBuffer<float> out (numChannels, length);

        for (int i = 0; i < length; ++i)
        {
            out.setSample (0, i, left[static_cast<size_t> (i)]);

            if (numChannels > 1)
                out.setSample (1, i, right[static_cast<size_t> (i)]);
        }

        for (int start = 0; start < length; start += blockSize)
        {
            const auto n = std::min (blockSize, length - start);
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), numChannels, start, n);
            process (block);
        }

        return out;
    }

    /** A settling pass of silence longer than every ramp (0.3 s), then one more so that the values
        fixed at block start (feedback gains) follow the settled ramps. */
    void settle()
    {
        silence (static_cast<int> (sampleRate * 0.5));
        silence (64);
    }

    Delay& delay() { return processor.delay; }

    double sampleRate;
    int numChannels;
    TestPlayHead playHead;
    OstinelAudioProcessor processor;
};

inline std::vector<float> impulse (int length, float height = 0.5f, int at = 0)
{
    std::vector<float> v (static_cast<size_t> (length), 0.0f);
    v[static_cast<size_t> (at)] = height;
    return v;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}
} // namespace tavrel::test
