// Stand-in for the sound layer's effect control, so that the node library links
// and runs on its own. The sound playback module replaces this file with the
// real functions (delete this file when adding them).
#include "nodes/YKUtils.h"

void YKUtils::stopEffect(unsigned int) {}
