#pragma once

/** The five delay modes, as the "mode" parameter numbers them, and what each plays besides the forward
    echo. */
namespace DelayMode
{
enum : int
{
    normal = 1,
    reverseForward = 2,
    pureReverse = 3,
    chaos = 4,
    reverseChaos = 5
};

inline constexpr int first = normal, last = reverseChaos;

/** The mode a block plays for a mode number: anything outside the five plays Normal. */
constexpr int played (int mode) noexcept
{
    return mode >= first && mode <= last ? mode : normal;
}

struct Flags
{
    bool reversedIntoEcho; // the reversed signal joins the echo (Reverse forward)
    bool reversedFeed;     // the reversed signal is heard directly and fed back (Pure reverse, Reverse chaos)
    bool chaosOffset;      // the read positions wander (Chaos, Reverse chaos)
};

constexpr Flags flagsOf (int mode) noexcept
{
    return { mode == reverseForward, mode == pureReverse || mode == reverseChaos, mode == chaos || mode == reverseChaos };
}
} // namespace DelayMode
