/*
 * Runs the heart bar: it flies rewarded hearts to the bar's icon and keeps the number shown in
 * step with their arrivals. A reward is added to GameManager at once and also to _heartsOnTheWay;
 * the number is the stored count less the hearts still on the way, and a finished flight lowers
 * that counter. Scene and game rewards travel in a CompleteInfo to sceneRun or gameRun, the bird's
 * goes straight to flyHeart. stopShow cuts the flights and clears the counter, since a cut flight
 * does not report its arrival. The achievement banner and the music button, which ends the opera's
 * show, are driven from here too.
 */
#include "map/MapHeart.h"

#include <algorithm>
#include <string>

#include "core/GameManager.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "map/Building.h"
#include "map/P000.h"
#include "core/Base.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKTouchEvent.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";

// The stored count, read from the store when the progress has not yet.
int storedHearts() {
    GameManager* progress = GameManager::getInstance();
    if (progress->getHeartCount() < 0) progress->addHeart(0);
    return progress->getHeartCount();
}

eng::FiniteTimeAction* easedScale(float seconds, float scale) {
    return eng::EaseOut::create(eng::ScaleTo::create(seconds, scale), 1);
}
} // namespace

// --- CompleteInfo -------------------------------------------------------------------------------

CompleteInfo* CompleteInfo::create(int kind) {
    CompleteInfo* info = eng::createWithInit<CompleteInfo>();
    if (info) info->setKind(kind);
    return info;
}

// --- set-up -------------------------------------------------------------------------------------

MapHeart::MapHeart() = default;
MapHeart::~MapHeart() = default;

MapHeart* MapHeart::create(eng::Node* owner) { return eng::createWithInit<MapHeart>(owner); }

bool MapHeart::init(eng::Node* owner) {
    if (!initFromJsonFile(kLayoutFile)) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayoutFile, "heart bar layout missing");
        return false;
    }
    _owner = owner;
    // A flag left on would make the next tap on the opera end a show instead of starting one.
    GameManager::getInstance()->setThemeMode(false);
    _shownHeartCount = storedHearts();

    _tipsLayer = getSubLayer("mapTips");
    _sceneCompleteLayer = getSubLayer("sceneComplete");
    _gameCompleteLayer = getSubLayer("gameComplete");
    _achieveTip = getSubSprite("achieveTip");
    _musicButton = getSubSkeleton("musicButton");
    // Must follow the lookups above, because it moves the tips layer and the music button through
    // those fields.
    alignToVisibleOrigin();

    setSubNodeOnClick("minimap", [this](eng::Node* sender, YKTouchEvent* event) { onMinimapClick(sender, event); });

    if (YKSkeletonAnimation* heart = getSceneHeart()) heart->setVisible(false);
    if (_gameCompleteLayer) {
        _gameCompleteLayer->setPosition(eng::Vec2(0, 0));
        for (int n = 1; n <= kMaxGameHearts; ++n) {
            YKLayer* group = getGameGroup(n);
            if (!group) continue;
            group->setVisible(true);
            // The groups stay visible and their hearts are hidden one by one, because a flight
            // shows just its own heart.
            for (int i = 1; i <= n; ++i)
                if (YKSkeletonAnimation* heart = getGameHeart(n, i)) heart->setVisible(false);
        }
    }

    if (_achieveTip) {
        // Saved before the raise, so the saved position stays the layout's own place for the
        // banner.
        _achieveTip->saveCurrentPosition();
        _achieveTip->setPositionY(_achieveTip->getPositionY() + AchievementBanner::kRaise);
        _achieveTip->setClickAble(true);
        _achieveTip->setOnTouchAble(
            [this](eng::Node* node, YKTouchEvent* event) { return onAchievementBoxTouchAble(node, event); });
    }
    _banner.attach(_achieveTip, [this](int slot) {
        if (auto* map = dynamic_cast<P000*>(_owner)) map->getAchievement(slot);
    });

    // The bird's resting place is saved here, not before each flight as for the other hearts.
    if (YKSkeletonAnimation* bird = getBirdHeart()) bird->saveCurrentProperties();

    updateHeartCount(true, 1);
    if (_tipsLayer)
        if (eng::Node* add = _tipsLayer->getChildByName("addLayer")) add->setVisible(true);

    if (_musicButton) {
        _musicButton->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onMusicButtonClick(node, event); });
        _musicButton->setVisible(false);
    }
    return true;
}

// The shift is relative to the current x, so this must run once: with an origin of 40, a node at x
// 100 goes to 60, and a second call would take it to 20.
void MapHeart::alignToVisibleOrigin() {
    const float originX = eng::Director::getInstance()->getVisibleOrigin().x;
    eng::Node* moved[] = {_tipsLayer, getSubNode("minimap"), getSubNode("chestPoint"), _musicButton};
    for (eng::Node* node : moved)
        if (node) node->setPositionX(node->getPositionX() - originX);
}

// --- lookups ------------------------------------------------------------------------------------

eng::Label* MapHeart::getNumberLabel() const {
    return _tipsLayer ? _tipsLayer->getChildByName<eng::Label*>("num") : nullptr;
}

YKSkeletonAnimation* MapHeart::getHeartIcon() const {
    return _tipsLayer ? _tipsLayer->getChildByName<YKSkeletonAnimation*>("heartbar") : nullptr;
}

YKSkeletonAnimation* MapHeart::getSceneHeart() const {
    return _sceneCompleteLayer ? _sceneCompleteLayer->getChildByName<YKSkeletonAnimation*>("heartbar") : nullptr;
}

YKSkeletonAnimation* MapHeart::getBirdHeart() const { return getChildByName<YKSkeletonAnimation*>("marlixbird"); }

// Each reward size has its own group, holding as many hearts as its number; a size outside 1 to
// kMaxGameHearts gives null.
YKLayer* MapHeart::getGameGroup(int hearts) const {
    if (!_gameCompleteLayer || hearts < 1 || hearts > kMaxGameHearts) return nullptr;
    return _gameCompleteLayer->getChildByName<YKLayer*>(YKUtils::stringAddInt("heart", hearts, 2));
}

YKSkeletonAnimation* MapHeart::getGameHeart(int hearts, int i) const {
    YKLayer* group = getGameGroup(hearts);
    if (!group || i < 1 || i > hearts) return nullptr;
    return group->getChildByName<YKSkeletonAnimation*>(YKUtils::stringAddInt("heartbar", i, 2));
}

// --- minimap ------------------------------------------------------------------------------------

void MapHeart::onMinimapClick(eng::Node* sender, YKTouchEvent* event) {
    if (_onMinimapClick) _onMinimapClick(sender, event);
}

// --- the number ---------------------------------------------------------------------------------

void MapHeart::updateHeartCount(bool reload, int add) {
    // With 12 hearts stored and 3 on the way the number reads 9; the next arrival leaves 2 on the
    // way and it reads 10.
    const int ceiling = std::max(0, storedHearts() - _heartsOnTheWay);
    // A reload ignores add and takes the ceiling. Otherwise the number grows by add but stops at
    // the ceiling, so hearts still in the air are not shown early.
    if (reload)
        _shownHeartCount = ceiling;
    else
        _shownHeartCount = std::min(ceiling, _shownHeartCount + add);
    if (eng::Label* number = getNumberLabel()) number->setString(std::to_string(_shownHeartCount));
}

void MapHeart::heartsGiven(int hearts) { _heartsOnTheWay += hearts; }

void MapHeart::heartArrived() {
    // A flight started through showFlyHeart alone was not counted by it, and a counter below 0
    // would show more hearts than are stored.
    if (_heartsOnTheWay > 0) --_heartsOnTheWay;
    updateHeartCount(true, 1);
}

// The text goes under the parent of "addLayer", so that layer's position can be used as it is.
// Text and particles remove themselves when done.
void MapHeart::showFlyText() {
    if (!_tipsLayer) return;
    eng::Node* add = _tipsLayer->getChildByName("addLayer");
    if (add && add->getParent()) {
        if (eng::Label* text = eng::Label::createWithBMFont(kFlyTextFont, "+1", eng::TextHAlignment::LEFT, 0)) {
            text->setScale(0.7f);
            text->setPosition(add->getPosition());
            add->getParent()->addChild(text, kFlyTextZOrder);
            text->runAction(eng::Sequence::create(
                eng::Spawn::create(eng::MoveBy::create(kFlyTextSeconds, eng::Vec2(0, kFlyTextRise)),
                                   eng::FadeTo::create(kFlyTextSeconds, 100)),
                eng::RemoveSelf::create()));
        }
    }
    if (ParticleSystemQuadEx* sparkle = ParticleSystemQuadEx::create(kFlyTextParticle)) {
        sparkle->setPosition(eng::Vec2(0, 0));
        sparkle->setAutoRemoveOnFinish(true);
        _tipsLayer->addChild(sparkle, kSparkleZOrder);
    }
}

// --- flights ------------------------------------------------------------------------------------

void MapHeart::flyHeart(YKSkeletonAnimation* heart, eng::FiniteTimeAction* start, float wait, float flight) {
    YKSkeletonAnimation* icon = getHeartIcon();
    // A missing heart or icon still counts as an arrival, or the number would stay short of the
    // store.
    if (!heart || !heart->getParent() || !icon) {
        // Nothing can fly: the hearts are in the store already, and the number shows them.
        heartArrived();
        return;
    }
    // Converted into the space of the heart's parent at the moment of the call, so the parent must
    // already be in its place.
    const eng::Vec2 target = icon->getPositionInNode(heart->getParent());
    const float rest = heart->getSavedScale();
    // The heart is scaled to 0 before it is shown, so it pops up from nothing, reaches kPopScale
    // times its saved size and settles back to that size. After the fade-out it is hidden, made
    // opaque again unseen for the next flight, counted as arrived and put back. Stopping its
    // actions on the way drops the arrival too.
    heart->runAction(eng::Sequence::create(
        start, eng::ScaleTo::create(0, 0), eng::Show::create(), easedScale(kPopSeconds, rest * kPopScale),
        easedScale(kPopSeconds, rest), eng::DelayTime::create(wait), eng::MoveTo::create(flight, target),
        eng::CallFunc::create([this] { showFlyText(); }), eng::FadeOut::create(kFadeSeconds), eng::Hide::create(),
        eng::FadeIn::create(0), eng::CallFunc::create([this] { heartArrived(); }),
        eng::Place::create(heart->getSavedPosition())));
}

// The current position is saved as the place to return to after the flight. Counting the heart is
// left to the caller.
void MapHeart::showFlyHeart(YKSkeletonAnimation* heart, float delay) {
    if (heart) heart->saveCurrentPosition();
    flyHeart(heart, eng::DelayTime::create(delay), kSingleWaitSeconds, kSingleFlightSeconds);
}

// --- rewards ------------------------------------------------------------------------------------

void MapHeart::showSceneComplete(int value, eng::Vec2 position) {
    // Stored before anything flies, so a cut show loses no heart: starting from 5, the store holds
    // 6 at once while the number stays at 5 until the landing.
    GameManager::getInstance()->addHeart(1);
    heartsGiven(1);
    CompleteInfo* info = CompleteInfo::create(CompleteInfo::kKindScene);
    if (!info) return;
    info->setValue(value);
    info->setPosition(position);
    completeRun(info);
}

void MapHeart::showGameComplete(int hearts, eng::Vec2 position) {
    // A count without a group in the layout is refused before any heart is stored.
    if (hearts < 1 || hearts > kMaxGameHearts) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "showGameComplete", "no reward of hearts", hearts);
        return;
    }
    GameManager::getInstance()->addHeart(hearts);
    heartsGiven(hearts);
    CompleteInfo* info = CompleteInfo::create(CompleteInfo::kKindGame);
    if (!info) return;
    info->setHeartCount(hearts);
    info->setPosition(position);
    completeRun(info);
}

void MapHeart::completeRun(CompleteInfo* info) {
    if (!info) return;
    info->setRunning(true);
    if (info->getKind() == CompleteInfo::kKindScene)
        sceneRun(info);
    else if (info->getKind() == CompleteInfo::kKindGame)
        gameRun(info);
}

void MapHeart::sceneRun(CompleteInfo* info) {
    if (!info) return;
    // Moved before the flight is set up, because flyHeart works out the icon's place in this
    // layer's space.
    if (_sceneCompleteLayer) _sceneCompleteLayer->setPosition(info->getPosition());
    showFlyHeart(getSceneHeart(), 0);
}

void MapHeart::gameRun(CompleteInfo* info) {
    if (!info) return;
    const int hearts = info->getHeartCount();
    YKLayer* group = getGameGroup(hearts);
    if (group) group->setPosition(info->getPosition());
    for (int i = 0; i < hearts; ++i) {
        YKSkeletonAnimation* heart = getGameHeart(hearts, i + 1);
        if (heart) heart->saveCurrentPosition();
        // The hearts pop up together, and the growing wait sends heart i off kGameStaggerSeconds *
        // i after the first. A missing heart is passed on as null, so that it is still counted as
        // arrived.
        flyHeart(heart, eng::DelayTime::create(kGameStartSeconds), kGameWaitSeconds + kGameStaggerSeconds * i + kGameHoldSeconds,
                 kGameFlightSeconds);
    }
}

void MapHeart::showMarlixBird(eng::Vec2 position) {
    GameManager::getInstance()->addHeart(1);
    heartsGiven(1);
    // The icon's place is worked out in the parent's space, so it does not depend on the bird
    // being placed first.
    flyHeart(getBirdHeart(), eng::Place::create(position), kSingleWaitSeconds, kSingleFlightSeconds);
}

// --- cutting shows short ------------------------------------------------------------------------

void MapHeart::resetFlyingHeart(YKSkeletonAnimation* heart) {
    if (!heart) return;
    // Stopped first, or the running flight would go on moving the heart. Its pending heartArrived
    // is dropped with it, which is why stopShow settles the counter.
    heart->stopAllActions();
    heart->setPosition(heart->getSavedPosition());
    heart->setVisible(false);
    // A heart cut during its fade-out would start its next flight faint.
    heart->setOpacity(255);
}

void MapHeart::stopShowComplete() {
    resetFlyingHeart(getSceneHeart());
    for (int n = 1; n <= kMaxGameHearts; ++n)
        for (int i = 1; i <= n; ++i) resetFlyingHeart(getGameHeart(n, i));
}

void MapHeart::stopShowMarlixBird() {
    YKSkeletonAnimation* bird = getBirdHeart();
    if (!bird) return;
    bird->stopAllActions();
    bird->runAction(eng::Sequence::create(eng::DelayTime::create(0), eng::Place::create(bird->getSavedPosition())));
}

void MapHeart::stopShow() {
    stopShowComplete();
    stopShowAchievement();
    stopShowMarlixBird();
    // The cut flights will not arrive: the number shows the stored count.
    _heartsOnTheWay = 0;
    updateHeartCount(true, 1);
}

// --- the achievement banner ---------------------------------------------------------------------

void MapHeart::showAchievement() {
    GameManager::getInstance()->checkAchievementComplete();
    _banner.show();
}

void MapHeart::stopShowAchievement() { _banner.stop(); }

// The work is done while the touch is still being offered, and the answer is false; the map's
// handler is called from here with null arguments.
bool MapHeart::onAchievementBoxTouchAble(eng::Node*, YKTouchEvent*) {
    stopShow();
    if (auto* map = dynamic_cast<P000*>(_owner)) map->onAchievementTouchEnded(nullptr, nullptr);
    return false;
}

// --- the music button ---------------------------------------------------------------------------

void MapHeart::showMusicButton() {
    if (!_musicButton) return;
    YKSkeletonAnimation* button = _musicButton;
    // The animations start in a callback after Show, so "aniApp" is not played while the button is
    // hidden. "aniIdle" is queued behind it by its length.
    button->runAction(eng::Sequence::create(eng::DelayTime::create(kMusicButtonDelay), eng::Show::create(),
                                            eng::CallFunc::create([button] {
                                                button->playAnimation("aniApp", false, 0);
                                                eng::skel::Animation* app = button->getAnimation("aniApp");
                                                button->addAnimation("aniIdle", true, 0, app ? app->duration : 0);
                                            })));
}

void MapHeart::hideMusicButton() {
    if (!_musicButton || !_musicButton->isVisible()) return;
    _musicButton->playAnimation("aniOut", false, 0);
    eng::skel::Animation* out = _musicButton->getAnimation("aniOut");
    // The button is hidden once "aniOut" has had its length; without that animation the delay is
    // 0.
    _musicButton->runAction(eng::Sequence::create(eng::DelayTime::create(out ? out->duration : 0), eng::Hide::create()));
}

void MapHeart::onMusicButtonClick(eng::Node*, YKTouchEvent* event) {
    if (!_musicButton || !event || !event->touch) return;
    const eng::Vec2 point = _musicButton->convertToNodeSpace(event->touch->getLocation());
    // The tap is tested against the skeleton's "box" in the button's own space; one beside it
    // leaves the show running.
    if (!Base::isClickInSkeleton(_musicButton, point, "box")) return;
    auto* map = dynamic_cast<P000*>(_owner);
    // Ended through the opera building, because the pulse and the show timer are actions on its
    // skeleton and have to stop together with the theme mode.
    if (map && map->getOperaBuilding()) map->getOperaBuilding()->playStopOpera();
}
