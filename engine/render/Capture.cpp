/*
 * Turns a node, or the frame last drawn, into an Image that the caller owns. A node capture moves
 * the node so the wanted area starts at the target's corner, queues its drawing on a private
 * renderer, runs that queue at once and puts the node back. The offset, position and in-progress
 * flag are file-level state that drawing code can read while the capture runs. A screen capture
 * reads the framebuffer back instead, and saving to a file builds on it.
 */
#include "engine/render/Capture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace eng {
namespace {
Vec2 g_drawingOffset;
Vec2 g_capturePosition;
bool g_capturing = false;
std::unique_ptr<Renderer> g_captureRenderer;
} // namespace

const Vec2& Capture::getDrawingOffset() { return g_drawingOffset; }
void Capture::setDrawingOffset(const Vec2& offset) { g_drawingOffset = offset; }
const Vec2& Capture::getCapturePosition() { return g_capturePosition; }
bool Capture::isCapturing() { return g_capturing; }

// Made on first use; after destroyCaptureRenderer() or reset() the next capture simply builds a
// new one.
Renderer* Capture::getCaptureRenderer() {
    if (!g_captureRenderer) {
        g_captureRenderer = std::make_unique<Renderer>();
        // Captures draw into their own target only.
        g_captureRenderer->setAutoClear(false);
    }
    return g_captureRenderer.get();
}

void Capture::destroyCaptureRenderer() { g_captureRenderer.reset(); }

void Capture::reset() {
    g_captureRenderer.reset();
    g_drawingOffset = Vec2(0, 0);
    g_capturePosition = Vec2(0, 0);
    g_capturing = false;
}

Image* Capture::captureNode(Node* node, const Rect& rect, bool frameSize) {
    if (!node) {
        logPrint(LOG_WARN, "Capture", "no node to capture");
        return nullptr;
    }
    // The offset, position and flag exist once, so a capture started from inside a node's visit or
    // draw would overwrite those of the outer one.
    if (g_capturing) {
        logPrint(LOG_WARN, "Capture", "capture inside a capture is refused");
        return nullptr;
    }
    Director* director = Director::getInstance();
    Rect r = rect;
    if (r.size.width == 0) r = Rect(director->getVisibleOrigin(), director->getVisibleSize());

    const float oldScaleX = node->getScaleX(), oldScaleY = node->getScaleY();
    const Vec2 oldPosition = node->getPosition();
    const Vec2 oldAnchor = node->getAnchorPoint();

    float w = r.size.width, h = r.size.height;
    Vec2 position;
    if (frameSize) {
        float sx = director->getScaleX(), sy = director->getScaleY();
        w *= sx;
        h *= sy;
        node->setScaleX(oldScaleX * sx);
        node->setScaleY(oldScaleY * sy);
        // The scaled origin is negated so that the area's corner lands on the target's corner:
        // scale 2 and origin (10, 20) give (-20, -40).
        position = Vec2(-sx * r.origin.x, -sy * r.origin.y);
    } else {
        position = Vec2(-r.origin.x, -r.origin.y);
    }
    node->setAnchorPoint(Vec2::ZERO);
    node->setPosition(position);

    Image* image = nullptr;
    auto* target = new RenderTexture();
    // Truncated, but a size meant to be whole (the visible area times the
    // scale factors is the frame size) must not lose a pixel to float error.
    // A size out of reason (or not a number) makes no target.
    const bool sane = w >= 1 && h >= 1 && w <= 16384 && h <= 16384;
    // A width of 959.9996 becomes 960, while 100.7 still becomes 100. Comparisons with NaN are
    // false, so such a size takes the 0 branch and is not cast.
    const int pw = sane ? static_cast<int>(std::floor(w + 1e-3f)) : 0;
    const int ph = sane ? static_cast<int>(std::floor(h + 1e-3f)) : 0;
    if (target->initWithWidthAndHeight(pw, ph, PixelFormat::RGBA8888, true)) {
        Renderer* renderer = getCaptureRenderer();
        target->setRenderer(renderer);
        // Set before the visit, because positions are worked out while the node is being visited.
        g_capturing = true;
        g_capturePosition = position;
        g_drawingOffset = -position;
        target->beginWithClear(0, 0, 0, 0);
        target->visitNode(node);
        target->end();
        // The queued commands run here, so the offset and the flag are cleared after this call and
        // the pixels are read after that.
        renderer->render();
        g_drawingOffset = Vec2::ZERO;
        g_capturing = false;
        image = target->newImage(true);
    } else {
        logPrint(LOG_WARN, "Capture", "cannot capture %d x %d", pw, ph);
    }
    target->release();

    // Reached by the failed path too, so the node gets its own transform back either way.
    node->setAnchorPoint(oldAnchor);
    node->setPosition(oldPosition);
    node->setScaleX(oldScaleX);
    node->setScaleY(oldScaleY);
    return image;
}

Image* Capture::captureScreenImage() {
    RenderBackend* b = RenderBackend::getCurrent();
    if (!b || !b->hasGL()) return nullptr;
    int w = b->getWidth(), h = b->getHeight();
    size_t rowBytes = static_cast<size_t>(w) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(h));
    if (!b->readPixels(0, 0, w, h, pixels.data())) return nullptr;
    std::vector<unsigned char> row(rowBytes);
    // Swaps rows top for bottom through one spare row. With h = 5 rows 0 and 4, then 1 and 3,
    // change places and row 2 stays.
    for (int y = 0; y < h / 2; ++y) {
        unsigned char* a = pixels.data() + static_cast<size_t>(y) * rowBytes;
        unsigned char* c = pixels.data() + static_cast<size_t>(h - 1 - y) * rowBytes;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, c, rowBytes);
        std::memcpy(c, row.data(), rowBytes);
    }
    auto* img = new Image();
    if (!img->initWithRawData(pixels.data(), pixels.size(), w, h, 8, true)) {
        img->release();
        return nullptr;
    }
    return img;
}

bool Capture::saveScreenToFile(const std::string& path) {
    Image* img = captureScreenImage();
    if (!img) {
        logPrint(LOG_WARN, "Capture", "%s: no frame to save", path.c_str());
        return false;
    }
    bool ok = img->saveToFile(path, false);
    img->release();
    return ok;
}

} // namespace eng
