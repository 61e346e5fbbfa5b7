#pragma once

#include <array>
#include <string_view>

/** The plug-in's 34 parameters, in the order the host sees them: ID, name, kind, range and default. The
    first 31 are the sound parameters that presets and the split-testing slots carry. Everything that lists
    parameters (the layout, the slot records, the engine's reader, the randomizer) takes them from here. */
namespace Parameters
{
enum class Kind
{
    floating, // a float from min to max, in steps of `step` (none if 0)
    cutoff,   // a frequency in Hz from min to max, on a logarithmic scale
    whole,    // a whole number from min to max
    onOff     // a switch
};

struct Spec
{
    const char* id;
    const char* name;
    Kind kind;
    float min, max, defaultValue, step;
};

inline constexpr std::array<Spec, 34> table { {
    { "tape",         "Tape",                Kind::floating, 0.0f,  1.0f,     0.0f,     0.000001f },
    { "diffAmt",      "Diffusion Amount",    Kind::floating, 0.0f,  1.0f,     0.0f,     0.000001f },
    { "diffSize",     "Diffusion Size",      Kind::floating, 0.0f,  1.0f,     0.0f,     0.000001f },
    { "duck",         "Duck",                Kind::floating, 0.0f,  1.0f,     0.0f,     0.000001f },
    { "duckAttack",   "Duck Attack",         Kind::floating, 0.0f,  1.0f,     0.5f,     0.000001f },
    { "duckRelease",  "Duck Release",        Kind::floating, 0.0f,  1.0f,     0.5f,     0.000001f },
    { "feedback",     "Feedback",            Kind::floating, 0.0f,  1.0f,     0.5f,     0.000001f },
    { "modAmt",       "Modulation Amount",   Kind::floating, 0.0f,  1.0f,     0.0f,     0.000001f },
    { "modRate",      "Modulation Rate",     Kind::floating, 0.0f,  1.0f,     0.0f,     0.000001f },
    { "timeMs",       "Time Ms",             Kind::floating, 0.0f,  1.0f,     1.0f,     0.000001f },
    { "dry",          "Dry",                 Kind::floating, 0.0f,  1.0f,     1.0f,     0.000001f },
    { "wet",          "Wet",                 Kind::floating, 0.0f,  1.0f,     1.0f,     0.000001f },
    { "distortion",   "Distortion",          Kind::floating, 0.0f,  1.0f,     0.0f,     0.000001f },
    { "lowCut",       "Low Cut",             Kind::cutoff,   20.0f, 20000.0f, 20.0f,    0.0f },
    { "highCut",      "High Cut",            Kind::cutoff,   20.0f, 20000.0f, 20000.0f, 0.0f },
    { "spread",       "Spread",              Kind::floating, -1.0f, 1.0f,     0.0f,     0.01f },
    { "echoOffset",   "Echo Offset",         Kind::floating, 0.0f,  1.0f,     0.0f,     0.000001f },
    { "timeNrm",      "Time Sync Normal",    Kind::whole,    0.0f,  4.0f,     0.0f,     1.0f },
    { "timeTrip",     "Time Sync Triplet",   Kind::whole,    0.0f,  4.0f,     0.0f,     1.0f },
    { "timeDot",      "Time Sync Dotted",    Kind::whole,    0.0f,  4.0f,     0.0f,     1.0f },
    { "mode",         "Mode",                Kind::whole,    1.0f,  5.0f,     1.0f,     1.0f },
    { "distFunction", "Distortion Function", Kind::whole,    1.0f,  11.0f,    1.0f,     1.0f },
    { "diffQuality",  "Diffusion Quality",   Kind::whole,    1.0f,  8.0f,     8.0f,     1.0f },
    { "fdbFil",       "Feedback Filter",     Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
    { "postDist",     "Post Distortion",     Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
    { "ms",           "ms",                  Kind::onOff,    0.0f,  1.0f,     1.0f,     1.0f },
    { "nrm",          "nrm",                 Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
    { "trip",         "trip",                Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
    { "dot",          "dot",                 Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
    { "pipo",         "PiPo",                Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
    { "mono",         "Mono",                Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
    { "a",            "A",                   Kind::onOff,    0.0f,  1.0f,     1.0f,     1.0f },
    { "b",            "B",                   Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
    { "bypassAll",    "Bypass All",          Kind::onOff,    0.0f,  1.0f,     0.0f,     1.0f },
} };

inline constexpr int count = (int) table.size();

/** Where the parameter with this ID stands in the table; -1 for none. */
constexpr int indexOf (std::string_view id) noexcept
{
    for (int i = 0; i < count; ++i)
        if (std::string_view (table[(size_t) i].id) == id)
            return i;

    return -1;
}

/** Positions in the table. */
enum Index : int
{
    tape = indexOf ("tape"), diffAmt = indexOf ("diffAmt"), diffSize = indexOf ("diffSize"), duck = indexOf ("duck"),
    duckAttack = indexOf ("duckAttack"), duckRelease = indexOf ("duckRelease"), feedback = indexOf ("feedback"),
    modAmt = indexOf ("modAmt"), modRate = indexOf ("modRate"), timeMs = indexOf ("timeMs"), dry = indexOf ("dry"),
    wet = indexOf ("wet"), distortion = indexOf ("distortion"), lowCut = indexOf ("lowCut"),
    highCut = indexOf ("highCut"), spread = indexOf ("spread"), echoOffset = indexOf ("echoOffset"),
    timeNrm = indexOf ("timeNrm"), timeTrip = indexOf ("timeTrip"), timeDot = indexOf ("timeDot"),
    mode = indexOf ("mode"), distFunction = indexOf ("distFunction"), diffQuality = indexOf ("diffQuality"),
    fdbFil = indexOf ("fdbFil"), postDist = indexOf ("postDist"), ms = indexOf ("ms"), nrm = indexOf ("nrm"),
    trip = indexOf ("trip"), dot = indexOf ("dot"), pipo = indexOf ("pipo"), mono = indexOf ("mono"),
    a = indexOf ("a"), b = indexOf ("b"), bypassAll = indexOf ("bypassAll")
};

/** The sound parameters come first, "tape" to "mono"; then "a", "b" and "bypassAll". */
inline constexpr int numSound = mono + 1;

// Every position above was found (none is -1), and the sound parameters, "a", "b" and "bypassAll" stand
// where the host has always seen them.
static_assert (tape + diffAmt + diffSize + duck + duckAttack + duckRelease + feedback + modAmt + modRate + timeMs
                   + dry + wet + distortion + lowCut + highCut + spread + echoOffset + timeNrm + timeTrip + timeDot
                   + mode + distFunction + diffQuality + fdbFil + postDist + ms + nrm + trip + dot + pipo + mono
                   + a + b + bypassAll
               == count * (count - 1) / 2);
static_assert (tape == 0 && numSound == 31 && a == numSound && b == a + 1 && bypassAll == count - 1);

constexpr const Spec& spec (int index) noexcept { return table[(size_t) index]; }
constexpr const char* idOf (int index) noexcept { return spec (index).id; }
constexpr float defaultOf (int index) noexcept { return spec (index).defaultValue; }
} // namespace Parameters
