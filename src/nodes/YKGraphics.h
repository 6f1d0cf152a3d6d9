#pragma once
// YKGraphics: in-place pixel work on engine images of RGBA8888 pixels (rows
// one after another from row 0, no gaps): premultiplying and un-premultiplying
// alpha, reading and writing one pixel, and a scanline seed fill stopped by
// boundary colours.
//
// The single-pixel operations trust the caller: 0 <= x < width, 0 <= y < height.
#include <deque>
#include <vector>

#include "engine/base/Types.h"
#include "engine/math/Math.h"

namespace eng {
class Image;
}

class YKGraphics {
public:
    // Each colour channel times alpha / 255, truncated; alpha unchanged.
    static void blendAlpha(eng::Image* image);
    // Each colour channel divided by alpha / 255, truncated; alpha unchanged.
    // A pixel with alpha 0 is left as it is; a result above 255 (a channel
    // above its alpha, which premultiplied data never has) becomes 255.
    static void unblendAlpha(eng::Image* image);

    static eng::Color4B getImagePointColor(eng::Image* image, int x, int y);
    static void getImagePointColor(eng::Image* image, int x, int y, eng::Color4B* out);
    static void setImagePointColor(eng::Image* image, int x, int y, const eng::Color4B& color);

    // Fills the region around `seed` enclosed by pixels matching one of the
    // boundary colours (sum of absolute channel differences <= tolerance).
    // At the image's edge: rows 0 and height - 1 are filled only when they hold
    // the seed, column width - 1 never, column 0 only from a seed in column 0.
    static void fillColor(eng::Image* image, const eng::Vec2& seed, const eng::Color4B& fill,
                          const std::vector<eng::Color4B>& boundaries, int tolerance);
    static void fillColor(eng::Image* image, const eng::Vec2& seed, const eng::Color4B& fill,
                          const eng::Color4B& boundary, int tolerance);

    // The row search of the fill: pushes the rightmost pixel of every run of
    // open pixels (not the fill colour, no boundary) of row y from xFrom to xTo.
    static void searchNewSeed(eng::Image* image, std::deque<eng::Vec2>& stack, int xFrom, int xTo, int y,
                              const eng::Color4B& fill, const std::vector<eng::Color4B>& boundaries, int tolerance);

    // Sum of the absolute differences of the four channels (0 to 1020).
    static int colorDistance(const eng::Color4B& a, const eng::Color4B& b);
};
