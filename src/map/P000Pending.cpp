// The steps of the town map's pieces that are not built yet: the bird,
// achievements and the theme-music show. Each stays empty until
// its piece lands in a topic file of its own.
#include "map/P000.h"

void P000::initAchievementLayer() {}
void P000::initMarlixBird(bool) {}
void P000::themeModeTime() {}
void P000::themeModeOver() {}

