// The town map's crossings: the two road blocks before the railway and the
// two bridges, made from their layout layers in crossing order.
#include <cstdio>

#include "engine/base/Log.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "map/Phy.h"

namespace {

std::string phyLayerName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "phy_%02d", number);
    return name;
}

} // namespace

void P000::initPhyElement() {
    for (Phy* phy : _phyList) phy->release();
    _phyList.clear();
    YKLayerJson1x* layout = getSceneJson();
    if (!layout) return;
    Phy* first = nullptr;
    for (int number = 1; number <= Phy::kCount; ++number) {
        const std::string layerName = phyLayerName(number);
        eng::Node* layer = layout->getSubNode(layerName.c_str());
        if (!layer) {
            eng::logPrint(eng::LOG_DEBUG, "YKUtils", "%s: %s", layerName.c_str(), "crossing layer missing");
            continue;
        }
        Phy* phy = Phy::create(this, layout, Phy::skeletonNameOf(number), number);
        if (!phy) continue;
        // The parts stand on the map and sort with the characters.
        const eng::Vector<eng::Node*> parts = layer->getChildren();
        for (eng::Node* part : parts) {
            layerChange(part, layout);
            setZOrderWithMap(part);
            if (const char* key = layout->getSubKeyByNode(part)) phy->addSubPhy(key);
        }
        phy->loadCrossState();
        layerChange(layer, layout);
        setZOrderWithMap(layer);
        layout->replaceSubNode(layerName.c_str(), phy, true);
        if (number == 1) first = phy;
        if (number == 2 && first) {
            first->setTeam(phy);
            phy->setTeam(first);
        }
        phy->retain();
        _phyList.push_back(phy);
    }
}

Phy* P000::getPhy(int number) const {
    for (Phy* phy : _phyList)
        if (phy->getNumber() == number) return phy;
    return nullptr;
}
