// Mode 2's twelve loops: the main lines' echo with the reverse lines' output mixed into it before
// the feedback filters. Each mode's loops build in a file of their own (see ForwardVoices.cpp).
#include "VoiceLoop.h"

template VoiceFunction voiceFor<DelayMode::reverseForward> (bool, int, bool) noexcept;
