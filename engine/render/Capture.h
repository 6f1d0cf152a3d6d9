#pragma once
// Screen and node capture.
//
// The drawing offset: a static point that parallax layers add to their
// children's drawing positions. It is (0, 0) except while captureNode draws,
// when it is minus the position the captured node is given, so that
// parallax layers land in the picture where they are on screen.
#include <string>

#include "engine/math/Math.h"

namespace eng {

class Image;
class Node;
class Renderer;

class Capture {
public:
    static const Vec2& getDrawingOffset();
    static void setDrawingOffset(const Vec2& offset);

    // Renders `node` off screen and returns the picture (upright, RGBA8888,
    // premultiplied; the caller owns one reference), or null.
    //  - rect: the area in design units; an empty rectangle (width 0) means
    //    the director's visible area;
    //  - frameSize: render at device pixels (the rectangle and the node's
    //    scales multiplied by the director's scale factors) instead of one
    //    pixel per design unit.
    // For the drawing the node gets anchor (0, 0) and the position minus the
    // rectangle's origin (scaled with frameSize); its scale, position and
    // anchor are restored afterwards. The drawing offset is set to minus that
    // position during the drawing and reset to (0, 0) after. The drawing runs
    // at once on a renderer of its own, so a frame's queue is not disturbed.
    static Image* captureNode(Node* node, const Rect& rect, bool frameSize);
    // The position the node is given (read during the drawing by callers that
    // keep their own capture state).
    static const Vec2& getCapturePosition();
    static bool isCapturing();

    // The backend's default framebuffer as it stands (the last frame drawn),
    // upright; null without GL.
    static Image* captureScreenImage();
    // Writes captureScreenImage() as PNG or JPEG (by extension).
    static bool saveScreenToFile(const std::string& path);

    // The renderer captures draw with (made on first use).
    static Renderer* getCaptureRenderer();
    // Drops the capture renderer (before its GL context goes away).
    static void destroyCaptureRenderer();
    // No capture renderer, no drawing offset, no capture in progress.
    static void reset();
};

} // namespace eng
