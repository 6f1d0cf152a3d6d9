// The town map's buildings, townsfolk props and trees, made from the
// layout's placeholders.
#include "map/P000.h"

std::string P000::getKeyWithSprite(eng::Node*, bool) { return ""; }
void P000::initAiElement() { _phoneBooth = nullptr; }
void P000::initBuildingElement() {}
void P000::initTreeElement() {}
YKSkeletonAnimation* P000::treeSkeletonOf(int) { return nullptr; }

void P000::releaseObjectLists() {
    _aiList.clear();
    _buildingList.clear();
    _treeList.clear();
    _homeBuilding = nullptr;
    _operaBuilding = nullptr;
}
