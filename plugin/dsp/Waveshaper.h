#pragma once

#include <array>
#include <cstddef>

#include "dsp/WaveshaperTables.h"

/**
    The distortion stage: one of eleven transfer curves, read with linear interpolation, scaled by a
    per-curve gain that evens out their loudness, and blended with the clean signal by the amount.
*/
struct Waveshaper
{
    /** Fills all twelve tables and selects curve 1 with a gain of 1. */
    Waveshaper();

    Waveshaper (const Waveshaper& other);
    Waveshaper& operator= (const Waveshaper& other);

    /** Selects the table and gain for a "distFunction" value (1 to 11; anything else acts as 1). */
    void choose (int distFunction) noexcept;

    /** Shapes one sample; amount 0 is the clean sample, 1 or more the full curve. */
    float shape (float x, float amount) const noexcept { return shape (*table, gain, x, amount); }

    /** shape() with a given table and gain, for a loop that keeps them in registers. */
    static float shape (const WaveshaperTable& t, float gain, float x, float amount) noexcept
    {
        constexpr int last = WaveshaperTables::tableSize - 1;

        // Limit the position before converting: beyond -1 .. 501 every input reads an end value anyway.
        auto pos = (x + 1.0f) * 500.0f * 0.5f;
        pos = pos > -1.0f ? pos : -1.0f; // also catches NaN
        pos = pos < 501.0f ? pos : 501.0f;

        const auto i = static_cast<int> (pos);
        const auto f = pos - static_cast<float> (i);
        const auto i0 = i < 0 ? 0 : (i > last ? last : i);
        const auto i1 = i + 1 < 0 ? 0 : (i + 1 > last ? last : i + 1);

        const auto v = f < 1.0f ? (1.0f - f) * t[static_cast<size_t> (i0)] + f * t[static_cast<size_t> (i1)]
                                : t[static_cast<size_t> (i1)];
        const auto s = v * gain;

        return amount >= 1.0f ? s : (1.0f - amount) * x + amount * s;
    }

    /** The gain that goes with table 1 .. 11 (index 0 is unused). */
    static constexpr std::array<float, WaveshaperTables::numTables> gains {
        1.0f, 0.203f, 0.16f, 0.155f, 0.165f, 0.2f, 1.0f, 0.32f, 0.245f, 0.185f, 0.18f, 0.9f
    };

    const WaveshaperTable* table = nullptr;
    float gain = 1.0f;
    std::array<WaveshaperTable, WaveshaperTables::numTables> tables;
};
