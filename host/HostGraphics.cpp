/*
 * Gives the host one drawing interface over two cases: a render view that draws offscreen, and an
 * object that refuses every request. create() picks between them and takes its size from the
 * director, so the director's frame size must be set before it is called.
 */
#include "HostGraphics.h"

#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace host {
namespace {
class ViewGraphics : public Graphics {
public:
    explicit ViewGraphics(std::unique_ptr<eng::RenderView> view) : _view(std::move(view)) {}
    bool screenshot(const std::string& path) override { return _view->saveFrame(path); }
    bool lastFrameFailed() const override { return _view->getRenderer()->lastFrameFailed(); }
    bool drawsFrames() const override { return _view->hasGL(); }
    bool readFrame(std::vector<uint8_t>* rgba, int* width, int* height) override {
        eng::RenderBackend* backend = _view->getBackend();
        // Pixels are read only while this view's own backend is the current one; a refusal leaves
        // the outputs as they were.
        if (!_view->hasGL() || eng::RenderBackend::getCurrent() != backend) return false;
        *width = backend->getWidth();
        *height = backend->getHeight();
        // Four bytes a pixel, multiplied as size_t rather than int: 1024x768 needs 3,145,728
        // bytes.
        rgba->resize(size_t(*width) * size_t(*height) * 4);
        return backend->readPixels(0, 0, *width, *height, rgba->data());
    }

private:
    std::unique_ptr<eng::RenderView> _view;
};

class NullGraphics : public Graphics {
public:
    bool screenshot(const std::string&) override { return false; }
    bool readFrame(std::vector<uint8_t>*, int*, int*) override { return false; }
    bool drawsFrames() const override { return false; }
};
} // namespace

std::unique_ptr<Graphics> Graphics::create(bool useGL, std::string* error) {
    if (!useGL) return std::make_unique<NullGraphics>();
    eng::Size frame = eng::Director::getInstance()->getFrameSize();
    auto view = eng::RenderView::create(int(frame.width), int(frame.height), true, error);
    if (!view) return nullptr;
    // A view without GL is kept, not refused: drawsFrames() then tells the caller that nothing
    // appears.
    if (!view->hasGL()) eng::logPrint(eng::LOG_INFO, "host", "no GL context; drawing nothing");
    return std::make_unique<ViewGraphics>(std::move(view));
}

} // namespace host
