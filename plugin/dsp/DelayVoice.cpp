/*
 * Runs the block's samples through a voice chosen for the block, and touches the stage lines that
 * currently go unused, a few per call. processSamples derives those choices from the parameters
 * and from flags that beginBlock leaves behind. warmIdleLines resumes at idleSlot, where its last
 * call stopped.
 */
#include "Delay.h"
#include "VoiceTable.h"

#include "RingTouch.h"

void Delay::processSamples (juce::AudioBuffer<float>& buffer, bool bypassAll,
                            PeakDetector& peakL, std::atomic<float>& levelL,
                            PeakDetector& peakR, std::atomic<float>& levelR) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    const auto& p = *params;
    // 0 when distortion is off, otherwise 2 with postDist set and 1 without.
    const auto distortionPlace = ! distortionOn ? 0 : (p.postDist ? 2 : 1);
    // A mode outside 1 to 5 plays 1, as DelayMode::played decides.
    const auto mode = (p.mode >= 1 && p.mode <= 5) ? p.mode : 1;

    // Once every ramp rests on its goal (the usual case between parameter changes), the loop
    // skips them.
    const auto rampsMove = ! (delayTimeRamp.restsOn (delayTimeRamp.target) && modAmtRamp.restsOn (modAmtRamp.target)
                              && diffAmtRamp.restsOn (p.diffAmt) && diffSizeRamp.restsOn (p.diffSize)
                              && distortionRamp.restsOn (p.distortion) && spreadRamp.restsOn (p.spread)
                              && feedbackRamp.restsOn (p.feedback) && duckRamp.restsOn (p.duck)
                              && lowCutRamp.restsOn (p.lowCut) && highCutRamp.restsOn (p.highCut)
                              && tapeRamp.restsOn (p.tape) && dryRamp.restsOn (p.dry) && wetRamp.restsOn (p.wet));

    voiceFor (mode, p.fdbFil, distortionPlace, rampsMove) (*this, numSamples, bypassAll, peakL, levelL, peakR, levelR);
}

void Delay::warmIdleLines (int numSamples, int lineBudget) noexcept
{
    // Slots: each diffuser's stages (where they write, where they read), then each reverse line's.
    constexpr int diffuserSlots = 4 * Diffusion::maxStages * 2;
    constexpr int slots = diffuserSlots + 2 * 2;

    const Diffusion* const diffusers[] { &channelL.diffusion, &channelR.diffusion,
                                         &channelL.reverseDiffusion, &channelR.reverseDiffusion };
    const ReverseBuffer* const reverseLines[] { &channelL.reverseLine, &channelR.reverseLine };

    const auto span = std::min (numSamples, RingTouch::maxSamples);
    const auto linesPerSlot = RingTouch::linesFor (span);
    auto budget = lineBudget;

    // At most one lap of the slots per call, ending early once the budget is spent; a diffuser
    // slot whose touch reports false costs nothing.
    for (int visited = 0; visited < slots && budget > 0; ++visited)
    {
        const auto slot = idleSlot;
        idleSlot = idleSlot + 1 < slots ? idleSlot + 1 : 0;

        if (slot < diffuserSlots)
        {
            // Slot 37, for example: diffuser 37 / 16 = 2 (the left reverse diffuser), stage 18 % 8
            // = 2, and the odd slot passes false.
            const auto which = slot / (Diffusion::maxStages * 2);
            const auto stage = (slot / 2) % Diffusion::maxStages;
            // A stage is touched only while its diffuser is not running: diffusion off, or a
            // reverse diffuser while no reverse mode plays.
            const auto runs = diffusionOn && (which < 2 || reverseOn);

            if (! runs && diffusers[which]->touchStage (stage, slot % 2 == 0, span))
                budget -= linesPerSlot;
        }
        else if (! reverseOn)
        {
            const auto index = slot - diffuserSlots;
            reverseLines[index / 2]->touchNextSamples (span, delayTimeRamp.current, index % 2 == 0);
            budget -= linesPerSlot;
        }
    }
}
