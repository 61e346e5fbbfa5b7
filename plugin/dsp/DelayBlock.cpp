#include "Delay.h"

namespace
{
/** Remainder of a division that is never negative, so positions before the song start (pre-roll)
    still land inside one period. */
juce::int64 positiveModulo (juce::int64 value, juce::int64 period) noexcept
{
    const auto r = value % period;
    return r < 0 ? r + period : r;
}
} // namespace

float Delay::syncLength() const noexcept
{
    const auto& p = *params;
    const auto bar = samplesPerBar / static_cast<float> (1 << juce::jlimit (0, 4, p.syncIndex));

    if (p.nrm)
        return bar;

    if (p.trip)
        return bar * 0.6666667f;

    return bar * 1.5f;
}

void Delay::beginBlock (juce::AudioBuffer<float>& buffer, const juce::AudioPlayHead::CurrentPositionInfo& position) noexcept
{
    const auto& p = *params;
    const auto sr = sampleRate;

    // A bar is always four beats. The tempo reaching here is finite and positive.
    samplesPerBar = static_cast<float> (sr / (position.bpm / 60.0) * 4.0);

    // The block's own channel count decides where the right channel lives.
    channelL.output = buffer.getWritePointer (0);
    channelR.output = buffer.getWritePointer (buffer.getNumChannels() >= 2 ? 1 : 0);

    const auto modeFlags = DelayMode::flagsOf (p.mode);
    reverseForward = modeFlags.reversedIntoEcho;
    reversedFeed = modeFlags.reversedFeed;
    chaosOn = modeFlags.chaosOffset;
    reverseOn = reverseForward || reversedFeed;

    if (! chaosOn)
        chaosOffset = 0.0f;

    // Ducking: 0 to 200 ms attack and release.
    channelL.follower.setTimes (p.duckAttack * 200.0f, p.duckRelease * 200.0f);
    channelR.follower.setTimes (p.duckAttack * 200.0f, p.duckRelease * 200.0f);

    // Switching diffusion or distortion (or moving the distortion) glides over 3 ms.
    const auto diffusionNowOn = p.diffAmt > 0.00001f;
    const auto distortionNowOn = p.distortion > 0.00001f;

    if (diffusionNowOn != diffusionOn || distortionNowOn != distortionOn
        || (p.postDist != lastPostDist && distortionNowOn && distortionOn))
    {
        channelL.diffusion.startFade();
        channelR.diffusion.startFade();
        channelL.feedbackFade.start();
        channelR.feedbackFade.start();
        channelL.mixFade.start();
        channelR.mixFade.start();
    }

    diffusionOn = diffusionNowOn;
    distortionOn = distortionNowOn;
    lastPostDist = p.postDist;

    // Delay-time target. It is held inside what the main lines can reach, which also keeps the
    // integer arithmetic below in range for absurdly slow tempos.
    const auto longestDelay = static_cast<float> (lineL.size - 1);
    auto target = 0.0f;

    if (p.ms)
        target = timeRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p.timeMs)) * samplesPerMs;
    else
        target = std::trunc (std::min (syncLength(), longestDelay));

    target = juce::jlimit (0.0f, longestDelay, target);

    delayTimeRamp.target = target;
    modAmtRamp.target = p.modAmt * 0.0025f;

    for (const auto& rule : voiceRamps)
        (this->*rule.ramp).setStepFor (rule.goalIn (*this, p), rule.glideSeconds * sr);

    // Small tempo-synchronised changes jump instead of gliding.
    if (! p.ms && delayTimeRamp.step < 0.01f && ! chaosOn)
        delayTimeRamp.current = target;

    constexpr auto q = 0.707f;
    inputFilters.highCutFilter.updateCoefficients (highCutRamp.current, q);
    inputFilters.lowCutFilter.updateCoefficients (lowCutRamp.current, q);
    feedbackFilters.highCutFilter.updateCoefficients (highCutRamp.current, q);
    feedbackFilters.lowCutFilter.updateCoefficients (lowCutRamp.current, q);

    if (reversedFeed)
    {
        reverseFilters.highCutFilter.updateCoefficients (highCutRamp.current, q);
        reverseFilters.lowCutFilter.updateCoefficients (lowCutRamp.current, q);
    }

    for (auto* diffuser : { &channelL.diffusion, &channelR.diffusion, &channelL.reverseDiffusion, &channelR.reverseDiffusion })
        diffuser->setStageCount (p.diffQuality);

    waveshaper.choose (p.distFunction);

    lfo.setRate (p.modRate * 10.0f, sr, true);

    chaosRange = 2.5f * delayTimeRamp.target;
    chaosLocked = chaosOffset;

    // While the host plays, the reverse segments and the chaos cycle follow the song position.
    if (! position.isPlaying)
    {
        wasPlaying = false;
    }
    else
    {
        const auto d = delayTimeRamp.current;
        const auto g = delayTimeRamp.target;
        const auto time = position.timeInSamples;

        if (d > 1.0f && g > 1.0f)
        {
            // The sample error that truncating the sync length has piled up since the song start.
            juce::int64 drift = 0;

            if (! p.ms)
            {
                // The sync length is held like the target, and an absurd host position adds nothing.
                const auto length = std::min (syncLength(), longestDelay);
                const auto error = (static_cast<double> (time) / d) * (static_cast<double> (length) - g);

                if (std::abs (error) < 1.0e15)
                    drift = static_cast<juce::int64> (error);
            }

            const auto segment = static_cast<int> (positiveModulo (time - drift, static_cast<juce::int64> (d)));
            channelL.reverseLine.segmentCount = segment;
            channelR.reverseLine.segmentCount = segment;

            if (chaosOn)
            {
                const auto range = chaosRange;

                if (range < 1.0f)
                {
                    chaosLocked = 0.0f;
                }
                else
                {
                    const auto whole = std::trunc (range);
                    const auto qq = static_cast<juce::int64> ((range - whole) * (static_cast<double> (time) / range));
                    const auto r = positiveModulo (time - qq, static_cast<juce::int64> (whole));
                    auto b = p.echoOffset * range + static_cast<float> (r);

                    if (b > range)
                        b -= range;

                    if (b >= 2.0f * g)
                    {
                        chaosFalling = true;
                        b = g - (b - 2.0f * g) * 2.0f;
                    }
                    else
                    {
                        chaosFalling = false;
                        b *= 0.5f;
                    }

                    chaosLocked = b;
                }
            }

            if (! wasPlaying)
                chaosOffset = chaosLocked;
        }

        wasPlaying = true;
    }

    // Feedback gains stay fixed for the block; spread takes up to 2 % off the delayed side.
    const auto f = feedbackRamp.current;

    if (p.pipo)
    {
        channelL.feedbackGain = f;
        channelR.feedbackGain = f;
    }
    else
    {
        channelL.feedbackGain = f * (1.0f - 0.02f * channelL.spreadAmount);
        channelR.feedbackGain = f * (1.0f - 0.02f * channelR.spreadAmount);
    }
}
