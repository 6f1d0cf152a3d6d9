#pragma once
// A decoded picture: RGBA8888 pixels, rows top to bottom, no row padding.
//
// PNG (libpng), JPEG (libjpeg) and TIFF (libtiff; the pictures that particle
// lists embed) decode to RGBA8888 whatever their own format (palette, grey,
// 16-bit and RGB gain an opaque alpha). Pictures are
// premultiplied by default: colour channels are scaled by alpha on decode
// and the picture is marked premultiplied.
//
// The premultiplication switch: setPremultipliedAlphaEnabled(false) takes a
// process-wide recursive lock and clears a process-wide flag; (true) sets the
// flag and releases the lock. While the flag is clear, a picture decoded on the
// thread holding the lock keeps its colour values as stored and is still
// marked premultiplied; decoding on any other thread premultiplies as usual.
// Switching on from a thread that does not hold the lock does nothing (and
// logs), so an unbalanced call cannot unlock another thread's lock.
//
// Broken, truncated or unknown data: the init returns false and writes a log
// line under the tag "Image"; the image stays empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

enum class PixelFormat { RGBA8888, RGB888, RGB565, RGBA4444, A8, I8, AI88, NONE };
// Bytes per pixel of a format (0 for NONE).
int bytesPerPixel(PixelFormat format);

class Image : public Ref {
public:
    enum class Format { PNG, JPG, TIFF, RAW_DATA, UNKNOWN };

    Image() = default;
    ~Image() override = default;

    // Reads the file (through the engine's file lookup) and decodes it.
    [[nodiscard]] bool initWithImageFile(const std::string& path);
    // Decodes PNG, JPEG or TIFF bytes, told apart by their signature.
    [[nodiscard]] bool initWithImageData(const unsigned char* data, size_t length);
    // Takes RGBA8888 pixels as they are (rows top to bottom). `length` must be
    // at least width * height * 4; bitsPerComponent must be 8.
    [[nodiscard]] bool initWithRawData(const unsigned char* data, size_t length, int width, int height, int bitsPerComponent = 8,
                         bool premultiplied = false);

    unsigned char* getData() { return _data.empty() ? nullptr : _data.data(); }
    const unsigned char* getData() const { return _data.empty() ? nullptr : _data.data(); }
    size_t getDataLen() const { return _data.size(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    Format getFileType() const { return _fileType; }
    PixelFormat getRenderFormat() const { return _data.empty() ? PixelFormat::NONE : PixelFormat::RGBA8888; }
    int getBitPerPixel() const { return 32; }
    // Whether the source carried alpha (an alpha channel or a transparent colour).
    bool hasAlpha() const { return _hasAlpha; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    const std::string& getFilePath() const { return _filePath; }

    // Writes the picture as PNG or JPEG, chosen by the file's extension
    // (".png", ".jpg", ".jpeg", any case). PNG keeps alpha unless isToRGB;
    // JPEG never has alpha. The file is written whole or not at all (a fresh
    // file renamed over the old one). False (and a log line) when it cannot be
    // written; the old file is then as it was.
    bool saveToFile(const std::string& path, bool isToRGB = true) const;

    // Scales colour channels by alpha in place and marks the picture premultiplied.
    void premultiplyAlpha();

    // The premultiplication switch (see above).
    static void setPremultipliedAlphaEnabled(bool enabled);
    static bool isPremultipliedAlphaEnabled();
    // Whether a decode on the calling thread now premultiplies.
    static bool decodePremultipliesOnThisThread();
    // Switches premultiplication back on as often as this thread switched it off.
    static void resetPremultipliedAlpha();

    // Signature checks.
    static bool isPng(const unsigned char* data, size_t length);
    static bool isJpg(const unsigned char* data, size_t length);
    static bool isTiff(const unsigned char* data, size_t length);
    // The sizes a decode accepts: at most 16384 pixels a side and 8192 x 8192
    // pixels in all (256 MB of RGBA); larger pictures are refused, not allocated.
    static bool isDecodableSize(uint64_t width, uint64_t height);

private:
    bool decodePng(const unsigned char* data, size_t length);
    bool decodeJpg(const unsigned char* data, size_t length);
    bool decodeTiff(const unsigned char* data, size_t length);
    bool encodePng(bool isToRGB, std::vector<unsigned char>& out) const;
    bool encodeJpg(std::vector<unsigned char>& out) const;
    void finishDecode(bool sourceHasAlpha);

    std::vector<unsigned char> _data;
    int _width = 0, _height = 0;
    Format _fileType = Format::UNKNOWN;
    bool _hasAlpha = false;
    bool _premultiplied = false;
    std::string _filePath;
};

} // namespace eng
