/*
 * Works in place on the RGBA pixels of an engine image: multiplies colour by alpha and back, reads
 * and writes single pixels, and flood-fills a region row by row. The whole-image operations test
 * the image first and do nothing when it is unusable, while the single-pixel ones test nothing.
 * The fill keeps pending seeds on a stack: each popped seed fills one horizontal run, then
 * searchNewSeed looks along the rows above and below for further runs to push.
 */
#include "nodes/YKGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/Image.h"

namespace {
// In an image 10 pixels wide, x 3 and y 2 give the byte offset 4 * (3 + 20) = 92. Neither the
// image nor the coordinates are checked here.
unsigned char* pixel(eng::Image* image, int x, int y) {
    return image->getData() + 4 * (static_cast<size_t>(x) + static_cast<size_t>(y) * image->getWidth());
}

// The sign tests come before the casts because a negative size turned into size_t would become
// huge.
bool usable(eng::Image* image) {
    return image && image->getData() && image->getWidth() > 0 && image->getHeight() > 0 &&
           image->getDataLen() >= static_cast<size_t>(image->getWidth()) * image->getHeight() * 4;
}

// An empty list matches nothing, and neither does a negative tolerance, since a distance is at
// least 0.
bool matchesAny(const eng::Color4B& c, const std::vector<eng::Color4B>& boundaries, int tolerance) {
    for (const eng::Color4B& b : boundaries)
        if (YKGraphics::colorDistance(c, b) <= tolerance) return true;
    return false;
}
} // namespace

int YKGraphics::colorDistance(const eng::Color4B& a, const eng::Color4B& b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

void YKGraphics::blendAlpha(eng::Image* image) {
    if (!usable(image)) return;
    unsigned char* p = image->getData();
    const size_t n = static_cast<size_t>(image->getWidth()) * image->getHeight();
    for (size_t i = 0; i < n; ++i, p += 4) {
        const float f = p[3] / 255.0f;
        // Channel 200 at alpha 128 becomes 100 (100.39 truncated), and unblendAlpha makes 199 of
        // that, so a round trip can lose a little. A second call multiplies by alpha again.
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] * f);
    }
}

void YKGraphics::unblendAlpha(eng::Image* image) {
    if (!usable(image)) return;
    unsigned char* p = image->getData();
    const size_t n = static_cast<size_t>(image->getWidth()) * image->getHeight();
    for (size_t i = 0; i < n; ++i, p += 4) {
        // Alpha 0 would mean dividing by zero.
        if (p[3] == 0) continue;
        const float f = p[3] / 255.0f;
        for (int c = 0; c < 3; ++c) {
            const float v = p[c] / f;
            // Capped before the cast, because converting a float beyond the range of unsigned char
            // is undefined.
            p[c] = v >= 255.0f ? 255 : static_cast<unsigned char>(v);
        }
    }
}

eng::Color4B YKGraphics::getImagePointColor(eng::Image* image, int x, int y) {
    const unsigned char* p = pixel(image, x, y);
    return eng::Color4B(p[0], p[1], p[2], p[3]);
}

void YKGraphics::getImagePointColor(eng::Image* image, int x, int y, eng::Color4B* out) {
    if (out) *out = getImagePointColor(image, x, y);
}

void YKGraphics::setImagePointColor(eng::Image* image, int x, int y, const eng::Color4B& color) {
    unsigned char* p = pixel(image, x, y);
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

void YKGraphics::fillColor(eng::Image* image, const eng::Vec2& seed, const eng::Color4B& fill,
                           const eng::Color4B& boundary, int tolerance) {
    fillColor(image, seed, fill, std::vector<eng::Color4B>{boundary}, tolerance);
}

void YKGraphics::fillColor(eng::Image* image, const eng::Vec2& seed, const eng::Color4B& fill,
                           const std::vector<eng::Color4B>& boundaries, int tolerance) {
    if (!usable(image)) return;
    const int width = image->getWidth(), height = image->getHeight();
    // A seed that is not a number is taken as 0 (clamping would let it through).
    const float sx = std::isnan(seed.x) ? 0.0f : std::clamp(seed.x, 0.0f, static_cast<float>(width - 1));
    const float sy = std::isnan(seed.y) ? 0.0f : std::clamp(seed.y, 0.0f, static_cast<float>(height - 1));
    std::deque<eng::Vec2> stack;
    stack.emplace_back(static_cast<float>(static_cast<int>(sx)), static_cast<float>(static_cast<int>(sy)));

    while (!stack.empty()) {
        const eng::Vec2 top = stack.back();
        stack.pop_back();
        const int x = static_cast<int>(top.x), y = static_cast<int>(top.y);

        int left = 0;
        // Walks left from the pixel beside the seed; the seed itself belongs to the scan to the
        // right.
        for (int cx = x - 1; cx >= 1; --cx) {
            if (matchesAny(getImagePointColor(image, cx, y), boundaries, tolerance)) break;
            setImagePointColor(image, cx, y, fill);
            ++left;
        }
        int right = 0;
        for (int cx = x; cx <= width - 2; ++cx) {
            if (matchesAny(getImagePointColor(image, cx, y), boundaries, tolerance)) break;
            setImagePointColor(image, cx, y, fill);
            ++right;
        }
        const int from = std::max(x - left, 0);
        // right counts the seed pixel and left does not: seed 5 with left 2 and right 3 has filled
        // columns 3 to 7.
        const int to = std::min(x + right - 1, width - 1);
        searchNewSeed(image, stack, from, to, y - 1, fill, boundaries, tolerance);
        searchNewSeed(image, stack, from, to, y + 1, fill, boundaries, tolerance);
    }
}

void YKGraphics::searchNewSeed(eng::Image* image, std::deque<eng::Vec2>& stack, int xFrom, int xTo, int y,
                               const eng::Color4B& fill, const std::vector<eng::Color4B>& boundaries,
                               int tolerance) {
    if (!usable(image)) return;
    if (y <= 0 || y >= image->getHeight() - 1) return;
    xFrom = std::max(xFrom, 0);
    xTo = std::min(xTo, image->getWidth() - 1);
    bool inRun = false;
    int runEnd = 0;
    for (int x = xFrom; x <= xTo; ++x) {
        const eng::Color4B c = getImagePointColor(image, x, y);
        // Leaving out pixels that already have the fill colour is what lets the fill come to an
        // end.
        const bool open = c != fill && !matchesAny(c, boundaries, tolerance);
        if (open) {
            // One seed per run is enough because the fill spreads both ways from it: open columns
            // 2 to 4 and 6 to 9 push 4 and 9, and 9 is popped first.
            inRun = true;
            runEnd = x;
        } else if (inRun) {
            stack.emplace_back(static_cast<float>(runEnd), static_cast<float>(y));
            inRun = false;
        }
    }
    if (inRun) stack.emplace_back(static_cast<float>(runEnd), static_cast<float>(y));
}
