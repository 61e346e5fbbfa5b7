#include "Delay.h"

namespace
{
enum class Shaping
{
    none,
    pre,
    post
};

/** A non-finite input sample is treated as silence, so it never poisons lines, filters or the output. */
inline float finiteOrSilence (float x) noexcept
{
    return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
}

/** Blends a processed value with the value it came from. */
inline float blend (float processed, float original, float mix) noexcept
{
    return mix >= 1.0f ? processed : mix * processed + (1.0f - mix) * original;
}

inline float limitedShare (float s) noexcept { return s > 1.0f ? 1.0f : s; }
} // namespace

/** The per-sample voice. The mode, the feedback filters, where the distortion sits and whether any
    ramp still moves are block constants, so each combination gets its own loop without branches on
    them. */
template <int Mode, bool FeedbackFilters, int DistortionPlace, bool RampsMove>
#if defined(__GNUC__)
__attribute__ ((flatten)) // the building blocks' per-sample steps belong inside this loop
#endif
static void runVoice (Delay& d, int numSamples, bool bypassAll,
                      PeakDetector& peakL, std::atomic<float>& levelL,
                      PeakDetector& peakR, std::atomic<float>& levelR) noexcept
{
    constexpr bool reverseForward = (Mode == 2);
    constexpr bool reversedFeed = (Mode == 3 || Mode == 5);
    constexpr bool chaos = (Mode == 4 || Mode == 5);
    constexpr bool reverse = reverseForward || reversedFeed;
    constexpr auto shaping = static_cast<Shaping> (DistortionPlace);

    const auto& p = *d.params;
    auto& cl = d.channelL;
    auto& cr = d.channelR;

    float* const outL = cl.output;
    float* const outR = cr.output;

    const auto pipo = p.pipo;
    const auto mono = p.mono;
    const auto lowCutMix = p.lowCutMix;
    const auto highCutMix = p.highCutMix;
    const auto spreadScale = 10.0f * d.samplesPerMs;
    const auto diffusionOn = d.diffusionOn;
    const auto echoOffset = p.echoOffset;
    const auto ducking = d.duckRamp.current != 0.0f || p.duck != 0.0f;

    for (int j = 0; j < numSamples; ++j)
    {
        // 1. Inputs, read before anything is written to this index.
        const auto xL = finiteOrSilence (outL[j]);
        const auto xR = finiteOrSilence (outR[j]);
        cl.input = xL;
        cr.input = xR;

        // 2. Ramps (resting ramps stay where they are).
        if constexpr (RampsMove)
        {
            d.delayTimeRamp.advance();
            d.modAmtRamp.advance();
            d.diffAmtRamp.advance (p.diffAmt);
            d.diffSizeRamp.advance (p.diffSize);
            d.distortionRamp.advance (p.distortion);
            d.spreadRamp.advance (p.spread);
            d.feedbackRamp.advance (p.feedback);
            d.duckRamp.advance (p.duck);
            d.lowCutRamp.advance (p.lowCut);
            d.highCutRamp.advance (p.highCut);
            d.tapeRamp.advance (p.tape);
            d.dryRamp.advance (p.dry);
            d.wetRamp.advance (p.wet);
        }

        const auto delayTime = d.delayTimeRamp.current;

        // 3. Spread: a negative spread delays the left echoes, a positive one the right (Haas).
        const auto s = d.spreadRamp.current;
        cl.spreadAmount = s < 0.0f ? limitedShare (-s) : 0.0f;
        cr.spreadAmount = s > 0.0f ? limitedShare (s) : 0.0f;
        cl.spreadOffset = pipo ? 0.0f : 1.0f + cl.spreadAmount * spreadScale;
        cr.spreadOffset = pipo ? 0.0f : 1.0f + cr.spreadAmount * spreadScale;

        // 4. Pre-distortion.
        if constexpr (shaping == Shaping::pre)
        {
            cl.input = d.waveshaper.shape (cl.input, d.distortionRamp.current);
            cr.input = d.waveshaper.shape (cr.input, d.distortionRamp.current);
        }

        // 5. Input cut filters; they always run so that fading them in never clicks.
        cl.input = blend (d.inputFilters.lowCutFilter.process (cl.input, 0), cl.input, lowCutMix);
        cr.input = blend (d.inputFilters.lowCutFilter.process (cr.input, 1), cr.input, lowCutMix);
        cl.input = blend (d.inputFilters.highCutFilter.process (cl.input, 0), cl.input, highCutMix);
        cr.input = blend (d.inputFilters.highCutFilter.process (cr.input, 1), cr.input, highCutMix);

        // 6. Chaos: half speed up to the target, triple speed back down.
        if constexpr (chaos)
        {
            if (delayTime > 1.0f)
            {
                const auto g = d.delayTimeRamp.target;

                if (g > d.chaosOffset && ! d.chaosFalling)
                    d.chaosOffset += 0.5f;
                else
                    d.chaosOffset -= 2.0f;

                if (d.chaosOffset <= 0.0f || d.chaosOffset >= g)
                    d.chaosFalling = d.chaosOffset > 0.0f;
            }
        }

        // 7, 8. Tape flutter and wow keep running (and drawing random numbers) at any amount.
        d.tapeOffset = d.tapeRamp.current * d.tapeState.process (d.tapeRamp.current);

        // 9. Modulation.
        d.modFactor = 1.0f + d.modAmtRamp.current * d.lfo.process();

        // 10. Reverse lines.
        if constexpr (reverse)
        {
            d.reverseOffset = (1.0f - d.modFactor) * delayTime - d.tapeOffset - d.chaosOffset;

            cl.reverseLine.write (cl.input);
            cr.reverseLine.write (cr.input);

            if (delayTime > 1.0f)
            {
                cl.reversed = cl.reverseLine.read (d.reverseOffset - cl.spreadOffset, echoOffset);
                cr.reversed = cr.reverseLine.read (d.reverseOffset - cr.spreadOffset, echoOffset);
            }
            else
            {
                cl.reversed = 0.0f;
                cr.reversed = 0.0f;
            }
        }
        else
        {
            cl.reversed = 0.0f;
            cr.reversed = 0.0f;
        }

        // 11. Forward read; with diffusion on, earlier by the share the diffuser adds back.
        d.readPosition = (diffusionOn ? 1.0f - d.diffSizeRamp.current : 1.0f) * delayTime * d.modFactor
                         + d.tapeOffset + d.chaosOffset;
        cl.wet = d.lineL.read (d.readPosition + cl.spreadOffset);
        cr.wet = d.lineR.read (d.readPosition + cr.spreadOffset);

        if constexpr (reverseForward)
        {
            cl.wet += cl.reversed;
            cr.wet += cr.reversed;
        }

        // 12. Cut filters inside the feedback path.
        if constexpr (FeedbackFilters)
        {
            cl.wet = blend (d.feedbackFilters.lowCutFilter.process (cl.wet, 0), cl.wet, lowCutMix);
            cr.wet = blend (d.feedbackFilters.lowCutFilter.process (cr.wet, 1), cr.wet, lowCutMix);
            cl.reversed = blend (d.reverseFilters.lowCutFilter.process (cl.reversed, 0), cl.reversed, lowCutMix);
            cr.reversed = blend (d.reverseFilters.lowCutFilter.process (cr.reversed, 1), cr.reversed, lowCutMix);
            cl.wet = blend (d.feedbackFilters.highCutFilter.process (cl.wet, 0), cl.wet, highCutMix);
            cr.wet = blend (d.feedbackFilters.highCutFilter.process (cr.wet, 1), cr.wet, highCutMix);
            cl.reversed = blend (d.reverseFilters.highCutFilter.process (cl.reversed, 0), cl.reversed, highCutMix);
            cr.reversed = blend (d.reverseFilters.highCutFilter.process (cr.reversed, 1), cr.reversed, highCutMix);
        }

        // 13. Diffusion (its glide runs whether or not the cascade does).
        cl.wet = cl.diffusion.process (cl.wet, diffusionOn);
        cr.wet = cr.diffusion.process (cr.wet, diffusionOn);

        if constexpr (reverse)
        {
            cl.reversed = cl.reverseDiffusion.process (cl.reversed, diffusionOn);
            cr.reversed = cr.reverseDiffusion.process (cr.reversed, diffusionOn);
        }

        // 14. Feedback write; ping-pong swaps the lines.
        {
            const auto kL = pipo ? 1.0f - cl.spreadAmount : 1.0f;
            const auto kR = pipo ? 1.0f - cr.spreadAmount : 1.0f;
            const auto sourceL = reversedFeed ? cl.reversed * cl.feedbackGain : cl.input;
            const auto sourceR = reversedFeed ? cr.reversed * cr.feedbackGain : cr.input;

            cl.feedbackOut = cl.feedbackFade.process (cl.feedbackGain * cl.wet + kL * sourceL, cl.feedbackOut);
            cr.feedbackOut = cr.feedbackFade.process (cr.feedbackGain * cr.wet + kR * sourceR, cr.feedbackOut);

            d.lineL.write (pipo ? cr.feedbackOut : cl.feedbackOut);
            d.lineR.write (pipo ? cl.feedbackOut : cr.feedbackOut);
        }

        // 15. In the pure reverse modes the reversed signal is heard directly.
        if constexpr (reversedFeed)
        {
            cl.wet += cl.reversed;
            cr.wet += cr.reversed;
        }

        // 16. Ducking by the input's level. The followers always listen; with no ducking in the whole
        // block their level is not needed (a depth of 0 leaves the echo as it is).
        d.duckDepth = d.duckRamp.current * 15.0f;

        if (ducking)
        {
            cl.wet *= 1.0f - std::min (cl.follower.process (cl.input) * d.duckDepth, 1.0f);
            cr.wet *= 1.0f - std::min (cr.follower.process (cr.input) * d.duckDepth, 1.0f);
        }
        else
        {
            cl.follower.listen (cl.input);
            cr.follower.listen (cr.input);
        }

        // 17. Post-distortion.
        if constexpr (shaping == Shaping::post)
        {
            cl.wet = d.waveshaper.shape (cl.wet, d.distortionRamp.current);
            cr.wet = d.waveshaper.shape (cr.wet, d.distortionRamp.current);
        }

        // 18. Mono.
        if (mono)
        {
            const auto m = (cl.wet + cr.wet) * 0.5f;
            cl.wet = m;
            cr.wet = m;
        }

        // 19. Output; in a mono layout both pointers address one channel and the right result stays.
        cl.mixOut = cl.mixFade.process (xL * d.dryRamp.current + cl.wet * d.wetRamp.current, cl.mixOut);
        outL[j] = bypassAll ? xL : juce::jlimit (-1.0f, 1.0f, cl.mixOut);

        cr.mixOut = cr.mixFade.process (xR * d.dryRamp.current + cr.wet * d.wetRamp.current, cr.mixOut);
        outR[j] = bypassAll ? xR : juce::jlimit (-1.0f, 1.0f, cr.mixOut);

        // 20. Meters.
        peakL.process (outL[j], levelL);
        peakR.process (outR[j], levelR);
    }
}

namespace
{
using VoiceFunction = void (*) (Delay&, int, bool, PeakDetector&, std::atomic<float>&, PeakDetector&, std::atomic<float>&);

template <int Mode, bool RampsMove>
constexpr VoiceFunction voiceFor (bool feedbackFilters, int distortionPlace) noexcept
{
    constexpr VoiceFunction table[2][3] = {
        { &runVoice<Mode, false, 0, RampsMove>, &runVoice<Mode, false, 1, RampsMove>, &runVoice<Mode, false, 2, RampsMove> },
        { &runVoice<Mode, true, 0, RampsMove>, &runVoice<Mode, true, 1, RampsMove>, &runVoice<Mode, true, 2, RampsMove> },
    };

    return table[feedbackFilters ? 1 : 0][distortionPlace];
}

template <int Mode>
constexpr VoiceFunction voiceFor (bool feedbackFilters, int distortionPlace, bool rampsMove) noexcept
{
    return rampsMove ? voiceFor<Mode, true> (feedbackFilters, distortionPlace)
                     : voiceFor<Mode, false> (feedbackFilters, distortionPlace);
}
} // namespace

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

    VoiceFunction voice = nullptr;

    switch (mode)
    {
        case 2:  voice = voiceFor<2> (p.fdbFil, distortionPlace, rampsMove); break;
        case 3:  voice = voiceFor<3> (p.fdbFil, distortionPlace, rampsMove); break;
        case 4:  voice = voiceFor<4> (p.fdbFil, distortionPlace, rampsMove); break;
        case 5:  voice = voiceFor<5> (p.fdbFil, distortionPlace, rampsMove); break;
        default: voice = voiceFor<1> (p.fdbFil, distortionPlace, rampsMove); break;
    }

    voice (*this, numSamples, bypassAll, peakL, levelL, peakR, levelR);
}
