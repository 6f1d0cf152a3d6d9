// Cameras: the default camera lines the plane z = 0 up with the 2D
// projection, unproject and project undo each other, rays through the window.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Camera.h"
#include "engine/render/RenderView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

namespace {
using eng::Camera;
using eng::Size;
using eng::Vec2;
using eng::Vec3;

// Checks the camera by sending points through its matrices and comparing them with positions known
// beforehand. Points go forward into the window, back out of it, or become rays that are then met
// with the plane z = 0. The perspective and orthographic factories are also given numbers no view
// can be built from, and must answer null. The last test takes its camera from a running scene, so
// it depends on the director's design size.
class CameraTest : public eng::EngineTest {};

TEST_F(CameraTest, TheDefaultCameraShowsThePlaneZeroLikeThe2DProjection) {
    const Size win(1363, 768);
    eng::RefPtr<Camera> camera(Camera::createDefault(win));
    ASSERT_NE(camera.get(), nullptr);
    const eng::Mat4 ortho = eng::Mat4::orthographic(0, win.width, 0, win.height, -1024, 1024);
    // Two opposite corners, an off-centre point and the exact centre, all at z = 0, the one depth
    // where perspective and 2D projection are meant to agree.
    for (const Vec2 p : {Vec2(0, 0), Vec2(1363, 768), Vec2(100, 700), Vec2(681.5f, 384)}) {
        const eng::Vec4 a = camera->getViewProjectionMatrix().transformVec4(eng::Vec4(p.x, p.y, 0, 1));
        const eng::Vec4 b = ortho.transformVec4(eng::Vec4(p.x, p.y, 0, 1));
        // A perspective matrix leaves w other than 1, so x and y are comparable only after the
        // division. The result spans 2 units across the window, so 1e-4 is about 0.07 pixel at a
        // width of 1363.
        EXPECT_NEAR(a.x / a.w, b.x / b.w, 1e-4f);
        EXPECT_NEAR(a.y / a.w, b.y / b.w, 1e-4f);
        // In window coordinates y runs down.
        const Vec3 w = camera->project(win, Vec3(p.x, p.y, 0));
        EXPECT_NEAR(w.x, p.x, 0.05f);
        // For example (100, 700) must land at window y 768 - 700 = 68.
        EXPECT_NEAR(w.y, win.height - p.y, 0.05f);
    }
}

TEST_F(CameraTest, UnprojectUndoesProjectAndRaysMeetThePlaneWhereTheTouchIs) {
    const Size win(1363, 768);
    eng::RefPtr<Camera> camera(Camera::createDefault(win));
    for (const Vec3 p : {Vec3(200, 300, 0), Vec3(1000, 50, 120), Vec3(681, 384, -300)}) {
        // The depth in w.z has to be kept along with x and y, as it is what lets unproject find
        // the one point on the line of sight.
        const Vec3 w = camera->project(win, p);
        Vec3 back;
        ASSERT_TRUE(camera->unproject(win, w, &back));
        EXPECT_NEAR(back.x, p.x, 0.2f);
        EXPECT_NEAR(back.y, p.y, 0.2f);
        EXPECT_NEAR(back.z, p.z, 0.5f);
    }
    eng::Ray ray;
    ASSERT_TRUE(camera->rayThrough(win, Vec2(300, 768 - 500), &ray));
    // Solves origin.z + t * direction.z = 0 for the distance to the plane. Window y 268 is 768 -
    // 500, so the hit must come back at y = 500.
    const float t = -ray.origin.z / ray.direction.z;
    const Vec3 hit = ray.origin + ray.direction * t;
    EXPECT_NEAR(hit.x, 300, 0.1f);
    EXPECT_NEAR(hit.y, 500, 0.1f);
    EXPECT_LT(ray.direction.z, 0) << "into the screen";
}

TEST_F(CameraTest, ImpossibleCamerasAreRefused) {
    // Zero as the first or second argument, a far distance below the near one, and a NaN each
    // leave no usable projection.
    EXPECT_EQ(Camera::createPerspective(0, 1, 1, 10), nullptr);
    EXPECT_EQ(Camera::createPerspective(60, 0, 1, 10), nullptr);
    EXPECT_EQ(Camera::createPerspective(60, 1, 10, 1), nullptr);
    EXPECT_EQ(Camera::createPerspective(60, 1, 1, std::nanf("")), nullptr);
    EXPECT_EQ(Camera::createOrthographic(0, 1, 1, 10), nullptr);
    eng::RefPtr<Camera> c(Camera::createPerspective(60, 1, 1, 100));
    Vec3 out;
    EXPECT_FALSE(c->unproject(Size(0, 0), Vec3(1, 1, 0), &out));
    // Looking at its own eye keeps the last good view.
    c->setEye(Vec3(0, 0, 5));
    c->lookAt(Vec3(0, 0, 5));
    // With eye and target equal there is no direction to look in. That unproject still succeeds
    // shows the matrices can still be inverted.
    EXPECT_TRUE(c->unproject(Size(10, 10), Vec3(5, 5, 0.5f), &out));
}

TEST_F(CameraTest, AnOrthographicCameraUnprojectsStraightRays) {
    eng::RefPtr<Camera> c(Camera::createOrthographic(200, 100, 1, 1000));
    c->setEye(Vec3(0, 0, 500));
    c->lookAt(Vec3(0, 0, 0));
    eng::Ray ray;
    ASSERT_TRUE(c->rayThrough(Size(200, 100), Vec2(150, 25), &ray));
    // The view is 200 by 100 around the eye's axis, so window (150, 25) is 150 - 100 = 50 to the
    // right and 50 - 25 = 25 up. The origin moves with the pixel while the direction stays the
    // same.
    EXPECT_NEAR(ray.origin.x, 50, 1e-3f);
    EXPECT_NEAR(ray.origin.y, 25, 1e-3f);
    EXPECT_NEAR(ray.direction.z, -1, 1e-5f);
}

TEST_F(CameraTest, AScenesDefaultCameraFollowsTheWindowSize) {
    eng::Scene* scene = runScene();
    Camera* first = scene->getDefaultCamera();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(scene->getDefaultCamera(), first);
    director()->setDesignResolutionSize(800, 600, eng::ResolutionPolicy::EXACT_FIT);
    Camera* second = scene->getDefaultCamera();
    ASSERT_NE(second, nullptr);
    // The new centre, 400 of 800, must project onto itself. A camera still sized for the former
    // window would put it elsewhere.
    EXPECT_NEAR(second->project(Size(800, 600), Vec3(400, 300, 0)).x, 400, 0.05f);
}

} // namespace
