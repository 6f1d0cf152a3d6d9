#pragma once
// Pixel colours compared with a tolerance per channel, for draw tests.
#include <gtest/gtest.h>

#include "engine/base/Types.h"

namespace testsupport {
// Success when every channel of got is within tol of want; else both colours.
::testing::AssertionResult coloursNear(const eng::Color4B& got, const eng::Color4B& want, int tol);
} // namespace testsupport
