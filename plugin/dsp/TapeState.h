#pragma once

#include <JuceHeader.h>

#include <cmath>
#include <limits>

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
