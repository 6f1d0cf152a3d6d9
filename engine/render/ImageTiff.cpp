// TIFF decoding (libtiff), from memory. Particle lists embed their pictures as
// TIFF files; nothing else in the game uses the format.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace eng {
namespace {

struct TiffSource {
    const unsigned char* data;
    size_t length;
    size_t pos;
};

tmsize_t tiffRead(thandle_t h, void* out, tmsize_t n) {
    auto* src = static_cast<TiffSource*>(h);
    if (n <= 0 || src->pos >= src->length) return 0;
    size_t take = std::min(static_cast<size_t>(n), src->length - src->pos);
    std::memcpy(out, src->data + src->pos, take);
    src->pos += take;
    return static_cast<tmsize_t>(take);
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t tiffSeek(thandle_t h, toff_t off, int whence) {
    auto* src = static_cast<TiffSource*>(h);
    uint64_t base = 0;
    if (whence == SEEK_CUR) base = src->pos;
    else if (whence == SEEK_END) base = src->length;
    uint64_t to = base + off;
    if (to < base || to > src->length) return static_cast<toff_t>(-1);
    src->pos = static_cast<size_t>(to);
    return to;
}

int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffSource*>(h)->length; }
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

struct TiffErrors {
    char message[256] = "error";
};

// Per-handle handlers: libtiff's process-wide ones are left alone, so decodes
// on several threads do not share them.
int tiffError(TIFF*, void* user, const char*, const char* fmt, va_list args) {
    auto* errors = static_cast<TiffErrors*>(user);
    std::vsnprintf(errors->message, sizeof(errors->message), fmt, args);
    return 1;
}

int tiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Buffers libtiff may allocate at once while decoding (strips, tiles).
constexpr tmsize_t kMaxTiffAllocation = 64 << 20;

} // namespace

bool Image::decodeTiff(const unsigned char* data, size_t length) {
    TiffSource src{data, length, 0};
    TiffErrors errors;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return false;
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(opts, tiffError, &errors);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, tiffWarning, nullptr);
    // "m": never memory-map the (client) file.
    TIFF* tif = TIFFClientOpenExt("memory", "rm", &src, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                                  tiffUnmap, opts);
    TIFFOpenOptionsFree(opts);
    if (!tif) {
        logPrint(LOG_WARN, "Image", "TIFF decode failed: %s", errors.message);
        return false;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (!isDecodableSize(w, h)) {
        TIFFClose(tif);
        logPrint(LOG_WARN, "Image", "TIFF: unsupported picture size %u x %u", w, h);
        return false;
    }
    uint16_t extraCount = 0;
    uint16_t* extraKinds = nullptr;
    bool alpha = false, unassociated = false;
    if (TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0 && extraKinds) {
        alpha = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA;
        unassociated = extraKinds[0] == EXTRASAMPLE_UNASSALPHA;
    }
    // The reader fills packed 32-bit pixels; they are unpacked in place, so the
    // picture is allocated once.
    const size_t pixels = static_cast<size_t>(w) * h;
    _data.resize(pixels * 4);
    const int ok = TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t*>(_data.data()), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tif);
    if (!ok) {
        logPrint(LOG_WARN, "Image", "TIFF decode failed: %s", errors.message);
        return false;
    }
    for (size_t i = 0; i < pixels; ++i) {
        unsigned char* d = &_data[i * 4];
        uint32_t px;
        std::memcpy(&px, d, 4);
        d[0] = static_cast<unsigned char>(TIFFGetR(px));
        d[1] = static_cast<unsigned char>(TIFFGetG(px));
        d[2] = static_cast<unsigned char>(TIFFGetB(px));
        d[3] = static_cast<unsigned char>(TIFFGetA(px));
    }
    _width = static_cast<int>(w);
    _height = static_cast<int>(h);
    // libtiff's RGBA reader hands out associated (premultiplied) colours. With
    // the premultiplication switch off the picture keeps its stored colours,
    // so a picture stored unassociated gets them back.
    if (alpha && unassociated && !decodePremultipliesOnThisThread()) {
        for (size_t i = 0; i < _data.size(); i += 4) {
            unsigned a = _data[i + 3];
            if (a == 0 || a == 255) continue;
            for (size_t c = 0; c < 3; ++c) {
                unsigned v = (_data[i + c] * 255u + a / 2) / a;
                _data[i + c] = static_cast<unsigned char>(v > 255 ? 255 : v);
            }
        }
    }
    _hasAlpha = alpha;
    _premultiplied = true;
    return true;
}

} // namespace eng
