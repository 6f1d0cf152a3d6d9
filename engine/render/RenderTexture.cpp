/*
 * Draws nodes into a texture through a framebuffer object, then shows it as one quad or reads it
 * back as an image. begin() opens a group on the renderer and end() closes it, but both only queue
 * commands. The target is switched later, when the renderer runs them: onBegin() saves the outer
 * state and binds the target, the commands in between draw, and onEnd() puts the state back. This
 * object must therefore live until the renderer has run, and newImage() sees the drawing only
 * after that.
 */
#include "engine/render/RenderTexture.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <limits>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

namespace eng {

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, bool depthStencil) {
    return createInitialisedBy<RenderTexture>(
        [&](RenderTexture* rt) { return rt->initWithWidthAndHeight(width, height, format, depthStencil); });
}

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    releaseGL();
    if (_texture) _texture->release();
}

void RenderTexture::releaseGL() {
    // Names are deleted only in the context that made them, since the same number may name another
    // object elsewhere. Otherwise they are just forgotten.
    if (_contextId != 0 && RenderBackend::getCurrentContextId() == _contextId) {
        if (_fbo) glDeleteFramebuffers(1, &_fbo);
        if (_depthStencil) glDeleteRenderbuffers(1, &_depthStencil);
    }
    _fbo = _depthStencil = 0;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat format, bool depthStencil) {
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        logPrint(LOG_WARN, "RenderTexture", "bad size %d x %d", width, height);
        return false;
    }
    if (format != PixelFormat::RGBA8888 && format != PixelFormat::RGB888) {
        logPrint(LOG_WARN, "RenderTexture", "only RGBA8888 and RGB888 targets are supported");
        return false;
    }
    // A second init starts afresh: the old framebuffer goes first, then the texture attached to
    // it.
    releaseGL();
    if (_texture) _texture->release();
    _texture = new Texture2D();
    if (!_texture->initWithData(nullptr, 0, format, width, height, Size(float(width), float(height)))) {
        logPrint(LOG_WARN, "RenderTexture", "cannot make the %d x %d texture", width, height);
        return false;
    }
    // Matches the premultiplied blend function that draw() uses.
    _texture->setPremultipliedAlpha(true);
    _width = width;
    _height = height;
    _format = format;
    // One unit is one pixel, with the origin at the bottom left: in a 200 pixel wide target, x =
    // 100 is the middle.
    _projection = Mat4::orthographic(0, float(width), 0, float(height), -1024, 1024);
    // Without GL the init still succeeds and _fbo stays 0, which the later methods check before
    // they touch GL.
    if (RenderBackend::isGLCurrent()) {
        _contextId = RenderBackend::getCurrentContextId();
        GLint previous = 0;
        // The bound framebuffer is put back below, so making a target in the middle of a frame
        // does not redirect the drawing around it.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _texture->getName(), 0);
        if (depthStencil) {
            glGenRenderbuffers(1, &_depthStencil);
            glBindRenderbuffer(GL_RENDERBUFFER, _depthStencil);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencil);
        }
        GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status == GL_FRAMEBUFFER_COMPLETE) {
            // Start transparent.
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 0);
            glClearDepthf(1);
            glClearStencil(0);
            // glClear obeys the write masks, so a mask left closed by earlier drawing would leave
            // old contents in the target.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        // Tested after the binding is restored, so a failure leaves the caller's framebuffer bound
        // too.
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            logPrint(LOG_WARN, "RenderTexture", "framebuffer incomplete (0x%x)", status);
            releaseGL();
            return false;
        }
    }
    setContentSize(Size(float(width), float(height)));
    return true;
}

// A renderer set on this object comes first, then the director's, then the one that is executing
// now.
Renderer* RenderTexture::getRenderer() const {
    if (_renderer) return _renderer;
    if (Renderer* r = Director::getInstance()->getRenderer()) return r;
    return Renderer::getActive();
}

void RenderTexture::begin() {
    _clearOnBegin = false;
    Renderer* r = getRenderer();
    if (!r) {
        logPrint(LOG_WARN, "RenderTexture", "begin without a renderer");
        return;
    }
    // Remembered so that visitNode() and end() use the same renderer. It stays null when begin()
    // finds none, and both then do nothing.
    _beganOn = r;
    _group.init(_globalZOrder);
    // The group gets its queue id when it is added, so this must come before pushGroup().
    r->addCommand(&_group);
    r->pushGroup(_group.getRenderQueueID());
    // Inside the group the begin runs first and the end last, whatever the
    // global z of what is drawn in between.
    _beginCommand.init(-std::numeric_limits<float>::max());
    _beginCommand.func = [this] { onBegin(); };
    r->addCommand(&_beginCommand);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a, 1.f, 0);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a, float depth, int stencil) {
    begin();
    // Set after begin(), which resets it. The flag and the values below are read when onBegin()
    // runs, not now.
    _clearOnBegin = true;
    _clearFlags = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    _clearColor[0] = r;
    _clearColor[1] = g;
    _clearColor[2] = b;
    _clearColor[3] = a;
    _clearDepth = depth;
    _clearStencil = stencil;
}

void RenderTexture::visitNode(Node* node) {
    // Starts from the identity, so the node is placed relative to the target's corner and not to
    // where this object stands in the scene.
    if (node && _beganOn) node->visit(_beganOn, Mat4::IDENTITY, 0);
}

void RenderTexture::end() {
    Renderer* r = _beganOn;
    if (!r) return;
    _endCommand.init(std::numeric_limits<float>::max());
    _endCommand.func = [this] { onEnd(); };
    // Added before popGroup(), or it would land in the outer queue.
    r->addCommand(&_endCommand);
    r->popGroup();
    // A second end() without a begin() then does nothing.
    _beganOn = nullptr;
}

// Queued like any other drawing: the target is cleared when the renderer runs.
void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::onBegin() {
    Renderer* r = Renderer::getActive();
    _savedScissor = r->isScissorEnabled();
    _savedScissorRect = r->getScissorRect();
    // The outer scissor is meant for another target and would cut both the clear and the drawing
    // here.
    r->setScissor(false, Rect());
    r->pushProjection(_projection);
    if (RenderBackend::isGLCurrent() && _fbo) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_savedFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    }
    r->pushViewport(Rect(0, 0, float(_width), float(_height)));
    // Comes after the bind, so that the clear hits this target and not the outer one.
    if (_clearOnBegin && RenderBackend::isGLCurrent() && _fbo) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xFF);
        glClearColor(_clearColor[0], _clearColor[1], _clearColor[2], _clearColor[3]);
        glClearDepthf(_clearDepth);
        glClearStencil(_clearStencil);
        glClear(_clearFlags);
    }
}

void RenderTexture::onEnd() {
    Renderer* r = Renderer::getActive();
    // The same test as in onBegin(), so _savedFbo is used only when it was filled in.
    if (RenderBackend::isGLCurrent() && _fbo) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_savedFbo));
    // Each push in onBegin() has its pop here; without it the outer scene would go on with this
    // target's size.
    r->popViewport();
    r->popProjection();
    r->setScissor(_savedScissor, _savedScissorRect);
}

// The caller owns the image and must release it, as saveToFile() does.
Image* RenderTexture::newImage(bool flipImage) {
    if (_width <= 0 || _height <= 0) return nullptr;
    size_t rowBytes = static_cast<size_t>(_width) * 4;
    // Zeroed, so without a readable target the result is a transparent black image and not null.
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(_height), 0);
    if (RenderBackend::isGLCurrent() && _fbo && RenderBackend::getCurrentContextId() == _contextId) {
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        // The target keeps no alpha, so bytes 3, 7, 11 and so on are set to opaque.
        if (_format == PixelFormat::RGB888)
            for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    }
    if (flipImage) {
        // GL rows run bottom-up; images run top-down.
        std::vector<unsigned char> row(rowBytes);
        // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, and row 2
        // stays.
        for (int y = 0; y < _height / 2; ++y) {
            unsigned char* a = pixels.data() + static_cast<size_t>(y) * rowBytes;
            unsigned char* b = pixels.data() + static_cast<size_t>(_height - 1 - y) * rowBytes;
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }
    auto* img = new Image();
    if (!img->initWithRawData(pixels.data(), pixels.size(), _width, _height, 8, true)) {
        img->release();
        return nullptr;
    }
    return img;
}

bool RenderTexture::saveToFile(const std::string& path, bool isRGB) {
    Image* img = newImage(true);
    if (!img) return false;
    bool ok = img->saveToFile(path, isRGB);
    img->release();
    return ok;
}

void RenderTexture::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!_texture) return;
    uint8_t o = _displayedOpacity;
    // Colour is multiplied by opacity to suit the premultiplied blend: red 200 at opacity 128
    // gives 200 * 128 / 255 = 100.
    Color4B c(static_cast<uint8_t>(_displayedColor.r * o / 255), static_cast<uint8_t>(_displayedColor.g * o / 255),
              static_cast<uint8_t>(_displayedColor.b * o / 255), o);
    // The target's rows are bottom-up, so its first row is the bottom edge.
    setQuad(_quad, Rect(0, 0, float(_width), float(_height)), 0, 1, 1, 0, c);
    // The quad and the command are members because the renderer reads them after draw() has
    // returned.
    _quadCommand.init(_globalZOrder, _texture, _glProgramState, BlendFunc::ALPHA_PREMULTIPLIED, &_quad, 1, transform,
                      flags);
    renderer->addCommand(&_quadCommand);
}

} // namespace eng
