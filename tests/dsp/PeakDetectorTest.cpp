#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/PeakDetector.h"

#include <limits>

namespace
{
struct PeakDetectorTest : public testing::Test
{
    void SetUp() override { detector.prepare (44100.0f); }

    void feed (float sample, int count)
    {
        for (int i = 0; i < count; ++i)
            detector.process (sample, level);
    }

    PeakDetector detector;
    std::atomic<float> level { 0.0f };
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
    detector.process (-0.7f, level);
    EXPECT_EQ (level.load(), 0.7f);
}

TEST_F (PeakDetectorTest, FallsOneStepPerWindowAndSnapsToZero)
{
    feed (0.01f, 45);
    ASSERT_EQ (level.load(), 0.01f);

    auto expected = 0.01f;

    while (expected > step)
    {
        // Silent inside the window: the level holds.
        feed (0.0f, 44);
        ASSERT_EQ (level.load(), expected);

        detector.process (0.0f, level);
        expected -= step;
        ASSERT_NEAR (level.load(), expected, 1.0e-7f);
        ASSERT_TRUE (detector.falling);
        expected = level.load();
    }

    feed (0.0f, 45);
    EXPECT_EQ (level.load(), 0.0f);
    EXPECT_FALSE (detector.falling);
}

TEST_F (PeakDetectorTest, NewMaximumWhileFallingTakesAnExtraStepTowardIt)
{
    feed (0.5f, 45);
    feed (0.0f, 45); // window end: starts falling
    ASSERT_TRUE (detector.falling);
    const auto afterFirstStep = level.load();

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

    EXPECT_NEAR (level.load(), 0.5f - 3.0f * step, 1.0e-6f);

    PeakDetector fresh;
    std::atomic<float> freshLevel { 0.0f };
    fresh.prepare (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (fresh.holdSamples, 0);
    fresh.process (0.25f, freshLevel);
    EXPECT_EQ (freshLevel.load(), 0.25f);
}
} // namespace
