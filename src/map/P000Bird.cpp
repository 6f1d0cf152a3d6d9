// The bird on the town map: it rests at one of six waypoints, flies on to the
// next when tapped (sometimes dropping a heart for the player), flies off the
// map from the sixth and leaves an egg behind; the tapped egg hatches a bird
// of a new colour that starts the route again. Every colour the bird wears is
// stored as collected.
//
// The bird belongs to the game progress (one per day), so between visits of
// the map on one day it keeps its waypoint (its node tag) and colour (its
// user tag). A bird that is away (tag 0) when the map is entered again is
// still away: its egg waits at the sixth waypoint to be tapped. A bird that
// had just hatched flies to the first waypoint.
//
// The egg hatches once per tap: its tap reaction loops until the fade has put
// it to rest, and only the first end of that reaction hatches.
#include <cstdio>
#include <string>

#include "core/GameManager.h"
#include "core/Common.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKTouchEvent.h"
#include "nodes/YKUtils.h"
#include "world/ModelSprite.h"

namespace {
const char* const kTag = "YKUtils";

YKSkeletonAnimation* bird() { return GameManager::getInstance()->getMarlixBird(); }

std::string skinOf(int colour) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d", colour + 1);
    return name;
}

// Whether the town lets the bird and the egg be tapped now.
bool townTakesBirdTaps() {
    GameManager* progress = GameManager::getInstance();
    return !progress->getThemeMode() && progress->getIsSleep() == 0 && progress->getIsCall() == 0;
}

bool touchInBox(YKSkeletonAnimation* skeleton, YKTouchEvent* event) {
    if (!skeleton || !event || !event->touch) return false;
    return Base::isClickInSkeleton(skeleton, skeleton->convertTouchToNodeSpace(event->touch), "box");
}

float flightSeconds(const eng::Vec2& from, const eng::Vec2& to) { return from.distance(to) / P000::kBirdSpeed; }
} // namespace

// --- set-up ------------------------------------------------------------------------------------------

void P000::initMarlixBird(bool newDay) {
    _isBirdFlightAsked = false;
    _eggState = EggState::Resting;
    _leavingBird = nullptr;
    _egg = nullptr;
    if (!_sceneJson) return;
    eng::Vec2 routeEnd(0, 0);
    if (!getWaypoint(kBirdRouteEnd, routeEnd))
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "initMarlixBird", "the layout has no last waypoint");

    YKSkeletonAnimation* marlix = bird();
    bool away = false;
    bool hatched = false;
    if (marlix) {
        if (newDay) {
            marlix->setTag(1);
            marlix->setVisible(true);
        }
        const int waypoint = marlix->getTag();
        eng::Vec2 place = marlix->getPosition();
        if (waypoint >= 1 && waypoint <= kBirdRouteEnd) {
            getWaypoint(waypoint, place);
        } else {
            // Away, or just hatched: the bird is at the end of the route.
            away = !marlix->isVisible();
            hatched = !away;
            place = routeEnd;
            marlix->setTag(0);
        }
        marlix->stopActionByTag(kBirdFlightActionTag);
        marlix->setPosition(place);
        addCharacterToLayout(marlix);
        setZOrderWithMap(marlix);
        marlix->setTouchPriority(kBirdTouchPriority);
        marlix->setClickAble(true);
        marlix->noClickMoveEffect();
        marlix->setOnClick(whileAlive(&P000::onBirdClick));
        std::weak_ptr<P000*> alive = _alive;
        marlix->setCompleteListener([alive](int track, int loopCount) {
            if (std::shared_ptr<P000*> map = alive.lock()) (*map)->onBirdComplete(track, loopCount);
        });
        if (away) {
            marlix->playAnimation("aniWait", true);
        } else if (hatched) {
            setBirdDirection();
            marlix->playAnimation("aniTap", false);
        } else {
            marlix->playAnimation("aniIdle", false);
        }
    }

    _leavingBird = YKSkeletonAnimation::createWithFile(kBirdJson, kBirdAtlas, 1);
    if (_leavingBird) {
        _leavingBird->setPosition(routeEnd);
        _leavingBird->setScaleX(-1);
        _leavingBird->saveCurrentPosition();
        _sceneJson->addChild(_leavingBird, mapDepthOf(routeEnd.y));
        _leavingBird->setVisible(false);
    }

    randomBirdColor(false);

    _egg = YKSkeletonAnimation::createWithFile(kEggJson, kEggAtlas, 1);
    if (_egg) {
        _egg->setPosition(routeEnd);
        _sceneJson->addChild(_egg, mapDepthOf(routeEnd.y));
        _egg->saveCurrentPosition();
        _egg->setTouchPriority(kBirdTouchPriority);
        _egg->setClickAble(true);
        _egg->noClickMoveEffect();
        _egg->setOnClick(whileAlive(&P000::onEggClick));
        std::weak_ptr<P000*> alive = _alive;
        _egg->setCompleteListener([alive](int track, int loopCount) {
            if (std::shared_ptr<P000*> map = alive.lock()) (*map)->onEggComplete(track, loopCount);
        });
        if (away) {
            // The bird left on an earlier visit: its egg still waits.
            _egg->setVisible(true);
            _egg->playAnimation("aniIdle", true);
            _eggState = EggState::Waiting;
        } else {
            _egg->playAnimation("aniWait", true);
            _egg->setVisible(false);
        }
    }
    _isBirdFlightAsked = hatched;
}

bool P000::getWaypoint(int n, eng::Vec2& point) const {
    if (!_sceneJson) return false;
    char name[16];
    std::snprintf(name, sizeof name, "waypoint_%02d", n);
    auto* waypoint = dynamic_cast<YKLayer*>(_sceneJson->getSubNode(name));
    if (!waypoint) return false;
    point = waypoint->getPositionInNode(_sceneJson);
    return true;
}

// --- colour -------------------------------------------------------------------------------------------

void P000::randomBirdColor(bool random) {
    GameManager* progress = GameManager::getInstance();
    YKSkeletonAnimation* marlix = bird();
    int colour = 0;
    if (random) {
        const int current = marlix ? static_cast<int>(marlix->getUserTag()) : -1;
        colour = YKUtils::randomInt(GameManager::kBirdColors);
        // Any colour but the current one; a bound keeps a degenerate generator
        // from drawing for ever.
        for (int tries = 0; colour == current && tries < 64; ++tries)
            colour = YKUtils::randomInt(GameManager::kBirdColors);
        if (colour == current) colour = (current + 1) % GameManager::kBirdColors;
    } else {
        colour = progress->getMarlixBirdLastColor();
        if (colour < 0 || colour >= GameManager::kBirdColors) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "randomBirdColor", "stored colour out of range", colour);
            colour = 0;
        }
    }
    const std::string skin = skinOf(colour);
    for (YKSkeletonAnimation* skeleton : {marlix, _leavingBird}) {
        if (!skeleton) continue;
        skeleton->setSkin(skin);
        skeleton->setSlotsToSetupPose();
    }
    if (marlix) marlix->setUserTag(static_cast<float>(colour));
    progress->updateMarlixBirdColor(colour);
    progress->setMarlixBirdLastColor(colour);
    showMapAchievement();
}

void P000::setBirdDirection() {
    YKSkeletonAnimation* marlix = bird();
    if (!marlix) return;
    eng::Vec2 next;
    if (!getWaypoint(marlix->getTag() + 1, next)) return;
    marlix->setScaleX(marlix->getPositionX() < next.x ? -1.0f : 1.0f);
}

// --- taps ----------------------------------------------------------------------------------------------

void P000::onBirdClick(eng::Node*, YKTouchEvent* event) {
    if (!YKUtils::canClick("marlixbird", 150)) return;
    YKSkeletonAnimation* marlix = bird();
    if (!marlix || !townTakesBirdTaps() || !touchInBox(marlix, event) || _isBirdFlightAsked) return;
    playParticle(marlix, kBirdParticle, eng::Vec2(0, 0));
    _isBirdFlightAsked = true;  // the flight starts when the current animation ends
}

void P000::onEggClick(eng::Node*, YKTouchEvent* event) {
    if (!YKUtils::canClick("marlixegg", 150)) return;
    if (!_egg || _eggState != EggState::Waiting || !townTakesBirdTaps() || !touchInBox(_egg, event)) return;
    _eggState = EggState::Tapped;
    _egg->playAnimation("aniTap", true);
    Common::sound().play(kEggSound);
}

// --- the bird's animations --------------------------------------------------------------------------------

void P000::onBirdComplete(int track, int) {
    YKSkeletonAnimation* marlix = bird();
    if (!marlix) return;
    const std::string name = marlix->getAnimationName(track);
    if (YKUtils::startWith(name.c_str(), "aniIdle")) {
        if (_isBirdFlightAsked) {
            marlix->playAnimation("aniTap", false);
            return;
        }
        static const char* const kRests[] = {"aniIdle", "aniIdle2", "aniIdle3"};
        marlix->playAnimation(kRests[YKUtils::randomInt(3)], false);
    } else if (name == "aniTap") {
        marlix->setLocalZOrder(kFlyingBirdZOrder);
        flyToNextWay(marlix->getTag() + 1);
    } else if (name == "aniFly") {
        if (_isBirdFlightAsked) {
            marlix->playAnimation("aniFly", false);
            return;
        }
        setZOrderWithMap(marlix);
        marlix->playAnimation("aniLand", false);
    } else if (name == "aniLand") {
        setBirdDirection();
        marlix->playAnimation("aniIdle", false);
    }
}

void P000::flyToNextWay(int n) {
    YKSkeletonAnimation* marlix = bird();
    if (!marlix) return;
    std::weak_ptr<P000*> alive = _alive;
    if (n >= 1 && n <= kBirdRouteEnd) {
        marlix->setTag(n);
        marlix->playAnimation("aniFly", false);
        eng::Vec2 to = marlix->getPosition();
        if (!getWaypoint(n, to))
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "flyToNextWay", "no waypoint", n);
        eng::Action* flight = eng::Sequence::create(
            eng::MoveTo::create(flightSeconds(marlix->getPosition(), to), to), eng::CallFunc::create([alive] {
                if (std::shared_ptr<P000*> map = alive.lock()) (*map)->_isBirdFlightAsked = false;
            }));
        flight->setTag(kBirdFlightActionTag);
        marlix->runAction(flight);
        if (n != 1) randomGetHeartWithBird();
        return;
    }
    if (n != kBirdOffMap) return;

    // Off the map: the bird waits unseen while a second bird crosses to the
    // point off the map, and the egg is left at the end of the route.
    _isBirdFlightAsked = false;
    marlix->setTag(0);
    marlix->setVisible(false);
    marlix->playAnimation("aniWait", true);
    if (_leavingBird) {
        eng::Vec2 away = _leavingBird->getSavedPosition();
        getWaypoint(kBirdOffMap, away);
        YKSkeletonAnimation* leaving = _leavingBird;
        leaving->setVisible(true);
        leaving->playAnimation("aniFly", true);
        leaving->runAction(eng::Sequence::create(
            eng::MoveTo::create(flightSeconds(marlix->getPosition(), away), away), eng::Hide::create(),
            eng::Place::create(leaving->getSavedPosition()),
            eng::CallFunc::create([leaving] { leaving->playAnimation("aniWait", true); })));
    }
    if (_egg) {
        YKSkeletonAnimation* egg = _egg;
        _eggState = EggState::Waiting;
        egg->setVisible(true);
        egg->runAction(eng::Sequence::create(eng::DelayTime::create(kEggWaitSeconds), eng::CallFunc::create([egg] {
            egg->playAnimation("aniIdle", true);
        })));
    }
}

void P000::randomGetHeartWithBird() {
    if (YKUtils::randomInt(4) != 0) return;
    ModelSprite* z = zelly();
    if (!z || !z->getParent()) return;
    giveHeartFrom(z->getParent()->convertToWorldSpace(z->getPosition()));
}

// --- the egg ----------------------------------------------------------------------------------------------------

void P000::onEggComplete(int track, int) {
    if (!_egg || _egg->getAnimationName(track) != "aniTap" || _eggState != EggState::Tapped) return;
    _eggState = EggState::Hatching;
    YKSkeletonAnimation* egg = _egg;
    std::weak_ptr<P000*> alive = _alive;
    egg->runAction(eng::Sequence::create(eng::FadeOut::create(kEggFadeSeconds), eng::Hide::create(),
                                         eng::FadeIn::create(0), eng::CallFunc::create([egg, alive] {
                                             egg->playAnimation("aniWait", true);
                                             if (std::shared_ptr<P000*> map = alive.lock())
                                                 (*map)->_eggState = EggState::Resting;
                                         })));

    randomBirdColor(true);
    YKSkeletonAnimation* marlix = bird();
    if (!marlix) return;
    marlix->setVisible(true);
    setBirdDirection();
    marlix->playAnimation("aniTap", false);
    _isBirdFlightAsked = true;  // the end of the reaction starts the flight to waypoint 1
}
