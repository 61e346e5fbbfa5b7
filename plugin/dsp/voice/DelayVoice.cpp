#include "dsp/Delay.h"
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
    const auto mode = DelayMode::played (p.mode);

    // Once every ramp rests on its goal (the usual case between parameter changes), the loop
    // skips them.
    const auto rampsMove = ! rampsRest (p);

    voiceFor (mode, p.fdbFil, distortionPlace, rampsMove) (*this, numSamples, bypassAll, peakL, levelL, peakR, levelR);
}
