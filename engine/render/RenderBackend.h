#pragma once
// The seam between the renderer and whatever owns the GL context and the
// surface frames are drawn to.
//
// Two backends exist today:
//  - OffscreenGLBackend: OpenGL ES 2 through EGL on Mesa's surfaceless platform
//    (software rasteriser, no X server, no GPU). The default framebuffer is a
//    pbuffer, or a framebuffer object when no pbuffer config is offered.
//  - NullRenderBackend: no GL at all. Textures and programs keep their sizes
//    and names but issue no GL calls, and the renderer still sorts and counts
//    its batches, so scenes run headless.
// A window backend can come later behind the same interface.
//
// Exactly one backend is "current" per process; GL objects (textures,
// programs, buffers) belong to the context of the backend that was current
// when they were made and are only deleted while that context is current.
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class RenderBackend {
public:
    virtual ~RenderBackend();

    virtual const char* getName() const = 0;
    // True when GL calls reach a real context.
    virtual bool hasGL() const = 0;
    // Makes this backend's context current on the calling thread.
    virtual bool makeCurrent() = 0;

    // Size of the default framebuffer in pixels.
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // Recreates the default framebuffer at a new size (contents are lost).
    // False, keeping the old one, for a size the backend cannot draw.
    virtual bool resize(int width, int height) = 0;

    // The GL framebuffer name frames are drawn to (0 for a pbuffer or window).
    virtual unsigned int getDefaultFramebuffer() const = 0;
    virtual void bindDefaultFramebuffer() = 0;
    // Ends a frame: shows it (swap for a window) and keeps the driver from
    // running ahead of the frames it has queued (offscreen).
    virtual void present() {}

    // Reads RGBA8888 pixels of the default framebuffer, rows bottom-up as GL
    // gives them. False without GL or when the rectangle is outside.
    [[nodiscard]] virtual bool readPixels(int x, int y, int width, int height, uint8_t* out);

    // A number that identifies this backend's GL context (0 for none).
    uint32_t getContextId() const { return _contextId; }

    // --- the process's current backend -----------------------------------
    static RenderBackend* getCurrent();
    // Makes `backend` current (and its context current on this thread).
    // The caller keeps ownership; null leaves no backend current.
    static void setCurrent(RenderBackend* backend);
    // True when the current backend has a live GL context.
    static bool isGLCurrent();
    // The context id of the current backend, 0 when none or no GL.
    static uint32_t getCurrentContextId();

    // The offscreen GL backend, or the null backend (with a log line) when GL
    // cannot be brought up. The result is not made current. A size past the
    // GL context's limits gives null, with the reason in `sizeError` when given
    // (without it, the null backend).
    static std::unique_ptr<RenderBackend> createDefault(int width, int height, std::string* sizeError = nullptr);

protected:
    uint32_t _contextId = 0;
    static uint32_t nextContextId();
};

class NullRenderBackend : public RenderBackend {
public:
    NullRenderBackend(int width, int height) : _width(width), _height(height) {}
    const char* getName() const override { return "null"; }
    bool hasGL() const override { return false; }
    bool makeCurrent() override { return true; }
    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }
    bool resize(int width, int height) override;
    unsigned int getDefaultFramebuffer() const override { return 0; }
    void bindDefaultFramebuffer() override {}

private:
    int _width, _height;
};

class OffscreenGLBackend : public RenderBackend {
public:
    // Null (with a log line saying why) when EGL or GLES2 is unavailable, or
    // when the size is past what the context can draw (the reason then also in
    // `sizeError`, when given).
    static std::unique_ptr<OffscreenGLBackend> create(int width, int height, std::string* sizeError = nullptr);
    ~OffscreenGLBackend() override;

    const char* getName() const override { return "egl-offscreen"; }
    bool hasGL() const override { return true; }
    bool makeCurrent() override;
    int getWidth() const override { return _width; }
    int getHeight() const override { return _height; }
    bool resize(int width, int height) override;
    unsigned int getDefaultFramebuffer() const override { return _fbo; }
    void bindDefaultFramebuffer() override;
    // "pbuffer" or "fbo".
    const char* getSurfaceKind() const { return _fbo ? "fbo" : "pbuffer"; }
    // Frames go to the driver in groups: every kFramesPerFence-th present()
    // fences the group and starts drawing it, then waits until no more than
    // kFencesInFlight groups are queued in the driver.
    static constexpr int kFramesPerFence = 8;
    static constexpr int kFencesInFlight = 2;
    void present() override;
    // Groups of frames presented and not yet known to be drawn.
    int getFencesInFlight() const { return _fenceCount; }
    // The largest surface the context draws: the smaller of its viewport and
    // renderbuffer limits, in each direction.
    int getMaxWidth() const { return _maxWidth; }
    int getMaxHeight() const { return _maxHeight; }
    // GL_RENDERER of the context, e.g. "llvmpipe (...)".
    const std::string& getRendererString() const { return _rendererString; }

private:
    OffscreenGLBackend() = default;
    bool createSurface(int width, int height);
    void destroySurface();
    std::string sizeProblem(int width, int height) const;
    void waitOldestFrame();
    void finishFrames();

    void* _display = nullptr;
    void* _config = nullptr;
    void* _context = nullptr;
    void* _surface = nullptr;
    bool _usePbuffer = true;
    unsigned int _fbo = 0, _colorRb = 0, _depthRb = 0;
    void* _frameFences[kFencesInFlight] = {};  // EGLSyncKHR of presented groups, oldest first
    int _fenceCount = 0;
    int _framesSinceFence = 0;
    bool _fenceSync = false;      // EGL_KHR_fence_sync offered
    int _width = 0, _height = 0;
    int _maxWidth = 0, _maxHeight = 0;
    std::string _rendererString;
};

} // namespace eng
