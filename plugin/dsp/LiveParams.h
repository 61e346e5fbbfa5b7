#pragma once

#include <JuceHeader.h>

/** The parameter values of one block, read once at its start. */
struct LiveParams
{
    float tape = 0.0f;
    float diffAmt = 0.0f;
    float diffSize = 0.0f;
    float duck = 0.0f;
    float duckAttack = 0.5f;
    float duckRelease = 0.5f;
    float feedback = 0.5f;
    float modAmt = 0.0f;
    float modRate = 0.0f;
    float timeMs = 1.0f;
    float dry = 1.0f;
    float wet = 1.0f;
    float distortion = 0.0f;
    float lowCut = 20.0f;        // Hz, limited to 20 .. sample rate / 2.1
    float highCut = 20000.0f;    // Hz, limited the same way
    float spread = 0.0f;
    float echoOffset = 0.0f;
    float lowCutMix = 0.0f;      // fades the low cut in from 20 to 30 Hz
    float highCutMix = 0.0f;     // fades the high cut out from 18 to 20 kHz
    int syncIndex = 0;           // note value while a sync mode is on: 0 whole bar .. 4 sixteenth
    int mode = 1;
    int distFunction = 1;
    int diffQuality = 8;
    bool fdbFil = false;
    bool postDist = false;
    bool ms = true;
    bool nrm = false;
    bool trip = false;
    bool dot = false;
    bool pipo = false;
    bool mono = false;

    /** Finds each parameter in the tree, by name. Searching by name allocates, so this is done once, before
        the first block; until then every field reads as its default. */
    void bind (juce::AudioProcessorValueTreeState& apvts) noexcept;

    /** Fills the record from the bound parameters. A non-finite value reads as the parameter's default, so
        nothing non-finite reaches a coefficient, an index or the audio. `sampleRate` limits the cut-off
        frequencies. Real-time safe: no allocation, no lock, no search by name. */
    void read (float sampleRate) noexcept;

    /** Whether "Bypass All" is on (read apart: it is not part of the record). */
    bool readBypassAll() noexcept;

    /** Where each parameter's value lives, with the default that replaces a non-finite value. */
    struct Sources
    {
        static constexpr int count = 32;
        static const char* const ids[count];

        /** One parameter. Its value is what the parameter tree gives for it (its own value through its
            range and back), worked out again only when the parameter's own value has moved. */
        struct Source
        {
            enum class Kind { floating, whole, onOff };

            juce::RangedAudioParameter* param = nullptr;
            Kind kind = Kind::floating;
            float lastOwn = 0.0f;
            float value = 0.0f;
        };

        Source sources[count];
        float defaults[count] {};

        void bind (juce::AudioProcessorValueTreeState& apvts) noexcept;
        float read (int index) noexcept;

        /** The value of a parameter that was read elsewhere, or its default if that is not finite. */
        float checked (int index, float value) const noexcept;
    };

    Sources sources;
};
