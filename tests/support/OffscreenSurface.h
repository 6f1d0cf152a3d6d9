#pragma once
// The offscreen drawing surfaces of a test program: one per size, made on
// first use (the null backend when GL cannot start) and made current again on
// every call. Suites of one program that draw at different sizes each keep
// their own surface.
#include "engine/render/RenderBackend.h"

namespace testsupport {

eng::RenderBackend* offscreenSurface(int width, int height);

} // namespace testsupport
