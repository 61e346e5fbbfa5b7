#pragma once

#include "Delay.h"

/** One block of the per-sample voice: the engine, the block length, "Bypass All", and each channel's
    meter follower and published level. */
using VoiceFunction = void (*) (Delay&, int, bool, PeakDetector&, std::atomic<float>&, PeakDetector&, std::atomic<float>&);

/** The voice loop made for one mode (1 to 5), the feedback filters on or off, the distortion's place
    (0 off, 1 before the lines, 2 after them) and whether any ramp still moves. Each mode's loops are
    compiled in a file of their own. */
template <int Mode>
VoiceFunction voiceFor (bool feedbackFilters, int distortionPlace, bool rampsMove) noexcept;

extern template VoiceFunction voiceFor<1> (bool, int, bool) noexcept;
extern template VoiceFunction voiceFor<2> (bool, int, bool) noexcept;
extern template VoiceFunction voiceFor<3> (bool, int, bool) noexcept;
extern template VoiceFunction voiceFor<4> (bool, int, bool) noexcept;
extern template VoiceFunction voiceFor<5> (bool, int, bool) noexcept;

/** The voice loop for a mode given at run time; anything outside 1 to 5 picks mode 1's. */
inline VoiceFunction voiceFor (int mode, bool feedbackFilters, int distortionPlace, bool rampsMove) noexcept
{
    switch (mode)
    {
        case 2:  return voiceFor<2> (feedbackFilters, distortionPlace, rampsMove);
        case 3:  return voiceFor<3> (feedbackFilters, distortionPlace, rampsMove);
        case 4:  return voiceFor<4> (feedbackFilters, distortionPlace, rampsMove);
        case 5:  return voiceFor<5> (feedbackFilters, distortionPlace, rampsMove);
        default: return voiceFor<1> (feedbackFilters, distortionPlace, rampsMove);
    }
}
