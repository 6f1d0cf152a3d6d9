/*
 * Brings up OpenGL ES 2 through EGL with nothing on screen, and falls back to a backend that draws
 * nothing when that fails. createDefault() asks OffscreenGLBackend::create(), which takes the
 * shared display, picks a config, makes a context and a 1 x 1 surface to learn its limits, then
 * resizes to the wanted size. setCurrent() records one backend in g_current, which the static
 * queries read. present() is called once a frame and keeps the driver's queue short with fences.
 * Display and sync functions are shared by the process; surface, fences and counters belong to
 * each backend.
 */
#include "engine/render/RenderBackend.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/base/Log.h"

namespace eng {
namespace {

// Not owned: setCurrent() stores the caller's pointer, and ~RenderBackend() clears it when that
// backend goes.
RenderBackend* g_current = nullptr;
// Starts at 1 because 0 means no context.
std::atomic<uint32_t> g_nextContextId{1};

// One EGL display for the process: eglTerminate would tear down every
// context on it, so it is initialised once and left alive.
std::mutex g_displayMutex;
EGLDisplay g_display = EGL_NO_DISPLAY;
// Set by a failed attempt too, so later calls return EGL_NO_DISPLAY at once instead of trying
// again.
bool g_displayTried = false;

// Filled in by create() when the display offers EGL_KHR_fence_sync. They are called only once
// _fenceSync is set, which needs all three.
PFNEGLCREATESYNCKHRPROC g_createSync = nullptr;
PFNEGLDESTROYSYNCKHRPROC g_destroySync = nullptr;
PFNEGLCLIENTWAITSYNCKHRPROC g_clientWaitSync = nullptr;

// Looks for a whole word in a space-separated list. A plain strstr would find "EGL_KHR_fence"
// inside "EGL_KHR_fence_sync"; here the character after the match is '_', so the search moves on.
// A null list counts as empty.
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    }
    return false;
}

EGLDisplay sharedDisplay() {
    std::lock_guard<std::mutex> lock(g_displayMutex);
    if (g_displayTried) return g_display;
    g_displayTried = true;
    // No GPU here: ask Mesa for its software rasteriser unless told otherwise.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    EGLDisplay d = EGL_NO_DISPLAY;
    // Asked without a display, EGL lists its client extensions, or gives null where it has no such
    // list; hasExtension() takes both.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExt, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    EGLint major = 0, minor = 0;
    if (d != EGL_NO_DISPLAY && !eglInitialize(d, &major, &minor)) d = EGL_NO_DISPLAY;
    // Also reached when the surfaceless display exists but does not initialise, so the default
    // display gets its turn in both cases.
    if (d == EGL_NO_DISPLAY) {
        d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (d != EGL_NO_DISPLAY && !eglInitialize(d, &major, &minor)) {
            logPrint(LOG_WARN, "Render", "eglInitialize failed: 0x%x", eglGetError());
            d = EGL_NO_DISPLAY;
        }
    }
    g_display = d;
    return d;
}

} // namespace

RenderBackend::~RenderBackend() {
    if (g_current == this) g_current = nullptr;
}

uint32_t RenderBackend::nextContextId() { return g_nextContextId.fetch_add(1); }

bool RenderBackend::readPixels(int x, int y, int width, int height, uint8_t* out) {
    if (!hasGL() || !out || width <= 0 || height <= 0) return false;
    if (x < 0 || y < 0 || x + width > getWidth() || y + height > getHeight()) return false;
    bindDefaultFramebuffer();
    // Packs rows without padding, so `out` needs width * height * 4 bytes. With an alignment of 8,
    // a 5 pixel row of 20 bytes would take 24.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out);
    return glGetError() == GL_NO_ERROR;
}

RenderBackend* RenderBackend::getCurrent() { return g_current; }

// With null only the pointer changes; the EGL context bound to this thread stays bound.
void RenderBackend::setCurrent(RenderBackend* backend) {
    g_current = backend;
    if (backend) backend->makeCurrent();
}

bool RenderBackend::isGLCurrent() { return g_current && g_current->hasGL(); }

// Owners of GL objects compare this with the id they stored, to tell whether their names belong to
// the current context.
uint32_t RenderBackend::getCurrentContextId() { return isGLCurrent() ? g_current->getContextId() : 0; }

std::unique_ptr<RenderBackend> RenderBackend::createDefault(int width, int height, std::string* sizeError) {
    std::string tooLarge;
    if (auto gl = OffscreenGLBackend::create(width, height, &tooLarge)) return gl;
    // Only the limit check in create() fills `tooLarge`. Every other failure leaves it empty and
    // goes on to the null backend.
    if (!tooLarge.empty() && sizeError) {
        *sizeError = tooLarge;
        return nullptr;
    }
    logPrint(LOG_WARN, "Render", "no GL context available, drawing nothing (null backend)");
    return std::make_unique<NullRenderBackend>(width, height);
}

bool NullRenderBackend::resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    _width = width;
    _height = height;
    return true;
}

// --- offscreen EGL ---------------------------------------------------------------

std::unique_ptr<OffscreenGLBackend> OffscreenGLBackend::create(int width, int height, std::string* sizeError) {
    if (width <= 0 || height <= 0) {
        logPrint(LOG_WARN, "Render", "offscreen surface needs a positive size, got %d x %d", width, height);
        return nullptr;
    }
    EGLDisplay display = sharedDisplay();
    if (display == EGL_NO_DISPLAY) {
        logPrint(LOG_WARN, "Render", "no EGL display");
        return nullptr;
    }
    // The bound API decides what kind of context eglCreateContext makes. It is kept per thread, so
    // it is set on each create().
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        logPrint(LOG_WARN, "Render", "eglBindAPI(GLES) failed: 0x%x", eglGetError());
        return nullptr;
    }
    // From here an early return destroys `b`, and its destructor frees what has been stored in it
    // so far.
    std::unique_ptr<OffscreenGLBackend> b(new OffscreenGLBackend());
    b->_display = display;

    const EGLint pbufferAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                     EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                     EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well.
    if (eglChooseConfig(display, pbufferAttribs, &config, 1, &count) && count > 0) {
        b->_usePbuffer = true;
    } else {
        // No pbuffer: a surfaceless context drawing into our own framebuffer object.
        const char* ext = eglQueryString(display, EGL_EXTENSIONS);
        if (!hasExtension(ext, "EGL_KHR_surfaceless_context")) {
            logPrint(LOG_WARN, "Render", "neither a pbuffer config nor surfaceless contexts are offered");
            return nullptr;
        }
        // No colour or depth sizes are asked for: the framebuffer object brings storage of its
        // own.
        const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
        if (!(eglChooseConfig(display, anyAttribs, &config, 1, &count) && count > 0)) {
            if (!hasExtension(ext, "EGL_KHR_no_config_context") && !hasExtension(ext, "EGL_MESA_configless_context")) {
                logPrint(LOG_WARN, "Render", "no GLES2 config");
                return nullptr;
            }
            config = nullptr;  // EGL_NO_CONFIG_KHR
        }
        b->_usePbuffer = false;
    }
    b->_config = config;
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // Shares with no other context, so textures and programs of one backend do not exist in
    // another.
    EGLContext context = eglCreateContext(display, static_cast<EGLConfig>(config), EGL_NO_CONTEXT, contextAttribs);
    if (context == EGL_NO_CONTEXT) {
        logPrint(LOG_WARN, "Render", "eglCreateContext failed: 0x%x", eglGetError());
        return nullptr;
    }
    // Stored before the next step that can fail, since the destructor cleans up only when _context
    // is set.
    b->_context = context;
    if (hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_fence_sync")) {
        g_createSync = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        g_destroySync = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        g_clientWaitSync = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        b->_fenceSync = g_createSync && g_destroySync && g_clientWaitSync;
    }
    // A small surface first: what the context can draw is known only once it is current.
    if (!b->createSurface(1, 1)) return nullptr;
    GLint viewportMax[2] = {0, 0}, renderbufferMax = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewportMax);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferMax);
    // With viewport limits of 16384 x 8192 and a renderbuffer limit of 10000, the largest surface
    // is 10000 x 8192.
    b->_maxWidth = std::min(viewportMax[0], renderbufferMax);
    b->_maxHeight = std::min(viewportMax[1], renderbufferMax);
    // Checked here although resize() checks too, because resize() only logs the reason and cannot
    // hand it to `sizeError`.
    if (width > b->_maxWidth || height > b->_maxHeight) {
        std::string why = b->sizeProblem(width, height);
        logPrint(LOG_WARN, "Render", "%s", why.c_str());
        if (sizeError) *sizeError = why;
        return nullptr;
    }
    // Replaces the 1 x 1 surface, or keeps it when 1 x 1 was asked for. The new context is then
    // bound to this thread, though g_current is unchanged.
    if (!b->resize(width, height)) return nullptr;
    b->_contextId = nextContextId();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    b->_rendererString = renderer ? renderer : "";
    return b;
}

// Expects the old surface to be gone already: the handles are overwritten without being freed. The
// size fields change only on success.
bool OffscreenGLBackend::createSurface(int width, int height) {
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    EGLContext context = static_cast<EGLContext>(_context);
    if (_usePbuffer) {
        const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        EGLSurface s = eglCreatePbufferSurface(display, static_cast<EGLConfig>(_config), attribs);
        if (s == EGL_NO_SURFACE) {
            logPrint(LOG_WARN, "Render", "eglCreatePbufferSurface %d x %d failed: 0x%x", width, height, eglGetError());
            return false;
        }
        // Kept before eglMakeCurrent so that the surface is still destroyed if that call fails.
        _surface = s;
        if (!eglMakeCurrent(display, s, s, context)) {
            logPrint(LOG_WARN, "Render", "eglMakeCurrent failed: 0x%x", eglGetError());
            return false;
        }
    } else {
        if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
            logPrint(LOG_WARN, "Render", "eglMakeCurrent (surfaceless) failed: 0x%x", eglGetError());
            return false;
        }
        glGenFramebuffers(1, &_fbo);
        glGenRenderbuffers(1, &_colorRb);
        glGenRenderbuffers(1, &_depthRb);
        glBindRenderbuffer(GL_RENDERBUFFER, _colorRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, _depthRb);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorRb);
        // ES 2 has no combined attachment point, so the one packed renderbuffer is attached twice,
        // for depth and for stencil.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthRb);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthRb);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            logPrint(LOG_WARN, "Render", "offscreen framebuffer incomplete");
            return false;
        }
    }
    _width = width;
    _height = height;
    // GL sets the viewport by itself only when a context is first made current, so each later
    // surface needs this call.
    glViewport(0, 0, width, height);
    return true;
}

// The context must be current: the GL deletes act on whichever context is bound, and so does the
// flush in waitOldestFrame(). In pbuffer mode no context is current afterwards.
void OffscreenGLBackend::destroySurface() {
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    finishFrames();
    if (_fbo) {
        glDeleteFramebuffers(1, &_fbo);
        glDeleteRenderbuffers(1, &_colorRb);
        glDeleteRenderbuffers(1, &_depthRb);
        _fbo = _colorRb = _depthRb = 0;
    }
    if (_surface) {
        // EGL puts off destroying a surface that is still current, so it is unbound first.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(display, static_cast<EGLSurface>(_surface));
        _surface = nullptr;
    }
}

OffscreenGLBackend::~OffscreenGLBackend() {
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    // Null when create() gave up before it had a context; then there is nothing to free.
    if (_context) {
        makeCurrent();
        destroySurface();
        // In framebuffer object mode destroySurface() leaves the context bound, and a bound
        // context would only be marked for destruction.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(_context));
    }
}

bool OffscreenGLBackend::makeCurrent() {
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    EGLSurface s = static_cast<EGLSurface>(_surface);
    if (!_usePbuffer) s = EGL_NO_SURFACE;
    return eglMakeCurrent(display, s, s, static_cast<EGLContext>(_context)) == EGL_TRUE;
}

std::string OffscreenGLBackend::sizeProblem(int width, int height) const {
    return "a " + std::to_string(width) + " x " + std::to_string(height) +
           " surface is past what this GL context draws (" + std::to_string(_maxWidth) + " x " +
           std::to_string(_maxHeight) + " at most)";
}

bool OffscreenGLBackend::resize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (width > _maxWidth || height > _maxHeight) {
        logPrint(LOG_WARN, "Render", "%s; kept at %d x %d", sizeProblem(width, height).c_str(), _width, _height);
        return false;
    }
    // The same size keeps the surface and its contents.
    if (width == _width && height == _height) return true;
    // Another backend's context may be bound here, and the deletes in destroySurface() would hit
    // its objects.
    makeCurrent();
    destroySurface();
    return createSurface(width, height);
}

// In pbuffer mode _fbo stays 0, which GL takes as the surface itself. This backend's context must
// be current.
void OffscreenGLBackend::bindDefaultFramebuffer() { glBindFramebuffer(GL_FRAMEBUFFER, _fbo); }

// Nothing offscreen waits for a frame the way a swap does on a window, and a
// software rasteriser with threads (llvmpipe) queues each frame's commands,
// bins and buffer copies for its workers and takes the next one at once: left
// alone it runs dozens of frames ahead and holds them all (over a GB). So the
// frames are fenced and waited for. Not one by one: each flush makes llvmpipe
// load and store every tile of the surface again, which costs a third more
// time than drawing a group of frames in one go.
void OffscreenGLBackend::present() {
    // With 8 frames to a fence, calls 1 to 7 return here and the 8th closes the group. Calls 8 and
    // 16 add fences without waiting; call 24 finds two and first waits for frames 1 to 8.
    if (++_framesSinceFence < kFramesPerFence) return;
    _framesSinceFence = 0;
    if (!_fenceSync) {
        glFinish();
        return;
    }
    // Makes room before the new fence is stored, as _frameFences has just kFencesInFlight places.
    if (_fenceCount == kFencesInFlight) waitOldestFrame();
    EGLSyncKHR fence = g_createSync(static_cast<EGLDisplay>(_display), EGL_SYNC_FENCE_KHR, nullptr);
    // Without a fence this group cannot be waited for later, so everything queued is finished now.
    if (fence == EGL_NO_SYNC_KHR) {
        finishFrames();
        glFinish();
        return;
    }
    _frameFences[_fenceCount++] = fence;
    // Sends the group and its fence to the driver, so that drawing starts now and not at the next
    // wait.
    glFlush();
}

void OffscreenGLBackend::waitOldestFrame() {
    if (_fenceCount == 0) return;
    EGLDisplay display = static_cast<EGLDisplay>(_display);
    auto fence = static_cast<EGLSyncKHR>(_frameFences[0]);
    // Blocks without a time limit. The flush bit submits the fence if it is still unsent;
    // otherwise the wait might never end.
    g_clientWaitSync(display, fence, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
    g_destroySync(display, fence);
    // Moves the rest down so that index 0 stays the oldest: {A, B} becomes {B, null} with a count
    // of 1.
    for (int i = 1; i < _fenceCount; ++i) _frameFences[i - 1] = _frameFences[i];
    _frameFences[--_fenceCount] = nullptr;
}

// Waits for fenced groups only. Up to 7 frames presented since the last fence are not covered,
// which is why present() adds glFinish() when it falls back.
void OffscreenGLBackend::finishFrames() {
    while (_fenceCount > 0) waitOldestFrame();
}

} // namespace eng
