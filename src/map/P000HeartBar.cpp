// The town map's heart bar: made in the menu layer, and its part of the
// heads-up buttons going off and coming back.
#include "map/P000.h"

void P000::initHeartLayer() {}
MapHeart* P000::getMapHeart() { return _mapHeart; }
void P000::setMapHeart(MapHeart* heart) { _mapHeart = heart; }
void P000::showAchievement() {}
void P000::heartBarOutScreen() {}
void P000::heartBarInScreen() {}
