#pragma once

#include <JuceHeader.h>

#include "../params/ParameterTable.h"

/** The parameter values of one block, read once at its start. Until the first block, each holds its
    parameter's default. */
struct LiveParams
{
    float tape = floatDefault (Parameters::tape);
    float diffAmt = floatDefault (Parameters::diffAmt);
    float diffSize = floatDefault (Parameters::diffSize);
    float duck = floatDefault (Parameters::duck);
    float duckAttack = floatDefault (Parameters::duckAttack);
    float duckRelease = floatDefault (Parameters::duckRelease);
    float feedback = floatDefault (Parameters::feedback);
    float modAmt = floatDefault (Parameters::modAmt);
    float modRate = floatDefault (Parameters::modRate);
    float timeMs = floatDefault (Parameters::timeMs);
    float dry = floatDefault (Parameters::dry);
    float wet = floatDefault (Parameters::wet);
    float distortion = floatDefault (Parameters::distortion);
    float lowCut = floatDefault (Parameters::lowCut);   // Hz, limited to the range's bottom .. sample rate / 2.1
    float highCut = floatDefault (Parameters::highCut); // Hz, limited the same way
    float spread = floatDefault (Parameters::spread);
    float echoOffset = floatDefault (Parameters::echoOffset);
    float lowCutMix = 0.0f;      // fades the low cut in from the bottom of its range to lowCutFullFrom
    float highCutMix = 0.0f;     // fades the high cut out from highCutFullUpTo to the top of its range
    int syncIndex = 0;           // note value while a sync mode is on: 0 whole bar .. 4 sixteenth
    int mode = wholeDefault (Parameters::mode);
    int distFunction = wholeDefault (Parameters::distFunction);
    int diffQuality = wholeDefault (Parameters::diffQuality);
    bool fdbFil = onDefault (Parameters::fdbFil);
    bool postDist = onDefault (Parameters::postDist);
    bool ms = onDefault (Parameters::ms);
    bool nrm = onDefault (Parameters::nrm);
    bool trip = onDefault (Parameters::trip);
    bool dot = onDefault (Parameters::dot);
    bool pipo = onDefault (Parameters::pipo);
    bool mono = onDefault (Parameters::mono);

    /** Where the cut filters blend in fully: at their range's own ends they are out of the signal, so that
        their defaults leave it untouched. */
    static constexpr float lowCutFullFrom = 30.0f;    // Hz
    static constexpr float highCutFullUpTo = 18000.0f; // Hz

    /** Finds each parameter in the tree, by name. Searching by name allocates, so this is done once, before
        the first block; until then every field reads as its default. */
    void bind (juce::AudioProcessorValueTreeState& apvts) noexcept;

    /** Fills the record from the bound parameters. A non-finite value reads as the parameter's default, so
        nothing non-finite reaches a coefficient, an index or the audio. `sampleRate` limits the cut-off
        frequencies. Real-time safe: no allocation, no lock, no search by name. */
    void read (float sampleRate) noexcept;

    /** Whether "Bypass All" is on (read apart: it is not part of the record). */
    bool readBypassAll() noexcept;

    /** Where each parameter's value lives, with the default that replaces a non-finite value; by the
        parameter's place in the parameter table. */
    struct Sources
    {
        static constexpr int count = Parameters::count;

        /** One parameter. Its value is what the parameter tree gives for it (its own value through its
            range and back), worked out again only when the parameter's own value has moved, and from that
            one read of it. */
        struct Source
        {
            juce::RangedAudioParameter* param = nullptr;
            Parameters::Kind kind = Parameters::Kind::floating; // the table's: which class param is
            float lastOwn = 0.0f;
            float value = 0.0f;
        };

        Source sources[count];
        float defaults[count] {};

        /** Called right after the read of a parameter whose value has moved, with its index: for tests that
            write the parameter at that moment. Null otherwise. */
        void (*afterRead) (void* context, int index) = nullptr;
        void* afterReadContext = nullptr;

        void bind (juce::AudioProcessorValueTreeState& apvts) noexcept;
        float read (int index) noexcept;

        /** The value of a parameter that was read elsewhere, or its default if that is not finite. */
        float checked (int index, float value) const noexcept;
    };

    Sources sources;

private:
    static constexpr float floatDefault (int index) noexcept { return Parameters::defaultOf (index); }
    static constexpr int wholeDefault (int index) noexcept { return (int) Parameters::defaultOf (index); }
    static constexpr bool onDefault (int index) noexcept { return Parameters::defaultOf (index) != 0.0f; }
};
