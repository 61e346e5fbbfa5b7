/*
 * Checks a peak meter driven once per sample. prepare sets a hold window of one millisecond,
 * truncated to whole samples, and a decay step, and keeps any window already in progress. Each
 * process call tracks the window's peak in windowPeak and counts calls; on the call that ends a
 * window, the level rises to that sample's magnitude or falls by one step, with falling recording
 * the descent. The atomic form stores into a std::atomic, the float forms take and return the
 * level, and the block form over a pointer and length must end in exactly the state the per-sample
 * form reaches, to the bit.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/PeakDetector.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
struct PeakDetectorTest : public testing::Test
{
    // At 44.1 kHz: a 44-sample window and a decay step of 1 / 6615.
    void SetUp() override { detector.prepare (44100.0f); }

    void feed (float sample, int count)
    {
        for (int i = 0; i < count; ++i)
            detector.process (sample, level);
    }

    PeakDetector detector;
    std::atomic<float> level { 0.0f };
    // 1 / 6615 is 1 / (0.15 × 44100); the 48 kHz check, 1 / 7200, follows the same rule.
    static constexpr float step = 1.0f / 6615.0f;
};

TEST_F (PeakDetectorTest, PrepareSetsAOneMillisecondWindow)
{
    EXPECT_EQ (detector.holdSamples, 44);
    EXPECT_FLOAT_EQ (detector.decayStep, step);

    PeakDetector at48k;
    at48k.prepare (48000.0f);
    EXPECT_EQ (at48k.holdSamples, 48);
    EXPECT_FLOAT_EQ (at48k.decayStep, 1.0f / 7200.0f);
}

// A window lasts holdSamples + 1 calls: 44 calls hold the level at 0, and the 45th, the window
// end, sets it.
TEST_F (PeakDetectorTest, RisesOnlyAtTheEndOfTheWindow)
{
    for (int call = 1; call <= 44; ++call)
    {
        detector.process (0.5f, level);
        ASSERT_EQ (level.load(), 0.0f) << call;
    }

    detector.process (0.5f, level);
    EXPECT_EQ (level.load(), 0.5f);
    EXPECT_EQ (detector.counter, 0);
    EXPECT_FALSE (detector.falling);

    // The rise takes the sample that ends the window, not the window's peak.
    feed (0.9f, 44);
    // The magnitude of the ending sample is taken, so −0.7 gives 0.7.
    detector.process (-0.7f, level);
    EXPECT_EQ (level.load(), 0.7f);
}

TEST_F (PeakDetectorTest, FallsOneStepPerWindowAndSnapsToZero)
{
    feed (0.01f, 45);
    ASSERT_EQ (level.load(), 0.01f);

    auto expected = 0.01f;

    // 0.01 / step ≈ 66.15, so about 66 windows step down before the level is within one step of 0.
    while (expected > step)
    {
        // Silent inside the window: the level holds.
        feed (0.0f, 44);
        ASSERT_EQ (level.load(), expected);

        detector.process (0.0f, level);
        expected -= step;
        ASSERT_NEAR (level.load(), expected, 1.0e-7f);
        ASSERT_TRUE (detector.falling);
        // Rereads the stored level so rounding in each step does not build up in expected.
        expected = level.load();
    }

    // With less than a step left, the next window end snaps the level to 0 and clears falling.
    feed (0.0f, 45);
    EXPECT_EQ (level.load(), 0.0f);
    EXPECT_FALSE (detector.falling);
}

TEST_F (PeakDetectorTest, NewMaximumWhileFallingTakesAnExtraStepTowardIt)
{
    feed (0.5f, 45);
    // The second window, all silence, ends with the first step down.
    feed (0.0f, 45); // window end: starts falling
    ASSERT_TRUE (detector.falling);
    const auto afterFirstStep = level.load();

    // 0.1 is the largest sample of this window so far, though below the level, so it triggers one
    // more step at once instead of waiting for the window end.
    detector.process (0.1f, level); // an in-window maximum, below the level
    EXPECT_NEAR (level.load(), afterFirstStep - step, 1.0e-7f);

    detector.process (0.05f, level); // not a new maximum: nothing changes
    EXPECT_NEAR (level.load(), afterFirstStep - step, 1.0e-7f);

    // Within one step of the signal: the level snaps to it and stops falling.
    const auto close = level.load() - step * 0.5f;
    detector.process (close, level);
    EXPECT_EQ (level.load(), close);
    EXPECT_FALSE (detector.falling);
}

TEST_F (PeakDetectorTest, PrepareKeepsARunningWindow)
{
    feed (0.5f, 20);
    detector.prepare (48000.0f);
    // prepare changes the rate but keeps the running counter and window peak.
    EXPECT_EQ (detector.counter, 20);
    EXPECT_EQ (detector.windowPeak, 0.5f);
}

TEST_F (PeakDetectorTest, NonFiniteAndDenormalSamplesCountAsSilence)
{
    feed (0.5f, 45);

    for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min() })
    {
        feed (bad, 45);
        EXPECT_TRUE (std::isfinite (level.load()));
        EXPECT_GE (level.load(), 0.0f);
    }

    // Each of the three windows of bad samples counts as silence and lowers the level by one step.
    EXPECT_NEAR (level.load(), 0.5f - 3.0f * step, 1.0e-6f);

    PeakDetector fresh;
    std::atomic<float> freshLevel { 0.0f };
    fresh.prepare (std::numeric_limits<float>::quiet_NaN());
    // A NaN rate gives a 0-sample window, so every call ends a window and the level follows each
    // sample at once.
    EXPECT_EQ (fresh.holdSamples, 0);
    fresh.process (0.25f, freshLevel);
    EXPECT_EQ (freshLevel.load(), 0.25f);
}
// The block form must leave exactly what feeding the samples one at a time leaves: the level and every member, to the
// bit, after every call, whatever the signal, window length, starting state or way the block is cut.
std::uint32_t bitsOf (float value)
{
    // Comparing bit patterns makes NaN match NaN and tells −0 from +0, which == would not.
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

// Checks the level and then each member in turn, and reports the first mismatch with both values.
testing::AssertionResult sameState (const PeakDetector& expected, float expectedLevel, const PeakDetector& actual, float actualLevel)
{
    const auto fail = [] (const char* what, auto e, auto a)
    { return testing::AssertionFailure() << what << ": expected " << e << ", got " << a; };

    if (bitsOf (expectedLevel) != bitsOf (actualLevel))
        return fail ("level", expectedLevel, actualLevel);
    if (bitsOf (expected.windowPeak) != bitsOf (actual.windowPeak))
        return fail ("windowPeak", expected.windowPeak, actual.windowPeak);
    if (bitsOf (expected.step) != bitsOf (actual.step))
        return fail ("step", expected.step, actual.step);
    if (bitsOf (expected.decayStep) != bitsOf (actual.decayStep))
        return fail ("decayStep", expected.decayStep, actual.decayStep);
    if (expected.counter != actual.counter)
        return fail ("counter", expected.counter, actual.counter);
    if (expected.holdSamples != actual.holdSamples)
        return fail ("holdSamples", expected.holdSamples, actual.holdSamples);
    if (expected.falling != actual.falling)
        return fail ("falling", expected.falling, actual.falling);

    return testing::AssertionSuccess();
}

std::vector<float> burstsAndDecays (std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    std::vector<float> signal;

    // Bursts of noise at random loudness, each dying away, some cut off by silence: the level rises, holds and falls.
    for (int burst = 0; burst < 12; ++burst)
    {
        // Loudness from 0.05 to 1 and length from about 100 to 700 samples; each burst decays to
        // e^−4 ≈ 0.018 of its start, then up to 300 zeros follow.
        const auto loudness = 0.05f + 0.95f * std::abs (unit (rng));
        const auto length = 100 + static_cast<int> (std::abs (unit (rng)) * 600.0f);

        for (int i = 0; i < length; ++i)
            signal.push_back (loudness * unit (rng) * std::exp (-4.0f * static_cast<float> (i) / static_cast<float> (length)));

        signal.insert (signal.end(), static_cast<size_t> (std::abs (unit (rng)) * 300.0f), 0.0f);
    }

    return signal;
}

std::vector<float> withOddValues (std::vector<float> signal, std::mt19937& rng, std::vector<float> odd)
{
    // Overwrites one sample every 1 to 37 positions with a value drawn from odd. The signal is
    // taken by value, so the caller's vector is left as it was.
    for (size_t i = 0; i < signal.size(); i += 1 + rng() % 37)
        signal[i] = odd[rng() % odd.size()];

    return signal;
}

TEST (PeakDetectorBlockTest, MatchesFeedingOneSampleAtATime)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto tiny = std::numeric_limits<float>::min();
    constexpr auto denormal = std::numeric_limits<float>::denorm_min();

    std::mt19937 rng (20261213);
    const auto bursts = burstsAndDecays (rng);

    std::vector<float> sine;
    for (int i = 0; i < 3000; ++i)
        sine.push_back (0.8f * std::sin (0.0577f * static_cast<float> (i)));

    // 400 burst samples, one −infinity, then zeros up to 1000 samples.
    std::vector<float> infinityThenSilence (bursts.begin(), bursts.begin() + 400);
    infinityThenSilence.push_back (-inf);
    infinityThenSilence.resize (1000, 0.0f);

    const std::vector<std::pair<std::string, std::vector<float>>> signals {
        { "bursts and decays", bursts },
        { "silence", std::vector<float> (2000, 0.0f) },
        { "NaN, zeros and denormals in bursts",
          withOddValues (bursts, rng, { nan, -nan, 0.0f, -0.0f, denormal, -denormal, tiny, -tiny, tiny * 0.999f }) },
        { "zeros and denormals only", withOddValues (std::vector<float> (1500, 0.0f), rng, { -0.0f, denormal, -tiny * 0.5f, nan }) },
        { "held DC", std::vector<float> (2000, -0.5f) },
        { "sine", sine },
        { "infinity then silence", infinityThenSilence },
    };

    // Rates giving windows of 0, 1, 48 and 192 samples.
    const std::vector<float> rates { 500.0f, 1000.0f, 48000.0f, 192000.0f };

    // Builds the same starting state in both detectors: fresh; falling, with 200 samples of 0.01
    // after 200 of 0.9; or with a counter left beyond a shorter window.
    const std::vector<std::pair<std::string, std::function<float (PeakDetector&, float rate)>>> starts {
        { "fresh", [] (PeakDetector& d, float rate)
          {
              d.prepare (rate);
              return 0.0f;
          } },
        { "falling", [] (PeakDetector& d, float rate)
          {
              d.prepare (rate);
              auto level = 0.0f;
              for (int i = 0; i < 400; ++i)
                  level = d.process (i < 200 ? 0.9f : 0.01f, level);
              return level;
          } },
        { "counter past a shorter window", [] (PeakDetector& d, float rate)
          {
              d.prepare (192000.0f);
              auto level = 0.0f;
              // 342 calls at 192 kHz make one window of 193 calls and then 149 more, so counter is
              // 149. prepare keeps it, so at the shorter windows the counter starts past
              // holdSamples.
              for (int i = 0; i < 192 + 150; ++i)
                  level = d.process (0.3f, level);
              d.prepare (rate);
              return level;
          } },
    };

    // Run lengths cycle through each list. 1 << 20 exceeds any signal and is cut to what remains,
    // and 0 and −3 check that empty or negative runs read nothing.
    const std::vector<std::pair<std::string, std::vector<int>>> cuts {
        { "whole signal", { 1 << 20 } },
        { "odd lengths", { 1, 2, 3, 0, 7, 47, 48, 49, 5, -3, 191, 192, 193, 500, 13 } },
        { "one sample", { 1 } },
    };

    auto sawFall = false, sawRise = false;

    for (const auto& [signalName, signal] : signals)
        for (const auto rate : rates)
            for (const auto& [startName, start] : starts)
                for (const auto& [cutName, lengths] : cuts)
                {
                    SCOPED_TRACE (signalName + ", " + std::to_string (rate) + " Hz, " + startName + ", " + cutName);

                    PeakDetector expected, actual;
                    auto expectedLevel = start (expected, rate);
                    auto actualLevel = start (actual, rate);
                    ASSERT_TRUE (sameState (expected, expectedLevel, actual, actualLevel));

                    const auto size = static_cast<int> (signal.size());

                    for (int pos = 0, call = 0; pos < size; ++call)
                    {
                        // Never past the end of the signal; negative lengths pass through
                        // unchanged.
                        const auto length = std::min (lengths[static_cast<size_t> (call) % lengths.size()], size - pos);

                        for (int i = pos; i < pos + length; ++i)
                        {
                            const auto before = expectedLevel;
                            // The reference: the same samples fed one at a time through the float
                            // form.
                            expectedLevel = expected.process (signal[static_cast<size_t> (i)], expectedLevel);
                            sawFall = sawFall || expectedLevel < before;
                            sawRise = sawRise || expectedLevel > before;
                        }

                        actualLevel = actual.process (signal.data() + pos, length, actualLevel);
                        ASSERT_TRUE (sameState (expected, expectedLevel, actual, actualLevel)) << "after sample " << pos << " + " << length;

                        // A negative length moves nothing; the next call takes the next length in
                        // the cycle, so the loop still advances.
                        pos += std::max (length, 0);
                    }
                }

    // Guards against signals too tame to drive the level both up and down.
    EXPECT_TRUE (sawFall && sawRise);

    // An empty run reads nothing.
    PeakDetector detector;
    detector.prepare (48000.0f);
    // A null pointer with length 0 returns the level as given and leaves the counter at 0.
    EXPECT_EQ (detector.process (nullptr, 0, 0.25f), 0.25f);
    EXPECT_EQ (detector.counter, 0);
}
} // namespace
