#pragma once

#include <JuceHeader.h>

#include "dsp/EnvelopeFollower.h"
#include "dsp/Filters.h"
#include "LaneVector.h"

// The voice's forms of the filters and envelope followers it runs on both channels at once: each
// gives exactly what the per-channel object gives for each channel.
namespace voice
{
/** One filter section's two channels side by side (Filters::Lane for left and right at once); with
    GCC and Clang a pair of lanes is one vector, whose lanes round exactly like the scalar code. */
struct StereoSection
{
#if defined(__GNUC__)
    // Four lanes, of which the last two stay silent: the width the vector unit works in anyway.
    using Pair = LaneVector<float, 4>;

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
} // namespace voice
