/*
 * Checks a cascade of up to eight modulated all-pass stages, each with its own circular line and
 * LFO, against the engine values it reads. Rig hands a Diffusion pointers to its own delayTime,
 * amount, size and modFactor, so a test can set those fields at any time and the next process or
 * processAPFCascaded call uses them. Calls come in the order reset, then setStageCount, then
 * processing; before reset there are no lines or LFOs and process returns its input. Stage delays
 * are measured as the centre of gravity of impulse responses, with LFOs pinned through holdLfos so
 * those delays are exact.
 */
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "dsp/Diffusion.h"

#include <cmath>
#include <limits>
#include <random>

namespace
{
/** The engine values a diffuser reads, and a diffuser bound to them. */
struct Rig
{
    // Passes the addresses of this rig's own fields, so the rig must stay where it is while its
    // diffuser runs. Tests that change amount, size or delayTime after construction rely on the
    // diffuser reading them through these pointers.
    explicit Rig (int channel = 0, float sampleRate = 44100.0f)
    {
        diffusion.reset (sampleRate, channel, &delayTime, &amount, &size, &modFactor);
        // With eight stages the time offset is 0, so each stage's nominal share of the delay is
        // just its table fraction.
        diffusion.setStageCount (8);
    }

    /** Holds every stage LFO at a fixed value, so stage delays are exact. */
    void holdLfos (double value)
    {
        for (auto& lfo : diffusion.lfos)
        {
            // Equal current and previous values with twoCosW at 2 make a recurrence of twoCosW ×
            // current − previous return the same value each step: 2v − v = v.
            lfo.current = lfo.previous = value;
            lfo.twoCosW = 2.0;
            lfo.cosW = value;
        }
    }

    /** Centre of gravity (in samples) of the response to an impulse, through stages first..7. */
    double impulseCentre (int first, int length)
    {
        // The centre is Σ n·y[n] / Σ y[n]. For a pure delay of D samples it is exactly D, and the
        // centres of cascaded sections add, so subtracting the centres of two cascades that differ
        // by one stage isolates that stage's delay. Example: a single unit pulse at n = 100 gives
        // 100 / 1 = 100.
        double weighted = 0.0, total = 0.0;

        // A unit impulse at n = 0, then silence. length must cover the whole delay, or the tail is
        // cut off and the centre comes out short.
        for (int n = 0; n < length; ++n)
        {
            const auto y = diffusion.processAPFCascaded (n == 0 ? 1.0f : 0.0f, first);
            weighted += n * static_cast<double> (y);
            total += y;
        }

        return weighted / total;
    }

    // With LFOs at 0 the stages together delay by delayTime × size × modFactor samples plus one
    // per stage, as AtAmountZeroTheCascadeDelaysBySizeTimesDelayPlusOnePerStage shows.
    float delayTime = 1000.0f;
    // Amount 0 turns each stage into a plain delay; tests raise it to bring in the all-pass
    // feedback.
    float amount = 0.0f;
    float size = 1.0f;
    float modFactor = 1.0f;
    Diffusion diffusion;
};

// Left-channel time shares of the eight stages, checked against Diffusion::leftTables. They add up
// to exactly 1.0, which is why a full cascade at LFO 0 delays by the whole delay time.
constexpr float leftFractions[] { 0.1853f, 0.1093f, 0.157f, 0.0539f, 0.183f, 0.0965f, 0.13f, 0.085f };
// Per-stage LFO depths: with its LFO held at 1, a stage's delay grows by this fraction of its
// nominal length.
constexpr float leftDepths[] { 0.0052f, 0.0079f, 0.0065f, 0.0089f, 0.0092f, 0.00801f, 0.0046f, 0.0048f };
constexpr float rightDepths[] { 0.0083f, 0.0039f, 0.0054f, 0.0048f, 0.0088f, 0.000762f, 0.0079f, 0.0095f };

TEST (Diffusion, ConstructionValues)
{
    Diffusion d;
    EXPECT_EQ (d.sampleRate, 44100.0f);
    EXPECT_EQ (d.stageCount, 8);
    EXPECT_EQ (d.amount, nullptr);
    // The value before any reset; reset recomputes it from the sample rate.
    EXPECT_EQ (d.fadeStep, 0.00001f);
    EXPECT_EQ (d.timeOffset, 0.0f);
    EXPECT_TRUE (d.lines.empty());
    EXPECT_TRUE (d.lfos.empty());
    // Channel 0 tables until a reset chooses otherwise.
    EXPECT_EQ (d.tables, &Diffusion::leftTables);

    // Before the first reset there are no stages to run.
    EXPECT_EQ (d.process (0.25f, true), 0.25f);
}

TEST (Diffusion, StageLinesShrinkWithTheStageNumber)
{
    struct Case
    {
        float sampleRate;
        int scale;
    };

    // Line sizes at 44.1 and 48 kHz; 96 kHz doubles each. All are powers of two, so writeIndex
    // wraps with the line's mask.
    constexpr int at44k[] { 262144, 131072, 131072, 131072, 65536, 65536, 65536, 65536 };

    for (const auto& c : { Case { 44100.0f, 1 }, Case { 48000.0f, 1 }, Case { 96000.0f, 2 } })
    {
        SCOPED_TRACE (c.sampleRate);
        Rig rig (0, c.sampleRate);
        ASSERT_EQ (rig.diffusion.lines.size(), 8u);
        ASSERT_EQ (rig.diffusion.lfos.size(), 8u);

        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ (rig.diffusion.lines[(size_t) i].size, at44k[i] * c.scale) << i;
            // reset starts every line at write position 0.
            EXPECT_EQ (rig.diffusion.lines[(size_t) i].writeIndex, 0);
        }

        // Three milliseconds of samples: 44100 / 1000 × 3 = 132.3, so fadeStep ≈ 0.00756.
        EXPECT_FLOAT_EQ (rig.diffusion.fadeStep, 1.0f / (c.sampleRate / 1000.0f * 3.0f));
    }
}

TEST (Diffusion, ResetStartsEveryLfoAtZeroMovingDown)
{
    Rig rig;

    for (int i = 0; i < 8; ++i)
    {
        auto lfo = rig.diffusion.lfos[(size_t) i]; // a copy, so the stage's own stays untouched
        EXPECT_EQ (lfo.current, 0.0);
        // Each stage's LFO runs at the rate in its channel table's lfoRates.
        EXPECT_EQ (lfo.rate, Diffusion::leftTables.lfoRates[(size_t) i]);

        Modulation reference;
        // keepPhase false starts the reference from phase 0, so matching it sample by sample shows
        // the stage LFO also starts fresh.
        reference.setRate (lfo.rate, 44100.0f, false);
        for (int n = 0; n < 100; ++n)
            ASSERT_NEAR (lfo.process(), reference.process(), 1.0e-7f);

        // Still negative after 100 samples: the wave starts at 0 and moves down first.
        EXPECT_LT (lfo.lastOutput, 0.0f);
    }
}

TEST (Diffusion, TimeOffsetSpreadsTheUnusedStages)
{
    // Each value is the share of the delay time left unused by the first count stages, spread over
    // them. For three left stages 1 − (0.1853 + 0.1093 + 0.157) = 0.5484, and 0.5484 / 3 = 0.1828.
    // With all eight the shares sum to 1 and the offset is 0.
    constexpr float left[] { 0.8147f, 0.3527f, 0.1828f, 0.123625f, 0.0623f, 0.0358333f, 0.0121429f, 0.0f };
    constexpr float right[] { 0.915f, 0.3925f, 0.2295f, 0.126375f, 0.09032f, 0.0491f, 0.0264714f, 0.0f };

    Rig l (0), r (1);

    for (int count = 1; count <= 8; ++count)
    {
        SCOPED_TRACE (count);
        l.diffusion.setStageCount (count);
        r.diffusion.setStageCount (count);
        EXPECT_EQ (l.diffusion.stageCount, count);
        EXPECT_NEAR (l.diffusion.timeOffset, left[count - 1], 1.0e-6f);
        EXPECT_NEAR (r.diffusion.timeOffset, right[count - 1], 1.0e-6f);
    }
}

TEST (Diffusion, StageCountIsLimitedToOneToEight)
{
    struct Case
    {
        int requested, used;
    };

    // Zero, negatives and the int extremes all clamp to 1 or 8, and the offset computed from the
    // clamped count must stay finite.
    for (const auto& c : { Case { 0, 1 }, Case { -3, 1 }, Case { std::numeric_limits<int>::min(), 1 },
                           Case { 9, 8 }, Case { 1000, 8 }, Case { std::numeric_limits<int>::max(), 8 } })
    {
        SCOPED_TRACE (c.requested);
        Rig rig;
        rig.amount = 1.0f;
        rig.diffusion.setStageCount (c.requested);
        EXPECT_EQ (rig.diffusion.stageCount, c.used);
        EXPECT_TRUE (std::isfinite (rig.diffusion.timeOffset));

        // Amount 1 is the strongest feedback; 2000 samples after an impulse show that no clamped
        // count leads to NaN or infinity.
        for (int n = 0; n < 2000; ++n)
            ASSERT_TRUE (std::isfinite (rig.diffusion.process (n == 0 ? 1.0f : 0.0f, true)));
    }
}

TEST (Diffusion, OtherChannelValuesSelectTheRightTables)
{
    // Any channel other than 0, negative ones included, selects the right-channel tables.
    for (const auto channel : { 1, 2, -1 })
        EXPECT_EQ (Rig (channel).diffusion.tables, &Diffusion::rightTables) << channel;

    EXPECT_EQ (Rig (0).diffusion.tables, &Diffusion::leftTables);
}

TEST (Diffusion, EachStageDelaysByItsShareWithItsLfoDepth)
{
    // Amount 0 makes every stage a plain delay of its nominal length plus one sample. With all LFOs
    // held at 1 a stage delays by (depth + 1) x share x delay time; the centres of the responses
    // through stages i..7 and i+1..7 differ by that plus one.
    for (const auto channel : { 0, 1 })
    {
        const auto& tables = channel == 0 ? Diffusion::leftTables : Diffusion::rightTables;
        const auto* depths = channel == 0 ? leftDepths : rightDepths;
        // centres[8] stays 0, the centre of passing through no stage, so the last difference is
        // stage 7's centre alone.
        std::vector<double> centres (9, 0.0);

        for (int first = 0; first < 8; ++first)
        {
            Rig rig (channel);
            rig.delayTime = 10000.0f;
            rig.holdLfos (1.0);
            // 10400 samples cover the longest cascade, at most 10000 × 1.0095 + 8 ≈ 10103 samples.
            centres[(size_t) first] = rig.impulseCentre (first, 10400);
        }

        for (int i = 0; i < 8; ++i)
        {
            SCOPED_TRACE (testing::Message() << "channel " << channel << " stage " << i);
            // Left stage 0: (0.0052 + 1) × 0.1853 × 10000 + 1 ≈ 1863.64 samples.
            const auto expected = (depths[i] + 1.0) * tables.timeFractions[(size_t) i] * 10000.0 + 1.0;
            EXPECT_NEAR (centres[(size_t) i] - centres[(size_t) i + 1], expected, 0.01);
        }

        if (channel == 0)
        {
            // Pins the left table's fractions to the literal values above, whose sum of 1.0 the
            // amount-zero test relies on.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ (tables.timeFractions[(size_t) i], leftFractions[i]);
        }
    }
}

TEST (Diffusion, AtAmountZeroTheCascadeDelaysBySizeTimesDelayPlusOnePerStage)
{
    for (const auto channel : { 0, 1 })
    {
        for (const auto count : { 1, 3, 8 })
        {
            SCOPED_TRACE (testing::Message() << "channel " << channel << " count " << count);
            Rig rig (channel);
            rig.delayTime = 2000.0f;
            rig.size = 0.5f;
            rig.modFactor = 1.5f;
            // LFOs at 0 add no depth, so only nominal lengths and the time offset count. The
            // offset fills in the unused share, so 1, 3 and 8 stages all give 2000 × 0.5 × 1.5 =
            // 1500 samples plus one per stage.
            rig.holdLfos (0.0);
            rig.diffusion.setStageCount (count);

            EXPECT_NEAR (rig.impulseCentre (0, 2000), 2000.0 * 0.5 * 1.5 + count, 0.01);
        }
    }
}

TEST (Diffusion, AtSizeZeroEveryStageIsAOneSampleAllPass)
{
    // An all-pass keeps the energy of an impulse; each stage is the textbook one-sample section.
    Rig rig;
    rig.size = 0.0f;
    rig.amount = 1.0f;
    // One stage at size 0 is a zero-length line plus its one-sample step, which is why it matches
    // a one-sample all-pass; at amount 1 the matching reference coefficient is g = 0.8.
    rig.diffusion.setStageCount (1);

    constexpr float g = 0.8f;
    float previousV = 0.0f;
    double energy = 0.0;

    for (int n = 0; n < 400; ++n)
    {
        const auto x = n == 0 ? 1.0f : 0.0f;
        // Reference section: v[n] = g·v[n−1] + x[n], y[n] = −g·v[n] + v[n−1]. Its first outputs
        // are −0.8, then 1 − 0.64 = 0.36.
        const auto v = g * previousV + x;
        const auto expected = -g * v + previousV;
        previousV = v;

        const auto y = rig.diffusion.processAPFCascaded (x, 0);
        ASSERT_NEAR (y, expected, 1.0e-6f) << n;
        energy += static_cast<double> (y) * y;
    }

    // An all-pass impulse response carries energy 1; after 400 samples the remaining tail,
    // shrinking by 0.64 per sample, is negligible.
    EXPECT_NEAR (energy, 1.0, 1.0e-5);

    Rig eight;
    eight.size = 0.0f;
    eight.amount = 0.7f;
    energy = 0.0;
    for (int n = 0; n < 2000; ++n)
    {
        // Eight stages through process with the on flag; energy still comes to 1 within 1e-4
        // because each stage is all-pass.
        const auto y = eight.diffusion.process (n == 0 ? 1.0f : 0.0f, true);
        energy += static_cast<double> (y) * y;
    }

    EXPECT_NEAR (energy, 1.0, 1.0e-4);
}

TEST (Diffusion, OffPassesTheInputAndRemembersIt)
{
    Rig rig;
    // Off returns the input unchanged and stores it in lastOutput, the value a later fade starts
    // from.
    EXPECT_EQ (rig.diffusion.process (0.3f, false), 0.3f);
    EXPECT_EQ (rig.diffusion.lastOutput, 0.3f);
    EXPECT_EQ (rig.diffusion.lines[0].writeIndex, 0); // the cascade did not run
}

TEST (Diffusion, FadeGlidesFromThePreviousOutputOverThreeMilliseconds)
{
    Rig rig;
    // Leaves lastOutput at 1 for the fade to start from.
    rig.diffusion.process (1.0f, false);
    rig.diffusion.startFade();
    EXPECT_TRUE (rig.diffusion.fading);

    // First sample repeats the previous output; then each output leans further on the new signal
    // (its weight rising by 1 / 132.3 per sample) until, after 132 samples, the new signal comes
    // through unblended.
    const auto step = rig.diffusion.fadeStep;
    EXPECT_FLOAT_EQ (step, 1.0f / 132.3f);
    // With new input 0, each call scales the previous result by one minus the current weight: 1,
    // then 1 − step, then (1 − step)(1 − 2·step).
    EXPECT_EQ (rig.diffusion.process (0.0f, false), 1.0f);
    EXPECT_FLOAT_EQ (rig.diffusion.process (0.0f, false), 1.0f - step);
    EXPECT_FLOAT_EQ (rig.diffusion.process (0.0f, false), (1.0f - step) * (1.0f - 2.0f * step));

    auto last = 1.0f;
    for (int n = 3; n < 132; ++n)
    {
        const auto y = rig.diffusion.process (0.0f, false);
        // With zero input the blended output only shrinks and never drops below 0.
        ASSERT_GE (y, 0.0f) << n;
        ASSERT_LE (y, last) << n;
        last = y;
    }

    EXPECT_TRUE (rig.diffusion.fading);
    EXPECT_EQ (rig.diffusion.process (0.5f, false), 0.5f);
    // The fade ends on the first call that passes the input through unblended.
    EXPECT_FALSE (rig.diffusion.fading);
    EXPECT_EQ (rig.diffusion.process (0.25f, false), 0.25f);
}

TEST (Diffusion, StagesOutsideTheCountPauseAndResume)
{
    Rig rig;
    rig.amount = 0.6f;
    rig.size = 0.3f;

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (int n = 0; n < 3000; ++n)
        rig.diffusion.process (noise (random), true);

    // Snapshots of every line and LFO after 3000 noisy samples with all eight stages running.
    const std::vector<KV::CircularBuffer<float>> lines (rig.diffusion.lines.begin(), rig.diffusion.lines.end());
    const auto lfos = rig.diffusion.lfos;

    rig.diffusion.setStageCount (4);
    for (int n = 0; n < 3000; ++n)
        rig.diffusion.process (noise (random), true);

    for (size_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (i);
        const auto& line = rig.diffusion.lines[i];
        const auto paused = i >= 4;
        // Stages 0–3 must have moved on and stages 4–7 must be exactly as they were: a paused
        // stage neither writes nor advances nor steps its LFO.
        EXPECT_EQ (line.writeIndex == lines[i].writeIndex, paused);
        EXPECT_EQ (line.data == lines[i].data, paused);
        EXPECT_EQ (rig.diffusion.lfos[i].current == lfos[i].current, paused);
    }

    // Back to eight: the paused stages go on from where they stood.
    rig.diffusion.setStageCount (8);
    rig.diffusion.process (0.0f, true);

    for (size_t i = 4; i < 8; ++i)
    {
        // One sample later, a resumed line has advanced one position, wrapping through its mask,
        // and its LFO gives the output its saved state would have given next.
        EXPECT_EQ (rig.diffusion.lines[i].writeIndex, (lines[i].writeIndex + 1) & lines[i].mask);
        auto lfo = lfos[i];
        EXPECT_EQ (rig.diffusion.lfos[i].lastOutput, lfo.process());
    }
}

TEST (Diffusion, FlushSilencesTheStagesLikeZeroing)
{
    Rig flushed, cleared;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    for (auto* rig : { &flushed, &cleared })
    {
        rig->amount = 0.8f;
        rig->size = 0.5f;
        rig->delayTime = 500.0f;
    }

    for (int n = 0; n < 4000; ++n)
    {
        const auto x = noise (random);
        flushed.diffusion.process (x, true);
        cleared.diffusion.process (x, true);
    }

    flushed.diffusion.flush();
    for (auto& line : cleared.diffusion.lines)
    {
        line.clear();
        line.written = line.size; // read the zeroed storage as it stands
    }

    // Right after flush, silent input gives exact silence: no stage still holds any of the earlier
    // noise.
    EXPECT_EQ (flushed.diffusion.process (0.0f, true), 0.0f);
    // Advances the reference by the same silent sample so both stay in step.
    cleared.diffusion.process (0.0f, true);

    for (int n = 0; n < 4000; ++n)
    {
        const auto x = noise (random);
        // Equal to the bit for 4000 samples, so flush leaves no state that zeroing the lines would
        // not.
        ASSERT_EQ (flushed.diffusion.process (x, true), cleared.diffusion.process (x, true)) << n;
    }
}

TEST (Diffusion, BusyLineReadsSilenceButItsLfoRunsOn)
{
    Rig rig;
    rig.amount = 0.0f;
    rig.size = 0.0f;
    rig.diffusion.setStageCount (1);
    // Amount 0 and size 0 with one stage make a one-sample delay, so this impulse would come out
    // on the next call.
    rig.diffusion.process (1.0f, true);

    rig.diffusion.lines[0].busy = true;
    const auto before = rig.diffusion.lfos[0].current;
    // The busy line reads silence in place of the stored 1, yet its LFO still steps, and the write
    // position stays at 1, where the first call left it.
    EXPECT_EQ (rig.diffusion.process (0.5f, true), 0.0f);
    EXPECT_NE (rig.diffusion.lfos[0].current, before);
    EXPECT_EQ (rig.diffusion.lines[0].writeIndex, 1);
}

TEST (Diffusion, DecayIsFlushedToZero)
{
    Rig rig;
    rig.amount = 1.0f;
    rig.size = 0.0f;
    // Eight one-sample all-pass stages at amount 1: the decaying impulse tail would pass through
    // subnormal values unless flushed.
    rig.diffusion.process (1.0f, true);

    auto reachedZero = false;
    for (int n = 0; n < 20000; ++n)
    {
        const auto y = rig.diffusion.process (0.0f, true);
        ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL) << n;
        reachedZero = reachedZero || y == 0.0f;
    }

    EXPECT_TRUE (reachedZero);
}

TEST (Diffusion, InvalidSampleRateKeepsAUsableDiffuser)
{
    for (const auto rate : { 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (rate);
        Rig rig (0, rate);
        // 0, negative, NaN and infinite rates fall back to 44100, so lines get their 44.1 kHz
        // sizes and fadeStep stays finite.
        EXPECT_EQ (rig.diffusion.sampleRate, 44100.0f);
        EXPECT_EQ (rig.diffusion.lines[0].size, 262144);
        EXPECT_TRUE (std::isfinite (rig.diffusion.fadeStep));
    }
}
} // namespace
