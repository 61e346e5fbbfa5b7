#pragma once

#include "../PluginProcessor.h"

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

/** Fills the first 31 values (the sound parameters' plain values, in parameter order) from a record. */
template <typename Values>
void recordToValues (const OstinelAudioProcessor::PresetParams& record, Values& values)
{
    size_t i = 0;
    forEach ([&values, &i] (const char*, const auto& field) { values[i++] = toFloat (field); }, record);
}

/** Fills a record from the first 31 values. */
template <typename Values>
void valuesToRecord (const Values& values, OstinelAudioProcessor::PresetParams& record)
{
    size_t i = 0;
    forEach ([&values, &i] (const char*, auto& field) { fromFloat (field, values[i++]); }, record);
}
} // namespace SoundFields
