#pragma once

#include <JuceHeader.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "dsp/Modulation.h"

/**
    Up to eight modulated Schroeder all-pass stages in series, smearing each echo into a wash.

    The stage delays are fixed shares of the engine's delay time x size, so the diffuser follows the
    echo; the used stages always add up to delay time x size whatever the stage count. The engine
    values it reads (amount, size, delay time, modulation factor) are owned by the engine and read
    through pointers every sample. Only reset() allocates.
*/
struct Diffusion
{
    static constexpr int maxStages = 8;

    /** Per-channel stage constants: share of delay time x size, LFO rate (Hz) and LFO depth. */
    struct StageTables
    {
        std::array<float, maxStages> timeFractions;
        std::array<float, maxStages> lfoRates;
        std::array<float, maxStages> lfoDepths;
    };

    Diffusion() = default;

    /** Binds to a channel and to the engine's values; rebuilds all stages silent with their LFOs at 0. */
    void reset (float newSampleRate,
                int newChannel,
                const float* newDelayTime,
                const float* newAmount,
                const float* newSize,
                const float* newModFactor);

    /** Chooses how many stages run (limited to 1..8) and spreads the unused stages' share over them. */
    void setStageCount (int count) noexcept;

    /** Starts the 3 ms glide from the previous output toward the new signal. */
    void startFade() noexcept
    {
        fading = true;
        fadePosition = 0.0f;
    }

    /** Silences every stage line in O(1); LFOs, fade and counts are untouched. */
    void flush() noexcept
    {
        for (auto& line : lines)
            line.flush();
    }

    /** One sample: runs the cascade when on, then the glide. */
    float process (float input, bool on) noexcept
    {
        const auto x = on ? processAPFCascaded (input, 0) : input;

        if (fading)
        {
            if (fadePosition + fadeStep > 1.0f)
            {
                lastOutput = x;
                fading = false;
                return x;
            }

            const auto out = fadePosition * x + (1.0f - fadePosition) * lastOutput;
            lastOutput = out;
            fadePosition += fadeStep;
            return out;
        }

        lastOutput = x;
        return x;
    }

    /** A stage's delay in samples for its LFO depth, its share of delay time x size (`fraction`, with
        the unused stages' share added), LFO value l, size s, delay time d and modulation factor m. */
    static float stageDelayOf (float depth, float fraction, float l, float s, float d, float m) noexcept
    {
        return (depth * l * s + 1.0f) * (fraction * d * s) * m;
    }

    /** The engine's values a cascade reads each sample. */
    struct EngineValues
    {
        float amount, size, delayTime, modFactor;
    };

    /** Runs one sample through stages firstStage .. stageCount - 1 and returns the last output, with
        the engine's values read through the pointers. */
    float processAPFCascaded (float input, int firstStage) noexcept
    {
        // No stages, and no engine values to read, exist before the first reset.
        if (lines.empty())
            return input;

        return processAPFCascaded (input, firstStage, { *amount, *size, *delayTime, *modFactor });
    }

    /** The same with the engine's values passed in. */
    float processAPFCascaded (float input, int firstStage, EngineValues values) noexcept
    {
        const auto end = std::min (stageCount, static_cast<int> (lines.size()));
        auto x = input;

        if (end <= 0)
            return x;

        const auto a = values.amount;
        const auto s = values.size;
        const auto d = values.delayTime;
        const auto m = values.modFactor;
        const auto feed = a * 0.8f;
        const auto feedForward = a * -0.8f;

        const auto* const depths = tables->lfoDepths.data();
        const auto* const fractions = tables->timeFractions.data();
        const auto offset = timeOffset;
        auto* const lineArray = lines.data();
        auto* const lfoArray = lfos.data();

        for (auto i = std::max (0, firstStage); i < end; ++i)
        {
            auto& line = lineArray[i];

            // The LFO runs on even while the line is busy; a busy line reads 0 and drops the write.
            const auto l = lfoArray[i].process();
            const auto stageDelay = stageDelayOf (depths[i], fractions[i] + offset, l, s, d, m);

            // Read and write of one stage share a single look at the line's flags, which only
            // change between samples.
            if (line.busy.load (std::memory_order_acquire))
            {
                x = feedForward * (feed * 0.0f + x) + 0.0f;
                x = std::abs (x) < std::numeric_limits<float>::min() ? 0.0f : x;
                continue;
            }

            const auto o = line.readUnlocked (stageDelay);
            const auto v = feed * o + x;
            auto y = feedForward * v + o;
            y = std::abs (y) < std::numeric_limits<float>::min() ? 0.0f : y;

            line.writeUnlocked (v);
            x = y;
        }

        return x;
    }

    float sampleRate = 44100.0f;
    int stageCount = maxStages;
    const float* amount = nullptr;
    const float* size = nullptr;
    const float* delayTime = nullptr;
    const float* modFactor = nullptr;
    int channel = 0;
    float lastOutput = 0.0f;
    bool fading = false;
    float fadePosition = 0.0f;
    float fadeStep = 0.00001f;

    // The right channel's shares and rates are the left's in reverse order; its depths are its own.
    static constexpr StageTables leftTables {
        { 0.1853f, 0.1093f, 0.157f, 0.0539f, 0.183f, 0.0965f, 0.13f, 0.085f },
        { 0.3f, 0.242f, 0.35f, 0.1234f, 0.253f, 0.523f, 0.452f, 0.256f },
        { 0.0052f, 0.0079f, 0.0065f, 0.0089f, 0.0092f, 0.00801f, 0.0046f, 0.0048f }
    };

    static constexpr StageTables rightTables {
        { 0.085f, 0.13f, 0.0965f, 0.183f, 0.0539f, 0.157f, 0.1093f, 0.1853f },
        { 0.256f, 0.452f, 0.523f, 0.253f, 0.1234f, 0.35f, 0.242f, 0.3f },
        { 0.0083f, 0.0039f, 0.0054f, 0.0048f, 0.0088f, 0.000762f, 0.0079f, 0.0095f }
    };

    std::vector<KV::CircularBuffer<float>> lines;
    std::vector<Modulation> lfos;
    const StageTables* tables = &leftTables;
    float timeOffset = 0.0f;
};
