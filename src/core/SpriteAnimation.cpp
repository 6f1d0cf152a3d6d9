/*
 * Builds engine actions for tips, shows, hides, moves and rotations and runs them on a node under
 * tags, so that a later call can find and stop them. A tip goes through playTip, which stops and
 * restores the tips in progress, builds the new one around the node's saved scale and starts it at
 * once or after a wait. The show, hide, moveTo and rotation calls stop the earlier action under
 * their own tag and return the new one's duration, or 0 when nothing is started.
 */
#include "core/SpriteAnimation.h"

#include <algorithm>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"

namespace {

using eng::ActionInterval;
using eng::FiniteTimeAction;
using eng::Node;
using eng::Vec2;

constexpr const char* kTag = "YKUtils";
constexpr float kEaseRate = 1.0f;
// Seconds of rest between the runs of a looping pulse; the other tips do not read it. A sprite
// thus pulses for 0.9 s in every 5.9 s, a layer or skeleton in every 3.9 s.
constexpr float kSpritePulsePause = 5.0f;
constexpr float kOtherPulsePause = 3.0f;
constexpr const char* kBlinkSeparator = "_";
constexpr const char* kBlinkSuffix = "blink";

// Counts on the tip types lying side by side in the enum, as the loop in stopTip does. A type
// added to the range also needs a case in tipAction, because playTip uses the action it gets
// without a null test.
bool isTipType(int type) { return type >= QMAniTypeTipPulse && type <= QMAniTypeTipVanish; }

// Instant steps on the node that runs them.
FiniteTimeAction* setOpacity(uint8_t opacity) {
    return eng::CallFuncN::create([opacity](Node* n) { n->setOpacity(opacity); });
}
FiniteTimeAction* setScale(float scale) {
    return eng::CallFuncN::create([scale](Node* n) { n->setScale(scale); });
}
FiniteTimeAction* blinkPictures(bool on) {
    return eng::CallFuncN::create([on](Node* n) {
        if (YKBase* yk = YKBase::convertToYKBase(n)) {
            if (on) yk->loadSpriteTextureAddSuffix(kBlinkSeparator, kBlinkSuffix, false);
            else yk->loadSpriteTextureRemoveSuffix(kBlinkSeparator, false);
        }
    });
}

ActionInterval* easeOut(ActionInterval* a) { return eng::EaseOut::create(a, kEaseRate); }
ActionInterval* easeIn(ActionInterval* a) { return eng::EaseIn::create(a, kEaseRate); }
ActionInterval* easeInOut(ActionInterval* a) { return eng::EaseInOut::create(a, kEaseRate); }

// A sequence of the parts given, null ones left out.
template <typename... Parts>
ActionInterval* sequence(Parts*... parts) {
    eng::Vector<FiniteTimeAction*> list;
    // The cast gives the braced list one element type, since the parts can be of different action
    // classes.
    for (FiniteTimeAction* p : {static_cast<FiniteTimeAction*>(parts)...})
        if (p) list.pushBack(p);
    return eng::Sequence::create(list);
}

// One run of tip `type` on a node resting at scale s (null for another type).
ActionInterval* tipAction(int type, bool loop, float s, float pulsePause) {
    switch (type) {
        case QMAniTypeTipPulse: {
            ActionInterval* pulses =
                eng::Repeat::create(sequence(eng::ScaleTo::create(0.15f, s * 1.1f), eng::ScaleTo::create(0.15f, s)), 3);
            return loop ? eng::RepeatForever::create(sequence(pulses, eng::DelayTime::create(pulsePause))) : pulses;
        }
        // Three rounds of 1 s between opacity 76 and 204, then 0.3 s down to 0, which makes 3.3 s.
        // In a loop the node stays at 0 for the 3 s pause, for a period of 6.3 s.
        case QMAniTypeTipGlow: {
            ActionInterval* glow = sequence(
                setOpacity(76),
                eng::Repeat::create(sequence(eng::FadeTo::create(0.5f, 204), eng::FadeTo::create(0.5f, 76)), 3),
                eng::FadeTo::create(0.3f, 0));
            return loop ? eng::RepeatForever::create(sequence(glow, eng::DelayTime::create(3.0f), setOpacity(76)))
                        : glow;
        }
        case QMAniTypeTipBlink: {
            ActionInterval* blinks = eng::Repeat::create(
                sequence(eng::DelayTime::create(0.5f), blinkPictures(true), eng::DelayTime::create(0.5f),
                         blinkPictures(false)),
                3);
            return loop ? eng::RepeatForever::create(sequence(blinks, eng::DelayTime::create(3.0f))) : blinks;
        }
        // Repeats whatever loop says, so it goes on until it is stopped; one breath takes 3 s.
        case QMAniTypeTipBreathe:
            return eng::RepeatForever::create(
                sequence(setOpacity(0), eng::FadeTo::create(1.5f, 204), eng::FadeTo::create(1.5f, 0)));
        case QMAniTypeTipPop:
            return sequence(easeOut(eng::ScaleTo::create(0.1f, s * 1.3f)), easeOut(eng::ScaleTo::create(0.1f, s)));
        case QMAniTypeTipVanish:
            return sequence(setScale(s), eng::Spawn::create(easeOut(eng::ScaleTo::create(0.15f, s * 1.5f)),
                                                            easeOut(eng::FadeOut::create(0.15f)), nullptr));
        default: return nullptr;
    }
}

// What a stopped tip leaves behind.
void restoreAfterTip(Node* node, YKBase* yk, int type) {
    // A tip can be stopped halfway, so fixed end values are set. Glow and vanish leave the node
    // transparent, breathe fully opaque.
    const float s = yk->getSavedScale();
    switch (type) {
        case QMAniTypeTipPulse:
        case QMAniTypeTipPop: node->setScale(s); break;
        case QMAniTypeTipGlow: node->setOpacity(0); break;
        case QMAniTypeTipBlink: yk->loadSpriteTextureRemoveSuffix(kBlinkSeparator, false); break;
        case QMAniTypeTipBreathe: node->setOpacity(255); break;
        case QMAniTypeTipVanish:
            node->setScale(s);
            node->setOpacity(0);
            break;
        default: break;
    }
}

// The rest scale of a node: the saved one of a node-library node, else its own.
float restScale(Node* node) {
    if (YKBase* yk = YKBase::convertToYKBase(node)) return yk->getSavedScale();
    return node->getScaleX();
}

bool refuseNull(const void* node, const char* operation) {
    if (node) return false;
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", operation, "no node");
    return true;
}

float runTagged(Node* node, ActionInterval* action, int tag) {
    action->setTag(tag);
    node->runAction(action);
    return action->getDuration();
}

} // namespace

// --- tips ----------------------------------------------------------------------------------

void SpriteAnimation::playTip(Node* node, YKBase* yk, int type, bool loop, float delay, float pulsePause,
                              bool stopsRotation) {
    // Clearing comes first and covers an unknown type too: such a call starts nothing but still
    // ends the tips in progress.
    stopTip(node, yk, QMAniTypeTipAll, stopsRotation);
    if (!isTipType(type)) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "SpriteAnimation::playAnimation", "no tip of type", type);
        return;
    }
    ActionInterval* action = tipAction(type, loop, yk->getSavedScale(), pulsePause);
    action->setTag(tipTag(type));
    if (delay == 0) {
        node->runAction(action);
        return;
    }
    // The tip waits in the call; it is let go with the call, run or not.
    eng::RefPtr<ActionInterval> kept(action);
    ActionInterval* start =
        sequence(eng::DelayTime::create(delay), eng::CallFuncN::create([kept](Node* n) { n->runAction(kept.get()); }));
    runTagged(node, start, kTagTipDelay);
}

void SpriteAnimation::stopTip(Node* node, YKBase* yk, int type, bool stopsRotation) {
    // Cancels a waiting tip of whatever type, even when only one type is asked to stop.
    node->stopActionByTag(kTagTipDelay);
    if (stopsRotation) node->stopActionByTag(kTagRotation);
    if (type == QMAniTypeTipAll) {
        for (int t = QMAniTypeTipPulse; t <= QMAniTypeTipVanish; ++t) {
            // Only tips found under their tag are restored; restoring glow or vanish regardless
            // would turn an untouched node transparent.
            if (!node->getActionByTag(tipTag(t))) continue;
            node->stopActionByTag(tipTag(t));
            restoreAfterTip(node, yk, t);
        }
        return;
    }
    if (!isTipType(type)) return;
    // A named type is restored even if it is not running, so stopping a glow sets opacity 0 in any
    // case. Stopping comes before restoring, so that the action cannot overwrite the restored
    // values.
    node->stopActionByTag(tipTag(type));
    restoreAfterTip(node, yk, type);
}

void SpriteAnimation::playAnimation(YKSprite* node, QMAniTypeTip type, bool loop, float delay) {
    if (refuseNull(node, "SpriteAnimation::playAnimation")) return;
    playTip(node, node, type, loop, delay, kSpritePulsePause, true);
}

void SpriteAnimation::playAnimation(YKLayer* node, QMAniTypeTip type, bool loop, float delay) {
    if (refuseNull(node, "SpriteAnimation::playAnimation")) return;
    playTip(node, node, type, loop, delay, kOtherPulsePause, true);
}

void SpriteAnimation::playAnimation(YKSkeletonAnimation* node, QMAniTypeTip type, bool loop, float delay) {
    if (refuseNull(node, "SpriteAnimation::playAnimation")) return;
    // The false keeps a turn started by rotation() going on a skeleton, while a tip on a sprite or
    // layer ends it and leaves the angle where it stood.
    playTip(node, node, type, loop, delay, kOtherPulsePause, false);
}

void SpriteAnimation::stopAnimation(YKSprite* node, QMAniTypeTip type) {
    if (refuseNull(node, "SpriteAnimation::stopAnimation")) return;
    stopTip(node, node, type, true);
}

void SpriteAnimation::stopAnimation(YKLayer* node, QMAniTypeTip type) {
    if (refuseNull(node, "SpriteAnimation::stopAnimation")) return;
    stopTip(node, node, type, true);
}

void SpriteAnimation::stopAnimation(YKSkeletonAnimation* node, QMAniTypeTip type) {
    if (refuseNull(node, "SpriteAnimation::stopAnimation")) return;
    stopTip(node, node, type, false);
}

// --- show, hide, move, rotation ------------------------------------------------------------

float SpriteAnimation::show(Node* node, QMAniTypeShow type, float delay, eng::CallFunc* callback) {
    if (refuseNull(node, "SpriteAnimation::show")) return 0;
    node->stopActionByTag(kTagShow);
    // Read before the cases below change the scale; after setScale(0) a plain node would give 0 as
    // its rest size.
    const float s = restScale(node);
    eng::DelayTime* wait = eng::DelayTime::create(std::max(0.0f, delay));
    ActionInterval* action = nullptr;
    switch (type) {
        // Scale 0 is set at once, so the node stays unseen through the wait as well. From a rest
        // scale of 0.8 it grows to 0.88 and settles at 0.8, 0.3 s after the wait.
        case QMAniTypeShowPopIn:
            node->setScale(0);
            action = sequence(wait, eng::Show::create(), easeOut(eng::ScaleTo::create(0.15f, s * 1.1f)),
                              easeOut(eng::ScaleTo::create(0.15f, s)));
            break;
        // The only show type that runs the callback, once the fade is complete.
        case QMAniTypeShowFadeIn:
            node->setOpacity(0);
            action = sequence(wait, eng::Show::create(), eng::FadeIn::create(0.3f), callback);
            break;
        case QMAniTypeShowShrinkIn:
            node->setScale(s * 1.5f);
            node->setOpacity(0);
            action = sequence(wait, eng::Show::create(),
                              eng::Spawn::create(easeIn(eng::ScaleTo::create(0.2f, s)), eng::FadeIn::create(0.2f),
                                                 nullptr));
            break;
        case QMAniTypeShowFlashIn:
            node->setOpacity(0);
            action = sequence(wait, eng::Show::create(), eng::FadeTo::create(0.5f, 204), eng::FadeTo::create(0.5f, 76),
                              eng::FadeTo::create(0.5f, 255));
            break;
        // Ends below the rest scale: 1.0 goes to 1.1, 1.0 and 0.9. The bounce-back type takes a
        // node with a saved scale from there to 1.0, 1.1 and 1.0.
        case QMAniTypeShowBounce:
            action = sequence(wait, easeOut(eng::ScaleTo::create(0.1f, s * 1.1f)),
                              easeOut(eng::ScaleTo::create(0.1f, s)), easeOut(eng::ScaleTo::create(0.1f, s * 0.9f)));
            break;
        case QMAniTypeShowBounceBack:
            action = sequence(wait, easeOut(eng::ScaleTo::create(0.1f, s)), easeOut(eng::ScaleTo::create(0.1f, s * 1.1f)),
                              easeOut(eng::ScaleTo::create(0.1f, s)));
            break;
        default: return 0;
    }
    return runTagged(node, action, kTagShow);
}

float SpriteAnimation::hide(YKSprite* node, QMAniTypeHide type, const Vec2& target, bool remove) {
    if (refuseNull(node, "SpriteAnimation::hide")) return 0;
    node->stopActionByTag(kTagHide);
    ActionInterval* action = nullptr;
    switch (type) {
        case QMAniTypeHideShrink:
            action = eng::ScaleTo::create(0.5f, 0);
            if (target != kNoTarget) action = eng::Spawn::create(action, eng::MoveTo::create(0.5f, target), nullptr);
            break;
        case QMAniTypeHideFadeOut: action = eng::FadeOut::create(0.5f); break;
        // Growth is over after 0.15 s but the fade takes 0.5 s, so the node fades on at 1.5 times
        // its saved scale for the last 0.35 s.
        case QMAniTypeHideBurst:
            action = eng::Spawn::create(easeOut(eng::ScaleTo::create(0.15f, node->getSavedScale() * 1.5f)),
                                        eng::FadeOut::create(0.5f), nullptr);
            break;
        default: return 0;
    }
    // Hiding and removal come last so that the animation is seen to its end. A node that is kept
    // holds the scale and opacity the animation left.
    return runTagged(node, sequence(action, eng::Hide::create(), remove ? eng::RemoveSelf::create(true) : nullptr),
                     kTagHide);
}

float SpriteAnimation::moveTo(Node* node, QMAniTypeMove type, const Vec2& target, float delay, float duration,
                              eng::CallFunc* callback) {
    if (refuseNull(node, "SpriteAnimation::moveTo")) return 0;
    node->stopActionByTag(kTagMove);
    eng::DelayTime* wait = eng::DelayTime::create(std::max(0.0f, delay));
    ActionInterval* action = nullptr;
    switch (type) {
        case QMAniTypeMoveQuick:
            action = sequence(wait, easeInOut(eng::MoveTo::create(0.2f, target)), callback);
            break;
        case QMAniTypeMoveSmooth:
            action = sequence(wait, easeInOut(eng::MoveTo::create(0.5f, target)), callback);
            break;
        case QMAniTypeMoveSnap: action = sequence(eng::MoveTo::create(0.1f, target), callback); break;
        // The one move that reads duration, with 0.5 s in place of zero or less; it uses neither
        // delay nor callback.
        case QMAniTypeMoveTimed:
            action = easeInOut(eng::MoveTo::create(duration > 0 ? duration : 0.5f, target));
            break;
        // Overshoots and settles: for a target y of 100 the node goes to 80, up to 110 and back to
        // 100. The two relative steps, +30 and -10, must make up for the 20 below the target.
        case QMAniTypeMoveDrop:
            action = sequence(wait, easeInOut(eng::MoveTo::create(0.24f, Vec2(target.x, target.y - 20))),
                              easeInOut(eng::MoveBy::create(0.18f, Vec2(0, 30))),
                              easeInOut(eng::MoveBy::create(0.13f, Vec2(0, -10))), callback);
            break;
        // Dips 20 below the current position, not the target, before travelling on to the target
        // in 0.25 s.
        case QMAniTypeMoveDip:
            action = sequence(wait, easeOut(eng::MoveBy::create(0.2f, Vec2(0, -20))),
                              easeIn(eng::MoveTo::create(0.25f, target)), callback);
            break;
        default: return 0;
    }
    return runTagged(node, action, kTagMove);
}

float SpriteAnimation::rotation(Node* node, float angle, float duration, float delay) {
    if (refuseNull(node, "SpriteAnimation::rotation")) return 0;
    node->stopActionByTag(kTagRotation);
    // Turns to the absolute angle given, not by it. Negative times count as 0.
    return runTagged(node,
                     sequence(eng::DelayTime::create(std::max(0.0f, delay)),
                              easeInOut(eng::RotateTo::create(std::max(0.0f, duration), angle))),
                     kTagRotation);
}
