#pragma once

#include "../params/ParameterTable.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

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
inline constexpr int count = Parameters::numSound;

/** One field of the record, with the ID of its parameter. */
template <typename Value>
struct Field
{
    Value PresetParams::*member;
    const char* id;
    std::size_t offset; // where the field lies in the record
};

// A field and its parameter ID come from one name, so that the walk cannot pair a field with another
// parameter's ID; the checks below hold each entry to its place in the parameter table.
#define TAVREL_SOUND_FIELD(name) \
    Field<decltype (PresetParams::name)> { &PresetParams::name, #name, offsetof (PresetParams, name) }

/** The record's fields, in the order of the parameter table. */
inline constexpr auto fields = std::make_tuple (
    TAVREL_SOUND_FIELD (tape), TAVREL_SOUND_FIELD (diffAmt), TAVREL_SOUND_FIELD (diffSize),
    TAVREL_SOUND_FIELD (duck), TAVREL_SOUND_FIELD (duckAttack), TAVREL_SOUND_FIELD (duckRelease),
    TAVREL_SOUND_FIELD (feedback), TAVREL_SOUND_FIELD (modAmt), TAVREL_SOUND_FIELD (modRate),
    TAVREL_SOUND_FIELD (timeMs), TAVREL_SOUND_FIELD (dry), TAVREL_SOUND_FIELD (wet),
    TAVREL_SOUND_FIELD (distortion), TAVREL_SOUND_FIELD (lowCut), TAVREL_SOUND_FIELD (highCut),
    TAVREL_SOUND_FIELD (spread), TAVREL_SOUND_FIELD (echoOffset), TAVREL_SOUND_FIELD (timeNrm),
    TAVREL_SOUND_FIELD (timeTrip), TAVREL_SOUND_FIELD (timeDot), TAVREL_SOUND_FIELD (mode),
    TAVREL_SOUND_FIELD (distFunction), TAVREL_SOUND_FIELD (diffQuality), TAVREL_SOUND_FIELD (fdbFil),
    TAVREL_SOUND_FIELD (postDist), TAVREL_SOUND_FIELD (ms), TAVREL_SOUND_FIELD (nrm), TAVREL_SOUND_FIELD (trip),
    TAVREL_SOUND_FIELD (dot), TAVREL_SOUND_FIELD (pipo), TAVREL_SOUND_FIELD (mono));

#undef TAVREL_SOUND_FIELD

namespace detail
{
template <std::size_t I>
using FieldType = std::remove_reference_t<decltype (std::declval<PresetParams&>().*std::get<I> (fields).member)>;

/** Whether entry I is the field named as the parameter at place I in the table, and lies after entry I - 1
    in the record (so that the record keeps the table's order too). */
template <std::size_t I>
constexpr bool standsAtItsPlace()
{
    const auto& field = std::get<I> (fields);

    if (Parameters::indexOf (field.id) != (int) I)
        return false;

    if constexpr (I > 0)
        return std::get<I - 1> (fields).offset < field.offset;
    else
        return true;
}

/** Whether field I holds its parameter's kind: a float, a whole number or a switch. */
template <std::size_t I>
constexpr bool holdsItsKind()
{
    const auto kind = Parameters::spec ((int) I).kind;

    if constexpr (std::is_same_v<FieldType<I>, float>)
        return kind == Parameters::Kind::floating || kind == Parameters::Kind::cutoff;
    else if constexpr (std::is_same_v<FieldType<I>, int>)
        return kind == Parameters::Kind::whole;
    else
        return std::is_same_v<FieldType<I>, bool> && kind == Parameters::Kind::onOff;
}

template <std::size_t... I>
constexpr bool everyFieldHoldsItsKind (std::index_sequence<I...>) { return (holdsItsKind<I>() && ...); }

template <std::size_t... I>
constexpr bool everyFieldStandsAtItsPlace (std::index_sequence<I...>) { return (standsAtItsPlace<I>() && ...); }

template <std::size_t I, typename Fn, typename... Records>
void visit (Fn& fn, Records&... r)
{
    fn (Parameters::idOf ((int) I), (r.*std::get<I> (fields).member)...);
}

template <typename Fn, std::size_t... I, typename... Records>
void visitAll (Fn& fn, std::index_sequence<I...>, Records&... r)
{
    (visit<I> (fn, r...), ...);
}
} // namespace detail

static_assert (std::tuple_size_v<decltype (fields)> == count, "one field for each sound parameter");
static_assert (detail::everyFieldStandsAtItsPlace (std::make_index_sequence<count>()),
               "each field is named as the parameter at its place in the table, in the record's order");
static_assert (detail::everyFieldHoldsItsKind (std::make_index_sequence<count>()),
               "each field holds the kind of the parameter at its place in the table");

/** Calls fn (parameterID, field...) for each sound parameter, in parameter order ("tape" first, "mono"
    last), with that parameter's field of each record given: a float&, int& or bool& (const for a const
    record). The IDs are the table's string literals, so visiting builds no strings. */
template <typename Fn, typename... Records>
void forEach (Fn&& fn, Records&... r)
{
    detail::visitAll (fn, std::make_index_sequence<count>(), r...);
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
    PresetParams record {};
    int i = 0;
    forEach ([&i] (const char*, auto& field) { fromFloat (field, Parameters::defaultOf (i++)); }, record);
    return record;
}
} // namespace SoundFields
