/*
 * Turns encoded picture bytes or raw pixels into the tightly packed RGBA buffer of an Image, and
 * writes that buffer back out as PNG or JPEG. Loading runs from the file lookup to
 * initWithImageData, which picks a decoder by signature; the PNG and JPEG decoders fill _data, set
 * the size and end in finishDecode, which settles alpha. Saving encodes completely in memory
 * before the target file is touched. Both libraries report fatal errors by longjmp back into the
 * running encoder or decoder, which cleans up there and returns false. The premultiplication
 * switch is process-wide state, guarded by a lock that stays held between calls.
 */
#include "engine/render/Image.h"

#include <png.h>
#include <cstdio>
// libjpeg's header needs FILE and size_t first.
#include <jpeglib.h>
#include <jerror.h>

#include <atomic>
#include <cctype>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/RenderFiles.h"

namespace eng {

int bytesPerPixel(PixelFormat f) {
    switch (f) {
        case PixelFormat::RGBA8888: return 4;
        case PixelFormat::RGB888: return 3;
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::AI88: return 2;
        case PixelFormat::A8:
        case PixelFormat::I8: return 1;
        case PixelFormat::NONE: return 0;
    }
    // Reached only by a value that is none of the enumerators; the switch has no default.
    return 0;
}

// --- the premultiplication switch -------------------------------------------------

namespace {
// Stays locked from switching off until the matching switch on, so a second thread that wants it
// off waits. It is recursive so that one thread can nest its calls.
std::recursive_mutex g_premultiplyMutex;
std::atomic<bool> g_premultiplyEnabled{true};
// A default thread id equals that of no running thread, so it stands for "nobody holds the
// switch".
std::atomic<std::thread::id> g_premultiplyOwner{std::thread::id()};
// How many times this thread has locked g_premultiplyMutex and not yet unlocked it. It is per
// thread, which is how an unmatched switch on is recognised.
thread_local int t_premultiplyDepth = 0;

// Adding 127 before dividing rounds to the nearest value: c = 3, a = 128 gives 511 / 255 = 2,
// where plain division would give 1. For inputs up to 255 the result also stays within 255.
inline uint8_t premultiply(unsigned c, unsigned a) { return static_cast<uint8_t>((c * a + 127) / 255); }
} // namespace

// Calls nest per thread: after off, off, on the depth is 1 and the flag is still clear; only the
// second on restores it. Every off must be matched on the same thread, because the mutex belongs
// to the thread that locked it.
void Image::setPremultipliedAlphaEnabled(bool enabled) {
    if (!enabled) {
        g_premultiplyMutex.lock();
        ++t_premultiplyDepth;
        g_premultiplyOwner.store(std::this_thread::get_id());
        g_premultiplyEnabled.store(false);
        return;
    }
    if (t_premultiplyDepth == 0) {
        logPrint(LOG_WARN, "Image", "premultiplication switched on without being switched off on this thread");
        return;
    }
    // The shared state is restored only at the outermost level and before the unlock below. Done
    // after the unlock, it could overwrite what the next thread had just stored.
    if (--t_premultiplyDepth == 0) {
        g_premultiplyEnabled.store(true);
        g_premultiplyOwner.store(std::thread::id());
    }
    g_premultiplyMutex.unlock();
}

void Image::resetPremultipliedAlpha() {
    while (t_premultiplyDepth > 0) setPremultipliedAlphaEnabled(true);
}

bool Image::isPremultipliedAlphaEnabled() { return g_premultiplyEnabled.load(); }

// While the flag is clear, only the thread holding the lock sees its own id in g_premultiplyOwner,
// so only that thread gets false.
bool Image::decodePremultipliesOnThisThread() {
    return g_premultiplyEnabled.load() || g_premultiplyOwner.load() != std::this_thread::get_id();
}

// --- init ------------------------------------------------------------------------

bool Image::isPng(const unsigned char* data, size_t length) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length test comes before memcmp, so short or null input is a plain mismatch and is never
    // read.
    return data && length >= 8 && std::memcmp(data, sig, 8) == 0;
}

bool Image::isJpg(const unsigned char* data, size_t length) {
    return data && length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool Image::isTiff(const unsigned char* data, size_t length) {
    if (!data || length < 4) return false;
    // Little- or big-endian, classic (42) or big (43) TIFF.
    const bool little = data[0] == 'I' && data[1] == 'I' && (data[2] == 42 || data[2] == 43) && data[3] == 0;
    const bool big = data[0] == 'M' && data[1] == 'M' && data[2] == 0 && (data[3] == 42 || data[3] == 43);
    return little || big;
}

// The side limits are tested before the product, so w * h cannot overflow. 16384 x 4096 is exactly
// the pixel limit and passes; 16384 x 4097 is refused although both sides are allowed.
bool Image::isDecodableSize(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= 16384 && h <= 16384 && w * h <= 8192ull * 8192ull;
}

bool Image::initWithImageFile(const std::string& path) {
    std::string full = renderfiles::fullPathFor(path);
    if (full.empty()) {
        logPrint(LOG_WARN, "Image", "%s: file not found", path.c_str());
        return false;
    }
    std::vector<unsigned char> bytes;
    if (!renderfiles::readFile(full, bytes)) {
        logPrint(LOG_WARN, "Image", "%s: cannot read", full.c_str());
        return false;
    }
    // Set before decoding, so the path remains even when the decode fails; initWithImageData does
    // not clear it.
    _filePath = full;
    if (!initWithImageData(bytes.data(), bytes.size())) {
        logPrint(LOG_WARN, "Image", "%s: cannot decode", full.c_str());
        return false;
    }
    return true;
}

// Resets the picture before looking at the input, so a reused Image does not keep old pixels after
// a failure. _fileType is not reset again on failure: it still tells which format was recognised,
// or UNKNOWN.
bool Image::initWithImageData(const unsigned char* data, size_t length) {
    _data.clear();
    _width = _height = 0;
    _premultiplied = _hasAlpha = false;
    _fileType = Format::UNKNOWN;
    if (!data || length == 0) {
        logPrint(LOG_WARN, "Image", "no image data");
        return false;
    }
    bool ok = false;
    if (isPng(data, length)) {
        _fileType = Format::PNG;
        ok = decodePng(data, length);
    } else if (isJpg(data, length)) {
        _fileType = Format::JPG;
        ok = decodeJpg(data, length);
    } else if (isTiff(data, length)) {
        _fileType = Format::TIFF;
        ok = decodeTiff(data, length);
    } else {
        logPrint(LOG_WARN, "Image", "unknown image format (%zu bytes)", length);
    }
    if (!ok) {
        // A decoder may fail after sizing _data and filling some rows. Clearing it drops the
        // partial picture, and shrink_to_fit asks for the memory back as well.
        _data.clear();
        _data.shrink_to_fit();
        _width = _height = 0;
    }
    return ok;
}

bool Image::initWithRawData(const unsigned char* data, size_t length, int width, int height, int bitsPerComponent,
                            bool premultiplied) {
    // Rejected arguments return before any member changes, so the Image keeps what it held.
    if (!data || width <= 0 || height <= 0 || bitsPerComponent != 8) {
        logPrint(LOG_WARN, "Image", "raw data: bad arguments (%d x %d, %d bits)", width, height, bitsPerComponent);
        return false;
    }
    // Both sides are widened to size_t first, so the product is not computed in int. Bytes beyond
    // this amount are ignored: 2 x 2 pixels use the first 16.
    size_t need = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    if (length < need) {
        logPrint(LOG_WARN, "Image", "raw data: %zu bytes for %d x %d RGBA", length, width, height);
        return false;
    }
    _data.assign(data, data + need);
    _width = width;
    _height = height;
    _fileType = Format::RAW_DATA;
    _hasAlpha = true;
    // Records what the caller says about the pixels; the values themselves are not scaled here.
    _premultiplied = premultiplied;
    return true;
}

// The flag is set but not consulted, so a second call scales again: a colour of 200 at alpha 128
// becomes 100, then 50. Alpha itself is left unchanged.
void Image::premultiplyAlpha() {
    unsigned char* p = _data.data();
    for (size_t i = 0; i + 3 < _data.size(); i += 4) {
        unsigned a = p[i + 3];
        // Opaque pixels would come out unchanged, so they are skipped.
        if (a == 255) continue;
        p[i] = premultiply(p[i], a);
        p[i + 1] = premultiply(p[i + 1], a);
        p[i + 2] = premultiply(p[i + 2], a);
    }
    _premultiplied = true;
}

// Last step of a successful decode; _data must already hold the complete RGBA pixels, since they
// may be scaled in place here.
void Image::finishDecode(bool sourceHasAlpha) {
    _hasAlpha = sourceHasAlpha;
    if (sourceHasAlpha && decodePremultipliesOnThisThread()) {
        premultiplyAlpha();
    }
    // Opaque pictures are premultiplied as they stand; with the switch off the
    // colours are kept and taken as already premultiplied.
    _premultiplied = true;
}

// --- PNG ---------------------------------------------------------------------------

namespace {
// Read cursor over the caller's bytes, handed to libpng as its io pointer. It does not own the
// data, and pos stays at or below length.
struct PngSource {
    const unsigned char* data;
    size_t length;
    size_t pos;
};

// Carries the error text across the longjmp, from pngErrorFn to the code that logs it.
struct PngErrorSink {
    char message[256];
};

void pngReadFn(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when all n bytes are there.
    if (src->pos + n > src->length) png_error(png, "unexpected end of data");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

// libpng requires that an error handler does not return. The text is copied, cut to fit the sink,
// and control then jumps to the setjmp in decodePng or encodePng.
void pngErrorFn(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    if (sink) std::snprintf(sink->message, sizeof(sink->message), "%s", msg ? msg : "error");
    png_longjmp(png, 1);
}

// Installed to drop warnings; with a null handler libpng would print them itself.
void pngWarningFn(png_structp, png_const_charp) {}
} // namespace

bool Image::decodePng(const unsigned char* data, size_t length) {
    PngSource src{data, length, 0};
    PngErrorSink sink{};
    // Declared ahead of setjmp so that the error path's ordinary return destroys it. A longjmp
    // past a vector created later would skip its destructor.
    std::vector<png_bytep> rows;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, pngErrorFn, pngWarningFn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Errors raised by the libpng calls below land here, so this is the one place that cleans up
    // after them.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        logPrint(LOG_WARN, "Image", "PNG decode failed: %s", sink.message);
        return false;
    }
    png_set_read_fn(png, &src, pngReadFn);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    // A tRNS chunk marks transparent colours or palette entries without an alpha channel. Turning
    // it into real alpha makes the picture count as having alpha from here on.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Pictures without alpha get an opaque fourth byte, so all sources reach four channels and the
    // row size check below can hold.
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Makes the transforms above take effect in the reported layout; png_get_rowbytes gives the
    // converted row size only after this.
    png_read_update_info(png, info);
    // Guards the buffer: rows are placed w * 4 bytes apart, so a picture 100 wide must report
    // exactly 400 bytes per row. Raising png_error reuses the cleanup at the setjmp.
    if (!isDecodableSize(w, h) || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        png_error(png, "unsupported picture size or layout");
    }
    _data.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(h);
    // The rows point straight into _data, so _data must not be resized until reading has finished.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = _data.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    _width = static_cast<int>(w);
    _height = static_cast<int>(h);
    finishDecode(alpha);
    return true;
}

namespace {
// Appends each chunk to the vector passed as io pointer, so the encoded file grows in memory.
void pngWriteToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Memory needs no flushing, but a null callback would make libpng use its default, which treats
// the io pointer as a FILE.
void pngFlushNothing(png_structp) {}
} // namespace

// Writes the colours as they stand in _data, premultiplied or not. With isToRGB the alpha byte is
// simply left out, not blended against a background.
bool Image::encodePng(bool isToRGB, std::vector<unsigned char>& out) const {
    PngErrorSink sink{};
    std::vector<unsigned char> rgb;
    std::vector<png_const_bytep> rows;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngErrorFn, pngWarningFn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        if (png) png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        logPrint(LOG_WARN, "Image", "PNG encode failed: %s", sink.message);
        return false;
    }
    png_set_write_fn(png, &out, pngWriteToVector, pngFlushNothing);
    int channels = isToRGB ? 3 : 4;
    png_set_IHDR(png, info, static_cast<png_uint_32>(_width), static_cast<png_uint_32>(_height), 8,
                 isToRGB ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const unsigned char* src = _data.data();
    if (isToRGB) {
        rgb.resize(static_cast<size_t>(_width) * _height * 3);
        // Reads in steps of four and writes in steps of three: the third pixel goes from offset 8
        // to offset 6.
        for (size_t i = 0, j = 0; i < _data.size(); i += 4, j += 3) {
            rgb[j] = src[i];
            rgb[j + 1] = src[i + 1];
            rgb[j + 2] = src[i + 2];
        }
        src = rgb.data();
    }
    rows.resize(static_cast<size_t>(_height));
    // The stride follows the buffer chosen above: three bytes a pixel for the packed copy, four
    // when pointing into _data.
    for (int y = 0; y < _height; ++y) rows[static_cast<size_t>(y)] = src + static_cast<size_t>(y) * _width * channels;
    png_write_image(png, const_cast<png_bytepp>(rows.data()));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// --- JPEG --------------------------------------------------------------------------

namespace {
// mgr must stay the first member: libjpeg hands back only a pointer to it, and the handlers cast
// that pointer to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
};

// Coefficients of a progressive 8192 x 8192 picture in full colour take 384 MB.
constexpr long kMaxJpegWorkingMemory = 512L * 1024 * 1024;

// Replaces libjpeg's default handler, which would end the process. It must not return, so it
// formats the message and jumps back to the caller's setjmp.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Negative levels are warnings. Apart from noting an early end of data, all messages are dropped
// instead of printed.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    // A premature end of data is only a warning to libjpeg (it pads with grey);
    // a picture cut short is broken input here.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) err->truncated = true;
}
} // namespace

bool Image::decodeJpg(const unsigned char* data, size_t length) {
    jpeg_decompress_struct cinfo;
    JpegError err{};
    std::vector<unsigned char> row;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegEmitMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        logPrint(LOG_WARN, "Image", "JPEG decode failed: %s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads from the caller's memory directly, so data must stay valid until decoding
    // ends.
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    // Refuse a size from the header before libjpeg allocates for it: a
    // progressive picture keeps every coefficient of the whole image in memory.
    if (!isDecodableSize(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(err.message, sizeof(err.message), "unsupported size %u x %u", cinfo.image_width,
                      cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        logPrint(LOG_WARN, "Image", "JPEG decode failed: %s", err.message);
        return false;
    }
    // libjpeg has no backing store here, so this caps its own working memory
    // (a request over it fails the decode instead of growing without bound).
    cinfo.mem->max_memory_to_use = kMaxJpegWorkingMemory;
    // Decided from the file's own colour space, before an output space is chosen. libjpeg can turn
    // YCCK into CMYK but neither into RGB, so that last step is done by hand in the row loop.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
#ifdef JCS_EXTENSIONS
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
#else
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
#endif
    jpeg_start_decompress(&cinfo);
    unsigned w = cinfo.output_width, h = cinfo.output_height;
    int comps = cinfo.output_components;
    // The buffers below are sized from the output dimensions, so these are checked as well as the
    // header's.
    if (!isDecodableSize(w, h)) {
        std::snprintf(err.message, sizeof(err.message), "unsupported size %u x %u", w, h);
        jpeg_destroy_decompress(&cinfo);
        logPrint(LOG_WARN, "Image", "JPEG decode failed: %s", err.message);
        return false;
    }
    _data.resize(static_cast<size_t>(w) * h * 4);
    row.resize(static_cast<size_t>(w) * static_cast<size_t>(comps));
    while (cinfo.output_scanline < h) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        unsigned y = cinfo.output_scanline;
        JSAMPROW rp = row.data();
        jpeg_read_scanlines(&cinfo, &rp, 1);
        unsigned char* dst = _data.data() + static_cast<size_t>(y) * w * 4;
        for (unsigned x = 0; x < w; ++x) {
            const unsigned char* s = row.data() + static_cast<size_t>(x) * comps;
            // Four components alone do not mean CMYK, since RGBA output has four too; hence the
            // second test.
            if (comps == 4 && cmyk) {
                // Adobe writes inverted CMYK: the stored values are 255 - ink.
                unsigned k = s[3];
                // With inverted values, more means less ink, so colour times black gives the light
                // left over: 200 with k = 128 gives 25600 / 255 = 100. With k = 0, full black, the
                // result is 0.
                dst[x * 4] = static_cast<unsigned char>(s[0] * k / 255);
                dst[x * 4 + 1] = static_cast<unsigned char>(s[1] * k / 255);
                dst[x * 4 + 2] = static_cast<unsigned char>(s[2] * k / 255);
            } else if (comps >= 3) {
                dst[x * 4] = s[0];
                dst[x * 4 + 1] = s[1];
                dst[x * 4 + 2] = s[2];
            } else {
                dst[x * 4] = dst[x * 4 + 1] = dst[x * 4 + 2] = s[0];
            }
            dst[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Checked only now, because a premature end is a warning and libjpeg still delivers every row.
    // Returning false makes initWithImageData discard the padded picture.
    if (err.truncated) {
        logPrint(LOG_WARN, "Image", "JPEG decode failed: data ends early");
        return false;
    }
    _width = static_cast<int>(w);
    _height = static_cast<int>(h);
    finishDecode(false);
    return true;
}

// Compresses row by row, dropping the alpha byte; colours go out as they stand in _data.
bool Image::encodeJpg(std::vector<unsigned char>& out) const {
    jpeg_compress_struct cinfo;
    JpegError err{};
    std::vector<unsigned char> row(static_cast<size_t>(_width) * 3);
    unsigned char* buffer = nullptr;
    unsigned long bufferSize = 0;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.emit_message = jpegEmitMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        logPrint(LOG_WARN, "Image", "JPEG encode failed: %s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates the output with malloc and may replace it as it grows. The caller owns the
    // result, hence the free after copying.
    jpeg_mem_dest(&cinfo, &buffer, &bufferSize);
    cinfo.image_width = static_cast<JDIMENSION>(_width);
    cinfo.image_height = static_cast<JDIMENSION>(_height);
    // The input layout has to be set before jpeg_set_defaults, which derives its settings from
    // in_color_space.
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline is advanced by jpeg_write_scanlines, so it serves as both loop counter and
        // source row.
        const unsigned char* s = _data.data() + static_cast<size_t>(cinfo.next_scanline) * _width * 4;
        for (int x = 0; x < _width; ++x) {
            row[static_cast<size_t>(x) * 3] = s[x * 4];
            row[static_cast<size_t>(x) * 3 + 1] = s[x * 4 + 1];
            row[static_cast<size_t>(x) * 3 + 2] = s[x * 4 + 2];
        }
        JSAMPROW rp = row.data();
        jpeg_write_scanlines(&cinfo, &rp, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buffer and bufferSize are final only after jpeg_finish_compress has written out the last
    // data.
    out.assign(buffer, buffer + bufferSize);
    std::free(buffer);
    return true;
}

// --- saving ------------------------------------------------------------------------

bool Image::saveToFile(const std::string& path, bool isToRGB) const {
    if (_data.empty() || _width <= 0 || _height <= 0) {
        logPrint(LOG_WARN, "Image", "%s: nothing to save", path.c_str());
        return false;
    }
    std::string ext;
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot counts only after the last slash: "shots.v2/pic" has no extension and is refused
    // below, while "shots.v2/pic.PNG" gives "PNG".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = path.substr(dot + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char may hold.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<unsigned char> bytes;
    if (ext == "png") {
        if (!encodePng(isToRGB, bytes)) return false;
    } else if (ext == "jpg" || ext == "jpeg") {
        // isToRGB plays no part here, as JPEG output has three channels either way.
        if (!encodeJpg(bytes)) return false;
    } else {
        logPrint(LOG_WARN, "Image", "%s: only .png and .jpg can be written", path.c_str());
        return false;
    }
    // The whole file or nothing: a folder that cannot be written keeps what it had.
    std::string why;
    if (!writeFileAtomically(path, bytes.data(), bytes.size(), &why)) {
        logPrint(LOG_WARN, "Image", "%s: cannot be written: %s", path.c_str(), why.c_str());
        return false;
    }
    return true;
}

} // namespace eng
