#pragma once
// Byte codecs used by the data readers: base64 (plist <data>, embedded particle
// textures, tile-map layers) and zlib/gzip inflation (embedded particle
// textures, compressed tile-map layers). Pure functions, safe on any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Decoding skips characters outside the base64 alphabet (line breaks, spaces)
// and stops at the first "="; the URL-safe letters "-" and "_" are accepted too.
std::string base64Decode(std::string_view text);
std::string base64Encode(std::string_view bytes);

// Inflates zlib- or gzip-wrapped deflate data (the wrapper is recognised from
// the header). Returns false, with out emptied, when the data is not a complete
// valid stream or would inflate past maxOutput bytes.
bool inflateBytes(const void* data, size_t size, std::vector<uint8_t>& out, size_t maxOutput = 256u << 20);
inline bool inflateBytes(std::string_view data, std::vector<uint8_t>& out, size_t maxOutput = 256u << 20) {
    return inflateBytes(data.data(), data.size(), out, maxOutput);
}

// True when the bytes start like a gzip stream (1f 8b).
bool isGzip(const void* data, size_t size);

} // namespace eng
