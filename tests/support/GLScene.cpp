/*
 * Renders the running scene through a real backend and reads the result back as single pixels or a
 * saved picture. The backend is created on first use and kept for later tests, while scene and
 * director settings are renewed by each set-up. A test calls drawFrame() before reading, since
 * reading draws nothing itself.
 */
#include "support/GLScene.h"

#include <memory>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/RenderView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace testsupport {
namespace {
std::unique_ptr<eng::RenderBackend> g_backend;
} // namespace

eng::RenderBackend* GLSceneTest::backend() {
    if (!g_backend) g_backend = eng::RenderBackend::createDefault(kWidth, kHeight);
    // Another backend may have been made current in between, so each use puts this one back.
    if (eng::RenderBackend::getCurrent() != g_backend.get()) eng::RenderBackend::setCurrent(g_backend.get());
    return g_backend.get();
}

void GLSceneTest::SetUp() {
    eng::EngineTest::SetUp();
    backend();
    eng::Director* d = director();
    // Overrides the base fixture's design size: frame and design are equal here, so one design
    // unit covers one pixel.
    d->setFrameSize(kWidth, kHeight);
    d->setDesignResolutionSize(kWidth, kHeight, eng::ResolutionPolicy::EXACT_FIT);
    renderer.setClearColor(eng::Color4F(0, 0, 0, 1));
    scene = runScene();
}

void GLSceneTest::TearDown() {
    scene = nullptr;
    eng::EngineTest::TearDown();
}

void GLSceneTest::drawFrame() {
    backend();
    eng::Director* d = director();
    // Draws without advancing the director, so no time passes for the scene.
    eng::Scene* running = d->getRunningScene();
    if (!running) return;
    renderer.setProjection(eng::RenderView::projectionFor(d));
    renderer.setViewport(d->getViewportRect());
    running->visit(&renderer, eng::Mat4::IDENTITY, 0);
    renderer.render();
}

eng::Color4B GLSceneTest::pixel(int x, int y) const {
    uint8_t px[4] = {0, 0, 0, 0};
    backend()->readPixels(x, y, 1, 1, px);
    return eng::Color4B(px[0], px[1], px[2], px[3]);
}

bool GLSceneTest::saveFrame(const std::string& path) const {
    std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
    if (!backend()->readPixels(0, 0, kWidth, kHeight, px.data())) return false;
    // GL rows come bottom-up; pictures are stored top-down.
    std::vector<uint8_t> flipped(px.size());
    const size_t row = size_t(kWidth) * 4;
    // Row 0 goes to row kHeight - 1, and the last row to row 0.
    for (int y = 0; y < kHeight; ++y)
        std::copy_n(&px[size_t(y) * row], row, &flipped[size_t(kHeight - 1 - y) * row]);
    eng::RefPtr<eng::Image> image(new eng::Image());
    // Gives back the reference from new, leaving the RefPtr as sole owner.
    image->release();
    return image->initWithRawData(flipped.data(), flipped.size(), kWidth, kHeight) && image->saveToFile(path, false);
}

} // namespace testsupport
