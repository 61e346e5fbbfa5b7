#pragma once

/** One split-testing slot: the 31 sound parameters, in parameter order, in their own units (Hz for the cut
    frequencies, -1 to 1 for the spread, the index for the whole-number parameters). */
struct PresetParams
{
    float tape, diffAmt, diffSize, duck, duckAttack, duckRelease, feedback, modAmt, modRate, timeMs,
          dry, wet, distortion, lowCut, highCut, spread, echoOffset;
    int timeNrm, timeTrip, timeDot, mode, distFunction, diffQuality;
    bool fdbFil, postDist, ms, nrm, trip, dot, pipo, mono;
};

namespace SoundFields
{
/** Number of sound parameters in a split-testing slot. */
inline constexpr int count = 31;

/** Calls fn (parameterID, field...) for each sound parameter, in parameter order ("tape" first, "mono"
    last), with that parameter's field of each record given: a float&, int& or bool& (const for a const
    record). The IDs are string literals, so visiting builds no strings. */
template <typename Fn, typename... Records>
void forEach (Fn&& fn, Records&... r)
{
    fn ("tape", r.tape...);
    fn ("diffAmt", r.diffAmt...);
    fn ("diffSize", r.diffSize...);
    fn ("duck", r.duck...);
    fn ("duckAttack", r.duckAttack...);
    fn ("duckRelease", r.duckRelease...);
    fn ("feedback", r.feedback...);
    fn ("modAmt", r.modAmt...);
    fn ("modRate", r.modRate...);
    fn ("timeMs", r.timeMs...);
    fn ("dry", r.dry...);
    fn ("wet", r.wet...);
    fn ("distortion", r.distortion...);
    fn ("lowCut", r.lowCut...);
    fn ("highCut", r.highCut...);
    fn ("spread", r.spread...);
    fn ("echoOffset", r.echoOffset...);
    fn ("timeNrm", r.timeNrm...);
    fn ("timeTrip", r.timeTrip...);
    fn ("timeDot", r.timeDot...);
    fn ("mode", r.mode...);
    fn ("distFunction", r.distFunction...);
    fn ("diffQuality", r.diffQuality...);
    fn ("fdbFil", r.fdbFil...);
    fn ("postDist", r.postDist...);
    fn ("ms", r.ms...);
    fn ("nrm", r.nrm...);
    fn ("trip", r.trip...);
    fn ("dot", r.dot...);
    fn ("pipo", r.pipo...);
    fn ("mono", r.mono...);
}

/** A record field as the float a parameter takes (bools as 0 or 1). */
inline float toFloat (float v) noexcept { return v; }
inline float toFloat (int v) noexcept { return (float) v; }
inline float toFloat (bool v) noexcept { return v ? 1.0f : 0.0f; }

/** A parameter's plain value stored into a record field: ints truncated toward zero, bools as (value != 0). */
inline void fromFloat (float& field, float v) noexcept { field = v; }
inline void fromFloat (int& field, float v) noexcept { field = (int) v; }
inline void fromFloat (bool& field, float v) noexcept { field = (v != 0.0f); }

/** The record of the parameter defaults. */
inline PresetParams defaults() noexcept
{
    return { 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f,
             1.0f, 1.0f, 0.0f, 20.0f, 20000.0f, 0.0f, 0.0f,
             0, 0, 0, 1, 1, 8,
             false, false, true, false, false, false, false, false };
}
} // namespace SoundFields
