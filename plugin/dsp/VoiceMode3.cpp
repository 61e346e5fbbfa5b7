/*
 * Compiles mode 3's voice loops in their own file by explicitly instantiating voiceFor<3>.
 */
#include "VoiceLoop.h"

template VoiceFunction voiceFor<3> (bool, int, bool) noexcept;
