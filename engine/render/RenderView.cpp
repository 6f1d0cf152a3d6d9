/*
 * Makes a backend and a renderer, sets the backend current and hooks the renderer into the
 * director. From then on a director frame resizes the surface if needed, hands projection,
 * viewport and clear colour to the renderer, visits the scene to queue its commands and renders
 * them. The frame code reaches the backend through RenderBackend::getCurrent() rather than through
 * the view, so it can still run once the view is gone.
 */
#include "engine/render/RenderView.h"

#include "engine/render/RenderCaches.h"

#include "engine/base/Log.h"
#include "engine/render/Capture.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace eng {

std::unique_ptr<RenderView> RenderView::create(int width, int height, bool useGL, std::string* sizeError) {
    std::unique_ptr<RenderView> v(new RenderView());
    if (useGL) {
        std::string tooLarge;
        v->_backend = RenderBackend::createDefault(width, height, sizeError ? &tooLarge : nullptr);
        // tooLarge can be filled only when sizeError was given, because createDefault gets null
        // otherwise; hence no null check here.
        if (!tooLarge.empty()) {
            *sizeError = tooLarge;
            return nullptr;
        }
    }
    // Reached without useGL and also when createDefault returned nothing, so the view has a
    // backend from here on.
    if (!v->_backend) v->_backend = std::make_unique<NullRenderBackend>(width, height);
    RenderBackend::setCurrent(v->_backend.get());
    v->_renderer = std::make_shared<Renderer>();
    v->attach(Director::getInstance());
    return v;
}

RenderView::~RenderView() {
    // Drop what holds GL names of this context while it is still current.
    Capture::destroyCaptureRenderer();
    // A view created later may have made its own backend current; that one stays.
    if (RenderBackend::getCurrent() == _backend.get()) RenderBackend::setCurrent(nullptr);
}

bool RenderView::hasGL() const { return _backend && _backend->hasGL(); }

void RenderView::attach(Director* director) {
    if (!director) return;
    director->setRenderer(_renderer.get());
    std::shared_ptr<Renderer> keep = _renderer;
    director->setDrawHook([keep](Renderer* r, Scene* scene) {
        (void)r;  // the same renderer, kept alive by this hook
        drawFrame(Director::getInstance(), keep.get(), scene);
    });
    // The director's purge of cached data drops what the picture caches hold
    // and nothing else uses.
    director->setPurgeCachedDataHook(purgeUnusedRenderCaches);
}

Mat4 RenderView::projectionFor(Director* director) {
    Size design = director->getDesignResolutionSize();
    // A zero extent would make the orthographic matrix divide by zero.
    if (design.width <= 0 || design.height <= 0) design = director->getWinSize();
    return Mat4::orthographic(0, design.width, 0, design.height, -1024, 1024);
}

void RenderView::drawFrame(Director* director, Renderer* renderer, Scene* scene) {
    if (!director || !renderer || !scene) return;
    RenderBackend* b = RenderBackend::getCurrent();
    if (b) {
        Size frame = director->getFrameSize();
        int w = int(frame.width), h = int(frame.height);
        if (w > 0 && h > 0 && (w != b->getWidth() || h != b->getHeight())) b->resize(w, h);
    }
    renderer->setProjection(projectionFor(director));
    renderer->setViewport(director->getViewportRect());
    renderer->setClearColor(director->getClearColor());
    scene->visit(renderer, Mat4::IDENTITY, 0);
    renderer->render();
    if (b && !renderer->lastFrameFailed()) b->present();
}

bool RenderView::saveFrame(const std::string& path) const {
    // With another view's backend current, the pixels read would be that view's.
    if (!hasGL() || RenderBackend::getCurrent() != _backend.get()) return false;
    return Capture::saveScreenToFile(path);
}

} // namespace eng
