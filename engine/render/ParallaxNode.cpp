/*
 * Keeps a list of children with their ratios and offsets beside Node's own child list, and moves
 * them in visit(), before Node::visit(), when the absolute position has changed. Both removal
 * overrides drop the list entries before Node lets go of the children, so visit() does not reach a
 * removed child.
 */
#include "engine/render/ParallaxNode.h"

#include "engine/render/Capture.h"

namespace eng {

ParallaxNode* ParallaxNode::create() { return createWithInit<ParallaxNode>(); }

Vec2 ParallaxNode::childPositionFor(const Vec2& p, const Vec2& ratio, const Vec2& offset) {
    // With p.x = 100, ratio 0.5 and offset 0 the child sits at -50, which leaves it at 50 once the
    // node's own 100 is added.
    return Vec2(-p.x + p.x * ratio.x + offset.x, -p.y + p.y * ratio.y + offset.y);
}

void ParallaxNode::addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset) {
    if (!child || child->getParent()) return;
    _layers.push_back(Layer{child, ratio, offset});
    child->setPosition(Vec2(_position.x * ratio.x + offset.x, _position.y * ratio.y + offset.y));
    Node::addChild(child, z, child->getName());
    // Forces the next visit() to place the new child even if this node has not moved.
    _lastPosition = Vec2(-1e9f, -1e9f);
}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    for (auto it = _layers.begin(); it != _layers.end(); ++it) {
        if (it->child == child) {
            _layers.erase(it);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    _layers.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
}

Vec2 ParallaxNode::absolutePosition() const {
    Vec2 p = getPosition();
    for (const Node* n = getParent(); n; n = n->getParent()) p = p + n->getPosition();
    return p;
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    Vec2 p = absolutePosition() + Capture::getDrawingOffset();
    if (p != _lastPosition) {
        for (const Layer& l : _layers) l.child->setPosition(childPositionFor(p, l.ratio, l.offset));
        _lastPosition = p;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace eng
