// YKBase node state: enabled and grey, opacity and colour over a subtree,
// canned actions, saved properties, user data, following, node-space
// conversions and cloning.
#include <cmath>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "nodes/YKActions.h"
#include "nodes/YKBase.h"
#include "nodes/YKUtils.h"

namespace {
// The handler lives inside a function, so it is built on first use and can be installed during
// static start-up of another source file, whatever the order. One handler serves all nodes.
YKBase::GrayProgramHandler& grayHandler() {
    static YKBase::GrayProgramHandler handler;
    return handler;
}

YKBase::PlainNodeCloner& plainCloner() {
    static YKBase::PlainNodeCloner cloner;
    return cloner;
}

// True for a layer kind whose opacity does not cascade. The fades below then only show or hide the
// layer itself and leave the fading to its children.
bool isNonCascadingLayer(eng::Node* node) {
    return YKBase::nodeYKInstanceType(node) == 2 && !node->isCascadeOpacityEnabled();
}

// A node's position is given in its parent's space, so the parent does the conversion; without a
// parent the position already counts as world space. The node must not be null.
eng::Vec2 worldPositionOf(eng::Node* n) {
    eng::Node* parent = n->getParent();
    return parent ? parent->convertToWorldSpace(n->getPosition()) : n->getPosition();
}
} // namespace

// --- enabled and grey ------------------------------------------------------------

void YKBase::setEnabled(bool on, bool recursive) {
    // The flag is set even when there is no node part yet; only the walk over the children needs
    // the node.
    _settings.enabled = on;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    // The walk follows YKBase children alone. A plain engine child ends its branch, so a YKBase
    // node below it keeps its state.
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->setEnabled(on, true);
}

// Replaces the one shared handler. Nodes that are already grey are not visited again, so install
// it before the first node turns grey.
void YKBase::setGrayProgramHandler(GrayProgramHandler handler) { grayHandler() = std::move(handler); }
void YKBase::setPlainNodeCloner(PlainNodeCloner cloner) { plainCloner() = std::move(cloner); }

// With no handler installed this does nothing, although setGrayEnabled has already recorded the
// new state by then.
void YKBase::applyGrayProgram(eng::Node* node, bool gray) {
    if (grayHandler()) grayHandler()(node, gray);
}

void YKBase::setGrayEnabled(bool gray, bool recursive) {
    eng::Node* node = nodeInstance();
    // The node's own program is changed only when the state changes. The children are still
    // visited on a repeated call, so a child whose state differs is brought into line.
    if (gray != _node.grayEnabled) {
        _node.grayEnabled = gray;
        if (node) applyGrayProgram(node, gray);
    }
    if (!recursive || !node) return;
    for (eng::Node* child : node->getChildren()) {
        // A YKBase child keeps its own grey flag and passes the call on. A plain sprite has no
        // such flag, so its program is applied on each call and its own children are not visited.
        if (YKBase* yk = convertToYKBase(child))
            yk->setGrayEnabled(gray, true);
        else if (dynamic_cast<eng::Sprite*>(child))
            applyGrayProgram(child, gray);  // other plain children are skipped
    }
}

// --- opacity and colour over a subtree ----------------------------------------------

void YKBase::setOpacityAndChildren(uint8_t opacity) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->setOpacity(opacity);
    // With cascading on, the engine already carries this node's opacity down to the children.
    // Setting it on them as well would dim them twice: 128 under 128 would show as about 64.
    if (node->isCascadeOpacityEnabled()) return;
    for (eng::Node* child : node->getChildren()) {
        // A YKBase child decides for itself whether to go deeper, by its own cascade setting. A
        // plain child takes the value alone and its children are left as they are.
        if (YKBase* yk = convertToYKBase(child))
            yk->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

// Works like setOpacityAndChildren, but stops at a node with cascading colour; the two cascade
// settings are separate, so the walks can end at different depths.
void YKBase::setColorAndChildren(const eng::Color3B& color) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->setColor(color);
    if (node->isCascadeColorEnabled()) return;
    for (eng::Node* child : node->getChildren()) {
        if (YKBase* yk = convertToYKBase(child))
            yk->setColorAndChildren(color);
        else
            child->setColor(color);
    }
}

// --- canned actions -----------------------------------------------------------------

void YKBase::runActionFadeIn(float duration, float delay, bool show, int depth, bool stopFirst) {
    // The subtree is cleared before the delay starts, so nothing shows at its old opacity while
    // waiting. It is needed here because a target of 255 makes fadeNodeTo start from the present
    // opacity.
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopFirst);
}

void YKBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopFirst) {
    // The goal is whatever opacity each node has at the moment of the call. Called halfway through
    // another fade, at 90 say, the node fades up to 90 and not to its former full value.
    runActionFadeTo(duration, -1, delay, show, depth, stopFirst);
}

void YKBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopFirst) {
    // The goal is the opacity kept by saveCurrentOpacity or setSavedOpacity, 255 if neither was
    // called. Plain children have no saved value and go to 255.
    runActionFadeTo(duration, -2, delay, show, depth, stopFirst);
}

void YKBase::fadeNodeTo(eng::Node* node, float duration, int target, uint8_t saved, float delay, bool show,
                        bool stopFirst) {
    // This stops every action on the node, not just fades: a move or a runActionDelay callback
    // still waiting is dropped too.
    if (stopFirst) node->stopAllActions();
    uint8_t to;
    if (target == -1) {
        // The opacity has to be read before it is cleared on the next line, or the fade would end
        // at 0.
        to = node->getOpacity();
        node->setOpacity(0);
    } else if (target == -2) {
        to = saved;
        node->setOpacity(0);
    } else {
        // Only the low eight bits count: 0..255 stay as they are, 300 becomes 44, and -3 becomes
        // 253 with the fade starting from 0.
        to = static_cast<uint8_t>(static_cast<unsigned>(target) & 0xFFu);
        if (target < 0) node->setOpacity(0);
    }
    // The action list ends at the first null, so a null here would cut off the fade that follows.
    // A delay of zero length fills the place when nothing is to be shown.
    eng::FiniteTimeAction* showStep =
        show ? static_cast<eng::FiniteTimeAction*>(eng::Show::create()) : eng::DelayTime::create(0);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), showStep, eng::FadeTo::create(duration, to),
                                          nullptr));
}

void YKBase::runActionFadeTo(float duration, int target, float delay, bool show, int depth, bool stopFirst) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // This branch ignores stopFirst, so actions already running on the layer go on.
    if (isNonCascadingLayer(node)) {
        // The layer itself draws nothing to fade; it is only shown.
        if (show && !node->isVisible())
            node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create(), nullptr));
    } else {
        fadeNodeTo(node, duration, target, _saved.opacity, delay, show, stopFirst);
    }
    // Below a cascading node the children follow its opacity by themselves; fades of their own
    // would multiply with it.
    if (node->isCascadeOpacityEnabled()) return;

    // depth limits how far down nodes are made visible, not how far the fade goes. With show set
    // and depth 2, this node, its children and its grandchildren are shown; deeper ones fade but
    // stay hidden if they were. A negative depth behaves like 0.
    const bool childShow = show && depth > 0;
    for (eng::Node* child : node->getChildren()) {
        if (YKBase* yk = convertToYKBase(child))
            yk->runActionFadeTo(duration, target, delay, childShow, depth - 1, stopFirst);
        else
            fadeNodeTo(child, duration, target, 255, delay, childShow, stopFirst);
    }
}

void YKBase::fadeNodeOut(eng::Node* node, float duration, float delay, bool hide, bool stopFirst) {
    if (stopFirst) node->stopAllActions();
    // The hide step is last in the list, so here a null can simply end the list early. The node is
    // hidden only once the fade is over, and its opacity stays at 0: showing it again later also
    // needs an opacity.
    eng::FiniteTimeAction* hideStep = hide ? eng::Hide::create() : nullptr;
    node->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeOut::create(duration), hideStep, nullptr));
}

void YKBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopFirst) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // The layer waits for delay plus duration, so it disappears when its children have finished
    // fading: with a delay of 0.5 and a duration of 1 it hides after 1.5 seconds. Hiding it sooner
    // would cut their fade short.
    if (isNonCascadingLayer(node)) {
        if (hide)
            node->runAction(
                eng::Sequence::create(eng::DelayTime::create(delay + duration), eng::Hide::create(), nullptr));
    } else {
        fadeNodeOut(node, duration, delay, hide, stopFirst);
    }
    if (node->isCascadeOpacityEnabled()) return;

    // A YKBase child is hidden at the end only while depth is above 0, and each level passes on
    // one less.
    const bool childHide = hide && depth > 0;
    for (eng::Node* child : node->getChildren()) {
        if (YKBase* yk = convertToYKBase(child))
            yk->runActionFadeOut(duration, delay, childHide, depth - 1, stopFirst);
        else if (child->isVisible())
            fadeNodeOut(child, duration, delay, hide, stopFirst);
    }
}

// The target position is in the parent's space. A delay of zero or less starts the move at once,
// without a sequence.
void YKBase::runActionMoveTo(float duration, const eng::Vec2& to, float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (delay > 0)
        node->runAction(
            eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(duration, to), nullptr));
    else
        node->runAction(eng::MoveTo::create(duration, to));
}

void YKBase::runActionMoveIn(float duration, const eng::Vec2& offset, float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // The present position is the end of the move, so call this while the node is at rest in its
    // place. With the node at (100, 50) and an offset of (0, 200) it jumps to (100, 250) hidden,
    // is shown after the delay and slides back to (100, 50).
    const eng::Vec2 p = node->getPosition();
    node->setPosition(p + offset);
    node->setVisible(false);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create(),
                                          eng::MoveTo::create(duration, p), nullptr));
}

void YKBase::runActionMoveOut(float duration, const eng::Vec2& offset, float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    const eng::Vec2 p = node->getPosition();
    // After hiding, a move of zero duration puts the node back where it started, so that showing
    // it again or a later runActionMoveIn finds its resting place. The hide must come before that
    // step, or the node would be seen jumping back. Stopped partway, the node stays visible where
    // it is.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(duration, p + offset),
                                          eng::Hide::create(), eng::MoveTo::create(0, p), nullptr));
}

void YKBase::runActionDelayRemoveSelf(float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // The parent lets go of the node here, which may destroy it. Code that holds a plain pointer
    // to the node must not use it after the delay has passed.
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::RemoveSelf::create(true), nullptr));
}

// The wait is an action of this node, so anything that stops the node's actions, such as a fade
// with stopFirst, also cancels the callback. Whatever fn captures must live until then.
void YKBase::runActionDelay(float delay, const std::function<void()>& fn) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create(fn), nullptr));
}

void YKBase::runActionRepeat(float interval, unsigned int count, const std::function<void()>& fn) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // Each round waits first and calls afterwards: an interval of 0.5 and a count of 3 give calls
    // after 0.5, 1.0 and 1.5 seconds, none at once.
    node->runAction(eng::Repeat::create(
        eng::Sequence::create(eng::DelayTime::create(interval), eng::CallFunc::create(fn), nullptr), count));
}

void YKBase::runActionRepeatForever(float interval, const std::function<void()>& fn) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // This goes on until the node's actions are stopped. A fade with stopFirst ends it as well.
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(interval), eng::CallFunc::create(fn), nullptr)));
}

// --- saved properties -----------------------------------------------------------------

void YKBase::saveCurrentPosition() {
    if (eng::Node* node = nodeInstance()) _saved.position = node->getPosition();
}

void YKBase::restoreSavedPosition(float duration) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // A duration of zero or less sets the position at once, without an action; the other restore
    // methods that take only a duration follow the same rule.
    if (duration > 0)
        node->runAction(eng::MoveTo::create(duration, _saved.position));
    else
        node->setPosition(_saved.position);
}

void YKBase::restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter, bool recursive, float delay,
                                  const std::function<void()>& fn) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    // An empty fn is replaced by a function that does nothing, so the last step of the sequence
    // has something to call.
    std::function<void()> after = fn ? fn : [] {};
    // enabledDuring holds from the start, through the delay and the move; enabledAfter and fn come
    // only at the very end. If the node's actions are stopped earlier, neither is reached and the
    // node keeps enabledDuring.
    node->runAction(eng::Sequence::create(YKActionSetEnabled::create(enabledDuring, recursive),
                                          eng::DelayTime::create(delay), eng::MoveTo::create(duration, _saved.position),
                                          YKActionSetEnabled::create(enabledAfter, recursive),
                                          eng::CallFunc::create(after), nullptr));
}

void YKBase::saveCurrentScale() {
    if (eng::Node* node = nodeInstance()) {
        _saved.scaleX = node->getScaleX();
        _saved.scaleY = node->getScaleY();
    }
}

void YKBase::restoreSavedScale(float duration) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0) {
        node->runAction(eng::ScaleTo::create(duration, _saved.scaleX, _saved.scaleY));
    } else {
        node->setScaleX(_saved.scaleX);
        node->setScaleY(_saved.scaleY);
    }
}

void YKBase::saveCurrentZOrder() {
    if (eng::Node* node = nodeInstance()) _saved.zOrder = node->getLocalZOrder();
}

void YKBase::restoreSavedZOrder() {
    if (eng::Node* node = nodeInstance()) node->setLocalZOrder(_saved.zOrder);
}

void YKBase::saveCurrentGlobalZOrder() {
    // The whole-number part, truncated toward zero.
    if (eng::Node* node = nodeInstance()) _saved.globalZOrder = static_cast<int>(node->getGlobalZOrder());
}

void YKBase::restoreSavedGlobalZOrder() {
    // The fraction lost on saving does not come back: a global z-order of 2.7 is restored as 2.
    if (eng::Node* node = nodeInstance()) node->setGlobalZOrder(static_cast<float>(_saved.globalZOrder));
}

void YKBase::saveCurrentRotation() {
    // One angle stands for the whole rotation, read from the X part. This suits nodes whose X and
    // Y angles are equal.
    if (eng::Node* node = nodeInstance()) _saved.rotation = node->getRotationSkewX();
}

void YKBase::restoreSavedRotation(float duration) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0)
        node->runAction(eng::RotateTo::create(duration, _saved.rotation));
    else
        node->setRotation(_saved.rotation);
}

void YKBase::saveCurrentVisible() {
    if (eng::Node* node = nodeInstance()) _saved.visible = node->isVisible();
}

void YKBase::restoreSavedVisible() {
    if (eng::Node* node = nodeInstance()) node->setVisible(_saved.visible);
}

void YKBase::saveCurrentEnabled(bool recursive) {
    // Each node in the walk keeps its own flag, so a subtree with mixed states can be restored as
    // it was.
    _saved.enabled = _settings.enabled;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->saveCurrentEnabled(true);
}

void YKBase::restoreSavedEnabled(bool recursive) {
    // Not recursive on purpose: each child restores its own saved flag below, and a recursive call
    // would first spread this node's value over the whole subtree.
    setEnabled(_saved.enabled, false);
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->restoreSavedEnabled(true);
}

void YKBase::setSavedEnabled(bool value, bool recursive) {
    _saved.enabled = value;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->_saved.enabled = value;
}

void YKBase::saveCurrentOpacity() {
    if (eng::Node* node = nodeInstance()) _saved.opacity = node->getOpacity();
}

void YKBase::restoreSavedOpacity(float duration) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0)
        node->runAction(eng::FadeTo::create(duration, _saved.opacity));
    else
        node->setOpacity(_saved.opacity);
}

void YKBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    // Only this node's flag is saved. For the subtree call saveCurrentEnabled with recursive set.
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// --- user data --------------------------------------------------------------------------

void YKBase::setUserRef(eng::Ref* ref) {
    // The new reference is retained before the old one is released. When the same object is set
    // again and this is its last owner, releasing first would destroy it. Null just lets go of the
    // old one.
    if (ref) ref->retain();
    if (_node.userRef) _node.userRef->release();
    _node.userRef = ref;
}

// --- following ----------------------------------------------------------------------------

void YKBase::followNode(eng::Node* target, const eng::Vec2& offset, bool scale, bool rotation) {
    // The per-frame step is scheduled only when following begins and removed only when it ends;
    // changing from one target to another just replaces the fields below. The target is a plain
    // pointer read on each step, so following must be ended with null before the target is
    // destroyed.
    if (target && !_follow.target) {
        scheduler()->scheduleUpdate(this, 0, false, [this](float) { followStep(); });
    } else if (!target && _follow.target && _listeners.scheduler) {
        _listeners.scheduler->unscheduleUpdate(this);
    }
    _follow.target = target;
    _follow.offset = offset;
    _follow.scale = scale;
    _follow.rotation = rotation;
}

void YKBase::followStep() {
    eng::Node* node = nodeInstance();
    eng::Node* target = _follow.target;
    // Nothing moves while either node is off the running scene, but the step stays scheduled and
    // takes up again when both run.
    if (!node || !target || !target->isRunning() || !node->isRunning()) return;
    eng::Vec2 world = worldPositionOf(target);
    eng::Node* parent = node->getParent();
    // The offset is added after the conversion, so it counts in the parent's units: under a parent
    // scaled by 2, an offset of 10 is 20 units in the world.
    eng::Vec2 p = (parent ? parent->convertToNodeSpace(world) : world) + _follow.offset;
    // Position, scale and rotation are written only when they differ, so a target at rest causes
    // no changes to this node.
    if (p != node->getPosition()) node->setPosition(p);
    if (_follow.scale) {
        eng::Vec2 s = getScaleFromNode(target);
        if (s.x != node->getScaleX() || s.y != node->getScaleY()) {
            node->setScaleX(s.x);
            node->setScaleY(s.y);
        }
    }
    if (_follow.rotation) {
        eng::Vec2 r = getRotationFromNodeXY(target);
        if (r.x != node->getRotationSkewX()) node->setRotationSkewX(r.x);
        if (r.y != node->getRotationSkewY()) node->setRotationSkewY(r.y);
    }
}

// --- geometry ------------------------------------------------------------------------------

eng::Vec2 YKBase::getPositionWorld() {
    eng::Node* node = nodeInstance();
    return node ? worldPositionOf(node) : eng::Vec2();
}

void YKBase::setPositionWorld(const eng::Vec2& world) {
    eng::Node* node = nodeInstance();
    // A node without a parent is left where it is, although getPositionWorld does answer for one.
    if (node && node->getParent()) node->setPosition(node->getParent()->convertToNodeSpace(world));
}

void YKBase::setPositionFromNode(eng::Node* n) {
    // Both nodes need a parent: n is checked here and this node in setPositionWorld. Otherwise
    // nothing happens.
    if (n && n->getParent()) setPositionWorld(worldPositionOf(n));
}

// The result is the position this node would need as a child of n to stay at the same place in the
// world; cloneToNode relies on that. n must not be null.
eng::Vec2 YKBase::getPositionInNode(eng::Node* n) { return n->convertToNodeSpace(getPositionWorld()); }

eng::Vec2 YKBase::getPositionFromNode(eng::Node* n) {
    // Without parents, world space stands in for the missing parent space.
    eng::Vec2 world = worldPositionOf(n);
    // The answer is in the space of this node's parent, so it can be passed straight to
    // setPosition.
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

eng::Vec2 YKBase::getScaleInNode(eng::Node* n) {
    eng::Vec2 mine = YKUtils::getNodeToWorldScale(nodeInstance());
    eng::Vec2 theirs = YKUtils::getNodeToWorldScale(n);
    // A world scale of 3 seen from a node with a world scale of 2 gives 1.5. Neither axis of n may
    // have a world scale of zero.
    return eng::Vec2(mine.x / theirs.x, mine.y / theirs.y);
}

eng::Vec2 YKBase::getScaleFromNode(eng::Node* n) {
    eng::Vec2 theirs = YKUtils::getNodeToWorldScale(n);
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    eng::Vec2 base = parent ? YKUtils::getNodeToWorldScale(parent) : eng::Vec2(1, 1);
    // This is the local scale that gives this node the same world scale as n: with n at 3 and the
    // parent at 2 it is 1.5, and 1.5 times 2 is 3 again. The parent's world scale must not be
    // zero.
    return eng::Vec2(theirs.x / base.x, theirs.y / base.y);
}

float YKBase::getRotationInNode(eng::Node* n) {
    // A plain difference of world angles: 90 against 30 gives 60. It is not brought back into one
    // turn, so results outside 0..360 can occur.
    return YKUtils::getNodeToWorldRotation(nodeInstance()) - YKUtils::getNodeToWorldRotation(n);
}

eng::Vec2 YKBase::getRotationInNodeXY(eng::Node* n) {
    return YKUtils::getNodeToWorldRotationXY(nodeInstance()) - YKUtils::getNodeToWorldRotationXY(n);
}

float YKBase::getRotationFromNode(eng::Node* n) {
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    // The parent's turn is taken off because the engine adds it again when drawing; a missing
    // parent counts as no turn.
    return YKUtils::getNodeToWorldRotation(n) - (parent ? YKUtils::getNodeToWorldRotation(parent) : 0.0f);
}

eng::Vec2 YKBase::getRotationFromNodeXY(eng::Node* n) {
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    return YKUtils::getNodeToWorldRotationXY(n) - (parent ? YKUtils::getNodeToWorldRotationXY(parent) : eng::Vec2());
}

// --- cloning ----------------------------------------------------------------------------------

void YKBase::copyProperties(YKBase* from, YKBase* to, bool withTouch) {
    if (!from || !to) return;
    // The callbacks are set before the capability flags further down, so the flags end up as in
    // the source whatever these setters do to them.
    if (withTouch) {
        to->setOnTouchAble(from->_callbacks.onTouchAble);
        to->setOnClick(from->_callbacks.onClick);
        to->setOnDoubleClick(from->_callbacks.onDoubleClick);
        to->setOnMoveEnded(from->_callbacks.onMoveEnded);
        to->setOnTouchEnded(from->_callbacks.onTouchEnded);
        to->setOnMoving(from->_callbacks.onMoving);
        to->setOnWillMoveTo(from->_callbacks.onWillMoveTo);
    }
    // An empty string is not copied; the receiver then keeps the one it has.
    if (!from->_node.userString.empty()) to->_node.userString = from->_node.userString;

    eng::Node* src = from->nodeInstance();
    eng::Node* dst = to->nodeInstance();
    // Opacity, colour, content size and z-order are not among these. cloneSubNodes hands the
    // z-order and the tag over when it adds the copy to its new parent.
    if (src && dst) {
        dst->setScaleX(src->getScaleX());
        dst->setScaleY(src->getScaleY());
        dst->setRotationSkewX(src->getRotationSkewX());
        dst->setRotationSkewY(src->getRotationSkewY());
        dst->setAnchorPoint(src->getAnchorPoint());
        dst->setPosition(src->getPosition());
        dst->setVisible(src->isVisible());
        dst->setName(src->getName());
    }

    if (withTouch) {
        to->setMoveAble(from->_settings.moveAble);
        to->_settings.horizontalMove = from->_settings.horizontalMove;
        to->_settings.verticalMove = from->_settings.verticalMove;
        to->setClickAble(from->_settings.clickAble);
        to->setTouchPriority(from->_settings.touchPriority);
        to->setTouchSwallowsTouches(from->_settings.touchSwallowsTouches);
        to->_press.moveEffect = from->_press.moveEffect;
        to->_press.clickEffect = from->_press.clickEffect;
        to->_press.effectColor = from->_press.effectColor;
        to->_press.effectOpacity = from->_press.effectOpacity;
        to->_press.effectColorEnabled = from->_press.effectColorEnabled;
        to->_press.effectOpacityEnabled = from->_press.effectOpacityEnabled;
    }
    // The rectangle is copied together with the space it is measured in, since its numbers mean
    // something else in the other space.
    if (from->_rects.customEnabled) to->setCustomizeTouchRect(from->_rects.custom, from->_rects.customInNode);
    // The pressed picture is set before the selected state, so that it is already known when the
    // state is applied.
    to->setSelectedSpriteSuffix(from->_press.selectedSpriteSeparator, from->_press.selectedSpriteSuffix.c_str(), false);
    to->setIsSelected(from->_press.selected);
    if (withTouch) {
        to->_settings.rotateAble = from->_settings.rotateAble;
        to->_settings.zoomAble = from->_settings.zoomAble;
        to->_settings.zoomMinScale = from->_settings.zoomMinScale;
        to->_settings.zoomMaxScale = from->_settings.zoomMaxScale;
        // Set only after the selected state was copied, so that step does not report to the
        // source's callback.
        to->setOnSelected(from->_callbacks.onSelected);
    }

    to->_settings.relativeMove = from->_settings.relativeMove;
    to->setEnabled(from->_settings.enabled, false);
    to->_settings.invisibleTouchAble = from->_settings.invisibleTouchAble;
    to->_node.userTag = from->_node.userTag;
}

eng::Node* YKBase::clonePlainNode(eng::Node* child) {
    // A gradient layer is also a colour layer, so it has to be tested first; the other way round
    // it would be copied as a flat colour.
    if (auto* g = dynamic_cast<eng::LayerGradient*>(child)) {
        auto* copy = eng::LayerGradient::create(eng::Color4B(g->getStartColor(), g->getStartOpacity()),
                                                eng::Color4B(g->getEndColor(), g->getEndOpacity()), g->getVector());
        // The gradient's create call takes no size, unlike the colour layer's below, so the size
        // is set afterwards.
        if (copy) copy->setContentSize(g->getContentSize());
        return copy;
    }
    if (auto* c = dynamic_cast<eng::LayerColor*>(child)) {
        auto* copy = eng::LayerColor::create(eng::Color4B(c->getColor(), c->getOpacity()), c->getContentSize().width,
                                             c->getContentSize().height);
        return copy;
    }
    // Sprites and nine-slice sprites are copied by the picture kinds' cloner.
    if (plainCloner()) return plainCloner()(child);
    return nullptr;
}

void YKBase::cloneSubNodes(eng::Node* from, eng::Node* to, bool withTouch, bool withPlainNodes) {
    if (!from || !to) return;
    // The list is copied because clones are added during the walk. When from and to are the same
    // node, walking the live list would meet the new copies and clone them again.
    eng::Vector<eng::Node*> children = from->getChildren();
    for (eng::Node* child : children) {
        if (YKBase* yk = convertToYKBase(child)) {
            YKBase* copy = yk->clone(withTouch, withPlainNodes);
            if (copy && copy->nodeInstance())
                to->addChild(copy->nodeInstance(), child->getLocalZOrder(), child->getTag());
            continue;
        }
        if (!withPlainNodes) continue;
        eng::Node* copy = clonePlainNode(child);
        // A kind that cannot be copied is left out of the clone without any notice to the caller.
        if (!copy) continue;
        // The plain copy gets its placement here, as copyProperties works on YKBase objects only.
        // This loop does not go into the plain child's own children.
        copy->setPosition(child->getPosition());
        copy->setScaleX(child->getScaleX());
        copy->setScaleY(child->getScaleY());
        copy->setRotationSkewX(child->getRotationSkewX());
        copy->setRotationSkewY(child->getRotationSkewY());
        copy->setVisible(child->isVisible());
        copy->setAnchorPoint(child->getAnchorPoint());
        to->addChild(copy, child->getLocalZOrder(), child->getTag());
    }
}

YKBase* YKBase::cloneToNode(eng::Node* target, int zOrder, bool withTouch, bool withPlainNodes) {
    eng::Node* node = nodeInstance();
    if (!node || !target) return nullptr;
    YKBase* copy = clone(withTouch, withPlainNodes);
    if (!copy || !copy->nodeInstance()) return nullptr;
    eng::Node* cn = copy->nodeInstance();
    // Position, rotation and scale are worked out from this node, not from the copy, and replace
    // what the clone brought along, so the copy appears in the same place, angle and size under
    // its new parent. The target's world scale must not be zero on either axis.
    cn->setPosition(getPositionInNode(target));
    cn->setRotation(getRotationInNode(target));
    eng::Vec2 s = getScaleInNode(target);
    cn->setScaleX(s.x);
    cn->setScaleY(s.y);
    target->addChild(cn, zOrder == KEEP_Z_ORDER ? node->getLocalZOrder() : zOrder);
    return copy;
}
