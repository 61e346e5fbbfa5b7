#include "VoiceWarmUp.h"

#include "VoiceTable.h"

#include <set>

namespace
{
constexpr float warmUpRate = 8000.0f;
constexpr int warmUpBlock = 128;   // two of the voice's chunks

VoiceFunction chooseVoice (int mode, bool feedbackFilters, int distortionPlace, bool rampsMove) noexcept
{
    switch (mode)
    {
        case 2:  return voiceFor<2> (feedbackFilters, distortionPlace, rampsMove);
        case 3:  return voiceFor<3> (feedbackFilters, distortionPlace, rampsMove);
        case 4:  return voiceFor<4> (feedbackFilters, distortionPlace, rampsMove);
        case 5:  return voiceFor<5> (feedbackFilters, distortionPlace, rampsMove);
        default: return voiceFor<1> (feedbackFilters, distortionPlace, rampsMove);
    }
}

/** An engine of the warm-up's own, prepared at a low rate, with its snapshot, meters and a block. */
struct WarmUpRig
{
    WarmUpRig() : buffer (2, warmUpBlock)
    {
        engine->prepare (warmUpRate, 2);
        peakL.prepare (warmUpRate);
        peakR.prepare (warmUpRate);
        position.bpm = 120.0;
        position.isPlaying = true;

        params.duck = 0.5f;
        params.feedback = 0.5f;
        params.lowCut = 100.0f;
        params.highCut = 2000.0f;
        params.lowCutMix = 1.0f;
        params.highCutMix = 1.0f;
    }

    /** One block of a sine through the chosen loop, with a fixed delay time in samples. */
    void run (VoiceFunction voice, float delaySamples, bool diffusion)
    {
        params.diffAmt = diffusion ? 0.5f : 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < warmUpBlock; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (i + c)));

        engine->beginBlock (buffer, position);
        engine->delayTimeRamp.current = engine->delayTimeRamp.target = delaySamples;
        voice (*engine, warmUpBlock, false, peakL, levelL, peakR, levelR);
        position.timeInSamples += warmUpBlock;
    }

    LiveParams params;
    std::unique_ptr<Delay> engine = std::make_unique<Delay> (&params);
    juce::AudioBuffer<float> buffer;
    PeakDetector peakL, peakR;
    std::atomic<float> levelL { 0.0f }, levelR { 0.0f };
    juce::AudioPlayHead::CurrentPositionInfo position;
};
} // namespace

int warmUpVoices()
{
    juce::ScopedNoDenormals noDenormals;
    WarmUpRig rig;
    std::set<VoiceFunction> ran;

    // The way a block picks its loop.
    rig.engine->beginBlock (rig.buffer, rig.position);
    rig.engine->processSamples (rig.buffer, false, rig.peakL, rig.levelL, rig.peakR, rig.levelR);

    for (int mode = 1; mode <= 5; ++mode)
    {
        for (const auto feedbackFilters : { false, true })
        {
            for (int place = 0; place < 3; ++place)
            {
                for (const auto rampsMove : { false, true })
                {
                    auto& p = rig.params;
                    p.mode = mode;
                    p.fdbFil = feedbackFilters;
                    p.distortion = place == 0 ? 0.0f : 0.5f;
                    p.postDist = place == 2;

                    const auto voice = chooseVoice (mode, feedbackFilters, place, rampsMove);

                    // The line starts empty after a flush, then a delay shorter than a chunk (sample by
                    // sample, reads not yet held and then held) while the diffusers fade in, then one
                    // longer than a chunk (a chunk's passes in turn), then the diffusers fading out.
                    rig.engine->flushAllBuffers();
                    rig.run (voice, 8.0f, true);
                    rig.run (voice, 100.0f, true);
                    rig.run (voice, 100.0f, false);
                    ran.insert (voice);
                }
            }
        }
    }

    return static_cast<int> (ran.size());
}
