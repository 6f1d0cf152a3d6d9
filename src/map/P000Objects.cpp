// The town map's buildings, townsfolk props and trees, made from the
// layout's placeholders: every child of "aiLayer", "buildingLayer" and
// "treeLayer", in layout order, moves onto the map layout where it stands,
// gets its map depth and is replaced by the object of its key. A placeholder
// whose object cannot be made (no usable key, no skeleton) stays as it is,
// logged, and the others are made.
#include <cstdio>
#include <string>

#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "layout/YKLayerJson1x.h"
#include "map/Ai.h"
#include "map/Building.h"
#include "map/P000.h"
#include "map/Tree.h"
#include "nodes/YKSkeletonAnimation.h"

namespace {
const char* const kTag = "YKUtils";

template <typename Object>
void releaseAll(std::vector<Object*>& list) {
    for (Object* object : list) object->release();
    list.clear();
}
} // namespace

std::string P000::getKeyWithSprite(eng::Node* placeholder, bool withTag) {
    if (!placeholder || !_sceneJson) return "";
    const char* name = _sceneJson->getSubKeyByNode(placeholder);
    if (!name) return "";
    const std::string text = name;
    const size_t mark = text.find('_');
    if (mark == std::string::npos || mark == 0) return "";
    std::string key = text.substr(mark + 1);
    if (!withTag) return key;
    key = key.size() > 2 ? key.substr(0, key.size() - 2) : "";
    if (key.empty()) return "";
    if (placeholder->getTag() != 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%02d", placeholder->getTag());
        key += digits;
    }
    return key;
}

template <typename Object, typename Make>
void P000::initObjectList(const char* layerName, bool withTag, std::vector<Object*>& list, Make make) {
    releaseAll(list);
    eng::Node* layer = _sceneJson ? _sceneJson->getSubNode(layerName) : nullptr;
    if (!layer) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", layerName, "no such layer in the map layout");
        return;
    }
    // A copy of the list, each child held while it changes parent.
    const eng::Vector<eng::Node*> placeholders = layer->getChildren();
    for (eng::Node* placeholder : placeholders) {
        layerChange(placeholder, _sceneJson);
        setZOrderWithMap(placeholder);
        const char* name = _sceneJson->getSubKeyByNode(placeholder);
        const std::string key = getKeyWithSprite(placeholder, withTag);
        Object* object = name ? make(key) : nullptr;
        if (!object) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %s", layerName, "placeholder left in place:",
                          name ? name : "(unnamed)");
            continue;
        }
        _sceneJson->replaceSubNode(name, object, true);
        object->retain();
        list.push_back(object);
    }
}

void P000::initAiElement() {
    // No call goes on from an earlier visit: Zelly's touches are hers again.
    _phoneBooth = nullptr;
    GameManager::getInstance()->setIsCall(0);
    initObjectList("aiLayer", true, _aiList, [this](const std::string& key) { return Ai::create(this, key); });
}

void P000::initBuildingElement() {
    _homeBuilding = nullptr;
    _operaBuilding = nullptr;
    initObjectList("buildingLayer", false, _buildingList,
                   [this](const std::string& key) { return Building::create(this, key); });
    for (Building* building : _buildingList) {
        if (building->getKey() == Building::kHomeKey) _homeBuilding = building;
        if (building->getKey() == Building::kOperaKey) _operaBuilding = building;
    }
}

void P000::initTreeElement() {
    initObjectList("treeLayer", true, _treeList, [this](const std::string& key) { return Tree::create(this, key); });
}

YKSkeletonAnimation* P000::treeSkeletonOf(int n) {
    if (n < 1 || n > static_cast<int>(_treeList.size())) return nullptr;
    return _treeList[static_cast<size_t>(n - 1)]->getSkTree();
}

void P000::releaseObjectLists() {
    releaseAll(_aiList);
    releaseAll(_buildingList);
    releaseAll(_treeList);
    _homeBuilding = nullptr;
    _operaBuilding = nullptr;
    _phoneBooth = nullptr;
}
