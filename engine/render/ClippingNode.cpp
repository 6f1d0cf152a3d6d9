/*
 * Limits a node's drawing to the area its stencil covers. A visit draws nothing itself: it queues
 * nested groups and three callbacks, which the renderer runs later in the order set up stencil,
 * switch to testing, restore. The callbacks pass the layer number, the active flag and the saved
 * GL state to one another through members, so they have to run as a set. The stencil is retained
 * and gets the node's enter and exit events without being in its child list.
 */
#include "engine/render/ClippingNode.h"

#include <GLES2/gl2.h>

#include <limits>

#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"

namespace eng {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    return createInitialisedBy<ClippingNode>([&](ClippingNode* n) { return n->init(stencil); });
}

ClippingNode::ClippingNode() = default;

ClippingNode::~ClippingNode() {
    if (_stencil) {
        // Someone else may still hold the stencil, so its parent pointer must not outlive this
        // node.
        _stencil->setParent(nullptr);
        _stencil->release();
    }
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

// Setting the same stencil again returns early and causes no exit and enter. On a running node the
// old stencil is taken through its exit events and the new one catches up with those this node has
// already had.
void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil) return;
    if (stencil) stencil->retain();
    if (_stencil) {
        if (_running) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->setParent(nullptr);
        _stencil->release();
    }
    _stencil = stencil;
    if (_stencil) {
        _stencil->setParent(this);  // for world transforms; it is not a child
        if (_running) {
            _stencil->onEnter();
            if (_transitionFinished) _stencil->onEnterTransitionDidFinish();
        }
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil) _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (_stencil) _stencil->onEnterTransitionDidFinish();
}

// Leaving runs in the reverse order of entering: the stencil first, then the node and its
// children.
void ClippingNode::onExitTransitionDidStart() {
    if (_stencil) _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (_stencil) _stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // Without a visible stencil no area counts as covered, so normal drawing shows nothing and
    // inverted drawing shows everything.
    if (!_stencil || !_stencil->isVisible()) {
        if (_inverted) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    updateModelViewTransform(parentTransform);
    const uint32_t flags = parentFlags;

    _group.init(_globalZOrder);
    renderer->addCommand(&_group);
    renderer->pushGroup(_group.getRenderQueueID());

    // The lowest float sorts this callback ahead of the rest of the group, as the highest one puts
    // _afterVisit last. The three entries between them share global z 0 and rely on the order in
    // which they are added.
    _beforeVisit.init(-std::numeric_limits<float>::max());
    // The queue gets pointers to member commands and the callbacks capture this, so the node must
    // stay alive until the renderer has run them.
    _beforeVisit.func = [this] { onBeforeVisit(); };
    renderer->addCommand(&_beforeVisit);

    _stencilGroup.init(0);
    renderer->addCommand(&_stencilGroup);
    renderer->pushGroup(_stencilGroup.getRenderQueueID());
    _stencil->visit(renderer, _modelViewTransform, flags);
    renderer->popGroup();

    _afterDrawStencil.init(0);
    _afterDrawStencil.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&_afterDrawStencil);

    _contentGroup.init(0);
    renderer->addCommand(&_contentGroup);
    renderer->pushGroup(_contentGroup.getRenderQueueID());
    visitChildrenAround(renderer, flags, [&] { draw(renderer, _modelViewTransform, flags); });
    renderer->popGroup();

    _afterVisit.init(std::numeric_limits<float>::max());
    _afterVisit.func = [this] { onAfterVisit(); };
    renderer->addCommand(&_afterVisit);

    renderer->popGroup();
}

void ClippingNode::onBeforeVisit() {
    Renderer* r = Renderer::getActive();
    int& depth = r->stencilDepth();
    // When all bits are taken, _active stays false and the two later callbacks return at once,
    // leaving the depth counter and the GL state alone.
    _active = depth < MAX_STENCIL_LAYERS;
    if (!_active) {
        logPrint(LOG_WARN, "ClippingNode", "more than %d nested clipping nodes: drawing unclipped",
                 MAX_STENCIL_LAYERS);
        return;
    }
    // The outermost node gets layer 0, one nested in it layer 1. The count is raised before the GL
    // check because onAfterVisit() lowers it without a context too.
    _layer = depth++;
    if (!RenderBackend::isGLCurrent()) return;
    GLboolean enabled = glIsEnabled(GL_STENCIL_TEST);
    _saved.enabled = enabled == GL_TRUE;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &_saved.writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &_saved.func);
    glGetIntegerv(GL_STENCIL_REF, &_saved.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &_saved.valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &_saved.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &_saved.zfail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &_saved.zpass);

    const GLuint mask = 1u << _layer;
    glEnable(GL_STENCIL_TEST);
    // glClear obeys this mask, so the clear below resets our bit and keeps those of outer nodes.
    // Layer 2 gives mask 4.
    glStencilMask(mask);
    // Our bit starts "outside" everywhere (inside, when inverted) ...
    glClearStencil(_inverted ? static_cast<GLint>(mask) : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // ... and the stencil's fragments flip it; none of them reach the colour buffer.
    glStencilFunc(GL_NEVER, static_cast<GLint>(mask), mask);
    // GL_NEVER fails every fragment, so the first operation is the one that applies: it writes the
    // reference bit, or zero when inverted.
    glStencilOp(_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    if (_alphaThreshold < 1.f) r->setAlphaTest(true, _alphaThreshold);
}

void ClippingNode::onAfterDrawStencil() {
    if (!_active) return;
    Renderer* r = Renderer::getActive();
    r->setAlphaTest(false);
    if (!RenderBackend::isGLCurrent()) return;
    // Draw where our bit and every outer clipping node's bit are set.
    const GLuint mask = 1u << _layer;
    // For layer 2 this is 4 | 3 = 7, so a pixel passes when bits 0, 1 and 2 are all set.
    const GLuint lessOrEqual = mask | (mask - 1);
    glStencilFunc(GL_EQUAL, static_cast<GLint>(lessOrEqual), lessOrEqual);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // The content tests the bits but must not change them.
    glStencilMask(0);
}

void ClippingNode::onAfterVisit() {
    if (!_active) return;
    Renderer* r = Renderer::getActive();
    --r->stencilDepth();
    _active = false;
    if (!RenderBackend::isGLCurrent()) return;
    // Inside another clipping node this brings back the outer node's test, so its remaining
    // children are still clipped.
    glStencilFunc(static_cast<GLenum>(_saved.func), _saved.ref, static_cast<GLuint>(_saved.valueMask));
    glStencilOp(static_cast<GLenum>(_saved.fail), static_cast<GLenum>(_saved.zfail),
                static_cast<GLenum>(_saved.zpass));
    glStencilMask(static_cast<GLuint>(_saved.writeMask));
    if (!_saved.enabled) glDisable(GL_STENCIL_TEST);
}

} // namespace eng
