#pragma once

#include <cmath>
#include <limits>
#include <vector>

/**
    A second-order low- or high-pass section in direct form I, with one state set per channel.

    Coefficients are recomputed once per block by updateCoefficients(); process() is the per-sample
    step. Only reset() allocates.
*/
struct Filters
{
    enum Type
    {
        lowPass = 0,
        highPass = 1
    };

    explicit Filters (int filterType, float initialSampleRate = 44100.0f) noexcept
        : sampleRate (initialSampleRate), type (filterType)
    {
    }

    /** Sizes the state for the channel count and zeroes it; the next update always recomputes. */
    void reset (float newSampleRate, int channels = 2);

    /** Recomputes the coefficients unless cutoff and q are unchanged since the last update. */
    void updateCoefficients (float newCutoff, float newQ) noexcept;

    /** One sample of one channel through the section. */
    float process (float input, int channel) noexcept
    {
        auto& s = state[static_cast<size_t> (channel)];
        const auto* c = coefficients.data();

        auto y = c[0] * input + c[1] * s[0] + c[2] * s[1] - c[3] * s[2] - c[4] * s[3];

        // Decaying tails must not run into denormal arithmetic.
        y = std::abs (y) < std::numeric_limits<float>::min() ? 0.0f : y;

        s[1] = s[0];
        s[0] = input;
        s[3] = s[2];
        s[2] = y;
        return y;
    }

    float sampleRate = 44100.0f;
    int numChannels = 0;
    int type = lowPass;
    float cutoff = 0.0f;
    float q = 0.0f;
    bool dirty = false;
    std::vector<float> coefficients;              // b0, b1, b2, a1, a2
    std::vector<std::vector<float>> state;        // per channel: x1, x2, y1, y2
};
