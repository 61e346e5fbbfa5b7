/*
 * Records, while preparing, where each of the 60 voice loops' code lies and trims each region so
 * it ends at the next higher loop start. It also records the diffusers' lane code for two and four
 * lanes, with resting and moving ramps, in the slot order lanes() reads.
 */
#include "VoiceCode.h"

#include "VoiceLoop.h"

#include <algorithm>
#include <cstdint>

namespace
{
template <int Lanes>
VoiceCode::LaneCode laneCodeOf (bool rampsMove) noexcept
{
    using Factors = float[voice::voiceChunk];

    // The instantiation runVoice's chunk passes call: ramp tracks and per-chunk factor arrays of
    // voiceChunk floats.
    return rampsMove ? DiffusionLanes<Lanes>::template code<voice::RampTrack<true>, Factors>()
                     : DiffusionLanes<Lanes>::template code<voice::RampTrack<false>, Factors>();
}
} // namespace

void VoiceCode::find() noexcept
{
    std::array<std::uintptr_t, numLoops> starts {};

    for (int mode = 1; mode <= 5; ++mode)
        for (const auto filters : { false, true })
            for (int place = 0; place < 3; ++place)
                for (const auto moving : { false, true })
                {
                    const auto i = static_cast<std::size_t> (indexOf (mode, filters, place, moving));
                    loops[i] = CodeWarmer::codeOf (voiceFor (mode, filters, place, moving), CodeWarmer::voiceBytes);
                    starts[i] = reinterpret_cast<std::uintptr_t> (loops[i].start);
                }

    // A loop's code reaches at most to the next loop's start; what lies between (code the loop
    // calls, as a rule) is kept warm with it.
    auto sorted = starts;
    std::sort (sorted.begin(), sorted.end());

    for (std::size_t i = 0; i < loops.size(); ++i)
    {
        // First start strictly above this one. A loop at 0x1000 followed by one at 0x1400 keeps at
        // most 0x400 bytes. The highest loop keeps voiceBytes.
        const auto next = std::upper_bound (sorted.begin(), sorted.end(), starts[i]);

        if (next != sorted.end())
            loops[i].bytes = std::min (CodeWarmer::voiceBytes, static_cast<std::size_t> (*next - starts[i]));
    }

    for (const auto moving : { false, true })
    {
        laneCode[moving ? 1u : 0u] = laneCodeOf<2> (moving);
        laneCode[moving ? 3u : 2u] = laneCodeOf<4> (moving);
    }
}
