/*
 * Compiles mode 4's voice loops in their own file by explicitly instantiating voiceFor<4>.
 */
#include "VoiceLoop.h"

template VoiceFunction voiceFor<4> (bool, int, bool) noexcept;
