#pragma once
// Helpers of the skeleton rigs that build their parts in code (figures,
// buildings): shapes, pictures, parts and the keys of their motions.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "SkeletonSpec.h"

namespace assetgen::skel {

inline constexpr float kPi = 3.14159265f;

ShapeSpec shape(ShapeKind k, float x, float y, float w, float h, const std::string& fill, float outline = 1.5f,
                float radius = 0);
ShapeSpec poly(std::vector<float> points, const std::string& fill, float outline = 1.5f);
PictureSpec picture(float w, float h, float ax, float ay, std::vector<ShapeSpec> shapes);
// A part that is only a bone.
PartSpec bonePart(const std::string& name, const std::string& parent, float x, float y);
// A part that is only a slot with its picture on an earlier bone.
PartSpec slotPart(const std::string& name, const std::string& bone, PictureSpec pic);
// A part with a bone of its own and a picture on it.
PartSpec picturePart(const std::string& name, const std::string& parent, float x, float y, PictureSpec pic);
// "#rrggbb" moved toward black (f < 1) or white (f > 1).
std::string shadeText(const std::string& colour, float f);

KeySpec rot(const std::string& bone, std::vector<std::pair<float, float>> keys);
KeySpec move(const std::string& bone, std::vector<std::array<float, 3>> keys);
KeySpec scl(const std::string& bone, std::vector<std::array<float, 3>> keys);
KeySpec attach(const std::string& slot, std::vector<std::pair<float, std::string>> keys);
// base + amp * sin over `cycles` whole cycles between t0 and t1 (t1 < 0: d).
KeySpec rotWave(const std::string& bone, float d, int cycles, float amp, float base = 0, float phase = 0,
                float t0 = 0, float t1 = -1);
// Hops of `up` units (with a sway of dx), `cycles` times between t0 and t1.
KeySpec hop(const std::string& bone, float d, int cycles, float up, float dx = 0, float t0 = 0, float t1 = -1);
// Holds an angle from `in` to `out` seconds, easing from and back to rest.
KeySpec pose(const std::string& bone, float angle, float d, float in = 0.2f, float out = -1);

} // namespace assetgen::skel
