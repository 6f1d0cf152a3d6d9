/*
 * Implements the 4x4 matrix and quaternion arithmetic used for placing, turning and projecting
 * things in 3D. Matrices are column-major and multiply column vectors, so in a product the
 * right-hand factor acts first, and quaternion products follow the same order. The builders start
 * from a default Mat4, which is the identity, and write just the entries that differ. Rotations
 * are composed and interpolated as quaternions, then pass through Mat4::rotation when they are
 * applied to vectors or built into a matrix.
 */
#include "engine/math/Math.h"

namespace eng {

// Empty braces take the struct's default array, which is the identity.
const Mat4 Mat4::IDENTITY{};

// The result applies o first. translation(3, 0, 0) * scale(2, 2, 2) takes x = 1 to 5, while the
// opposite order takes it to 8.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = s;
        }
    return r;
}

// Treats p as having w = 1 and drops the resulting w, so there is no perspective division; use
// transformVec4 for projection matrices.
Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Inverts through the adjugate: inv receives the signed 3x3 cofactors already transposed, and
// dividing by the determinant finishes the job. It works for general matrices, projections
// included.
Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Row 0 of the adjugate times column 0 of the matrix gives the determinant, which reuses four
    // cofactors computed above.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A singular matrix, for example one with a zero scale, gives the identity; callers that must
    // tell the cases apart have to check beforehand.
    if (det == 0) return IDENTITY;
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

// The z row and column stay those of the identity, so z passes through unchanged.
Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 r;
    r.m[0] = t.a; r.m[1] = t.b;
    r.m[4] = t.c; r.m[5] = t.d;
    r.m[12] = t.tx; r.m[13] = t.ty;
    return r;
}

// Keeps what happens to x and y in the plane z = 0 and drops the rest; a matrix made by fromAffine
// comes back exactly.
AffineTransform Mat4::toAffine() const { return {m[0], m[1], m[4], m[5], m[12], m[13]}; }

// Maps the given box onto -1 to 1 on each axis. With l = 0 and r = 800, m[0] is 0.0025 and m[12]
// is -1, so x = 0 lands on -1 and x = 800 on 1. Opposite planes must differ, as their differences
// are divisors.
Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -2 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

Vec3 Mat4::transformVector(const Vec3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Keeps w, so the caller can clip or divide by it after a perspective matrix.
Vec4 Mat4::transformVec4(const Vec4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    // The cotangent of half the field of view: 90 degrees gives 1, and narrower angles give more
    // and so magnify.
    const float t = 1.0f / std::tan(degToRad(fovY) * 0.5f);
    Mat4 p;
    p.m[0] = t / aspect;
    p.m[5] = t;
    p.m[10] = (f + n) / (n - f);
    // Makes the resulting w equal to -z, the depth in front of the camera. A point at z = -n gets
    // z = -n and w = n, which divides to -1; one at z = -f divides to 1.
    p.m[11] = -1;
    p.m[14] = 2 * f * n / (n - f);
    // The default matrix has 1 here, which would add a constant to w.
    p.m[15] = 0;
    return p;
}

Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    const Vec3 back = (eye - target).getNormalized();  // the camera looks down its -z
    // up must not be parallel to the viewing direction, and eye must differ from target: otherwise
    // the cross product is zero and no sideways axis can be derived.
    const Vec3 right = up.cross(back).getNormalized();
    // Needs no normalizing, being the cross product of two perpendicular unit vectors.
    const Vec3 upward = back.cross(right);
    Mat4 v;
    v.m[0] = right.x; v.m[4] = right.y; v.m[8] = right.z;
    v.m[1] = upward.x; v.m[5] = upward.y; v.m[9] = upward.z;
    v.m[2] = back.x; v.m[6] = back.y; v.m[10] = back.z;
    // The camera axes fill the rows, so these dot products move eye to the origin. From eye (0, 0,
    // 5) looking at the origin, m[14] is -5 and the target ends up 5 units ahead on -z.
    v.m[12] = -right.dot(eye);
    v.m[13] = -upward.dot(eye);
    v.m[14] = -back.dot(eye);
    return v;
}

// Expects a unit quaternion and does not normalize it. A quarter turn about z has z = w = 0.7071,
// giving m[0] = 0 and m[1] = 1: the x axis turns onto y.
Mat4 Mat4::rotation(const Quaternion& q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[1] = 2 * (x * y + z * w);
    r.m[2] = 2 * (x * z - y * w);
    r.m[4] = 2 * (x * y - z * w);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[6] = 2 * (y * z + x * w);
    r.m[8] = 2 * (x * z + y * w);
    r.m[9] = 2 * (y * z - x * w);
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}

Mat4 Mat4::fromTRS(const Vec3& t, const Quaternion& q, const Vec3& s) {
    Mat4 r = rotation(q);
    // Scaling the columns equals multiplying by a scale matrix on the right, so the scale acts
    // along the object's own axes before the rotation.
    for (int row = 0; row < 3; ++row) {
        r.m[0 + row] *= s.x;
        r.m[4 + row] *= s.y;
        r.m[8 + row] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// --- Quaternion ------------------------------------------------------------------

Quaternion Quaternion::fromAxisAngle(const Vec3& axis, float angle) {
    const Vec3 a = axis.getNormalized();
    // Half the angle, because rotating a vector applies the quaternion twice, once on each side.
    const float s = std::sin(angle * 0.5f);
    return {a.x * s, a.y * s, a.z * s, std::cos(angle * 0.5f)};
}

Quaternion Quaternion::fromEulerDegrees(const Vec3& d) {
    // The rightmost factor acts first, hence x, then y, then z.
    return fromAxisAngle(Vec3::UNIT_Z, degToRad(d.z)) * fromAxisAngle(Vec3::UNIT_Y, degToRad(d.y)) *
           fromAxisAngle(Vec3::UNIT_X, degToRad(d.x));
}

// The Hamilton product, which depends on order: the result turns by o first and then by this.
Quaternion Quaternion::operator*(const Quaternion& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Quaternion Quaternion::getNormalized() const {
    const float l = std::sqrt(x * x + y * y + z * z + w * w);
    // Written as !(l > 0) so that NaN falls back to the identity along with zero; the second test
    // catches an infinite length.
    if (!(l > 0) || !std::isfinite(l)) return IDENTITY;
    return {x / l, y / l, z / l, w / l};
}

Vec3 Quaternion::rotate(const Vec3& v) const { return Mat4::rotation(*this).transformVector(v); }

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b0, float t) {
    Quaternion b = b0;
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation. A negative cosine means the long way round, so one end is
    // negated.
    if (cosom < 0) {
        cosom = -cosom;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    float ka = 1 - t, kb = t;
    // For nearly equal rotations sinom is close to zero and would ruin the division, and rounding
    // could lift the cosine above 1, where acos gives NaN. Plain linear weights serve there.
    if (cosom < 0.9995f) {
        const float omega = std::acos(cosom), sinom = std::sin(omega);
        // With omega at 60 degrees and t = 0.5 both weights are sin 30 / sin 60, about 0.577.
        ka = std::sin((1 - t) * omega) / sinom;
        kb = std::sin(t * omega) / sinom;
    }
    // Linear weights cut the corner of the arc and leave the sum slightly short, so it is brought
    // back to unit length.
    return Quaternion(a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb)
        .getNormalized();
}

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 o;
    o.m[12] = x; o.m[13] = y; o.m[14] = z;
    return o;
}

// A zero factor flattens that axis, and inverse() then has nothing to invert.
Mat4 Mat4::scale(float x, float y, float z) {
    Mat4 o;
    o.m[0] = x; o.m[5] = y; o.m[10] = z;
    return o;
}

} // namespace eng
