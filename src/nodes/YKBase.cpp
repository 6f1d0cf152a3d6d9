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

// Turns raw touches into clicks, double clicks, drags and pinches for a node that also has a
// YKBase part, and reports them through callbacks. Listeners are registered when the node enters
// the scene or gains a capability while running. touchBegan claims a finger, touchMoved updates
// the drag and the click candidate, and touchEnded chooses between click and move end. The
// all-at-once handlers add a second finger to a touch already claimed. The claimed finger's id is
// also kept in this static, shared by all nodes, where -1 means none. A touch ended from code is
// closed later through the scheduler, with endedByCode silencing the handlers meanwhile.
int YKBase::s_globalMovingTouchId = -1;

namespace {
// Numbers the keys of deferred touch ends across all nodes.
int g_endTouchCounter = 0;

// Applied to each axis separately, measured from the start point: an offset of (14, 14) is still a
// click although the finger is almost 20 away, while (15, 0) is not.
constexpr float kClickTolerance = 15.0f;   // world points, strict
// Compared with the step of a single move event, not with the whole drag, so a slow finger keeps
// the direction found before.
constexpr float kDirectionThreshold = 20.0f;
} // namespace

// Resets what the nodes share. A node's own touch state and its pending ends are left as they are;
// the key numbers start again at 1.
void YKBase::resetGlobalTouchState() {
    s_globalMovingTouchId = -1;
    g_endTouchCounter = 0;
}

// --- YKTouchEvent -------------------------------------------------------------

bool YKTouchEvent::isClick() const { return sender && sender->isClick(); }

// Writes through to the node, so a change made in a callback outlasts this event record, which is
// deleted once its callbacks have run.
void YKTouchEvent::setIsClick(bool click) {
    if (sender) sender->setIsClick(click);
}

namespace {
// |along| / |across| > a / b, in floating point (a zero cross offset passes).
bool ratioPasses(float along, float across, float a, float b) {
    // When both offsets are zero the division gives NaN, which compares as false, so a finger that
    // has not moved is no drag.
    return std::fabs(along) / std::fabs(across) > a / b;
}
} // namespace

// b does two jobs: it caps the largest vertical excursion since the touch began, and together with
// a it sets the slope. With a = 40, b = 20, d = 30, an offset of (-60, 15) passes if y never
// strayed further: -60 < -30, 15 < 20 and 60 / 15 = 4 > 2. A finger that once strayed 20 up or
// down fails for the rest of the touch, even after coming back.
bool YKTouchEvent::isDragOutLeft(float a, float b, float d) const {
    return offsetInWorld.x < -d && maxOffset.y < b && ratioPasses(offsetInWorld.x, offsetInWorld.y, a, b);
}
bool YKTouchEvent::isDragOutRight(float a, float b, float d) const {
    return offsetInWorld.x > d && maxOffset.y < b && ratioPasses(offsetInWorld.x, offsetInWorld.y, a, b);
}
bool YKTouchEvent::isDragOutLeftRight(float a, float b, float d) const {
    return std::fabs(offsetInWorld.x) > d && maxOffset.y < b && ratioPasses(offsetInWorld.x, offsetInWorld.y, a, b);
}
// Up is positive y. The vertical tests swap the axes: maxOffset.x is capped by b, and the slope is
// y over x.
bool YKTouchEvent::isDragOutUp(float a, float b, float d) const {
    return offsetInWorld.y > d && maxOffset.x < b && ratioPasses(offsetInWorld.y, offsetInWorld.x, a, b);
}
bool YKTouchEvent::isDragOutDown(float a, float b, float d) const {
    return offsetInWorld.y < -d && maxOffset.x < b && ratioPasses(offsetInWorld.y, offsetInWorld.x, a, b);
}
bool YKTouchEvent::isDragOutUpDown(float a, float b, float d) const {
    return std::fabs(offsetInWorld.y) > d && maxOffset.x < b && ratioPasses(offsetInWorld.y, offsetInWorld.x, a, b);
}
// For positive a and b with a at least b, the two tests exclude each other, since |x| > |y| and
// |y| > |x| cannot both hold. With a smaller than b, a diagonal can satisfy both.
bool YKTouchEvent::isDragOut(float a, float b, float d) const {
    return isDragOutLeftRight(a, b, d) || isDragOutUpDown(a, b, d);
}

// --- construction -------------------------------------------------------------

YKBase::YKBase() = default;

YKBase::~YKBase() {
    // A deferred end or a follow update must never reach a destroyed object.
    cancelPendingEnds();
    followNode(nullptr, eng::Vec2(0, 0), true, true);
    if (_listeners.scheduler) {
        _listeners.scheduler->unscheduleAllForTarget(this);
        _listeners.scheduler->release();
        _listeners.scheduler = nullptr;
    }
    // Listeners still registered here would call into a destroyed object.
    removeTouchEventListener();
    // Released only after removeTouchEventListener, which still needs the dispatcher to take the
    // listeners off.
    if (_listeners.dispatcher) {
        _listeners.dispatcher->release();
        _listeners.dispatcher = nullptr;
    }
    if (_node.userRef) {
        _node.userRef->release();
        _node.userRef = nullptr;
    }
}

// A cast across to the Node part of the complete object. It gives null when the object has no such
// part, which is why the touch handlers test the result.
eng::Node* YKBase::nodeInstance() { return dynamic_cast<eng::Node*>(this); }
const eng::Node* YKBase::nodeInstance() const { return dynamic_cast<const eng::Node*>(this); }

YKBase* YKBase::convertToYKBase(eng::Node* node) { return node ? dynamic_cast<YKBase*>(node) : nullptr; }

// Returns 0 both for null and for a node without a YKBase part, so callers need no test of their
// own.
int YKBase::nodeYKInstanceType(eng::Node* node) {
    YKBase* yk = convertToYKBase(node);
    return yk ? yk->ykInstanceKind() : 0;
}

int YKBase::getYKInstanceType() { return nodeYKInstanceType(nodeInstance()); }

// The scheduler is chosen once and retained, so an end scheduled on it is later unscheduled from
// the same one. An object that is no Node uses the director's scheduler.
eng::Scheduler* YKBase::scheduler() {
    if (!_listeners.scheduler) {
        eng::Node* node = nodeInstance();
        _listeners.scheduler = node ? node->getScheduler() : eng::Director::getInstance()->getScheduler();
        _listeners.scheduler->retain();
    }
    return _listeners.scheduler;
}

// --- callbacks ----------------------------------------------------------------

void YKBase::setOnWillMoveTo(const YKTouchCheckCallback& f) {
    _callbacks.onWillMoveTo = f;
    // Computed from the three move callbacks alone: clearing one keeps dragging on while another
    // is set, and a value given directly to setMoveAble is overwritten.
    setMoveAble(_callbacks.onMoving || _callbacks.onWillMoveTo || _callbacks.onMoveEnded);
}

void YKBase::setOnMoving(const YKTouchCallback& f) {
    _callbacks.onMoving = f;
    setMoveAble(_callbacks.onMoving || _callbacks.onWillMoveTo || _callbacks.onMoveEnded);
}

void YKBase::setOnMoveEnded(const YKTouchCallback& f) {
    _callbacks.onMoveEnded = f;
    setMoveAble(_callbacks.onMoving || _callbacks.onWillMoveTo || _callbacks.onMoveEnded);
}

void YKBase::setOnClick(const YKTouchCallback& f) {
    _callbacks.onClick = f;
    // Either click callback keeps the node clickable. This also overwrites a clickAble switched on
    // by setClickAble, setZoomAble or setRotateAble.
    setClickAble(_callbacks.onClick || _callbacks.onDoubleClick);
}

void YKBase::setOnDoubleClick(const YKTouchCallback& f) {
    _callbacks.onDoubleClick = f;
    setClickAble(_callbacks.onClick || _callbacks.onDoubleClick);
}

// Without a callback the answer is yes, so touchBegan's own tests alone decide.
bool YKBase::doEventTouchAble(eng::Node* node, YKTouchEvent* event) {
    return _callbacks.onTouchAble ? _callbacks.onTouchAble(node, event) : true;
}
void YKBase::doEventClick(eng::Node* node, YKTouchEvent* event) {
    if (_callbacks.onClick) _callbacks.onClick(node, event);
}
void YKBase::doEventDblClick(eng::Node* node, YKTouchEvent* event) {
    if (_callbacks.onDoubleClick) _callbacks.onDoubleClick(node, event);
}
// The callback can refuse the step by returning false, or redirect it by changing event->position,
// which touchMoved applies afterwards.
bool YKBase::doEventWillMoveTo(eng::Node* node, YKTouchEvent* event) {
    return _callbacks.onWillMoveTo ? _callbacks.onWillMoveTo(node, event) : true;
}
void YKBase::doEventMoving(eng::Node* node, YKTouchEvent* event) {
    if (_callbacks.onMoving) _callbacks.onMoving(node, event);
}
void YKBase::doEventMoveEnded(eng::Node* node, YKTouchEvent* event) {
    if (_callbacks.onMoveEnded) _callbacks.onMoveEnded(node, event);
}
void YKBase::doEventSelected(eng::Node* node, bool isSelected) {
    if (_callbacks.onSelected) _callbacks.onSelected(node, isSelected);
}
void YKBase::doEventTouchEnded(eng::Node* node, YKTouchEvent* event) {
    if (_callbacks.onTouchEnded) _callbacks.onTouchEnded(node, event);
}
void YKBase::doEventTouchCancelled(eng::Node* node, YKTouchEvent* event) {
    if (_callbacks.onTouchCancelled) _callbacks.onTouchCancelled(node, event);
}

// --- capabilities -------------------------------------------------------------

void YKBase::setClickAble(bool able) {
    _settings.clickAble = able;
    eng::Node* node = nodeInstance();
    // Switching off leaves the listeners registered; the flags are enough, because touchBegan
    // refuses a node that is neither clickable nor movable.
    if (able && node && node->isRunning()) autoAddTouchEventListener();
}

void YKBase::setMoveAble(bool able) {
    _settings.moveAble = able;
    eng::Node* node = nodeInstance();
    if (able && node && node->isRunning()) autoAddTouchEventListener();
}

// A pinch builds on a first finger claimed by touchBegan, which needs clickAble or moveAble; that
// is why clickAble is switched on too. Switching zoom off again leaves it on.
void YKBase::setZoomAble(bool able, bool toPinchCenter) {
    _settings.zoomAble = able;
    _settings.anchorToPinchCenter = toPinchCenter;
    if (able) {
        _settings.clickAble = true;
        eng::Node* node = nodeInstance();
        if (node && node->isRunning()) autoAddTouchEventListener();
    }
}

void YKBase::setRotateAble(bool able, bool toPinchCenter) {
    _settings.rotateAble = able;
    // One flag serves zooming and rotating, so the last call to either setter decides for both,
    // even a call that switches its capability off.
    _settings.anchorToPinchCenter = toPinchCenter;
    if (able) {
        _settings.clickAble = true;
        eng::Node* node = nodeInstance();
        if (node && node->isRunning()) autoAddTouchEventListener();
    }
}

// --- listeners ----------------------------------------------------------------

void YKBase::setTouchPriority(int priority) {
    // Zero stands for scene-graph order, other values for a fixed priority. Starting from a fixed
    // priority, the new value reaches the registered listeners at once. Starting from zero, it is
    // accepted only while no touch listener exists: setTouchPriority(5) on a node already
    // registered in scene-graph order changes nothing.
    if (_settings.touchPriority != 0) {
        _settings.touchPriority = priority;
        // Listeners registered with a fixed priority stay fixed, also at 0.
        if (_listeners.dispatcher) {
            if (_listeners.oneByOne) _listeners.dispatcher->setPriority(_listeners.oneByOne, priority);
            if (_listeners.allAtOnce) _listeners.dispatcher->setPriority(_listeners.allAtOnce, priority);
        }
        return;
    }
    // Registered with scene-graph priority: keep it.
    if (!_listeners.oneByOne && !_listeners.allAtOnce) _settings.touchPriority = priority;
}

void YKBase::setTouchSwallowsTouches(bool swallow) {
    // With no listener yet, the stored value is enough: addTouchEventListener passes it on when it
    // creates one.
    if (swallow != _settings.touchSwallowsTouches && _listeners.oneByOne) _listeners.oneByOne->setSwallowTouches(swallow);
    _settings.touchSwallowsTouches = swallow;
}

// Changes only the flag: listeners already registered stay. With recursive set, the walk goes down
// through YKBase children; a plain node in between ends it, so YKBase nodes below that one are not
// reached.
void YKBase::setAutoRegisterTouchEventListener(bool on, bool recursive) {
    _settings.autoRegisterTouchEventListener = on;
    if (!recursive) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    for (eng::Node* child : node->getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->setAutoRegisterTouchEventListener(on, true);
}

void YKBase::autoAddTouchEventListener() {
    // Clicks and drags need the one-by-one listener, zooming and rotating the all-at-once one. A
    // node with no capability asks for neither.
    if (_settings.autoRegisterTouchEventListener) addTouchEventListener(_settings.clickAble || _settings.moveAble, _settings.zoomAble || _settings.rotateAble);
}

eng::ListenerFetchRange YKBase::touchTestMemory() const { return {}; }

// Can be called repeatedly: each listener is created only if missing, so a capability added later
// brings just what it needs. The node holds its own reference to each listener and to the
// dispatcher, which removeTouchEventListener relies on.
void YKBase::addTouchEventListener(bool oneByOne, bool allAtOnce) {
    eng::Node* node = nodeInstance();
    if (!node) return;
    if (!_listeners.dispatcher) {
        _listeners.dispatcher = node->getEventDispatcher();
        _listeners.dispatcher->retain();
    }
    eng::EventDispatcher* dispatcher = _listeners.dispatcher;

    if (oneByOne && !_listeners.oneByOne) {
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->retain();
        listener->setSwallowTouches(_settings.touchSwallowsTouches);
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return touchBegan(t, e); };
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { touchMoved(t, e); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { touchEnded(t, e); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { touchCancelled(t, e); };
        // What a touch's first test reads here when it misses: from the start
        // (the settings, the touch rectangles) to the custom rectangle's end,
        // then the kind's own.
        const char* from = reinterpret_cast<const char*>(this);
        // The length depends on the order of the members: the range ends right after
        // hollowEnabled, so a field the first test reads would fall outside it if moved behind
        // that one.
        const char* to = reinterpret_cast<const char*>(&_rects.hollowEnabled) + sizeof(_rects.hollowEnabled);
        listener->setFetchAhead({from, static_cast<uint32_t>(to - from)}, touchTestMemory());
        _listeners.oneByOne = listener;
        if (_settings.touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, _settings.touchPriority);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);

        // Created and removed together with the one-by-one listener, since that is the one whose
        // touches onFreeStarted has to close.
        _listeners.freeStarted = dispatcher->addCustomEventListener(FREE_STARTED_EVENT, [this](eng::EventCustom*) {
            onFreeStarted();
        });
        if (_listeners.freeStarted) _listeners.freeStarted->retain();
    }

    if (allAtOnce && !_listeners.allAtOnce) {
        auto* listener = eng::EventListenerTouchAllAtOnce::create();
        listener->retain();
        listener->onTouchesBegan = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesBegan(t, e); };
        listener->onTouchesMoved = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesMoved(t, e); };
        listener->onTouchesEnded = [this](const std::vector<eng::Touch*>& t, eng::Event* e) { touchesEnded(t, e); };
        listener->onTouchesCancelled = [this](const std::vector<eng::Touch*>& t, eng::Event* e) {
            touchesCancelled(t, e);
        };
        _listeners.allAtOnce = listener;
        // The same choice as for the one-by-one listener, so both are ordered by the same rule and
        // setTouchPriority can treat them alike.
        if (_settings.touchPriority != 0)
            dispatcher->addEventListenerWithFixedPriority(listener, _settings.touchPriority);
        else
            dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    }
}

// The members are cleared before the dispatcher is called, so code running during the removal
// finds no listeners here, and a second call does nothing. The dispatcher itself stays held for a
// later registration.
void YKBase::removeTouchEventListener() {
    eng::EventDispatcher* dispatcher = _listeners.dispatcher;
    auto drop = [dispatcher](eng::EventListener*& listener) {
        if (!listener) return;
        if (dispatcher) dispatcher->removeEventListener(listener);
        listener->release();
        listener = nullptr;
    };
    eng::EventListener* free = _listeners.freeStarted;
    eng::EventListener* one = _listeners.oneByOne;
    eng::EventListener* all = _listeners.allAtOnce;
    _listeners.freeStarted = nullptr;
    _listeners.oneByOne = nullptr;
    _listeners.allAtOnce = nullptr;
    drop(free);
    drop(one);
    drop(all);
}

// Capabilities set before the node was running take effect here, since the setters register
// listeners only on a running node.
void YKBase::doOnEnter() { autoAddTouchEventListener(); }

void YKBase::doOnExit() {
    // With automatic registration off, the listeners are left to whoever added them, and a touch
    // in progress is kept as well.
    if (!_settings.autoRegisterTouchEventListener) return;
    // The touch state is forgotten; an end deferred for it is dropped too.
    cancelPendingEnds();
    resetVariable();
    removeTouchEventListener();
}

// The shared id is given up only if it is this node's own; another node may be holding its finger.
// The press look and endedByCode are not changed here, so cancelThisTouch deals with both before
// calling this.
void YKBase::resetVariable() {
    if (_touch.movingTouchId == s_globalMovingTouchId) s_globalMovingTouchId = -1;
    _touch.started = false;
    _touch.movingTouchId = -1;
    _pinch.secondFingerSeen = false;
    _pinch.active = false;
    _pinch.lastDistance = 0;
    _pinch.lastAngle = 0;
}

// --- hit test -------------------------------------------------------------------

void YKBase::setCustomizeTouchRect(const eng::Rect& rect, bool inNodeSpace) {
    // Replaces the content rectangle in the hit test. With inNodeSpace false it is compared with
    // the touch's world location, so it does not follow the node when that moves or scales.
    _rects.custom = rect;
    _rects.customInNode = inNodeSpace;
    _rects.customEnabled = true;
}

void YKBase::setCustomizeHollowTouchRect(const eng::Rect& rect) {
    // Has an effect only together with a custom rectangle, since the hit test reads it in that
    // branch alone, and it is taken in the same space as that rectangle.
    _rects.hollow = rect;
    _rects.hollowEnabled = true;
}

bool YKBase::containsTouchLocation(eng::Touch* touch) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (_rects.customEnabled) {
        eng::Vec2 p = _rects.customInNode ? node->convertTouchToNodeSpace(touch) : touch->getLocation();
        if (!_rects.hollowEnabled) return _rects.custom.containsPoint(p);
        // A hit lies inside the custom rectangle but outside the hollow one. With custom (0, 0,
        // 100, 100) and hollow (40, 40, 20, 20), the point (10, 10) hits and (50, 50) does not.
        if (!_rects.custom.containsPoint(p)) return false;
        return !_rects.hollow.containsPoint(p);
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

// Used once a touch has begun. For a node without a parent the result equals lastInParent, so a
// relative move computes a step of zero instead of jumping between two spaces.
eng::Vec2 YKBase::touchInParent(const eng::Vec2& world) {
    eng::Node* node = nodeInstance();
    eng::Node* parent = node ? node->getParent() : nullptr;
    // Without a parent there is no parent space: the last location stands.
    return parent ? parent->convertToNodeSpace(world) : _touch.lastInParent;
}

// The caller deletes the result. Must run before touchMoved stores the new location, because delta
// is measured from the last one: start (100, 100), last (110, 100), now (125, 96) give
// offsetInWorld (25, -4) and delta (15, -4). Without a touch the last location stands in and delta
// is zero.
YKTouchEvent* YKBase::newTouchEvent(eng::Touch* touch) {
    auto* e = new YKTouchEvent();
    eng::Vec2 w = touch ? touch->getLocation() : _touch.lastInWorld;
    eng::Vec2 p = touch ? touchInParent(w) : _touch.lastInParent;
    e->position = p;
    e->offsetInParent = p - _touch.startInParent;
    e->offsetInWorld = w - _touch.startInWorld;
    e->delta = w - _touch.lastInWorld;
    e->dragOffset = w - _drag.origin;
    e->elapsed = YKUtils::millisecond() - _touch.startTime;
    e->touch = touch;
    e->sender = this;
    // Building an event also updates the node: the maximum grows over the whole touch and does not
    // shrink when the finger returns. After going 30 out and back to 5 it stays 30.
    _drag.maxOffset.x = std::max(_drag.maxOffset.x, std::fabs(e->offsetInWorld.x));
    _drag.maxOffset.y = std::max(_drag.maxOffset.y, std::fabs(e->offsetInWorld.y));
    e->maxOffset = _drag.maxOffset;
    return e;
}

// --- touch handlers -------------------------------------------------------------------

bool YKBase::pressFeedbackWanted() const {
    bool picture = _press.selectedSpriteSeparator != nullptr;
    return (_settings.clickAble && (_press.clickEffect || picture)) || (_settings.moveAble && (_press.moveEffect || picture));
}

// Returns to the look of the selected state, not simply to off, so a selected node keeps it after
// the finger lifts.
void YKBase::pressFeedbackOff() {
    // Also when the node stopped being clickable or movable during the touch:
    // the press look switched on at its start must not stay.
    if (pressFeedbackWanted() || _press.effectOnByTouch) setEffect(_press.selected);
    _press.effectOnByTouch = false;
}

// Claims the finger by answering true. The start values are recorded before onTouchAble is asked,
// because newTouchEvent measures against them and the callback may already end the touch.
bool YKBase::touchBegan(eng::Touch* touch, eng::Event*) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return false;
    if (!_settings.clickAble && !_settings.moveAble) return false;
    if (!_settings.enabled) return false;
    // The same id passes, so several nodes can hold one finger; a different finger is refused
    // while the shared id is taken. Nodes without touchOneNodeOnce skip this test.
    if (s_globalMovingTouchId != -1 && s_globalMovingTouchId != touch->getId() && _settings.touchOneNodeOnce) return false;
    // Where the touch lands is asked before the walk up the parents and the
    // touch state: most nodes a tap is offered to are missed, and neither is
    // then read. Every test here only reads, so the order changes no answer.
    if (!containsTouchLocation(touch)) return false;
    if (!_settings.invisibleTouchAble && !YKUtils::isVisibleInParent(node)) return false;
    // A node holds one finger here. A second one is refused and reaches the pinch through
    // touchesBegan instead.
    if (_touch.started || _pinch.secondFingerSeen) return false;

    const eng::Vec2 w = touch->getLocation();
    const eng::Vec2 p = toParentSpace(w);
    _touch.movingTouchId = _touch.firstTouchId = touch->getId();
    _touch.secondTouchId = -1;
    _touch.started = true;
    // Still true after an earlier touch ended from code; left set, it would make the handlers
    // ignore this new one.
    _touch.endedByCode = false;
    s_globalMovingTouchId = touch->getId();
    _touch.nodeStartPosition = node->getPosition();
    _touch.startInParent = _touch.lastInParent = p;
    _touch.startInWorld = _touch.lastInWorld = _drag.origin = w;
    _drag.maxOffset = eng::Vec2(0, 0);
    _touch.startTime = YKUtils::millisecond();
    _drag.firstMove = true;
    _touch.clickCandidate = true;
    // Zero means not measured yet: the first pinch event then stores its value without scaling or
    // turning the node.
    _pinch.lastDistance = _pinch.lastAngle = 0;

    YKTouchEvent* event = newTouchEvent(touch);
    bool answer = doEventTouchAble(node, event);
    delete event;

    // Refused, or ended inside the callback: the touch is given up before any press look is
    // switched on. An end deferred by the callback then finds started false and does nothing.
    if (!answer || _touch.endedByCode) {
        _touch.started = false;
        _touch.movingTouchId = -1;
        s_globalMovingTouchId = -1;
        _pinch.secondFingerSeen = false;
        return answer;
    }
    // Only this touch's own press look is switched off at its end, not one
    // left over from a touch that was forgotten (the node left the scene).
    _press.effectOnByTouch = pressFeedbackWanted();
    if (_press.effectOnByTouch) setEffect(true);
    return true;
}

void YKBase::touchMoved(eng::Touch* touch, eng::Event*) {
    eng::Node* node = nodeInstance();
    if (!node || !touch) return;
    const eng::Vec2 w = touch->getLocation();
    const eng::Vec2 p = touchInParent(w);

    if (!_pinch.active && !_touch.endedByCode) {
        if (_touch.clickCandidate) {
            // Once lost, the candidate does not come back, even if the finger returns to its start
            // point.
            _touch.clickCandidate = !_pinch.secondFingerSeen && std::fabs(w.x - _touch.startInWorld.x) < kClickTolerance &&
                             std::fabs(w.y - _touch.startInWorld.y) < kClickTolerance;
        }

        if (_settings.moveAble) {
            YKTouchEvent* event = newTouchEvent(touch);

            // Direction tracking on this single event.
            const float dx = w.x - _touch.lastInWorld.x;
            const float dy = w.y - _touch.lastInWorld.y;
            // A step from -20 to 20 keeps the earlier direction. After moving right, a step of -25
            // flips right to false, and the drag origin moves to the previous location. This
            // event's dragOffset is already filled in, so the new origin shows from the next event
            // on. The first move only learns the direction, because the stored one may come from
            // an earlier touch.
            bool up = dy > kDirectionThreshold ? true : (dy < -kDirectionThreshold ? false : _drag.lastMoveUp);
            bool right = dx > kDirectionThreshold ? true : (dx < -kDirectionThreshold ? false : _drag.lastMoveRight);
            if (!_drag.firstMove && (up != _drag.lastMoveUp || right != _drag.lastMoveRight)) _drag.origin = _touch.lastInWorld;
            _drag.lastMoveUp = up;
            _drag.lastMoveRight = right;
            _drag.firstMove = false;

            // Stays true when neither axis is set to move, so onMoving is called although the node
            // is not placed here.
            bool runMoving = true;
            if (_settings.horizontalMove || _settings.verticalMove) {
                float x, y;
                if (_settings.relativeMove) {
                    const eng::Vec2& cur = node->getPosition();
                    // Adds the finger's last step to the current position, so moves made by other
                    // code are kept. At a limit of 120, a finger turning back by 5 brings the node
                    // to 115 at once.
                    x = cur.x + (_settings.horizontalMove ? p.x - _touch.lastInParent.x : 0.0f);
                    y = cur.y + (_settings.verticalMove ? p.y - _touch.lastInParent.y : 0.0f);
                } else {
                    // Measured from where node and finger started: node 100, finger from 50 to 80
                    // gives 130. With a limit of 120, the node leaves the edge only once the
                    // finger is back below 70. An axis that may not move is put back to its start
                    // value.
                    x = _settings.horizontalMove ? _touch.nodeStartPosition.x + (p.x - _touch.startInParent.x) : _touch.nodeStartPosition.x;
                    y = _settings.verticalMove ? _touch.nodeStartPosition.y + (p.y - _touch.startInParent.y) : _touch.nodeStartPosition.y;
                }
                // Width and height both zero mean no limit. If just one is zero, the node is held
                // at the rectangle's edge on that axis. The limit applies to the node's position,
                // not to its outline.
                if (_settings.moveAbleRect.size.width != 0 || _settings.moveAbleRect.size.height != 0) {
                    x = eng::clampf(x, _settings.moveAbleRect.getMinX(), _settings.moveAbleRect.getMaxX());
                    y = eng::clampf(y, _settings.moveAbleRect.getMinY(), _settings.moveAbleRect.getMaxY());
                }
                // From here on the event carries the proposed node position instead of the
                // finger's. A value changed by the callback is used as given, without being
                // limited again.
                event->position = eng::Vec2(x, y);
                bool accepted = doEventWillMoveTo(node, event);
                // The callback may have turned dragging off or ended the touch.
                if (!accepted || !_settings.moveAble || _touch.endedByCode) {
                    runMoving = false;
                } else {
                    node->setPosition(event->position);
                }
            }
            if (runMoving) doEventMoving(node, event);
            delete event;
        }

        // No click can follow any more, so a click-only node loses its press look now; a movable
        // one keeps it until the touch ends.
        if (_settings.clickAble && !_settings.moveAble && !_touch.clickCandidate && (_press.clickEffect || _press.selectedSpriteSeparator))
            setEffect(_press.selected);
    }

    // Also stored during a pinch, where touchesMoved takes it as the first finger's place.
    _touch.lastInParent = p;
    _touch.lastInWorld = w;
}

// Closes the held touch, also for touchCancelled and for an end deferred by endThisTouch. The
// click and move callbacks run while the touch still counts as started; onTouchEnded runs after
// the state is cleared, with the event built before.
void YKBase::touchEnded(eng::Touch* touch, eng::Event*) {
    if (_touch.endedByCode || !_touch.started) return;
    eng::Node* node = nodeInstance();
    if (!node) return;

    pressFeedbackOff();

    YKTouchEvent* event = newTouchEvent(touch);
    // Click wins over drag: on a node that is both clickable and movable, a finger that stayed
    // within the tolerance gives no move end. If the node was disabled meanwhile, neither callback
    // is called.
    if (_settings.clickAble && _touch.clickCandidate) {
        if (!_pinch.secondFingerSeen && _settings.enabled) {
            int64_t now = YKUtils::millisecond();
            // With a speed of 300, clicks at 1000 and 1250 ms give onClick, then onDoubleClick. A
            // third at 1400 is a double click again, since the time of each click is stored.
            // Without a double-click callback, both clicks go to onClick.
            if (now - _touch.lastClickTime <= _settings.doubleClickSpeed && _callbacks.onDoubleClick)
                doEventDblClick(node, event);
            else
                doEventClick(node, event);
            _touch.lastClickTime = now;
        }
    } else if (_settings.moveAble) {
        doEventMoveEnded(node, event);
    }

    if (_touch.movingTouchId == s_globalMovingTouchId) s_globalMovingTouchId = -1;
    _touch.started = false;
    _touch.movingTouchId = -1;
    _pinch.secondFingerSeen = false;

    doEventTouchEnded(node, event);
    delete event;
}

void YKBase::touchCancelled(eng::Touch* touch, eng::Event* event) {
    // A touch this node no longer holds (ended from code, refused) has nothing to cancel.
    if (_touch.endedByCode || !_touch.started) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    __android_log_print(ANDROID_LOG_DEBUG, "YKUtils", "%s: %s", "touchCancelled", "touch cancelled");
    YKTouchEvent* e = newTouchEvent(touch);
    doEventTouchCancelled(node, e);
    delete e;
    // The normal end does the clean-up, so onTouchEnded comes after onTouchCancelled unless that
    // callback ended the touch itself.
    touchEnded(touch, event);
}

void YKBase::touchesBegan(const std::vector<eng::Touch*>& touches, eng::Event*) {
    // Needs a first finger already claimed by this node. A third finger is ignored, as
    // secondTouchId stays set until the next touchBegan.
    if (!_touch.started || !(_settings.zoomAble || _settings.rotateAble) || _touch.secondTouchId != -1) return;
    eng::Touch* second = nullptr;
    for (eng::Touch* t : touches) {
        // Both fingers may arrive in one list, so the first is passed over by its id.
        if (t && t->getId() != _touch.firstTouchId) {
            second = t;
            break;
        }
    }
    if (!second) return;
    _touch.secondTouchId = second->getId();
    _pinch.active = true;
    _pinch.secondFingerSeen = true;
    _touch.clickCandidate = false;

    eng::Node* node = nodeInstance();
    // Moves anchor and position to the point midway between the fingers, so scaling and turning
    // happen around it without the node jumping. The midpoint is converted to world space before
    // either changes. For a 200 x 100 node with fingers at (40, 20) and (120, 60) in node space,
    // it is (80, 40) and the anchor becomes (0.4, 0.4).
    if (_settings.anchorToPinchCenter && node && !node->isIgnoreAnchorPointForPosition()) {
        eng::Vec2 a = node->convertToNodeSpace(_touch.lastInWorld);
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
    if (!_touch.started || !_pinch.active || _touch.endedByCode) return;
    eng::Node* node = nodeInstance();
    if (!node) return;
    eng::Touch* second = nullptr;
    for (eng::Touch* t : touches) {
        // Only a move of the second finger drives the pinch; steps of the first are picked up from
        // lastInWorld the next time the second one moves.
        if (t && t->getId() == _touch.secondTouchId) {
            second = t;
            break;
        }
    }
    if (!second) return;

    const eng::Vec2 l = second->getLocation();
    const double dx = static_cast<double>(l.x) - _touch.lastInWorld.x;
    const double dy = static_cast<double>(l.y) - _touch.lastInWorld.y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (_pinch.lastDistance == 0) {
        _pinch.lastDistance = d;
        return;
    }

    if (_settings.zoomAble) {
        const float winWidth = eng::Director::getInstance()->getWinSize().width;
        // Multiplied onto the current scale. In a window 1000 wide, fingers going from 200 to 250
        // apart give 1 + 2 * 50 / 1000 = 1.1.
        float f = static_cast<float>(1.0 + 2.0 * (d - _pinch.lastDistance) / winWidth);
        // Fingers closing by more than half the window in one event would give a
        // negative factor and mirror the node; it only shrinks to the minimum.
        if (f < 0) f = 0;
        // The limits apply to the size of the scale, and the sign comes from the old scale, so a
        // mirrored node stays mirrored even at factor 0. With a minimum of 0.5, a scale of -0.6
        // times 0.5 gives -0.3, which becomes -0.5.
        auto clampScale = [this](float factor, float scale) {
            float s = factor * scale;
            const float sign = scale < 0 ? -1.0f : 1.0f;
            if (std::fabs(s) < _settings.zoomMinScale) s = sign * _settings.zoomMinScale;
            if (std::fabs(s) > _settings.zoomMaxScale) s = sign * _settings.zoomMaxScale;
            return s;
        };
        const float sx = clampScale(f, node->getScaleX());
        // With unequal scales each axis is limited by itself, so their ratio can change once one
        // of them reaches a limit.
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
    if (_settings.rotateAble && (dx != 0 || dy != 0)) {
        // The absolute values give an angle within one quarter turn, in degrees; the signs then
        // pick the quadrant. For (-10, 10), t is 45 and the angle 135; for (10, -10) it is 315.
        const double t = std::atan(std::fabs(dy) / std::fabs(dx)) * 57.29578;
        double angle = t;
        if (dx < 0 && dy > 0)
            angle = 180 - t;
        else if (dx < 0 && dy < 0)
            angle = 180 + t;
        else if (dx > 0 && dy < 0)
            angle = 360 - t;
        if (_pinch.lastAngle == 0) {
            _pinch.lastAngle = angle;
        } else {
            double r = node->getRotation() - (angle - _pinch.lastAngle);
            // Brings the result back after the finger line passes the zero direction. With
            // rotation 10 and the angle going from 359 to 1, r is 10 - (1 - 359) = 368, which
            // becomes 8: a turn of 2 degrees, not of 358.
            if (r > 360)
                r -= 360;
            else if (r < 0)
                r += 360;
            node->setRotation(static_cast<float>(r));
            _pinch.lastAngle = angle;
        }
    }

    _pinch.lastDistance = d;
}

// Any lifted finger ends the pinch, so the list is not looked at. secondFingerSeen stays set,
// which keeps the rest of this touch from becoming a click, while a finger still held can drag
// again.
void YKBase::touchesEnded(const std::vector<eng::Touch*>&, eng::Event*) {
    _pinch.active = false;
    _pinch.lastDistance = 0;
    _pinch.lastAngle = 0;
}

void YKBase::touchesCancelled(const std::vector<eng::Touch*>& touches, eng::Event* event) {
    __android_log_print(ANDROID_LOG_DEBUG, "YKUtils", "%s: %s", "touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}

// --- press feedback ----------------------------------------------------------------------

void YKBase::setEffect(bool on) {
    if (_press.selectedSpriteSeparator) {
        if (on)
            loadSpriteTextureAddSuffix(_press.selectedSpriteSeparator, _press.selectedSpriteSuffix.c_str(), _press.selectedSpriteAsync);
        else
            loadSpriteTextureRemoveSuffix(_press.selectedSpriteSeparator, _press.selectedSpriteAsync);
    }
    // Off sets white and full opacity rather than values remembered from before the press. A part
    // whose flag is off is left alone.
    if (_press.effectColorEnabled) setColorAndChildren(on ? _press.effectColor : eng::Color3B(255, 255, 255));
    if (_press.effectOpacityEnabled) setOpacityAndChildren(on ? _press.effectOpacity : 255);
}

// The state is stored first, since pressFeedbackOff returns to it after later touches. The
// callback runs on each call, even if the state did not change.
void YKBase::setIsSelected(bool isSelected) {
    _press.selected = isSelected;
    setEffect(_press.selected);
    doEventSelected(nodeInstance(), _press.selected);
}

// Only stores values; the node looks different from the next setEffect(true) on.
void YKBase::defaultClickMoveEffect() {
    _press.clickEffect = true;
    _press.moveEffect = true;
    _press.effectColor = eng::Color3B(166, 166, 166);
    _press.effectOpacityEnabled = true;
    _press.effectOpacity = 180;
    _press.effectColorEnabled = true;
}

// Call it while no press look is on: with the flags cleared, setEffect no longer restores color
// and opacity. A picture suffix is not affected.
void YKBase::noClickMoveEffect() {
    _press.clickEffect = false;
    _press.moveEffect = false;
    _press.effectColor = eng::Color3B(255, 255, 255);
    _press.effectOpacityEnabled = false;
    _press.effectOpacity = 255;
    _press.effectColorEnabled = false;
}

// The separators are kept as copies: a caller's temporary text must not leave
// the node pointing at freed memory.
void YKBase::setSelectedSpriteSuffix(const char* separator, const char* suffix, bool async) {
    // The pointer doubles as the switch for the picture: a null separator turns it off, while a
    // null suffix keeps the stored one. It points into the node's own string, so it must be set
    // again after each assignment, which may move the text.
    if (separator) {
        _press.selectedSeparatorText = separator;
        _press.selectedSpriteSeparator = _press.selectedSeparatorText.c_str();
    } else {
        _press.selectedSpriteSeparator = nullptr;
    }
    if (suffix) _press.selectedSpriteSuffix = suffix;
    _press.selectedSpriteAsync = async;
}

void YKBase::setDisabledSpriteSuffix(const char* separator, const char* suffix) {
    // Follows the same ownership rule as the selected separator: null clears the pointer, but the
    // stored suffix stays.
    if (separator) {
        _press.disabledSeparatorText = separator;
        _press.disabledSpriteSeparator = _press.disabledSeparatorText.c_str();
    } else {
        _press.disabledSpriteSeparator = nullptr;
    }
    if (suffix) _press.disabledSpriteSuffix = suffix;
}

// --- ending a touch from code ------------------------------------------------------------

void YKBase::endThisTouch(eng::Touch* touch) {
    // Set at once, so the handlers ignore what the finger still does; the deferred call lifts it
    // just for its own touchEnded.
    _touch.endedByCode = true;
    // The engine may recycle its touch object; the deferred end works on a copy.
    auto copy = std::make_shared<eng::Touch>();
    if (touch) *copy = *touch;
    // A fresh number per call gives each deferred end its own key, so each can be unscheduled by
    // itself.
    ++g_endTouchCounter;
    std::string key = YKUtils::stringAddInt("EndTouchId", g_endTouchCounter, 1);
    _touch.pendingEndKeys.push_back(key);
    // Deferred so that a callback ending its own touch returns before the touch is closed and its
    // state cleared.
    scheduler()->schedule(
        [this, copy, key](float) {
            auto it = std::find(_touch.pendingEndKeys.begin(), _touch.pendingEndKeys.end(), key);
            if (it != _touch.pendingEndKeys.end()) _touch.pendingEndKeys.erase(it);
            _touch.endedByCode = false;
            touchEnded(copy.get(), nullptr);
            // Raised again so that the finger's real end, which may still arrive, does not close
            // the touch twice. The next touchBegan clears it.
            _touch.endedByCode = true;
        },
        this, 0.0f, 0, 0.0f, false, key);
}

void YKBase::cancelPendingEnds() {
    if (_touch.pendingEndKeys.empty()) return;
    std::vector<std::string> keys;
    keys.swap(_touch.pendingEndKeys);
    // Uses the stored scheduler instead of calling scheduler(), so that cancelling, also from the
    // destructor, does not fetch a new one.
    if (!_listeners.scheduler) return;
    for (const std::string& key : keys) _listeners.scheduler->unschedule(key, this);
}

// Unlike endThisTouch, this drops the touch at once and calls no touch callback: no click, no move
// end, no touch end. Just the press look is put back.
void YKBase::cancelThisTouch(eng::Touch*) {
    pressFeedbackOff();
    _touch.endedByCode = true;
    resetVariable();
}

void YKBase::onFreeStarted() {
    // A touch already ended from code is skipped, so it does not get a second deferred end.
    // Otherwise the touch closes through endThisTouch and its end callbacks still run.
    if (!_touch.started || _touch.endedByCode) return;
    std::vector<eng::Touch*> touches = eng::TouchInput::getAllTouches();
    if (touches.empty()) return;
    endThisTouch(touches.front());
}
