// The town map's camera and depth order.
//
// The camera is the layout's position inside the map container. It moves
// only while Zelly walks (her walking action runs) or when forced: while her
// screen point stays in the dead zone (x from 45 % to 55 % of the visible
// width, both ends included; y from 40 % to 50 % of the visible height, the
// upper end excluded) that point becomes the anchor and nothing scrolls;
// once she leaves it the layout follows so that she stays at the anchor,
// clamped so that the map's edges never come into view. The anchor is kept
// as the saved position of Zelly's map character.
#include <algorithm>

#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

void P000::setViewPoint(bool force) {
    ModelSprite* z = zelly();
    if (!z || !_sceneJson || !_mapContainer) return;
    if (!force && !z->getActionByTag(kModelWalkActionTag)) return;

    const eng::Vec2 c = z->getPosition();
    eng::Vec2 anchor = z->getSavedPosition();
    eng::Size mapSize = _sceneJson->getContentSize();
    if (eng::TMXTiledMap* tmx = TiledMapHelper::getInstance()->getTmxMap()) mapSize = tmx->getContentSize();
    const eng::Size& v = _visibleSize;
    const eng::Vec2 screen = _sceneJson->convertToWorldSpace(c) - _visibleOrigin;

    if (screen.x >= 0.45f * v.width && screen.x <= 0.55f * v.width && screen.y >= 0.40f * v.height &&
        screen.y < 0.50f * v.height) {
        z->setSavedPosition(screen);
        return;
    }
    const float cx = std::min(std::max(c.x, anchor.x), mapSize.width - (v.width - anchor.x));
    const float cy = std::min(std::max(c.y, anchor.y), mapSize.height - (v.height - anchor.y));
    const eng::Vec2 old = _sceneJson->getPosition();
    const eng::Vec2 next(anchor.x - cx, anchor.y - cy);

    GameManager* progress = GameManager::getInstance();
    // The marker stays under the finger while the map scrolls beneath it.
    if (_isWalking && !_isGoingToSceneEvent && progress->getIsSleep() == 0 && progress->getIsCall() == 0 &&
        _walkMarker)
        _walkMarker->setPosition(_walkMarker->getPosition() + (old - next));
    _sceneJson->setPosition(next);
}

void P000::dynamicSetZOrder() {
    GameManager* progress = GameManager::getInstance();
    if (progress->getIsSleep() == 0)
        if (MapCharacter* z = progress->getModelZelly()) setZOrderWithMap(z->characterNode());
    for (GameEvent* event : progress->getGameEventList())
        if (MapCharacter* m = event ? event->getModel() : nullptr) setZOrderWithMap(m->characterNode());
    for (MapCharacter* m : progress->getPatrolNpcList())
        if (m) setZOrderWithMap(m->characterNode());
}

int P000::mapDepthOf(float y) const {
    const float height = TiledMapHelper::getInstance()->getMapSize().height;
    return static_cast<int>(height - y + 100);
}

void P000::setZOrderWithMap(eng::Node* node) {
    if (!node) return;
    const int depth = mapDepthOf(node->getPositionY());
    if (node->getLocalZOrder() != depth) node->setLocalZOrder(depth);
}
