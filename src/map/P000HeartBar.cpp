// The town map's heart bar: made in the menu layer, and its part of the
// heads-up buttons going off and coming back.
#include "core/GameManager.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "map/MapHeart.h"
#include "map/P000.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKLayer.h"

namespace {
// A delivery's or the bird's heart starts this far above Zelly.
constexpr float kSingleHeartRise = 140;

eng::FiniteTimeAction* barMove(float dx) {
    return eng::EaseBackOut::create(eng::MoveBy::create(P000::kButtonMoveSeconds, eng::Vec2(dx, 0)));
}
} // namespace

void P000::initHeartLayer() {
    MapHeart* heart = MapHeart::create(this);
    if (!heart || !_menuLayer) {
        eng::logPrint(eng::LOG_DEBUG, "YKUtils", "%s: %s", "P000", "the town map has no heart bar");
        setMapHeart(nullptr);
        return;
    }
    setMapHeart(heart);
    _menuLayer->addChild(heart, kHeartBarZOrder);
    heart->setOnMinimapClick(whileAlive(&P000::onMiniMapCallback));
}

MapHeart* P000::getMapHeart() { return _mapHeart; }

void P000::showAchievement() {
    if (_mapHeart) _mapHeart->showAchievement();
}
void P000::setMapHeart(MapHeart* heart) { _mapHeart = heart; }

// --- the map objects' rewards ----------------------------------------------------------------------

void P000::showMapAchievement() { showAchievement(); }

void P000::refreshMapHeartCount() {
    if (_mapHeart) _mapHeart->updateHeartCount(true, 1);
}

void P000::giveHeartFrom(eng::Vec2 worldPoint) {
    if (!_mapHeart) {
        GameManager::getInstance()->addHeart(1);
        return;
    }
    _mapHeart->showMarlixBird(_mapHeart->convertToNodeSpace(worldPoint) + eng::Vec2(0, kSingleHeartRise));
}

void P000::showSceneCompleteHeart(int kind, eng::Vec2 position) {
    if (!_mapHeart || !_sceneJson) {
        // No bar to fly into: the heart is the player's all the same.
        GameManager::getInstance()->addHeart(1);
        return;
    }
    const eng::Vec2 world = _sceneJson->convertToWorldSpace(position);
    _mapHeart->showSceneComplete(kind, _mapHeart->convertToNodeSpace(world) + eng::Vec2(0, kSingleHeartRise));
}

void P000::heartBarOutScreen() {
    if (!_mapHeart) return;
    _mapHeart->stopShow();
    if (GameManager::getInstance()->getThemeMode()) _mapHeart->showMusicButton();
    _mapHeart->runAction(barMove(kButtonShift));
}

void P000::heartBarInScreen() {
    if (!_mapHeart) return;
    _mapHeart->hideMusicButton();
    _mapHeart->runAction(eng::Sequence::create(eng::DelayTime::create(kButtonInDelay), barMove(-kButtonShift)));
}
