/*
 * Compiles mode 2's voice loops in their own file by explicitly instantiating voiceFor<2>.
 */
#include "VoiceLoop.h"

template VoiceFunction voiceFor<2> (bool, int, bool) noexcept;
