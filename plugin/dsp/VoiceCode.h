#pragma once

#include <array>

#include "CodeWarmer.h"

/**
    Where the voice loops' code lies, for keeping the loops a block may switch to warm (CodeWarmer):
    each loop's start and how far its code reaches, and the diffusers' own code that the loops call.
    Found while preparing, then looked up without any search while processing.
*/
class VoiceCode
{
public:
    /** Finds the code of every loop. Call it while preparing, never while processing. */
    void find() noexcept;

    /** The code of the loop for a mode (1 to 5; any other counts as 1), the feedback filters on or
        off, the distortion's place (0 to 2) and whether any ramp moves. Empty before find(). */
    CodeWarmer::Region loop (int mode, bool feedbackFilters, int distortionPlace, bool rampsMove) const noexcept
    {
        return loops[static_cast<std::size_t> (indexOf (mode, feedbackFilters, distortionPlace, rampsMove))];
    }

    /** The diffusers' code that the loops call, for two lanes side by side or four (the reverse
        modes): the per-block code first, then the per-chunk code (which differs with the ramps). */
    using LaneCode = std::array<CodeWarmer::Region, 5>;
    static constexpr int firstChunkCode = 3;

    const LaneCode& lanes (bool fourLanes, bool rampsMove) const noexcept
    {
        return laneCode[(fourLanes ? 2u : 0u) + (rampsMove ? 1u : 0u)];
    }

private:
    static constexpr int numLoops = 5 * 2 * 3 * 2;

    static int indexOf (int mode, bool feedbackFilters, int distortionPlace, bool rampsMove) noexcept
    {
        const auto m = mode >= 1 && mode <= 5 ? mode - 1 : 0;
        const auto place = distortionPlace >= 0 && distortionPlace <= 2 ? distortionPlace : 0;
        return ((m * 2 + (feedbackFilters ? 1 : 0)) * 3 + place) * 2 + (rampsMove ? 1 : 0);
    }

    std::array<CodeWarmer::Region, numLoops> loops {};
    std::array<LaneCode, 4> laneCode {};
};
