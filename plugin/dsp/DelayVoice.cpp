#include "Delay.h"
#include "VoiceTable.h"

void Delay::processSamples (juce::AudioBuffer<float>& buffer, bool bypassAll,
                            PeakDetector& peakL, std::atomic<float>& levelL,
                            PeakDetector& peakR, std::atomic<float>& levelR) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    const auto& p = *params;
    const auto distortionPlace = ! distortionOn ? 0 : (p.postDist ? 2 : 1);
    const auto mode = (p.mode >= 1 && p.mode <= 5) ? p.mode : 1;

    // Once every ramp rests on its goal (the usual case between parameter changes), the loop
    // skips them.
    const auto rampsMove = ! (delayTimeRamp.restsOn (delayTimeRamp.target) && modAmtRamp.restsOn (modAmtRamp.target)
                              && diffAmtRamp.restsOn (p.diffAmt) && diffSizeRamp.restsOn (p.diffSize)
                              && distortionRamp.restsOn (p.distortion) && spreadRamp.restsOn (p.spread)
                              && feedbackRamp.restsOn (p.feedback) && duckRamp.restsOn (p.duck)
                              && lowCutRamp.restsOn (p.lowCut) && highCutRamp.restsOn (p.highCut)
                              && tapeRamp.restsOn (p.tape) && dryRamp.restsOn (p.dry) && wetRamp.restsOn (p.wet));

    const auto choose = [&] (int m, bool moving) { return voiceFor (m, p.fdbFil, distortionPlace, moving); };

    // The loops the next block most likely switches to are kept warm, a few cache lines per block: the
    // one for the ramps' other state (they land, or a parameter moves again) and those of the other
    // modes.
    const void* likelyNext[5] {};
    auto numLikely = 0;
    likelyNext[numLikely++] = CodeWarmer::codeOf (choose (mode, ! rampsMove));

    for (int m = 1; m <= 5; ++m)
        if (m != mode)
            likelyNext[numLikely++] = CodeWarmer::codeOf (choose (m, rampsMove));

    likelyVoices.step (likelyNext, numLikely, std::min (numSamples / 4 + 1, 128));

    choose (mode, rampsMove) (*this, numSamples, bypassAll, peakL, levelL, peakR, levelR);
}
