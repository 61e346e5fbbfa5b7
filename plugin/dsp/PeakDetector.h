#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

/**
    Output level follower for a meter: holds the peak of each one-millisecond window and then falls
    slowly toward the signal (a full-scale fall takes 150 ms worth of windows).

    The level lives outside (an atomic the editor's timer reads); this detector is its only writer.
*/
struct PeakDetector
{
    /** One-millisecond hold window; keeps a running window or fall. */
    void prepare (float sampleRate) noexcept
    {
        if (! (sampleRate > 0.0f && sampleRate < 1.0e9f))
            return; // also rejects NaN

        const auto samplesPerMs = sampleRate / 1000.0f;
        holdSamples = static_cast<int> (samplesPerMs);
        decayStep = 1.0f / (samplesPerMs * 150.0f);
    }

    /** Feeds one output sample and updates the level. */
    void process (float sample, std::atomic<float>& level) noexcept
    {
        level.store (process (sample, level.load (std::memory_order_relaxed)), std::memory_order_relaxed);
    }

    /** Feeds one output sample and returns the new level, given the present one; for a loop that
        keeps the level in a register and publishes it once at the end. */
    float process (float sample, float current) noexcept
    {
        const auto m = magnitudeOf (sample);
        const auto c = counter++;

        if (c < holdSamples)
        {
            if (! (m > windowPeak))
                return current;

            windowPeak = m;

            if (! falling)
                return current;

            step = decayStep;
            return stepToward (m, current);
        }

        counter = 0;
        windowPeak = 0.0f;

        if (m > current)
        {
            falling = false;
            return m;
        }

        falling = true;
        step = decayStep;
        return stepToward (m, current);
    }

    /** Feeds a run of output samples and returns the level after the last one, given the present level.
        Same result, bit for bit, as feeding them one at a time; numSamples <= 0 returns current. */
    float process (const float* samples, int numSamples, float current) noexcept
    {
        auto i = 0;

        while (i < numSamples)
        {
            // 64-bit so that no counter or window length a caller left behind can overflow here.
            const auto leftInWindow = static_cast<std::int64_t> (holdSamples) - counter;

            if (leftInWindow <= 0)
            {
                current = process (samples[i++], current); // the window's end
                continue;
            }

            const auto run = static_cast<int> (std::min<std::int64_t> (numSamples - i, leftInWindow));

            if (! falling)
            {
                // Holding: a sample can only raise the window's peak.
                windowPeak = runningPeak (samples + i, run, windowPeak);
                counter += run;
                i += run;
                continue;
            }

            // Falling: only a sample that beats the window's peak moves the level; skip from one such
            // sample to the next. Once the level reaches the signal, it holds for the rest of the window.
            const auto end = i + run;

            while (i < end)
            {
                const auto quiet = leadingQuiet (samples + i, end - i, windowPeak);
                counter += quiet;
                i += quiet;

                if (i == end)
                    break;

                current = process (samples[i++], current);

                if (! falling)
                {
                    windowPeak = runningPeak (samples + i, end - i, windowPeak);
                    counter += end - i;
                    i = end;
                }
            }
        }

        return current;
    }

    float decayStep = 0.0f;
    float step = 0.0f;
    float windowPeak = 0.0f;
    int holdSamples = 0;
    int counter = 0;
    bool falling = false;

private:
    /** How many samples from the start of the run don't beat `peak`. */
    static int leadingQuiet (const float* samples, int numSamples, float peak) noexcept
    {
        auto i = 0;

        while (i < numSamples && ! (magnitudeOf (samples[i]) > peak))
            ++i;

        return i;
    }

    /** Denormal and NaN magnitudes count as silence. */
    static float magnitudeOf (float sample) noexcept
    {
        const auto magnitude = std::abs (sample);
        return magnitude >= std::numeric_limits<float>::min() ? magnitude : 0.0f;
    }

    /** What feeding the run one sample at a time leaves in `peak` while the level holds: the largest magnitude if it
        beats `peak`, else `peak` as it was. A magnitude is never negative, NaN or -0, and for such floats the bit
        patterns order as the values do; integer maxima vectorise where float ones (NaN rules) do not. */
    static float runningPeak (const float* samples, int numSamples, float peak) noexcept
    {
        static_assert (std::numeric_limits<float>::is_iec559 && sizeof (float) == sizeof (std::int32_t));

        constexpr std::int32_t absMask = 0x7fffffff;
        constexpr std::int32_t smallestNormal = 0x00800000;
        constexpr std::int32_t infinity = 0x7f800000;

        std::int32_t largest = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            std::int32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            bits &= absMask;

            // As magnitudeOf: denormal and NaN count as 0.
            const auto m = bits >= smallestNormal && bits <= infinity ? bits : 0;
            largest = m > largest ? m : largest;
        }

        float m;
        std::memcpy (&m, &largest, sizeof (m));

        // An empty run leaves even an odd start alone.
        return numSamples > 0 && m > peak ? m : peak;
    }

    float stepToward (float m, float current) noexcept
    {
        if (std::abs (m - current) <= step)
        {
            falling = false;
            return m;
        }

        return m > current ? current + step : current - step;
    }
};
