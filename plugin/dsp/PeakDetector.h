#pragma once

#include <atomic>
#include <cmath>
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
        // Denormal and NaN magnitudes count as silence.
        const auto magnitude = std::abs (sample);
        const auto m = magnitude >= std::numeric_limits<float>::min() ? magnitude : 0.0f;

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

    float decayStep = 0.0f;
    float step = 0.0f;
    float windowPeak = 0.0f;
    int holdSamples = 0;
    int counter = 0;
    bool falling = false;

private:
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
