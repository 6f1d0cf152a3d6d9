#pragma once
// Helpers the platform services share (not part of the platform's interface).
#include <cstdarg>
#include <cstdio>
#include <string>

namespace ykplatform {

inline const char* orEmpty(const char* s) { return s ? s : ""; }

// printf into a string of whatever length the text needs.
inline std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

// The device checks' own caches back at "not asked".
void resetDeviceChecks();

} // namespace ykplatform
