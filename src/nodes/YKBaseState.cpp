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
YKBase::GrayProgramHandler& grayHandler() {
    static YKBase::GrayProgramHandler handler;
    return handler;
}

YKBase::PlainNodeCloner& plainCloner() {
    static YKBase::PlainNodeCloner cloner;
    return cloner;
}

bool isNonCascadingLayer(eng::Node* node) {
    return YKBase::nodeYKInstanceType(node) == 2 && !node->isCascadeOpacityEnabled();
}

eng::Vec2 worldPositionOf(eng::Node* n) {
    eng::Node* parent = n->getParent();
    return parent ? parent->convertToWorldSpace(n->getPosition()) : n->getPosition();
}
} // namespace

// --- enabled and grey ------------------------------------------------------------

void YKBase::setEnabled(bool on, bool recursive) {
    enabled = on;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->setEnabled(on, true);
}

void YKBase::setGrayProgramHandler(GrayProgramHandler handler) { grayHandler() = std::move(handler); }
void YKBase::setPlainNodeCloner(PlainNodeCloner cloner) { plainCloner() = std::move(cloner); }

void YKBase::applyGrayProgram(eng::Node* node, bool gray) {
    if (grayHandler()) grayHandler()(node, gray);
}

void YKBase::setGrayEnabled(bool gray, bool recursive) {
    eng::Node* node = nodeInstance();
    if (gray != grayEnabled) {
        grayEnabled = gray;
        if (node) applyGrayProgram(node, gray);
    }
    if (!recursive || !node) return;
    for (eng::Node* child : node->getChildren()) {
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
    if (node->isCascadeOpacityEnabled()) return;
    for (eng::Node* child : node->getChildren()) {
        if (YKBase* yk = convertToYKBase(child))
            yk->setOpacityAndChildren(opacity);
        else
            child->setOpacity(opacity);
    }
}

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
    setOpacityAndChildren(0);
    runActionFadeTo(duration, 255, delay, show, depth, stopFirst);
}

void YKBase::runActionFadeInCurrentOpacity(float duration, float delay, bool show, int depth, bool stopFirst) {
    runActionFadeTo(duration, -1, delay, show, depth, stopFirst);
}

void YKBase::runActionFadeInSavedOpacity(float duration, float delay, bool show, int depth, bool stopFirst) {
    runActionFadeTo(duration, -2, delay, show, depth, stopFirst);
}

void YKBase::fadeNodeTo(eng::Node* node, float duration, int target, uint8_t saved, float delay, bool show,
                        bool stopFirst) {
    if (stopFirst) node->stopAllActions();
    uint8_t to;
    if (target == -1) {
        to = node->getOpacity();
        node->setOpacity(0);
    } else if (target == -2) {
        to = saved;
        node->setOpacity(0);
    } else {
        to = static_cast<uint8_t>(static_cast<unsigned>(target) & 0xFFu);
        if (target < 0) node->setOpacity(0);
    }
    eng::FiniteTimeAction* showStep =
        show ? static_cast<eng::FiniteTimeAction*>(eng::Show::create()) : eng::DelayTime::create(0);
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), showStep, eng::FadeTo::create(duration, to),
                                          nullptr));
}

void YKBase::runActionFadeTo(float duration, int target, float delay, bool show, int depth, bool stopFirst) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (isNonCascadingLayer(node)) {
        // The layer itself draws nothing to fade; it is only shown.
        if (show && !node->isVisible())
            node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::Show::create(), nullptr));
    } else {
        fadeNodeTo(node, duration, target, savedOpacity, delay, show, stopFirst);
    }
    if (node->isCascadeOpacityEnabled()) return;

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
    eng::FiniteTimeAction* hideStep = hide ? eng::Hide::create() : nullptr;
    node->runAction(
        eng::Sequence::create(eng::DelayTime::create(delay), eng::FadeOut::create(duration), hideStep, nullptr));
}

void YKBase::runActionFadeOut(float duration, float delay, bool hide, int depth, bool stopFirst) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (isNonCascadingLayer(node)) {
        if (hide)
            node->runAction(
                eng::Sequence::create(eng::DelayTime::create(delay + duration), eng::Hide::create(), nullptr));
    } else {
        fadeNodeOut(node, duration, delay, hide, stopFirst);
    }
    if (node->isCascadeOpacityEnabled()) return;

    const bool childHide = hide && depth > 0;
    for (eng::Node* child : node->getChildren()) {
        if (YKBase* yk = convertToYKBase(child))
            yk->runActionFadeOut(duration, delay, childHide, depth - 1, stopFirst);
        else if (child->isVisible())
            fadeNodeOut(child, duration, delay, hide, stopFirst);
    }
}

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
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::MoveTo::create(duration, p + offset),
                                          eng::Hide::create(), eng::MoveTo::create(0, p), nullptr));
}

void YKBase::runActionDelayRemoveSelf(float delay) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::RemoveSelf::create(true), nullptr));
}

void YKBase::runActionDelay(float delay, const std::function<void()>& fn) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), eng::CallFunc::create(fn), nullptr));
}

void YKBase::runActionRepeat(float interval, unsigned int count, const std::function<void()>& fn) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->runAction(eng::Repeat::create(
        eng::Sequence::create(eng::DelayTime::create(interval), eng::CallFunc::create(fn), nullptr), count));
}

void YKBase::runActionRepeatForever(float interval, const std::function<void()>& fn) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    node->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(interval), eng::CallFunc::create(fn), nullptr)));
}

// --- saved properties -----------------------------------------------------------------

void YKBase::saveCurrentPosition() {
    if (eng::Node* node = nodeInstance()) savedPosition = node->getPosition();
}

void YKBase::restoreSavedPosition(float duration) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0)
        node->runAction(eng::MoveTo::create(duration, savedPosition));
    else
        node->setPosition(savedPosition);
}

void YKBase::restoreSavedPosition(float duration, bool enabledDuring, bool enabledAfter, bool recursive, float delay,
                                  const std::function<void()>& fn) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    std::function<void()> after = fn ? fn : [] {};
    node->runAction(eng::Sequence::create(YKActionSetEnabled::create(enabledDuring, recursive),
                                          eng::DelayTime::create(delay), eng::MoveTo::create(duration, savedPosition),
                                          YKActionSetEnabled::create(enabledAfter, recursive),
                                          eng::CallFunc::create(after), nullptr));
}

void YKBase::saveCurrentScale() {
    if (eng::Node* node = nodeInstance()) {
        savedScaleX = node->getScaleX();
        savedScaleY = node->getScaleY();
    }
}

void YKBase::restoreSavedScale(float duration) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0) {
        node->runAction(eng::ScaleTo::create(duration, savedScaleX, savedScaleY));
    } else {
        node->setScaleX(savedScaleX);
        node->setScaleY(savedScaleY);
    }
}

void YKBase::saveCurrentZOrder() {
    if (eng::Node* node = nodeInstance()) savedZOrder = node->getLocalZOrder();
}

void YKBase::restoreSavedZOrder() {
    if (eng::Node* node = nodeInstance()) node->setLocalZOrder(savedZOrder);
}

void YKBase::saveCurrentGlobalZOrder() {
    // The whole-number part, truncated toward zero.
    if (eng::Node* node = nodeInstance()) savedGlobalZOrder = static_cast<int>(node->getGlobalZOrder());
}

void YKBase::restoreSavedGlobalZOrder() {
    if (eng::Node* node = nodeInstance()) node->setGlobalZOrder(static_cast<float>(savedGlobalZOrder));
}

void YKBase::saveCurrentRotation() {
    if (eng::Node* node = nodeInstance()) savedRotation = node->getRotationSkewX();
}

void YKBase::restoreSavedRotation(float duration) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0)
        node->runAction(eng::RotateTo::create(duration, savedRotation));
    else
        node->setRotation(savedRotation);
}

void YKBase::saveCurrentVisible() {
    if (eng::Node* node = nodeInstance()) savedVisible = node->isVisible();
}

void YKBase::restoreSavedVisible() {
    if (eng::Node* node = nodeInstance()) node->setVisible(savedVisible);
}

void YKBase::saveCurrentEnabled(bool recursive) {
    savedEnabled = enabled;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->saveCurrentEnabled(true);
}

void YKBase::restoreSavedEnabled(bool recursive) {
    setEnabled(savedEnabled, false);
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->restoreSavedEnabled(true);
}

void YKBase::setSavedEnabled(bool value, bool recursive) {
    savedEnabled = value;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->savedEnabled = value;
}

void YKBase::saveCurrentOpacity() {
    if (eng::Node* node = nodeInstance()) savedOpacity = node->getOpacity();
}

void YKBase::restoreSavedOpacity(float duration) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (duration > 0)
        node->runAction(eng::FadeTo::create(duration, savedOpacity));
    else
        node->setOpacity(savedOpacity);
}

void YKBase::saveCurrentProperties() {
    saveCurrentPosition();
    saveCurrentRotation();
    saveCurrentScale();
    saveCurrentZOrder();
    saveCurrentGlobalZOrder();
    saveCurrentVisible();
    saveCurrentEnabled(false);
    saveCurrentOpacity();
}

// --- user data --------------------------------------------------------------------------

void YKBase::setUserRef(eng::Ref* ref) {
    if (ref) ref->retain();
    if (userRef) userRef->release();
    userRef = ref;
}

// --- following ----------------------------------------------------------------------------

void YKBase::followNode(eng::Node* target, const eng::Vec2& offset, bool scale, bool rotation) {
    if (target && !followTarget) {
        scheduler()->scheduleUpdate(this, 0, false, [this](float) { followStep(); });
    } else if (!target && followTarget && heldScheduler) {
        heldScheduler->unscheduleUpdate(this);
    }
    followTarget = target;
    followOffset = offset;
    followScale = scale;
    followRotation = rotation;
}

void YKBase::followStep() {
    eng::Node* node = nodeInstance();
    eng::Node* target = followTarget;
    if (!node || !target || !target->isRunning() || !node->isRunning()) return;
    eng::Vec2 world = worldPositionOf(target);
    eng::Node* parent = node->getParent();
    eng::Vec2 p = (parent ? parent->convertToNodeSpace(world) : world) + followOffset;
    if (p != node->getPosition()) node->setPosition(p);
    if (followScale) {
        eng::Vec2 s = getScaleFromNode(target);
        if (s.x != node->getScaleX() || s.y != node->getScaleY()) {
            node->setScaleX(s.x);
            node->setScaleY(s.y);
        }
    }
    if (followRotation) {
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
    if (node && node->getParent()) node->setPosition(node->getParent()->convertToNodeSpace(world));
}

void YKBase::setPositionFromNode(eng::Node* n) {
    if (n && n->getParent()) setPositionWorld(worldPositionOf(n));
}

eng::Vec2 YKBase::getPositionInNode(eng::Node* n) { return n->convertToNodeSpace(getPositionWorld()); }

eng::Vec2 YKBase::getPositionFromNode(eng::Node* n) {
    // Without parents, world space stands in for the missing parent space.
    eng::Vec2 world = worldPositionOf(n);
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : world;
}

eng::Vec2 YKBase::getScaleInNode(eng::Node* n) {
    eng::Vec2 mine = YKUtils::getNodeToWorldScale(nodeInstance());
    eng::Vec2 theirs = YKUtils::getNodeToWorldScale(n);
    return eng::Vec2(mine.x / theirs.x, mine.y / theirs.y);
}

eng::Vec2 YKBase::getScaleFromNode(eng::Node* n) {
    eng::Vec2 theirs = YKUtils::getNodeToWorldScale(n);
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    eng::Vec2 base = parent ? YKUtils::getNodeToWorldScale(parent) : eng::Vec2(1, 1);
    return eng::Vec2(theirs.x / base.x, theirs.y / base.y);
}

float YKBase::getRotationInNode(eng::Node* n) {
    return YKUtils::getNodeToWorldRotation(nodeInstance()) - YKUtils::getNodeToWorldRotation(n);
}

eng::Vec2 YKBase::getRotationInNodeXY(eng::Node* n) {
    return YKUtils::getNodeToWorldRotationXY(nodeInstance()) - YKUtils::getNodeToWorldRotationXY(n);
}

float YKBase::getRotationFromNode(eng::Node* n) {
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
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
    if (withTouch) {
        to->setOnTouchAble(from->onTouchAble);
        to->setOnClick(from->onClick);
        to->setOnDoubleClick(from->onDoubleClick);
        to->setOnMoveEnded(from->onMoveEnded);
        to->setOnTouchEnded(from->onTouchEnded);
        to->setOnMoving(from->onMoving);
        to->setOnWillMoveTo(from->onWillMoveTo);
    }
    if (!from->userString.empty()) to->userString = from->userString;

    eng::Node* src = from->nodeInstance();
    eng::Node* dst = to->nodeInstance();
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
        to->setMoveAble(from->moveAble);
        to->horizontalMove = from->horizontalMove;
        to->verticalMove = from->verticalMove;
        to->setClickAble(from->clickAble);
        to->setTouchPriority(from->touchPriority);
        to->setTouchSwallowsTouches(from->touchSwallowsTouches);
        to->moveEffect = from->moveEffect;
        to->clickEffect = from->clickEffect;
        to->effectColor = from->effectColor;
        to->effectOpacity = from->effectOpacity;
        to->effectColorEnabled = from->effectColorEnabled;
        to->effectOpacityEnabled = from->effectOpacityEnabled;
    }
    if (from->customTouchRectEnabled) to->setCustomizeTouchRect(from->customTouchRect, from->customTouchRectInNode);
    to->setSelectedSpriteSuffix(from->selectedSpriteSeparator, from->selectedSpriteSuffix.c_str(), false);
    to->setIsSelected(from->selected);
    if (withTouch) {
        to->rotateAble = from->rotateAble;
        to->zoomAble = from->zoomAble;
        to->zoomMinScale = from->zoomMinScale;
        to->zoomMaxScale = from->zoomMaxScale;
        to->setOnSelected(from->onSelected);
    }

    to->relativeMove = from->relativeMove;
    to->setEnabled(from->enabled, false);
    to->invisibleTouchAble = from->invisibleTouchAble;
    to->userTag = from->userTag;
}

eng::Node* YKBase::clonePlainNode(eng::Node* child) {
    if (auto* g = dynamic_cast<eng::LayerGradient*>(child)) {
        auto* copy = eng::LayerGradient::create(eng::Color4B(g->getStartColor(), g->getStartOpacity()),
                                                eng::Color4B(g->getEndColor(), g->getEndOpacity()), g->getVector());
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
        if (!copy) continue;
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
    cn->setPosition(getPositionInNode(target));
    cn->setRotation(getRotationInNode(target));
    eng::Vec2 s = getScaleInNode(target);
    cn->setScaleX(s.x);
    cn->setScaleY(s.y);
    target->addChild(cn, zOrder == KEEP_Z_ORDER ? node->getLocalZOrder() : zOrder);
    return copy;
}
