#pragma once
// The window of the window mode (SDL2, used by nothing but this file's
// source): shows the frames the offscreen renderer draws, letterboxed into a
// resizable window, and turns the window's mouse and keys into the game's
// fingers and device keys (see WindowInput.h):
//   left button          one finger
//   Ctrl (held)          a second finger, the first one's mirror image about the centre
//   Escape, Backspace    BACK
//   F1, M                MENU
// Everything runs on the main thread: events are read between frames.
#include <cstdint>
#include <memory>
#include <string>

namespace host {

class Window {
public:
    // Opens a window for frames of frameWidth x frameHeight pixels, at that
    // size or, on a smaller screen, scaled down to fit it. Null, with the
    // reason in `error`, when there is no display to open it on.
    static std::unique_ptr<Window> open(const std::string& title, int frameWidth, int frameHeight,
                                        std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Reads the window's waiting events and hands the mouse and keys to the
    // game. False once the window has been closed.
    bool pumpEvents();
    // Shows a frame: width x height RGBA pixels, rows bottom-up as GL reads
    // them. The window keeps it and shows it again when it is resized or
    // uncovered.
    void show(const uint8_t* rgba, int width, int height);

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

} // namespace host
