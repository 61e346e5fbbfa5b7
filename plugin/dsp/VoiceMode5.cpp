/*
 * Compiles mode 5's voice loops in their own file by explicitly instantiating voiceFor<5>.
 */
#include "VoiceLoop.h"

template VoiceFunction voiceFor<5> (bool, int, bool) noexcept;
