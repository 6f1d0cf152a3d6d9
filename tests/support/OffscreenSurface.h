#pragma once
// The one offscreen drawing surface of a test program: made on first use at
// the size asked first (the null backend when GL cannot start) and made
// current again on every call.
#include "engine/render/RenderBackend.h"

namespace testsupport {

eng::RenderBackend* offscreenSurface(int width, int height);

} // namespace testsupport
