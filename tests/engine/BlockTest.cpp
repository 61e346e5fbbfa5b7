#include "EngineTestHelpers.h"

using namespace tavrel::test;

TEST (EngineBlock, TimeKnobGivesTheDelayTarget)
{
    const struct
    {
        float knob, milliseconds;
    } cases[] = { { 0.0f, 0.0f }, { 0.25f, 40.0f }, { 0.5f, 200.0f }, { 0.75f, 512.7f }, { 1.0f, 1000.0f } };

    EngineRig rig (44100.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        rig.set ("timeMs", c.knob);
        rig.silence (16);
        EXPECT_NEAR (rig.delay().delayTimeRamp.target, c.milliseconds * 44.1f, 2.5f);
    }
}

TEST (EngineBlock, SyncedLengthsAt120Bpm)
{
    const struct
    {
        const char* kind;
        int index;
        float samples;
    } cases[] = {
        { "nrm", 2, 22050.0f }, { "trip", 2, 14700.0f }, { "dot", 2, 33075.0f }, { "dot", 4, 8268.0f },
        { "nrm", 0, 88200.0f }, { "nrm", 4, 5512.0f },   { "trip", 0, 58800.0f }, { "nrm", 1, 44100.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + juce::String (c.index));
        EngineRig rig (44100.0);
        rig.setSync (c.kind, c.index);
        rig.silence (16);
        EXPECT_FLOAT_EQ (rig.delay().samplesPerBar, 88200.0f);
        EXPECT_FLOAT_EQ (rig.delay().delayTimeRamp.target, c.samples);
    }
}

TEST (EngineBlock, TimeModeFlagsTakePrecedenceInOrder)
{
    EngineRig rig (44100.0);
    rig.set ("timeMs", 0.5f);
    rig.set ("timeNrm", 2.0f);  // 22050
    rig.set ("timeTrip", 2.0f); // 14700
    rig.set ("timeDot", 2.0f);  // 33075

    const struct
    {
        bool ms, nrm, trip, dot;
        float samples;
    } cases[] = {
        { true, true, true, true, 8820.0f },
        { false, true, true, true, 22050.0f },
        { false, false, true, true, 14700.0f },
        { false, false, false, true, 33075.0f },
        { false, false, false, false, 33075.0f },
    };

    for (const auto& c : cases)
    {
        rig.set ("ms", c.ms ? 1.0f : 0.0f);
        rig.set ("nrm", c.nrm ? 1.0f : 0.0f);
        rig.set ("trip", c.trip ? 1.0f : 0.0f);
        rig.set ("dot", c.dot ? 1.0f : 0.0f);
        rig.silence (8);
        EXPECT_NEAR (rig.delay().delayTimeRamp.target, c.samples, 0.01f);
    }
}

TEST (EngineBlock, SmallTempoChangesJumpLargeOnesGlide)
{
    EngineRig rig (44100.0);
    rig.setSync ("nrm", 2);
    rig.settle();
    auto& ramp = rig.delay().delayTimeRamp;
    ASSERT_FLOAT_EQ (ramp.current, 22050.0f);

    rig.playHead.info.setBpm (120.1);
    rig.silence (64);
    EXPECT_FLOAT_EQ (ramp.target, 22031.0f);
    EXPECT_FLOAT_EQ (ramp.current, 22031.0f);

    rig.playHead.info.setBpm (130.0);
    rig.silence (64);
    EXPECT_FLOAT_EQ (ramp.target, 20353.0f);
    EXPECT_FLOAT_EQ (ramp.step, (22031.0f - 20353.0f) / (0.3f * 44100.0f));
    EXPECT_NEAR (ramp.current, 22031.0f - 64.0f * ramp.step, 0.01f);

    // In a chaos mode even a small change glides.
    rig.set ("mode", 4.0f);
    rig.settle();
    rig.playHead.info.setBpm (130.1);
    rig.silence (64);
    EXPECT_LT (ramp.current, 20353.0f);
    EXPECT_GT (ramp.current, ramp.target);

    // With the time in milliseconds nothing jumps.
    rig.set ("mode", 1.0f);
    rig.set ("ms", 1.0f);
    rig.set ("timeMs", 1.0f);
    rig.settle();
    rig.set ("timeMs", 0.9f);
    rig.silence (64);
    EXPECT_GT (ramp.current, ramp.target);
    EXPECT_LT (ramp.current, 44100.0f);
}

TEST (EngineBlock, TempoFromTheHostAndItsAbsence)
{
    // What the host reports, one block each: a tempo, a position without one, or no position at all.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto noTempo = -1000.0;
    const auto noPosition = -2000.0;

    const struct
    {
        const char* name;
        std::vector<double> reports;
        double bpm;   // the tempo the engine then plays at
    } cases[] = {
        { "no tempo ever", { noTempo, noTempo }, 120.0 },
        { "no position ever", { noPosition }, 120.0 },
        { "a tempo", { 90.0 }, 90.0 },
        { "a tempo, then a position without one", { 90.0, noTempo }, 120.0 },
        { "a tempo, then no position", { 90.0, noPosition, noPosition }, 90.0 },
        { "a tempo, then 0", { 90.0, 0.0 }, 90.0 },
        { "a tempo, then NaN", { 90.0, nan }, 90.0 },
        { "a tempo, then negative and infinite ones", { 90.0, -60.0, std::numeric_limits<double>::infinity() }, 90.0 },
        { "a tempo, no position, then 0", { 90.0, noPosition, 0.0 }, 90.0 },
        { "a tempo, a position without one, then no position", { 90.0, noTempo, noPosition }, 120.0 },
        { "a tempo, a position without one, then NaN", { 90.0, noTempo, nan }, 120.0 },
        { "a tempo, then another", { 90.0, 140.0 }, 140.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineRig rig (44100.0);
        rig.setSync ("nrm", 2);
        juce::int64 lastPosition = 0;

        for (const auto report : c.reports)
        {
            rig.playHead.hasPosition = report != noPosition;
            rig.playHead.info = {};
            rig.playHead.info.setTimeInSamples (lastPosition + 16);

            if (report != noTempo && report != noPosition)
                rig.playHead.info.setBpm (report);

            if (rig.playHead.hasPosition)
                lastPosition += 16;

            rig.silence (16);
        }

        // A quarter note at that tempo, and the bar the sync lengths come from.
        EXPECT_FLOAT_EQ (rig.delay().delayTimeRamp.target, std::trunc (static_cast<float> (44100.0 * 60.0 / c.bpm)));
        EXPECT_FLOAT_EQ (rig.delay().syncLength(), static_cast<float> (44100.0 * 60.0 / c.bpm));
        EXPECT_DOUBLE_EQ (rig.processor.positionInfo.bpm, c.bpm);

        // Without a position, the last one stays.
        EXPECT_EQ (rig.processor.positionInfo.timeInSamples, lastPosition);
    }
}

TEST (EngineBlock, WithoutPlayHeadTheBlockPassesThrough)
{
    EngineRig rig;
    rig.settle();
    rig.processor.setPlayHead (nullptr);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int i = 0; i < 256; ++i)
    {
        buffer.setSample (0, i, 0.001f * static_cast<float> (i));
        buffer.setSample (1, i, -0.002f * static_cast<float> (i));
    }

    auto copy = buffer;
    rig.process (buffer);

    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), copy.getSample (0, i));
        ASSERT_EQ (buffer.getSample (1, i), copy.getSample (1, i));
    }

    // A pending flush still silences the block and is lowered.
    rig.processor.flushRequested = true;
    rig.process (buffer);
    EXPECT_FLOAT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_FALSE (rig.processor.flushRequested.load());
}

TEST (EngineBlock, RampsReachTheirGoalsInTheirTimes)
{
    // One block as long as a ramp's time lands it exactly; half of it covers half the distance.
    const struct
    {
        const char* id;
        float from, to, seconds;
        ParamRamp Delay::*ramp;
    } cases[] = {
        { "dry", 1.0f, 0.2f, 0.01f, &Delay::dryRamp },
        { "wet", 1.0f, 0.25f, 0.01f, &Delay::wetRamp },
        { "feedback", 0.5f, 1.0f, 0.3f, &Delay::feedbackRamp },
        { "diffAmt", 0.0f, 0.8f, 0.01f, &Delay::diffAmtRamp },
        { "diffSize", 0.0f, 0.6f, 0.3f, &Delay::diffSizeRamp },
        { "distortion", 0.0f, 1.0f, 0.01f, &Delay::distortionRamp },
        { "spread", 0.0f, -1.0f, 0.01f, &Delay::spreadRamp },
        { "duck", 0.0f, 0.5f, 0.01f, &Delay::duckRamp },
        { "tape", 0.0f, 1.0f, 0.01f, &Delay::tapeRamp },
        { "lowCut", 20.0f, 1020.0f, 0.05f, &Delay::lowCutRamp },
        { "highCut", 20000.0f, 2000.0f, 0.05f, &Delay::highCutRamp },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        EngineRig rig (48000.0);
        rig.set (c.id, c.from);
        rig.settle();
        auto& ramp = rig.delay().*(c.ramp);
        ASSERT_FLOAT_EQ (ramp.current, c.from);

        const auto length = static_cast<int> (std::lround (c.seconds * 48000.0f));
        rig.set (c.id, c.to);
        rig.silence (length / 2);
        EXPECT_NEAR (ramp.current, c.from + 0.5f * (c.to - c.from), std::abs (c.to - c.from) * 1.0e-3f);

        rig.silence (length / 2);
        rig.silence (length);
        EXPECT_NEAR (ramp.current, c.to, std::abs (c.to - c.from) * 1.0e-5f);

        // Rounding may leave it a hair short; it lands exactly on what the parameter holds (the cut
        // frequencies pass through their logarithmic range) instead of creeping on forever.
        const auto goal = getParameter (rig.processor.apvts, c.id);
        for (int i = 0; i < 5 && ramp.current != goal; ++i)
            rig.silence (64);

        EXPECT_EQ (ramp.current, goal);
    }

    // The modulation depth keeps its own target: "modAmt" x 0.0025.
    EngineRig rig (48000.0);
    rig.set ("modAmt", 1.0f);
    rig.silence (480);
    EXPECT_FLOAT_EQ (rig.delay().modAmtRamp.target, 0.0025f);
    EXPECT_FLOAT_EQ (rig.delay().modAmtRamp.current, 0.0025f);
}

TEST (EngineBlock, RampsLandOnTargetsThatSinglePrecisionCannotStepTo)
{
    // 20000 Hz moving to 19999.99 over 2205 samples: the step is far below one unit in the last place.
    ParamRamp ramp;
    ramp.current = 20000.0f;
    ramp.setStepFor (19999.998f, 2205.0f);
    ramp.advance (19999.998f);
    EXPECT_EQ (ramp.current, 19999.998f);

    // An ordinary step moves by exactly the step and lands on the goal when it would pass it.
    ramp.current = 0.0f;
    ramp.setStepFor (1.0f, 4.0f);
    ramp.advance (1.0f);
    EXPECT_FLOAT_EQ (ramp.current, 0.25f);
    ramp.advance (1.0f);
    ramp.advance (1.0f);
    ramp.advance (1.0f);
    EXPECT_EQ (ramp.current, 1.0f);

    // A huge delay target with a small remaining distance lands instead of stalling.
    ramp.current = 262000.0f;
    ramp.target = 262000.01f;
    ramp.step = 1.0e-6f;
    ramp.advance();
    EXPECT_EQ (ramp.current, ramp.target);
}

TEST (EngineBlock, VoiceMovesEveryRampAsParamRampDoes)
{
    // All thirteen ramps at once through the voice, across a chunk boundary: rising and falling, landing
    // at different samples, one resting and one whose step is too small to move it. Each must end the
    // block exactly where ParamRamp::advance() takes a copy of it.
    EngineRig rig (48000.0);
    const std::pair<const char*, float> goals[] = { { "diffAmt", 0.3f }, { "diffSize", 0.4f }, { "distortion", 0.2f },
                                                    { "spread", 0.5f },  { "feedback", 0.6f }, { "duck", 0.1f },
                                                    { "lowCut", 100.0f }, { "tape", 0.7f },    { "dry", 0.8f } };

    for (const auto& [id, value] : goals)
        rig.set (id, value);

    rig.settle();
    auto& d = rig.delay();
    const auto& p = *d.params;

    const struct
    {
        ParamRamp* ramp;
        float goal;
    } ramps[] = {
        { &d.delayTimeRamp, 24000.0f },  { &d.modAmtRamp, 0.0025f },  { &d.diffAmtRamp, p.diffAmt },
        { &d.diffSizeRamp, p.diffSize }, { &d.distortionRamp, p.distortion }, { &d.spreadRamp, p.spread },
        { &d.feedbackRamp, p.feedback }, { &d.duckRamp, p.duck },     { &d.lowCutRamp, p.lowCut },
        { &d.highCutRamp, p.highCut },   { &d.tapeRamp, p.tape },     { &d.dryRamp, p.dry },
        { &d.wetRamp, p.wet },
    };
    constexpr int numSamples = 100;
    ParamRamp expected[std::size (ramps)];

    for (size_t i = 0; i < std::size (ramps); ++i)
    {
        auto& r = *ramps[i].ramp;
        const auto goal = ramps[i].goal;
        r.target = goal;
        r.step = 0.001f * static_cast<float> (i + 1) * std::max (1.0f, std::abs (goal));
        const auto stepsAway = static_cast<float> (7 + 13 * i);   // the later ones still move at the end
        r.current = goal + (i % 2 == 0 ? stepsAway : -stepsAway) * r.step;
        expected[i] = r;
    }

    d.wetRamp.current = p.wet;   // resting
    d.highCutRamp.current = p.highCut + 0.001f;
    d.highCutRamp.step = 1.0e-6f;   // below what single precision can add to it
    expected[std::size (ramps) - 1] = d.wetRamp;
    expected[9] = d.highCutRamp;

    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();
    d.channelL.output = buffer.getWritePointer (0);
    d.channelR.output = buffer.getWritePointer (1);
    PeakDetector peakL, peakR;
    std::atomic<float> levelL { 0.0f }, levelR { 0.0f };
    d.processSamples (buffer, false, peakL, levelL, peakR, levelR);

    for (size_t i = 0; i < std::size (ramps); ++i)
    {
        for (int j = 0; j < numSamples; ++j)
            expected[i].advance (ramps[i].goal);

        EXPECT_EQ (ramps[i].ramp->current, expected[i].current) << "ramp " << i;
    }

    EXPECT_EQ (d.highCutRamp.current, p.highCut);
    EXPECT_EQ (d.delayTimeRamp.current, 24000.0f);
    EXPECT_NE (d.dryRamp.current, p.dry);   // still on its way
}

TEST (EngineBlock, CutFilterMixesAndLimits)
{
    const struct
    {
        double rate;
        float lowCut, highCut;
        float storedLow, storedHigh, lowMix, highMix;
    } cases[] = {
        { 44100.0, 25.0f, 20000.0f, 25.0f, 20000.0f, 0.5f, 0.0f },
        { 44100.0, 20.0f, 19000.0f, 20.0f, 19000.0f, 0.0f, 0.5f },
        { 44100.0, 30.0f, 18000.0f, 30.0f, 18000.0f, 1.0f, 1.0f },
        { 44100.0, 10.0f, 1000.0f, 20.0f, 1000.0f, 0.0f, 1.0f },
        { 32000.0, 400.0f, 20000.0f, 400.0f, 15238.095f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.lowCut);
        EngineRig rig (c.rate);
        rig.set ("lowCut", c.lowCut);
        rig.set ("highCut", c.highCut);
        rig.silence (16);
        // The frequencies pass through their logarithmic range, exact to a few parts in a million.
        const auto& p = rig.processor.liveParams;
        EXPECT_NEAR (p.lowCut, c.storedLow, c.storedLow * 2.0e-6f);
        EXPECT_NEAR (p.highCut, c.storedHigh, c.storedHigh * 2.0e-6f);
        EXPECT_NEAR (p.lowCutMix, c.lowMix, 1.0e-5f);
        EXPECT_NEAR (p.highCutMix, c.highMix, 1.0e-5f);
    }
}

TEST (EngineBlock, DuckingCoefficients)
{
    EngineRig rig (44100.0);

    const struct
    {
        float attack, release;
    } cases[] = { { 0.5f, 0.5f }, { 0.0f, 1.0f }, { 1.0f, 0.0f }, { 0.25f, 0.75f } };

    const auto expected = [] (float knob)
    { return knob == 0.0f ? 0.0f : std::exp (-0.99967235f / (knob * 200.0f * 44100.0f * 0.001f)); };

    for (const auto& c : cases)
    {
        rig.set ("duckAttack", c.attack);
        rig.set ("duckRelease", c.release);
        rig.silence (8);

        for (const auto* f : { &rig.delay().channelL.follower, &rig.delay().channelR.follower })
        {
            EXPECT_FLOAT_EQ (f->attack, expected (c.attack));
            EXPECT_FLOAT_EQ (f->release, expected (c.release));
        }
    }

    // 100 ms: a step decays to 36.8 % after 4410 samples.
    EXPECT_NEAR (std::pow (expected (0.5f), 4410.0f), 0.368f, 1.0e-3f);
}

TEST (EngineBlock, OnOffChangesStartTheGlides)
{
    EngineRig rig;
    rig.settle();
    auto& d = rig.delay();

    rig.set ("diffAmt", 0.5f);
    rig.silence (1);
    EXPECT_TRUE (d.channelL.diffusion.fading);
    EXPECT_TRUE (d.channelR.diffusion.fading);
    EXPECT_TRUE (d.channelL.feedbackFade.fading);
    EXPECT_TRUE (d.channelR.mixFade.fading);
    EXPECT_FALSE (d.channelL.reverseDiffusion.fading);
    EXPECT_TRUE (d.diffusionOn);

    rig.silence (2000); // the glides end after 3 ms
    EXPECT_FALSE (d.channelL.feedbackFade.fading);

    // Post-distortion toggled while there is no distortion starts nothing.
    rig.set ("postDist", 1.0f);
    rig.silence (1);
    EXPECT_FALSE (d.channelL.feedbackFade.fading);

    rig.set ("distortion", 0.5f);
    rig.silence (2000);
    rig.set ("postDist", 0.0f);
    rig.silence (1);
    EXPECT_TRUE (d.channelL.mixFade.fading);

    // 0.00001 and below count as off.
    rig.silence (2000);
    rig.set ("diffAmt", 0.00001f);
    rig.silence (1);
    EXPECT_FALSE (d.diffusionOn);
}

TEST (EngineBlock, NonFiniteParameterValuesReadAsDefaults)
{
    EngineRig rig;
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // As a host may send them: values from 0 to 1 that are no numbers, which JUCE's parameters keep.
    for (const auto* id : { "tape", "diffAmt", "diffSize", "duck", "duckAttack", "duckRelease", "feedback", "modAmt",
                            "modRate", "timeMs", "dry", "wet", "distortion", "lowCut", "highCut", "spread",
                            "echoOffset", "timeNrm", "mode", "distFunction", "diffQuality", "fdbFil", "ms",
                            "pipo", "mono", "bypassAll", "postDist", "nrm" })
        rig.processor.apvts.getParameter (id)->setValueNotifyingHost (nan);

    rig.settle();
    auto out = rig.render (impulse (70000), impulse (70000), 1024);
    EXPECT_TRUE (allFinite (out));

    const auto& p = rig.processor.liveParams;
    EXPECT_FLOAT_EQ (p.feedback, 0.5f);
    EXPECT_FLOAT_EQ (p.timeMs, 1.0f);
    EXPECT_FLOAT_EQ (p.dry, 1.0f);
    EXPECT_FLOAT_EQ (p.lowCut, 20.0f);
    EXPECT_FLOAT_EQ (p.highCut, 20000.0f);
    EXPECT_FLOAT_EQ (p.duckAttack, 0.5f);
    // A whole-number parameter rounds such a value to a whole number in its range itself.
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (p.mode - 1, 4));
    EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (p.diffQuality - 1, 7));
    EXPECT_TRUE (p.ms);
    EXPECT_FALSE (p.postDist);
    EXPECT_FALSE (p.nrm);
    EXPECT_FALSE (p.mono);

    // And the defaults sound like the defaults: the first echo after one second.
    EXPECT_NEAR (out.getSample (0, 44102), 0.5f, 3.0e-3f);
}

TEST (EngineBlock, RightChannelFollowsTheBlocksOwnChannelCount)
{
    // Prepared for stereo, handed a one-channel block: both sides use channel 0, nothing beyond it.
    EngineRig rig;
    rig.settle();

    juce::AudioBuffer<float> one (1, 512);
    one.clear();
    one.setSample (0, 0, 0.5f);
    rig.process (one);

    EXPECT_EQ (rig.delay().channelL.output, rig.delay().channelR.output);
    EXPECT_FLOAT_EQ (one.getSample (0, 0), 0.5f);
    EXPECT_TRUE (allFinite (one));
}

TEST (EngineBlock, HostPositionAlignsReverseSegmentsAndChaos)
{
    EngineRig rig (44100.0);
    rig.setSync ("nrm", 2); // 22050 samples, no truncation drift
    rig.set ("mode", 3.0f);
    rig.settle();

    rig.playHead.info.setIsPlaying (true);
    rig.playHead.info.setTimeInSamples (22050 * 7 + 100);
    rig.silence (1);
    // 100 at the block start, one sample read since.
    EXPECT_EQ (rig.delay().channelL.reverseLine.segmentCount, 101);
    EXPECT_EQ (rig.delay().channelR.reverseLine.segmentCount, 101);

    // Pre-roll: a negative position still lands inside a segment.
    rig.playHead.info.setTimeInSamples (-1000);
    rig.silence (1);
    EXPECT_EQ (rig.delay().channelL.reverseLine.segmentCount, 22050 - 1000 + 1);

    // At a transport start in chaos mode at song position 0 the offset starts at 0, rising.
    rig.set ("mode", 4.0f);
    rig.playHead.info.setIsPlaying (false);
    rig.silence (1);
    rig.playHead.info.setIsPlaying (true);
    rig.playHead.info.setTimeInSamples (0);
    rig.silence (1);
    EXPECT_FLOAT_EQ (rig.delay().chaosOffset, 0.5f);
    EXPECT_FALSE (rig.delay().chaosFalling);

    // Started in the middle of the falling leg: the offset continues from there.
    rig.playHead.info.setIsPlaying (false);
    rig.silence (1);
    rig.playHead.info.setIsPlaying (true);
    rig.playHead.info.setTimeInSamples (2 * 22050 + 100); // 100 samples into the fall
    rig.silence (1);
    EXPECT_TRUE (rig.delay().chaosFalling);
    EXPECT_FLOAT_EQ (rig.delay().chaosOffset, 22050.0f - 200.0f - 2.0f);

    // Pre-roll in chaos mode: the locked offset stays within the cycle.
    rig.playHead.info.setIsPlaying (false);
    rig.silence (1);
    rig.playHead.info.setIsPlaying (true);
    rig.playHead.info.setTimeInSamples (-441);
    rig.silence (1);
    EXPECT_TRUE (rig.delay().chaosFalling);
    EXPECT_FLOAT_EQ (rig.delay().chaosOffset, 22050.0f - (54684.0f - 44100.0f) * 2.0f - 2.0f);
}

TEST (EngineBlock, AbsurdTempoAndPositionStayInRange)
{
    EngineRig rig (44100.0);
    rig.setSync ("dot", 0);
    rig.set ("mode", 5.0f);
    rig.playHead.info.setIsPlaying (true);

    for (const auto bpm : { 1.0e-300, 1.0e-3, 1.0e300 })
    {
        for (const juce::int64 position : { juce::int64 (0), -(juce::int64 (1) << 60), juce::int64 (1) << 60 })
        {
            rig.playHead.info.setBpm (bpm);
            rig.playHead.info.setTimeInSamples (position);
            const auto out = rig.render (impulse (2048), impulse (2048), 512);
            EXPECT_TRUE (allFinite (out));
            EXPECT_GE (rig.delay().delayTimeRamp.target, 0.0f);
            EXPECT_LE (rig.delay().delayTimeRamp.target, static_cast<float> (rig.delay().lineL.size - 1));
            EXPECT_GE (rig.delay().channelL.reverseLine.segmentCount, 0);
        }
    }
}
