#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>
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

    /** A section's coefficients with the state of one signal, copied out for a loop that runs many
        samples through it (the copy lives in registers); hand the state back with store(). The
        signal is one channel (a float) or, with GCC's and Clang's vector types, several channels
        side by side, whose lanes round exactly like a float. */
    template <typename Value>
    struct Section
    {
        float c[5];   // b0, b1, b2, a1, a2
        Value s[4];   // x1, x2, y1, y2

        Value process (Value input) noexcept
        {
            auto y = c[0] * input + c[1] * s[0] + c[2] * s[1] - c[3] * s[2] - c[4] * s[3];

            // Decaying tails must not run into denormal arithmetic: below the smallest normal float in
            // magnitude (NaN is not), the output is 0.
            const Value zero {};
            constexpr auto smallest = std::numeric_limits<float>::min();
            y = (y < smallest) & (y > -smallest) ? zero : y;

            s[1] = s[0];
            s[0] = input;
            s[3] = s[2];
            s[2] = y;
            return y;
        }
    };

    using Lane = Section<float>;

    /** The section of one channel; the filter must have been reset with that channel. */
    Lane lane (int channel) const noexcept
    {
        const auto& s = state[static_cast<size_t> (channel)];
        const auto* c = coefficients.data();
        return { { c[0], c[1], c[2], c[3], c[4] }, { s[0], s[1], s[2], s[3] } };
    }

    void store (int channel, const Lane& l) noexcept
    {
        std::copy (std::begin (l.s), std::end (l.s), state[static_cast<size_t> (channel)].begin());
    }

    /** One sample of one channel through the section. */
    float process (float input, int channel) noexcept
    {
        auto l = lane (channel);
        const auto y = l.process (input);
        store (channel, l);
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
