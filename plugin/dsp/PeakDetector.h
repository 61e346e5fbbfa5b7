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
        // Denormal and NaN magnitudes count as silence.
        const auto magnitude = std::abs (sample);
        const auto m = magnitude >= std::numeric_limits<float>::min() ? magnitude : 0.0f;

        const auto c = counter++;
        const auto current = level.load (std::memory_order_relaxed);

        if (c < holdSamples)
        {
            if (! (m > windowPeak))
                return;

            windowPeak = m;

            if (! falling)
                return;

            step = decayStep;
            stepToward (m, current, level);
            return;
        }

        counter = 0;

        if (m > current)
        {
            level.store (m, std::memory_order_relaxed);
            falling = false;
        }
        else
        {
            falling = true;
            step = decayStep;
            stepToward (m, current, level);
        }

        windowPeak = 0.0f;
    }

    float decayStep = 0.0f;
    float step = 0.0f;
    float windowPeak = 0.0f;
    int holdSamples = 0;
    int counter = 0;
    bool falling = false;

private:
    void stepToward (float m, float current, std::atomic<float>& level) noexcept
    {
        if (std::abs (m - current) <= step)
        {
            level.store (m, std::memory_order_relaxed);
            falling = false;
        }
        else
        {
            level.store (m > current ? current + step : current - step, std::memory_order_relaxed);
        }
    }
};
