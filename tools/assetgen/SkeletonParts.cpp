/*
 * Builds the plan structs from plain arguments, so a rig can be written as nested calls instead of
 * as JSON. Shapes go into a picture, the picture into a part, and the motion helpers return a
 * KeyPlan for one named bone or slot. Nothing is kept between calls and names are not checked
 * here; buildSkeleton does that later and also sorts the keys by time. The wave helpers share
 * sampleCycles, which fixes times and phases while they supply the value.
 */
#include "SkeletonParts.h"

#include <cmath>
#include <cstdio>

namespace assetgen::skel {

// Colour text multiplied toward black or white.
std::string shadeText(const std::string& colour, float f) {
    Rgba c;
    parseColour(colour, c);
    c = shade(c, f);
    // Holds "#", six hex digits and the terminator. Alpha is not written, so a translucent colour
    // comes back as plain #rrggbb.
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

ShapePlan shape(ShapeKind k, float x, float y, float w, float h, const std::string& fill, float outline,
                float radius) {
    return ShapePlan{.kind = k, .x = x, .y = y, .w = w, .h = h, .points = {}, .radius = radius, .fill = fill, .outline = outline,
                     .line = {}, .tint = false};
}

// Needs at least one x, y pair, because the first one seeds the bounds. The points 0,0, 10,0, 5,8
// give the box 0, 0, 10, 8.
ShapePlan poly(std::vector<float> pts, const std::string& fill, float outline) {
    ShapePlan s;
    s.kind = ShapeKind::Polygon;
    float x0 = pts[0], x1 = pts[0], y0 = pts[1], y1 = pts[1];
    for (size_t i = 0; i + 1 < pts.size(); i += 2) {
        x0 = std::min(x0, pts[i]);
        x1 = std::max(x1, pts[i]);
        y0 = std::min(y0, pts[i + 1]);
        y1 = std::max(y1, pts[i + 1]);
    }
    s.x = x0;
    s.y = y0;
    s.w = x1 - x0;
    s.h = y1 - y0;
    s.points = std::move(pts);
    s.fill = fill;
    s.outline = outline;
    return s;
}

PicturePlan picture(float w, float h, float ax, float ay, std::vector<ShapePlan> shapes) {
    PicturePlan p;
    p.w = w;
    p.h = h;
    p.ax = ax;
    p.ay = ay;
    p.shapes = std::move(shapes);
    return p;
}

PartPlan bonePart(const std::string& name, const std::string& parent, float x, float y) {
    PartPlan p;
    p.name = name;
    p.parent = parent;
    p.x = x;
    p.y = y;
    return p;
}

// With onBone set, buildSkeleton makes no bone for this part and ignores its parent and position.
PartPlan slotPart(const std::string& name, const std::string& bone, PicturePlan pic) {
    PartPlan p;
    p.name = name;
    p.onBone = bone;
    p.pic = std::move(pic);
    p.hasPic = true;
    return p;
}

KeyPlan rot(const std::string& bone, std::vector<std::pair<float, float>> keys) {
    KeyPlan k;
    k.part = bone;
    for (auto& [t, a] : keys) k.rotate.push_back(RotateKey{t, a});
    return k;
}

KeyPlan move(const std::string& bone, std::vector<std::array<float, 3>> keys) {
    KeyPlan k;
    k.part = bone;
    for (auto& v : keys) k.move.push_back(PairKey{v[0], v[1], v[2]});
    return k;
}

KeyPlan scl(const std::string& bone, std::vector<std::array<float, 3>> keys) {
    KeyPlan k;
    k.part = bone;
    for (auto& v : keys) k.scale.push_back(PairKey{v[0], v[1], v[2]});
    return k;
}

// base + amp * sin over `cycles` whole cycles of the duration (sampled 8 times a cycle).
// Calls f(time, phase) eight times a cycle from t0 to t1 (t1 < 0: d), the
// phase running over `cycles` whole turns.
template <class F>
void sampleCycles(float d, int cycles, float t0, float t1, F f) {
    if (t1 < 0) t1 = d;
    // cycles must be at least 1, since n is a divisor below.
    const int n = 8 * cycles;
    // Runs to n inclusive, so the last key lands on t1 and a whole number of cycles closes on its
    // starting value.
    for (int i = 0; i <= n; ++i) {
        const float u = static_cast<float>(i) / static_cast<float>(n);
        f(t0 + (t1 - t0) * u, 2 * kPi * static_cast<float>(cycles) * u);
    }
}

KeyPlan rotWave(const std::string& bone, float d, int cycles, float amp, float base, float phase, float t0,
                float t1) {
    // With d = 2, one cycle and amp 10 this gives nine keys 0.25 s apart: base at 0, base + 10 at
    // 0.5, base - 10 at 1.5.
    KeyPlan k;
    k.part = bone;
    sampleCycles(d, cycles, t0, t1,
                 [&](float t, float ph) { k.rotate.push_back(RotateKey{t, base + amp * std::sin(ph + phase)}); });
    return k;
}

// A hop: (1 - cos) / 2 up and down, `cycles` times.
KeyPlan hop(const std::string& bone, float d, int cycles, float up, float dx, float t0, float t1) {
    KeyPlan k;
    k.part = bone;
    sampleCycles(d, cycles, t0, t1, [&](float t, float ph) {
        // The height peaks at half a cycle, where the sway passes through zero; both are back at
        // rest when the cycle ends.
        k.move.push_back(PairKey{t, dx * std::sin(ph), up * 0.5f * (1 - std::cos(ph))});
    });
    return k;
}

// Holds a pose from `in` to `out` seconds, easing from and back to rest.
KeyPlan pose(const std::string& bone, float angle, float d, float in, float out) {
    // With d = 1 and the defaults the keys fall at 0, 0.2, 0.8 and 1. A d below 0.4 would put this
    // time before `in`.
    if (out < 0) out = d - 0.2f;
    return rot(bone, {{0, 0}, {in, angle}, {out, angle}, {d, 0}});
}

PartPlan picturePart(const std::string& name, const std::string& parent, float x, float y, PicturePlan pic) {
    PartPlan p = bonePart(name, parent, x, y);
    p.pic = std::move(pic);
    p.hasPic = true;
    return p;
}

KeyPlan attach(const std::string& slot, std::vector<std::pair<float, std::string>> keys) {
    KeyPlan k;
    k.part = slot;
    for (auto& [t, name] : keys) k.attach.push_back(AttachmentKey{t, name});
    return k;
}

} // namespace assetgen::skel
