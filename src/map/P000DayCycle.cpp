// The day on the town map: waking up, the return from a game, Zelly's house
// with its two bubbles, going home, the new-day question and the sleep hints.
//
// Home points of the tile map: 0 the door, 1 in front of it, 2 inside, 3
// where she steps out to. A new day: the door opens and she walks from point
// 2 to point 3 while the camera settles (every touch on the map is swallowed
// for the first 2.3 s). Going home: she walks to point 1 (at once into the
// house when she already stands on the tile of point 0, 1 or 3), then into
// the door at point 2, and the scene changes: to the wardrobe when she went
// to change clothes, otherwise to a new day on the map.
//
// Going home always ends. A walk to point 1 that finds no way, or that ends
// elsewhere (the marker's tile moved to the nearest walkable one), takes her
// in from where she stands: she is beside her door whenever she is sent home.
// A scene change that does not start brings her back out, awake, with the
// heads-up buttons back.
//
// Back from the wardrobe the day counts as before: no townsperson is
// disappointed and the run of all-done days is neither broken nor counted
// again; only a game abandoned before its end breaks it.
#include <cmath>

#include "config/MessageTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P006.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "layout/YKLayerJson1x.h"
#include "map/Building.h"
#include "map/MapHeart.h"
#include "map/P000.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKUtils.h"
#include "world/ModelSprite.h"
#include "world/ThoughtBubble.h"
#include "world/TiledMapHelper.h"

namespace {
const char* const kTag = "YKUtils";

constexpr float kWakeUpMaskSeconds = 2.3f;
const eng::Vec2 kWakeUpCameraOffset(100, 25);
constexpr float kWakeUpDoorSeconds = 0.5f;
constexpr float kWakeUpFadeDelay = 0.2f;
constexpr float kWakeUpFadeSeconds = 0.3f;
constexpr float kWalkPointsPerSecond = 100;
constexpr float kHeartRise = 80;
constexpr float kUnhappyBurstDelay = 0.8f;
const eng::Vec2 kClothBubbleOffset(-90, 90);
const eng::Vec2 kSleepBubbleOffset(90, 90);
constexpr const char* kClothPicture = "game/p000_map/icon/cloth.png";
constexpr const char* kSleepPicture = "game/p000_map/icon/sleep.png";
// Going in: the door's times.
constexpr float kDoorWait = 0.2f;
constexpr float kDoorOpenSeconds = 0.5f;
// The sleep hint: wait, show, hide, again.
constexpr float kSleepHintDelay = 2;
constexpr float kSleepHintShown = 6;
constexpr float kSleepHintPause = 12;
// The sleep hint's chain runs on the layout under this tag: one chain at a time.
constexpr int kSleepHintActionTag = 20501;
const char* const kWaves[] = {"Wave01", "Wave02", "Wave03"};

GameManager* progress() { return GameManager::getInstance(); }
eng::Vec2 homePoint(int n) { return TiledMapHelper::getInstance()->getZellyHomePoint(n); }
eng::Vec2 tileOf(const eng::Vec2& position) { return TiledMapHelper::getInstance()->tileCoordForPosition(position); }
bool eventsLeft() { return !progress()->getGameEventList().empty(); }
// Zelly's own thought bubble, when she has one.
ThoughtBubble* zellyBubble() {
    ModelSprite* z = P000::zelly();
    return z ? z->getThoughtBubble() : nullptr;
}
// Her sleep hints and chatter keep quiet during the show, going home and a call.
bool sleepHintsQuiet() {
    return progress()->getThemeMode() || progress()->getIsSleep() != 0 || progress()->getIsCall() != 0;
}
} // namespace

// --- entry animations ----------------------------------------------------------------------------

void P000::wakeUpAni() {
    if (_sceneJson) {
        if (YKLayer* mask = YKLayer::create()) {
            mask->setName("maskLayer1");
            mask->setContentSize(TiledMapHelper::getInstance()->getMapSize());
            mask->setPosition(eng::Vec2(0, 0));
            mask->setClickAble(true);
            _sceneJson->addChild(mask, kWakeUpMaskZOrder);
            mask->runAction(eng::Sequence::create(eng::DelayTime::create(kWakeUpMaskSeconds), eng::RemoveSelf::create()));
        }
    }
    if (_mapContainer) {
        const eng::Vec2 rest = _mapContainer->getSavedPosition();
        _mapContainer->setPosition(rest + kWakeUpCameraOffset);
        _mapContainer->runAction(eng::MoveTo::create(kWakeUpMaskSeconds, rest));
    }

    ModelSprite* z = zelly();
    if (!z) return;
    const eng::Vec2 inside = homePoint(2);
    const eng::Vec2 outside = homePoint(3);
    const float t = inside.distance(outside) / kWalkPointsPerSecond + 0.5f;
    z->setPosition(inside);
    if (YKSkeletonAnimation* skeleton = z->getModelSkeleton()) {
        const float rest = skeleton->getSavedScale();
        skeleton->setScale(rest * 0.5f);
        skeleton->setOpacity(0);
        skeleton->runAction(eng::Sequence::create(eng::DelayTime::create(kWakeUpFadeDelay),
                                                  eng::FadeIn::create(kWakeUpFadeSeconds), eng::ScaleTo::create(t, rest)));
    }
    z->playSkeletonAniWalk();
    z->runAction(eng::Sequence::create(eng::CallFunc::create([this] {
                                           if (_homeBuilding) _homeBuilding->playOpenAni();
                                       }),
                                       eng::DelayTime::create(kWakeUpDoorSeconds), eng::MoveTo::create(t, outside),
                                       eng::CallFunc::create([this] { wakeUpEnd(); })));
}

void P000::wakeUpEnd() {
    if (_homeBuilding) _homeBuilding->playClosedAni();
    ModelSprite* z = zelly();
    if (z) z->playSkeletonAniIdle();
    Common::sound().play(progress()->getJumpType() == kJumpTypeStart ? "Zelly:home" : "Zelly:wake");
    startZellyTips(true);
    if (_mapHeart) _mapHeart->showAchievement();
    playWaves();
}

void P000::playWaves() {
    if (!_sceneJson) return;
    for (const char* wave : kWaves) _sceneJson->playAnimation(wave, false, false);
}

void P000::gameCompleteAni() {
    GameManager* game = progress();
    const bool fromWardrobe = game->getCurrentGameNumber() == kGameNumberCloth;
    if (fromWardrobe) {
        // The day's all-done state was settled before she went to change.
        _isDayCountPending = false;
        game->setCurrentGameNumber(kGameNumberNone);
    }
    zellySleepTips();

    const int hearts = game->getGameEventCompleteHeartCount();
    if (hearts >= 1 && hearts <= MapHeart::kMaxGameHearts) {
        ModelSprite* helped = asModel(game->getNewPatrolNpc());
        ModelSprite* z = zelly();
        // The hearts start above the helped townsperson (above Zelly when he
        // is not on the map); they are the player's either way.
        eng::Node* from = helped ? static_cast<eng::Node*>(helped) : static_cast<eng::Node*>(z);
        if (_mapHeart && from && from->getParent()) {
            const eng::Vec2 world = from->getParent()->convertToWorldSpace(from->getPosition());
            _mapHeart->showGameComplete(hearts, _mapHeart->convertToNodeSpace(world) + eng::Vec2(0, kHeartRise));
        } else {
            game->addHeart(hearts);
            if (_mapHeart) _mapHeart->updateHeartCount(true, 1);
        }
        if (helped) helped->playSkeletonAniHappy();
        if (z) z->playSkeletonAniHappy();
        game->setGameEventCompleteHeartCount(0);
        game->setCurrentModelNo(-1);
    } else {
        if (hearts != 0) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "gameCompleteAni", "no reward of hearts", hearts);
            game->setGameEventCompleteHeartCount(0);
        }
        if (!fromWardrobe) {
            if (ModelSprite* left = asModel(game->getNewPatrolNpc())) {
                left->playSkeletonAniUnhappy();
                playSmallStepFinishAni(left, kUnhappyBurstDelay);
            }
            resetAllComplete();
        }
    }
    startZellyTips(true);
    if (_mapHeart) _mapHeart->showAchievement();
    playWaves();
}

// --- Zelly's house ---------------------------------------------------------------------------------

void P000::initZellyHome() {
    auto makeBubble = [this](const char* picture, eng::Vec2 offset, bool flipped, void (P000::*onTap)()) {
        ThoughtBubble* bubble = ThoughtBubble::create();
        if (!bubble) return bubble;
        if (YKSkeletonAnimation* skeleton = bubble->getBubble()) skeleton->defaultClickMoveEffect();
        bubble->setToughtContent(picture);
        bubble->setPosition(homePoint(0) + offset);
        if (flipped) bubble->setFlipX();
        bubble->setOnBubbleClick([this, onTap](eng::Node*, YKTouchEvent*) { (this->*onTap)(); });
        if (_sceneJson) _sceneJson->addChild(bubble, kHouseBubbleZOrder);
        return bubble;
    };
    _clothBubble = makeBubble(kClothPicture, kClothBubbleOffset, true, &P000::onClothBubbleClick);
    _sleepBubble = makeBubble(kSleepPicture, kSleepBubbleOffset, false, &P000::onSleepBubbleClick);

    _isNewDayAsked = false;
    _isNearHome = true;
    progress()->setIsSleep(0);
    _goHomePhase = 0;
    _isDayCountPending = true;
}

void P000::closeToHome() {
    ModelSprite* z = zelly();
    if (!z) return;
    GameManager* game = progress();
    const bool near = isZellyNearPoint(homePoint(0), false);
    if (!near && _isNearHome) {
        _isNearHome = false;
        if (_clothBubble) _clothBubble->hide();
        if (_sleepBubble) _sleepBubble->hide();
    } else if (near && !_isNearHome) {
        _isNearHome = true;
        const bool awake = game->getIsSleep() == 0;
        if (!_isNewDayAsked && awake && _clothBubble) _clothBubble->show();
        const bool workDone = game->getIsFirstDay() ? !eventsLeft() : game->getGameCompleteCount() >= 1 || !eventsLeft();
        if (!_isNewDayAsked && awake && workDone) {
            if (_sleepBubble) _sleepBubble->show();
            Common::sound().play(YKUtils::randomInt(2) == 1 ? "Zelly:home01" : "Zelly:home02");
        } else {
            Common::sound().play("Zelly:home01");
        }
    }

    if (game->getIsSleep() == 0 || _goHomePhase != 1) return;
    if (tileOf(z->getPosition()) == tileOf(homePoint(1))) {
        _goHomePhase = 2;
        z->stopAllActionsByTag(kModelWalkActionTag);
        _isWalking = false;
        zellyGoHome();
    } else if (!z->getActionByTag(kModelWalkActionTag)) {
        // No way to the point, or the walk ended beside it: she goes in from here.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "closeToHome", "no walk to the door; Zelly goes in from where she is");
        _goHomePhase = 2;
        _isWalking = false;
        zellyGoHome();
    }
}

void P000::onClothBubbleClick() {
    if (ThoughtBubble* own = zellyBubble()) own->hide();
    progress()->setIsSleep(1);
    getGohomePhase();
    if (_sleepBubble) _sleepBubble->hide();
}

// A tap that opened a dialog on its way (through the achievement banner, say)
// asks nothing more: one dialog at a time.
void P000::onSleepBubbleClick() {
    if (!progress()->getHavePop()) showNewDayQuestion(NewDayAsker::SleepBubble);
}

void P000::onZellyBubbleClick() {
    if (!progress()->getHavePop()) showNewDayQuestion(NewDayAsker::ZellyBubble);
}

// --- going home --------------------------------------------------------------------------------------

void P000::getGohomePhase() { goHome(false); }

void P000::goHome(bool buttonsOut) {
    if (!buttonsOut) buttonOutScreen();
    ModelSprite* z = zelly();
    if (!z) {
        cancelGoingHome("no Zelly on the map");
        return;
    }
    const eng::Vec2 tile = tileOf(z->getPosition());
    stopZellyTips();
    if (tile == tileOf(homePoint(0)) || tile == tileOf(homePoint(1)) || tile == tileOf(homePoint(3))) {
        _goHomePhase = 2;
        zellyGoHome();
        return;
    }
    _goHomePhase = 1;
    _isWalking = true;
    const eng::Vec2 door = homePoint(1);
    if (_walkMarker) _walkMarker->setPosition(door);
    // The walk starts now, whatever the marker's last request was; the
    // walking step then has nothing new to ask for.
    _lastPathTarget = door;
    _repathTimer = 0;
    switch (z->findPath(door)) {
    case 1:
        z->playModelAnimation();
        z->popStepAndAnimate();
        break;
    case 0:
        z->playSkeletonAniToWalk();
        break;
    default:
        // No way there: the next frame's check takes her in from here.
        z->playSkeletonAniToIdle();
        break;
    }
}

void P000::zellyGoHome() {
    ModelSprite* z = zelly();
    if (!z) {
        cancelGoingHome("no Zelly on the map");
        return;
    }
    z->stopAllActionsByTag(kModelWalkActionTag);
    _isWalking = false;
    stopZellyTips();
    const eng::Vec2 from = z->getPosition();
    const eng::Vec2 inside = homePoint(2);
    const float t = from.distance(inside) / kWalkPointsPerSecond;
    z->playSkeletonAniWalk();
    z->setModelDirection(from, inside);
    z->runAction(eng::Sequence::create(
        eng::MoveTo::create(t, inside), eng::CallFunc::create([this] {
            if (_homeBuilding) _homeBuilding->playOpenAni();
        }),
        eng::DelayTime::create(kDoorWait), eng::DelayTime::create(kDoorOpenSeconds), eng::CallFunc::create([this] {
            if (_homeBuilding) _homeBuilding->playClosedAni();
        }),
        eng::DelayTime::create(kDoorWait), eng::CallFunc::create([this] { goHomeSceneChange(); }),
        eng::Place::create(homePoint(0))));
    if (YKSkeletonAnimation* skeleton = z->getModelSkeleton()) {
        const float rest = skeleton->getSavedScale();
        const float sx = from.x > inside.x ? 0.5f * rest : -0.5f * rest;
        skeleton->runAction(eng::Sequence::create(eng::ScaleTo::create(t, sx, 0.5f * rest), eng::DelayTime::create(kDoorWait),
                                                  eng::FadeOut::create(kDoorOpenSeconds), eng::DelayTime::create(kDoorWait),
                                                  eng::ScaleTo::create(0, rest)));
    }
}

void P000::goHomeSceneChange() {
    GameManager* game = progress();
    if (game->getIsSleep() == 1) {
        game->setJumpType(kJumpTypeCloth);
        if (!startSceneChange(kGameNumberCloth)) {
            cancelGoingHome("the wardrobe could not be opened");
            return;
        }
        // Back from the wardrobe nobody waits for Zelly.
        game->setCurrentGameNumber(kGameNumberCloth);
        game->setCurrentModelNo(-1);
        return;
    }
    if (eventsLeft()) game->updateAllGameEventCompleteDay(0);
    game->setJumpType(kJumpTypeNewDay);
    if (!startSceneChange(kGameNumberMap)) cancelGoingHome("the new day could not start");
}

bool P000::startSceneChange(GameNumber number) {
    if (Loading::isChanging()) return false;
    Loading::gotoNextScene(number, nullptr);
    return Loading::isChanging();
}

void P000::cancelGoingHome(const char* why) {
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "zellyGoHome", why);
    progress()->setIsSleep(0);
    _goHomePhase = 0;
    _isWalking = false;
    if (ModelSprite* z = zelly()) {
        z->stopAllActions();
        z->setPosition(homePoint(0));
        z->playSkeletonAniIdle();
        if (YKSkeletonAnimation* skeleton = z->getModelSkeleton()) {
            skeleton->stopAllActions();
            skeleton->setScale(skeleton->getSavedScale());
            skeleton->setOpacity(255);
        }
    }
    buttonInScreen();
}

// --- the new-day question ------------------------------------------------------------------------------

void P000::showNewDayQuestion(NewDayAsker asker) {
    GameManager* game = progress();
    P006* question = P006::create();
    if (!question) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "zelly:new", "the new-day question cannot be shown");
        return;
    }
    if (asker == NewDayAsker::ZellyBubble) buttonOutScreen();
    MessageTemplate::InitData();
    if (const MessageTemplate* row = MessageTemplate::getRow("zelly:new")) question->setText(row->Text.c_str());
    Common::sound().play("Zelly:new");

    if (asker == NewDayAsker::SleepBubble) {
        question->setOnYesClick([this](eng::Node*, YKTouchEvent*) {
            if (ThoughtBubble* own = zellyBubble()) own->hide();
            progress()->setHavePop(false);
            progress()->setIsSleep(2);
            goHome(true);
        });
        question->setOnNoClick([this](eng::Node*, YKTouchEvent*) {
            progress()->setHavePop(false);
            _isNewDayAsked = false;
            buttonInScreen();
        });
    } else {
        question->setOnYesClick([this](eng::Node*, YKTouchEvent*) {
            GameManager* answered = progress();
            answered->setHavePop(false);
            if (eventsLeft()) answered->updateAllGameEventCompleteDay(0);
            answered->setJumpType(kJumpTypeNewDay);
            if (!startSceneChange(kGameNumberMap)) buttonInScreen();
        });
        question->setOnNoClick([this](eng::Node*, YKTouchEvent*) {
            progress()->setHavePop(false);
            buttonInScreen();
        });
    }
    if (!question->show(this, kPopupQuestionZOrder)) {
        if (asker == NewDayAsker::ZellyBubble) buttonInScreen();
        return;
    }
    if (_clothBubble) _clothBubble->hide();
    game->setHavePop(true);
    if (asker == NewDayAsker::SleepBubble) {
        _isNewDayAsked = true;
        buttonOutScreen();
    }
}

// --- the sleep hints ---------------------------------------------------------------------------------------

void P000::zellySleepTips() {
    if (eventsLeft()) return;
    if (_isDayCountPending) {
        _isDayCountPending = false;
        progress()->updateAllGameEventCompleteDay(1);
    }
    if (!_sceneJson) return;
    // No event comes back within a visit: the hint repeats every 20 s from
    // here on, one chain at a time.
    _sceneJson->stopActionByTag(kSleepHintActionTag);
    eng::Action* hint = eng::RepeatForever::create(eng::Sequence::create(
        eng::DelayTime::create(kSleepHintDelay), eng::CallFunc::create([] {
            if (sleepHintsQuiet()) return;
            Common::sound().play("Zelly:sleep");
            if (ThoughtBubble* own = zellyBubble()) own->show();
        }),
        eng::DelayTime::create(kSleepHintShown), eng::CallFunc::create([] {
            if (sleepHintsQuiet()) return;
            if (ThoughtBubble* own = zellyBubble()) own->hide();
        }),
        eng::DelayTime::create(kSleepHintPause)));
    hint->setTag(kSleepHintActionTag);
    _sceneJson->runAction(hint);
}

void P000::resetAllComplete() {
    _isDayCountPending = false;
    progress()->updateAllGameEventCompleteDay(0);
}
