#include "VoiceWarmUp.h"

#include "VoiceTable.h"

#include <set>

namespace
{
constexpr float warmUpRate = 2000.0f;   // small lines: quick to allocate and to fill
constexpr int warmUpBlock = 80;   // a chunk of the voice and a part of one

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
        params.diffQuality = 2;   // each stage runs the same code
        params.feedback = 0.5f;
        params.lowCut = 50.0f;
        params.highCut = 600.0f;
        params.lowCutMix = 1.0f;
        params.highCutMix = 1.0f;
    }

    /** One block of a sine through the chosen loop, with a fixed delay time in samples. */
    void run (VoiceFunction voice, int numSamples, float delaySamples, bool diffusion)
    {
        params.diffAmt = diffusion ? 0.5f : 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < warmUpBlock; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (i + c)));

        engine->beginBlock (buffer, position);
        engine->delayTimeRamp.current = engine->delayTimeRamp.target = delaySamples;
        voice (*engine, numSamples, false, peakL, levelL, peakR, levelR);
        position.timeInSamples += numSamples;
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

    for (int mode = DelayMode::first; mode <= DelayMode::last; ++mode)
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

                    const auto voice = voiceFor (mode, feedbackFilters, place, rampsMove);

                    // The lines start empty after a flush. A delay shorter than a chunk runs sample by
                    // sample, reads not yet held and then held, while the diffusers fade in; one longer
                    // than the chunk runs the chunk's passes in turn, on held reads; then the diffusers
                    // fade out, and rest.
                    rig.engine->flushAllBuffers();
                    rig.run (voice, 80, 8.0f, true);
                    rig.run (voice, 32, 40.0f, true);
                    rig.run (voice, 80, 40.0f, false);
                    ran.insert (voice);
                }
            }
        }
    }

    return static_cast<int> (ran.size());
}
