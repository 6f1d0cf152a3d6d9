// The steps of the town map's pieces that are not built yet: crossings and
// the train and ships, construction sites, scene events, the bird,
// achievements and the theme-music show. Each stays empty until
// its piece lands in a topic file of its own.
#include "map/P000.h"

void P000::initPhyElement() {}
void P000::initBuildFeildElement() {}
void P000::initAchievementLayer() {}
void P000::initMarlixBird(bool) {}
void P000::initSceneEvent() {}
void P000::initSceneEventTips(YKLayer*) {}
void P000::checkSceneEvent() {}
void P000::checkAddShipEvent(float) {}
void P000::checkAddTrainEvent() {}
void P000::throwBag() {}
void P000::themeModeTime() {}
void P000::themeModeOver() {}
Build* P000::getBuild(int) { return nullptr; }
YKSkeletonAnimation* P000::plotBuildingSkeletonOf(int) { return nullptr; }

void P000::releaseSiteLists() {
    _phyList.clear();
    _buildList.clear();
}
