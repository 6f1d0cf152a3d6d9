#pragma once
// The scene graph's node: transform, children in draw order, lifecycle,
// opacity and colour with cascading, scheduling and actions.
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Prefetch.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/Math.h"
#include "engine/scene/Scheduler.h"

namespace eng {

class Action;
class ActionManager;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Renderer;
class Scene;
class Touch;

// Visit flags handed down the tree.
enum : uint32_t {
    FLAGS_TRANSFORM_DIRTY = 1u << 0,
    FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
    FLAGS_RENDER_AS_3D = 1u << 3,
    FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
};

class alignas(64) Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    Node();
    ~Node() override;
    [[nodiscard]] virtual bool init();

    // Node instances alive now, of every kind, in a scene or not (a copy
    // counts as one more). Never reset: the process reset frees the nodes it
    // holds, and those still alive after it are still counted.
    static int64_t liveCount();

    // --- transform -------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    virtual const Vec2& getPosition() const { return _position; }
    void getPosition(float* x, float* y) const { *x = _position.x; *y = _position.y; }
    virtual void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    virtual void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    // Position as a fraction of the parent's content size.
    void setNormalizedPosition(const Vec2& p);
    virtual void setPositionZ(float z) { _positionZ = z; transformChanged(); }
    float getPositionZ() const { return _positionZ; }

    virtual void setAnchorPoint(const Vec2& anchor);
    virtual const Vec2& getAnchorPoint() const { return _anchorPoint; }
    const Vec2& getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

    virtual void setContentSize(const Size& size);
    virtual const Size& getContentSize() const { return _contentSize; }

    virtual void setScale(float s) { setScaleX(s); setScaleY(s); }
    virtual void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float s) { _scaleX = s; transformChanged(); }
    virtual void setScaleY(float s) { _scaleY = s; transformChanged(); }
    virtual void setScaleZ(float s) { _scaleZ = s; transformChanged(); }
    // The X scale; meaningful when both scales are equal.
    virtual float getScale() const { return _scaleX; }
    virtual float getScaleX() const { return _scaleX; }
    virtual float getScaleY() const { return _scaleY; }
    float getScaleZ() const { return _scaleZ; }

    // Degrees, clockwise. setRotation sets both rotation skews.
    virtual void setRotation(float deg) { _rotationX = _rotationY = deg; transformChanged(); }
    virtual float getRotation() const { return _rotationX; }
    virtual void setRotationSkewX(float deg) { _rotationX = deg; transformChanged(); }
    virtual void setRotationSkewY(float deg) { _rotationY = deg; transformChanged(); }
    float getRotationSkewX() const { return _rotationX; }
    float getRotationSkewY() const { return _rotationY; }
    virtual void setSkewX(float deg) { _skewX = deg; transformChanged(); }
    virtual void setSkewY(float deg) { _skewY = deg; transformChanged(); }
    float getSkewX() const { return _skewX; }
    float getSkewY() const { return _skewY; }

    // Extra transform applied after the node's own (used by layouts and parallax).
    void setAdditionalTransform(const AffineTransform* t);

    const AffineTransform& getNodeToParentAffineTransform() const {
        return _transformDirty ? computeNodeToParent() : _transform;
    }
    AffineTransform getParentToNodeAffineTransform() const { return getNodeToParentAffineTransform().inverse(); }
    // Both kept until a node's transform or parent changes (any node's).
    AffineTransform getNodeToWorldAffineTransform() const {
        return _worldTransformEpoch == s_transformEpoch ? _worldTransform : computeNodeToWorld();
    }
    AffineTransform getWorldToNodeAffineTransform() const {
        return _worldInverseEpoch == s_transformEpoch ? _worldInverse : computeWorldToNode();
    }
    // The full (3D) transforms: the 2D one for plain nodes; 3D nodes add depth
    // and turns in space. A kind that overrides getNodeToParentTransform()
    // says so with setFlatTransform(false) (a visit of a flat node uses its 2D
    // transform directly).
    virtual Mat4 getNodeToParentTransform() const { return Mat4::fromAffine(getNodeToParentAffineTransform()); }
    Mat4 getNodeToWorldTransform() const;

    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpaceAR(const Vec2& world) const { return convertToNodeSpace(world) - _anchorPointInPoints; }
    Vec2 convertToWorldSpaceAR(const Vec2& local) const { return convertToWorldSpace(local + _anchorPointInPoints); }
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;

    // The content rectangle in the parent's space.
    virtual Rect getBoundingBox() const;

    // --- identity and order ----------------------------------------------
    virtual void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    virtual void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    virtual void setVisible(bool v) { _visible = v; }
    virtual bool isVisible() const { return _visible; }

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return _globalZOrder; }
    unsigned int getOrderOfArrival() const { return _orderOfArrival; }

    void* getUserData() const { return _userData; }
    void setUserData(void* d) { _userData = d; }
    Ref* getUserObject() const { return _userObject; }
    void setUserObject(Ref* o);

    // --- children --------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    template <typename T>
    T getChildByName(const std::string& name) const { return dynamic_cast<T>(getChildByName(name)); }
    // Children in draw order once sorted (by local z-order, then arrival).
    Vector<Node*>& getChildren() { return _children; }
    const Vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    virtual void setParent(Node* parent);
    Node* getParent() const { return _parent; }
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();
    // The scene this node is in (walking up the parents), or null.
    Scene* getScene() const;
    // Asks the memory system early for what a frame reads of this node (its
    // order, parent, children, own transform), for loops over many nodes.
    // Always inlined: GCC takes a function of prefetches alone for one
    // without effects and drops the calls to it.
    [[gnu::always_inline]] void prefetch() const { prefetchBytes(this, 128); }
    // The same for a hit test: the first line (running, visible, parent) and
    // the kept inverse and content size; with `transformsMoved`, also the
    // node's own transform and its kept world transform, which an inverse
    // computed again reads.
    [[gnu::always_inline]] void prefetchForHitTest(bool transformsMoved) const {
        const char* at = reinterpret_cast<const char*>(this);
        __builtin_prefetch(at);
        __builtin_prefetch(&_worldInverseEpoch);
        if (!transformsMoved) return;
        __builtin_prefetch(&_transform);
        __builtin_prefetch(&_worldTransformEpoch);
    }
    // A number that moves on whenever any tree of nodes changes in a way that
    // can change the draw order or who is in a tree: a child added or removed,
    // a parent set, a local or global z-order set, children sorted. Whatever
    // keeps an order of nodes (the event dispatcher) compares it.
    static uint64_t getSceneGraphRevision() { return s_sceneGraphRevision; }
    // A number that moves on whenever any node's transform, content size or
    // parent changes (and with the revision): an answer computed from world
    // transforms holds while it stays the same.
    static uint64_t getTransformEpoch() { return s_transformEpoch; }
    // Moves the revision on (and the epoch of world transforms); a process
    // reset does so, so that nothing kept from before it is trusted.
    static void sceneGraphChanged() {
        ++s_sceneGraphRevision;
        ++s_transformEpoch;
    }

    // --- lifecycle -------------------------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and timers, recursively.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // --- drawing ---------------------------------------------------------
    // Visits children with negative z first, then draws itself, then the rest.
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    // The model-view transform of the last visit.
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }
    // The program state a drawing node draws with; null means its kind's
    // standard program. Defined with the renderer (engine/render).
    virtual void setGLProgramState(GLProgramState* state);
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    // Draws with the shared state of `program` (null: back to the default).
    virtual void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const;

    // --- opacity and colour ----------------------------------------------
    // The displayed values are the node's own multiplied with what its parent
    // passes on (the parent's displayed values when it cascades, else white
    // and 255). A node without a parent multiplies with what it was last given
    // through updateDisplayedOpacity / updateDisplayedColor: white and 255
    // unless a node that draws it without being its parent (a helper kept
    // beside the children) gives it that node's values. A node taken out of
    // its parent goes back to white and 255 for that part; a node added to a
    // parent takes the parent's part at once.
    virtual uint8_t getOpacity() const { return _realOpacity; }
    virtual uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    virtual void setCascadeOpacityEnabled(bool on);
    virtual const Color3B& getColor() const { return _realColor; }
    virtual const Color3B& getDisplayedColor() const { return _displayedColor; }
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    virtual void setCascadeColorEnabled(bool on);
    virtual void setOpacityModifyRGB(bool) {}
    virtual bool isOpacityModifyRGB() const { return false; }

    // --- scheduling ------------------------------------------------------
    virtual void update(float dt);
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(const SchedulerFunc& callback, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses and resumes timers, actions and event listeners of this node.
    virtual void resume();
    virtual void pause();

    // --- actions ---------------------------------------------------------
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    size_t getNumberOfRunningActionsByTag(int tag) const;

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

protected:
    // Hook for kinds whose drawing depends on the displayed colour or opacity.
    virtual void updateColor() {}
    void updateCascadeOpacity();
    void updateCascadeColor();
    // After the child left this node: its parent's part is white and 255 again.
    static void dropParentShare(Node* child);
    void insertChild(Node* child, int z);
    void detachChild(Node* child, long index, bool cleanup);
    void updateAnchorInPoints();
    void childrenAlloc() {}
    // The node's own transform must be computed again (and every world
    // transform computed before).
    void transformChanged() {
        _transformDirty = true;
        _modelViewStale = true;
        ++s_transformEpoch;
    }

    // The steps of a visit, for kinds that visit in a way of their own. The
    // model-view transform from the parent's (kept and returned). The kept
    // one is used again when it was made from the parent's model-view
    // transform, handed down as it is now, and the node's own transform has
    // not changed since: the same numbers would come out.
    const Mat4& updateModelViewTransform(const Mat4& parentTransform) {
        const bool fromParent = _parent && &parentTransform == &_parent->_modelViewTransform;
        if (fromParent && !_modelViewStale && _modelViewNumbers.parentsUsed == _parent->_modelViewNumbers.own)
            return _modelViewTransform;
        return remakeModelViewTransform(parentTransform, fromParent);
    }
    // False for kinds whose getNodeToParentTransform() is more than the 2D transform.
    void setFlatTransform(bool flat) {
        _flatTransform = flat;
        _modelViewStale = true;
    }
    // The children sorted, those below z-order 0 visited, then `between` (the
    // node's own drawing), then the other children.
    template <typename Between>
    void visitChildrenAround(Renderer* renderer, uint32_t flags, Between&& between) {
        if (_children.empty()) {  // a leaf: nothing to sort or visit
            between();
            return;
        }
        sortAllChildren();
        const std::vector<Node*>& kids = _children.raw();
        const size_t n = kids.size();
        fetchFirstChildrenForVisit(kids);
        size_t i = 0;
        for (; i < n && kids[i]->_localZOrder < 0; ++i) {
            fetchAheadForVisit(kids, i);
            kids[i]->visit(renderer, _modelViewTransform, flags);
        }
        between();
        for (; i < n; ++i) {
            fetchAheadForVisit(kids, i);
            kids[i]->visit(renderer, _modelViewTransform, flags);
        }
    }

    // The members a frame reads of every node come first: what a visit of a
    // node whose model-view transform holds reads fits in the first 64 bytes
    // (with the object header); what computing the node's own transform reads
    // follows in the next 64, then the model-view transform a visit writes,
    // then the rest.
    bool _visible = true;
    bool _running = false;
    bool _flatTransform = true;  // getNodeToParentTransform() is the 2D transform
private:
    mutable bool _transformDirty = true;  // set through transformChanged()
    bool _modelViewStale = true;          // likewise: the kept model-view no longer holds
protected:
    bool _reorderChildDirty = false;
    bool _ignoreAnchorPointForPosition : 1 = false;
    bool _useAdditionalTransform : 1 = false;
    // Set by kinds whose visit or draw reads members of their own (a
    // sprite's texture, rectangle and quad; a layer's clipping switch): a
    // parent's visit asks for the two cache lines from the one `first` lies
    // in ahead too.
    void setVisitReadsOwnLines(const void* first) {
        const auto line = static_cast<size_t>(static_cast<const char*>(first) - reinterpret_cast<const char*>(this)) / 64;
        _ownLinesAt = line <= 255 ? static_cast<uint8_t>(line) : 0;  // farther than that: no hint
    }
    // That line, counted from the node's first (0: none).
    uint8_t _ownLinesAt = 0;
    int _localZOrder = 0;
    Vector<Node*> _children;
    Node* _parent = nullptr;
private:
    // Which model-view transform the kept one is: the node's own number moves
    // on whenever its model-view transform changes, and the parent's number
    // it was made from (0: made from another matrix than the parent's). A
    // copy starts with its own numbers.
    struct ModelViewNumbers {
        uint32_t own = 1, parentsUsed = 0;
        ModelViewNumbers() = default;
        ModelViewNumbers(const ModelViewNumbers&) {}
        ModelViewNumbers& operator=(const ModelViewNumbers&) {
            own = own + 1 == 0 ? 1 : own + 1;
            parentsUsed = 0;
            return *this;
        }
    };
    ModelViewNumbers _modelViewNumbers;
protected:
    mutable AffineTransform _transform;
    Vec2 _position;
    Vec2 _anchorPointInPoints;
    float _scaleX = 1, _scaleY = 1;
    float _rotationX = 0, _rotationY = 0;
    float _skewX = 0, _skewY = 0;
    Mat4 _modelViewTransform;  // written through updateModelViewTransform only
    Size _contentSize;
    float _globalZOrder = 0;
    unsigned int _orderOfArrival = 0;
    GLProgramState* _glProgramState = nullptr;  // read by every drawing node's draw, next to the z
private:
    // The node-to-world transform and its inverse as last computed, each
    // valid while no node's transform or parent has changed since (the
    // transform epoch).
    const AffineTransform& computeNodeToParent() const;
    const Mat4& remakeModelViewTransform(const Mat4& parentTransform, bool fromParent);
    const AffineTransform& computeNodeToWorld() const;
    const AffineTransform& computeWorldToNode() const;
    // Each kept transform lies in one cache line with its epoch: a touch
    // taken into the node's space reads the inverse's line alone
    // (prefetchForHitTest asks for each line by its epoch).
    mutable uint64_t _worldInverseEpoch = 0;
    mutable AffineTransform _worldInverse;
protected:
    float _positionZ = 0;
    float _scaleZ = 1;
private:
    mutable uint64_t _worldTransformEpoch = 0;
    mutable AffineTransform _worldTransform;
protected:
    Vec2 _anchorPoint;
    AffineTransform _additionalTransform;
    RefPtr<Ref> _glProgramStateHolder;  // keeps _glProgramState alive

    int _tag = INVALID_TAG;
    std::string _name;

    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    bool _transitionFinished = false;

    uint8_t _realOpacity = 255, _displayedOpacity = 255;
    Color3B _realColor, _displayedColor;
    // What the parent, or the node that draws this one, passed on last.
    uint8_t _inheritedOpacity = 255;
    Color3B _inheritedColor;
    bool _cascadeOpacityEnabled = false, _cascadeColorEnabled = false;

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;

private:
    // While one child is visited, the first 64 bytes of a sibling some places
    // ahead are asked for (in a big tree the nodes are not in the cache), and
    // of a nearer one, whose first bytes have come by then, the transform
    // members and the model-view transform when its model-view is to be made
    // again, and a drawing kind's first own members when it says its draw
    // reads them. Each range is asked for by its first and last byte. Always
    // inlined: a function of nothing but prefetches counts as one without
    // effects, and the compiler drops the calls.
    static constexpr size_t kVisitAheadFar = 16, kVisitAheadNear = 8, kChildrenAhead = 8;
    [[gnu::always_inline]] void fetchAheadForVisit(const std::vector<Node*>& kids, size_t i) const {
        const size_t n = kids.size();
        // The next sibling with children of its own: the first of those
        // children, whose visit comes before its own look-ahead can cover
        // them, and the list of children of the sibling after it (siblings
        // with children tend to come in runs; the list is read one place
        // later).
        if (i + 1 < n) {
            const std::vector<Node*>& next = kids[i + 1]->_children.raw();
            if (!next.empty()) {
                const size_t m = std::min(next.size(), kChildrenAhead);
                for (size_t k = 0; k < m; ++k) prefetchBytes(next[k], 64);
                if (i + 2 < n) {
                    const std::vector<Node*>& after = kids[i + 2]->_children.raw();
                    if (!after.empty()) prefetchBytes(after.data(), kChildrenAhead * sizeof(Node*));
                }
            }
        }
        if (i + kVisitAheadFar < n) prefetchBytes(kids[i + kVisitAheadFar], 64);
        if (i + kVisitAheadNear < n) fetchTransformForVisit(kids[i + kVisitAheadNear]);
    }

    // At the start of a visit of the children: the first ones' transform
    // members and model-view transforms where those are to be made again,
    // and their drawing members (their first bytes were asked for while the
    // previous sibling was visited).
    [[gnu::always_inline]] void fetchFirstChildrenForVisit(const std::vector<Node*>& kids) const {
        const size_t m = std::min(kids.size(), kVisitAheadNear);
        for (size_t k = 0; k < m; ++k) fetchTransformForVisit(kids[k]);
    }
    [[gnu::always_inline]] void fetchTransformForVisit(const Node* k) const {
        if (k->_ownLinesAt) {
            const char* own = reinterpret_cast<const char*>(k) + 64 * size_t{k->_ownLinesAt};
            __builtin_prefetch(own);
            __builtin_prefetch(own + 64);
        }
        if (k->_modelViewStale || k->_modelViewNumbers.parentsUsed != _modelViewNumbers.own) {
            prefetchBytes(reinterpret_cast<const char*>(k) + 64, 64);
            prefetchBytesForWrite(&k->_modelViewTransform, sizeof(Mat4));
        }
    }

    static inline uint64_t s_sceneGraphRevision = 1;
    // Moves on whenever any node's transform or parent changes.
    static inline uint64_t s_transformEpoch = 1;

    // Counts its node in and out of liveCount(), whichever constructor made it.
    struct LiveToken {
        LiveToken();
        LiveToken(const LiveToken&);
        LiveToken& operator=(const LiveToken&) { return *this; }
        ~LiveToken();
    };
    [[no_unique_address]] LiveToken _liveToken;
};

} // namespace eng
