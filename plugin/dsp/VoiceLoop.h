#pragma once

#include "VoiceTable.h"
#include "DiffusionLanes.h"

/* The per-sample voice loop, compiled once per mode (VoiceMode1.cpp to VoiceMode5.cpp). Only those
   files include this header. */
namespace voice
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

inline float limitedShare (float s) noexcept { return s > 1.0f ? 1.0f : s; }

/** One filter section's two channels side by side (Filters::Lane for left and right at once); with
    GCC and Clang a pair of lanes is one vector, whose lanes round exactly like the scalar code. */
struct StereoSection
{
#if defined(__GNUC__)
    // Four lanes, of which the last two stay silent: the width the vector unit works in anyway.
    typedef float Pair __attribute__ ((vector_size (16)));

    static Pair pair (float l, float r) noexcept { return Pair { l, r, 0.0f, 0.0f }; }
    static float left (Pair v) noexcept { return v[0]; }
    static float right (Pair v) noexcept { return v[1]; }

    StereoSection (const Filters& filter) noexcept
    {
        const auto l = filter.lane (0);
        const auto r = filter.lane (1);

        for (int i = 0; i < 5; ++i)
            section.c[i] = l.c[i];

        for (int i = 0; i < 4; ++i)
            section.s[i] = pair (l.s[i], r.s[i]);
    }

    void store (Filters& filter) const noexcept
    {
        auto l = filter.lane (0);
        auto r = filter.lane (1);

        for (int i = 0; i < 4; ++i)
        {
            l.s[i] = section.s[i][0];
            r.s[i] = section.s[i][1];
        }

        filter.store (0, l);
        filter.store (1, r);
    }

    Pair process (Pair input) noexcept { return section.process (input); }

    Filters::Section<Pair> section;
#else
    struct Pair
    {
        float l, r;
    };

    static Pair pair (float l, float r) noexcept { return { l, r }; }
    static float left (Pair v) noexcept { return v.l; }
    static float right (Pair v) noexcept { return v.r; }

    StereoSection (const Filters& filter) noexcept : leftLane (filter.lane (0)), rightLane (filter.lane (1)) {}

    void store (Filters& filter) const noexcept
    {
        filter.store (0, leftLane);
        filter.store (1, rightLane);
    }

    Pair process (Pair input) noexcept { return { leftLane.process (input.l), rightLane.process (input.r) }; }

    Filters::Lane leftLane, rightLane;
#endif
};

/** The two channels' envelope followers side by side: EnvelopeFollower::listen() for left and right
    at once, as a pair of lanes with GCC and Clang. */
struct FollowerPair
{
    FollowerPair (const EnvelopeFollower& l, const EnvelopeFollower& r) noexcept
        : attack (StereoSection::pair (l.attack, r.attack)),
          release (StereoSection::pair (l.release, r.release)),
          envelope (StereoSection::pair (l.envelope, r.envelope))
    {
    }

    void store (EnvelopeFollower& l, EnvelopeFollower& r) const noexcept
    {
        l.envelope = StereoSection::left (envelope);
        r.envelope = StereoSection::right (envelope);
    }

    void listen (StereoSection::Pair input) noexcept
    {
#if defined(__GNUC__)
        const auto q = input * input;
        const auto c = q <= envelope ? release : attack;
        const auto e = (envelope - q) * c + q;
        constexpr auto smallest = 1.17549435e-38f;
        envelope = (e < smallest) & (e > -smallest) ? StereoSection::Pair {} : e;
#else
        envelope = { listen (input.l, envelope.l, attack.l, release.l), listen (input.r, envelope.r, attack.r, release.r) };
#endif
    }

    /** The levels (EnvelopeFollower::process() after listening). */
    float left() const noexcept { return std::sqrt (StereoSection::left (envelope)); }
    float right() const noexcept { return std::sqrt (StereoSection::right (envelope)); }

    StereoSection::Pair attack, release, envelope;

private:
#if ! defined(__GNUC__)
    static float listen (float input, float envelope, float attack, float release) noexcept
    {
        EnvelopeFollower follower;
        follower.attack = attack;
        follower.release = release;
        follower.envelope = envelope;
        follower.listen (input);
        return follower.envelope;
    }
#endif
};

/** What the voice works on of a finite input sample: no signal is ever 120 dB above full scale, and
    holding such a sample there keeps squares and sums inside the voice from overflowing. */
inline float heldLoudness (float x) noexcept
{
    constexpr auto loudest = 1.0e6f;
    x = x < loudest ? x : loudest;
    return x > -loudest ? x : -loudest;
}

/** Blends both channels of a section's output with the values they came from: the output if the mix
    is 1 or more, else mix x output + (1 - mix) x original. A mix of 0 (a cut filter parked at its end
    of the range) gives the original as it is, without the arithmetic that would give the same. */
inline StereoSection::Pair blendPair (StereoSection::Pair processed, StereoSection::Pair original, float mix) noexcept
{
    if (mix >= 1.0f)
        return processed;

    if (! (mix > 0.0f))
        return original;

    return StereoSection::pair (mix * StereoSection::left (processed) + (1.0f - mix) * StereoSection::left (original),
                                mix * StereoSection::right (processed) + (1.0f - mix) * StereoSection::right (original));
}

/** The low cut and then the high cut on both channels, each blended with its mix. */
forcedinline StereoSection::Pair cutBoth (StereoSection& low, StereoSection& high, float lowMix, float highMix,
                                          StereoSection::Pair both) noexcept
{
    both = blendPair (low.process (both), both, lowMix);
    return blendPair (high.process (both), both, highMix);
}

forcedinline void cutBoth (StereoSection& low, StereoSection& high, float lowMix, float highMix, float& l, float& r) noexcept
{
    const auto both = cutBoth (low, high, lowMix, highMix, StereoSection::pair (l, r));
    l = StereoSection::left (both);
    r = StereoSection::right (both);
}

/** Samples per chunk of the voice's passes; the per-sample values of a chunk live on the stack. */
constexpr int voiceChunk = 64;
static_assert (voiceChunk <= DiffusionLanes<2>::chunkLength && voiceChunk <= DiffusionLanes<4>::chunkLength);
/** A ramp's value at each sample of a chunk: stored per sample while the ramps move, one value
    while they rest. */
template <bool Moving>
struct RampTrack
{
    float values[voiceChunk];
    float constant;

    float operator[] (int j) const noexcept
    {
        if constexpr (Moving)
            return values[j];
        else
            return constant;
    }
};

/** One channel's spread (step 3) for a spread value s. */
struct SpreadShare
{
    float amount;
    float offset;
};

inline SpreadShare spreadShare (float s, bool left, bool pipo, float spreadScale) noexcept
{
    const auto amount = left ? (s < 0.0f ? limitedShare (-s) : 0.0f)
                             : (s > 0.0f ? limitedShare (s) : 0.0f);
    return { amount, pipo ? 0.0f : 1.0f + amount * spreadScale };
}

/** The diffusers' signals as the lanes hold them: wet left and right, then in the reverse modes
    reversed left and right. */
template <std::size_t Lanes>
void toLanes (float (&x)[Lanes], float wetL, float wetR, float reversedL, float reversedR) noexcept
{
    x[0] = wetL;
    x[1] = wetR;

    if constexpr (Lanes == 4)
    {
        x[2] = reversedL;
        x[3] = reversedR;
    }
}

template <std::size_t Lanes>
void fromLanes (const float (&x)[Lanes], float& wetL, float& wetR, float& reversedL, float& reversedR) noexcept
{
    wetL = x[0];
    wetR = x[1];

    if constexpr (Lanes == 4)
    {
        reversedL = x[2];
        reversedR = x[3];
    }
}

/** The per-sample voice. The mode, the feedback filters, where the distortion sits and whether any
    ramp still moves are block constants, so each combination gets its own loop without branches on
    them.

    Every piece of per-sample state is copied out of the engine into locals for the block (ramps,
    filter sections, line positions, tape, LFO, fades, followers, meters, the diffusers' stages) and
    written back once at the end. The block runs in chunks, each in passes: the work that does not
    depend on the main lines (input filters, followers, tape, LFO, reverse lines) runs ahead over the
    whole chunk, the feedback loop through the main lines runs next, and the output stage last. Each
    pass keeps few values alive, so they stay in registers; every value is computed exactly as in the
    sample-by-sample order. */
template <int Mode, bool FeedbackFilters, int DistortionPlace, bool RampsMove>
void runVoice (Delay& d, int numSamples, bool bypassAll,
                      PeakDetector& peakDetectorL, std::atomic<float>& levelL,
                      PeakDetector& peakDetectorR, std::atomic<float>& levelR) noexcept
{
    constexpr bool reverseForward = (Mode == 2);
    constexpr bool reversedFeed = (Mode == 3 || Mode == 5);
    constexpr bool chaos = (Mode == 4 || Mode == 5);
    constexpr bool reverse = reverseForward || reversedFeed;
    constexpr auto shaping = static_cast<Shaping> (DistortionPlace);
    constexpr std::size_t diffusers = reverse ? 4 : 2;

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
    const auto feedbackGainL = cl.feedbackGain;
    const auto feedbackGainR = cr.feedbackGain;
    const auto chaosTarget = d.delayTimeRamp.target;

    // Ramps.
    auto delayTimeRamp = d.delayTimeRamp;
    auto modAmtRamp = d.modAmtRamp;
    auto diffAmtRamp = d.diffAmtRamp;
    auto diffSizeRamp = d.diffSizeRamp;
    auto distortionRamp = d.distortionRamp;
    auto spreadRamp = d.spreadRamp;
    auto feedbackRamp = d.feedbackRamp;
    auto duckRamp = d.duckRamp;
    auto lowCutRamp = d.lowCutRamp;
    auto highCutRamp = d.highCutRamp;
    auto tapeRamp = d.tapeRamp;
    auto dryRamp = d.dryRamp;
    auto wetRamp = d.wetRamp;

    // Generators and followers.
    auto chaosOffset = d.chaosOffset;
    auto chaosFalling = d.chaosFalling;
    auto tape = d.tapeState;
    auto lfo = d.lfo;
    FollowerPair followers (cl.follower, cr.follower);
    auto feedbackFadeL = cl.feedbackFade;
    auto feedbackFadeR = cr.feedbackFade;
    auto mixFadeL = cl.mixFade;
    auto mixFadeR = cr.mixFade;
    auto peakL = peakDetectorL;
    auto peakR = peakDetectorR;
    auto meterL = levelL.load (std::memory_order_relaxed);
    auto meterR = levelR.load (std::memory_order_relaxed);

    // Filter sections.
    StereoSection inLow (d.inputFilters.lowCutFilter);
    StereoSection inHigh (d.inputFilters.highCutFilter);
    StereoSection fbLow (d.feedbackFilters.lowCutFilter);
    StereoSection fbHigh (d.feedbackFilters.highCutFilter);
    StereoSection revLow (d.reverseFilters.lowCutFilter);
    StereoSection revHigh (d.reverseFilters.highCutFilter);

    // Lines. A busy main line reads 0 and drops its writes for the block; one without storage (never
    // prepared) drops them too.
    const auto readableL = ! d.lineL.busy.load (std::memory_order_acquire);
    const auto readableR = ! d.lineR.busy.load (std::memory_order_acquire);
    const auto writableL = readableL && d.lineL.hasStorage();
    const auto writableR = readableR && d.lineR.hasStorage();
    auto lineL = d.lineL.cursor();
    auto lineR = d.lineR.cursor();
    auto reverseL = cl.reverseLine.cursor();
    auto reverseR = cr.reverseLine.cursor();

    // Waveshaper.
    const auto& shapeTable = *d.waveshaper.table;
    const auto shapeGain = d.waveshaper.gain;

    // Diffusers: the forward pair, and in the reverse modes the reverse pair beside it.
    DiffusionLanes<static_cast<int> (diffusers)> lanes;
    std::array<Diffusion*, diffusers> diffuserList {};
    diffuserList[0] = &cl.diffusion;
    diffuserList[1] = &cr.diffusion;

    if constexpr (reverse)
    {
        diffuserList[2] = &cl.reverseDiffusion;
        diffuserList[3] = &cr.reverseDiffusion;
    }

    const auto lanesLoaded = lanes.load (diffuserList, diffusionOn);

    // The values the steps leave behind at the last sample.
    auto inputL = cl.input, inputR = cr.input;
    auto wetL = cl.wet, wetR = cr.wet;
    auto reversedL = cl.reversed, reversedR = cr.reversed;
    auto spreadL = SpreadShare { cl.spreadAmount, cl.spreadOffset };
    auto spreadR = SpreadShare { cr.spreadAmount, cr.spreadOffset };
    auto feedbackOutL = cl.feedbackOut, feedbackOutR = cr.feedbackOut;
    auto mixOutL = cl.mixOut, mixOutR = cr.mixOut;
    auto readPosition = d.readPosition;
    auto reverseOffset = d.reverseOffset;
    auto tapeOffset = d.tapeOffset;
    auto modFactor = d.modFactor;
    auto duckDepth = d.duckDepth;

    // Per-sample values of one chunk, handed from pass to pass.
    RampTrack<RampsMove> delayTime, modAmt, diffAmt, diffSize, distortion, spread, duck, tapeAmount, dry, wet;
    RampTrack<RampsMove> spreadAmountL, spreadAmountR, spreadOffsetL, spreadOffsetR;
    float dryL[voiceChunk], dryR[voiceChunk];           // the untouched inputs
    float heldL[voiceChunk], heldR[voiceChunk];         // and as the voice works on them
    float inL[voiceChunk], inR[voiceChunk];             // `input` after pre-distortion and the input filters
    float duckGainL[voiceChunk], duckGainR[voiceChunk];
    float tapeAt[voiceChunk], modAt[voiceChunk], readAt[voiceChunk], reverseAt[voiceChunk];
    float rawRevL[voiceChunk], rawRevR[voiceChunk];     // `reversed` as read from the reverse lines
    float revL[voiceChunk], revR[voiceChunk];           // `reversed` after its filters and diffusers
    float echoL[voiceChunk], echoR[voiceChunk];         // `wet`

    if constexpr (! RampsMove)
    {
        delayTime.constant = delayTimeRamp.current;
        modAmt.constant = modAmtRamp.current;
        diffAmt.constant = diffAmtRamp.current;
        diffSize.constant = diffSizeRamp.current;
        distortion.constant = distortionRamp.current;
        spread.constant = spreadRamp.current;
        duck.constant = duckRamp.current;
        tapeAmount.constant = tapeRamp.current;
        dry.constant = dryRamp.current;
        wet.constant = wetRamp.current;

        const auto left = spreadShare (spread.constant, true, pipo, spreadScale);
        const auto right = spreadShare (spread.constant, false, pipo, spreadScale);
        spreadAmountL.constant = left.amount;
        spreadOffsetL.constant = left.offset;
        spreadAmountR.constant = right.amount;
        spreadOffsetR.constant = right.offset;
    }

    for (int start = 0; start < numSamples; start += voiceChunk)
    {
        const auto n = std::min (voiceChunk, numSamples - start);
        float* const oL = outL + start;
        float* const oR = outR + start;

        // 2. Ramps (resting ramps stay where they are), 3. spread.
        if constexpr (RampsMove)
        {
            for (int j = 0; j < n; ++j)
            {
                delayTimeRamp.advance();
                modAmtRamp.advance();
                diffAmtRamp.advance (p.diffAmt);
                diffSizeRamp.advance (p.diffSize);
                distortionRamp.advance (p.distortion);
                spreadRamp.advance (p.spread);
                feedbackRamp.advance (p.feedback);
                duckRamp.advance (p.duck);
                lowCutRamp.advance (p.lowCut);
                highCutRamp.advance (p.highCut);
                tapeRamp.advance (p.tape);
                dryRamp.advance (p.dry);
                wetRamp.advance (p.wet);

                delayTime.values[j] = delayTimeRamp.current;
                modAmt.values[j] = modAmtRamp.current;
                diffAmt.values[j] = diffAmtRamp.current;
                diffSize.values[j] = diffSizeRamp.current;
                distortion.values[j] = distortionRamp.current;
                spread.values[j] = spreadRamp.current;
                duck.values[j] = duckRamp.current;
                tapeAmount.values[j] = tapeRamp.current;
                dry.values[j] = dryRamp.current;
                wet.values[j] = wetRamp.current;
            }
        }

        if constexpr (RampsMove)
        {
            for (int j = 0; j < n; ++j)
            {
                const auto left = spreadShare (spread[j], true, pipo, spreadScale);
                const auto right = spreadShare (spread[j], false, pipo, spreadScale);
                spreadAmountL.values[j] = left.amount;
                spreadOffsetL.values[j] = left.offset;
                spreadAmountR.values[j] = right.amount;
                spreadOffsetR.values[j] = right.offset;
            }
        }

        // 1. The inputs, all read before any output of the chunk is written, and what the voice works on
        // of them.
        for (int j = 0; j < n; ++j)
        {
            dryL[j] = finiteOrSilence (oL[j]);
            dryR[j] = finiteOrSilence (oR[j]);
            heldL[j] = heldLoudness (dryL[j]);
            heldR[j] = heldLoudness (dryR[j]);
        }

        // 4. Pre-distortion, 5. input cut filters, which always run so that fading them in never
        // clicks, and the first half of 16: the followers always listen; with no ducking in the whole
        // block their level is not needed (a depth of 0 leaves the echo as it is). Then 6 to 9, 10a and
        // 11a below. All of it is one loop over both channels, so that the filter, follower and
        // generator recursions overlap.
        // With the ramps resting, the spread is one offset per line, and the read positions' range says
        // how far the reads look (below); their sum is NaN if any position is.
        auto readLow = std::numeric_limits<float>::infinity();
        auto readHigh = -std::numeric_limits<float>::infinity();
        auto readSum = 0.0f;

        for (int j = 0; j < n; ++j)
        {
            auto both = StereoSection::pair (heldL[j], heldR[j]);

            if constexpr (shaping == Shaping::pre)
                both = StereoSection::pair (Waveshaper::shape (shapeTable, shapeGain, StereoSection::left (both), distortion[j]),
                                            Waveshaper::shape (shapeTable, shapeGain, StereoSection::right (both), distortion[j]));

            both = cutBoth (inLow, inHigh, lowCutMix, highCutMix, both);

            inL[j] = StereoSection::left (both);
            inR[j] = StereoSection::right (both);

            followers.listen (both);

            if (ducking)
            {
                const auto depth = duck[j] * 15.0f;
                duckGainL[j] = 1.0f - std::min (followers.left() * depth, 1.0f);
                duckGainR[j] = 1.0f - std::min (followers.right() * depth, 1.0f);
            }

            // 6. Chaos: half speed up to the target, triple speed back down. 7, 8. Tape flutter and
            // wow keep running (and drawing random numbers) at any amount. 9. Modulation. 10a, 11a.
            // Read positions.
            const auto t = delayTime[j];

            if constexpr (chaos)
            {
                if (t > 1.0f)
                {
                    if (chaosTarget > chaosOffset && ! chaosFalling)
                        chaosOffset += 0.5f;
                    else
                        chaosOffset -= 2.0f;

                    if (chaosOffset <= 0.0f || chaosOffset >= chaosTarget)
                        chaosFalling = chaosOffset > 0.0f;
                }
            }

            const auto tapeValue = tapeAmount[j] * tape.process (tapeAmount[j]);
            const auto mod = 1.0f + modAmt[j] * lfo.process();

            tapeAt[j] = tapeValue;
            modAt[j] = mod;
            readAt[j] = (diffusionOn ? 1.0f - diffSize[j] : 1.0f) * t * mod + tapeValue + chaosOffset;

            if constexpr (! RampsMove)
            {
                const auto position = readAt[j];
                readLow = position < readLow ? position : readLow;
                readHigh = position > readHigh ? position : readHigh;
                readSum += position;
            }

            if constexpr (reverse)
                reverseAt[j] = (1.0f - mod) * t - tapeValue - chaosOffset;
        }

        // 10. Reverse lines, and (12) their cut filters: they hear only the input.
        if constexpr (reverse)
        {
            for (int j = 0; j < n; ++j)
            {
                reverseL.write (inL[j]);
                reverseR.write (inR[j]);

                const auto t = delayTime[j];
                auto l = t > 1.0f ? reverseL.read (t, reverseAt[j] - spreadOffsetL[j], echoOffset) : 0.0f;
                auto r = t > 1.0f ? reverseR.read (t, reverseAt[j] - spreadOffsetR[j], echoOffset) : 0.0f;
                rawRevL[j] = l;
                rawRevR[j] = r;

                if constexpr (FeedbackFilters)
                    cutBoth (revLow, revHigh, lowCutMix, highCutMix, l, r);

                revL[j] = l;
                revR[j] = r;
            }
        }

        // 11. Forward read, 12. feedback filters, 13. diffusion, 14. feedback write: the loop through
        // the main lines.
        const auto lanesActive = lanesLoaded && (diffusionOn || lanes.anyFading());

        // How far back the chunk's reads look: whether every one lands on samples the lines hold
        // (written since the last flush), which spares the reads from looking at the counts; whether
        // none reaches into the chunk's own writes (the delay is at least a chunk long); and whether each
        // line's reads all look the same distance back (nothing moves them within the chunk).
        // Any of the three may be false where it would hold: the sample-by-sample loop and the counted
        // reads give the same result, only slower.
        auto farthestL = 0.0f, farthestR = 0.0f;
        const auto firstL = readAt[0] + spreadOffsetL[0];
        const auto firstR = readAt[0] + spreadOffsetR[0];
        const auto nearest = static_cast<float> (n - 1);
        auto steady = true, ahead = true, clean = true;

        if constexpr (RampsMove)
        {
            for (int j = 0; j < n; ++j)
            {
                const auto distanceL = readAt[j] + spreadOffsetL[j];
                const auto distanceR = readAt[j] + spreadOffsetR[j];
                farthestL = distanceL > farthestL ? distanceL : farthestL;
                farthestR = distanceR > farthestR ? distanceR : farthestR;
                steady &= (distanceL == firstL) & (distanceR == firstR);
                ahead &= (distanceL >= nearest) & (distanceR >= nearest);
            }
        }
        else
        {
            // Rounding keeps order, so adding one offset to the lowest and highest position gives the
            // nearest and farthest reads. A NaN position (which the per-sample reads limit to 0) sends
            // the chunk the safe way.
            const auto highL = readHigh + spreadOffsetL.constant;
            const auto highR = readHigh + spreadOffsetR.constant;
            farthestL = highL > 0.0f ? highL : 0.0f;
            farthestR = highR > 0.0f ? highR : 0.0f;
            clean = readSum == readSum;
            steady = clean && readLow == readHigh;
            ahead = clean && readLow + spreadOffsetL.constant >= nearest && readLow + spreadOffsetR.constant >= nearest;
        }

        const auto held = clean && lineL.holds (farthestL) && lineR.holds (farthestR);

        // 11: the echo as it leaves the main lines.
        const auto readLines = [&] (int j, const auto& fromL, const auto& fromR, float& eL, float& eR, auto heldTag)
        {
            if constexpr (decltype (heldTag)::value)
            {
                eL = readableL ? fromL.readHeld (readAt[j] + spreadOffsetL[j]) : 0.0f;
                eR = readableR ? fromR.readHeld (readAt[j] + spreadOffsetR[j]) : 0.0f;
            }
            else
            {
                eL = readableL ? fromL.read (readAt[j] + spreadOffsetL[j]) : 0.0f;
                eR = readableR ? fromR.read (readAt[j] + spreadOffsetR[j]) : 0.0f;
            }
        };

        // 11, 12: what the echo takes on before the diffusers. Mode 2 hears the reversed signal as it
        // leaves the reverse line, before any filter.
        const auto colourEcho = [&] (int j, float& eL, float& eR)
        {
            if constexpr (reverseForward)
            {
                eL += rawRevL[j];
                eR += rawRevR[j];
            }

            if constexpr (FeedbackFilters)
                cutBoth (fbLow, fbHigh, lowCutMix, highCutMix, eL, eR);
        };

        // 14: what goes back into each line before its feedback fade.
        const auto feedbackIn = [&] (int j, float eL, float eR, float rL, float rR, float& toL, float& toR)
        {
            const auto kL = pipo ? 1.0f - spreadAmountL[j] : 1.0f;
            const auto kR = pipo ? 1.0f - spreadAmountR[j] : 1.0f;
            const auto sourceL = reversedFeed ? rL * feedbackGainL : inL[j];
            const auto sourceR = reversedFeed ? rR * feedbackGainR : inR[j];
            toL = feedbackGainL * eL + kL * sourceL;
            toR = feedbackGainR * eR + kR * sourceR;
        };

        // Ping-pong swaps the lines. With `counted`, each write counts itself at once (a read of the
        // same run may need the count); otherwise the run's writes are counted together after it.
        const auto feedBack = [&] (int j, float eL, float eR, float rL, float rR, auto countedTag)
        {
            float toL, toR;
            feedbackIn (j, eL, eR, rL, rR, toL, toR);
            feedbackOutL = feedbackFadeL.process (toL, feedbackOutL);
            feedbackOutR = feedbackFadeR.process (toR, feedbackOutR);

            if constexpr (decltype (countedTag)::value)
            {
                if (writableL)
                    lineL.write (pipo ? feedbackOutR : feedbackOutL);

                if (writableR)
                    lineR.write (pipo ? feedbackOutL : feedbackOutR);
            }
            else
            {
                if (writableL)
                    lineL.put (pipo ? feedbackOutR : feedbackOutL);

                if (writableR)
                    lineR.put (pipo ? feedbackOutL : feedbackOutR);
            }

            echoL[j] = eL;
            echoR[j] = eR;

            if constexpr (reverse)
            {
                revL[j] = rL;
                revR[j] = rR;
            }
        };

        const auto countWrites = [&]
        {
            if (writableL)
                lineL.wrote (n);

            if (writableR)
                lineR.wrote (n);
        };

        // When no read of the chunk reaches back into the chunk's own writes, the reads, the diffusers
        // and the writes each run over the whole chunk in turn; the diffusers then go stage by stage.
        // Otherwise it is one sample at a time.
        const auto readsAhead = lanesLoaded && ahead
                                && (! writableL || static_cast<float> (lineL.mask) >= static_cast<float> (n))
                                && (! writableR || static_cast<float> (lineR.mask) >= static_cast<float> (n));

        if (readsAhead)
        {
            // Each read sees the line as it will stand after the chunk's writes before it. Reads that
            // all look one distance back take one stretch of each line.
            if (held && steady && writableL && writableR)
            {
                lineL.readRunHeld (firstL, echoL, n);
                lineR.readRunHeld (firstR, echoR, n);
            }
            else
            {
                for (int j = 0; j < n; ++j)
                {
                    const auto fromL = lineL.after (writableL ? j : 0);
                    const auto fromR = lineR.after (writableR ? j : 0);

                    if (held)
                        readLines (j, fromL, fromR, echoL[j], echoR[j], std::true_type {});
                    else
                        readLines (j, fromL, fromR, echoL[j], echoR[j], std::false_type {});
                }
            }

            if constexpr (reverseForward || FeedbackFilters)
                for (int j = 0; j < n; ++j)
                    colourEcho (j, echoL[j], echoR[j]);

            if (lanesActive)
            {
                float x[voiceChunk][diffusers];

                for (int j = 0; j < n; ++j)
                    toLanes (x[j], echoL[j], echoR[j], reverse ? revL[j] : 0.0f, reverse ? revR[j] : 0.0f);

                lanes.processChunk (x, n, diffAmt, diffSize, delayTime, modAt);

                for (int j = 0; j < n; ++j)
                {
                    float rL = 0.0f, rR = 0.0f;
                    fromLanes (x[j], echoL[j], echoR[j], rL, rR);

                    if constexpr (reverse)
                    {
                        revL[j] = rL;
                        revR[j] = rR;
                    }
                }
            }

            if (feedbackFadeL.fading || feedbackFadeR.fading)
            {
                for (int j = 0; j < n; ++j)
                    feedBack (j, echoL[j], echoR[j], reverse ? revL[j] : 0.0f, reverse ? revR[j] : 0.0f, std::false_type {});
            }
            else
            {
                // Without a fade, the feedback carries nothing from sample to sample.
                float toL[voiceChunk], toR[voiceChunk];

                for (int j = 0; j < n; ++j)
                    feedbackIn (j, echoL[j], echoR[j], reverse ? revL[j] : 0.0f, reverse ? revR[j] : 0.0f, toL[j], toR[j]);

                feedbackOutL = toL[n - 1];
                feedbackOutR = toR[n - 1];

                if (writableL)
                    lineL.putRun (pipo ? toR : toL, n);

                if (writableR)
                    lineR.putRun (pipo ? toL : toR, n);
            }

            countWrites();
        }
        else
        {
            const auto sampleBySample = [&] (auto heldTag)
            {
                constexpr bool counted = ! decltype (heldTag)::value;

                for (int j = 0; j < n; ++j)
                {
                    float eL, eR;
                    readLines (j, lineL, lineR, eL, eR, heldTag);
                    colourEcho (j, eL, eR);
                    auto rL = reverse ? revL[j] : 0.0f;
                    auto rR = reverse ? revR[j] : 0.0f;

                    // The diffusers' glide runs whether or not the cascade does; with neither running, a
                    // diffuser passes its input and only remembers it (below).
                    if (lanesActive)
                    {
                        float x[diffusers];
                        toLanes (x, eL, eR, rL, rR);
                        lanes.process (x, diffAmt[j], diffSize[j], delayTime[j], modAt[j]);
                        fromLanes (x, eL, eR, rL, rR);
                    }
                    else if (! lanesLoaded)
                    {
                        // The diffusers read the engine's values themselves.
                        d.delayTimeRamp.current = delayTime[j];
                        d.diffAmtRamp.current = diffAmt[j];
                        d.diffSizeRamp.current = diffSize[j];
                        d.modFactor = modAt[j];

                        eL = cl.diffusion.process (eL, diffusionOn);
                        eR = cr.diffusion.process (eR, diffusionOn);

                        if constexpr (reverse)
                        {
                            rL = cl.reverseDiffusion.process (rL, diffusionOn);
                            rR = cr.reverseDiffusion.process (rR, diffusionOn);
                        }
                    }

                    feedBack (j, eL, eR, rL, rR, std::integral_constant<bool, counted> {});
                }

                if constexpr (! counted)
                    countWrites();
            };

            if (held)
                sampleBySample (std::true_type {});
            else
                sampleBySample (std::false_type {});
        }

        if (lanesLoaded && ! lanesActive)
        {
            float x[diffusers];
            toLanes (x, echoL[n - 1], echoR[n - 1], reverse ? revL[n - 1] : 0.0f, reverse ? revR[n - 1] : 0.0f);
            lanes.remember (x);
        }

        // 15. to 19. Output stage. Whether a mix fade runs is looked at once per chunk: without one, the
        // loop carries nothing from sample to sample and runs several samples at a time.
        const auto outputStage = [&] (auto fadeTag)
        {
            constexpr bool fades = decltype (fadeTag)::value;

            for (int j = 0; j < n; ++j)
            {
                auto eL = echoL[j];
                auto eR = echoR[j];

                // 15. In the pure reverse modes the reversed signal is heard directly.
                if constexpr (reversedFeed)
                {
                    eL += revL[j];
                    eR += revR[j];
                }

                // 16. Ducking by the input's level.
                if (ducking)
                {
                    eL *= duckGainL[j];
                    eR *= duckGainR[j];
                }

                // 17. Post-distortion.
                if constexpr (shaping == Shaping::post)
                {
                    eL = Waveshaper::shape (shapeTable, shapeGain, eL, distortion[j]);
                    eR = Waveshaper::shape (shapeTable, shapeGain, eR, distortion[j]);
                }

                // 18. Mono.
                if (mono)
                {
                    const auto m = (eL + eR) * 0.5f;
                    eL = m;
                    eR = m;
                }

                // 19. Output; in a mono layout both pointers address one channel and the right result stays.
                const auto xL = dryL[j];
                const auto xR = dryR[j];
                auto mixL = xL * dry[j] + eL * wet[j];
                auto mixR = xR * dry[j] + eR * wet[j];

                if constexpr (fades)
                {
                    mixOutL = mixL = mixFadeL.process (mixL, mixOutL);
                    mixOutR = mixR = mixFadeR.process (mixR, mixOutR);
                }

                oL[j] = bypassAll ? xL : juce::jlimit (-1.0f, 1.0f, mixL);
                oR[j] = bypassAll ? xR : juce::jlimit (-1.0f, 1.0f, mixR);

                echoL[j] = eL;
                echoR[j] = eR;
            }

            if constexpr (! fades)
            {
                mixOutL = dryL[n - 1] * dry[n - 1] + echoL[n - 1] * wet[n - 1];
                mixOutR = dryR[n - 1] * dry[n - 1] + echoR[n - 1] * wet[n - 1];
            }
        };

        if (mixFadeL.fading || mixFadeR.fading)
            outputStage (std::true_type {});
        else
            outputStage (std::false_type {});

        // 20. Meters, fed with the samples as they now stand in the buffer (in a mono layout, both with the
        // one channel, which holds the right result).
        meterL = peakL.process (oL, n, meterL);
        meterR = peakR.process (oR, n, meterR);

        // What the last sample of the chunk leaves behind.
        const auto last = n - 1;
        inputL = inL[last];
        inputR = inR[last];
        wetL = echoL[last];
        wetR = echoR[last];
        reversedL = reverse ? revL[last] : 0.0f;
        reversedR = reverse ? revR[last] : 0.0f;
        spreadL = { spreadAmountL[last], spreadOffsetL[last] };
        spreadR = { spreadAmountR[last], spreadOffsetR[last] };
        readPosition = readAt[last];
        tapeOffset = tapeAt[last];
        modFactor = modAt[last];
        duckDepth = duck[last] * 15.0f;

        if constexpr (reverse)
            reverseOffset = reverseAt[last];
    }

    // Everything goes back into the engine.
    d.delayTimeRamp = delayTimeRamp;
    d.modAmtRamp = modAmtRamp;
    d.diffAmtRamp = diffAmtRamp;
    d.diffSizeRamp = diffSizeRamp;
    d.distortionRamp = distortionRamp;
    d.spreadRamp = spreadRamp;
    d.feedbackRamp = feedbackRamp;
    d.duckRamp = duckRamp;
    d.lowCutRamp = lowCutRamp;
    d.highCutRamp = highCutRamp;
    d.tapeRamp = tapeRamp;
    d.dryRamp = dryRamp;
    d.wetRamp = wetRamp;

    d.chaosOffset = chaosOffset;
    d.chaosFalling = chaosFalling;
    d.tapeState = tape;
    d.lfo = lfo;
    followers.store (cl.follower, cr.follower);
    cl.feedbackFade = feedbackFadeL;
    cr.feedbackFade = feedbackFadeR;
    cl.mixFade = mixFadeL;
    cr.mixFade = mixFadeR;
    peakDetectorL = peakL;
    peakDetectorR = peakR;
    levelL.store (meterL, std::memory_order_relaxed);
    levelR.store (meterR, std::memory_order_relaxed);

    inLow.store (d.inputFilters.lowCutFilter);
    inHigh.store (d.inputFilters.highCutFilter);

    if constexpr (FeedbackFilters)
    {
        fbLow.store (d.feedbackFilters.lowCutFilter);
        fbHigh.store (d.feedbackFilters.highCutFilter);
        revLow.store (d.reverseFilters.lowCutFilter);
        revHigh.store (d.reverseFilters.highCutFilter);
    }

    d.lineL.release (lineL);
    d.lineR.release (lineR);
    cl.reverseLine.release (reverseL);
    cr.reverseLine.release (reverseR);

    if (lanesLoaded)
        lanes.store();

    cl.input = inputL;
    cr.input = inputR;
    cl.wet = wetL;
    cr.wet = wetR;
    cl.reversed = reversedL;
    cr.reversed = reversedR;
    cl.spreadAmount = spreadL.amount;
    cr.spreadAmount = spreadR.amount;
    cl.spreadOffset = spreadL.offset;
    cr.spreadOffset = spreadR.offset;
    cl.feedbackOut = feedbackOutL;
    cr.feedbackOut = feedbackOutR;
    cl.mixOut = mixOutL;
    cr.mixOut = mixOutR;
    d.readPosition = readPosition;
    d.reverseOffset = reverseOffset;
    d.tapeOffset = tapeOffset;
    d.modFactor = modFactor;
    d.duckDepth = duckDepth;
}

template <int Mode, bool RampsMove>
constexpr VoiceFunction voiceFor (bool feedbackFilters, int distortionPlace) noexcept
{
    constexpr VoiceFunction table[2][3] = {
        { &runVoice<Mode, false, 0, RampsMove>, &runVoice<Mode, false, 1, RampsMove>, &runVoice<Mode, false, 2, RampsMove> },
        { &runVoice<Mode, true, 0, RampsMove>, &runVoice<Mode, true, 1, RampsMove>, &runVoice<Mode, true, 2, RampsMove> },
    };

    return table[feedbackFilters ? 1 : 0][distortionPlace];
}
} // namespace voice

template <int Mode>
VoiceFunction voiceFor (bool feedbackFilters, int distortionPlace, bool rampsMove) noexcept
{
    return rampsMove ? voice::voiceFor<Mode, true> (feedbackFilters, distortionPlace)
                     : voice::voiceFor<Mode, false> (feedbackFilters, distortionPlace);
}
