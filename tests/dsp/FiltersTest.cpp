/*
 * Checks a two-channel biquad that shares one set of coefficients but keeps separate history for
 * each channel. reset sets the sample rate, two channels, five zeroed coefficients (b0, b1, b2,
 * a1, a2) and four history values per channel, and marks the coefficients dirty.
 * updateCoefficients recomputes only when cutoff or q change or dirty is set, and process runs one
 * channel through the direct form one difference equation. The tests cover exact 1 kHz
 * coefficients, band gains, denormal flushing, and the clamping of bad settings and sample rates
 * so sections stay finite and stable.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/Filters.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
// About 1/√2, the Butterworth quality: the gain at the cutoff is −3 dB, about 0.707, as
// PassAndStopBands checks.
constexpr float q707 = 0.707f;

// Every test builds through this so reset runs before updateCoefficients and process.
Filters prepared (int type, float sampleRate = 44100.0f)
{
    Filters filter (type);
    filter.reset (sampleRate);
    return filter;
}

TEST (Filters, ConstructionAndResetState)
{
    Filters filter (Filters::highPass);
    EXPECT_EQ (filter.sampleRate, 44100.0f);
    EXPECT_EQ (filter.type, Filters::highPass);
    EXPECT_EQ (filter.cutoff, 0.0f);
    EXPECT_EQ (filter.q, 0.0f);
    EXPECT_TRUE (filter.coefficients.empty());
    EXPECT_TRUE (filter.state.empty());

    filter.reset (48000.0f);
    EXPECT_EQ (filter.sampleRate, 48000.0f);
    EXPECT_EQ (filter.numChannels, 2);
    EXPECT_TRUE (filter.dirty);
    // Coefficients stay zero until the first updateCoefficients, so process before it outputs 0.
    EXPECT_EQ (filter.coefficients, std::vector<float> (5, 0.0f));
    ASSERT_EQ (filter.state.size(), 2u);
    EXPECT_EQ (filter.state[1], std::vector<float> (4, 0.0f));
    EXPECT_EQ (filter.type, Filters::highPass);
}

TEST (Filters, CoefficientsAt1kHz)
{
    auto lowPass = prepared (Filters::lowPass);
    lowPass.updateCoefficients (1000.0f, q707);
    const auto& lp = lowPass.coefficients;
    // b0 is a small difference of two numbers near 0.9, so one rounding step of the single-precision
    // cosine moves it by about 3e-8.
    EXPECT_NEAR (lp[0], 0.004603935f, 5.0e-8f);
    // For the low-pass b1 is twice b0, and for the high-pass minus twice b0. DC gain (b0 + b1 +
    // b2) / (1 + a1 + a2) = 0.0184157 / 0.0184154 ≈ 1.
    EXPECT_NEAR (lp[1], 0.00920787f, 1.0e-7f);
    EXPECT_NEAR (lp[2], 0.004603935f, 5.0e-8f);
    EXPECT_NEAR (lp[3], -1.799072f, 1.0e-6f);
    EXPECT_NEAR (lp[4], 0.8174874f, 1.0e-6f);
    EXPECT_FALSE (lowPass.dirty);
    EXPECT_EQ (lowPass.cutoff, 1000.0f);
    EXPECT_EQ (lowPass.q, q707);

    auto highPass = prepared (Filters::highPass);
    highPass.updateCoefficients (1000.0f, q707);
    const auto& hp = highPass.coefficients;
    EXPECT_NEAR (hp[0], 0.9041397f, 1.0e-6f);
    EXPECT_NEAR (hp[1], -1.808279f, 1.0e-6f);
    EXPECT_NEAR (hp[2], 0.9041397f, 1.0e-6f);
    // The poles depend only on cutoff, q and sample rate, so both types share a1 and a2 exactly.
    EXPECT_EQ (hp[3], lp[3]);
    EXPECT_EQ (hp[4], lp[4]);
}

TEST (Filters, UnchangedSettingsRecomputeOnlyAfterReset)
{
    auto filter = prepared (Filters::lowPass);
    filter.updateCoefficients (1000.0f, q707);
    const auto computed = filter.coefficients;

    filter.coefficients[0] = 42.0f; // a marker that only a recomputation would overwrite
    filter.updateCoefficients (1000.0f, q707);
    // Same cutoff and q with dirty clear: no recomputation.
    EXPECT_EQ (filter.coefficients[0], 42.0f);

    filter.updateCoefficients (1000.0f, 1.0f);
    EXPECT_NE (filter.coefficients[0], 42.0f);

    filter.updateCoefficients (1000.0f, q707);
    filter.reset (44100.0f);
    // reset sets dirty again, so identical settings recompute and give the same values bit for
    // bit.
    filter.updateCoefficients (1000.0f, q707);
    EXPECT_EQ (filter.coefficients, computed);
}

TEST (Filters, ImpulseResponseIsDirectFormOnePerChannel)
{
    auto filter = prepared (Filters::lowPass);
    filter.updateCoefficients (1000.0f, q707);
    const auto& c = filter.coefficients;

    const auto y0 = filter.process (1.0f, 0);
    const auto y1 = filter.process (0.0f, 0);
    const auto y2 = filter.process (0.0f, 0);
    const auto y3 = filter.process (0.0f, 0);

    EXPECT_FLOAT_EQ (y0, c[0]);
    // The coefficient order these checks show: y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] − a1·y[n−1]
    // − a2·y[n−2], with c = {b0, b1, b2, a1, a2}.
    EXPECT_FLOAT_EQ (y1, c[1] - c[3] * y0);
    EXPECT_FLOAT_EQ (y2, c[2] - c[3] * y1 - c[4] * y0);
    EXPECT_FLOAT_EQ (y3, -c[3] * y2 - c[4] * y1);

    // The other channel has its own history.
    EXPECT_EQ (filter.process (0.0f, 1), 0.0f);
    EXPECT_FLOAT_EQ (filter.process (1.0f, 1), c[0]);
}

TEST (Filters, PassAndStopBands)
{
    // A settled sine through each filter: well below the cutoff the low-pass passes and the
    // high-pass stops, well above it the reverse.
    auto gainAt = [] (int type, float frequency)
    {
        auto filter = prepared (type);
        filter.updateCoefficients (1000.0f, q707);
        auto peak = 0.0f;

        for (int n = 0; n < 44100; ++n)
        {
            // 6.2831855 is 2π in single precision; the peak is taken over the second half second,
            // once the transient has passed.
            const auto y = filter.process (std::sin (6.2831855f * frequency * static_cast<float> (n) / 44100.0f), 0);

            if (n > 22050)
                peak = std::max (peak, std::abs (y));
        }

        return peak;
    };

    EXPECT_NEAR (gainAt (Filters::lowPass, 100.0f), 1.0f, 0.01f);
    EXPECT_LT (gainAt (Filters::lowPass, 10000.0f), 0.02f);
    EXPECT_NEAR (gainAt (Filters::highPass, 10000.0f), 1.0f, 0.01f);
    EXPECT_LT (gainAt (Filters::highPass, 100.0f), 0.02f);
    // At the cutoff a Butterworth section passes about 0.707.
    EXPECT_NEAR (gainAt (Filters::lowPass, 1000.0f), 0.707f, 0.01f);
}

TEST (Filters, DecayingTailIsFlushedToZeroNotDenormal)
{
    for (const auto type : { Filters::lowPass, Filters::highPass })
    {
        SCOPED_TRACE (type);
        auto filter = prepared (type);
        filter.updateCoefficients (1000.0f, q707);
        filter.process (1.0f, 0);

        auto reachedZero = false;

        for (int n = 0; n < 200000; ++n)
        {
            // 200000 samples let the 1 kHz impulse tail fall below the smallest normal float. It
            // must step to exact 0 rather than go subnormal, both in the output and in every
            // history value.
            const auto y = filter.process (0.0f, 0);
            ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << "sample " << n;
            reachedZero = reachedZero || y == 0.0f;
        }

        EXPECT_TRUE (reachedZero);
        for (auto v : filter.state[0])
            EXPECT_NE (std::fpclassify (v), FP_SUBNORMAL);
    }
}

TEST (Filters, BadSettingsGiveFiniteStableSections)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        float cutoff, q;
    };

    // Quality 0 or less, non-finite values and cutoffs beyond Nyquist (or below 0) would give NaN
    // coefficients or poles outside the unit circle.
    const Case cases[] { { 1000.0f, 0.0f },   { 1000.0f, -0.707f }, { 1000.0f, nan },    { 1000.0f, inf },
                         { 1000.0f, 1.0e-40f }, { nan, q707 },       { inf, q707 },       { -inf, q707 },
                         { -500.0f, q707 },   { 0.0f, q707 },        { 30000.0f, q707 },  { 22050.0f, q707 },
                         { 20000.0f, 0.1f },  { nan, nan } };

    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (const auto type : { Filters::lowPass, Filters::highPass })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " cutoff " << c.cutoff << " q " << c.q);
            auto filter = prepared (type);
            // Whatever comes in, the stored cutoff and q and all five coefficients end up finite.
            filter.updateCoefficients (c.cutoff, c.q);

            for (auto v : filter.coefficients)
                ASSERT_TRUE (std::isfinite (v));

            ASSERT_TRUE (std::isfinite (filter.cutoff));
            ASSERT_TRUE (std::isfinite (filter.q));

            auto peak = 0.0f;
            for (int n = 0; n < 44100; ++n)
                peak = std::max (peak, std::abs (filter.process (noise (random), 0)));

            EXPECT_TRUE (std::isfinite (peak));
            // A peak under 1000 for unit noise over one second rules out an unstable, growing
            // response.
            EXPECT_LT (peak, 1000.0f);
        }
    }
}

TEST (Filters, CutoffAboveNyquistAtLowSampleRatesStaysStable)
{
    // 20 kHz high cut at 22.05 kHz: the formula alone would put a pole outside the unit circle.
    auto filter = prepared (Filters::lowPass, 22050.0f);
    filter.updateCoefficients (20000.0f, q707);
    // a2 is the product of the two poles, so |a2| < 1 is needed for both to lie inside the unit
    // circle.
    EXPECT_LT (std::abs (filter.coefficients[4]), 1.0f);

    filter.process (1.0f, 0);
    auto last = 1.0f;
    for (int n = 0; n < 22050; ++n)
        last = filter.process (0.0f, 0);

    // The impulse tail has fallen below 1e-6 after one second.
    EXPECT_LT (std::abs (last), 1.0e-6f);
}

TEST (Filters, InvalidSampleRateKeepsThePreviousOne)
{
    Filters filter (Filters::lowPass);
    filter.reset (48000.0f);
    // 0 and NaN are refused, so the 48 kHz rate set before stays.
    filter.reset (0.0f);
    EXPECT_EQ (filter.sampleRate, 48000.0f);
    filter.reset (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (filter.sampleRate, 48000.0f);
    filter.updateCoefficients (1000.0f, q707);

    for (auto v : filter.coefficients)
        EXPECT_TRUE (std::isfinite (v));
}
} // namespace
