#pragma once
// The host's drawing surface: an offscreen GL renderer, or none.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Graphics {
public:
    virtual ~Graphics() = default;
    // With useGL the offscreen GL renderer is made and handed to the director;
    // when GL cannot start, or without useGL, nothing is drawn. Null, with the
    // reason in `error`, when the director's frame size is past what GL draws.
    static std::unique_ptr<Graphics> create(bool useGL, std::string* error);
    // Writes the last drawn frame as a PNG, whole or not at all; false when
    // nothing can be drawn or the file cannot be written.
    virtual bool screenshot(const std::string& path) = 0;
    // The last drawn frame as RGBA pixels, rows bottom-up as GL reads them;
    // false when nothing is drawn.
    [[nodiscard]] virtual bool readFrame(std::vector<uint8_t>* rgba, int* width, int* height) = 0;
    // True when frames are drawn (a GL context runs).
    virtual bool drawsFrames() const = 0;
    // True when GL could not draw the last frame (it ran out of memory).
    virtual bool lastFrameFailed() const { return false; }
};

} // namespace host
