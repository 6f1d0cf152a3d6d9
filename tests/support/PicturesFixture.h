#pragma once
// The picture-node tests: a running scene on the virtual clock, one offscreen
// GL surface for the whole program (pixel tests skip without GL), pictures
// written for the tests into a scratch folder searched before the asset pack,
// and helpers to draw a node tree and read pixels back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "support/ColourMatch.h"
#include "engine/events/TouchInput.h"
#include "engine/math/Math.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

namespace pictest {

constexpr int kSurfaceWidth = 128;
constexpr int kSurfaceHeight = 96;

// Colours of the test pictures.
inline constexpr eng::Color4B kRed{255, 0, 0, 255};
inline constexpr eng::Color4B kGreen{0, 255, 0, 255};
inline constexpr eng::Color4B kBlue{0, 0, 255, 255};
inline constexpr eng::Color4B kWhite{255, 255, 255, 255};
inline constexpr eng::Color4B kBlack{0, 0, 0, 255};

// The process's surface (made on first use).
eng::RenderBackend* surface();
bool hasGL();

#define REQUIRE_GL()                                                                  \
    do {                                                                              \
        if (!pictest::hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine"; \
    } while (0)

// The scratch folder the pictures are written to (ends with "/").
const std::string& pictureFolder();
// Writes a PNG of w x h pixels (colours straight, not premultiplied) under the
// picture folder and returns its relative name.
std::string writePicture(const std::string& name, int w, int h,
                         const std::function<eng::Color4B(int x, int y)>& colourAt);
std::string writeSolid(const std::string& name, int w, int h, const eng::Color4B& c);
// Writes raw bytes under the picture folder.
std::string writeBytes(const std::string& name, const std::string& bytes);

inline ::testing::AssertionResult near(const eng::Color4B& got, const eng::Color4B& want, int tol = 2) {
    return testsupport::coloursNear(got, want, tol);
}

class PicturesTest : public eng::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws `root` (the running scene when null) onto the cleared surface,
    // one unit per pixel, origin bottom left.
    void draw(eng::Node* root = nullptr, const eng::Color4F& clear = eng::Color4F(0, 0, 0, 1));
    // The surface's pixel at (x, y), y counted from the bottom.
    static eng::Color4B pixel(int x, int y);

    // Lets the texture cache's loader finish and delivers its results (one frame).
    void finishAsyncLoads();

    static void down(int id, const eng::Vec2& p) { eng::TouchInput::began(id, p); }
    static void move(int id, const eng::Vec2& p) { eng::TouchInput::moved(id, p); }
    static void up(int id, const eng::Vec2& p) { eng::TouchInput::ended(id, p); }

    eng::Scene* scene = nullptr;
};

} // namespace pictest
