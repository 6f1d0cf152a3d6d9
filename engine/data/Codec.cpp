/*
 * Converts between base64 text and bytes, and unpacks zlib or gzip data into a vector. The base64
 * routines move six-bit groups through a small integer accumulator. Inflation runs zlib in a loop
 * over a fixed buffer, appending each piece after checking it against the output limit. Only a
 * stream that reaches its proper end counts as success.
 */
#include "engine/data/Codec.h"

#include <zlib.h>

#include <cstring>

namespace eng {
namespace {

constexpr const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int b64Index(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

} // namespace

std::string base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char ch : text) {
        if (ch == '=') break;
        int idx = b64Index(static_cast<unsigned char>(ch));
        if (idx < 0) continue;
        // Fewer than eight bits are pending before each step, so 24 bits are ample and the mask
        // just discards bytes already written.
        acc = ((acc << 6) | static_cast<uint32_t>(idx)) & 0xFFFFFFu;
        bits += 6;
        // For "TQ==", T is 19 and Q is 16, making 1232 in 12 bits; shifting by 4 yields 77, the
        // letter M. The 4 bits left over are padding and are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Rounds up to whole groups of three: 4 bytes need 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to uint8_t stop bytes above 127 from sign-extending over their neighbours
        // where char is signed.
        uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                     static_cast<uint8_t>(bytes[i + 2]);
        out += kB64[(n >> 18) & 63];
        out += kB64[(n >> 12) & 63];
        out += kB64[(n >> 6) & 63];
        out += kB64[n & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 1) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        out += kB64[(n >> 18) & 63];
        out += kB64[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        out += kB64[(n >> 18) & 63];
        out += kB64[(n >> 12) & 63];
        out += kB64[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

bool isGzip(const void* data, size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    // The size test comes first, so the bytes are not read when fewer than two exist.
    return size >= 2 && b[0] == 0x1f && b[1] == 0x8b;
}

bool inflateBytes(const void* data, size_t size, std::vector<uint8_t>& out, size_t maxOutput) {
    out.clear();
    if (!data || size == 0) return false;
    z_stream zs;
    // Zeroed allocator fields make zlib use its default allocation functions.
    std::memset(&zs, 0, sizeof zs);
    // 15 + 32: the largest window, with the zlib or gzip header recognised automatically.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(static_cast<const Bytef*>(data));
    uint8_t buf[64 * 1024];
    int rc = Z_OK;
    size_t left = size;
    for (;;) {
        if (zs.avail_in == 0 && left > 0) {
            // avail_in is only a uInt, so large input is fed in pieces of at most 1 GiB. inflate()
            // advances next_in itself, so only the count needs refilling.
            uInt piece = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
            zs.avail_in = piece;
            left -= piece;
        }
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;  // bad data, or input ended too soon (Z_BUF_ERROR)
        size_t produced = sizeof buf - zs.avail_out;
        // Checked before appending, so out never grows past the limit; exactly maxOutput bytes are
        // still accepted. The error code only has to differ from Z_STREAM_END to take the failure
        // path below.
        if (out.size() + produced > maxOutput) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.insert(out.end(), buf, buf + produced);
        if (rc == Z_STREAM_END) break;
    }
    // Reached by each way out of the loop, so zlib's internal state is freed on failure too.
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace eng
