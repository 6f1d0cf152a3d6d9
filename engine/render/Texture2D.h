#pragma once
// A GL texture with its pixel size, content size and premultiplied flag.
//
// Content size is the pixel size (content scale 1). Without GL (null
// backend) a texture keeps its sizes and format and has the name 0.
// Textures use linear filtering and clamp-to-edge by default.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Image.h"

namespace eng {

class Texture2D : public Ref {
public:
    Texture2D() = default;
    ~Texture2D() override;

    // Uploads an image (RGBA8888); the premultiplied flag follows the image.
    [[nodiscard]] bool initWithImage(Image* image);
    // Uploads tightly packed pixels of `format`; `dataLen` must cover
    // pixelsWide * pixelsHigh pixels. `data` may be null for an empty texture.
    [[nodiscard]] bool initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide, int pixelsHigh,
                      const Size& contentSize);
    // Replaces the rectangle (x, y, width, height) in pixels, rows top to
    // bottom as in the image, in the texture's own format. False when the
    // rectangle is not inside the texture.
    bool updateWithData(const void* data, int x, int y, int width, int height);

    unsigned int getName() const { return _name; }
    int getPixelsWide() const { return _pixelsWide; }
    int getPixelsHigh() const { return _pixelsHigh; }
    const Size& getContentSize() const { return _contentSize; }
    Size getContentSizeInPixels() const { return Size(float(_pixelsWide), float(_pixelsHigh)); }
    PixelFormat getPixelFormat() const { return _format; }
    bool hasPremultipliedAlpha() const { return _premultiplied; }
    void setPremultipliedAlpha(bool on) { _premultiplied = on; }
    // Largest texture coordinates (1: any size is stored as it is).
    float getMaxS() const { return 1.f; }
    float getMaxT() const { return 1.f; }

    // Linear filtering (antialias) or nearest (alias).
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntialiased() const { return _antialiased; }
    // GL enums: min and mag filters, wrap S and T.
    void setTexParameters(unsigned int minFilter, unsigned int magFilter, unsigned int wrapS, unsigned int wrapT);

    // The file it came from (set by the texture cache), or "".
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& p) { _path = p; }

    std::string getDescription() const;

private:
    void releaseGLTexture();

    unsigned int _name = 0;
    uint32_t _contextId = 0;
    int _pixelsWide = 0, _pixelsHigh = 0;
    Size _contentSize;
    PixelFormat _format = PixelFormat::NONE;
    bool _premultiplied = false;
    bool _antialiased = true;
    std::string _path;
};

} // namespace eng
