// The steps of the town map's pieces that are not built yet: the minimap.
// Each stays empty until its piece lands in a topic file of its own.
#include "map/P000.h"

void P000::onMiniMapCallback(eng::Node*, YKTouchEvent*) {}
