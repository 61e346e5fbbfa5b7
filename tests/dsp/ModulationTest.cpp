/*
 * Checks a sine LFO. setRate (rate, sampleRate, keepPhase) sets the step and either restarts at
 * phase 0 or carries on from the current value, and each process call returns the next sample
 * while updating rising and lastOutput. A fresh wave is −sin (w·n): it starts at 0 and moves down.
 * The tests cover accuracy, amplitude over long runs, exact peaks, rate changes without jumps, and
 * invalid rates that are ignored.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/Modulation.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double twoPi = 6.283185307179586;

TEST (Modulation, FreshOscillatorStartsAtZeroGoingDown)
{
    Modulation lfo;
    lfo.setRate (1.0f, 44100.0f, false);
    EXPECT_EQ (lfo.rate, 1.0f);

    // Radians per sample at 1 Hz; sample n is compared with −sin (w·n).
    const auto w = twoPi / 44100.0;
    auto worst = 0.0;

    for (int n = 1; n <= 44100; ++n)
    {
        const auto y = lfo.process();
        worst = std::max (worst, std::abs (y + std::sin (w * n)));
        ASSERT_LE (std::abs (y), 1.0f);
    }

    EXPECT_LT (worst, 1.0e-6);
    // 44100 samples at 1 Hz are one full period, which ends back at 0.
    EXPECT_NEAR (lfo.lastOutput, 0.0f, 1.0e-6f); // one whole period
}

TEST (Modulation, FirstSamples)
{
    Modulation lfo;
    lfo.setRate (1.0f, 44100.0f, false);
    const auto w = twoPi / 44100.0;

    EXPECT_FLOAT_EQ (lfo.process(), static_cast<float> (-std::sin (w)));
    EXPECT_FALSE (lfo.rising);
    EXPECT_FLOAT_EQ (lfo.process(), static_cast<float> (-std::sin (2.0 * w)));
}

TEST (Modulation, AmplitudeNeitherGrowsNorFades)
{
    // Twenty minutes of a 10 Hz wave: rounding must not let the recursion drift.
    Modulation lfo;
    // 1200 seconds of samples. Only the last second's extremes are measured, after any drift would
    // have built up.
    lfo.setRate (10.0f, 44100.0f, false);
    auto top = -2.0f, bottom = 2.0f;

    for (int n = 0; n < 44100 * 1200; ++n)
    {
        const auto y = lfo.process();

        if (n > 44100 * 1199)
        {
            top = std::max (top, y);
            bottom = std::min (bottom, y);
        }

        ASSERT_LE (std::abs (y), 1.0f);
    }

    EXPECT_GT (top, 0.9999f);
    EXPECT_LT (bottom, -0.9999f);
}

TEST (Modulation, PeakReachedOnASampleIsPinnedToOne)
{
    // A quarter of the sample rate puts a sample on every peak: exactly -1, 0, 1, 0, ...
    Modulation lfo;
    // 11025 Hz is a quarter of 44100, so w = π/2 and the samples land exactly on the troughs,
    // zeros and crests.
    lfo.setRate (11025.0f, 44100.0f, false);

    for (int n = 1; n <= 4000; ++n)
    {
        const auto y = lfo.process();
        const auto expected = n % 4 == 1 ? -1.0f : (n % 4 == 3 ? 1.0f : 0.0f);
        ASSERT_NEAR (y, expected, 1.0e-6f) << n;
        if (expected != 0.0f)
        {
            // Peaks must be exactly ±1, not merely within rounding.
            ASSERT_EQ (y, expected) << n;
        }
    }
}

TEST (Modulation, KeepPhaseContinuesWithoutAJump)
{
    struct Case
    {
        int samplesBefore;
        bool rising;
    };

    // At 1 Hz: 30000 samples in is on the way up, 10000 in on the way down.
    for (const auto& c : { Case { 30000, true }, Case { 10000, false } })
    {
        SCOPED_TRACE (c.samplesBefore);
        // At 1 Hz, −sin falls for the first quarter period (11025 samples) and rises between half
        // and three quarters (22050 to 33075 samples), so it is falling at 10000 and rising at
        // 30000.
        Modulation lfo;
        lfo.setRate (1.0f, 44100.0f, false);

        auto last = 0.0f;
        for (int n = 0; n < c.samplesBefore; ++n)
            last = lfo.process();

        ASSERT_EQ (lfo.rising, c.rising);

        lfo.setRate (2.0f, 44100.0f, true);
        EXPECT_EQ (lfo.rate, 2.0f);

        // The largest change per sample of a unit sine at 2 Hz: 2 × 2π / 44100 ≈ 2.85e-4.
        const auto maxStep = static_cast<float> (2.0 * twoPi / 44100.0);

        for (int n = 0; n < 100; ++n)
        {
            const auto y = lfo.process();
            const auto step = y - last;
            ASSERT_GT (c.rising ? step : -step, 0.0f) << n;
            ASSERT_LT (std::abs (step), maxStep * 1.01f) << n;
            last = y;
        }
    }
}

TEST (Modulation, KeepPhaseAtTheSameRateFollowsTheSameWave)
{
    // Re-set every block, as the main LFO is: the wave must stay a sine of the right rate.
    Modulation reset, free;
    reset.setRate (3.0f, 48000.0f, false);
    free.setRate (3.0f, 48000.0f, false);

    for (int block = 0; block < 200; ++block)
    {
        // Re-setting with keepPhase at the same rate every 64 samples must still track a
        // free-running copy within 1e-4.
        reset.setRate (3.0f, 48000.0f, true);

        for (int n = 0; n < 64; ++n)
            ASSERT_NEAR (reset.process(), free.process(), 1.0e-4f) << block;
    }
}

TEST (Modulation, ZeroRateFreezes)
{
    Modulation lfo;
    lfo.setRate (1.0f, 44100.0f, false);

    auto last = 0.0f;
    for (int n = 0; n < 5000; ++n)
        last = lfo.process();

    // Rate 0 holds the wave at the value it had.
    lfo.setRate (0.0f, 44100.0f, true);

    for (int n = 0; n < 1000; ++n)
        ASSERT_NEAR (lfo.process(), last, 1.0e-6f);
}

TEST (Modulation, NonFiniteRateOrZeroSampleRateIsIgnored)
{
    Modulation lfo;
    lfo.setRate (1.0f, 44100.0f, false);
    lfo.process();

    lfo.setRate (std::numeric_limits<float>::quiet_NaN(), 44100.0f, true);
    lfo.setRate (std::numeric_limits<float>::infinity(), 44100.0f, true);
    lfo.setRate (1.0f, 0.0f, true);
    lfo.setRate (1.0f, -44100.0f, true);
    // NaN or infinite rates and zero or negative sample rates all leave the 1 Hz setting in place.
    EXPECT_EQ (lfo.rate, 1.0f);

    for (int n = 0; n < 1000; ++n)
        ASSERT_TRUE (std::isfinite (lfo.process()));
}
} // namespace
