/*
 * Drives the delay voice through EngineRig with per-sample expectations: echo timing and levels,
 * ping-pong, spread, the reverse window, chaos offset motion, tape modulation, bypass, limiting,
 * ducking and mono. It also covers non-finite, huge and over-long input. Most tests use
 * SixteenthRig, which syncs the delay to 5512 samples, settle its ramps, render impulses or
 * constant levels, and compare the output with levels worked out by hand. expectSilentExcept
 * carries most of these checks: it demands the listed values at the listed indices and silence
 * everywhere else.
 */
#include "EngineTestHelpers.h"

using namespace tavrel::test;

namespace
{
constexpr int sixteenth = 5512; // 1/16 at 120 bpm, 44100 Hz

/** Diffusers, feedback filters and followers all at work. */
const Settings everyStageBusy { { "diffAmt", 0.5f }, { "fdbFil", 1.0f }, { "lowCut", 200.0f }, { "duck", 0.3f } };

// Takes the list by value, so the shared everyStageBusy is never changed by adding one setting.
Settings with (Settings settings, std::pair<const char*, float> extra)
{
    settings.push_back (extra);
    return settings;
}

/** An engine at 44100 Hz with the delay synchronised to a sixteenth, ramps settled. */
struct SixteenthRig : EngineRig
{
    // Passing 1 gives the mono layout checked in MonoLayoutAndMonoSwitch.
    SixteenthRig (int channels = 2) : EngineRig (44100.0, channels) { setSync ("nrm", 4); }
};

// expected must be sorted by index: entries are matched in order, and one out of order is never
// reached. An expected entry past the buffer's end goes unreported.
void expectSilentExcept (const juce::AudioBuffer<float>& out, int channel, const std::vector<std::pair<int, float>>& expected)
{
    size_t next = 0;

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        const auto v = out.getSample (channel, i);

        // A listed index must match its value within 1e-6; any other sample must be within 1e-6 of
        // zero.
        if (next < expected.size() && expected[next].first == i)
        {
            EXPECT_NEAR (v, expected[next].second, 1.0e-6f) << "channel " << channel << " sample " << i;
            ++next;
        }
        else if (std::abs (v) > 1.0e-6f)
        {
            ADD_FAILURE() << "channel " << channel << " sample " << i << " is " << v;
            // Stops at the first stray sample, so a broken test reports one failure rather than
            // thousands.
            return;
        }
    }
}
} // namespace

TEST (EngineVoice, DefaultEchoesHalveEveryDelayPlusTwo)
{
    SixteenthRig rig;
    rig.settle();
    // Settling first guarantees the ramp sits exactly on the sixteenth before the impulse goes in.
    ASSERT_FLOAT_EQ (rig.delay().delayTimeRamp.current, static_cast<float> (sixteenth));

    // Each echo lands two samples after the delay time, every 5514 samples.
    const auto period = sixteenth + 2;
    const auto out = rig.render (impulse (4 * period + 100), impulse (4 * period + 100));

    // The first echo equals the dry level, and each later one halves it: 0.5, 0.5, 0.25, 0.125,
    // 0.0625.
    const std::vector<std::pair<int, float>> expected { { 0, 0.5f }, { period, 0.5f }, { 2 * period, 0.25f },
                                                        { 3 * period, 0.125f }, { 4 * period, 0.0625f } };
    expectSilentExcept (out, 0, expected);
    expectSilentExcept (out, 1, expected);
}

TEST (EngineVoice, PingPongAlternatesSidesEveryDelayPlusOne)
{
    SixteenthRig rig;
    rig.set ("pipo", 1.0f);
    rig.set ("dry", 0.0f);
    rig.settle();

    // With ping-pong on, the echoes come every delay plus one sample, every 5513 samples.
    const auto period = sixteenth + 1;
    const auto length = 4 * period + 100;
    // Only the left channel gets the impulse, so every echo traces back to it.
    const auto out = rig.render (impulse (length), std::vector<float> (static_cast<size_t> (length), 0.0f));

    // Odd echoes land on the right and even ones on the left, halving each time: 0.5, 0.25, 0.125,
    // 0.0625.
    expectSilentExcept (out, 1, { { period, 0.5f }, { 3 * period, 0.125f } });
    expectSilentExcept (out, 0, { { 2 * period, 0.25f }, { 4 * period, 0.0625f } });

    // With spread, the input of the delayed side enters the lines at a reduced level.
    SixteenthRig spread;
    spread.set ("pipo", 1.0f);
    spread.set ("dry", 0.0f);
    spread.set ("spread", 0.5f);
    spread.settle();
    // The impulse enters on the right this time; with spread 0.5 every echo is half the no-spread
    // level, starting at 0.25.
    const auto out2 = spread.render (std::vector<float> (static_cast<size_t> (length), 0.0f), impulse (length));
    expectSilentExcept (out2, 0, { { period, 0.25f }, { 3 * period, 0.0625f } });
    expectSilentExcept (out2, 1, { { 2 * period, 0.125f }, { 4 * period, 0.03125f } });
}

TEST (EngineVoice, SpreadDelaysOneSideAndLowersItsFeedback)
{
    SixteenthRig rig;
    rig.set ("spread", -1.0f);
    rig.set ("dry", 0.0f);
    rig.settle();

    auto& d = rig.delay();
    // Spread −1 puts a 442-sample offset and 0.49 feedback on the left; the right keeps offset 1
    // and feedback 0.5.
    EXPECT_NEAR (d.channelL.spreadOffset, 442.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (d.channelR.spreadOffset, 1.0f);
    EXPECT_FLOAT_EQ (d.channelL.feedbackGain, 0.49f);
    EXPECT_FLOAT_EQ (d.channelR.feedbackGain, 0.5f);

    // Each side's echo lands at delay + offset + 1: 5512 + 442 + 1 = 5955 on the left and 5512 + 1
    // + 1 = 5514 on the right.
    const auto left = sixteenth + 443;
    const auto right = sixteenth + 2;
    const auto out = rig.render (impulse (2 * left + 100), impulse (2 * left + 100));

    EXPECT_NEAR (out.getSample (1, right), 0.5f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 2 * right), 0.25f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (0, left), 0.5f, 1.0e-4f);
    // The second left echo is 0.5 × 0.49 = 0.245; the looser tolerance covers the left side's
    // offset path.
    EXPECT_NEAR (out.getSample (0, 2 * left), 0.5f * 0.49f, 1.0e-4f);
    EXPECT_NEAR (out.getMagnitude (0, 0, left - 1), 0.0f, 1.0e-4f); // nothing early on the left
}

TEST (EngineVoice, PureReverseIsATrapezoidPerSegment)
{
    SixteenthRig rig;
    rig.set ("feedback", 0.0f);
    rig.set ("dry", 0.0f);
    rig.settle();
    // The mode is switched only after the ramps settle, with feedback 0 so each segment holds only
    // fresh input.
    rig.set ("mode", 3.0f);

    static constexpr float level = 0.25f;
    const auto constant = [] (int n) { return std::vector<float> (static_cast<size_t> (n), level); };

    // Three sixteenths of constant input fill the reverse line before the measured block.
    rig.render (constant (3 * sixteenth), constant (3 * sixteenth));

    // segmentCount gives the position within the current segment at the start of the measured
    // render.
    const auto start = rig.delay().channelL.reverseLine.segmentCount;
    const auto out = rig.render (constant (2 * sixteenth), constant (2 * sixteenth));

    // Segments of D samples: n = 0 .. D - 1, faded in and out over 30 ms (1323 samples).
    const auto e = static_cast<float> (sixteenth - 1);
    // 1323 samples equal the maxFade checked in PrepareTest at 44100.
    const auto fade = 1323.0f;
    // For a segment of D = 5512 samples, e = 5511: n = 0 gives 0, n = 1323 gives 1, the window
    // stays at 1 up to n = 4188, and n = 5511 gives 0 again.
    const auto window = [&] (int n)
    {
        const auto x = static_cast<float> (n);
        if (x <= fade)
            return x / fade;
        if (x >= e - fade)
            return 1.0f - (x - (e - fade)) / fade;
        return 1.0f;
    };

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        // The output sample i sits at this position within its segment, counted from the block's
        // starting segmentCount.
        const auto n = (start + i) % sixteenth;
        ASSERT_NEAR (out.getSample (0, i), level * window (n), 1.0e-5f) << i;
        ASSERT_NEAR (out.getSample (1, i), level * window (n), 1.0e-5f) << i;
    }
}

TEST (EngineVoice, ChaosOffsetRisesSlowlyAndReturnsFast)
{
    SixteenthRig rig;
    rig.set ("mode", 4.0f);
    rig.settle();
    auto& d = rig.delay();
    ASSERT_FLOAT_EQ (d.delayTimeRamp.current, static_cast<float> (sixteenth));

    const auto g = static_cast<float> (sixteenth);
    juce::AudioBuffer<float> one (2, 1);

    // Wait for the start of a rising leg.
    auto previous = d.chaosOffset;
    // Single samples at a time let the offset be read after every sample; the loop stops where it
    // turns upward from 0 or below.
    for (int i = 0; i < 20000; ++i)
    {
        one.clear();
        rig.process (one);
        const auto now = d.chaosOffset;
        const auto turned = now > previous && previous <= 0.0f;
        previous = now;
        if (turned)
            break;
    }

    // The rising leg must start near the bottom, at most one 0.5 step above it.
    ASSERT_LE (previous, 0.5f);

    int rising = 0, falling = 0;
    auto peak = previous;

    // 13780 = 2.5 × 5512 samples make one cycle, so the loop covers two full cycles.
    for (int i = 0; i < 13780 * 2; ++i)
    {
        one.clear();
        rig.process (one);
        const auto delta = d.chaosOffset - previous;
        previous = d.chaosOffset;
        peak = std::max (peak, previous);

        // Every sample moves the offset by exactly +0.5 or −2.0, so nothing else may change it.
        ASSERT_TRUE (delta == 0.5f || delta == -2.0f) << i << " " << delta;
        (delta > 0.0f ? rising : falling)++;
        ASSERT_GT (previous, -2.0f);
        ASSERT_LT (previous, g + 0.5f);
    }

    // Two cycles of 2.5 G: 2 G samples up at half a sample, 0.5 G samples down at two.
    EXPECT_NEAR (rising, 2 * 2 * sixteenth, 8);
    EXPECT_NEAR (falling, 2 * sixteenth / 2, 8);
    EXPECT_GE (peak, g);

    // Leaving the chaos modes drops the offset at once.
    rig.set ("mode", 1.0f);
    // One sample after leaving the chaos modes the offset is already exactly 0.
    rig.process (one);
    EXPECT_EQ (d.chaosOffset, 0.0f);
}

TEST (EngineVoice, TapeZeroLeavesTheReadUntouchedWhileTheGeneratorsRun)
{
    SixteenthRig rig;
    rig.settle();
    const auto seed = rig.delay().tapeState.random.getSeed();

    for (int block = 0; block < 200; ++block)
    {
        // Tape is at 0 by default, and the read offset stays exactly 0 over 200 × 512 = 102400
        // samples.
        rig.silence (512);
        ASSERT_EQ (rig.delay().tapeOffset, 0.0f);
    }

    // The random seed and wow counters still moved, so the generators ran with tape at 0.
    EXPECT_NE (rig.delay().tapeState.random.getSeed(), seed);
    EXPECT_GT (rig.delay().tapeState.wowCounter + (rig.delay().tapeState.wowActive ? 1 : 0), 0);

    // At full tape the read position swells by up to the wow's 50 samples plus a flutter.
    rig.set ("tape", 1.0f);
    float largest = 0.0f;
    for (int block = 0; block < 300; ++block)
    {
        rig.silence (256);
        largest = std::max (largest, rig.delay().tapeOffset);
        ASSERT_GE (rig.delay().tapeOffset, 0.0f);
        // The offset never goes below 0, nor above the bound 50 + 70 + 1.
        ASSERT_LE (rig.delay().tapeOffset, 50.0f + 70.0f + 1.0f);
    }
    // Within 300 × 256 = 76800 samples the swell must pass 20 at least once.
    EXPECT_GT (largest, 20.0f);
}

TEST (EngineVoice, BypassAllPassesTheInputBitForBitWhileTheEngineRuns)
{
    SixteenthRig rig;
    rig.settle();
    rig.set ("bypassAll", 1.0f);
    rig.set ("diffAmt", 0.6f);
    rig.set ("distortion", 1.0f);

    std::vector<float> left (8192), right (8192);
    juce::Random random (7);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Scaling by 3 reaches ±1.5, so the bypass path must not limit or clip either.
        left[i] = (random.nextFloat() - 0.5f) * 3.0f; // beyond full scale too
        right[i] = random.nextFloat() - 0.5f;
    }

    const auto out = rig.render (left, right, 300);

    for (int i = 0; i < 8192; ++i)
    {
        // ASSERT_EQ demands the exact float value, not a near match.
        ASSERT_EQ (out.getSample (0, i), left[static_cast<size_t> (i)]);
        ASSERT_EQ (out.getSample (1, i), right[static_cast<size_t> (i)]);
    }

    // The echoes of what passed through come back once bypass is off.
    rig.set ("bypassAll", 0.0f);
    rig.set ("dry", 0.0f);
    const auto tail = rig.silence (8192);
    EXPECT_GT (tail.getMagnitude (0, 0, 8192), 0.01f);
}

TEST (EngineVoice, OutputIsLimitedToFullScale)
{
    SixteenthRig rig;
    rig.settle();

    // Constants of ±4 must come out as exactly ±1 on every sample.
    std::vector<float> loud (4096, 4.0f), quiet (4096, -4.0f);
    const auto out = rig.render (loud, quiet);

    for (int i = 0; i < 4096; ++i)
    {
        ASSERT_EQ (out.getSample (0, i), 1.0f);
        ASSERT_EQ (out.getSample (1, i), -1.0f);
    }
}

TEST (EngineVoice, DuckingSilencesTheEchoesUnderALoudInput)
{
    // Each call builds a fresh rig, so the ducked and open runs share no state.
    const auto run = [] (float duck)
    {
        SixteenthRig rig;
        rig.set ("duck", duck);
        rig.settle();
        std::vector<float> level (4 * sixteenth, 0.5f);
        return rig.render (level, level);
    };

    const auto ducked = run (1.0f);
    const auto open = run (0.0f);

    // After the first echo would arrive, the ducked output is the dry input alone.
    for (int i = sixteenth + 2; i < 4 * sixteenth; ++i)
    {
        ASSERT_EQ (ducked.getSample (0, i), 0.5f) << i;
        ASSERT_EQ (ducked.getSample (1, i), 0.5f) << i;
    }

    // Without ducking, the dry 0.5 plus the echoes pass 0.9 by the third sixteenth.
    EXPECT_GT (open.getSample (0, 3 * sixteenth), 0.9f);
}

TEST (EngineVoice, MonoLayoutAndMonoSwitch)
{
    // One channel in and out: the right channel's result, computed from the same input, stays.
    SixteenthRig mono (1);
    // With one channel in and out, only the left of the two input vectors reaches the engine's
    // output.
    ASSERT_EQ (mono.processor.getTotalNumOutputChannels(), 1);
    mono.settle();
    const auto period = sixteenth + 2;
    const auto out = mono.render (impulse (3 * period + 10), impulse (3 * period + 10));
    // The single output channel matches the stereo left channel of
    // DefaultEchoesHalveEveryDelayPlusTwo.
    expectSilentExcept (out, 0, { { 0, 0.5f }, { period, 0.5f }, { 2 * period, 0.25f }, { 3 * period, 0.125f } });

    // The mono switch averages the two echoes.
    SixteenthRig rig;
    rig.set ("mono", 1.0f);
    rig.set ("dry", 0.0f);
    rig.settle();
    const auto length = 2 * period + 10;
    // Only the left channel gets the impulse, so the right line carries nothing.
    const auto out2 = rig.render (impulse (length), std::vector<float> (static_cast<size_t> (length), 0.0f));
    // The feedback is taken before the averaging, so the left line keeps its full echo.
    expectSilentExcept (out2, 0, { { period, 0.25f }, { 2 * period, 0.125f } });
    expectSilentExcept (out2, 1, { { period, 0.25f }, { 2 * period, 0.125f } });
}

TEST (EngineVoice, NonFiniteInputSamplesCountAsSilence)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    for (const auto mode : { 1, 2, 3, 4, 5 })
    {
        SCOPED_TRACE (mode);
        // Both rigs get identical settings, so any difference in output comes from the bad samples
        // alone.
        SixteenthRig poisoned, clean;

        for (auto* rig : { &poisoned, &clean })
            rig->setUpMode (mode, with (everyStageBusy, { "distortion", 0.5f }));

        std::vector<float> left (3 * sixteenth), right (3 * sixteenth);
        juce::Random random (3);
        for (auto& s : left)
            s = random.nextFloat() - 0.5f;
        right = left;
        auto leftBad = left, rightBad = right;

        // NaN goes in on the left at 10, 500 and 7000 and an infinity on the right one sample
        // later; the clean copies hold 0 at those same places.
        for (const auto at : { 10, 500, 7000 })
        {
            leftBad[static_cast<size_t> (at)] = nan;
            rightBad[static_cast<size_t> (at + 1)] = (at % 2 == 0) ? inf : -inf;
            left[static_cast<size_t> (at)] = 0.0f;
            right[static_cast<size_t> (at + 1)] = 0.0f;
        }

        const auto a = poisoned.render (leftBad, rightBad);
        const auto b = clean.render (left, right);
        ASSERT_TRUE (allFinite (a));

        // Bit-equal outputs show that every non-finite input sample is processed exactly as a 0.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < a.getNumSamples(); ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << c << " " << i;
    }
}

TEST (EngineVoice, HugeFiniteInputNeverMakesTheOutputNonFinite)
{
    // Samples far beyond full scale are finite, but squaring or summing them overflows: the voice must
    // never turn them into an infinite or NaN output, in any mode.
    const auto huge = std::numeric_limits<float>::max();

    for (const auto mode : { 1, 2, 3, 4, 5 })
    {
        SCOPED_TRACE (mode);
        SixteenthRig rig;
        // Full feedback keeps the huge values circulating rather than dying away.
        rig.setUpMode (mode, with (everyStageBusy, { "feedback", 1.0f }));

        std::vector<float> left (3 * sixteenth, 0.0f), right (3 * sixteenth, 0.0f);

        for (int i = 100; i < 110; ++i)
        {
            left[static_cast<size_t> (i)] = (i % 2 == 0) ? huge : -huge;
            // 1e20 is finite, but squaring it gives 1e40, beyond the float maximum of about
            // 3.4e38.
            right[static_cast<size_t> (i)] = 1.0e20f;
        }

        const auto out = rig.render (left, right);
        EXPECT_TRUE (allFinite (out));
    }
}

TEST (EngineVoice, LongDelaysNeverReturnEarlierAudio)
{
    // A dotted whole bar at 60 bpm asks for 6 s; the lines hold 5.46 s at 48 kHz. The echo comes at
    // the longest delay the line holds, never from recent audio.
    for (const auto mode : { 1, 3, 4, 5 })
    {
        SCOPED_TRACE (mode);
        EngineRig rig (48000.0);
        rig.playHead.info.setBpm (60.0);
        rig.setSync ("dot", 0);
        rig.setUpMode (mode, { { "echoOffset", 1.0f }, { "dry", 0.0f } });
        // 300000 samples pass more than the line length, so every line holds only silence before
        // the impulse.
        rig.silence (300000); // let the reverse lines fill with silence and chaos move

        const auto reach = rig.delay().lineL.size;
        // The target is clamped to the last index the line can reach, 262143.
        EXPECT_FLOAT_EQ (rig.delay().delayTimeRamp.target, static_cast<float> (reach - 1));

        const auto length = reach + 4000;
        const auto out = rig.render (impulse (length), impulse (length), 4096);
        EXPECT_TRUE (allFinite (out));
        // The first reach − 4 samples are exactly 0: the impulse may not return early in any mode.
        EXPECT_EQ (out.getMagnitude (0, 0, reach - 4), 0.0f);
        EXPECT_EQ (out.getMagnitude (1, 0, reach - 4), 0.0f);

        if (mode == 1)
        {
            // In mode 1 the echo lands exactly at sample reach, at the dry level.
            EXPECT_NEAR (out.getSample (0, reach), 0.5f, 1.0e-6f);
        }
    }
}

TEST (EngineVoice, PreRollKeepsTheReverseWindowInRange)
{
    SixteenthRig rig;
    rig.setSync ("nrm", 2);
    rig.set ("feedback", 0.0f);
    rig.set ("dry", 0.0f);
    rig.set ("mode", 3.0f);
    rig.settle();

    // 22050 samples of a constant 0.25, long enough to fill the reverse line before the transport
    // moves.
    std::vector<float> level (22050, 0.25f);
    rig.render (level, level);

    rig.playHead.info.setIsPlaying (true);
    // Positions before zero: just before the start, more than three blocks back at an odd offset,
    // and one sample before.
    for (const juce::int64 position : { -1000, -22050 * 3 - 7, -1 })
    {
        rig.playHead.info.setTimeInSamples (position);
        const auto out = rig.render (level, level, 22050);
        // The segment count stays at 0 or above even with negative transport positions.
        EXPECT_GE (rig.delay().channelL.reverseLine.segmentCount, 0);
        // Fades only lower the level, so the output never passes the 0.25 input.
        EXPECT_LE (out.getMagnitude (0, 0, out.getNumSamples()), 0.25f + 1.0e-6f);
    }
}
