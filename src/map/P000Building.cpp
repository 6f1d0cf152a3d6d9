// The town map's nine building plots, made from their placeholders with the
// stored building list.
#include <cstdio>

#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "layout/YKLayerJson1x.h"
#include "map/Build.h"
#include "map/P000.h"
#include "map/Phy.h"

// Drops the references held from an earlier run, then puts a plot in the layout for each place
// from 1 to Build::kPlots. A place with no placeholder or no plot is skipped, so an index in
// _buildList need not be place - 1; getBuild searches by place instead.
void P000::initBuildFeildElement() {
    for (Build* plot : _buildList) plot->release();
    _buildList.clear();
    YKLayerJson1x* layout = getSceneJson();
    if (!layout) return;
    const std::vector<int> stored = GameManager::getInstance()->getBuildList();
    for (int place = 1; place <= Build::kPlots; ++place) {
        char name[32];
        std::snprintf(name, sizeof name, "buildFeild_%02d", place);
        eng::Node* placeholder = layout->getSubNode(name);
        if (!placeholder) {
            eng::logPrint(eng::LOG_DEBUG, "YKUtils", "%s: %s", name, "building plot missing");
            continue;
        }
        layerChange(placeholder, layout);
        setZOrderWithMap(placeholder);
        // Places count from 1 but the stored list from 0: place 3 reads stored[2], or gets 0 when
        // only two entries are stored.
        const int buildingId = static_cast<size_t>(place - 1) < stored.size() ? stored[place - 1] : 0;
        Build* plot = Build::create(this, place, buildingId);
        if (!plot) continue;
        layout->replaceSubNode(name, plot, true);
        // _buildList holds raw pointers, so each plot needs this reference of its own;
        // releaseSiteLists or the next rebuild gives it back.
        plot->retain();
        _buildList.push_back(plot);
    }
}

Build* P000::getBuild(int place) {
    for (Build* plot : _buildList)
        if (plot->getPlace() == place) return plot;
    return nullptr;
}

// Null means either no plot at place n or one whose isBuild() is false.
YKSkeletonAnimation* P000::plotBuildingSkeletonOf(int n) {
    Build* plot = getBuild(n);
    return plot && plot->isBuild() ? plot->getBuild() : nullptr;
}

// Gives back the references taken in initPhyElement and initBuildFeildElement. Clearing the lists
// keeps a second call from releasing twice.
void P000::releaseSiteLists() {
    for (Phy* phy : _phyList) phy->release();
    _phyList.clear();
    for (Build* plot : _buildList) plot->release();
    _buildList.clear();
}
