#pragma once
// Helpers of the skeleton rigs that build their parts in code (figures,
// buildings): shapes, pictures, parts and the keys of their motions.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "SkeletonPlan.h"

namespace assetgen::skel {

inline constexpr float kPi = 3.14159265f;

ShapePlan shape(ShapeKind k, float x, float y, float w, float h, const std::string& fill, float outline = 1.5f,
                float radius = 0);
ShapePlan poly(std::vector<float> points, const std::string& fill, float outline = 1.5f);
PicturePlan picture(float w, float h, float ax, float ay, std::vector<ShapePlan> shapes);
// A part that is only a bone.
PartPlan bonePart(const std::string& name, const std::string& parent, float x, float y);
// A part that is only a slot with its picture on an earlier bone.
PartPlan slotPart(const std::string& name, const std::string& bone, PicturePlan pic);
// A part with a bone of its own and a picture on it.
PartPlan picturePart(const std::string& name, const std::string& parent, float x, float y, PicturePlan pic);
// "#rrggbb" moved toward black (f < 1) or white (f > 1).
std::string shadeText(const std::string& colour, float f);

KeyPlan rot(const std::string& bone, std::vector<std::pair<float, float>> keys);
KeyPlan move(const std::string& bone, std::vector<std::array<float, 3>> keys);
KeyPlan scl(const std::string& bone, std::vector<std::array<float, 3>> keys);
KeyPlan attach(const std::string& slot, std::vector<std::pair<float, std::string>> keys);
// base + amp * sin over `cycles` whole cycles between t0 and t1 (t1 < 0: d).
KeyPlan rotWave(const std::string& bone, float d, int cycles, float amp, float base = 0, float phase = 0,
                float t0 = 0, float t1 = -1);
// Hops of `up` units (with a sway of dx), `cycles` times between t0 and t1.
KeyPlan hop(const std::string& bone, float d, int cycles, float up, float dx = 0, float t0 = 0, float t1 = -1);
// Holds an angle from `in` to `out` seconds, easing from and back to rest.
KeyPlan pose(const std::string& bone, float angle, float d, float in = 0.2f, float out = -1);

} // namespace assetgen::skel
