// Mode 5's twelve loops: the reverse lines as in mode 3, with the chaos offset as in mode 4. Each
// mode's loops build in a file of their own (see ForwardVoices.cpp).
#include "VoiceLoop.h"

template VoiceFunction voiceFor<DelayMode::reverseChaos> (bool, int, bool) noexcept;
