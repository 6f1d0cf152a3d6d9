#pragma once
// Shared set-up of the render tests: one offscreen GL backend for the whole
// test program (or the null backend when GL cannot start, in which case the
// pixel tests skip), an orthographic projection of one unit per pixel, and
// pixel helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "support/ColourMatch.h"
#include "engine/math/Math.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace rt {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The process's backend, made on first use at kWidth x kHeight.
eng::RenderBackend* backend();
bool hasGL();

#define REQUIRE_GL()                                                                    \
    do {                                                                                \
        if (!rt::hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";       \
    } while (0)

// One unit per pixel over a w x h surface, origin bottom left.
eng::Mat4 pixelProjection(int w = kWidth, int h = kHeight);

// The default framebuffer's pixel at (x, y), y counted from the bottom.
eng::Color4B pixelAt(int x, int y);

// True when every channel is within `tol` of the expected value.
inline ::testing::AssertionResult near(const eng::Color4B& got, const eng::Color4B& want, int tol = 2) {
    return testsupport::coloursNear(got, want, tol);
}

// A w x h RGBA image of one colour (not premultiplied unless said).
eng::Image* solidImage(int w, int h, const eng::Color4B& c, bool premultiplied = true);
// A texture made from an image of one colour; autoreleased.
eng::Texture2D* solidTexture(int w, int h, const eng::Color4B& c);

// A temporary folder for files written by a test (removed at exit).
std::string tempDir();
// Writes bytes to a file; true on success.
bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> readFile(const std::string& path);

} // namespace rt
