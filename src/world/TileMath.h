#pragma once
// Number conversions shared by the tile map model and the path search.
#include <climits>
#include <cmath>

// Truncation toward zero that stays defined: NaN reads 0, values past the int
// range are clamped to it.
inline int truncClamped(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
