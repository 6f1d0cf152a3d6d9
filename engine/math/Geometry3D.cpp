/*
 * Grows, transforms and hit-tests boxes in 3D. A ray test against either box type ends in
 * raySlabs: the aligned box passes its corners straight in, while the oriented box first projects
 * the ray onto its own axes. An AABB keeps its faces aligned by refitting around its moved
 * corners, whereas an OBB carries its axes along and so stays tight under rotation. Emptiness of
 * an AABB is encoded as min above max, so the methods that combine or convert boxes test for it
 * first.
 */
#include "engine/math/Geometry3D.h"

#include <cmath>
#include <limits>

namespace eng {
namespace {

// Slab test of a ray (origin and direction already in the box's frame) against
// [lo, hi] along each of the three axes.
bool raySlabs(const float o[3], const float d[3], const float lo[3], const float hi[3], float* distance) {
    // The range of ray parameters still inside every slab tested so far; it starts as the whole
    // line and only shrinks.
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        // A direction this small would make the divisions below blow up, so the axis only decides
        // whether the origin lies within its slab.
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;  // parallel and outside this slab
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        // A negative direction meets the hi face first. From o = 5 with d = -1 and the slab [-1,
        // 1], t1 = 6 and t2 = 4, swapped to enter at 4 and leave at 6.
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // distance is written only on a hit; a negative tNear means the origin is inside and gives 0.
    if (tFar < 0) return false;  // behind the origin
    if (distance) *distance = std::max(tNear, 0.f);
    return true;
}

} // namespace

void AABB::merge(const AABB& o) {
    if (o.isEmpty()) return;
    // Merging by components into the default corners would keep them: a first point (5, 5, 5)
    // would give a box from 1 to 5.
    if (isEmpty()) {
        *this = o;
        return;
    }
    min = Vec3(std::min(min.x, o.min.x), std::min(min.y, o.min.y), std::min(min.z, o.min.z));
    max = Vec3(std::max(max.x, o.max.x), std::max(max.y, o.max.y), std::max(max.z, o.max.z));
}

// Extends the present box without resetting it; a single point makes a box with min equal to max,
// which does not count as empty.
void AABB::updateMinMax(const Vec3* points, size_t count) {
    for (size_t i = 0; i < count; ++i) merge(AABB(points[i], points[i]));
}

bool AABB::containPoint(const Vec3& p) const {
    return !isEmpty() && p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z &&
           p.z <= max.z;
}

void AABB::transform(const Mat4& m) {
    if (isEmpty()) return;
    // The corners are copied out before reset() wipes them. Refitting can loosen the box: a unit
    // square turned 45 degrees becomes about 1.41 wide, and turning it back gives 2.
    Vec3 c[8];
    getCorners(c);
    reset();
    for (Vec3& p : c) p = m.transformPoint(p);
    updateMinMax(c, 8);
}

void AABB::getCorners(Vec3 c[8]) const {
    c[0] = Vec3(min.x, max.y, max.z);
    c[1] = Vec3(min.x, min.y, max.z);
    c[2] = Vec3(max.x, min.y, max.z);
    c[3] = Vec3(max.x, max.y, max.z);
    c[4] = Vec3(max.x, max.y, min.z);
    c[5] = Vec3(max.x, min.y, min.z);
    c[6] = Vec3(min.x, min.y, min.z);
    c[7] = Vec3(min.x, max.y, min.z);
}

// An empty box leaves the default: zero extents at the origin with the world axes.
OBB::OBB(const AABB& box) {
    if (box.isEmpty()) return;
    center = box.getCenter();
    extents = box.getSize() * 0.5f;
}

void OBB::transform(const Mat4& m) {
    center = m.transformPoint(center);
    Vec3* axes[3] = {&xAxis, &yAxis, &zAxis};
    float* ext[3] = {&extents.x, &extents.y, &extents.z};
    // Each axis is moved as a direction and its length goes into the extent: an x scale of 3 turns
    // an extent of 2 into 6, and the axis is made unit again. A mirroring scale flips the axis and
    // leaves the extent positive.
    for (int i = 0; i < 3; ++i) {
        const Vec3 v = m.transformVector(*axes[i]);
        const float len = v.length();
        *ext[i] *= len;
        if (len > 0) *axes[i] = v / len;  // a collapsed axis keeps its direction with no extent
    }
}

bool OBB::containPoint(const Vec3& p) const {
    // Dot products with unit axes give the offset along each one, to compare with the half sizes;
    // the faces count as inside.
    const Vec3 d = p - center;
    return std::fabs(d.dot(xAxis)) <= extents.x && std::fabs(d.dot(yAxis)) <= extents.y &&
           std::fabs(d.dot(zAxis)) <= extents.z;
}

// Same corner numbering as AABB::getCorners, so code indexing corners can take either box.
void OBB::getCorners(Vec3 c[8]) const {
    const Vec3 x = xAxis * extents.x, y = yAxis * extents.y, z = zAxis * extents.z;
    c[0] = center - x + y + z;
    c[1] = center - x - y + z;
    c[2] = center + x - y + z;
    c[3] = center + x + y + z;
    c[4] = center + x + y - z;
    c[5] = center + x - y - z;
    c[6] = center - x - y - z;
    c[7] = center - x + y - z;
}

bool Ray::intersects(const AABB& box, float* distance) const {
    // raySlabs swaps its two crossings into order, so without this test the inverted default box
    // would be hit like a cube from -1 to 1.
    if (box.isEmpty()) return false;
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    return raySlabs(o, d, lo, hi, distance);
}

bool Ray::intersects(const OBB& box, float* distance) const {
    // Into the box's frame, where it is axis-aligned around the origin.
    const Vec3 rel = origin - box.center;
    // The axes are unit length and perpendicular, so the projection keeps lengths and the distance
    // found here is also the world distance.
    const float o[3] = {rel.dot(box.xAxis), rel.dot(box.yAxis), rel.dot(box.zAxis)};
    const float d[3] = {direction.dot(box.xAxis), direction.dot(box.yAxis), direction.dot(box.zAxis)};
    const float hi[3] = {box.extents.x, box.extents.y, box.extents.z};
    const float lo[3] = {-hi[0], -hi[1], -hi[2]};
    return raySlabs(o, d, lo, hi, distance);
}

} // namespace eng
