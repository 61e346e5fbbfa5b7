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
