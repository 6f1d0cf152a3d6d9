/*
 * Creates, updates and frees one GL ES 2 texture object, keeping its sizes, format and flags on
 * the CPU side. An image load goes through the raw-data load, which checks its input, drops the
 * old GL object and uploads if a context is current. The GL name is valid only together with the
 * context id stored beside it, so later calls compare that id before touching GL. With no usable
 * name they skip the GL work.
 */
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"

namespace eng {
namespace {

struct GLFormat {
    GLenum format;
    GLenum type;
};

// Leaves *out untouched and returns false for NONE, which is how callers reject a texture that has
// no format yet.
bool glFormatFor(PixelFormat f, GLFormat* out) {
    switch (f) {
        case PixelFormat::RGBA8888: *out = {GL_RGBA, GL_UNSIGNED_BYTE}; return true;
        case PixelFormat::RGB888: *out = {GL_RGB, GL_UNSIGNED_BYTE}; return true;
        case PixelFormat::RGB565: *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
        case PixelFormat::RGBA4444: *out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}; return true;
        case PixelFormat::A8: *out = {GL_ALPHA, GL_UNSIGNED_BYTE}; return true;
        case PixelFormat::I8: *out = {GL_LUMINANCE, GL_UNSIGNED_BYTE}; return true;
        case PixelFormat::AI88: *out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE}; return true;
        case PixelFormat::NONE: break;
    }
    return false;
}

// GL rounds the start of each row up to this alignment, while the rows here are tightly packed. A
// 3-pixel RGB888 row has 9 bytes, so it needs 1; with GL's default of 4 each row would be read 12
// bytes apart and the picture would shear.
void setUnpackAlignment(int rowBytes) {
    if (rowBytes % 8 == 0) glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    else if (rowBytes % 4 == 0) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    else if (rowBytes % 2 == 0) glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    else glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

} // namespace

Texture2D::~Texture2D() { releaseGLTexture(); }

void Texture2D::releaseGLTexture() {
    // A name means something only in the context that made it. Under another context the same
    // number may belong to a different texture, so the name is then just forgotten.
    if (_name && _contextId != 0 && RenderBackend::getCurrentContextId() == _contextId) glDeleteTextures(1, &_name);
    _name = 0;
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || !image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0) {
        logPrint(LOG_WARN, "Texture2D", "cannot make a texture from an empty image");
        return false;
    }
    if (!initWithData(image->getData(), image->getDataLen(), PixelFormat::RGBA8888, image->getWidth(),
                      image->getHeight(), Size(float(image->getWidth()), float(image->getHeight()))))
        return false;
    // Must follow initWithData, which resets the flag to false.
    _premultiplied = image->hasPremultipliedAlpha();
    return true;
}

bool Texture2D::initWithData(const void* data, size_t dataLen, PixelFormat format, int pw, int ph,
                             const Size& contentSize) {
    GLFormat gf{};
    if (pw <= 0 || ph <= 0 || !glFormatFor(format, &gf)) {
        logPrint(LOG_WARN, "Texture2D", "bad texture size or format (%d x %d)", pw, ph);
        return false;
    }
    // Each factor is widened before multiplying, so the product is not computed in int. 1024 x
    // 1024 in RGBA8888 needs 4194304 bytes.
    size_t need = static_cast<size_t>(pw) * static_cast<size_t>(ph) * static_cast<size_t>(bytesPerPixel(format));
    if (data && dataLen < need) {
        logPrint(LOG_WARN, "Texture2D", "%zu bytes for a %d x %d texture needing %zu", dataLen, pw, ph, need);
        return false;
    }
    // Released only after the checks have passed, so a call rejected above leaves the previous
    // texture as it was.
    releaseGLTexture();
    _pixelsWide = pw;
    _pixelsHigh = ph;
    _contentSize = contentSize;
    _format = format;
    _premultiplied = false;
    if (RenderBackend::isGLCurrent()) {
        _contextId = RenderBackend::getCurrentContextId();
        glGenTextures(1, &_name);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _name);
        setUnpackAlignment(pw * bytesPerPixel(format));
        // Only level 0 is uploaded, so the min filter must not use mipmaps; GL's default does, and
        // the texture would count as incomplete. Clamping is likewise what ES 2 requires for sizes
        // that are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, _antialiased ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, _antialiased ? GL_LINEAR : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gf.format), pw, ph, 0, gf.format, gf.type, data);
        GLenum e = glGetError();
        if (e != GL_NO_ERROR) {
            logPrint(LOG_WARN, "Texture2D", "upload of %d x %d failed: GL error 0x%x", pw, ph, e);
            // Leaves no GL object behind, but the size and format fields already hold the new
            // values.
            releaseGLTexture();
            return false;
        }
    }
    return true;
}

// The far edges are inclusive: in a texture 256 wide, x = 200 fits with width 56 but not 57. No
// length is passed, so the caller must supply width * height packed pixels.
bool Texture2D::updateWithData(const void* data, int x, int y, int width, int height) {
    if (!data || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > _pixelsWide ||
        y + height > _pixelsHigh) {
        logPrint(LOG_WARN, "Texture2D", "sub-rectangle (%d, %d, %d, %d) outside a %d x %d texture", x, y, width,
                 height, _pixelsWide, _pixelsHigh);
        return false;
    }
    GLFormat gf{};
    if (!glFormatFor(_format, &gf)) return false;
    if (_name && RenderBackend::getCurrentContextId() == _contextId) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _name);
        setUnpackAlignment(width * bytesPerPixel(_format));
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, gf.format, gf.type, data);
        return glGetError() == GL_NO_ERROR;
    }
    return true;
}

// Applies to the existing GL object only and does not change _antialiased, so custom values are
// lost when initWithData makes a new one.
void Texture2D::setTexParameters(unsigned int minFilter, unsigned int magFilter, unsigned int wrapS,
                                 unsigned int wrapT) {
    if (!_name || RenderBackend::getCurrentContextId() != _contextId) return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapT));
}

void Texture2D::setAntiAliasTexParameters() {
    // Stored even when there is no GL texture yet, because initWithData picks its filters from
    // this flag.
    _antialiased = true;
    setTexParameters(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
}

void Texture2D::setAliasTexParameters() {
    _antialiased = false;
    setTexParameters(GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
}

std::string Texture2D::getDescription() const {
    char buf[160];
    std::snprintf(buf, sizeof(buf), "<Texture2D | Name = %u | Dimensions = %d x %d>", _name, _pixelsWide,
                  _pixelsHigh);
    return buf;
}

} // namespace eng
