/*
 * Runs one bubble's life: init wires the layout's skeleton to the touch and animation handlers,
 * show and hide start animations, and onSkeletonCompleted carries the bubble on from appearing to
 * floating or from vanishing to invisible. An accepted touch passes through onBubbleTouchAble and
 * onBubbleTouchEnded, or ends in onExit if the bubble leaves the scene first. The bubble-touch
 * flag in GameManager is shared by all bubbles, so whichever path ends the touch also has to see
 * that the flag is cleared.
 */
#include "world/ThoughtBubble.h"

#include <string>

#include "core/Base.h"
#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/skeleton/Skeleton.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKTouchEvent.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";
const char* const kFlagClearKey = "thoughtBubbleTouchedClear";
// The scheduler target of the flag's delayed clear: one for all bubbles, as
// the flag is one, and no bubble's, so that it outlives the bubble that set it.
char s_flagClearTarget;

void cancelFlagClear() {
    eng::Director::getInstance()->getScheduler()->unschedule(kFlagClearKey, &s_flagClearTarget);
}

// Drops a clear that is still waiting, so that the delay counts from the latest touch's end.
void clearFlagLater(float delay) {
    eng::Scheduler* scheduler = eng::Director::getInstance()->getScheduler();
    scheduler->unschedule(kFlagClearKey, &s_flagClearTarget);
    scheduler->schedule([](float) { GameManager::getInstance()->setBubbleTouched(false); }, &s_flagClearTarget, 0, 0,
                        delay, false, kFlagClearKey);
}
} // namespace

ThoughtBubble::ThoughtBubble() = default;

ThoughtBubble::~ThoughtBubble() {
    // A bubble destroyed without leaving a running scene (never added) still lets go of its touch.
    if (_touchHeld) GameManager::getInstance()->setBubbleTouched(false);
}

ThoughtBubble* ThoughtBubble::create() {
    return eng::createInitialisedBy<ThoughtBubble>([](ThoughtBubble* bubble) { return bubble->init(); });
}

bool ThoughtBubble::init() {
    if (!YKLayer::init()) return false;
    _layout = YKLayerJson1x::create(kLayoutFile);
    if (!_layout) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayoutFile, "bubble layout missing");
        return false;
    }
    _layout->setPosition(eng::Vec2(0, 0));
    addChild(_layout);
    setVisible(false);

    _bubble = _layout->getSubSkeleton(kSkeletonNode);
    if (!_bubble || !_bubble->getSkeleton()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayoutFile, "no skeleton \"bubble\"");
        // The other methods test only _bubble, and setBubbleSkin uses its skeleton without a
        // further test, so a node without a skeleton must not stay here.
        _bubble = nullptr;
        return false;
    }
    _bubble->setTouchPriority(0);
    _bubble->setTouchSwallowsTouches(false);
    _bubble->noClickMoveEffect();
    _bubble->setOnTouchAble([this](eng::Node* node, YKTouchEvent* event) { return onBubbleTouchAble(node, event); });
    _bubble->setOnWillMoveTo([this](eng::Node* node, YKTouchEvent* event) { return onBubbleWillMoveTo(node, event); });
    _bubble->setOnTouchEnded([this](eng::Node* node, YKTouchEvent* event) { onBubbleTouchEnded(node, event); });
    _bubble->setCompleteListener([this](int track, int loopCount) { onSkeletonCompleted(track, loopCount); });

    setBubbleSkin(kDefaultSkin);
    _thought = _layout->getSubSprite(kThoughtSprite);
    if (_thought) _thought->setVisible(false);
    return true;
}

void ThoughtBubble::onExit() {
    // The touch listeners go with the scene: a touch still down never ends here.
    if (_touchHeld) {
        // Reset before the flag is cleared, so that the destructor does not clear it a second
        // time, when it may already stand for a touch on another bubble.
        _touchHeld = false;
        cancelFlagClear();
        GameManager::getInstance()->setBubbleTouched(false);
    }
    YKLayerJson1x::onExit();
}

void ThoughtBubble::setBubbleSkin(const char* skin) {
    if (!_bubble || !skin) return;
    if (!_bubble->getSkeleton()->setSkin(skin))
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %s", "setBubbleSkin", "no such skin", skin);
}

void ThoughtBubble::setToughtContent(const char* file) {
    if (!_bubble || !file) return;
    if (YKUtils::equals(file, kSleepPicture)) {
        _bubble->clearSlotTexture(kIconSlot);
        _bubble->setSlotTexture(kSleepSlot, file, "RGBA8888", false);
    } else {
        _bubble->setSlotTexture(kIconSlot, file, "RGBA8888", false);
    }
}

// "aniStart" becomes "aniStartF" when flipped. The suffix goes at the end so that the prefix tests
// in onSkeletonCompleted match both forms.
std::string ThoughtBubble::variant(const char* name) const { return _flipped ? std::string(name) + "F" : name; }

void ThoughtBubble::show() {
    if (_shown) return;
    _shown = true;
    setVisible(true);
    if (_bubble) _bubble->playAnimation(variant("aniStart"), false, 0);
}

void ThoughtBubble::showDirect() {
    if (_shown) return;
    _shown = true;
    setVisible(true);
    if (_bubble) _bubble->playAnimation(variant("aniIdle"), true, 0);
}

// _shown turns false at once, but the node stays visible until "aniEnd" completes and
// onSkeletonCompleted hides it. Until then hideDirect does nothing, while show is accepted and
// starts the appearing animation again.
void ThoughtBubble::hide() {
    if (!_shown) return;
    _shown = false;
    if (_bubble) _bubble->playAnimation(variant("aniEnd"), false, 0);
}

void ThoughtBubble::hideDirect() {
    if (!_shown) return;
    _shown = false;
    setVisible(false);
}

void ThoughtBubble::onSkeletonCompleted(int, int) {
    if (!_bubble) return;
    // The handler goes by the animation now on track 0. A finished loop of "aniIdle" matches
    // neither prefix, so the floating goes on undisturbed.
    const std::string name = _bubble->getPlayingAnimationName(0);
    if (YKUtils::startWith(name, "aniStart"))
        _bubble->playAnimation(variant("aniIdle"), true, 0);
    else if (YKUtils::startWith(name, "aniEnd"))
        setVisible(false);
}

void ThoughtBubble::hideAndRunSelector(eng::Node* node, YKTouchEvent* event) {
    // Hidden before the callback runs, so that a callback that calls show finds _shown false and
    // its call takes effect.
    hide();
    if (_onClick) _onClick(node, event);
}

bool ThoughtBubble::isInClickBox(eng::Touch* touch) const {
    if (!_bubble || !touch) return false;
    return Base::isClickInSkeleton(_bubble, _bubble->convertToNodeSpace(touch->getLocation()), kClickBoxSlot);
}

bool ThoughtBubble::onBubbleTouchAble(eng::Node*, YKTouchEvent* event) {
    GameManager* progress = GameManager::getInstance();
    // Set before the checks; each refusal has to take it back, since no touch end follows to clear
    // it.
    progress->setBubbleTouched(true);
    if (_showOnly || !YKUtils::canClick(kDebounceKey, kDebounceMs) || !isInClickBox(event ? event->touch : nullptr)) {
        progress->setBubbleTouched(false);
        return false;
    }
    // A clear still pending from an earlier tap must not end this touch's flag.
    cancelFlagClear();
    _touchHeld = true;
    return true;
}

bool ThoughtBubble::onBubbleWillMoveTo(eng::Node*, YKTouchEvent*) { return false; }

void ThoughtBubble::onBubbleTouchEnded(eng::Node* node, YKTouchEvent* event) {
    // Both steps come before the callback, which may remove this bubble: with _touchHeld false,
    // onExit leaves the flag to the scheduled clear. The clear is scheduled even when the touch
    // ends outside the click area.
    _touchHeld = false;
    clearFlagLater(kTouchFlagClearDelay);
    if (isInClickBox(event ? event->touch : nullptr)) hideAndRunSelector(node, event);
}
