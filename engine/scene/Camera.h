#pragma once
// A camera for 3D drawing and picking: a projection (perspective or
// orthographic) and a view from an eye position towards a target.
//
// Window coordinates, as unproject and project use them: x from the left,
// y from the top, over the given window size (the design size in points);
// depth 0 is the near plane and 1 the far plane.
//
// The default camera of a scene (Scene::getDefaultCamera) is a perspective
// camera placed so that the plane z = 0 shows exactly what the 2D projection
// shows: one unit per design point, origin at the lower left. 3D nodes draw
// through it, so a model at z = 0 lines up with the 2D nodes around it.
#include "engine/base/Ref.h"
#include "engine/math/Geometry3D.h"
#include "engine/math/Math.h"

namespace eng {


class Camera : public Ref {
public:
    enum class Type { PERSPECTIVE, ORTHOGRAPHIC };

    // Field of view in degrees (vertical); null when the numbers make no projection.
    static Camera* createPerspective(float fovYDegrees, float aspect, float nearPlane, float farPlane);
    static Camera* createOrthographic(float width, float height, float nearPlane, float farPlane);
    // The camera a scene of the given size draws its 3D nodes with (see above).
    static Camera* createDefault(const Size& windowSize);

    Type getType() const { return _type; }
    float getNearPlane() const { return _near; }
    float getFarPlane() const { return _far; }

    void setEye(const Vec3& eye);
    const Vec3& getEye() const { return _eye; }
    void lookAt(const Vec3& target, const Vec3& up = Vec3::UNIT_Y);
    const Vec3& getTarget() const { return _target; }

    const Mat4& getProjectionMatrix() const { return _projection; }
    const Mat4& getViewMatrix() const { return _view; }
    const Mat4& getViewProjectionMatrix() const { return _viewProjection; }

    // Window point (x, y, depth) to world space; false when it has no image
    // (a degenerate projection).
    bool unproject(const Size& windowSize, const Vec3& window, Vec3* world) const;
    // World point to window (x, y, depth).
    Vec3 project(const Size& windowSize, const Vec3& world) const;
    // The ray from the eye through a window point: unprojects depth 0 and 1.
    bool rayThrough(const Size& windowSize, const Vec2& window, Ray* ray) const;


    Camera() = default;

private:
    void update();

    Type _type = Type::PERSPECTIVE;
    float _near = 1, _far = 1000;
    Mat4 _projection, _view, _viewProjection, _inverseViewProjection;
    Vec3 _eye{0, 0, 1}, _target, _up = Vec3::UNIT_Y;
};

} // namespace eng
