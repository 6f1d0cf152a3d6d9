/*
 * Supplies the small value types that geometry code passes around by copy, with their arithmetic
 * inline. Vectors and sizes feed rectangles; AffineTransform moves points and rectangles in the
 * plane, and Mat4 does the same in space, with fromAffine and toAffine as the bridge between them.
 * Both transform types act on column vectors, so combining two means the inner one is applied
 * first. Default values are neutral: zero for vectors and sizes, the identity for transforms and
 * rotations. Operators return new values, except for the compound assignments, which change their
 * left side.
 */
#pragma once
// Points, sizes, rectangles and transforms in the engine's 2D space (y up).
#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
// Trigonometric calls here work in radians; names that mention degrees convert through this.
inline float degToRad(float d) { return d * kPi / 180.0f; }
inline float radToDeg(float r) { return r * 180.0f / kPi; }
// The tolerance is absolute, not relative: with large coordinates, where neighbouring floats lie
// further apart than eps, it amounts to exact equality. NaN is never equal.
inline bool fuzzyEqual(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }

// Serves as both a position and an offset. Division does not check for zero, and == compares
// exactly, so computed values are better compared with a tolerance.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root; enough for comparing lengths against a squared limit.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The z part of the 3D cross product: positive when o lies counter-clockwise from this, zero
    // when they are parallel. (1, 0) with (0, 1) gives 1.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // Radians from the positive x axis, counter-clockwise, between -pi and pi.
    float getAngle() const { return std::atan2(y, x); }
    // The zero vector has no direction and is returned unchanged, which avoids dividing by zero.
    Vec2 getNormalized() const { float l = length(); return l > 0 ? Vec2(x / l, y / l) : *this; }
    Vec2 getMidpoint(const Vec2& o) const { return {(x + o.x) * 0.5f, (y + o.y) * 0.5f}; }
    // Positive angles turn counter-clockwise with y up: (2, 1) around the pivot (1, 1) by a
    // quarter turn gives (1, 2), up to rounding.
    Vec2 rotateByAngle(const Vec2& pivot, float angleRad) const {
        float c = std::cos(angleRad), s = std::sin(angleRad);
        // The rotation formula turns about the origin, so the pivot is subtracted first and added
        // back afterwards.
        Vec2 d = *this - pivot;
        return pivot + Vec2(d.x * c - d.y * s, d.x * s + d.y * c);
    }
    bool isZero() const { return x == 0 && y == 0; }
    // Only declared here, since the class is still incomplete at this point; the inline constexpr
    // definitions follow it and can be included in many sources without clashing.
    static const Vec2 ZERO;
    static const Vec2 ONE;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};
// Lets the factor stand on the left as well, as in 2 * v.
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }
inline constexpr Vec2 Vec2::ZERO{0, 0};
inline constexpr Vec2 Vec2::ONE{1, 1};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
using Point = Vec2;

// The 3D counterpart of Vec2, also used for scales and for angles per axis.
struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    float lengthSquared() const { return x * x + y * y + z * z; }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Right-handed: UNIT_X.cross(UNIT_Y) is UNIT_Z. Swapping the operands flips the sign, which
    // matters when building axes as in Mat4::lookAt.
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    // Unit length; the zero vector stays zero.
    Vec3 getNormalized() const { float l = length(); return l > 0 ? Vec3(x / l, y / l, z / l) : *this; }
    static const Vec3 ZERO;
    static const Vec3 ONE;
    static const Vec3 UNIT_X;
    static const Vec3 UNIT_Y;
    static const Vec3 UNIT_Z;
};
inline constexpr Vec3 Vec3::ZERO{0, 0, 0};
inline constexpr Vec3 Vec3::ONE{1, 1, 1};
inline constexpr Vec3 Vec3::UNIT_X{1, 0, 0};
inline constexpr Vec3 Vec3::UNIT_Y{0, 1, 0};
inline constexpr Vec3 Vec3::UNIT_Z{0, 0, 1};

// Homogeneous coordinates for transformVec4: w = 1 makes the translation count, w = 0 leaves it
// out.
struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// Nothing keeps the sides from being negative; subtraction can produce such a size.
struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    Size operator*(float s) const { return {width * s, height * s}; }
    Size operator/(float s) const { return {width / s, height / s}; }
    Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    // Looser than ==, with the fuzzyEqual tolerance on each side, so sizes that differ by rounding
    // still match.
    bool equals(const Size& o) const { return fuzzyEqual(width, o.width) && fuzzyEqual(height, o.height); }
    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0, 0};

// origin is the corner with the smallest x and y as long as the size is not negative, which the
// containment and overlap tests rely on.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }
    // Edges included.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Tests for a gap on either axis and negates it, so rectangles that merely touch do
        // intersect: x from 0 to 10 meets x from 10 to 20.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // A zero-sized rectangle still counts with its origin: joining {0, 0, 0, 0} with {5, 5, 1, 1}
    // gives {0, 0, 6, 6}. Start a running union from the first real rectangle, not from ZERO.
    Rect unionWithRect(const Rect& r) const {
        float x0 = std::min(getMinX(), r.getMinX()), y0 = std::min(getMinY(), r.getMinY());
        float x1 = std::max(getMaxX(), r.getMaxX()), y1 = std::max(getMaxY(), r.getMaxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    // Exact, unlike Size::equals.
    bool equals(const Rect& r) const { return origin == r.origin && size == r.size; }
    bool operator==(const Rect& r) const { return equals(r); }
    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0, 0, 0, 0};

// 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    // (a, b) is where the x axis goes and (c, d) where the y axis goes; tx and ty are added last.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after t: result(p) = this(t(p))
    AffineTransform concatAfter(const AffineTransform& t) const;
    // Gives the transform that undoes this one, for instance to bring a point back into local
    // space.
    AffineTransform inverse() const;
    Rect applyRect(const Rect& r) const;
    static const AffineTransform IDENTITY;
};
inline constexpr AffineTransform AffineTransform::IDENTITY{};

// Small enough to be inlined where transforms are combined per node and per touch.
inline AffineTransform AffineTransform::concatAfter(const AffineTransform& t) const {
    // (this ∘ t)(p) = this(t(p))
    AffineTransform r;
    // The linear parts multiply as 2x2 matrices, each column of t being sent through this.
    r.a = a * t.a + c * t.b;
    r.b = b * t.a + d * t.b;
    r.c = a * t.c + c * t.d;
    r.d = b * t.c + d * t.d;
    // t's offset is itself transformed before this one's is added: scaling by 2 after moving by 3
    // moves by 6 in total.
    r.tx = a * t.tx + c * t.ty + tx;
    r.ty = b * t.tx + d * t.ty + ty;
    return r;
}

inline AffineTransform AffineTransform::inverse() const {
    // The signed area scale; zero means the plane is flattened onto a line or a point, which
    // cannot be undone, and the identity is returned.
    float det = a * d - b * c;
    if (det == 0) return IDENTITY;
    float id = 1.0f / det;
    AffineTransform r;
    r.a = d * id;
    r.b = -b * id;
    r.c = -c * id;
    r.d = a * id;
    // The offset is run backwards through the inverted linear part. For a scale of 2 with tx = 6,
    // id is 0.25, r.a is 0.5 and r.tx is -3, so x = 6 returns to 0.
    r.tx = (c * ty - d * tx) * id;
    r.ty = (b * tx - a * ty) * id;
    return r;
}

// The box around the four transformed corners (bottom left, bottom right,
// top left, top right, each as apply() computes it).
inline Rect AffineTransform::applyRect(const Rect& r) const {
    const float left = r.getMinX(), right = r.getMaxX(), bottom = r.getMinY(), top = r.getMaxY();
    // Each product serves two corners, so it is computed once.
    const float ax0 = a * left, ax1 = a * right, cy0 = c * bottom, cy1 = c * top;
    const float bx0 = b * left, bx1 = b * right, dy0 = d * bottom, dy1 = d * top;
    const float px0 = ax0 + cy0 + tx, px1 = ax1 + cy0 + tx, px2 = ax0 + cy1 + tx, px3 = ax1 + cy1 + tx;
    const float py0 = bx0 + dy0 + ty, py1 = bx1 + dy0 + ty, py2 = bx0 + dy1 + ty, py3 = bx1 + dy1 + ty;
    // A rotation or a mirroring can make any corner the extreme one, so all four compete. A
    // quarter turn takes {0, 0, 2, 1} to {-1, 0, 1, 2}.
    const float x0 = std::min(std::min(std::min(px0, px1), px2), px3);
    const float x1 = std::max(std::max(std::max(px0, px1), px2), px3);
    const float y0 = std::min(std::min(std::min(py0, py1), py2), py3);
    const float y1 = std::max(std::max(std::max(py0, py1), py2), py3);
    return {x0, y0, x1 - x0, y1 - y0};
}
// A rotation (unit quaternion x, y, z, w).
struct Quaternion {
    // w is the cosine of half the angle, so the default with w = 1 is no rotation.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Counter-clockwise (right-handed) by angleRad around axis.
    static Quaternion fromAxisAngle(const Vec3& axis, float angleRad);
    // Degrees around x, then y, then z (the result is Rz * Ry * Rx).
    static Quaternion fromEulerDegrees(const Vec3& degrees);
    // Combines like matrices: a * b turns by b first.
    Quaternion operator*(const Quaternion& o) const;
    // Compares components, so q and -q differ here although they turn vectors alike.
    bool operator==(const Quaternion& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    // Long chains of products drift from unit length through rounding; this restores it, and gives
    // IDENTITY for a zero or non-finite quaternion.
    Quaternion getNormalized() const;
    // Builds a whole matrix on each call; for many vectors, make Mat4::rotation once and use
    // transformVector.
    Vec3 rotate(const Vec3& v) const;
    // The shorter way from a to b at t in [0, 1].
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    static const Quaternion IDENTITY;
};
inline constexpr Quaternion Quaternion::IDENTITY{0, 0, 0, 1};

// Column-major 4x4 matrix (OpenGL order): m[col*4+row].
struct Mat4 {
    // The identity. m[0] to m[3] are the first column and m[12] to m[14] hold the translation.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Mat4 operator*(const Mat4& o) const;
    // *this * fromAffine(t) without the products by the zeros and ones of the
    // affine matrix: the same numbers for finite matrices (a zero may differ
    // in sign).
    Mat4 timesAffine(const AffineTransform& t) const {
        Mat4 r;
        for (int row = 0; row < 4; ++row) {
            const float c0 = m[row], c1 = m[4 + row];
            r.m[row] = c0 * t.a + c1 * t.b;
            r.m[4 + row] = c0 * t.c + c1 * t.d;
            // The affine matrix leaves z alone, so this column is carried over as it is.
            r.m[8 + row] = m[8 + row];
            // The 2D offset is moved along this matrix's x and y columns and then added to its
            // translation.
            r.m[12 + row] = c0 * t.tx + c1 * t.ty + m[12 + row];
        }
        return r;
    }
    // Compares bits, not values: 0 and -0 count as different, and a NaN equals an identical NaN.
    // Suited to detecting an unchanged matrix, not to near equality.
    bool operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }
    Vec3 transformPoint(const Vec3& p) const;
    // Without the translation (directions).
    Vec3 transformVector(const Vec3& v) const;
    Vec4 transformVec4(const Vec4& v) const;
    Vec3 getTranslation() const { return {m[12], m[13], m[14]}; }
    // Perspective over a vertical field of view in degrees (GL clip space).
    static Mat4 perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // The view from eye towards target.
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    static Mat4 rotation(const Quaternion& q);
    // Translation * rotation * scale.
    static Mat4 fromTRS(const Vec3& t, const Quaternion& r, const Vec3& s);
    // Places the point in the plane z = 0 and discards the resulting z.
    Vec2 transformPoint(const Vec2& p) const { Vec3 r = transformPoint(Vec3(p.x, p.y, 0)); return {r.x, r.y}; }
    // Returns IDENTITY when the determinant is exactly zero.
    Mat4 inverse() const;
    static Mat4 fromAffine(const AffineTransform& t);
    AffineTransform toAffine() const;
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 translation(float x, float y, float z);
    static Mat4 scale(float x, float y, float z);
    static const Mat4 IDENTITY;
};

// Expects lo <= hi. A NaN fails both comparisons and comes back unchanged.
template <typename T>
inline T clampf(T v, T lo, T hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace eng
