#pragma once
// Shared bits of the fuzz targets: quiet logging and a scratch folder.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"

namespace fuzz {

// Log lines are the expected answer to bad input; printing them only slows the run.
inline void quiet() {
    static bool done = false;
    if (!done) {
        eng::setLogToStderr(false);
        done = true;
    }
}

inline std::string_view text(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A private folder for the whole run (ends with '/').
inline const std::string& scratch() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/zelly-fuzz-XXXXXX";
        char* p = mkdtemp(tmpl);
        if (!p) abort();
        return std::string(p) + "/";
    }();
    return dir;
}

// The null drawing backend of 64 x 64, made current (once per run).
inline void useNullBackend() {
    static eng::NullRenderBackend backend(64, 64);
    eng::RenderBackend::setCurrent(&backend);
}

inline bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

} // namespace fuzz
