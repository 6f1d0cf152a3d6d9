#pragma once
// The host's drawing surface: an offscreen GL renderer, or none.
#include <memory>
#include <string>

namespace host {

class Graphics {
public:
    virtual ~Graphics() = default;
    // With useGL the offscreen GL renderer is made and handed to the director;
    // when GL cannot start, or without useGL, nothing is drawn.
    static std::unique_ptr<Graphics> create(bool useGL);
    // Writes the last drawn frame as a PNG; false when nothing can be drawn.
    virtual bool screenshot(const std::string& path) = 0;
};

} // namespace host
