/*
 * Clips a layer's drawing with the scissor test, measures its content, and passes picture loading
 * and cloning on to its children. A clipped visit brackets the ordinary visit with two steps,
 * queued on the renderer or run at once: the first saves the current scissor state in the layer
 * and sets the clip box, the second puts the saved state back. Both reach the scissor through one
 * replaceable backend. Content rectangles are gathered from the YKBase children in world space and
 * turned into node space, where the result is kept until a transform or the scene graph changes.
 */
#include "nodes/YKLayer.h"

#include <algorithm>
#include <memory>

#include "engine/events/EventListener.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "nodes/YKUtils.h"

// --- scissor state ------------------------------------------------------------

YKScissorBackend YKScissorBackend::inMemory() {
    struct State {
        bool enabled = false;
        eng::Rect box;
    };
    // The four functions share this state, so copies of the backend also read and change the same
    // box and flag.
    auto state = std::make_shared<State>();
    YKScissorBackend b;
    b.isEnabled = [state] { return state->enabled; };
    b.getBox = [state] { return state->box; };
    b.setEnabled = [state](bool on) { state->enabled = on; };
    b.setBox = [state](int x, int y, int w, int h) {
        state->box = eng::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                               static_cast<float>(h));
    };
    b.restoreViewport = [] {};
    return b;
}

YKScissorBackend YKScissorBackend::rendererBacked() {
    // Each function below captures its own copy of mem, but all copies lead to one shared state.
    // The active renderer is looked up at every call, because the functions are used both while
    // one draws and while none does.
    YKScissorBackend mem = inMemory();
    YKScissorBackend b;
    b.isEnabled = [mem] {
        eng::Renderer* r = eng::Renderer::getActive();
        return r ? r->isScissorEnabled() : mem.isEnabled();
    };
    b.getBox = [mem] {
        eng::Renderer* r = eng::Renderer::getActive();
        return r ? r->getScissorRect() : mem.getBox();
    };
    b.setEnabled = [mem](bool on) {
        // The renderer takes flag and box together, so the one that is not being changed is read
        // back and passed again.
        if (eng::Renderer* r = eng::Renderer::getActive()) r->setScissor(on, r->getScissorRect());
        else mem.setEnabled(on);
    };
    b.setBox = [mem](int x, int y, int w, int h) {
        if (eng::Renderer* r = eng::Renderer::getActive()) {
            r->setScissor(r->isScissorEnabled(), eng::Rect(static_cast<float>(x), static_cast<float>(y),
                                                           static_cast<float>(w), static_cast<float>(h)));
        } else {
            mem.setBox(x, y, w, h);
        }
    };
    // The renderer keeps its own viewport; the layer never changes it.
    b.restoreViewport = [] {};
    return b;
}

YKScissorBackend& YKScissorBackend::current() {
    static YKScissorBackend backend = rendererBacked();
    return backend;
}

namespace {
// Runs fn in the renderer's pass: through the backend's own queue when it has
// one, else as the layer's command on the renderer, else at once.
void queueOrRun(eng::Renderer* renderer, eng::CustomCommand& command, float z, const std::function<void()>& fn) {
    // The command is handed to the renderer by address and runs later, so it must be a member of a
    // layer that lives until then, never a local variable.
    YKScissorBackend& b = YKScissorBackend::current();
    if (b.queueCommand) {
        b.queueCommand(renderer, z, fn);
    } else if (renderer) {
        command.init(z);
        command.func = fn;
        renderer->addCommand(&command);
    } else {
        fn();
    }
}

// Drops the fraction towards zero: 10.9 becomes 10 and -0.5 becomes 0.
int trunc(float v) { return static_cast<int>(v); }
} // namespace

// --- construction --------------------------------------------------------------

YKLayer* YKLayer::create() {
    return eng::createWithInit<YKLayer>();
}

YKLayer::YKLayer() {
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    setVisitReadsOwnLines(&_clipEnabled);  // every visit asks whether it clips
}

bool YKLayer::init() { return eng::Layer::init(); }

// --- drawing --------------------------------------------------------------------------

void YKLayer::visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) {
    if (!_clipEnabled) {
        YKProtectedNodeOwner::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The order matters: the second step reads _scissorWasEnabled and _previousScissorBox, which
    // the first one fills. Both carry the layer's own global z-order.
    queueOrRun(renderer, _beforeVisitCommand, getGlobalZOrder(), [this] { onBeforeVisitScissor(); });
    YKProtectedNodeOwner::visit(renderer, parentTransform, parentFlags);
    queueOrRun(renderer, _afterVisitCommand, getGlobalZOrder(), [this] { onAfterVisitScissor(); });
}

void YKLayer::onBeforeVisitScissor() {
    YKScissorBackend& gl = YKScissorBackend::current();
    eng::Director* director = eng::Director::getInstance();
    const eng::Rect viewport = director->getViewportRect();
    const float sx = director->getScaleX(), sy = director->getScaleY();

    // The enclosing state must be read before the test is switched on, or an outer clip could not
    // be told from none.
    _scissorWasEnabled = gl.isEnabled();
    if (_scissorWasEnabled) _previousScissorBox = gl.getBox();
    gl.setEnabled(true);

    // This branch leaves _scissorRect alone, so each capture starts from the same framebuffer
    // rectangle. That rectangle already includes any enclosing clip, so the previous box is not
    // consulted again.
    if (YKUtils::s_isCaptureScreen) {
        // Where the layer was clipped on screen in the last ordinary frame,
        // moved into the capture's picture.
        eng::Rect r = _scissorRect;
        r.origin.x -= viewport.origin.x;
        r.origin.y -= viewport.origin.y;
        // The viewport's origin is in framebuffer pixels and is therefore taken off before the
        // scaling. With origin y 60 and scale 2, a box at y 160 with height 100 becomes y 50 with
        // height 50, then the capture offset is added.
        if (!YKUtils::s_isCaptureScreenFrameSize) {
            r.origin.x /= sx;
            r.origin.y /= sy;
            r.size.width /= sx;
            r.size.height /= sy;
        }
        r.origin.x += YKUtils::s_isCaptureScreenOffset.x;
        r.origin.y += YKUtils::s_isCaptureScreenOffset.y;
        gl.setBox(trunc(r.origin.x), trunc(r.origin.y), trunc(r.size.width), trunc(r.size.height));
        return;
    }

    // Without a parent, a rectangle given in parent space is taken as world coordinates.
    eng::Node* space = _clipInParentSpace ? getParent() : this;
    eng::Rect world = space ? space->getNodeToWorldAffineTransform().applyRect(_clipRect) : _clipRect;
    // World to framebuffer: with viewport origin x 40 and scale 2, world x 10 and width 100 become
    // x 60 and width 200.
    eng::Rect r(viewport.origin.x + sx * world.origin.x, viewport.origin.y + sy * world.origin.y,
                sx * world.size.width, sy * world.size.height);
    _scissorRect = r;
    if (!_scissorWasEnabled) {
        gl.setBox(trunc(r.origin.x), trunc(r.origin.y), trunc(r.size.width), trunc(r.size.height));
        return;
    }
    if (r.intersectsRect(_previousScissorBox)) {
        // Nested clipping: the intersection with the enclosing box.
        float x0 = std::max(r.getMinX(), _previousScissorBox.getMinX());
        float y0 = std::max(r.getMinY(), _previousScissorBox.getMinY());
        float x1 = std::min(r.getMaxX(), _previousScissorBox.getMaxX());
        float y1 = std::min(r.getMaxY(), _previousScissorBox.getMaxY());
        // An enclosing box from 0 to 100 and an own one from 60 to 160 leave 60 to 100, a width of
        // 40.
        _scissorRect = eng::Rect(x0, y0, x1 - x0, y1 - y0);
        gl.setBox(trunc(x0), trunc(y0), trunc(x1 - x0), trunc(y1 - y0));
    } else {
        // With no overlap the test stays on with an empty box, which hides the content; switching
        // it off would show everything.
        _scissorRect = eng::Rect::ZERO;
        gl.setBox(0, 0, 0, 0);
    }
}

void YKLayer::onAfterVisitScissor() {
    YKScissorBackend& gl = YKScissorBackend::current();
    gl.restoreViewport();
    // The outermost clip only turns the test off. A nested one leaves it on and gives the
    // enclosing layer its box back for whatever that layer still draws.
    if (!_scissorWasEnabled) {
        gl.setEnabled(false);
    } else {
        gl.setBox(trunc(_previousScissorBox.origin.x), trunc(_previousScissorBox.origin.y),
                  trunc(_previousScissorBox.size.width), trunc(_previousScissorBox.size.height));
    }
}

// Setting an area also turns clipping on; a caller that wants only the rectangle changed must
// restore the flag with setClipEnabled afterwards.
void YKLayer::setClipArea(const eng::Rect& rect, bool inParentSpace) {
    _clipEnabled = true;
    _clipRect = rect;
    _clipInParentSpace = inParentSpace;
}

// --- rectangles ---------------------------------------------------------------------------

eng::Rect YKLayer::getSelfRectInNode() {
    const eng::Size& s = getContentSize();
    return eng::Rect(0, 0, s.width, s.height);
}

eng::Rect YKLayer::getSelfRectInWorld() { return getNodeToWorldAffineTransform().applyRect(getSelfRectInNode()); }

// An override that lowers minX also stops getContentRectInWorld from falling back to the layer's
// own rectangle.
void YKLayer::initContentRectInWorldEdge(float*, float*, float*, float*) {}

eng::Rect YKLayer::getContentRectInWorld() {
    if (getChildren().empty()) return getSelfRectInWorld();
    // The extremes start inside out, so the first measured child replaces them. Children that are
    // not YKBase are skipped, and the protected node's content is not counted because it is not
    // among the children.
    float minX = 99999, minY = 99999, maxX = -99999, maxY = -99999;
    initContentRectInWorldEdge(&minX, &minY, &maxX, &maxY);
    for (eng::Node* child : getChildren()) {
        YKBase* yk = convertToYKBase(child);
        if (!yk) continue;
        eng::Rect r = yk->getContentRectInWorld();
        minX = std::min(minX, r.getMinX());
        minY = std::min(minY, r.getMinY());
        maxX = std::max(maxX, r.getMaxX());
        maxY = std::max(maxY, r.getMaxY());
    }
    // An untouched minX means that no child was measured.
    if (minX == 99999) return getSelfRectInWorld();
    return eng::Rect(minX, minY, maxX - minX, maxY - minY);
}

eng::Rect YKLayer::getContentRectInNode() {
    // Both counters are read before the measuring, so a change made meanwhile leaves the kept copy
    // outdated, not wrongly current.
    const uint64_t epoch = getTransformEpoch(), revision = getSceneGraphRevision();
    if (_keptContentRect.epoch == epoch && _keptContentRect.revision == revision) return _keptContentRect.inNode;
    const eng::Rect r = getWorldToNodeAffineTransform().applyRect(getContentRectInWorld());
    if (isContentRectKeptByTransforms()) _keptContentRect = {epoch, revision, r};
    return r;
}

// The range points into the layer itself and is valid only as long as the layer lives.
eng::ListenerFetchRange YKLayer::touchTestMemory() const {
    return {&_keptContentRect, sizeof(_keptContentRect)};
}

// Asks down the tree: one descendant whose rectangle depends on something else keeps its ancestors
// from storing theirs.
bool YKLayer::isContentRectKeptByTransforms() {
    for (eng::Node* child : getChildren()) {
        YKBase* yk = convertToYKBase(child);
        if (yk && !yk->isContentRectKeptByTransforms()) return false;
    }
    return true;
}

eng::Size YKLayer::getContentScaleSize() { return getContentRectInWorld().size; }

// --- pictures --------------------------------------------------------------------------------

void YKLayer::spriteTexture(bool load, bool async) {
    // Visibility follows the load flag; async has no effect on unloading.
    setVisible(load);
    for (eng::Node* child : getChildren()) {
        YKBase* yk = convertToYKBase(child);
        if (!yk) continue;
        if (load)
            yk->loadSpriteTexture(async);
        else
            yk->unloadSpriteTexture();
    }
}

void YKLayer::loadSpriteTexture(bool async) { spriteTexture(true, async); }
void YKLayer::unloadSpriteTexture() { spriteTexture(false, true); }

void YKLayer::loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) {
    for (eng::Node* child : getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->loadSpriteTextureAddSuffix(separator, suffix, async);
}

void YKLayer::loadSpriteTextureRemoveSuffix(const char* separator, bool async) {
    for (eng::Node* child : getChildren())
        if (YKBase* yk = convertToYKBase(child)) yk->loadSpriteTextureRemoveSuffix(separator, async);
}

// --- cloning ------------------------------------------------------------------------------------

YKBase* YKLayer::clone(bool withTouch, bool withPlainNodes) {
    YKLayer* copy = YKLayer::create();
    if (!copy) return nullptr;
    copy->setContentSize(getContentSize());
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    copyProperties(this, copy, withTouch);
    // Tested first because getProtectedNode creates the node, and a copy should get one only when
    // the source has one.
    if (_protectedNode) cloneSubNodes(_protectedNode, copy->getProtectedNode(), withTouch, withPlainNodes);
    cloneSubNodes(this, copy, withTouch, withPlainNodes);
    return copy;
}
