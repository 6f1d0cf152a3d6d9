#pragma once
// A node whose children show only where its stencil node draws (or, when
// inverted, only where it does not), through the stencil buffer.
//
// The stencil is drawn first into one stencil bit of its own (nested
// clipping nodes take the next bits, up to 8), then the children are drawn
// where that bit and every outer clipping node's bit pass. With an alpha
// threshold below 1, only the stencil's texels with alpha above the
// threshold count (textured quads are drawn with the alpha-test program);
// shapes without texture (a DrawNode) count wherever they draw.
// Without a stencil nothing is drawn, unless inverted, when the children
// draw unclipped. The stencil is not a child: it follows the clipping node's
// lifecycle and transform.
#include "engine/render/RenderCommand.h"
#include "engine/scene/Node.h"

namespace eng {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ClippingNode();
    ~ClippingNode() override;
    [[nodiscard]] bool init() override;
    [[nodiscard]] virtual bool init(Node* stencil);

    Node* getStencil() const { return _stencil; }
    void setStencil(Node* stencil);
    bool hasContent() const { return !_children.empty(); }
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setAlphaThreshold(float t) { _alphaThreshold = t; }
    bool isInverted() const { return _inverted; }
    void setInverted(bool on) { _inverted = on; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    static constexpr int MAX_STENCIL_LAYERS = 8;

private:
    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    Node* _stencil = nullptr;  // retained
    float _alphaThreshold = 1.f;
    bool _inverted = false;
    bool _active = false;  // this visit got a stencil bit
    int _layer = 0;

    struct SavedStencil {
        bool enabled;
        int writeMask, func, ref, valueMask, fail, zfail, zpass;
    } _saved{};
    // The whole draw is one group (ordered by this node's global z); inside
    // it the stencil and the content are groups of their own, so global z
    // within either cannot move drawing out of its bracket.
    GroupCommand _group, _stencilGroup, _contentGroup;
    CustomCommand _beforeVisit, _afterDrawStencil, _afterVisit;
};

} // namespace eng
