#pragma once
// Shared set-up of the picture-node tests: the engine fixture (director on the
// virtual clock) plus one offscreen GL surface for the whole program, a
// renderer with one unit per pixel, a scratch folder on the file search path,
// and helpers that write pictures and read pixels back.
//
// Without an EGL/GLES2 context the pixel tests skip (REQUIRE_GL); the rest
// runs on the null backend.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "support/ColourMatch.h"
#include "engine/math/Math.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "support/EngineFixture.h"
#include "support/TestFiles.h"

namespace nodes {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

eng::RenderBackend* backend();
bool hasGL();

#define REQUIRE_GL()                                                                  \
    do {                                                                              \
        if (!nodes::hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";  \
    } while (0)

// True when every channel is within `tol` of the expected value.
inline ::testing::AssertionResult near(const eng::Color4B& got, const eng::Color4B& want, int tol = 3) {
    return testsupport::coloursNear(got, want, tol);
}

// Pixel colour of a picture made by a function of (x, y), y counted from the top.
using PixelFn = std::function<eng::Color4B(int x, int y)>;

class NodesTest : public eng::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Visits `root` with the identity as parent transform and renders the
    // queue onto the cleared surface (black, opaque).
    void draw(eng::Node* root);
    // The surface's pixel at (x, y), y counted from the bottom.
    eng::Color4B pixel(int x, int y) const;
    // Every pixel of the surface, rows from the bottom (index y * kWidth + x).
    std::vector<eng::Color4B> surface() const;
    // Pixels of the rectangle (x, y from the bottom) that differ from black.
    int litPixels(int x0, int y0, int x1, int y1) const;

    // Writes a PNG made by `fn` into the scratch folder under `name` and
    // returns the name (found through the search path).
    std::string writePng(const std::string& name, int w, int h, const PixelFn& fn) const;
    // Writes a text file into the scratch folder; returns its full path.
    std::string writeText(const std::string& name, const std::string& text) const;
    const std::string& scratch() const { return _scratch; }

    eng::Renderer renderer;

private:
    std::unique_ptr<testsupport::TempFolder> _scratchFolder;
    std::string _scratch;
};

// Colours of the four-quadrant test picture.
inline constexpr eng::Color4B kRed{255, 0, 0, 255};
inline constexpr eng::Color4B kGreen{0, 255, 0, 255};
inline constexpr eng::Color4B kBlue{0, 0, 255, 255};
inline constexpr eng::Color4B kWhite{255, 255, 255, 255};
inline constexpr eng::Color4B kBlack{0, 0, 0, 255};
inline constexpr eng::Color4B kClear{0, 0, 0, 0};

// Top-left red, top-right green, bottom-left blue, bottom-right white.
eng::Color4B quadrant(int x, int y, int w, int h);

} // namespace nodes
