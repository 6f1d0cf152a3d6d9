/*
 * Builds perspective and orthographic cameras and converts points between window and world space.
 * The factories set a projection, and each change of eye, target or up goes through update(),
 * which refreshes the cached view-projection and its inverse. Project uses the first, unproject
 * the second, and rayThrough joins two unprojected points.
 */
#include "engine/scene/Camera.h"

#include <cmath>

#include "engine/base/Log.h"

namespace eng {

Camera* Camera::createPerspective(float fovY, float aspect, float n, float f) {
    // Written as !(x > 0) rather than x <= 0 so that NaN is rejected too.
    if (!(fovY > 0 && fovY < 180) || !(aspect > 0) || !(n > 0) || !(f > n) || !std::isfinite(f) ||
        !std::isfinite(aspect)) {
        logPrint(LOG_WARN, "Camera", "no perspective of fov %g, aspect %g, planes %g..%g", fovY, aspect, n, f);
        return nullptr;
    }
    return createInitialisedBy<Camera>([&](Camera* c) {
        c->_type = Type::PERSPECTIVE;
        c->_near = n;
        c->_far = f;
        c->_projection = Mat4::perspective(fovY, aspect, n, f);
        c->update();
        return true;
    });
}

Camera* Camera::createOrthographic(float w, float h, float n, float f) {
    // Unlike the perspective case, the near plane may be zero or negative.
    if (!(w > 0) || !(h > 0) || !(f > n) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(f)) {
        logPrint(LOG_WARN, "Camera", "no orthographic projection of %g x %g, planes %g..%g", w, h, n, f);
        return nullptr;
    }
    return createInitialisedBy<Camera>([&](Camera* c) {
        c->_type = Type::ORTHOGRAPHIC;
        c->_near = n;
        c->_far = f;
        c->_projection = Mat4::orthographic(-w / 2, w / 2, -h / 2, h / 2, n, f);
        c->update();
        return true;
    });
}

Camera* Camera::createDefault(const Size& win) {
    // A side that is zero or negative becomes 1, which keeps the aspect division below valid.
    const Size s(win.width > 0 ? win.width : 1, win.height > 0 ? win.height : 1);
    constexpr float kFov = 60;
    // At this distance the plane z = 0 fills the view exactly: half the height
    // over the tangent of half the field of view.
    const float eyeZ = s.height * 0.5f / std::tan(degToRad(kFov * 0.5f));
    // For a 960 x 640 window eyeZ is 320 / tan(30°), about 554.3, and the far plane is at about
    // 1514.3, which is 960 behind z = 0.
    Camera* c = createPerspective(kFov, s.width / s.height, 10, eyeZ + std::max(s.width, s.height));
    if (!c) return nullptr;
    // Set directly because lookAt runs update() once for both eye and target.
    c->_eye = Vec3(s.width / 2, s.height / 2, eyeZ);
    c->lookAt(Vec3(s.width / 2, s.height / 2, 0), Vec3::UNIT_Y);
    return c;
}

void Camera::setEye(const Vec3& eye) {
    _eye = eye;
    update();
}

void Camera::lookAt(const Vec3& target, const Vec3& up) {
    _target = target;
    _up = up;
    update();
}

void Camera::update() {
    // A target on the eye, or an up along the view, keeps the last good view.
    const Vec3 back = _eye - _target;
    // The cross product is zero when up is parallel to the view or has no length; no sideways axis
    // could be built from it.
    if (back.lengthSquared() > 0 && _up.cross(back).lengthSquared() > 0) _view = Mat4::lookAt(_eye, _target, _up);
    _viewProjection = _projection * _view;
    _inverseViewProjection = _viewProjection.inverse();
}

bool Camera::unproject(const Size& win, const Vec3& w, Vec3* world) const {
    if (!world || !(win.width > 0) || !(win.height > 0)) return false;
    // Window y runs down and depth runs 0..1, while clip space runs up and -1..1. In a 960 x 640
    // window, (480, 160, 0) becomes (0, 0.5, -1).
    const Vec4 ndc(2 * w.x / win.width - 1, 1 - 2 * w.y / win.height, 2 * w.z - 1, 1);
    const Vec4 p = _inverseViewProjection.transformVec4(ndc);
    if (!(std::fabs(p.w) > 1e-12f) || !std::isfinite(p.w)) return false;
    *world = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
    // *world has been written by now, so it must not be used when this returns false.
    return std::isfinite(world->x) && std::isfinite(world->y) && std::isfinite(world->z);
}

// Reverses the mapping in unproject: (0, 0.5, -1) gives back (480, 160, 0). A w of zero cannot be
// divided and yields ZERO.
Vec3 Camera::project(const Size& win, const Vec3& world) const {
    const Vec4 c = _viewProjection.transformVec4(Vec4(world.x, world.y, world.z, 1));
    if (c.w == 0) return Vec3::ZERO;
    const float x = c.x / c.w, y = c.y / c.w, z = c.z / c.w;
    return {(x + 1) * 0.5f * win.width, (1 - y) * 0.5f * win.height, (z + 1) * 0.5f};
}

bool Camera::rayThrough(const Size& win, const Vec2& window, Ray* ray) const {
    // Depth 0 is the near plane and depth 1 the far plane, so the ray starts on the near plane and
    // points away from the viewer. On failure *ray is left unchanged.
    Vec3 nearPoint, farPoint;
    if (!ray || !unproject(win, Vec3(window.x, window.y, 0), &nearPoint) ||
        !unproject(win, Vec3(window.x, window.y, 1), &farPoint))
        return false;
    const Vec3 d = farPoint - nearPoint;
    if (!(d.lengthSquared() > 0)) return false;
    *ray = Ray(nearPoint, d);
    return true;
}

} // namespace eng
