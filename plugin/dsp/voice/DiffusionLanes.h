#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <limits>

#include "dsp/Diffusion.h"
#include "LaneVector.h"

/**
    Two or four diffusers run side by side for a block, in one of two forms that give exactly the
    results of Diffusion::process() on each diffuser, with the engine's values passed in instead of
    read through the diffusers' pointers:

    - the plain form runs each diffuser's own cascade (Diffusion::processAPFCascaded) in turn;
    - the vector form copies every stage's state out into lane-major arrays, so that stage i of all
      diffusers is computed together in vector arithmetic, and nothing is read back from the
      diffusers' members until the block ends. It needs the compiler's vector types (LaneVector.h).

    load() at the start of a block, process() once per sample or processChunk() once per run of
    samples, store() at the end. The glides after the cascades run lane by lane in both forms.
*/
constexpr bool diffusionLanesUseVectors = laneVectorsAvailable;

/** `Vectors` chooses the vector form of the cascade, or the plain one. */
template <int Lanes, bool Vectors = diffusionLanesUseVectors>
struct DiffusionLanes
{
    static_assert (laneVectorsAvailable || ! Vectors, "the vector form needs the compiler's vector types");

    static constexpr int maxStages = Diffusion::maxStages;
    static constexpr std::size_t laneCount = static_cast<std::size_t> (Lanes);

    /** Copies the diffusers' state out (in the plain form only their glides'). Returns false, copying nothing, when their cascades cannot run
        here while `cascadeOn`: stage counts that differ, a diffuser without its stages, or a stage
        line that is busy. */
    bool load (const std::array<Diffusion*, laneCount>& newSources, bool cascadeOn) noexcept
    {
        const auto count = newSources[0]->stageCount;

        if (cascadeOn)
        {
            for (auto* diffuser : newSources)
            {
                if (diffuser->stageCount != count || static_cast<int> (diffuser->lines.size()) < count
                    || static_cast<int> (diffuser->lfos.size()) < count)
                    return false;

                for (int i = 0; i < count; ++i)
                    if (diffuser->lines[static_cast<size_t> (i)].busy.load (std::memory_order_acquire))
                        return false;
            }
        }

        sources = newSources;
        stageCount = cascadeOn ? count : 0;

        for (int k = 0; k < Lanes; ++k)
        {
            const auto& diffuser = *sources[static_cast<size_t> (k)];

            fading[k] = diffuser.fading;
            fadePosition[k] = diffuser.fadePosition;
            fadeStep[k] = diffuser.fadeStep;
            lastOutput[k] = diffuser.lastOutput;

            if constexpr (! Vectors)
                continue;

            for (int i = 0; i < stageCount; ++i)
            {
                auto& st = stages[i];
                const auto& line = diffuser.lines[static_cast<size_t> (i)];
                const auto& lfo = diffuser.lfos[static_cast<size_t> (i)];

                st.current[k] = lfo.current;
                st.previous[k] = lfo.previous;
                st.twoCosW[k] = lfo.twoCosW;
                st.cosW[k] = lfo.cosW;
                st.lastLfo[k] = lfo.lastOutput;
                st.rising[k] = lfo.rising ? -1 : 0;
                st.depth[k] = diffuser.tables->lfoDepths[static_cast<size_t> (i)];
                st.fraction[k] = diffuser.tables->timeFractions[static_cast<size_t> (i)] + diffuser.timeOffset;

                const auto cursor = line.cursor();
                st.data[k] = cursor.data;
                st.writeIndex[k] = cursor.writeIndex;
                st.mask[k] = cursor.mask;
                st.size[k] = cursor.size;
                st.written[k] = cursor.written;
            }
        }

        return true;
    }

    /** Hands the state back to the diffusers loaded. */
    void store() noexcept
    {
        for (int k = 0; k < Lanes; ++k)
        {
            auto& diffuser = *sources[static_cast<size_t> (k)];

            diffuser.fading = fading[k];
            diffuser.fadePosition = fadePosition[k];
            diffuser.lastOutput = lastOutput[k];

            if constexpr (! Vectors)
                continue;

            for (int i = 0; i < stageCount; ++i)
            {
                const auto& st = stages[i];
                auto& line = diffuser.lines[static_cast<size_t> (i)];
                auto& lfo = diffuser.lfos[static_cast<size_t> (i)];

                lfo.current = st.current[k];
                lfo.previous = st.previous[k];
                lfo.lastOutput = st.lastLfo[k];
                lfo.rising = st.rising[k] != 0;

                line.writeIndex = st.writeIndex[k];
                line.written = st.written[k];
            }
        }
    }

    /** One sample for every lane, in place: the cascade when it runs, then each diffuser's glide. The
        amount, size, delay time and modulation factor are this sample's engine values. */
    void process (float (&x)[laneCount], float amount, float size, float delayTime, float modFactor) noexcept
    {
        if (stageCount > 0)
        {
            if constexpr (Vectors)
                this->runCascadeVectors (x, amount, size, delayTime, modFactor);
            else
                runPlainCascades (&x, 1, &amount, &size, &delayTime, &modFactor);
        }

        glide (&x, 1);
    }

    /** Samples per call of processChunk(). */
    static constexpr int chunkLength = 64;

    /** process() for a run of up to chunkLength samples: x[j] holds sample j of every lane and is
        processed in place, and the engine values are indexed by sample. No input of the run may
        depend on an output of the same run. In the vector form the stages take turns over the whole
        run, which gives exactly the per-sample results (a stage hears only the stage before it and
        its own line), while each stage's positions and LFO run ahead of its signal. */
    template <typename Values, typename Factors>
    void processChunk (float (*x)[laneCount], int numSamples, const Values& amount, const Values& size,
                       const Values& delayTime, const Factors& modFactor) noexcept
    {
        const auto n = std::min (numSamples, chunkLength);

        if (n <= 0)
            return;

        if (stageCount > 0)
        {
            if constexpr (Vectors)
                this->runStages (x, n, amount, size, delayTime, modFactor);
            else
                runPlainCascades (x, n, amount, size, delayTime, modFactor);
        }

        glide (x, n);
    }

    /** Whether any diffuser is still gliding. */
    bool anyFading() const noexcept
    {
        for (int k = 0; k < Lanes; ++k)
            if (fading[k])
                return true;

        return false;
    }

    /** With the cascade off and no glide, process() only passes its input and keeps it as the last
        output: a run of such samples can skip it and hand over the last one here. */
    void remember (const float (&x)[laneCount]) noexcept
    {
        for (int k = 0; k < Lanes; ++k)
            lastOutput[k] = x[k];
    }

private:
    /** The plain form: each diffuser's own cascade, sample after sample. */
    template <typename Values, typename Factors>
    void runPlainCascades (float (*x)[laneCount], int n, const Values& amount, const Values& size,
                           const Values& delayTime, const Factors& modFactor) noexcept
    {
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < Lanes; ++k)
                x[j][k] = sources[static_cast<size_t> (k)]->processAPFCascaded (x[j][k], 0, { amount[j], size[j], delayTime[j], modFactor[j] });
    }

    /** The glides over a run (Diffusion::process after the cascade), lane by lane: each hears only its
        own diffuser's output. Sets lastOutput. */
    void glide (float (*x)[laneCount], int n) noexcept
    {
        for (int k = 0; k < Lanes; ++k)
        {
            for (int j = 0; j < n && fading[k]; ++j)
                x[j][k] = glide (k, x[j][k]);

            lastOutput[k] = x[n - 1][k];
        }
    }

    /** One sample of a gliding lane's glide; sets lastOutput. */
    float glide (int k, float x) noexcept
    {
        if (fadePosition[k] + fadeStep[k] > 1.0f)
        {
            lastOutput[k] = x;
            fading[k] = false;
            return x;
        }

        const auto out = fadePosition[k] * x + (1.0f - fadePosition[k]) * lastOutput[k];
        lastOutput[k] = out;
        fadePosition[k] += fadeStep[k];
        return out;
    }

#if defined(__GNUC__)
    using Floats = LaneVector<float, Lanes>;
    using Pair = LaneVector<double, 2>;
    using FloatPair = LaneVector<float, 2>;
    using Ints = LaneVector<int, Lanes>;

    template <typename Vector, typename Element>
    static void loadLanes (Vector& v, const Element* source) noexcept
    {
        std::memcpy (&v, source, sizeof (v));
    }

    template <typename Vector, typename Element>
    static Vector loadLanes (const Element* source) noexcept
    {
        Vector v;
        loadLanes (v, source);
        return v;
    }

    template <typename Vector, typename Element>
    static void storeLanes (Element* target, const Vector& v) noexcept
    {
        std::memcpy (target, &v, sizeof (v));
    }

    /** The lanes' floats from the two-lane halves, built in registers. */
    static Floats joinHalves (const FloatPair (&halves)[laneCount / 2]) noexcept
    {
        if constexpr (Lanes == 4)
            return __builtin_shufflevector (halves[0], halves[1], 0, 1, 2, 3);
        else
            return halves[0];
    }

    /** One sample of each lane's line, built in registers. */
    template <typename Index>
    static Floats gather (float* const (&data)[laneCount], const Index& index) noexcept
    {
        const FloatPair low { data[0][static_cast<unsigned> (index[0])], data[1][static_cast<unsigned> (index[1])] };

        if constexpr (Lanes == 4)
        {
            const FloatPair high { data[2][static_cast<unsigned> (index[2])], data[3][static_cast<unsigned> (index[3])] };
            return __builtin_shufflevector (low, high, 0, 1, 2, 3);
        }
        else
        {
            return low;
        }
    }

    /** A comparison of two doubles as bits: 1 for the first lane, 2 for the second. */
    template <typename Mask>
    static int laneBits (Mask comparison) noexcept
    {
#if defined(__SSE2__)
        return __builtin_ia32_movmskpd ((Pair) comparison);
#else
        return (comparison[0] != 0 ? 1 : 0) | (comparison[1] != 0 ? 2 : 0);
#endif
    }

    /** Zero where a lane's magnitude is below the smallest normal float (decaying tails must not run
        into denormal arithmetic); the magnitude is the value with its sign bit cleared. */
    static Floats flushDenormals (Floats v) noexcept
    {
        const auto magnitude = reinterpret_cast<Floats> (reinterpret_cast<Ints> (v) & std::numeric_limits<int>::max());
        return magnitude < std::numeric_limits<float>::min() ? Floats {} : v;
    }

    /** A stage LFO's next step (Modulation::process) for two lanes, from y = 2 cos(w) x current -
        previous: held to -1 .. 1 (exactly the value a pinned wave restarts from); a value of magnitude 1
        is a pinned one, whose previous sample is then +-cosW. */
    static void pinLfo (Pair y, Pair cosW, Pair& current, Pair& previous) noexcept
    {
        const Pair one = Pair {} + 1.0;
        const Pair raised = -one < y ? y : -one;
        const Pair nextCurrent = raised < one ? raised : one;
        previous = nextCurrent * nextCurrent >= 1.0 ? cosW * nextCurrent : current;
        current = nextCurrent;
    }

    /** A stage's delay in samples for LFO value l, size s, delay time d and modulation factor m. */
    static Floats stageDelay (Floats depth, Floats fraction, Floats l, float s, float d, float m) noexcept
    {
        return (depth * l * s + 1.0f) * (fraction * d * s) * m;
    }

    /** Where a read `delay` samples back lands on each stage line (KV::CircularBuffer::Cursor::read):
        held to 0 .. the line's mask, split into whole samples and a fraction, and the two samples'
        places in the line. */
    struct ReadPosition
    {
        Ints whole, newer, older;
        Floats fraction;
    };

    static ReadPosition readPosition (Floats delay, Ints writeIndex, Ints mask) noexcept
    {
        const Floats zero {};
        const auto longest = __builtin_convertvector (mask, Floats);
        delay = delay > zero ? delay : zero;
        delay = delay < longest ? delay : longest;

        const auto whole = __builtin_convertvector (delay, Ints);
        return { whole, (writeIndex - whole - 1) & mask, (writeIndex - whole - 2) & mask,
                 delay - __builtin_convertvector (whole, Floats) };
    }

    /** The cascade for one sample, every stage in turn: as runStageVectors() for a run of one sample,
        without setting up a run. */
    void runCascadeVectors (float (&lanes)[laneCount], float a, float s, float d, float m) noexcept
    {
        const auto feed = a * 0.8f;
        const auto feedForward = a * -0.8f;
        const Floats zero {};
        auto x = loadLanes<Floats> (lanes);

        for (int i = 0; i < stageCount; ++i)
        {
            auto& st = stages[i];

            // The stage LFOs (Modulation::process), two lanes at a time.
            FloatPair halves[laneCount / 2];

            for (int h = 0; h < Lanes; h += 2)
            {
                Pair current, previous, cosW, twoCosW;
                FloatPair lastBefore;
                loadLanes (current, st.current + h);
                loadLanes (previous, st.previous + h);
                loadLanes (cosW, st.cosW + h);
                loadLanes (twoCosW, st.twoCosW + h);
                loadLanes (lastBefore, st.lastLfo + h);

                pinLfo (twoCosW * current - previous, cosW, current, previous);

                storeLanes (st.previous + h, previous);
                storeLanes (st.current + h, current);
                storeLanes (st.rising + h, current > __builtin_convertvector (lastBefore, Pair));
                halves[h / 2] = __builtin_convertvector (current, FloatPair);
            }

            const auto l = joinHalves (halves);
            storeLanes (st.lastLfo, l);

            const auto delay = stageDelay (loadLanes<Floats> (st.depth), loadLanes<Floats> (st.fraction), l, s, d, m);

            // The stage lines (KV::CircularBuffer::Cursor::read and write).
            const auto mask = loadLanes<Ints> (st.mask);
            const auto writeIndex = loadLanes<Ints> (st.writeIndex);
            const auto written = loadLanes<Ints> (st.written);
            const auto at = readPosition (delay, writeIndex, mask);

            const auto newerSample = gather (st.data, at.newer);
            const auto olderSample = gather (st.data, at.older);

            const Floats newer = at.whole < written ? newerSample : zero;
            const Floats older = at.whole + 1 < written ? olderSample : zero;
            const auto o = at.fraction * older + (1.0f - at.fraction) * newer;

            const auto v = feed * o + x;
            const auto out = flushDenormals (feedForward * v + o);

            for (int k = 0; k < Lanes; ++k)
                st.data[k][static_cast<unsigned> (writeIndex[k])] = v[k];

            storeLanes (st.writeIndex, (writeIndex + 1) & mask);
            storeLanes (st.written, written < loadLanes<Ints> (st.size) ? written + 1 : written);
            x = out;
        }

        storeLanes (lanes, x);
    }

    /** The cascade over a run of samples, one stage after the other. */
    template <typename Values, typename Factors>
    void runStages (float (*x)[laneCount], int n, const Values& amount, const Values& size,
                    const Values& delayTime, const Factors& modFactor) noexcept
    {
        // Every stage's all-pass gains, for each sample.
        Floats feed[chunkLength], feedForward[chunkLength];

        for (int j = 0; j < n; ++j)
        {
            const auto a = amount[j];
            feed[j] = Floats {} + a * 0.8f;
            feedForward[j] = Floats {} + a * -0.8f;
        }

        for (int i = 0; i < stageCount; ++i)
            runStageVectors (i, x, n, feed, feedForward, size, delayTime, modFactor);
    }

    /** One stage over a run of samples (processChunk). First the stage's LFO, delay and line positions
        for every sample, which the signal does not touch; then the signal itself, sample after sample,
        so that a short delay still reads what the same run wrote. */
    template <typename Values, typename Factors>
    void runStageVectors (int stage, float (*x)[laneCount], int n, const Floats* feed, const Floats* feedForward,
                          const Values& size, const Values& delayTime, const Factors& modFactor) noexcept
    {
        auto& st = stages[stage];
        const Floats zero {};
        const Pair one = Pair {} + 1.0;

        int newerAt[chunkLength][laneCount], olderAt[chunkLength][laneCount], writeAt[chunkLength][laneCount];
        Ints newerHeld[chunkLength], olderHeld[chunkLength];   // whether each sample predates the last flush
        Floats fractionAt[chunkLength];

        {
            Pair current[laneCount / 2], previous[laneCount / 2], cosW[laneCount / 2], twoCosW[laneCount / 2];

            for (int h = 0; h < Lanes / 2; ++h)
            {
                loadLanes (current[h], st.current + 2 * h);
                loadLanes (previous[h], st.previous + 2 * h);
                loadLanes (cosW[h], st.cosW + 2 * h);
                loadLanes (twoCosW[h], st.twoCosW + 2 * h);
            }

            const auto depth = loadLanes<Floats> (st.depth);
            const auto fraction = loadLanes<Floats> (st.fraction);
            const auto mask = loadLanes<Ints> (st.mask);
            const auto lineSize = loadLanes<Ints> (st.size);
            auto writeIndex = loadLanes<Ints> (st.writeIndex);
            auto written = loadLanes<Ints> (st.written);
            auto l = loadLanes<Floats> (st.lastLfo);

            // Once every line has been filled since its last flush, the counts stay where they are.
            bool full = true;

            for (int k = 0; k < Lanes; ++k)
                full = full && written[k] >= lineSize[k];

            auto lastBefore = l;

            for (int j = 0; j < n; ++j)
            {
                // The LFOs (Modulation::process).
                FloatPair halves[laneCount / 2];

                // Inside -1 .. 1 (where y * y < 1) a wave just moves on; at a peak it is pinned.
                Pair y[laneCount / 2];
                auto inside = 3;

                for (int h = 0; h < Lanes / 2; ++h)
                {
                    y[h] = twoCosW[h] * current[h] - previous[h];
                    inside &= laneBits (y[h] * y[h] < one);
                }

                if (inside == 3)
                {
                    for (int h = 0; h < Lanes / 2; ++h)
                    {
                        previous[h] = current[h];
                        current[h] = y[h];
                    }
                }
                else
                {
                    for (int h = 0; h < Lanes / 2; ++h)
                        pinLfo (y[h], cosW[h], current[h], previous[h]);
                }

                for (int h = 0; h < Lanes / 2; ++h)
                    halves[h] = __builtin_convertvector (current[h], FloatPair);

                lastBefore = l;
                l = joinHalves (halves);

                // Where the read lands and where the write goes.
                const auto at = readPosition (stageDelay (depth, fraction, l, size[j], delayTime[j], modFactor[j]), writeIndex, mask);
                fractionAt[j] = at.fraction;
                storeLanes (newerAt[j], at.newer);
                storeLanes (olderAt[j], at.older);
                storeLanes (writeAt[j], writeIndex);
                newerHeld[j] = at.whole < written;
                olderHeld[j] = at.whole + 1 < written;

                writeIndex = (writeIndex + 1) & mask;

                if (! full)
                    written = written < lineSize ? written + 1 : written;
            }

            for (int h = 0; h < Lanes / 2; ++h)
            {
                FloatPair before;
                std::memcpy (&before, reinterpret_cast<const float*> (&lastBefore) + 2 * h, sizeof (before));
                storeLanes (st.current + 2 * h, current[h]);
                storeLanes (st.previous + 2 * h, previous[h]);
                storeLanes (st.rising + 2 * h, current[h] > __builtin_convertvector (before, Pair));
            }

            storeLanes (st.lastLfo, l);
            storeLanes (st.writeIndex, writeIndex);
            storeLanes (st.written, written);
        }

        // The signal (the rest of Diffusion::processAPFCascaded's stage).
        float* data[laneCount];

        for (int k = 0; k < Lanes; ++k)
            data[k] = st.data[k];

        for (int j = 0; j < n; ++j)
        {
            const Floats newer = newerHeld[j] ? gather (data, newerAt[j]) : zero;
            const Floats older = olderHeld[j] ? gather (data, olderAt[j]) : zero;

            const auto f = fractionAt[j];
            const auto o = f * older + (1.0f - f) * newer;

            const auto v = feed[j] * o + loadLanes<Floats> (x[j]);
            storeLanes (x[j], flushDenormals (feedForward[j] * v + o));

            for (int k = 0; k < Lanes; ++k)
                data[k][static_cast<unsigned> (writeAt[j][k])] = v[k];
        }
    }
#endif

    /** The vector form's copy of one stage of every diffuser, lane by lane. */
    struct alignas (32) Stage
    {
        double current[laneCount];
        double previous[laneCount];
        double twoCosW[laneCount];
        double cosW[laneCount];
        float lastLfo[laneCount];
        float depth[laneCount];
        float fraction[laneCount];    // share of delay time x size, with the unused stages' part
        float* data[laneCount];
        int writeIndex[laneCount];
        int mask[laneCount];
        int size[laneCount];
        int written[laneCount];
        long long rising[laneCount];   // the LFOs' `rising`, as 0 or not 0
    };

    std::array<Diffusion*, laneCount> sources {};
    int stageCount = 0;
    Stage stages[maxStages];
    bool fading[laneCount];
    float fadePosition[laneCount];
    float fadeStep[laneCount];
    float lastOutput[laneCount];
};
