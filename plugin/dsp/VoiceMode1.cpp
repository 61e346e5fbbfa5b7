/*
 * Compiles mode 1's voice loops in their own file by explicitly instantiating voiceFor<1>.
 */
#include "VoiceLoop.h"

template VoiceFunction voiceFor<1> (bool, int, bool) noexcept;
