// Mode 3's twelve loops: the reverse lines heard directly and fed into the main lines. Each mode's
// loops build in a file of their own (see ForwardVoices.cpp).
#include "VoiceLoop.h"

template VoiceFunction voiceFor<DelayMode::pureReverse> (bool, int, bool) noexcept;
