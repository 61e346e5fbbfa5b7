/*
 * Checks what preparing the engine at a sample rate sets up, and what flushing or resetting
 * clears. Each test builds an EngineRig, which prepares the processor at its rate, and then reads
 * the delay's fields directly: line sizes and masks, reverse-line fades, fade steps, tape wow
 * timing and the filter ramps. A rejected rate must leave the last good preparation in place. A
 * second prepare keeps the current delay time while its ramp glides toward the new target. The
 * flush and reset tests feed loud audio first and then expect the silence that follows to stay
 * below 1e-6.
 */
#include "EngineTestHelpers.h"

using namespace tavrel::test;

namespace
{
struct RateCase
{
    double rate;
    // A power of two per pair of rates (262144 for 44100 and 48000, doubling above), so mask is
    // always lineLength − 1.
    int lineLength;
    // minFade is rate/1000 and maxFade 30 × rate/1000 samples (44100 gives 44.1 and 1323);
    // fadeStep is 1 / (3 × rate/1000), e.g. 1/132.3 ≈ 0.00755858.
    float minFade, maxFade, fadeStep;
    // wowPeriod is 1.23 × rate (44100 × 1.23 = 54243), and wowStep × rate stays 318 in every row,
    // so both keep the same timing at any rate.
    int wowPeriod;
    float wowStep;
};

constexpr RateCase rateCases[] = {
    { 44100.0, 262144, 44.1f, 1323.0f, 0.00755858f, 54243, 0.007210884f },
    { 48000.0, 262144, 48.0f, 1440.0f, 0.006944444f, 59040, 0.006625f },
    { 88200.0, 524288, 88.2f, 2646.0f, 0.00377929f, 108486, 0.003605442f },
    { 96000.0, 524288, 96.0f, 2880.0f, 0.003472222f, 118080, 0.0033125f },
    { 192000.0, 1048576, 192.0f, 5760.0f, 0.001736111f, 236160, 0.00165625f },
};
} // namespace

TEST (EnginePrepare, SizesLinesFadesAndWowForEachRate)
{
    for (const auto& c : rateCases)
    {
        // Tags every failure inside this pass with the rate of the row that caused it.
        SCOPED_TRACE (c.rate);
        EngineRig rig (c.rate);
        auto& d = rig.delay();

        // Both main lines start empty at writeIndex 0, with a data vector exactly as long as size.
        EXPECT_EQ (d.lineL.size, c.lineLength);
        EXPECT_EQ (d.lineR.size, c.lineLength);
        EXPECT_EQ (d.lineL.mask, c.lineLength - 1);
        EXPECT_EQ (d.lineL.writeIndex, 0);
        EXPECT_EQ (static_cast<int> (d.lineL.data.size()), c.lineLength);

        // Each channel's reverse line is held to the same sizes and fades as the main lines.
        for (auto* channel : { &d.channelL, &d.channelR })
        {
            const auto& r = channel->reverseLine;
            EXPECT_EQ (r.size, c.lineLength);
            EXPECT_EQ (r.mask, c.lineLength - 1);
            EXPECT_EQ (static_cast<int> (r.data.size()), c.lineLength);
            EXPECT_EQ (r.writeIndex, 0);
            EXPECT_EQ (r.readLag, 0);
            EXPECT_FLOAT_EQ (r.minFade, c.minFade);
            EXPECT_FLOAT_EQ (r.maxFade, c.maxFade);
            // The reverse line holds a pointer to the shared delayTimeRamp's current value, so it
            // follows the glide rather than a value of its own.
            EXPECT_EQ (r.delayTime, &d.delayTimeRamp.current);
            EXPECT_NEAR (channel->feedbackFade.step, c.fadeStep, 1.0e-8f);
            EXPECT_NEAR (channel->mixFade.step, c.fadeStep, 1.0e-8f);
            EXPECT_FLOAT_EQ (channel->follower.sampleRate, static_cast<float> (c.rate));
        }

        EXPECT_EQ (d.tapeState.wowPeriod, c.wowPeriod);
        EXPECT_FLOAT_EQ (d.tapeState.wowStep, c.wowStep);
        EXPECT_FLOAT_EQ (d.samplesPerMs, static_cast<float> (c.rate / 1000.0));
        // The cut-filter ramps start at 20 and 20000 whatever the rate.
        EXPECT_FLOAT_EQ (d.lowCutRamp.current, 20.0f);
        EXPECT_FLOAT_EQ (d.highCutRamp.current, 20000.0f);
        EXPECT_FLOAT_EQ (rig.processor.sampleRate, static_cast<float> (c.rate));
        // prepared and the atomic preparedOnce are both set by the first usable prepare.
        EXPECT_TRUE (rig.processor.prepared);
        EXPECT_TRUE (rig.processor.preparedOnce.load());
    }
}

TEST (EnginePrepare, TimeKnobMapsThroughTheSkewedRange)
{
    EngineRig rig;
    const auto& range = rig.delay().timeRange;

    // The expectations fit start + (end − start) · p^(1/skew) with start 0 and end 1000:
    // 0.5^(1/0.4307) = 0.2 gives 200, and 0.25^(1/0.4307) = 0.04 gives 40.
    EXPECT_NEAR (range.skew, 0.43067655f, 1.0e-6f);
    EXPECT_NEAR (range.convertFrom0to1 (0.25f), 40.0f, 0.01f);
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 200.0f, 0.01f);
    EXPECT_NEAR (range.convertFrom0to1 (0.75f), 512.7f, 0.05f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), 1000.0f);
}

TEST (EnginePrepare, UnusableSampleRateKeepsThePreviousPreparation)
{
    EngineRig rig (48000.0);
    auto& d = rig.delay();
    d.delayTimeRamp.current = 1234.0f;

    // Zero, negative, NaN and infinite rates are each ignored; every field keeps its 48000 value.
    for (const auto bad : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        rig.processor.prepareToPlay (bad, 512);
        EXPECT_FLOAT_EQ (rig.processor.sampleRate, 48000.0f);
        EXPECT_FLOAT_EQ (d.sampleRate, 48000.0f);
        EXPECT_EQ (d.lineL.size, 262144);
        EXPECT_FLOAT_EQ (d.channelL.reverseLine.minFade, 48.0f);
        EXPECT_EQ (d.tapeState.wowPeriod, 59040);
    }

    // The engine still runs and makes finite audio.
    auto out = rig.render (impulse (4096), impulse (4096));
    // The rejected prepares did not break the engine: an impulse still yields finite, non-zero
    // output.
    EXPECT_TRUE (allFinite (out));
    EXPECT_GT (out.getMagnitude (0, 0, 4096), 0.0f);

    // Before any usable rate the processor stays unprepared and passes audio through.
    OstinelAudioProcessor fresh;
    fresh.prepareToPlay (0.0, 512);
    EXPECT_FALSE (fresh.prepared);
    EXPECT_FALSE (fresh.preparedOnce.load());
}

TEST (EnginePrepare, SecondPrepareKeepsTheDelayTimeAndRebuildsSilentLines)
{
    EngineRig rig (44100.0);
    rig.settle();
    const auto before = rig.delay().delayTimeRamp.current;
    // The settled default time is 44100 samples at this rate.
    EXPECT_FLOAT_EQ (before, 44100.0f);

    rig.processor.prepareToPlay (96000.0, 512);
    auto& d = rig.delay();
    // Right after the new prepare the ramp still holds the old rate's sample count.
    EXPECT_FLOAT_EQ (d.delayTimeRamp.current, before); // in samples of the old rate
    EXPECT_EQ (d.lineL.size, 524288);

    // 128 samples of silence let the ramp move up toward 96000, the same time at the new rate.
    rig.silence (128);
    EXPECT_GT (d.delayTimeRamp.current, before); // gliding toward 96000
    EXPECT_FLOAT_EQ (d.delayTimeRamp.target, 96000.0f);
}

TEST (EngineFlush, FlushOnAnUnpreparedEngineKeepsPlaceholders)
{
    OstinelAudioProcessor processor;
    processor.reset();
    processor.releaseResources();

    EXPECT_FALSE (processor.prepared);
    // Before any prepare, reset and releaseResources leave the 1024-sample placeholder and an
    // empty reverse line.
    EXPECT_EQ (processor.delay.lineL.size, 1024);
    EXPECT_TRUE (processor.delay.channelL.reverseLine.data.empty());

    // A block before preparation comes back untouched and a flush request waits.
    processor.flushRequested = true;
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.setSample (0, 3, 0.25f);
    buffer.setSample (1, 7, -0.5f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 3), 0.25f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 7), -0.5f);
    // The request stays pending until a prepared block consumes it.
    EXPECT_TRUE (processor.flushRequested.load());
}

TEST (EngineFlush, RequestedFlushSilencesOneBlockAndEveryLine)
{
    for (const auto mode : { 1, 2, 3, 5 })
    {
        SCOPED_TRACE (mode);
        EngineRig rig;
        // Feedback 0.9 with diffusion keeps all lines full of audio before the flush.
        rig.setUpMode (mode, { { "feedback", 0.9f }, { "diffAmt", 0.7f }, { "diffSize", 0.5f }, { "timeMs", 0.3f } });

        std::vector<float> noise (4096);
        // A fixed seed makes the noise, in [−0.5, 0.5), the same on every run.
        juce::Random random (1);
        for (auto& s : noise)
            s = random.nextFloat() - 0.5f;

        auto loud = rig.render (noise, noise);
        EXPECT_GT (loud.getMagnitude (0, 0, loud.getNumSamples()), 0.1f);

        // The flushed block must still advance the write position by exactly 4096, wrapped by the
        // mask.
        const auto writeBefore = rig.delay().lineL.writeIndex;
        rig.playHead.info.setIsPlaying (true);
        rig.processor.flushRequested = true;
        auto flushed = rig.render (noise, noise, 4096);
        // The whole 4096-sample render comes back silent, and the request is cleared once it has
        // been served.
        EXPECT_FLOAT_EQ (flushed.getMagnitude (0, 0, 4096), 0.0f);
        EXPECT_FALSE (rig.processor.flushRequested.load());
        EXPECT_EQ (rig.delay().lineL.writeIndex, (writeBefore + 4096) & rig.delay().lineL.mask);

        // Nothing of the earlier input comes back: five seconds of silence stay silent. (The only
        // residue is the input high cut's ringing, blended in at about 1e-6 at its default.)
        rig.set ("dry", 0.0f);
        // Five 44100-sample blocks of silence, each on both channels.
        for (int block = 0; block < 5; ++block)
        {
            auto tail = rig.silence (44100);
            EXPECT_LT (tail.getMagnitude (0, 0, 44100), 1.0e-6f) << "block " << block;
            EXPECT_LT (tail.getMagnitude (1, 0, 44100), 1.0e-6f) << "block " << block;
        }
    }
}

TEST (EngineFlush, ResetClearsTheLinesBetweenBlocks)
{
    EngineRig rig;
    rig.settle();
    rig.render (impulse (256), impulse (256));
    // reset comes after the impulse has entered the lines, so it has to clear what they hold.
    rig.processor.reset();

    const auto tail = rig.silence (50000);
    // Samples 44000 to 50000 cover sample 44100, where the default delay's echo would land.
    EXPECT_LT (tail.getMagnitude (0, 44000, 6000), 1.0e-6f); // where the echo would have come
}

TEST (EnginePrepare, CopiesOfThePreparedLinesHaveSamplesOfTheirOwn)
{
    EngineRig rig (48000.0);
    auto& d = rig.delay();

    // The two main lines and one line from each diffusion set are checked the same way.
    for (auto* line : { &d.lineL, &d.lineR, &d.channelL.diffusion.lines.front(), &d.channelR.reverseDiffusion.lines.back() })
    {
        // Writing to a copy shows up in the copy's reads but leaves the original's slot and read
        // at 0, so each copy has storage of its own.
        auto copy = *line;
        copy.write (0.5f);
        EXPECT_EQ (copy.read (0.0f), 0.5f);
        EXPECT_EQ (line->cursor().data[static_cast<size_t> (line->writeIndex)], 0.0f);
        EXPECT_EQ (line->read (0.0f), 0.0f);
    }

    // The reverse line is checked through its data vector at the shared writeIndex.
    auto reverseCopy = d.channelL.reverseLine;
    reverseCopy.write (0.5f);
    EXPECT_EQ (reverseCopy.data[static_cast<size_t> (d.channelL.reverseLine.writeIndex)], 0.5f);
    EXPECT_EQ (d.channelL.reverseLine.data[static_cast<size_t> (d.channelL.reverseLine.writeIndex)], 0.0f);
}
