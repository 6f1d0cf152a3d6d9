// YKBase: listeners, hit testing and the touch handlers (click, double click,
// drag, pinch), press feedback and ending a touch from code.
#include "nodes/YKBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/android/log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "nodes/YKUtils.h"

int YKBase::globalMovingTouchId = -1;

namespace {
// Numbers the keys of deferred touch ends across all nodes.
int g_endTouchCounter = 0;

constexpr float kClickTolerance = 15.0f;   // world points, strict
constexpr float kDirectionThreshold = 20.0f;
} // namespace

void YKBase::resetGlobalTouchState() {
    globalMovingTouchId = -1;
    g_endTouchCounter = 0;
}

// --- YKTouchEvent -------------------------------------------------------------

bool YKTouchEvent::isClick() const { return sender && sender->isClick(); }

void YKTouchEvent::setIsClick(bool click) {
    if (sender) sender->setIsClick(click);
}

namespace {
// |along| / |across| > a / b, in floating point (a zero cross offset passes).
bool ratioPasses(float along, float across, float a, float b) {
    return std::fabs(along) / std::fabs(across) > a / b;
}
} // namespace

bool YKTouchEvent::isDragOutLeft(float a, float b, float d) const {
    return offsetInWorld.x < -d && maxOffset.y < b && ratioPasses(offsetInWorld.x, offsetInWorld.y, a, b);
}
bool YKTouchEvent::isDragOutRight(float a, float b, float d) const {
    return offsetInWorld.x > d && maxOffset.y < b && ratioPasses(offsetInWorld.x, offsetInWorld.y, a, b);
}
bool YKTouchEvent::isDragOutLeftRight(float a, float b, float d) const {
    return std::fabs(offsetInWorld.x) > d && maxOffset.y < b && ratioPasses(offsetInWorld.x, offsetInWorld.y, a, b);
}
bool YKTouchEvent::isDragOutUp(float a, float b, float d) const {
    return offsetInWorld.y > d && maxOffset.x < b && ratioPasses(offsetInWorld.y, offsetInWorld.x, a, b);
}
bool YKTouchEvent::isDragOutDown(float a, float b, float d) const {
    return offsetInWorld.y < -d && maxOffset.x < b && ratioPasses(offsetInWorld.y, offsetInWorld.x, a, b);
}
bool YKTouchEvent::isDragOutUpDown(float a, float b, float d) const {
    return std::fabs(offsetInWorld.y) > d && maxOffset.x < b && ratioPasses(offsetInWorld.y, offsetInWorld.x, a, b);
}
bool YKTouchEvent::isDragOut(float a, float b, float d) const {
    return isDragOutLeftRight(a, b, d) || isDragOutUpDown(a, b, d);
}

// --- construction -------------------------------------------------------------

YKBase::YKBase() = default;

YKBase::~YKBase() {
    // A deferred end or a follow update must never reach a destroyed object.
    cancelPendingEnds();
    followNode(nullptr, eng::Vec2(0, 0), true, true);
    if (heldScheduler) {
        heldScheduler->unscheduleAllForTarget(this);
        heldScheduler->release();
        heldScheduler = nullptr;
    }
    // Listeners still registered here would call into a destroyed object.
    removeTouchEventListener();
    if (heldDispatcher) {
        heldDispatcher->release();
        heldDispatcher = nullptr;
    }
    if (userRef) {
        userRef->release();
        userRef = nullptr;
    }
}

eng::Node* YKBase::nodeInstance() { return dynamic_cast<eng::Node*>(this); }
const eng::Node* YKBase::nodeInstance() const { return dynamic_cast<const eng::Node*>(this); }

YKBase* YKBase::convertToYKBase(eng::Node* node) { return node ? dynamic_cast<YKBase*>(node) : nullptr; }

int YKBase::nodeYKInstanceType(eng::Node* node) {
    YKBase* yk = convertToYKBase(node);
    return yk ? yk->ykInstanceKind() : 0;
}

int YKBase::getYKInstanceType() { return nodeYKInstanceType(nodeInstance()); }

eng::Scheduler* YKBase::scheduler() {
    if (!heldScheduler) {
        eng::Node* node = nodeInstance();
        heldScheduler = node ? node->getScheduler() : eng::Director::getInstance()->getScheduler();
        heldScheduler->retain();
    }
    return heldScheduler;
}

// --- callbacks ----------------------------------------------------------------

void YKBase::setOnWillMoveTo(const YKTouchCheckCallback& f) {
    onWillMoveTo = f;
    setMoveAble(onMoving || onWillMoveTo || onMoveEnded);
}

void YKBase::setOnMoving(const YKTouchCallback& f) {
    onMoving = f;
    setMoveAble(onMoving || onWillMoveTo || onMoveEnded);
}

void YKBase::setOnMoveEnded(const YKTouchCallback& f) {
    onMoveEnded = f;
    setMoveAble(onMoving || onWillMoveTo || onMoveEnded);
}

void YKBase::setOnClick(const YKTouchCallback& f) {
    onClick = f;
    setClickAble(onClick || onDoubleClick);
}

void YKBase::setOnDoubleClick(const YKTouchCallback& f) {
    onDoubleClick = f;
    setClickAble(onClick || onDoubleClick);
}

bool YKBase::doEventTouchAble(eng::Node* node, YKTouchEvent* event) {
    return onTouchAble ? onTouchAble(node, event) : true;
}
void YKBase::doEventClick(eng::Node* node, YKTouchEvent* event) {
    if (onClick) onClick(node, event);
}
void YKBase::doEventDblClick(eng::Node* node, YKTouchEvent* event) {
    if (onDoubleClick) onDoubleClick(node, event);
}
bool YKBase::doEventWillMoveTo(eng::Node* node, YKTouchEvent* event) {
    return onWillMoveTo ? onWillMoveTo(node, event) : true;
}
void YKBase::doEventMoving(eng::Node* node, YKTouchEvent* event) {
    if (onMoving) onMoving(node, event);
}
void YKBase::doEventMoveEnded(eng::Node* node, YKTouchEvent* event) {
    if (onMoveEnded) onMoveEnded(node, event);
}
void YKBase::doEventSelected(eng::Node* node, bool isSelected) {
    if (onSelected) onSelected(node, isSelected);
}
void YKBase::doEventTouchEnded(eng::Node* node, YKTouchEvent* event) {
    if (onTouchEnded) onTouchEnded(node, event);
}
void YKBase::doEventTouchCancelled(eng::Node* node, YKTouchEvent* event) {
    if (onTouchCancelled) onTouchCancelled(node, event);
}

// --- capabilities -------------------------------------------------------------

void YKBase::setClickAble(bool able) {
    clickAble = able;
    eng::Node* node = nodeInstance();
    if (able && node && node->isRunning()) autoAddTouchEventListener();
}

void YKBase::setMoveAble(bool able) {
    moveAble = able;
    eng::Node* node = nodeInstance();
    if (able && node && node->isRunning()) autoAddTouchEventListener();
}

void YKBase::setZoomAble(bool able, bool toPinchCenter) {
    zoomAble = able;
    anchorToPinchCenter = toPinchCenter;
    if (able) {
        clickAble = true;
        eng::Node* node = nodeInstance();
        if (node && node->isRunning()) autoAddTouchEventListener();
    }
}

void YKBase::setRotateAble(bool able, bool toPinchCenter) {
    rotateAble = able;
    anchorToPinchCenter = toPinchCenter;
    if (able) {
        clickAble = true;
        eng::Node* node = nodeInstance();
        if (node && node->isRunning()) autoAddTouchEventListener();
    }
}

// --- listeners ----------------------------------------------------------------

void YKBase::setTouchPriority(int priority) {
    if (touchPriority != 0) {
        touchPriority = priority;
        // Listeners registered with a fixed priority stay fixed, also at 0.
        if (heldDispatcher) {
            if (touchOneByOneListener) heldDispatcher->setPriority(touchOneByOneListener, priority);
            if (touchAllAtOnceListener) heldDispatcher->setPriority(touchAllAtOnceListener, priority);
        }
        return;
    }
    // Registered with scene-graph priority: keep it.
    if (!touchOneByOneListener && !touchAllAtOnceListener) touchPriority = priority;
}

void YKBase::setTouchSwallowsTouches(bool swallow) {
    if (swallow != touchSwallowsTouches && touchOneByOneListener) touchOneByOneListener->setSwallowTouches(swallow);
    touchSwallowsTouches = swallow;
}

void YKBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    autoRegisterTouchEventListener = on;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->setAutoRegisterTouchEventListener(on, true);
}

void YKBase::autoAddTouchEventListener() {
    if (autoRegisterTouchEventListener) addTouchEventListener(clickAble || moveAble, zoomAble || rotateAble);
}

void YKBase::addTouchEventListener(bool oneByOne, bool allAtOnce) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (!heldDispatcher) {
        heldDispatcher = node->getEventDispatcher();
        heldDispatcher->retain();
    }
    eng::EventDispatcher* dispatcher = heldDispatcher;

    if (oneByOne && !touchOneByOneListener) {
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->retain();
        listener->setSwallowTouches(touchSwallowsTouches);
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
        touchOneByOneListener = listener;
        if (touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, touchPriority);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);

        freeStartedListener = dispatcher->addCustomEventListener(FREE_STARTED_EVENT, [this](eng::EventCustom*) {
            onFreeStarted();
        });
        if (freeStartedListener) freeStartedListener->retain();
    }

    if (allAtOnce && !touchAllAtOnceListener) {
        auto* listener = eng::EventListenerTouchAllAtOnce::create();
        listener->retain();
        listener->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
            touchesCancelled(t, e);
        };
        touchAllAtOnceListener = listener;
        if (touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, touchPriority);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
}

void YKBase::removeTouchEventListener() {
    eng::EventDispatcher* dispatcher = heldDispatcher;
    auto drop = [dispatcher](eng::EventListener*& listener) {
        if (!listener) return;
        if (dispatcher) dispatcher->removeEventListener(listener);
        listener->release();
        listener = nullptr;
    };
    eng::EventListener* free = freeStartedListener;
    eng::EventListener* one = touchOneByOneListener;
    eng::EventListener* all = touchAllAtOnceListener;
    freeStartedListener = nullptr;
    touchOneByOneListener = nullptr;
    touchAllAtOnceListener = nullptr;
    drop(free);
    drop(one);
    drop(all);
}

void YKBase::doOnEnter() { autoAddTouchEventListener(); }

void YKBase::doOnExit() {
    if (!autoRegisterTouchEventListener) return;
    // The touch state is forgotten; an end deferred for it is dropped too.
    cancelPendingEnds();
    resetVariable();
    removeTouchEventListener();
}

void YKBase::resetVariable() {
    if (movingTouchId == globalMovingTouchId) globalMovingTouchId = -1;
    touchStarted = false;
    movingTouchId = -1;
    secondFingerSeen = false;
    twoFingerActive = false;
    lastPinchDistance = 0;
    lastPinchAngle = 0;
}

// --- hit test -------------------------------------------------------------------

void YKBase::setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace) {
    customTouchRect = rect;
    customTouchRectInNode = inNodeSpace;
    customTouchRectEnabled = true;
}

void YKBase::setCustomizeHollowTouchRect(const eng::Rect& rect) {
    hollowTouchRect = rect;
    hollowTouchRectEnabled = true;
}

bool YKBase::containsTouchLocation(eng::Touch* touch) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (customTouchRectEnabled) {
        eng::Vec2 p = customTouchRectInNode ? node->convertTouchToNodeSpace(touch) : touch->getLocation();
        if (!hollowTouchRectEnabled) return customTouchRect.containsPoint(p);
        if (!customTouchRect.containsPoint(p)) return false;
        return !hollowTouchRect.containsPoint(p);
    }
    return getContentRectInNode().containsPoint(node->convertTouchToNodeSpace(touch));
}

// --- event record -----------------------------------------------------------------

eng::Vec2 YKBase::toParentSpace(const eng::Vec2& world) {
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    // A node without a parent is a root: its parent space is the world.
    return parent ? parent->convertToNodeSpace(world) : world;
}

eng::Vec2 YKBase::touchInParent(const eng::Vec2& world) {
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    // Without a parent there is no parent space: the last location stands.
    return parent ? parent->convertToNodeSpace(world) : lastTouchInParent;
}

YKTouchEvent* YKBase::newTouchEvent(eng::Touch* touch) {
    auto* e = new YKTouchEvent();
    eng::Vec2 w = touch ? touch->getLocation() : lastTouchInWorld;
    eng::Vec2 p = touch ? touchInParent(w) : lastTouchInParent;
    e->position = p;
    e->offsetInParent = p - touchStartInParent;
    e->offsetInWorld = w - touchStartInWorld;
    e->delta = w - lastTouchInWorld;
    e->dragOffset = w - dragOrigin;
    e->elapsed = YKUtils::millisecond() - touchStartTime;
    e->touch = touch;
    e->sender = this;
    maxDragOffset.x = std::max(maxDragOffset.x, std::fabs(e->offsetInWorld.x));
    maxDragOffset.y = std::max(maxDragOffset.y, std::fabs(e->offsetInWorld.y));
    e->maxOffset = maxDragOffset;
    return e;
}

// --- touch handlers -------------------------------------------------------------------

bool YKBase::pressFeedbackWanted() const {
    bool picture = selectedSpriteSeparator != nullptr;
    return (clickAble && (clickEffect || picture)) || (moveAble && (moveEffect || picture));
}

void YKBase::pressFeedbackOff() {
    // Also when the node stopped being clickable or movable during the touch:
    // the press look switched on at its start must not stay.
    if (pressFeedbackWanted() || effectOnByTouch) setEffect(selected);
    effectOnByTouch = false;
}

bool YKBase::touchBegan(eng::Touch* touch, eng::Event*) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (!clickAble && !moveAble) return false;
    if (!enabled) return false;
    if (!invisibleTouchAble && !YKUtils::isVisibleInParent(node)) return false;
    if (globalMovingTouchId != -1 && globalMovingTouchId != touch->getId() && touchOneNodeOnce) return false;
    if (touchStarted || secondFingerSeen) return false;
    if (!containsTouchLocation(touch)) return false;

    const eng::Vec2 w = touch->getLocation();
    const eng::Vec2 p = toParentSpace(w);
    movingTouchId = firstTouchId = touch->getId();
    secondTouchId = -1;
    touchStarted = true;
    endedByCode = false;
    globalMovingTouchId = touch->getId();
    nodeStartPosition = node->getPosition();
    touchStartInParent = lastTouchInParent = p;
    touchStartInWorld = lastTouchInWorld = dragOrigin = w;
    maxDragOffset = eng::Vec2(0, 0);
    touchStartTime = YKUtils::millisecond();
    firstMove = true;
    clickCandidate = true;
    lastPinchDistance = lastPinchAngle = 0;

    YKTouchEvent* event = newTouchEvent(touch);
    bool answer = doEventTouchAble(node, event);
    delete event;

    if (!answer || endedByCode) {
        touchStarted = false;
        movingTouchId = -1;
        globalMovingTouchId = -1;
        secondFingerSeen = false;
        return answer;
    }
    // Only this touch's own press look is switched off at its end, not one
    // left over from a touch that was forgotten (the node left the scene).
    effectOnByTouch = pressFeedbackWanted();
    if (effectOnByTouch) setEffect(true);
    return true;
}

void YKBase::touchMoved(eng::Touch* touch, eng::Event*) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return;
    const eng::Vec2 w = touch->getLocation();
    const eng::Vec2 p = touchInParent(w);

    if (!twoFingerActive && !endedByCode) {
        if (clickCandidate) {
            clickCandidate = !secondFingerSeen && std::fabs(w.x - touchStartInWorld.x) < kClickTolerance &&
                             std::fabs(w.y - touchStartInWorld.y) < kClickTolerance;
        }

        if (moveAble) {
            YKTouchEvent* event = newTouchEvent(touch);

            // Direction tracking on this single event.
            const float dx = w.x - lastTouchInWorld.x;
            const float dy = w.y - lastTouchInWorld.y;
            bool up = dy > kDirectionThreshold ? true : (dy < -kDirectionThreshold ? false : lastMoveUp);
            bool right = dx > kDirectionThreshold ? true : (dx < -kDirectionThreshold ? false : lastMoveRight);
            if (!firstMove && (up != lastMoveUp || right != lastMoveRight)) dragOrigin = lastTouchInWorld;
            lastMoveUp = up;
            lastMoveRight = right;
            firstMove = false;

            bool runMoving = true;
            if (horizontalMove || verticalMove) {
                float x, y;
                if (relativeMove) {
                    const eng::Vec2& cur = node->getPosition();
                    x = cur.x + (horizontalMove ? p.x - lastTouchInParent.x : 0.0f);
                    y = cur.y + (verticalMove ? p.y - lastTouchInParent.y : 0.0f);
                } else {
                    x = horizontalMove ? nodeStartPosition.x + (p.x - touchStartInParent.x) : nodeStartPosition.x;
                    y = verticalMove ? nodeStartPosition.y + (p.y - touchStartInParent.y) : nodeStartPosition.y;
                }
                if (moveAbleRect.size.width != 0 || moveAbleRect.size.height != 0) {
                    x = eng::clampf(x, moveAbleRect.getMinX(), moveAbleRect.getMaxX());
                    y = eng::clampf(y, moveAbleRect.getMinY(), moveAbleRect.getMaxY());
                }
                event->position = eng::Vec2(x, y);
                bool accepted = doEventWillMoveTo(node, event);
                // The callback may have turned dragging off or ended the touch.
                if (!accepted || !moveAble || endedByCode) {
                    runMoving = false;
                } else {
                    node->setPosition(event->position);
                }
            }
            if (runMoving) doEventMoving(node, event);
            delete event;
        }

        if (clickAble && !moveAble && !clickCandidate && (clickEffect || selectedSpriteSeparator))
            setEffect(selected);
    }

    lastTouchInParent = p;
    lastTouchInWorld = w;
}

void YKBase::touchEnded(eng::Touch* touch, eng::Event*) {
    if (endedByCode || !touchStarted) return;
    eng::Node* node = nodeInstance();
    if (!node) return;

    pressFeedbackOff();

    YKTouchEvent* event = newTouchEvent(touch);
    if (clickAble && clickCandidate) {
        if (!secondFingerSeen && enabled) {
            int64_t now = YKUtils::millisecond();
            if (now - lastClickTime <= doubleClickSpeed && onDoubleClick)
                doEventDblClick(node, event);
            else
                doEventClick(node, event);
            lastClickTime = now;
        }
    } else if (moveAble) {
        doEventMoveEnded(node, event);
    }

    if (movingTouchId == globalMovingTouchId) globalMovingTouchId = -1;
    touchStarted = false;
    movingTouchId = -1;
    secondFingerSeen = false;

    doEventTouchEnded(node, event);
    delete event;
}

void YKBase::touchCancelled(eng::Touch* touch, eng::Event* event) {
    // A touch this node no longer holds (ended from code, refused) has nothing to cancel.
    if (endedByCode || !touchStarted) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    __android_log_print(ANDROID_LOG_DEBUG, "YKUtils", "%s: %s", "touchCancelled", "touch cancelled");
    YKTouchEvent* e = newTouchEvent(touch);
    doEventTouchCancelled(node, e);
    delete e;
    touchEnded(touch, event);
}

void YKBase::touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!touchStarted || !(zoomAble || rotateAble) || secondTouchId != -1) return;
    eng::Touch* second = nullptr;
    for (eng::Touch* t : touches) {
        if (t && t->getId() != firstTouchId) {
            second = t;
            break;
        }
    }
    if (!second) return;
    secondTouchId = second->getId();
    twoFingerActive = true;
    secondFingerSeen = true;
    clickCandidate = false;

    eng::Node* node = nodeInstance();
    if (anchorToPinchCenter && node && !node->isIgnoreAnchorPointForPosition()) {
        eng::Vec2 a = node->convertToNodeSpace(lastTouchInWorld);
        eng::Vec2 b = node->convertToNodeSpace(second->getLocation());
        eng::Vec2 m = a + (b - a) * 0.5f;
        eng::Vec2 world = node->convertToWorldSpace(m);
        node->setPosition(toParentSpace(world));
        const eng::Size& size = node->getContentSize();
        node->setAnchorPoint(eng::Vec2(size.width != 0 ? m.x / size.width : 0.0f,
                                       size.height != 0 ? m.y / size.height : 0.0f));
    }
}

void YKBase::touchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (!touchStarted || !twoFingerActive || endedByCode) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    eng::Touch* second = nullptr;
    for (eng::Touch* t : touches) {
        if (t && t->getId() == secondTouchId) {
            second = t;
            break;
        }
    }
    if (!second) return;

    const eng::Vec2 l = second->getLocation();
    const double dx = static_cast<double>(l.x) - lastTouchInWorld.x;
    const double dy = static_cast<double>(l.y) - lastTouchInWorld.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (lastPinchDistance == 0) {
        lastPinchDistance = d;
        return;
    }

    if (zoomAble) {
        const float winWidth = eng::Director::getInstance()->getWinSize().width;
        float f = static_cast<float>(1.0 + 2.0 * (d - lastPinchDistance) / winWidth);
        // Fingers closing by more than half the window in one event would give a
        // negative factor and mirror the node; it only shrinks to the minimum.
        if (f < 0) f = 0;
        auto clampScale = [this](float factor, float scale) {
            float s = factor * scale;
            const float sign = scale < 0 ? -1.0f : 1.0f;
            if (std::fabs(s) < zoomMinScale) s = sign * zoomMinScale;
            if (std::fabs(s) > zoomMaxScale) s = sign * zoomMaxScale;
            return s;
        };
        const float sx = clampScale(f, node->getScaleX());
        if (node->getScaleX() == node->getScaleY()) {
            node->setScale(sx);
        } else {
            const float sy = clampScale(f, node->getScaleY());
            node->setScaleX(sx);
            node->setScaleY(sy);
        }
    }

    // Two fingers on one point draw no line to turn with: the rotation and the
    // angle measured last stay as they are.
    if (rotateAble && (dx != 0 || dy != 0)) {
        const double t = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.29578;
        double angle = t;
        if (dx < 0 && dy > 0)
            angle = 180 - t;
        else if (dx < 0 && dy < 0)
            angle = 180 + t;
        else if (dx > 0 && dy < 0)
            angle = 360 - t;
        if (lastPinchAngle == 0) {
            lastPinchAngle = angle;
        } else {
            double r = node->getRotation() - (angle - lastPinchAngle);
            if (r > 360)
                r -= 360;
            else if (r < 0)
                r += 360;
            node->setRotation(static_cast<float>(r));
            lastPinchAngle = angle;
        }
    }

    lastPinchDistance = d;
}

void YKBase::touchesEnded(const std::vector<eng::Touch*>&, eng::Event*) {
    twoFingerActive = false;
    lastPinchDistance = 0;
    lastPinchAngle = 0;
}

void YKBase::touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    __android_log_print(ANDROID_LOG_DEBUG, "YKUtils", "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}

// --- press feedback ----------------------------------------------------------------------

void YKBase::setEffect(bool on) {
    if (selectedSpriteSeparator) {
        if (on)
            loadSpriteTextureAddSuffix(selectedSpriteSeparator, selectedSpriteSuffix.c_str(), selectedSpriteAsync);
        else
            loadSpriteTextureRemoveSuffix(selectedSpriteSeparator, selectedSpriteAsync);
    }
    if (effectColorEnabled) setColorAndChildren(on ? effectColor : eng::Color3B(255, 255, 255));
    if (effectOpacityEnabled) setOpacityAndChildren(on ? effectOpacity : 255);
}

void YKBase::setIsSelected(bool isSelected) {
    selected = isSelected;
    setEffect(selected);
    doEventSelected(nodeInstance(), selected);
}

void YKBase::defaultClickMoveEffect() {
    clickEffect = true;
    moveEffect = true;
    effectColor = eng::Color3B(166, 166, 166);
    effectOpacityEnabled = true;
    effectOpacity = 180;
    effectColorEnabled = true;
}

void YKBase::noClickMoveEffect() {
    clickEffect = false;
    moveEffect = false;
    effectColor = eng::Color3B(255, 255, 255);
    effectOpacityEnabled = false;
    effectOpacity = 255;
    effectColorEnabled = false;
}

// The separators are kept as copies: a caller's temporary text must not leave
// the node pointing at freed memory.
void YKBase::setSelectedSpriteSuffix(const char* separator, const char* suffix, bool async) {
    if (separator) {
        selectedSeparatorText = separator;
        selectedSpriteSeparator = selectedSeparatorText.c_str();
    } else {
        selectedSpriteSeparator = nullptr;
    }
    if (suffix) selectedSpriteSuffix = suffix;
    selectedSpriteAsync = async;
}

void YKBase::setDisabledSpriteSuffix(const char* separator, const char* suffix) {
    if (separator) {
        disabledSeparatorText = separator;
        disabledSpriteSeparator = disabledSeparatorText.c_str();
    } else {
        disabledSpriteSeparator = nullptr;
    }
    if (suffix) disabledSpriteSuffix = suffix;
}

// --- ending a touch from code ------------------------------------------------------------

void YKBase::endThisTouch(eng::Touch* touch) {
    endedByCode = true;
    // The engine may recycle its touch object; the deferred end works on a copy.
    auto copy = std::make_shared<eng::Touch>();
    if (touch) *copy = *touch;
    ++g_endTouchCounter;
    std::string key = YKUtils::stringAddInt("EndTouchId", g_endTouchCounter, 1);
    pendingEndKeys.push_back(key);
    scheduler()->schedule(
        [this, copy, key](float) {
            auto it = std::find(pendingEndKeys.begin(), pendingEndKeys.end(), key);
            if (it != pendingEndKeys.end()) pendingEndKeys.erase(it);
            endedByCode = false;
            touchEnded(copy.get(), nullptr);
            endedByCode = true;
        },
        this, 0.0f, 0, 0.0f, false, key);
}

void YKBase::cancelPendingEnds() {
    if (pendingEndKeys.empty()) return;
    std::vector<std::string> keys;
    keys.swap(pendingEndKeys);
    if (!heldScheduler) return;
    for (const std::string& key : keys) heldScheduler->unschedule(key, this);
}

void YKBase::cancelThisTouch(eng::Touch*) {
    pressFeedbackOff();
    endedByCode = true;
    resetVariable();
}

void YKBase::onFreeStarted() {
    if (!touchStarted || endedByCode) return;
    std::vector<eng::Touch*> touches = eng::TouchInput::getAllTouches();
    if (touches.empty()) return;
    endThisTouch(touches.front());
}
