#include "HostWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "WindowInput.h"
#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/events/TouchInput.h"

namespace host {
namespace {
using KeyCode = eng::EventKeyboard::KeyCode;

// The device key a window key stands for; false for any other key.
bool deviceKey(SDL_Keycode sym, KeyCode* code) {
    switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK: *code = KeyCode::KEY_BACK; return true;
    case SDLK_F1:
    case SDLK_m:
    case SDLK_MENU: *code = KeyCode::KEY_MENU; return true;
    default: return false;
    }
}
// True when SDL came up on a driver that shows nothing (it falls back to one
// when no display answers) and nobody asked for it by SDL_VIDEODRIVER.
bool fellBackToNoDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || !std::strstr(asked, driver);
}
} // namespace

struct Window::Impl {
    SDL_Window* window = nullptr;
    int frameWidth = 0, frameHeight = 0;
    SDL_Surface* frame = nullptr;  // the last frame shown, in the window surface's format
    WindowInput input;
    // Device keys pressed in this window: a key let go here that went down
    // elsewhere is not a press of ours (the game acts on the release).
    std::set<KeyCode> keysDown;
    bool closed = false;
    bool surfaceWarned = false;

    ~Impl() {
        if (frame) SDL_FreeSurface(frame);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void updateLetterbox() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        input.setLetterbox(Letterbox::fit(frameWidth, frameHeight, w, h));
    }

    SDL_Surface* windowSurface() {
        SDL_Surface* s = SDL_GetWindowSurface(window);
        if (!s && !surfaceWarned) {
            surfaceWarned = true;
            eng::logPrint(eng::LOG_WARN, "host", "the window has no surface to show frames on: %s", SDL_GetError());
        }
        return s;
    }

    void present() {
        SDL_Surface* to = windowSurface();
        if (!to) return;
        SDL_FillRect(to, nullptr, SDL_MapRGB(to->format, 0, 0, 0));
        const Letterbox box = frame ? Letterbox::fit(frame->w, frame->h, to->w, to->h) : Letterbox{};
        if (!box.empty()) {
            SDL_Rect place{box.x, box.y, box.width, box.height};
            if (box.width == frame->w && box.height == frame->h) SDL_BlitSurface(frame, nullptr, to, &place);
            else if (SDL_SoftStretchLinear(frame, nullptr, to, &place) != 0) SDL_BlitScaled(frame, nullptr, to, &place);
        }
        SDL_UpdateWindowSurface(window);
    }

    void show(const uint8_t* rgba, int width, int height) {
        SDL_Surface* to = windowSurface();
        if (!to || !rgba || width <= 0 || height <= 0) return;
        const Uint32 format = to->format->format;
        if (!frame || frame->w != width || frame->h != height || frame->format->format != format) {
            if (frame) SDL_FreeSurface(frame);
            frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format);
            if (!frame) {
                eng::logPrint(eng::LOG_WARN, "host", "no %d x %d picture for the window: %s", width, height,
                              SDL_GetError());
                return;
            }
            // The frame covers what it is drawn on: its alpha is no part of the picture.
            SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        }
        // GL's rows run bottom-up, the window's top-down.
        const int pitch = width * 4;
        auto* out = static_cast<uint8_t*>(frame->pixels);
        for (int row = 0; row < height; ++row)
            SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_RGBA32, rgba + size_t(height - 1 - row) * pitch, pitch, format,
                              out + size_t(row) * frame->pitch, frame->pitch);
        present();
    }

    void key(SDL_Keycode sym, bool down) {
        if (sym == SDLK_LCTRL || sym == SDLK_RCTRL) {
            input.setMirrorHeld(down);
            return;
        }
        KeyCode code;
        if (!deviceKey(sym, &code)) return;
        if (down) {
            keysDown.insert(code);
            eng::TouchInput::keyPressed(code);
        } else if (keysDown.erase(code)) {
            eng::TouchInput::keyReleased(code);
        }
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: closed = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: closed = true; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                updateLetterbox();
                present();
                break;
            case SDL_WINDOWEVENT_EXPOSED: present(); break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                // Whatever was held down when the window lost the keys and mouse
                // will never be let go here: nothing stays pressed in the game.
                input.cancel();
                keysDown.clear();
                break;
            default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            updateLetterbox();
            input.setMirrorHeld((SDL_GetModState() & KMOD_CTRL) != 0);
            input.pointerDown(float(e.button.x), float(e.button.y));
            break;
        case SDL_MOUSEMOTION:
            updateLetterbox();
            input.pointerMoved(float(e.motion.x), float(e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            updateLetterbox();
            input.pointerUp(float(e.button.x), float(e.button.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
            break;
        default: break;
        }
    }
};

Window::Window(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

Window::~Window() = default;

std::unique_ptr<Window> Window::open(const std::string& title, int frameWidth, int frameHeight, std::string* error) {
    // The window's surface is the display's own pixel buffer, not a texture of a
    // GL renderer: a GL context of SDL's would be current on this thread in
    // place of the engine's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        SDL_Quit();  // and lets go of the hint
        return nullptr;
    }
    if (fellBackToNoDisplay()) {
        SDL_Quit();
        *error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY reaches one)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();  // from here on it shuts SDL down again
    impl->frameWidth = frameWidth;
    impl->frameHeight = frameHeight;
    int width = frameWidth, height = frameHeight;
    SDL_Rect screen;
    if (SDL_GetDisplayUsableBounds(0, &screen) == 0 && (width > screen.w || height > screen.h)) {
        const Letterbox fitted = Letterbox::fit(frameWidth, frameHeight, screen.w, screen.h);
        if (!fitted.empty()) {
            width = fitted.width;
            height = fitted.height;
        }
    }
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_RESIZABLE);
    if (!impl->window) {
        *error = std::string("the window could not be opened (") + SDL_GetError() + ")";
        return nullptr;
    }
    impl->updateLetterbox();
    impl->present();
    return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::pumpEvents() {
    SDL_Event e;
    while (!_impl->closed && SDL_PollEvent(&e)) _impl->handle(e);
    return !_impl->closed;
}

void Window::show(const uint8_t* rgba, int width, int height) { _impl->show(rgba, width, height); }

} // namespace host
