#pragma once

#include "dsp/Delay.h"

/** One block of the per-sample voice: the engine, the block length, "Bypass All", and each channel's
    meter follower and published level. */
using VoiceFunction = void (*) (Delay&, int, bool, PeakDetector&, std::atomic<float>&, PeakDetector&, std::atomic<float>&);

namespace voice
{
/** The voice loop for one mode (1 to 5), the feedback filters on or off, the distortion's place (0 off,
    1 before the lines, 2 after them) and whether any ramp still moves; defined in VoiceLoop.h. */
template <int Mode, bool FeedbackFilters, int DistortionPlace, bool RampsMove>
void runVoice (Delay&, int, bool, PeakDetector&, std::atomic<float>&, PeakDetector&, std::atomic<float>&) noexcept;

template <int Mode, bool RampsMove>
constexpr VoiceFunction voiceFor (bool feedbackFilters, int distortionPlace) noexcept
{
    constexpr VoiceFunction table[2][3] = {
        { &runVoice<Mode, false, 0, RampsMove>, &runVoice<Mode, false, 1, RampsMove>, &runVoice<Mode, false, 2, RampsMove> },
        { &runVoice<Mode, true, 0, RampsMove>, &runVoice<Mode, true, 1, RampsMove>, &runVoice<Mode, true, 2, RampsMove> },
    };

    return table[feedbackFilters ? 1 : 0][distortionPlace];
}
} // namespace voice

/** The twelve voice loops of one mode. Each mode's loops are compiled in a file of their own
    (ForwardVoices.cpp and the four beside it), which includes VoiceLoop.h; elsewhere they are only
    looked up. */
template <int Mode>
VoiceFunction voiceFor (bool feedbackFilters, int distortionPlace, bool rampsMove) noexcept
{
    return rampsMove ? voice::voiceFor<Mode, true> (feedbackFilters, distortionPlace)
                     : voice::voiceFor<Mode, false> (feedbackFilters, distortionPlace);
}

extern template VoiceFunction voiceFor<DelayMode::normal> (bool, int, bool) noexcept;
extern template VoiceFunction voiceFor<DelayMode::reverseForward> (bool, int, bool) noexcept;
extern template VoiceFunction voiceFor<DelayMode::pureReverse> (bool, int, bool) noexcept;
extern template VoiceFunction voiceFor<DelayMode::chaos> (bool, int, bool) noexcept;
extern template VoiceFunction voiceFor<DelayMode::reverseChaos> (bool, int, bool) noexcept;

/** The voice loop for a mode given at run time; anything but the five modes picks Normal's. */
inline VoiceFunction voiceFor (int mode, bool feedbackFilters, int distortionPlace, bool rampsMove) noexcept
{
    switch (mode)
    {
        case DelayMode::reverseForward: return voiceFor<DelayMode::reverseForward> (feedbackFilters, distortionPlace, rampsMove);
        case DelayMode::pureReverse:    return voiceFor<DelayMode::pureReverse> (feedbackFilters, distortionPlace, rampsMove);
        case DelayMode::chaos:          return voiceFor<DelayMode::chaos> (feedbackFilters, distortionPlace, rampsMove);
        case DelayMode::reverseChaos:   return voiceFor<DelayMode::reverseChaos> (feedbackFilters, distortionPlace, rampsMove);
        default:                        return voiceFor<DelayMode::normal> (feedbackFilters, distortionPlace, rampsMove);
    }
}
