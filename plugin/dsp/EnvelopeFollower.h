#pragma once

#include <cmath>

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
