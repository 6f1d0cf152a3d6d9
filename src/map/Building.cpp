/*
 * Plays a town building's door, tap and show animations and decides what a tap on it does. A tap
 * first passes the checks common to the keys, then splits: the opera toggles the theme-music show,
 * while the other buildings answer outside the show alone. GameManager tells whether the show runs
 * and the map scene starts and ends it, but its pulse and its timer are actions on the opera's
 * skeleton, so ending it means stopping those too.
 */
#include "map/Building.h"

#include "core/Common.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "map/MapHeart.h"
#include "map/P000.h"
#include "nodes/YKSkeletonAnimation.h"
#include "world/ModelSprite.h"

Building* Building::create(P000* scene, const std::string& key) { return eng::createInitialisedBy<Building>([&](Building* object) { return object->initWith(scene, key); }); }

void Building::playOpenAni() { playOnce("aniOpen"); }

void Building::playClosedAni() {
    YKSkeletonAnimation* sk = skeleton();
    if (!sk) return;
    sk->playAnimation("aniClose", false, 0);
    eng::skel::Animation* close = sk->getAnimation("aniClose");
    // The idle loop is queued with the closing's length as its delay; a skeleton without
    // "aniClose" gives 0.
    sk->addAnimation("aniIdle", true, 0, close ? close->duration : 0);
}

void Building::playStopOpera() {
    if (P000* map = getMapScene()) map->themeModeOver();
    // This also drops the pending show timer, so a show ended here is not counted.
    if (YKSkeletonAnimation* sk = skeleton()) sk->stopAllActions();
}

void Building::onBuildingClick(eng::Node*, YKTouchEvent* event) {
    if (!canClick() || GameManager::getInstance()->isBubbleTouched()) return;
    if (getKey() == kOperaKey) {
        onOperaClick();
        return;
    }
    GameManager* progress = GameManager::getInstance();
    if (progress->getThemeMode() || !isTouchInBox(event)) return;
    Common::sound().play("Building:" + getKey());
    playOnce("aniTap");
    if (getKey() != kWharfKey) return;
    GameEvent* wharf = progress->getWharfGameEvent();
    ModelSprite* townsperson = wharf ? P000::asModel(wharf->getModel()) : nullptr;
    ModelSprite* zelly = P000::zelly();
    if (!townsperson || !zelly || !getMapScene()) return;
    // Squares are compared, so no root is needed: 120 across and 160 up gives 14400 + 25600 =
    // 40000, which still counts.
    if (townsperson->getPosition().distanceSquared(zelly->getPosition()) <= kWharfReachSquared)
        getMapScene()->ckeckModelGameEvent(townsperson);
}

void Building::onOperaClick() {
    YKSkeletonAnimation* sk = skeleton();
    P000* map = getMapScene();
    if (!sk || !map) return;
    if (GameManager::getInstance()->getThemeMode()) {
        map->themeModeOver();
        sk->stopAllActions();
        return;
    }
    map->themeModeTime();
    sk->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(kOperaPulseSeconds, kOperaPulseScale),
                              eng::ScaleTo::create(kOperaPulseSeconds, 1.0f))));
    // The count is raised before showAchievement, which checks for completed achievements. The
    // closing stopAllActions is needed because the pulse repeats forever.
    sk->runAction(eng::Sequence::create(eng::DelayTime::create(kOperaShowSeconds), eng::CallFunc::create([sk, map] {
        GameManager::getInstance()->updateThemeMusicCount();
        if (MapHeart* heart = map->getMapHeart()) heart->showAchievement();
        map->themeModeOver();
        sk->stopAllActions();
    })));
}
