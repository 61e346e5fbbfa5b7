#pragma once

#include "DiffusionLanes.h"
#include "StereoLanes.h"
#include "VoiceTable.h"

/* The per-sample voice loop, compiled once per mode (ForwardVoices.cpp and the four files beside it).
   Only those files include this header. */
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

/** What the voice works on of a finite input sample: no signal is ever 120 dB above full scale, and
    holding such a sample there keeps squares and sums inside the voice from overflowing. */
inline float heldLoudness (float x) noexcept
{
    constexpr auto loudest = 1.0e6f;
    x = x < loudest ? x : loudest;
    return x > -loudest ? x : -loudest;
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

    void set (int j, float value) noexcept
    {
        if constexpr (Moving)
            values[j] = value;
        else
            constant = value;
    }
};

/** One channel's spread for a spread value s: its share of it, and the extra read delay it gives. */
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

/** The state the voice carries from sample to sample, as the loop works on it: copied out of the
    engine whole at the start of a block and back at its end. */
struct CarriedState
{
    explicit CarriedState (const Delay& d) noexcept : engine (d), left (d.channelL), right (d.channelR) {}

    void storeInto (Delay& d) const noexcept
    {
        static_cast<VoiceState&> (d) = engine;
        static_cast<VoiceChannelState&> (d.channelL) = left;
        static_cast<VoiceChannelState&> (d.channelR) = right;
    }

    VoiceState engine;
    VoiceChannelState left, right;
};

/** Where a chunk's reads from the main lines land, which decides how the chunk may run. */
struct ReadReach
{
    float firstL, firstR;   // the first sample's read distances, with the spread
    bool held;              // every read lands on samples the lines hold (written since the last flush)
    bool steady;            // each line's reads all look the same distance back
    bool ahead;             // no read reaches into the chunk's own writes
};

/** The read positions of a chunk while the ramps rest: their lowest and highest, and their sum, which
    is NaN if any position is. */
struct ReadRange
{
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    float sum = 0.0f;
};

/**
    The per-sample voice for one block. The mode, the feedback filters, where the distortion sits and
    whether any ramp still moves are block constants, so each combination gets its own loop without
    branches on them.

    The carried state, the filter sections, the followers, the line cursors, the meters and the
    diffusers' stages are copied out of the engine when the loop is made and written back by store().
    The block runs in chunks, each in passes: the work that does not depend on the main lines (input,
    shaping and filters, followers, modulation, reverse lines) runs ahead over the whole chunk, the
    loop through the main lines runs next, then the output stage and the meters. Each pass keeps few
    values alive, so they stay in registers; every value is computed exactly as in sample-by-sample
    order.
*/
template <int Mode, bool FeedbackFilters, int DistortionPlace, bool RampsMove>
class VoiceLoop
{
public:
    static constexpr bool reverseForward = DelayMode::flagsOf (Mode).reversedIntoEcho;
    static constexpr bool reversedFeed = DelayMode::flagsOf (Mode).reversedFeed;
    static constexpr bool chaos = DelayMode::flagsOf (Mode).chaosOffset;
    static constexpr bool reverse = reverseForward || reversedFeed;
    static constexpr auto shaping = static_cast<Shaping> (DistortionPlace);
    static constexpr std::size_t diffusers = reverse ? 4 : 2;

    VoiceLoop (Delay& engine, PeakDetector& peakDetectorLeft, std::atomic<float>& levelLeft,
               PeakDetector& peakDetectorRight, std::atomic<float>& levelRight) noexcept
        : d (engine),
          p (*engine.params),
          pipo (p.pipo),
          mono (p.mono),
          lowCutMix (p.lowCutMix),
          highCutMix (p.highCutMix),
          spreadScale (10.0f * engine.samplesPerMs),
          diffusionOn (engine.diffusionOn),
          echoOffset (p.echoOffset),
          ducking (engine.duckRamp.current != 0.0f || p.duck != 0.0f),
          feedbackGainL (engine.channelL.feedbackGain),
          feedbackGainR (engine.channelR.feedbackGain),
          chaosTarget (engine.delayTimeRamp.target),
          shapeTable (*engine.waveshaper.table),
          shapeGain (engine.waveshaper.gain),
          // A busy main line reads 0 and drops its writes for the block; one without storage (never
          // prepared) drops them too.
          readableL (! engine.lineL.busy.load (std::memory_order_acquire)),
          readableR (! engine.lineR.busy.load (std::memory_order_acquire)),
          writableL (readableL && engine.lineL.hasStorage()),
          writableR (readableR && engine.lineR.hasStorage()),
          state (engine),
          followers (engine.channelL.follower, engine.channelR.follower),
          inLow (engine.inputFilters.lowCutFilter),
          inHigh (engine.inputFilters.highCutFilter),
          fbLow (engine.feedbackFilters.lowCutFilter),
          fbHigh (engine.feedbackFilters.highCutFilter),
          revLow (engine.reverseFilters.lowCutFilter),
          revHigh (engine.reverseFilters.highCutFilter),
          lineL (engine.lineL.cursor()),
          lineR (engine.lineR.cursor()),
          reverseL (engine.channelL.reverseLine.cursor()),
          reverseR (engine.channelR.reverseLine.cursor()),
          peakDetectorL (peakDetectorLeft),
          peakDetectorR (peakDetectorRight),
          levelL (levelLeft),
          levelR (levelRight),
          peakL (peakDetectorLeft),
          peakR (peakDetectorRight),
          meterL (levelLeft.load (std::memory_order_relaxed)),
          meterR (levelRight.load (std::memory_order_relaxed))
    {
        // The forward pair of diffusers, and in the reverse modes the reverse pair beside it.
        std::array<Diffusion*, diffusers> diffuserList {};
        diffuserList[0] = &d.channelL.diffusion;
        diffuserList[1] = &d.channelR.diffusion;

        if constexpr (reverse)
        {
            diffuserList[2] = &d.channelL.reverseDiffusion;
            diffuserList[3] = &d.channelR.reverseDiffusion;
        }

        lanesLoaded = lanes.load (diffuserList, diffusionOn);

        if constexpr (! RampsMove)
            holdRamps();
    }

    /** The block, in place on the engine's output buffers. */
    void run (int numSamples, bool bypassAll) noexcept
    {
        for (int start = 0; start < numSamples; start += voiceChunk)
        {
            const auto n = std::min (voiceChunk, numSamples - start);
            float* const oL = d.channelL.output + start;
            float* const oR = d.channelR.output + start;

            if constexpr (RampsMove)
                advanceRamps (n);

            readInputs (oL, oR, n);
            const auto range = shapeFilterAndModulate (n);

            if constexpr (reverse)
                runReverseLines (n);

            readAndFeedBack (n, range);

            if (state.left.mixFade.fading || state.right.mixFade.fading)
                outputStage<true> (oL, oR, n, bypassAll);
            else
                outputStage<false> (oL, oR, n, bypassAll);

            updateMeters (oL, oR, n);
            keepLastValues (n);
        }
    }

    /** Everything back into the engine. */
    void store() noexcept
    {
        state.storeInto (d);
        followers.store (d.channelL.follower, d.channelR.follower);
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
        d.channelL.reverseLine.release (reverseL);
        d.channelR.reverseLine.release (reverseR);

        if (lanesLoaded)
            lanes.store();
    }

private:
    /** Resting ramps: one value each for the whole block, and the spread they give. */
    void holdRamps() noexcept
    {
        const auto& e = state.engine;
        showRamps (0, [&e] (int i) { return (e.*voiceRamps[i].ramp).current; });

        const auto left = spreadShare (spread.constant, true, pipo, spreadScale);
        const auto right = spreadShare (spread.constant, false, pipo, spreadScale);
        spreadAmountL.constant = left.amount;
        spreadOffsetL.constant = left.offset;
        spreadAmountR.constant = right.amount;
        spreadOffsetR.constant = right.offset;
    }

    /** Moving ramps: each one's value at every sample of the chunk, and the spread they give. Out of
        line: once per chunk, a call costs nothing beside it, and run() stays as compact for moving
        ramps as for resting ones. */
#if defined(__GNUC__)
    __attribute__ ((noinline))
#endif
    void advanceRamps (int n) noexcept
    {
        auto& e = state.engine;

#if defined(__GNUC__)
        // The ramps side by side in vectors of four, in the order of voiceRamps, so that one vector step
        // moves four of them. Each lane takes exactly ParamRamp::advance()'s steps, without a branch; the
        // ramps stay in registers for the chunk. The lanes past the last ramp rest on 0.
        using Floats = LaneVector<float, 4>;
        constexpr int vectors = (numVoiceRamps + 3) / 4;
        Floats current[vectors] {}, step[vectors] {}, goal[vectors] {};

        for (int i = 0; i < numVoiceRamps; ++i)
        {
            const auto& ramp = e.*voiceRamps[i].ramp;
            current[i / 4][i % 4] = ramp.current;
            step[i / 4][i % 4] = ramp.step;
            goal[i / 4][i % 4] = voiceRamps[i].goalIn (e, p);
        }

        for (int j = 0; j < n; ++j)
        {
            for (int v = 0; v < vectors; ++v)
            {
                const auto c = current[v];
                const auto s = step[v];
                const auto distance = goal[v] - c;
                const auto next = c + (distance > Floats {} ? s : -s);
                const auto beyondStep = (distance > s) | (-distance > s);   // |distance| > step
                current[v] = (~beyondStep | (next == c)) ? goal[v] : next;
            }

            showRamps (j, [&current] (int i) { return current[i / 4][i % 4]; });
        }

        for (int i = 0; i < numVoiceRamps; ++i)
            (e.*voiceRamps[i].ramp).current = current[i / 4][i % 4];
#else
        for (int j = 0; j < n; ++j)
        {
            for (const auto& rule : voiceRamps)
                (e.*rule.ramp).advance (rule.goalIn (e, p));

            showRamps (j, [&e] (int i) { return (e.*voiceRamps[i].ramp).current; });
        }
#endif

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

    /** The ramps' values the passes read, at sample j of the chunk (while the ramps rest, for the whole
        block); `valueOf (i)` gives the value of voiceRamps[i]. */
    template <typename ValueOf>
    forcedinline void showRamps (int j, ValueOf valueOf) noexcept
    {
        delayTime.set (j, valueOf (laneOf<&VoiceState::delayTimeRamp>));
        modAmt.set (j, valueOf (laneOf<&VoiceState::modAmtRamp>));
        diffAmt.set (j, valueOf (laneOf<&VoiceState::diffAmtRamp>));
        diffSize.set (j, valueOf (laneOf<&VoiceState::diffSizeRamp>));
        distortion.set (j, valueOf (laneOf<&VoiceState::distortionRamp>));
        spread.set (j, valueOf (laneOf<&VoiceState::spreadRamp>));
        duck.set (j, valueOf (laneOf<&VoiceState::duckRamp>));
        tapeAmount.set (j, valueOf (laneOf<&VoiceState::tapeRamp>));
        dry.set (j, valueOf (laneOf<&VoiceState::dryRamp>));
        wet.set (j, valueOf (laneOf<&VoiceState::wetRamp>));
    }

    template <ParamRamp VoiceState::*Ramp>
    static constexpr int laneOf = voiceRampIndex (Ramp);

    /** The inputs, all read before any output of the chunk is written, and what the voice works on of
        them. */
    void readInputs (const float* oL, const float* oR, int n) noexcept
    {
        for (int j = 0; j < n; ++j)
        {
            dryL[j] = finiteOrSilence (oL[j]);
            dryR[j] = finiteOrSilence (oR[j]);
            heldL[j] = heldLoudness (dryL[j]);
            heldR[j] = heldLoudness (dryR[j]);
        }
    }

    /** The generators of the read positions, as the modulation pass works on them. */
    struct Generators
    {
        float chaosOffset;
        bool chaosFalling;
        TapeState tape;
        Modulation lfo;
    };

    /** The shaping and filters, and the modulation, in one loop over both channels, so that the
        filter, follower and generator recursions overlap. The recursions run on copies of their own
        for the chunk, which stay in registers, and go back after it. Returns the range of the read
        positions while the ramps rest. */
    ReadRange shapeFilterAndModulate (int n) noexcept
    {
        auto& e = state.engine;
        auto low = inLow;
        auto high = inHigh;
        auto listening = followers;
        Generators generators { e.chaosOffset, e.chaosFalling, e.tapeState, e.lfo };
        ReadRange range;

        for (int j = 0; j < n; ++j)
        {
            shapeAndFilter (j, low, high, listening);
            modulate (j, generators, range);
        }

        inLow = low;
        inHigh = high;
        followers = listening;
        e.chaosOffset = generators.chaosOffset;
        e.chaosFalling = generators.chaosFalling;
        e.tapeState = generators.tape;
        e.lfo = generators.lfo;
        return range;
    }

    /** Pre-distortion, then the input cut filters, which always run so that fading them in never
        clicks. The followers always listen; with no ducking in the whole block their level is not
        needed (a depth of 0 leaves the echo as it is). */
    forcedinline void shapeAndFilter (int j, StereoSection& low, StereoSection& high, FollowerPair& listening) noexcept
    {
        auto both = StereoSection::pair (heldL[j], heldR[j]);

        if constexpr (shaping == Shaping::pre)
            both = StereoSection::pair (Waveshaper::shape (shapeTable, shapeGain, StereoSection::left (both), distortion[j]),
                                        Waveshaper::shape (shapeTable, shapeGain, StereoSection::right (both), distortion[j]));

        both = cutBoth (low, high, lowCutMix, highCutMix, both);

        inL[j] = StereoSection::left (both);
        inR[j] = StereoSection::right (both);

        listening.listen (both);

        if (ducking)
        {
            const auto depth = duck[j] * 15.0f;
            duckGainL[j] = 1.0f - std::min (listening.left() * depth, 1.0f);
            duckGainR[j] = 1.0f - std::min (listening.right() * depth, 1.0f);
        }
    }

    /** The generators and the read positions: the chaos offset (half speed up to its target, triple
        speed back down), tape flutter and wow (which keep running, and drawing random numbers, at any
        amount) and the LFO; from them where the main lines and the reverse lines read. */
    forcedinline void modulate (int j, Generators& g, ReadRange& range) noexcept
    {
        const auto t = delayTime[j];

        if constexpr (chaos)
        {
            if (t > 1.0f)
            {
                if (chaosTarget > g.chaosOffset && ! g.chaosFalling)
                    g.chaosOffset += 0.5f;
                else
                    g.chaosOffset -= 2.0f;

                if (g.chaosOffset <= 0.0f || g.chaosOffset >= chaosTarget)
                    g.chaosFalling = g.chaosOffset > 0.0f;
            }
        }

        const auto tapeValue = tapeAmount[j] * g.tape.process (tapeAmount[j]);
        const auto mod = 1.0f + modAmt[j] * g.lfo.process();

        tapeAt[j] = tapeValue;
        modAt[j] = mod;
        readAt[j] = (diffusionOn ? 1.0f - diffSize[j] : 1.0f) * t * mod + tapeValue + g.chaosOffset;

        if constexpr (! RampsMove)
        {
            const auto position = readAt[j];
            range.low = position < range.low ? position : range.low;
            range.high = position > range.high ? position : range.high;
            range.sum += position;
        }

        if constexpr (reverse)
            reverseAt[j] = (1.0f - mod) * t - tapeValue - g.chaosOffset;
    }

    /** The reverse lines, which hear only the input, and their cut filters. */
    void runReverseLines (int n) noexcept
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

    /** How far back the chunk's reads look. Any of the answers may be false where it would hold: the
        sample-by-sample loop and the counted reads give the same result, only slower. */
    ReadReach reach (int n, const ReadRange& range) const noexcept
    {
        auto farthestL = 0.0f, farthestR = 0.0f;
        ReadReach r { readAt[0] + spreadOffsetL[0], readAt[0] + spreadOffsetR[0], false, true, true };
        const auto nearest = static_cast<float> (n - 1);
        auto clean = true;

        if constexpr (RampsMove)
        {
            for (int j = 0; j < n; ++j)
            {
                const auto distanceL = readAt[j] + spreadOffsetL[j];
                const auto distanceR = readAt[j] + spreadOffsetR[j];
                farthestL = distanceL > farthestL ? distanceL : farthestL;
                farthestR = distanceR > farthestR ? distanceR : farthestR;
                r.steady &= (distanceL == r.firstL) & (distanceR == r.firstR);
                r.ahead &= (distanceL >= nearest) & (distanceR >= nearest);
            }
        }
        else
        {
            // Rounding keeps order, so adding one offset to the lowest and highest position gives the
            // nearest and farthest reads. A NaN position (which the per-sample reads limit to 0) sends
            // the chunk the safe way.
            const auto highL = range.high + spreadOffsetL.constant;
            const auto highR = range.high + spreadOffsetR.constant;
            farthestL = highL > 0.0f ? highL : 0.0f;
            farthestR = highR > 0.0f ? highR : 0.0f;
            clean = range.sum == range.sum;
            r.steady = clean && range.low == range.high;
            r.ahead = clean && range.low + spreadOffsetL.constant >= nearest && range.low + spreadOffsetR.constant >= nearest;
        }

        r.held = clean && lineL.holds (farthestL) && lineR.holds (farthestR);
        return r;
    }

    /** The echo as it leaves the main lines. */
    template <bool Held, typename Line>
    forcedinline void readLines (int j, const Line& fromL, const Line& fromR, float& eL, float& eR) const noexcept
    {
        if constexpr (Held)
        {
            eL = readableL ? fromL.readHeld (readAt[j] + spreadOffsetL[j]) : 0.0f;
            eR = readableR ? fromR.readHeld (readAt[j] + spreadOffsetR[j]) : 0.0f;
        }
        else
        {
            eL = readableL ? fromL.read (readAt[j] + spreadOffsetL[j]) : 0.0f;
            eR = readableR ? fromR.read (readAt[j] + spreadOffsetR[j]) : 0.0f;
        }
    }

    /** What the echo takes on before the diffusers. Mode 2 hears the reversed signal as it leaves the
        reverse line, before any filter. */
    forcedinline void colourEcho (int j, float& eL, float& eR) noexcept
    {
        if constexpr (reverseForward)
        {
            eL += rawRevL[j];
            eR += rawRevR[j];
        }

        if constexpr (FeedbackFilters)
            cutBoth (fbLow, fbHigh, lowCutMix, highCutMix, eL, eR);
    }

    /** What goes back into each line before its feedback fade. */
    forcedinline void feedbackIn (int j, float eL, float eR, float rL, float rR, float& toL, float& toR) const noexcept
    {
        const auto kL = pipo ? 1.0f - spreadAmountL[j] : 1.0f;
        const auto kR = pipo ? 1.0f - spreadAmountR[j] : 1.0f;
        const auto sourceL = reversedFeed ? rL * feedbackGainL : inL[j];
        const auto sourceR = reversedFeed ? rR * feedbackGainR : inR[j];
        toL = feedbackGainL * eL + kL * sourceL;
        toR = feedbackGainR * eR + kR * sourceR;
    }

    /** The feedback through its fades into the lines; ping-pong swaps the lines. With `Counted`, each
        write counts itself at once (a read of the same run may need the count); otherwise the run's
        writes are counted together after it by countWrites(). */
    template <bool Counted>
    forcedinline void feedBack (int j, float eL, float eR, float rL, float rR) noexcept
    {
        auto& l = state.left;
        auto& r = state.right;
        float toL, toR;
        feedbackIn (j, eL, eR, rL, rR, toL, toR);
        l.feedbackOut = l.feedbackFade.process (toL, l.feedbackOut);
        r.feedbackOut = r.feedbackFade.process (toR, r.feedbackOut);

        if constexpr (Counted)
        {
            if (writableL)
                lineL.write (pipo ? r.feedbackOut : l.feedbackOut);

            if (writableR)
                lineR.write (pipo ? l.feedbackOut : r.feedbackOut);
        }
        else
        {
            if (writableL)
                lineL.put (pipo ? r.feedbackOut : l.feedbackOut);

            if (writableR)
                lineR.put (pipo ? l.feedbackOut : r.feedbackOut);
        }

        echoL[j] = eL;
        echoR[j] = eR;

        if constexpr (reverse)
        {
            revL[j] = rL;
            revR[j] = rR;
        }
    }

    void countWrites (int n) noexcept
    {
        if (writableL)
            lineL.wrote (n);

        if (writableR)
            lineR.wrote (n);
    }

    float reversedLeft (int j) const noexcept { return reverse ? revL[j] : 0.0f; }
    float reversedRight (int j) const noexcept { return reverse ? revR[j] : 0.0f; }

    /** The loop through the main lines: the forward read, the feedback filters, the diffusers and the
        feedback write. When no read of the chunk reaches back into the chunk's own writes, the reads,
        the diffusers and the writes each run over the whole chunk in turn, and the diffusers go stage
        by stage; otherwise it is one sample at a time. */
    void readAndFeedBack (int n, const ReadRange& range) noexcept
    {
        const auto lanesActive = lanesLoaded && (diffusionOn || lanes.anyFading());
        const auto r = reach (n, range);
        const auto readsAhead = lanesLoaded && r.ahead
                                && (! writableL || static_cast<float> (lineL.mask) >= static_cast<float> (n))
                                && (! writableR || static_cast<float> (lineR.mask) >= static_cast<float> (n));

        if (readsAhead)
            readAndFeedBackAhead (n, r, lanesActive);
        else if (r.held)
            readAndFeedBackSampleBySample<true> (n, lanesActive);
        else
            readAndFeedBackSampleBySample<false> (n, lanesActive);

        // With the cascade off and no glide, the diffusers only pass the echo through and remember the
        // last sample.
        if (lanesLoaded && ! lanesActive)
        {
            float x[diffusers];
            toLanes (x, echoL[n - 1], echoR[n - 1], reversedLeft (n - 1), reversedRight (n - 1));
            lanes.remember (x);
        }
    }

    /** Each pass over the whole chunk in turn. */
    void readAndFeedBackAhead (int n, const ReadReach& r, bool lanesActive) noexcept
    {
        // Each read sees the line as it will stand after the chunk's writes before it. Reads that all
        // look one distance back take one stretch of each line.
        if (r.held && r.steady && writableL && writableR)
        {
            lineL.readRunHeld (r.firstL, echoL, n);
            lineR.readRunHeld (r.firstR, echoR, n);
        }
        else
        {
            for (int j = 0; j < n; ++j)
            {
                const auto fromL = lineL.after (writableL ? j : 0);
                const auto fromR = lineR.after (writableR ? j : 0);

                if (r.held)
                    readLines<true> (j, fromL, fromR, echoL[j], echoR[j]);
                else
                    readLines<false> (j, fromL, fromR, echoL[j], echoR[j]);
            }
        }

        if constexpr (reverseForward || FeedbackFilters)
            for (int j = 0; j < n; ++j)
                colourEcho (j, echoL[j], echoR[j]);

        if (lanesActive)
        {
            float x[voiceChunk][diffusers];

            for (int j = 0; j < n; ++j)
                toLanes (x[j], echoL[j], echoR[j], reversedLeft (j), reversedRight (j));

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

        if (state.left.feedbackFade.fading || state.right.feedbackFade.fading)
        {
            for (int j = 0; j < n; ++j)
                feedBack<false> (j, echoL[j], echoR[j], reversedLeft (j), reversedRight (j));
        }
        else
        {
            // Without a fade, the feedback carries nothing from sample to sample.
            float toL[voiceChunk], toR[voiceChunk];

            for (int j = 0; j < n; ++j)
                feedbackIn (j, echoL[j], echoR[j], reversedLeft (j), reversedRight (j), toL[j], toR[j]);

            state.left.feedbackOut = toL[n - 1];
            state.right.feedbackOut = toR[n - 1];

            if (writableL)
                lineL.putRun (pipo ? toR : toL, n);

            if (writableR)
                lineR.putRun (pipo ? toL : toR, n);
        }

        countWrites (n);
    }

    /** One sample at a time, for reads that reach into the chunk's own writes. Reads of samples the
        lines hold leave the counts to the end of the chunk; others need each write counted at once. */
    template <bool Held>
    void readAndFeedBackSampleBySample (int n, bool lanesActive) noexcept
    {
        constexpr bool counted = ! Held;

        for (int j = 0; j < n; ++j)
        {
            float eL, eR;
            readLines<Held> (j, lineL, lineR, eL, eR);
            colourEcho (j, eL, eR);
            auto rL = reversedLeft (j);
            auto rR = reversedRight (j);

            // The diffusers' glide runs whether or not the cascade does; with neither running, a
            // diffuser passes its input and only remembers it (readAndFeedBack()).
            if (lanesActive)
            {
                float x[diffusers];
                toLanes (x, eL, eR, rL, rR);
                lanes.process (x, diffAmt[j], diffSize[j], delayTime[j], modAt[j]);
                fromLanes (x, eL, eR, rL, rR);
            }
            else if (! lanesLoaded)
            {
                diffuseInEngine (j, eL, eR, rL, rR);
            }

            feedBack<counted> (j, eL, eR, rL, rR);
        }

        if constexpr (! counted)
            countWrites (n);
    }

    /** The diffusers run on their own, reading the engine's values themselves: for a block the lanes
        could not take on. */
    void diffuseInEngine (int j, float& eL, float& eR, float& rL, float& rR) noexcept
    {
        d.delayTimeRamp.current = delayTime[j];
        d.diffAmtRamp.current = diffAmt[j];
        d.diffSizeRamp.current = diffSize[j];
        d.modFactor = modAt[j];

        eL = d.channelL.diffusion.process (eL, diffusionOn);
        eR = d.channelR.diffusion.process (eR, diffusionOn);

        if constexpr (reverse)
        {
            rL = d.channelL.reverseDiffusion.process (rL, diffusionOn);
            rR = d.channelR.reverseDiffusion.process (rR, diffusionOn);
        }
    }

    /** The echo heard: in the pure reverse modes with the reversed signal, ducked by the input's level,
        post-distortion, mono; then the dry/wet mix, held to full scale, into the buffer (in a mono
        layout both pointers address one channel and the right result stays). With `Fades`, the mix
        glides; without, the loop carries nothing from sample to sample. */
    template <bool Fades>
    void outputStage (float* oL, float* oR, int n, bool bypassAll) noexcept
    {
        auto& l = state.left;
        auto& r = state.right;

        for (int j = 0; j < n; ++j)
        {
            auto eL = echoL[j];
            auto eR = echoR[j];

            if constexpr (reversedFeed)
            {
                eL += revL[j];
                eR += revR[j];
            }

            if (ducking)
            {
                eL *= duckGainL[j];
                eR *= duckGainR[j];
            }

            if constexpr (shaping == Shaping::post)
            {
                eL = Waveshaper::shape (shapeTable, shapeGain, eL, distortion[j]);
                eR = Waveshaper::shape (shapeTable, shapeGain, eR, distortion[j]);
            }

            if (mono)
            {
                const auto m = (eL + eR) * 0.5f;
                eL = m;
                eR = m;
            }

            const auto xL = dryL[j];
            const auto xR = dryR[j];
            auto mixL = xL * dry[j] + eL * wet[j];
            auto mixR = xR * dry[j] + eR * wet[j];

            if constexpr (Fades)
            {
                l.mixOut = mixL = l.mixFade.process (mixL, l.mixOut);
                r.mixOut = mixR = r.mixFade.process (mixR, r.mixOut);
            }

            oL[j] = bypassAll ? xL : juce::jlimit (-1.0f, 1.0f, mixL);
            oR[j] = bypassAll ? xR : juce::jlimit (-1.0f, 1.0f, mixR);

            echoL[j] = eL;
            echoR[j] = eR;
        }

        if constexpr (! Fades)
        {
            l.mixOut = dryL[n - 1] * dry[n - 1] + echoL[n - 1] * wet[n - 1];
            r.mixOut = dryR[n - 1] * dry[n - 1] + echoR[n - 1] * wet[n - 1];
        }
    }

    /** The meters, fed with the samples as they now stand in the buffer (in a mono layout, both with
        the one channel, which holds the right result). */
    void updateMeters (const float* oL, const float* oR, int n) noexcept
    {
        meterL = peakL.process (oL, n, meterL);
        meterR = peakR.process (oR, n, meterR);
    }

    /** What the last sample of the chunk leaves behind. */
    void keepLastValues (int n) noexcept
    {
        auto& e = state.engine;
        auto& l = state.left;
        auto& r = state.right;
        const auto last = n - 1;

        l.input = inL[last];
        r.input = inR[last];
        l.wet = echoL[last];
        r.wet = echoR[last];
        l.reversed = reversedLeft (last);
        r.reversed = reversedRight (last);
        l.spreadAmount = spreadAmountL[last];
        l.spreadOffset = spreadOffsetL[last];
        r.spreadAmount = spreadAmountR[last];
        r.spreadOffset = spreadOffsetR[last];
        e.readPosition = readAt[last];
        e.tapeOffset = tapeAt[last];
        e.modFactor = modAt[last];
        e.duckDepth = duck[last] * 15.0f;

        if constexpr (reverse)
            e.reverseOffset = reverseAt[last];
    }

    Delay& d;
    const LiveParams& p;

    // Block constants.
    const bool pipo, mono;
    const float lowCutMix, highCutMix, spreadScale;
    const bool diffusionOn;
    const float echoOffset;
    const bool ducking;
    const float feedbackGainL, feedbackGainR, chaosTarget;
    const WaveshaperTable& shapeTable;
    const float shapeGain;
    const bool readableL, readableR, writableL, writableR;

    // The carried state, and the voice's own forms of the rest: filter sections, followers, line
    // cursors, meters and the diffusers' stages.
    CarriedState state;
    FollowerPair followers;
    StereoSection inLow, inHigh, fbLow, fbHigh, revLow, revHigh;
    KV::CircularBuffer<float>::Cursor lineL, lineR;
    ReverseBuffer::Cursor reverseL, reverseR;
    PeakDetector& peakDetectorL;
    PeakDetector& peakDetectorR;
    std::atomic<float>& levelL;
    std::atomic<float>& levelR;
    PeakDetector peakL, peakR;
    float meterL, meterR;
    DiffusionLanes<static_cast<int> (diffusers)> lanes;
    bool lanesLoaded = false;

    // Per-sample values of one chunk, handed from pass to pass.
    RampTrack<RampsMove> delayTime, modAmt, diffAmt, diffSize, distortion, spread, duck, tapeAmount, dry, wet;
    RampTrack<RampsMove> spreadAmountL, spreadAmountR, spreadOffsetL, spreadOffsetR;
    float dryL[voiceChunk], dryR[voiceChunk];           // the untouched inputs
    float heldL[voiceChunk], heldR[voiceChunk];         // and as the voice works on them
    float inL[voiceChunk], inR[voiceChunk];             // the input after pre-distortion and the input filters
    float duckGainL[voiceChunk], duckGainR[voiceChunk];
    float tapeAt[voiceChunk], modAt[voiceChunk], readAt[voiceChunk], reverseAt[voiceChunk];
    float rawRevL[voiceChunk], rawRevR[voiceChunk];     // the reversed signal as read from the reverse lines
    float revL[voiceChunk], revR[voiceChunk];           // and after its filters and diffusers
    float echoL[voiceChunk], echoR[voiceChunk];         // the echo
};

template <int Mode, bool FeedbackFilters, int DistortionPlace, bool RampsMove>
void runVoice (Delay& d, int numSamples, bool bypassAll,
               PeakDetector& peakDetectorL, std::atomic<float>& levelL,
               PeakDetector& peakDetectorR, std::atomic<float>& levelR) noexcept
{
    VoiceLoop<Mode, FeedbackFilters, DistortionPlace, RampsMove> loop (d, peakDetectorL, levelL, peakDetectorR, levelR);
    loop.run (numSamples, bypassAll);
    loop.store();
}
} // namespace voice
