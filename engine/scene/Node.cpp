/*
 * Maintains a tree of nodes and passes transforms, lifecycle hooks, opacity and colour down
 * through it. Setters report changes through transformChanged or sceneGraphChanged, and the
 * compute functions rebuild cached matrices from the stored position, scale and angles. Timers,
 * actions and listeners live in the director's managers, with the node as their target; they are
 * added paused while the node is not running and resumed by onEnter. Lifecycle walks go over a
 * copy of the child list, because a hook may add or remove nodes. The parent link is a plain
 * pointer, so detaching a child or destroying its parent has to clear it.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace eng {
namespace {
// Shared by all nodes, so a larger number means added or reordered later. It breaks ties between
// siblings with equal z.
unsigned int g_globalOrderOfArrival = 1;
// Relaxed: a count, read by whoever asks, ordered with nothing else.
std::atomic<int64_t> g_liveNodes{0};
} // namespace

Node::LiveToken::LiveToken() { g_liveNodes.fetch_add(1, std::memory_order_relaxed); }
// A copied token will run its own destructor, so it must count itself too or the total would drift
// downwards.
Node::LiveToken::LiveToken(const LiveToken&) { g_liveNodes.fetch_add(1, std::memory_order_relaxed); }
Node::LiveToken::~LiveToken() { g_liveNodes.fetch_sub(1, std::memory_order_relaxed); }

int64_t Node::liveCount() { return g_liveNodes.load(std::memory_order_relaxed); }

Node* Node::create() { return createWithInit<Node>(); }

Node::Node() {
    Director* d = Director::getInstance();
    _scheduler = d->getScheduler();
    _actionManager = d->getActionManager();
    _eventDispatcher = d->getEventDispatcher();
    // The node takes its own references because it can outlive the director, and its destructor
    // still calls all three managers.
    _scheduler->retain();
    _actionManager->retain();
    _eventDispatcher->retain();
}

Node::~Node() {
    if (!_children.empty()) sceneGraphChanged();
    // A child that someone else still holds survives this node, and its back pointer must not
    // dangle.
    for (Node* child : _children) child->_parent = nullptr;
    _children.clear();
    if (_userObject) _userObject->release();
    // Scheduled updates capture this node as a plain pointer, so its entries have to be gone
    // before its memory is. The managers are released only after that.
    _eventDispatcher->removeEventListenersForTarget(this);
    _scheduler->unscheduleAllForTarget(this);
    _actionManager->removeAllActionsFromTarget(this);
    _eventDispatcher->release();
    _actionManager->release();
    _scheduler->release();
}

bool Node::init() { return true; }

// --- transform -------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    _position = p;
    transformChanged();
}

// Converts once, using the parent's size at the time of the call: (0.5, 0.5) in a 960x640 parent
// gives (480, 320). Without a parent the call does nothing.
void Node::setNormalizedPosition(const Vec2& p) {
    if (_parent) {
        const Size& s = _parent->getContentSize();
        setPosition(Vec2(p.x * s.width, p.y * s.height));
    }
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == _anchorPoint) return;
    _anchorPoint = anchor;
    updateAnchorInPoints();
}

// Both anchor and size changes come through here, which keeps the cached point in step: a 100x50
// node with anchor (0.5, 0.5) gets (50, 25).
void Node::updateAnchorInPoints() {
    _anchorPointInPoints = Vec2(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    transformChanged();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    transformChanged();
}

void Node::setContentSize(const Size& size) {
    if (size == _contentSize) return;
    _contentSize = size;
    updateAnchorInPoints();
}

void Node::setAdditionalTransform(const AffineTransform* t) {
    if (t) {
        // Stored by value, so the caller's transform need not outlive the call. Passing null
        // switches it off.
        _additionalTransform = *t;
        _useAdditionalTransform = true;
    } else {
        _useAdditionalTransform = false;
    }
    transformChanged();
}

// Each concatAfter adds a step that acts on local points before those already in t. A point
// therefore goes through the additional transform, the shift to the anchor, skew, scale, rotation
// and finally the translation.
const AffineTransform& Node::computeNodeToParent() const {
    float x = _position.x, y = _position.y;
    if (_ignoreAnchorPointForPosition) {
        // Offsets the anchor shift further down, so the position names the lower left corner while
        // the anchor stays the pivot. A 100x50 node at (10, 10) with a centred anchor turns about
        // (60, 35), and unrotated its corner sits at (10, 10).
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    // Rotation runs clockwise in degrees; separate X and Y rotations skew.
    // (Usually both are the same turn: its sine and cosine are taken once.)
    const float rx = -degToRad(_rotationX), ry = -degToRad(_rotationY);
    const float cx = std::cos(rx), sx = std::sin(rx);
    // Comparing bits tells 0 from -0, which == would not. Such a pair simply takes the longer
    // path, so the shortcut never changes a result.
    const bool oneTurn = std::bit_cast<uint32_t>(_rotationX) == std::bit_cast<uint32_t>(_rotationY);
    const float cy = oneTurn ? cx : std::cos(ry), sy = oneTurn ? sx : std::sin(ry);
    // The X axis takes its turn from _rotationY and the Y axis from _rotationX. With both at 90
    // and a scale of 1, the X axis becomes (0, -1), pointing down, which is clockwise with y up.
    AffineTransform t{cy * _scaleX, sy * _scaleX, -sx * _scaleY, cx * _scaleY, x, y};
    if (_skewX != 0 || _skewY != 0) {
        AffineTransform skew{1, std::tan(degToRad(_skewY)), std::tan(degToRad(_skewX)), 1, 0, 0};
        t = t.concatAfter(skew);
    }
    if (!_anchorPointInPoints.isZero()) {
        AffineTransform toAnchor{1, 0, 0, 1, -_anchorPointInPoints.x, -_anchorPointInPoints.y};
        t = t.concatAfter(toAnchor);
    }
    if (_useAdditionalTransform) t = t.concatAfter(_additionalTransform);
    _transform = t;
    _transformDirty = false;
    return _transform;
}

// With fromParent set, _parent must not be null, since its number is read below.
const Mat4& Node::remakeModelViewTransform(const Mat4& parentTransform, bool fromParent) {
    Mat4 mv;
    if (_flatTransform) {
        assert(getNodeToParentTransform() == Mat4::fromAffine(getNodeToParentAffineTransform()) &&
               "a kind with a transform of its own says setFlatTransform(false)");
        // The affine product is a shortcut that holds only when the node's 4x4 transform carries
        // nothing beyond its affine one, as the assertion checks.
        mv = parentTransform.timesAffine(getNodeToParentAffineTransform());
    } else {
        mv = parentTransform * getNodeToParentTransform();
    }
    // A node whose own transform changed takes a new number at once; one
    // made again for its parent's sake keeps its number when the numbers
    // come out the same, and so do its children's transforms.
    if (_modelViewStale || !(mv == _modelViewTransform)) {
        _modelViewTransform = mv;
        // Skips 0 when the counter wraps, because parentsUsed stores 0 for a matrix that was not
        // built from the parent.
        _modelViewNumbers.own = _modelViewNumbers.own + 1 == 0 ? 1 : _modelViewNumbers.own + 1;
    }
    // A kind with a transform of its own may change it without saying so.
    _modelViewStale = !_flatTransform;
    // Records which version of the parent's matrix this one was made from.
    _modelViewNumbers.parentsUsed = fromParent ? _parent->_modelViewNumbers.own : 0;
    return _modelViewTransform;
}

Mat4 Node::getNodeToWorldTransform() const {
    Mat4 t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so the root's transform acts last.
    for (Node* p = _parent; p; p = p->_parent) t = p->getNodeToParentTransform() * t;
    return t;
}

const AffineTransform& Node::computeNodeToWorld() const {
    // From the parent's, which its siblings share: kept as long as this one.
    AffineTransform t = getNodeToParentAffineTransform();
    // Reaches the root through the parent's own getter, so each level contributes its parent's
    // world transform instead of walking the whole chain here.
    if (_parent) t = _parent->getNodeToWorldAffineTransform().concatAfter(t);
    _worldTransform = t;
    // Dates the cached value by the epoch all nodes share.
    _worldTransformEpoch = s_transformEpoch;
    return _worldTransform;
}

const AffineTransform& Node::computeWorldToNode() const {
    _worldInverse = getNodeToWorldAffineTransform().inverse();
    _worldInverseEpoch = s_transformEpoch;
    return _worldInverse;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const { return getWorldToNodeAffineTransform().apply(world); }
Vec2 Node::convertToWorldSpace(const Vec2& local) const { return getNodeToWorldAffineTransform().apply(local); }
Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }
Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

// The result is in the parent's coordinates and covers only the content rectangle, not children
// that stick out of it.
Rect Node::getBoundingBox() const {
    return getNodeToParentAffineTransform().applyRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// --- order -------------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    if (_parent) {
        // Going through the parent hands out a new arrival number even when z is unchanged. With
        // siblings A and B both at 0, setting A to 0 again makes it sort after B.
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
        sceneGraphChanged();
    }
}

void Node::setGlobalZOrder(float z) {
    if (z == _globalZOrder) return;
    _globalZOrder = z;
    sceneGraphChanged();
}

void Node::setUserObject(Ref* o) {
    // Retained first, so setting the object already held cannot free it in between.
    if (o) o->retain();
    if (_userObject) _userObject->release();
    _userObject = o;
}

// --- children ----------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->_localZOrder : 0, child ? child->_name : ""); }
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->_name : ""); }

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    child->_tag = tag;
    addChild(child, z, child->_name);
}

void Node::addChild(Node* child, int z, const std::string& name) {
    // A child that already has a parent is silently left where it is; it must be removed from
    // there first.
    if (!child || child->_parent || child == this) return;
    insertChild(child, z);
    child->_name = name;
    // The parent is set before the hooks run, so onEnter can already look up the tree.
    child->setParent(this);
    // When this node is not running, its own onEnter brings the child in later. In the same way,
    // the finish hook is passed on here only if this node has already had its own.
    if (_running) {
        child->onEnter();
        if (_transitionFinished) child->onEnterTransitionDidFinish();
    }
    // The child takes what this node passes on (nothing when it does not cascade).
    child->updateCascadeColor();
    child->updateCascadeOpacity();
}

// 255 and white are the neutral factors. A child with opacity 200 under a parent at 128 shows 100;
// after leaving it shows 200 again.
void Node::dropParentShare(Node* child) {
    if (child->_inheritedOpacity != 255) child->updateDisplayedOpacity(255);
    if (child->_inheritedColor != Color3B::WHITE) child->updateDisplayedColor(Color3B::WHITE);
}

void Node::setParent(Node* parent) {
    _parent = parent;
    transformChanged();
    sceneGraphChanged();
}

// Appends without sorting and sets the dirty flag, leaving the order to sortAllChildren.
void Node::insertChild(Node* child, int z) {
    sceneGraphChanged();
    _reorderChildDirty = true;
    _children.pushBack(child);
    child->_localZOrder = z;
    child->_orderOfArrival = g_globalOrderOfArrival++;
}

// Looks at direct children only. With duplicate tags the first in list order wins, and a sort can
// change which one that is.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : _children)
        if (c->_name == name) return c;
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    long index = _children.getIndex(child);
    // The index is negative for a node that is not a child of this one, and the call then has no
    // effect.
    if (index >= 0) detachChild(child, index, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Children may remove siblings from their exit hooks: take a snapshot.
    Vector<Node*> snapshot = _children;
    for (Node* child : snapshot) {
        // An earlier child's hook may already have detached this one, in which case its exit has
        // been dealt with.
        if (child->_parent != this) continue;
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
        child->setParent(nullptr);
        dropParentShare(child);
        _children.eraseObject(child);
        sceneGraphChanged();
    }
}

void Node::detachChild(Node* child, long index, bool cleanup) {
    // Keeps the child alive through its hooks and the erase, until the release at the end.
    child->retain();
    if (_running) {
        // The exit hooks run while the parent link is still set, so they can still reach the
        // scene.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    child->setParent(nullptr);
    dropParentShare(child);
    // The exit hooks may have changed the list; erase by identity.
    long now = _children.getIndex(child);
    if (now >= 0) _children.erase(static_cast<size_t>(now));
    sceneGraphChanged();
    (void)index;
    child->release();
}

// Only renumbers the child and marks the list dirty; nothing moves until the next sort.
void Node::reorderChild(Node* child, int z) {
    if (!child) return;
    sceneGraphChanged();
    _reorderChildDirty = true;
    child->_orderOfArrival = g_globalOrderOfArrival++;
    child->_localZOrder = z;
}

// Orders by z, then by arrival: A (z 1, arrival 5), B (0, 7) and C (0, 9) become B, C, A. The list
// is rearranged in place, so this must not run inside a loop over _children.
void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    auto& raw = _children.rawMutable();
    std::stable_sort(raw.begin(), raw.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderChildDirty = false;
    sceneGraphChanged();
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) n = n->_parent;
    // Gives null when the topmost node is not a Scene, as in a tree that is not on stage yet.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// --- lifecycle ---------------------------------------------------------------

void Node::onEnter() {
    // Until the finish hook sets this again, a child added to the running node gets onEnter but
    // not onEnterTransitionDidFinish.
    _transitionFinished = false;
    Vector<Node*> snapshot = _children;
    for (Node* c : snapshot)
        if (c->_parent == this) c->onEnter();
    // Comes after the children have entered, so this node's timers, actions and listeners resume
    // over a subtree that is already running.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    _transitionFinished = true;
    Vector<Node*> snapshot = _children;
    for (Node* c : snapshot)
        if (c->_parent == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    Vector<Node*> snapshot = _children;
    for (Node* c : snapshot)
        if (c->_parent == this) c->onExitTransitionDidStart();
}

// Reverses the order of onEnter: this node stops first, then its children. As _running is already
// false, a node added to it from a child's exit hook is not entered.
void Node::onExit() {
    pause();
    _running = false;
    Vector<Node*> snapshot = _children;
    for (Node* c : snapshot)
        if (c->_parent == this) c->onExit();
}

// Drops actions and timers for good, where onExit merely pauses them. A node removed without
// cleanup can therefore be added again and carry on.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    Vector<Node*> snapshot = _children;
    for (Node* c : snapshot) c->cleanup();
}

// --- drawing -----------------------------------------------------------------

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible node hides its whole subtree, as the children are reached only through the call
    // below.
    if (!_visible) return;
    const Mat4& transform = updateModelViewTransform(parentTransform);
    const uint32_t flags = parentFlags;
    visitChildrenAround(renderer, flags, [&] { draw(renderer, transform, flags); });
}

void Node::draw(Renderer*, const Mat4&, uint32_t) {}

// --- opacity and colour ------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateCascadeOpacity() {
    // A node without a parent reuses the share it was last given, which dropParentShare resets on
    // detaching.
    uint8_t parentOpacity = _inheritedOpacity;
    if (_parent) parentOpacity = _parent->isCascadeOpacityEnabled() ? _parent->getDisplayedOpacity() : 255;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    _inheritedOpacity = parentOpacity;
    // Computed in int and rounded down: 128 under 128 gives 16384 / 255 = 64, and a parent at 255
    // changes nothing. Starting from _realOpacity each time keeps rounding errors from piling up
    // over repeated updates.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    updateColor();
    if (_cascadeOpacityEnabled)
        for (Node* c : _children) c->updateDisplayedOpacity(_displayedOpacity);
}

void Node::setCascadeOpacityEnabled(bool on) {
    if (_cascadeOpacityEnabled == on) return;
    // Changed before the update, which reads the flag to decide whether to reach the children.
    _cascadeOpacityEnabled = on;
    if (on) {
        updateCascadeOpacity();
    } else {
        // The node keeps its parent's part; its children no longer get its values.
        updateCascadeOpacity();
        // The update above no longer descends, so the children are given the neutral value
        // directly.
        for (Node* c : _children) c->updateDisplayedOpacity(255);
    }
}

void Node::setColor(const Color3B& color) {
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateCascadeColor() {
    Color3B parentColor = _inheritedColor;
    // A parent that does not cascade counts as white, which leaves the node's own colour
    // unchanged.
    if (_parent) parentColor = _parent->isCascadeColorEnabled() ? _parent->getDisplayedColor() : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

// Channels are multiplied separately: (255, 100, 0) under (128, 255, 255) shows (128, 100, 0).
void Node::updateDisplayedColor(const Color3B& p) {
    _inheritedColor = p;
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * p.r / 255);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * p.g / 255);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * p.b / 255);
    updateColor();
    if (_cascadeColorEnabled)
        for (Node* c : _children) c->updateDisplayedColor(_displayedColor);
}

void Node::setCascadeColorEnabled(bool on) {
    if (_cascadeColorEnabled == on) return;
    _cascadeColorEnabled = on;
    if (on) {
        updateCascadeColor();
    } else {
        updateCascadeColor();
        // With cascading off, each child must be told to drop the tint it received earlier.
        for (Node* c : _children) c->updateDisplayedColor(Color3B::WHITE);
    }
}

// --- scheduling --------------------------------------------------------------

void Node::update(float) {}

void Node::scheduleUpdateWithPriority(int priority) {
    // The third argument starts the update paused while the node is off stage; onEnter resumes it.
    _scheduler->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::schedule(const SchedulerFunc& cb, const std::string& key) { schedule(cb, 0.0f, key); }

void Node::schedule(const SchedulerFunc& cb, float interval, const std::string& key) {
    schedule(cb, interval, Scheduler::REPEAT_FOREVER, 0.0f, key);
}

void Node::schedule(const SchedulerFunc& cb, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    _scheduler->schedule(cb, this, interval, repeat, delay, !_running, key);
}

void Node::scheduleOnce(const SchedulerFunc& cb, float delay, const std::string& key) {
    // A repeat count of 0 is what makes this a single call after the delay.
    _scheduler->schedule(cb, this, 0.0f, 0, delay, !_running, key);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return _scheduler->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

// onEnter calls this, so a pause made by hand before the node enters does not last beyond that.
void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

// Acts on this node alone. Children stop on exit because onExit visits each of them in turn.
void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

// --- actions -----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node that is not running waits, paused, until onEnter.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }
// Names only the action, not this node, whereas the removals by tag are limited to this node.
void Node::stopAction(Action* action) { _actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { _actionManager->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return _actionManager->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return _actionManager->getNumberOfRunningActionsInTarget(this); }
size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return _actionManager->getNumberOfRunningActionsByTag(this, tag);
}

} // namespace eng
