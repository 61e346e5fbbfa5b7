// Mode 1's twelve loops: the echo from the main lines alone. Each mode's loops build in a file of their
// own, so that the five build side by side and a change to one mode rebuilds only its file.
#include "VoiceLoop.h"

template VoiceFunction voiceFor<DelayMode::normal> (bool, int, bool) noexcept;
