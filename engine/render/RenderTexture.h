#pragma once
// An offscreen target: an RGBA8888 texture with a 24-bit depth and 8-bit
// stencil buffer, drawn into between begin() and end().
//
//     rt->beginWithClear(0, 0, 0, 0);
//     rt->visitNode(node);        // or node->visit(rt->getRenderer(), ...)
//     rt->end();
//     rt->getRenderer()->render(); // the drawing happens here
//     Image* img = rt->newImage(); // upright: row 0 is the top
//
// begin/end queue a group on the renderer (the director's when one is set,
// else the active one, or one given with setRenderer): while it executes the
// framebuffer, viewport (the whole target) and projection (one unit per
// pixel, origin bottom left) are the target's, and the scissor is off.
// As a node, a render texture draws its picture upright at its content size.
#include <cstdint>
#include <string>

#include "engine/render/Image.h"
#include "engine/render/RenderCommand.h"
#include "engine/scene/Node.h"

namespace eng {

class Renderer;
class Texture2D;

class RenderTexture : public Node {
public:
    // Null (and a log line) when the target cannot be made.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 bool depthStencil = true);
    RenderTexture();
    ~RenderTexture() override;
    [[nodiscard]] bool initWithWidthAndHeight(int width, int height, PixelFormat format, bool depthStencil);

    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    // The renderer begin/end queue on.
    Renderer* getRenderer() const;

    // Starts drawing into the target, keeping its contents.
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void beginWithClear(float r, float g, float b, float a, float depth, int stencil);
    // Visits `node` into the target (between begin and end), its root
    // transform the identity: node coordinates are target pixels.
    void visitNode(Node* node);
    void end();
    // begin with clear + end: clears when the renderer next renders.
    void clear(float r, float g, float b, float a);

    // The target's pixels now (after the renderer has rendered), upright,
    // premultiplied. The caller owns the image (one reference). Without GL an
    // image of transparent pixels.
    Image* newImage(bool flipImage = true);
    // Writes newImage() to a PNG or JPEG file.
    bool saveToFile(const std::string& path, bool isRGB = false);

    Texture2D* getTexture() const { return _texture; }
    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    const Mat4& getProjection() const { return _projection; }
    unsigned int getFramebuffer() const { return _fbo; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

private:
    void onBegin();
    void onEnd();
    void releaseGL();

    int _width = 0, _height = 0;
    PixelFormat _format = PixelFormat::RGBA8888;
    Texture2D* _texture = nullptr;
    unsigned int _fbo = 0, _depthStencil = 0;
    uint32_t _contextId = 0;
    Mat4 _projection;
    Renderer* _renderer = nullptr;
    Renderer* _beganOn = nullptr;

    GroupCommand _group;
    CustomCommand _beginCommand, _endCommand;
    bool _clearOnBegin = false;
    unsigned int _clearFlags = 0;
    float _clearColor[4] = {0, 0, 0, 0};
    float _clearDepth = 1;
    int _clearStencil = 0;
    int _savedFbo = 0;
    bool _savedScissor = false;
    Rect _savedScissorRect;

    V3F_C4B_T2F_Quad _quad{};
    QuadCommand _quadCommand;
};

} // namespace eng
