// Mode 4's twelve loops: the forward echo with the chaos offset wandering the read positions. Each
// mode's loops build in a file of their own (see ForwardVoices.cpp).
#include "VoiceLoop.h"

template VoiceFunction voiceFor<DelayMode::chaos> (bool, int, bool) noexcept;
