#pragma once
// A running scene drawn offscreen the way the host draws frames: one GL
// surface of kWidth x kHeight for the whole test program, the director's
// frame and design size set to it (one design point per pixel), and each
// frame rendered with the 2D projection over the design size and the scene's
// default camera for 3D nodes. Pixel tests skip without a GL context.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Types.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"

namespace testsupport {

class GLSceneTest : public eng::EngineTest {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    static eng::RenderBackend* backend();
    static bool hasGL() { return backend()->hasGL(); }

protected:
    void SetUp() override;
    void TearDown() override;

    // Visits and renders the running scene (cleared to clear colour) and counts.
    void drawFrame();
    // The pixel at (x, y), y from the bottom.
    eng::Color4B pixel(int x, int y) const;
    // Writes the last frame as PNG.
    bool saveFrame(const std::string& path) const;

    eng::Renderer renderer;
    eng::Scene* scene = nullptr;
};

#define REQUIRE_GL_CONTEXT()                                                                       \
    do {                                                                                           \
        if (!testsupport::GLSceneTest::hasGL()) GTEST_SKIP() << "no EGL/GLES2 context here"; \
    } while (0)

} // namespace testsupport
