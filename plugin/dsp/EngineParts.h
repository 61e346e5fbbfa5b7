#pragma once

#include <JuceHeader.h>

#include <cmath>
#include <vector>

/** A linearly smoothed value. The step is recomputed every block from the distance that is left. */
struct ParamRamp
{
    float current = 0.0f;
    float step = 0.0f;
    float target = 0.0f;

    /** Recomputes the step so that the goal is reached after `samples` samples. */
    void setStepFor (float goal, float samples) noexcept
    {
        step = std::abs (goal - current) / samples;
    }

    /** Advances one sample toward the goal. Lands exactly on it once the next step would reach or pass
        it, or when the step is too small to change `current` any more (large values in single precision). */
    void advance (float goal) noexcept
    {
        // Branch-free: a block may move several ramps at once.
        const auto distance = goal - current;
        const auto next = current + (distance > 0.0f ? step : -step);
        const auto lands = ! (std::abs (distance) > step) || next == current;
        current = lands ? goal : next;
    }

    /** True while the ramp rests on its goal: advancing it would change nothing. */
    bool restsOn (float goal) const noexcept { return current == goal; }

    void advance() noexcept { advance (target); }
};

/** Glides a stored value toward each new value over a few milliseconds once started. */
struct Crossfade
{
    bool fading = false;
    float position = 0.0f;
    float step = 0.00001f;

    void start() noexcept
    {
        fading = true;
        position = 0.0f;
    }

    /** Returns the glided value for the new input x, given the previous output y. */
    float process (float x, float y) noexcept
    {
        if (! fading)
            return x;

        if (position + step > 1.0f)
        {
            fading = false;
            return x;
        }

        const auto out = (1.0f - position) * y + position * x;
        position += step;
        return out;
    }
};

/** Smoothed squared level of the dry input, driving the ducking of the echoes. */
struct EnvelopeFollower
{
    float attack = 0.0f;
    float release = 0.0f;
    float sampleRate = 44100.0f;
    float envelope = 0.0f;

    /** Coefficient after which a step has decayed to 36.8 %; 0 ms means no smoothing. */
    static float coefficientFor (float milliseconds, float rate) noexcept
    {
        if (! (milliseconds > 0.0f))
            return 0.0f;

        return std::exp (-0.99967235f / (milliseconds * rate * 0.001f));
    }

    void setTimes (float attackMs, float releaseMs) noexcept
    {
        attack = coefficientFor (attackMs, sampleRate);
        release = coefficientFor (releaseMs, sampleRate);
    }

    /** Feeds one input sample and returns the RMS level. */
    float process (float input) noexcept
    {
        listen (input);
        return std::sqrt (envelope);
    }

    /** Feeds one input sample without asking for the level. */
    void listen (float input) noexcept
    {
        const auto q = input * input;
        const auto c = q <= envelope ? release : attack;
        const auto e = (envelope - q) * c + q;
        envelope = std::abs (e) < 1.17549435e-38f ? 0.0f : e;
    }
};

/** The tape's random numbers: the generator and the nextFloat() of juce::Random, inline, so that the
    draw made every sample costs a multiply and not a call into the library. Seeded randomly, like
    juce::Random. */
struct TapeRandom
{
    TapeRandom() : seed (juce::Random().getSeed()) {}

    juce::int64 getSeed() const noexcept { return seed; }
    void setSeed (juce::int64 newSeed) noexcept { seed = newSeed; }

    /** Uniform in 0 (inclusive) to 1 (exclusive). */
    float nextFloat() noexcept
    {
        seed = static_cast<juce::int64> ((static_cast<juce::uint64> (seed) * 0x5deece66dULL + 11) & 0xffffffffffffULL);
        const auto result = static_cast<float> (static_cast<juce::uint32> (seed >> 16))
                            / (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    }

    juce::int64 seed;
};

/** Tape flutter (random bumps) and wow (a slow periodic swell) of the read position. */
struct TapeState
{
    float wowValue = 0.0f;
    int flutterState = 2;   // 0 rising, 1 falling, 2 idle
    int wowState = 2;       // 0 rising, 1 falling, 2 finished
    TapeRandom random;
    float sampleRate = 44100.0f;
    bool wowActive = false;
    int wowCounter = 0;
    int wowPeriod = 0;
    float wowStep = 0.0f;
    float flutterValue = 0.0f;
    float flutterHeight = 0.0f;
    float flutterStep = 0.0f;

    void prepare (float sr) noexcept
    {
        wowPeriod = static_cast<int> (1.23f * sr);
        sampleRate = sr;
        wowStep = 318.0f / sr;
    }

    /** Advances both generators by one sample and returns flutter + wow, in samples. */
    float process (float tapeAmount) noexcept
    {
        return processFlutter (tapeAmount) + processWow();
    }

    float processFlutter (float tapeAmount) noexcept
    {
        if (tapeAmount * 0.00076f + 0.00004f > random.nextFloat())
        {
            flutterState = 0;
            flutterHeight = random.nextFloat() * 60.0f + 10.0f;
            flutterStep = random.nextFloat() * 0.0024f + 0.0027f;
        }

        auto v = flutterValue;
        const auto h = flutterHeight;
        const auto st = flutterStep;

        if (v < 2.0f * st && flutterState != 0)
        {
            flutterState = 2;
            return 0.0f;
        }

        if (std::abs (h - v) <= 2.0f * st || flutterState == 1)
        {
            flutterState = 1;
            v = std::abs (v) > st ? v - (v > 0.0f ? st : -st) : 0.0f;
            flutterValue = v;
            return v;
        }

        flutterState = 0;
        v += (h > v ? 2.0f * st : -2.0f * st);
        flutterValue = v;

        if (std::abs (h - v) < 2.0f * st)
            flutterState = 1;

        return v;
    }

    float processWow() noexcept
    {
        if (++wowCounter >= wowPeriod)
        {
            wowActive = true;
            wowState = 0;
            wowCounter = 0;
            return riseWow();
        }

        if (wowActive && wowState == 0)
            return riseWow();

        if (wowActive && wowState == 1)
            return fallWow();

        wowActive = false;
        wowValue = 0.0f;
        return 0.0f;
    }

    float riseWow() noexcept
    {
        auto w = wowValue;
        w = std::abs (50.0f - w) > wowStep ? w + (w < 50.0f ? wowStep : -wowStep) : 50.0f;
        wowValue = w;

        if (std::abs (50.0f - w) < 2.0f * wowStep)
            wowState = 1;

        return w;
    }

    float fallWow() noexcept
    {
        auto w = wowValue;
        w = std::abs (w) > wowStep ? w - (w > 0.0f ? wowStep : -wowStep) : 0.0f;
        wowValue = w;

        if (w < 2.0f * wowStep)
            wowState = 2;

        return w;
    }
};

/** The reverse-playback line: written forwards, read backwards in segments of one delay time.

    Reads are addressed by their distance behind the write position (`readLag`), so positions never
    go negative or wrap into recent audio, and a read further back than the ring holds is held at the
    oldest sample it still has. `written` counts the samples written since the last flush (up to the
    ring's length): anything older reads as silence, which makes a flush O(1). */
struct ReverseBuffer
{
    const float* delayTime = nullptr;
    int readLag = 0;         // distance of the next backward read's base behind the write position
    int writeIndex = 0;
    int mask = 0;
    int size = 0;
    int segmentCount = 0;
    float maxFade = 0.0f;
    float minFade = 0.0f;
    int written = 0;         // samples written since the last flush, at most `size`
    std::vector<float> data;

    void prepare (float sr, const float* delayTimeSource)
    {
        size = 1 << static_cast<int> (std::ceil (std::log (sr * 4.0f) / std::log (2.0f)));
        data.assign (static_cast<size_t> (size), 0.0f);
        mask = size - 1;
        delayTime = delayTimeSource;
        readLag = 0;
        writeIndex = 0;
        written = 0;
        minFade = sr / 1000.0f;
        maxFade = minFade * 30.0f;
    }

    /** Forgets everything written so far; the storage is overwritten as new audio arrives. */
    void flush() noexcept { written = 0; }

    /** The line's positions and counts copied out for a run of samples, so that a loop keeps them in
        registers. Hand the copy back with release(); the line must not be used otherwise meanwhile. */
    struct Cursor
    {
        float* data;
        int readLag;
        int writeIndex;
        int mask;
        int size;
        int segmentCount;
        int written;
        float maxFade;
        float minFade;

        void write (float value) noexcept
        {
            data[static_cast<size_t> (writeIndex)] = value;
            writeIndex = (writeIndex + 1) & mask;
            written += (written < size) ? 1 : 0;
            readLag = std::min (readLag + 1, lagLimit);
        }

        /** Sample `lag` positions behind the write position (1 is the newest); silence if not written
            since the last flush. */
        float sampleAt (int lag) const noexcept
        {
            const auto value = data[static_cast<size_t> ((writeIndex - lag) & mask)];
            return static_cast<unsigned> (lag - 1) < static_cast<unsigned> (written) ? value : 0.0f;
        }

        /** One backward read of the current segment for the delay time t, `offset` samples further back
            (its sign is ignored), with the segment's fade-in and fade-out window. Advances the segment. */
        forcedinline float read (float t, float offset, float echoOffset) noexcept
        {
            const auto e = t - 1.0f;
            const auto fade = std::max (minFade, std::min (e * 0.5f, maxFade));
            const auto n = static_cast<float> (segmentCount);

            float g = 1.0f;

            if (n <= fade)
                g = n / fade;
            else if (n >= e - fade)
                g = 1.0f - (n - (e - fade)) / (e - (e - fade));

            // A segment count left beyond a shortened delay time must not turn the window negative.
            g = juce::jlimit (0.0f, 1.0f, g);

            // Distance behind the write position, held inside what the ring holds.
            const auto distance = std::min (static_cast<float> (readLag) + std::abs (offset),
                                            static_cast<float> (size - 2));
            const auto whole = std::floor (distance);
            const auto lagA = static_cast<int> (whole) + (distance > whole ? 1 : 0);  // the older sample
            const auto f = static_cast<float> (lagA) - distance;                       // weight of the newer one
            const auto a = sampleAt (lagA);
            const auto b = sampleAt (lagA - 1);

            readLag = std::min (readLag + 1, lagLimit);

            if (n >= e)
            {
                readLag = static_cast<int> (t * echoOffset) + 1;
                segmentCount = 0;
            }
            else
            {
                ++segmentCount;
            }

            return f >= 1.0f ? g * b : g * ((1.0f - f) * a + f * b);
        }
    };

    Cursor cursor() noexcept
    {
        return { data.data(), readLag, writeIndex, mask, size, segmentCount, written, maxFade, minFade };
    }

    void release (const Cursor& c) noexcept
    {
        readLag = c.readLag;
        writeIndex = c.writeIndex;
        segmentCount = c.segmentCount;
        written = c.written;
    }

    void write (float value) noexcept
    {
        auto c = cursor();
        c.write (value);
        release (c);
    }

    /** One backward read of the current segment (delay time *delayTime); see Cursor::read(). */
    float read (float offset, float echoOffset) noexcept
    {
        auto c = cursor();
        const auto value = c.read (*delayTime, offset, echoOffset);
        release (c);
        return value;
    }

    // Reads are held at the ring's length anyway; this only keeps the lag from overflowing while
    // the line is written but not read.
    static constexpr int lagLimit = 1 << 30;
};
