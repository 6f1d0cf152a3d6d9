#pragma once
// YKLayer: the engine's layer joined with YKBase. The base of scenes, dialogs,
// toolbars, layout layers and scroll layers, and the plain container that
// layouts make for their layer widgets. Adds a clip rectangle enforced with the
// scissor test (also while the screen is captured), a protected background node
// drawn between the layer's own drawing and its ordinary children, content
// rectangles, picture loading passed on to its children, and cloning.
#include <functional>

#include "engine/render/RenderCommand.h"
#include "engine/scene/Layer.h"
#include "nodes/YKProtectedNodeOwner.h"

namespace eng {
class Renderer;
}

// The scissor state clipping layers read and change. The default works on the
// renderer that is drawing (its scissor test and box) and keeps the state in
// memory when no renderer draws (headless runs); tests may install their own.
struct YKScissorBackend {
    std::function<bool()> isEnabled;
    std::function<eng::Rect()> getBox;  // in framebuffer pixels
    std::function<void(bool)> setEnabled;
    std::function<void(int x, int y, int width, int height)> setBox;
    // Puts back the director's full-window viewport.
    std::function<void()> restoreViewport;
    // Queues fn in the renderer's pass at the given global z-order. When empty,
    // the layer queues its own commands on the renderer it visits with, or runs
    // fn at once when it visits without one.
    std::function<void(eng::Renderer*, float globalZOrder, const std::function<void()>& fn)> queueCommand;

    static YKScissorBackend& current();
    // An in-memory backend (the state of a headless run).
    static YKScissorBackend inMemory();
    // The default: the active renderer's scissor while it draws, else in memory.
    static YKScissorBackend rendererBacked();
    // Makes the default current again.
    static void resetCurrent() { current() = rendererBacked(); }
};

class YKLayer : public YKProtectedNodeOwner<eng::Layer> {
public:
    static constexpr int BACKGROUND_TAG = 32020;

    static YKLayer* create();
    YKLayer();
    [[nodiscard]] bool init() override;

    // The protected node and children, inside the clip rectangle when clipping.
    void visit(eng::Renderer* renderer, const eng::Mat4& parentTransform, uint32_t parentFlags) override;

    // --- layer operations ------------------------------------------------------
    // Seeds the running extremes before the children are measured; nothing here.
    virtual void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY);
    void loadSpriteTexture(bool async) override;
    void unloadSpriteTexture() override;
    eng::Size getContentScaleSize() override;
    eng::Rect getContentRectInWorld() override;
    // Kept between calls while no transform, content size or child changed
    // (and the children's rectangles depend on nothing else): every touch
    // offered to the layer asks for it.
    eng::Rect getContentRectInNode() override;
    bool isContentRectKeptByTransforms() override;
    virtual eng::Rect getSelfRectInWorld();
    virtual eng::Rect getSelfRectInNode();
    YKBase* clone(bool withTouch, bool withPlainNodes) override;
    void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* separator, bool async) override;

    // Shows (load) or hides (unload) the layer and passes the call to its YKBase children.
    void spriteTexture(bool load, bool async);

    // --- clipping ------------------------------------------------------------------
    void setClipArea(const eng::Rect& rect, bool inParentSpace);
    void setClipEnabled(bool on) { _clipEnabled = on; }
    bool isClipAreaEnabled() const { return _clipEnabled; }
    const eng::Rect& getClipRect() const { return _clipRect; }
    // The scissor box of the last ordinary clipped draw, in framebuffer pixels.
    const eng::Rect& getScissorRect() const { return _scissorRect; }

    void onBeforeVisitScissor();
    void onAfterVisitScissor();

protected:
    int ykInstanceKind() const override { return 2; }

    bool _clipEnabled = false;
    eng::Rect _clipRect;
    bool _clipInParentSpace = false;
    eng::Rect _scissorRect;
    bool _scissorWasEnabled = false;
    eng::Rect _previousScissorBox;
    eng::CustomCommand _beforeVisitCommand;
    eng::CustomCommand _afterVisitCommand;

private:
    // The content rectangle in node space as last computed, with the
    // transform epoch and scene-graph revision it holds for (0: none kept).
    struct KeptContentRect {
        uint64_t epoch = 0, revision = 0;
        eng::Rect inNode;
    };
    KeptContentRect _keptContentRect;

protected:
    eng::ListenerFetchRange touchTestMemory() const override;
};
