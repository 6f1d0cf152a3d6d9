#pragma once
// Ties a backend and a renderer to the director, so that every frame the
// director draws is rendered:
//   projection  orthographic over the design size (one unit per design point)
//   viewport    the director's viewport rectangle (pixels of the frame)
//   clear       the director's clear colour
//   then the running scene is visited from the identity and rendered.
// The backend's surface follows the director's frame size.
//
// The renderer is shared with the director's draw hook, so it outlives the
// view while the director keeps the hook; once the view (and its backend)
// is gone it renders without GL, drawing nothing.
#include <memory>
#include <string>

#include "engine/math/Math.h"

namespace eng {

class Director;
class RenderBackend;
class Renderer;
class Scene;

class RenderView {
public:
    // useGL: the offscreen GL backend when it can start, else (and without
    // useGL) the null backend. The backend is made current and the view is
    // attached to the director. With `sizeError` given, a size past the GL
    // context's limits gives null and the reason there (without it, the null
    // backend).
    static std::unique_ptr<RenderView> create(int width, int height, bool useGL, std::string* sizeError = nullptr);
    ~RenderView();

    RenderBackend* getBackend() const { return _backend.get(); }
    Renderer* getRenderer() const { return _renderer.get(); }
    bool hasGL() const;

    // Installs the renderer and the draw hook on `director`.
    void attach(Director* director);
    // One frame of `scene` as the director's hook draws it. A frame the
    // renderer could not draw (see Renderer::lastFrameFailed) is not presented.
    static void drawFrame(Director* director, Renderer* renderer, Scene* scene);
    // The projection of a frame: orthographic over the design size.
    static Mat4 projectionFor(Director* director);

    // Writes the last drawn frame as PNG (or JPEG by extension); false without GL.
    bool saveFrame(const std::string& path) const;

private:
    RenderView() = default;
    std::unique_ptr<RenderBackend> _backend;
    std::shared_ptr<Renderer> _renderer;
};

} // namespace eng
