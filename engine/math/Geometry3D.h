#pragma once
// Boxes and rays in 3D: axis-aligned boxes (AABB), oriented boxes (OBB) and
// rays, with the tests a hit test needs.
#include "engine/math/Math.h"

namespace eng {

// An axis-aligned box by its two corners; empty until something is merged in.
struct AABB {
    Vec3 min{1, 1, 1};
    Vec3 max{-1, -1, -1};
    AABB() = default;
    AABB(const Vec3& lo, const Vec3& hi) : min(lo), max(hi) {}

    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void reset() { *this = AABB(); }
    Vec3 getCenter() const { return (min + max) * 0.5f; }
    Vec3 getSize() const { return isEmpty() ? Vec3::ZERO : max - min; }
    void merge(const AABB& o);
    void updateMinMax(const Vec3* points, size_t count);
    bool containPoint(const Vec3& p) const;
    // The box around this one transformed by m.
    void transform(const Mat4& m);
    // Corners 0 to 3 are the face at max z (left top, left bottom, right
    // bottom, right top), 4 to 7 the face at min z in reverse order (right
    // top, right bottom, left bottom, left top): corner i of one face and
    // corner 7 - i of the other share x and y.
    void getCorners(Vec3 corners[8]) const;
    bool operator==(const AABB& o) const { return min == o.min && max == o.max; }
};

// A box with its own axes: centre, three unit axes and the half size along each.
struct OBB {
    Vec3 center;
    Vec3 xAxis = Vec3::UNIT_X, yAxis = Vec3::UNIT_Y, zAxis = Vec3::UNIT_Z;
    Vec3 extents;  // half sizes along the axes
    OBB() = default;
    explicit OBB(const AABB& box);
    // Moves, turns and scales the box by m (a scale stretches the extents).
    void transform(const Mat4& m);
    bool containPoint(const Vec3& p) const;
    void getCorners(Vec3 corners[8]) const;
};

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, -1};  // unit length
    Ray() = default;
    Ray(const Vec3& from, const Vec3& dir) : origin(from), direction(dir.getNormalized()) {}
    // True when the ray meets the box at or ahead of its origin; distance gets
    // how far along the ray it enters (0 from inside).
    bool intersects(const AABB& box, float* distance = nullptr) const;
    bool intersects(const OBB& box, float* distance = nullptr) const;
};

} // namespace eng
