/*
 * Paints shapes by testing sample points against their geometry. paint runs one or two fill
 * passes; fill counts how many of a pixel's 16 samples inside() accepts and hands that share to
 * blendOver as coverage. The picture is the only state, and each pass blends over the last, so the
 * order of calls decides what ends up on top.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Whether a point lies inside the shape shrunk by `inset` pixels.
bool inside(const Shape& s, float px, float py, float inset) {
    const float x0 = s.x + inset, y0 = s.y + inset, x1 = s.x + s.w - inset, y1 = s.y + s.h - inset;
    if (x1 <= x0 || y1 <= y0) return false;
    switch (s.kind) {
    case ShapeKind::Rect: return px >= x0 && px < x1 && py >= y0 && py < y1;
    case ShapeKind::Round: {
        if (px < x0 || px >= x1 || py < y0 || py >= y1) return false;
        // Taking the inset off the radius keeps the inner corner's centre on the outer one's.
        // Capping it at half of each side stops the clamp bounds below from crossing.
        const float r = std::max(0.0f, std::min({s.radius - inset, (x1 - x0) / 2, (y1 - y0) / 2}));
        // The nearest point of the box shrunk by r: a 10 x 10 box at 0,0 with r = 3 gives (3,3)
        // for the point (1,1), squared distance 8 <= 9, so inside; (0.5,0.5) gives 12.5, outside.
        const float cx = std::clamp(px, x0 + r, x1 - r), cy = std::clamp(py, y0 + r, y1 - r);
        const float dx = px - cx, dy = py - cy;
        return dx * dx + dy * dy <= r * r;
    }
    case ShapeKind::Ellipse:
    case ShapeKind::Ring: {
        const float rx = (x1 - x0) / 2, ry = (y1 - y0) / 2;
        const float dx = (px - (x0 + rx)) / rx, dy = (py - (y0 + ry)) / ry;
        const float d = dx * dx + dy * dy;
        if (d > 1) return false;
        if (s.kind == ShapeKind::Ellipse) return true;
        const float irx = rx - s.radius, iry = ry - s.radius;
        // A ring as thick as its radius has no hole left; returning here also avoids dividing by
        // zero below.
        if (irx <= 0 || iry <= 0) return true;
        const float ex = (px - (x0 + rx)) / irx, ey = (py - (y0 + ry)) / iry;
        return ex * ex + ey * ey > 1;
    }
    case ShapeKind::Triangle: {
        // Apex at the top middle, base along the bottom.
        if (py < y0 || py >= y1) return false;
        // t runs from 0 at the apex to 1 at the base and scales the half width of the row.
        const float t = (py - y0) / (y1 - y0);
        const float half = (x1 - x0) / 2 * t;
        const float mid = (x0 + x1) / 2;
        return px >= mid - half && px < mid + half;
    }
    case ShapeKind::Polygon: {
        // Even-odd rule; the inset shrinks toward the box centre.
        const size_t n = s.points.size() / 2;
        if (n < 3) return false;
        const float cx = s.x + s.w / 2, cy = s.y + s.h / 2;
        const float kx = s.w > 0 ? (s.w - 2 * inset) / s.w : 0, ky = s.h > 0 ? (s.h - 2 * inset) / s.h : 0;
        bool in = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = cx + (s.points[2 * i] - cx) * kx, yi = cy + (s.points[2 * i + 1] - cy) * ky;
            const float xj = cx + (s.points[2 * j] - cx) * kx, yj = cy + (s.points[2 * j + 1] - cy) * ky;
            // An edge counts only when its ends lie on different sides of py, which also rules out
            // a zero yj - yi.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    }
    }
    return false;
}

void fill(Picture& pic, const Shape& s, Rgba c, float inset) {
    const int xa = std::max(0, static_cast<int>(std::floor(s.x))), ya = std::max(0, static_cast<int>(std::floor(s.y)));
    const int xb = std::min(pic.w, static_cast<int>(std::ceil(s.x + s.w))),
              yb = std::min(pic.h, static_cast<int>(std::ceil(s.y + s.h)));
    for (int y = ya; y < yb; ++y)
        for (int x = xa; x < xb; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(s, x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4, inset)) ++hits;
            blendOver(pic, x, y, c, hits / 16.0f);
        }
}

} // namespace

void blendOver(Picture& pic, int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= pic.w || y >= pic.h || coverage <= 0) return;
    uint8_t* p = &pic.rgba[(static_cast<size_t>(y) * static_cast<size_t>(pic.w) + static_cast<size_t>(x)) * 4];
    const float sa = c.a / 255.0f * coverage;
    const float da = p[3] / 255.0f;
    const float oa = sa + da * (1 - sa);
    // Both layers are fully transparent, and mix would divide by zero.
    if (oa <= 0) return;
    auto mix = [&](uint8_t s, uint8_t d) {
        // Colours are stored unmultiplied, so the weighted sum is divided by the resulting alpha.
        // Opaque red at coverage 0.5 over an empty pixel stays 255 red with alpha 128.
        return static_cast<uint8_t>(std::lround((s * sa + d * da * (1 - sa)) / oa));
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

Rgba shade(Rgba c, float f) {
    auto ch = [f](uint8_t v) {
        // 200 becomes 100 at f = 0.5 and 228 at f = 1.5; f = 2 reaches white.
        const float r = f <= 1 ? v * f : v + (255 - v) * (f - 1);
        return static_cast<uint8_t>(std::clamp(std::lround(r), 0L, 255L));
    };
    return Rgba{ch(c.r), ch(c.g), ch(c.b), c.a};
}

void paint(Picture& pic, const Shape& s) {
    if (s.outline > 0) {
        // This pass covers the whole shape, not just its rim, so a translucent fill lets the
        // outline colour show through.
        fill(pic, s, s.outlineColor, 0);
        fill(pic, s, s.fill, s.outline);
    } else {
        fill(pic, s, s.fill, 0);
    }
}

bool shapeKindNamed(const std::string& name, ShapeKind& out) {
    static const struct {
        const char* name;
        ShapeKind kind;
    } kKinds[] = {{"rect", ShapeKind::Rect},         {"round", ShapeKind::Round},
                  {"ellipse", ShapeKind::Ellipse},   {"triangle", ShapeKind::Triangle},
                  {"polygon", ShapeKind::Polygon},   {"ring", ShapeKind::Ring}};
    for (const auto& k : kKinds)
        if (name == k.name) {
            out = k.kind;
            return true;
        }
    // out keeps its old value for an unknown name.
    return false;
}

} // namespace assetgen
