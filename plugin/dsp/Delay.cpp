#include "Delay.h"

Delay::Delay (const LiveParams* liveParams)
    : params (liveParams)
{
}

void Delay::prepare (float newSampleRate, int numOutputChannels)
{
    const auto sr = newSampleRate;

    sampleRate = sr;
    samplesPerMs = sr / 1000.0f;
    numChannels = numOutputChannels;

    // 0.5 on the time knob is 200 ms.
    timeRange.symmetricSkew = false;
    timeRange.setSkewForCentre (200.0f);

    for (auto* channel : { &channelL, &channelR })
    {
        channel->follower.sampleRate = sr;
        channel->follower.envelope = 0.0f;
        channel->follower.attack = EnvelopeFollower::coefficientFor (0.0f, sr);
        channel->follower.release = EnvelopeFollower::coefficientFor (0.0f, sr);
    }

    // Four seconds, rounded up to a power of two: the main lines' length, and the reverse lines'.
    lineL.resize (static_cast<int> (sr * 4.0f));
    lineR.resize (lineL.size);

    for (auto* filters : { &inputFilters, &feedbackFilters, &reverseFilters })
    {
        filters->highCutFilter.reset (sr);
        filters->lowCutFilter.reset (sr);
    }

    channelL.diffusion.reset (sr, 0, &delayTimeRamp.current, &diffAmtRamp.current, &diffSizeRamp.current, &modFactor);
    channelR.diffusion.reset (sr, 1, &delayTimeRamp.current, &diffAmtRamp.current, &diffSizeRamp.current, &modFactor);
    channelL.reverseDiffusion.reset (sr, 0, &delayTimeRamp.current, &diffAmtRamp.current, &diffSizeRamp.current, &modFactor);
    channelR.reverseDiffusion.reset (sr, 1, &delayTimeRamp.current, &diffAmtRamp.current, &diffSizeRamp.current, &modFactor);

    channelL.reverseLine.prepare (sr, lineL.size, &delayTimeRamp.current);
    channelR.reverseLine.prepare (sr, lineL.size, &delayTimeRamp.current);

    // Every on/off glide lasts 3 ms.
    const auto fadeStep = 1.0f / ((sr / 1000.0f) * 3.0f);

    for (auto* fade : { &channelL.feedbackFade, &channelL.mixFade, &channelR.feedbackFade, &channelR.mixFade })
    {
        fade->step = fadeStep;
        fade->position = 0.0f;
    }

    // The cut filters start fully open.
    lowCutRamp.current = 20.0f;
    highCutRamp.current = 20000.0f;

    tapeState.prepare (sr);
}

void Delay::flushAllBuffers() noexcept
{
    // Each line forgets what it holds in O(1) and reads silence until it is written again, so a
    // flush at the end of a short block costs nothing like zeroing several megabytes would.
    lineL.flush();
    lineR.flush();

    channelL.reverseLine.flush();
    channelR.reverseLine.flush();

    for (auto* diffuser : { &channelL.diffusion, &channelR.diffusion, &channelL.reverseDiffusion, &channelR.reverseDiffusion })
        diffuser->flush();
}
