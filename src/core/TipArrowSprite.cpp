/*
 * Builds each hint as one engine action around a rest state saved on the sprite. A start goes
 * through playTipAni(), which first returns to rest, reads the scale and facing from there,
 * composes a cycle and runs it once or for ever. Delayed starts are actions on the same node, so
 * the stopAllActions() in restoreRest() ends them together with a running hint. The composed
 * moves, turns and scalings undo themselves within the cycle, which lets a loop repeat without
 * going back to rest.
 */
#include "core/TipArrowSprite.h"

#include <cmath>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

namespace {

using eng::ActionInterval;
using eng::FiniteTimeAction;
using eng::Vec2;

constexpr const char* kTag = "YKUtils";
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kFade = 0.15f;

// Make visible; fade in; `middle` three times; fade out; make invisible.
ActionInterval* fadedTriple(FiniteTimeAction* middle) {
    return eng::Sequence::create(eng::Show::create(), eng::FadeIn::create(kFade), eng::Repeat::create(middle, 3),
                                 eng::FadeOut::create(kFade), eng::Hide::create(), nullptr);
}

// Three times: make visible; together `move` (1 s) and a fade in, a wait and
// a fade out; `back` at once; make invisible; wait 0.5 s.
ActionInterval* shownTriple(ActionInterval* move, FiniteTimeAction* back) {
    // 0.15 + 0.7 + 0.15 makes 1 s, the length of `move`, so the arrow is transparent when `back`
    // jumps it to its start. With the 0.5 s wait a round takes 1.5 s and the three take 4.5 s.
    ActionInterval* fades =
        eng::Sequence::create(eng::FadeIn::create(kFade), eng::DelayTime::create(0.7f), eng::FadeOut::create(kFade), nullptr);
    return eng::Repeat::create(eng::Sequence::create(eng::Show::create(), eng::Spawn::create(move, fades, nullptr), back,
                                                     eng::Hide::create(), eng::DelayTime::create(0.5f), nullptr),
                               3);
}

FiniteTimeAction* moveAtOnce(const Vec2& delta) {
    return eng::CallFuncN::create([delta](eng::Node* n) { n->setPosition(n->getPosition() + delta); });
}

FiniteTimeAction* turnAtOnce(float degrees) {
    return eng::CallFuncN::create([degrees](eng::Node* n) { n->setRotation(n->getRotation() + degrees); });
}

ActionInterval* slide(const Vec2& way, float length) {
    return shownTriple(eng::MoveBy::create(1.0f, way * length), moveAtOnce(way * -length));
}

} // namespace

TipArrowSprite* TipArrowSprite::create(const char* file, float rotation) {
    return eng::createInitialisedBy<TipArrowSprite>([&](TipArrowSprite* arrow) {
        if (!arrow->initWithFile(file, true)) return false;
        arrow->hideAtRest();
        arrow->setRotation(rotation);
        arrow->saveCurrentRotation();
        return true;
    });
}

TipArrowSprite* TipArrowSprite::create(YKSprite* source) {
    if (!source) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "TipArrowSprite::create", "no sprite to copy");
        return nullptr;
    }
    return eng::createInitialisedBy<TipArrowSprite>([&](TipArrowSprite* arrow) {
        if (!arrow->initWithFile(source->getSpriteFileName(), true)) return false;
        // The copy comes before hiding and saving: whatever state it brings, the arrow ends
        // invisible, and the rotation saved is the one it has after the copy.
        copyProperties(source, arrow, false);
        arrow->hideAtRest();
        arrow->saveCurrentRotation();
        return true;
    });
}

void TipArrowSprite::onEnter() {
    YKSprite::onEnter();
    saveCurrentPosition();
    saveCurrentScale();
    // Rotation is restored, not saved, so a turn made between creation and entering does not
    // become the rest rotation.
    restoreSavedRotation(0);
    saveCurrentZOrder();
    saveCurrentEnabled(true);
}

Vec2 TipArrowSprite::direction(float rotation) {
    const float r = rotation * kDegreesToRadians;
    // y grows upward, so the sine is positive: 90 degrees gives (0, 1), up, and 180 gives (1, 0),
    // right.
    return Vec2(-std::cos(r), std::sin(r));
}

void TipArrowSprite::restoreRest() {
    // Stopping comes first, or a running action would move the arrow off its rest state again on
    // its next step.
    stopAllActions();
    // Before it has entered a scene the arrow stands where it rests: entering
    // saves that place and scale.
    if (isRunning()) {
        restoreSavedScale(0);
        restoreSavedPosition(0);
    }
    restoreSavedRotation(0);
}

// Before the arrow enters a scene onEnter() has saved no scale, so the present one counts.
float TipArrowSprite::restScale() const { return isRunning() ? getSavedScale() : getScaleX(); }

void TipArrowSprite::hideAtRest() {
    setVisible(false);
    setOpacity(0);
}

void TipArrowSprite::playTipAni(QMAniTypeArrow type, bool loop, float pause) {
    restoreRest();
    const float s = restScale();
    // Read after restoreRest() has turned the arrow back; a rotation left by a pulse or a
    // half-done turn would send the slide elsewhere.
    const Vec2 way = direction(getRotation());
    ActionInterval* cycle = nullptr;
    switch (type) {
        case QMAniTypeArrowNudge:
            cycle = fadedTriple(eng::Sequence::create(eng::MoveBy::create(0.2f, way * 10), eng::MoveBy::create(0.2f, way * -10),
                                                      nullptr));
            break;
        case QMAniTypeArrowPulse:
            // The zero rotation outlasts the cycle; the next restoreRest() turns the arrow back.
            cycle = eng::Sequence::create(
                eng::CallFuncN::create([](eng::Node* n) { n->setRotation(0); }),
                fadedTriple(eng::Sequence::create(eng::ScaleTo::create(0.2f, s * 1.1f), eng::ScaleTo::create(0.2f, s),
                                                  nullptr)),
                nullptr);
            break;
        case QMAniTypeArrowSlide: cycle = slide(way, 50); break;
        case QMAniTypeArrowTurn: {
            const float turn = isFlippedX() ? -45.0f : 45.0f;
            cycle = shownTriple(eng::RotateBy::create(1.0f, turn), turnAtOnce(-turn));
            break;
        }
        case QMAniTypeArrowShortSlide: cycle = slide(way, 20); break;
        default:
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "TipArrowSprite::playTipAni", "no arrow animation of type",
                          static_cast<int>(type));
            hideAtRest();
            return;
    }
    if (loop) {
        runAction(eng::RepeatForever::create(
            eng::Sequence::create(cycle, eng::DelayTime::create(pause), nullptr)));
    } else {
        runAction(cycle);
    }
}

void TipArrowSprite::playTipAniDelay(QMAniTypeArrow type, bool loop, float delay, float pause) {
    if (delay == 0) {
        playTipAni(type, loop, pause);
        return;
    }
    // Only the pending start goes; a hint already running plays on until the new start fires.
    stopActionByTag(kTagPendingStart);
    auto* start = eng::Sequence::create(eng::DelayTime::create(delay),
                                        eng::CallFunc::create([this, type, loop, pause] { playTipAni(type, loop, pause); }),
                                        nullptr);
    start->setTag(kTagPendingStart);
    runAction(start);
}

void TipArrowSprite::playTipAniFrontDelay(QMAniTypeArrow type, bool loop, float delay) {
    if (delay == 0) {
        playTipAni(type, loop, 0);
        return;
    }
    // playTipAni() stops this very sequence in its first step, so the wait behind it holds nothing
    // up and the length of `delay` does not matter beyond being nonzero.
    runAction(eng::Sequence::create(eng::CallFunc::create([this, type, loop] { playTipAni(type, loop, 0); }),
                                    eng::DelayTime::create(delay), nullptr));
}

void TipArrowSprite::stopTipAni() {
    restoreRest();
    hideAtRest();
}
