#pragma once
// A node whose children move at their own ratio of its movement: each child
// is placed at  -p + p * ratio + offset,  p being the parallax node's absolute
// position (its own position plus those of all its ancestors, scales and
// anchors left out) plus the capture drawing offset (Capture::getDrawingOffset).
// The offset undoes the position a capture gives the captured node, so a
// captured picture shows the layers where they are on screen, also when the
// capture scales the node to device pixels.
#include <vector>

#include "engine/scene/Node.h"

namespace eng {

class ParallaxNode : public Node {
public:
    static ParallaxNode* create();
    using Node::addChild;
    void addChild(Node* child, int z, const Vec2& ratio, const Vec2& offset);
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // The position a child of this ratio and offset gets for parallax position p.
    static Vec2 childPositionFor(const Vec2& p, const Vec2& ratio, const Vec2& offset);
    // The sum of the positions of this node and all its ancestors.
    Vec2 absolutePosition() const;

private:
    struct Layer {
        Node* child;
        Vec2 ratio;
        Vec2 offset;
    };
    std::vector<Layer> _layers;
    Vec2 _lastPosition{-1e9f, -1e9f};
};

} // namespace eng
