/*
 * Compares two colours channel by channel, alpha included, and reports both when one channel is
 * too far off.
 */
#include "support/ColourMatch.h"

namespace testsupport {

::testing::AssertionResult coloursNear(const eng::Color4B& got, const eng::Color4B& want, int tol) {
    // Works in int, so the difference cannot wrap: 250 against 255 gives 5, which passes with tol
    // 5.
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                         << int(got.a) << ") want (" << int(want.r) << ", " << int(want.g) << ", "
                                         << int(want.b) << ", " << int(want.a) << ")";
}

} // namespace testsupport
