// The tappable 3D sprite: hit tests through the camera on turned models, the
// custom box, no camera, animations by name, the debug box and cloning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/Camera.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchInput.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "nodes/DrawNode3D.h"
#include "nodes/YKSprite3D.h"
#include "support/ColourMatch.h"
#include "support/GLScene.h"

namespace {
using eng::Vec2;
using eng::Vec3;

const std::string kModel = std::string(ZELLY_FIXTURES_DIR) + "/nodes_3d/box3d.glb";
// It serves as a separate animation source: a clip is read from this file and played on a model
// that was loaded from kModel.
const std::string kTextModel = std::string(ZELLY_FIXTURES_DIR) + "/nodes_3d/box3d.gltf";

class YKSprite3DTest : public testsupport::GLSceneTest {
protected:
    // The cube alone (arm hidden), 40 points wide, in the middle of the scene.
    YKSprite3D* addCube(eng::Camera* camera = nullptr) {
        // With a null camera the sprite is tested through the running scene's camera. The arm is
        // hidden so that the box is only the cube, from -1 to 1, which a scale of 20 makes 60 to
        // 100 across and 40 to 80 up.
        YKSprite3D* s = YKSprite3D::create(kModel, camera);
        EXPECT_NE(s, nullptr);
        // EXPECT_NE does not stop the function, so the null has to be handed back here for the
        // caller's ASSERT_NE to end the test.
        if (!s) return nullptr;
        s->getMeshByName("Arm")->setVisible(false);
        s->setPosition(80, 60);
        s->setScale(20);
        s->setScaleZ(20);
        scene->addChild(s);
        return s;
    }
    // Taps at a world point; true when it was a click on `s`.
    bool tapHits(YKSprite3D* s, const Vec2& p) {
        int clicks = 0;
        s->setOnClick([&clicks](eng::Node*, YKTouchEvent*) { ++clicks; });
        eng::TouchInput::began(1, p);
        eng::TouchInput::ended(1, p);
        advance(0.3f);  // past the double-click window
        // The handler refers to the local counter, so it has to be taken off before the function
        // returns. It also leaves the sprite without a handler for the next call.
        s->setOnClick(nullptr);
        return clicks == 1;
    }
};

TEST_F(YKSprite3DTest, IsKindFourAndSizedByItsBox) {
    YKSprite3D* s = YKSprite3D::create(kModel, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(YKBase::nodeYKInstanceType(s), 4);
    EXPECT_EQ(s->getModelFileName(), kModel);
    EXPECT_EQ(s->getModelTextureFileName(), "");
    EXPECT_FLOAT_EQ(s->getContentSize().width, 3.7f);  // x from -1 to 2.7
    EXPECT_FLOAT_EQ(s->getContentSize().height, 2);
    // A model that cannot be loaded gives null and not an empty sprite, so callers have to check
    // the result.
    EXPECT_EQ(YKSprite3D::create("no-such-model.glb", nullptr), nullptr);
    const std::string red = std::string(ZELLY_ASSETS_DIR) + "/demo/sprite_red.png";
    YKSprite3D* painted = YKSprite3D::create(kModel, red, nullptr);
    ASSERT_NE(painted, nullptr);
    EXPECT_EQ(painted->getModelTextureFileName(), red);
    // The width of 64 pixels shows that the picture really reached the mesh and that more than its
    // name was stored.
    EXPECT_EQ(painted->getMeshByIndex(0)->getTexture()->getPixelsWide(), 64);
    YKSprite3D* unpainted = YKSprite3D::create(kModel, "no-such-picture.png", nullptr);
    ASSERT_NE(unpainted, nullptr) << "a missing picture keeps the model's own";
    // A picture that failed to load leaves the name empty, so the getter tells whether a
    // replacement is in use and not what was asked for.
    EXPECT_EQ(unpainted->getModelTextureFileName(), "");
}

TEST_F(YKSprite3DTest, ARayMissesATurnedModelWhereItsSquareWouldBe) {
    YKSprite3D* s = addCube();
    ASSERT_NE(s, nullptr);
    // Unturned: the square from 60 to 100 across.
    EXPECT_TRUE(tapHits(s, Vec2(98, 78)));
    EXPECT_FALSE(tapHits(s, Vec2(105, 60)));
    // Turned 45 degrees in its plane it is a diamond: the square's corner is
    // outside it, and the diamond's point beyond the square's side inside.
    s->setRotation3D(Vec3(0, 0, 45));
    // In the plane through its middle the diamond reaches 20 * 1.414 = 28.3 along each axis. The
    // corner point has 18 + 18 = 36, which is outside, and the side point has 25 + 0, which is
    // inside.
    EXPECT_FALSE(tapHits(s, Vec2(98, 78)));
    EXPECT_TRUE(tapHits(s, Vec2(105, 60)));
    EXPECT_TRUE(tapHits(s, Vec2(80, 60)));
    // Flattened to a tile and tipped back 80 degrees around x it is a thin
    // band nearly edge-on, as wide as before and only a few points high.
    s->setScaleZ(1);
    s->setRotation3D(Vec3(80, 0, 0));
    EXPECT_TRUE(tapHits(s, Vec2(99, 60)));
    // Half the height is about 20 * cos 80 + 1 * sin 80 = 3.5 + 1 = 4.5 points around y = 60. The
    // point at 86 would be close to the untipped square but is far above this band.
    EXPECT_FALSE(tapHits(s, Vec2(80, 86)));
}

TEST_F(YKSprite3DTest, ACustomBoxIsAllThatCounts) {
    YKSprite3D* s = addCube();
    ASSERT_NE(s, nullptr);
    // The box is in model units, so the scale applies to it: 0.25 * 20 = 5 points to each side,
    // which is 75 to 85 across and 55 to 65 up.
    s->setCustomizeTouchAABB(eng::AABB(Vec3(-0.25f, -0.25f, -0.25f), Vec3(0.25f, 0.25f, 0.25f)));
    EXPECT_TRUE(s->isCustomizeTouchAABB());
    EXPECT_TRUE(tapHits(s, Vec2(82, 62)));
    EXPECT_FALSE(tapHits(s, Vec2(95, 60))) << "inside the cube, outside the custom box";
    s->cancelCustomizeTouchAABB();
    // The same point that was just refused counts again, so cancelling brings back the box of the
    // meshes.
    EXPECT_TRUE(tapHits(s, Vec2(95, 60)));
}

TEST_F(YKSprite3DTest, AHeldCameraDecidesTheRay) {
    // A camera from far off to the right sees the cube somewhere else: with it
    // held, the middle of the screen no longer meets the cube.
    eng::RefPtr<eng::Camera> side(eng::Camera::createPerspective(60, 160.f / 120.f, 1, 2000));
    side->setEye(Vec3(600, 60, 300));
    side->lookAt(Vec3(600, 60, 0));
    YKSprite3D* s = addCube(side.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getCamera3d(), side.get());
    // (80, 60) is the middle of the 160 x 120 screen, so the ray from this camera runs straight to
    // (600, 60, 0), which is 520 points to the right of the cube.
    EXPECT_FALSE(tapHits(s, Vec2(80, 60)));
    s->setCamera3d(nullptr);
    EXPECT_TRUE(tapHits(s, Vec2(80, 60))) << "back to the scene's camera";
}

TEST_F(YKSprite3DTest, DraggingMovesItLikeAnyNode) {
    YKSprite3D* s = addCube();
    ASSERT_NE(s, nullptr);
    s->setOnWillMoveTo([](eng::Node*, YKTouchEvent*) { return true; });
    eng::TouchInput::began(1, Vec2(80, 60));
    eng::TouchInput::moved(1, Vec2(90, 65));
    eng::TouchInput::moved(1, Vec2(100, 70));
    eng::TouchInput::ended(1, Vec2(100, 70));
    // The two moves add up to (20, 10), so the node goes from (80, 60) to (100, 70). The step from
    // the first touch to the first move is included and not swallowed.
    EXPECT_NEAR(s->getPositionX(), 100, 1e-3f);
    EXPECT_NEAR(s->getPositionY(), 70, 1e-3f);
}

class NoSceneTest : public eng::EngineTest {};

TEST_F(NoSceneTest, WithoutACameraNoTouchIsTaken) {
    YKSprite3D* s = YKSprite3D::create(kModel, nullptr);
    ASSERT_NE(s, nullptr);
    s->setPosition(681, 384);
    s->setScale(100);
    eng::RefPtr<eng::Touch> touch(new eng::Touch());
    // The new object starts with one reference and RefPtr adds its own. This release drops the
    // first, so RefPtr is the only owner.
    touch->release();
    touch->setTouchInfo(1, Vec2(681, 384));
    ASSERT_EQ(director()->getRunningScene(), nullptr);
    // There is neither a camera of its own nor a running scene to borrow one from, so no ray can
    // be formed and the answer is false.
    EXPECT_FALSE(s->containsTouchLocation(touch.get()));
    // With a camera of its own it sees the touch.
    eng::RefPtr<eng::Camera> camera(eng::Camera::createDefault(director()->getWinSize()));
    s->setCamera3d(camera.get());
    EXPECT_TRUE(s->containsTouchLocation(touch.get()));
    // A null touch is refused even though a camera is set by now, so the false does not come from
    // the missing camera.
    EXPECT_FALSE(s->containsTouchLocation(nullptr));
}

TEST_F(YKSprite3DTest, PlayAnimationRepeatsForeverThreeTimesOrNotAtAll) {
    YKSprite3D* s = addCube();
    ASSERT_NE(s, nullptr);
    // 0: forever.
    eng::Action* forever = s->playAnimation(kTextModel, "wave", 0, 1, 0, true);
    ASSERT_NE(forever, nullptr);
    EXPECT_NE(dynamic_cast<eng::RepeatForever*>(forever), nullptr);
    // A step of zero length lets the new action start first, so that the time run afterwards
    // counts in full.
    advance(0);
    runFor(10.25);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);

    // 3: three times of one second, the others stopped first.
    eng::Action* three = s->playAnimation("", "wave", 0, 1, 3, true);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    advance(0);
    runFor(2.5);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
    eng::Mesh* arm = s->getMeshByName("Arm");
    // The mesh's box has to be worked out again before it is read, because the animation has moved
    // the arm since. After 2.5 seconds two waves are over and the third is at its middle.
    arm->calculateAABB();
    EXPECT_NEAR(arm->getAABB().min.x, 1.5f, 1e-2f) << "half way through the third wave";
    // 2.5 + 0.6 = 3.1 seconds, just past the three rounds, so the action has ended and removed
    // itself.
    runFor(0.6);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);

    // An unknown name: null, and what runs keeps running.
    s->playAnimation(0, 2, 0, false);  // the model's first animation, "spin"
    ASSERT_EQ(s->getNumberOfRunningActions(), 1u);
    // The last argument asks to stop the other actions, yet "spin" survives. The animation has to
    // be found before anything is stopped, for an unknown name as well as for a missing file.
    EXPECT_EQ(s->playAnimation("", "jump", 0, 1, 1, true), nullptr);
    EXPECT_EQ(s->playAnimation("no-such-file.glb", "wave", 0, 1, 1, true), nullptr);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);
}

TEST_F(YKSprite3DTest, PictureOperationsDoNothing) {
    YKSprite3D* s = addCube();
    ASSERT_NE(s, nullptr);
    eng::Texture2D* before = s->getMeshByIndex(0)->getTexture();
    s->loadSpriteTexture(false);
    s->loadSpriteTexture(true);
    s->unloadSpriteTexture();
    s->loadSpriteTextureAddSuffix("_", "press", false);
    s->loadSpriteTextureRemoveSuffix("_", false);
    s->setSelectedSpriteSuffix("_", "press", false);
    // The tap goes through a press and a lift with a selected suffix set. It also shows that
    // unloading did not hide the sprite, as it does hide a YKLayer.
    EXPECT_TRUE(tapHits(s, Vec2(80, 60)));
    EXPECT_EQ(s->getMeshByIndex(0)->getTexture(), before);
}

TEST_F(YKSprite3DTest, TheDebugCubeHasTwelveEdgesInOrderAndFollowsTheMeshes) {
    YKSprite3D* s = YKSprite3D::create(kModel, nullptr);
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    s->setDebugDrawEnabled(true);
    s->setDebugDrawEnabled(true);
    ASSERT_NE(s->getDebugNode(), nullptr);
    EXPECT_EQ(s->getChildrenCount(), 1u) << "one node when switched on twice";
    // The lines are filled by the update of a frame, so one frame has to pass before the vertices
    // can be read.
    advance(kFrame);
    const DrawNode3D* lines = s->getDebugNode();
    ASSERT_EQ(lines->getVertexCount(), 24);
    Vec3 c[8];
    s->getTouchAABB().getCorners(c);
    // The first eight pairs run around two opposite faces and the last four join them. In each of
    // those four the corner numbers add up to 7, because getCorners lists the second face in the
    // opposite direction.
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 7}, {1, 6}, {2, 5}, {3, 4}};
    for (int e = 0; e < 12; ++e) {
        // Each edge takes two vertices in a row, so edge e is at 2e and 2e + 1, and twelve edges
        // make the 24 vertices checked above.
        EXPECT_EQ(lines->getVertices()[e * 2].position, c[edges[e][0]]) << "edge " << e;
        EXPECT_EQ(lines->getVertices()[e * 2 + 1].position, c[edges[e][1]]) << "edge " << e;
    }
    EXPECT_EQ(lines->getVertices()[0].colour, eng::Color4B(0, 255, 0, 255));
    EXPECT_FLOAT_EQ(lines->getVertices()[0].position.x, -1);

    // The arm waves: next frame the box reaches where the arm went.
    s->playAnimation("", "wave", 0.5f, 0.01f, 1, true);
    advance(0);
    advance(kFrame);
    float minX = 0;
    for (int i = 0; i < lines->getVertexCount(); ++i) minX = std::min(minX, lines->getVertices()[i].position.x);
    EXPECT_FLOAT_EQ(minX, -1) << "the cube is still the leftmost";
    // Hidden meshes do not count towards the box, so hiding the cube lets the arm's own extent
    // show.
    s->getMeshByName("Box")->setVisible(false);
    advance(kFrame);
    // The search starts above the expected 1.5 this time. Starting from 0, as before, would leave
    // the minimum at 0 and hide the result.
    minX = 10;
    for (int i = 0; i < lines->getVertexCount(); ++i) minX = std::min(minX, lines->getVertices()[i].position.x);
    EXPECT_NEAR(minX, 1.5f, 1e-2f) << "only the bent arm is left";

    s->setDebugDrawEnabled(false);
    EXPECT_EQ(s->getDebugNode(), nullptr);
    // Switching off removes the line node from the children, so switching on later has to make one
    // again.
    EXPECT_EQ(s->getChildrenCount(), 0u);
    advance(kFrame);  // the update still runs and does nothing
    s->setDebugDrawEnabled(true);
    EXPECT_EQ(s->getChildrenCount(), 1u);
}

TEST_F(YKSprite3DTest, TheGreenBoxIsDrawn) {
    REQUIRE_GL_CONTEXT();
    YKSprite3D* s = addCube();
    ASSERT_NE(s, nullptr);
    s->setRotation3D(Vec3(20, 30, 0));
    s->setDebugDrawEnabled(true);
    advance(kFrame);
    drawFrame();
    EXPECT_EQ(renderer.getDrawnBatches(), 2u) << "the cube and its lines";
    int green = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const eng::Color4B p = pixel(x, y);
            // The comparison adds 0 or 1 for each pixel. Limits are used in place of exact green
            // so that pixels slightly mixed at the edges of a line still count.
            green += p.g > 200 && p.r < 60 && p.b < 60;
        }
    EXPECT_GT(green, 40) << "the box's edges show";
}

TEST_F(YKSprite3DTest, CloneKeepsModelTextureAndProperties) {
    const std::string red = std::string(ZELLY_ASSETS_DIR) + "/demo/sprite_red.png";
    eng::RefPtr<eng::Camera> camera(eng::Camera::createDefault(eng::Size(160, 120)));
    YKSprite3D* s = YKSprite3D::create(kModel, red, camera.get());
    ASSERT_NE(s, nullptr);
    s->setUserTag(7);
    s->setOpacity(100);
    s->setColor(eng::Color3B(10, 20, 30));
    s->setPosition(12, 34);
    auto* copy = dynamic_cast<YKSprite3D*>(s->clone(true, true));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getModelFileName(), kModel);
    EXPECT_EQ(copy->getModelTextureFileName(), red);
    // The camera is not carried over: the original holds one, but the copy starts with null and so
    // uses the scene's camera until it is given its own.
    EXPECT_EQ(copy->getCamera3d(), nullptr);
    EXPECT_EQ(copy->getUserTag(), 7);
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getColor(), eng::Color3B(10, 20, 30));
}

TEST_F(YKSprite3DTest, RectanglesInWorldAndNode) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(10, 5);
    scene->addChild(parent);
    YKSprite3D* s = YKSprite3D::create(kModel, nullptr);
    ASSERT_NE(s, nullptr);
    s->getMeshByName("Arm")->setVisible(false);
    s->setPosition(50, 40);
    s->setScale(10);
    parent->addChild(s);
    // The rectangles pass through several float transforms, so they are compared within 0.0001 and
    // not exactly.
    auto near = [](const eng::Rect& a, const eng::Rect& b) {
        return std::fabs(a.origin.x - b.origin.x) < 1e-4f && std::fabs(a.origin.y - b.origin.y) < 1e-4f &&
               std::fabs(a.size.width - b.size.width) < 1e-4f && std::fabs(a.size.height - b.size.height) < 1e-4f;
    };
    EXPECT_EQ(s->getContentScaleSize(), eng::Size(20, 20));
    // The sprite's origin is at (10 + 50, 5 + 40) = (60, 45) in the world and the box reaches 1 *
    // 10 to each side, so it starts at (50, 35) and is 20 x 20. Node space has neither the scale
    // nor the positions, which leaves -1 to 1.
    EXPECT_TRUE(near(s->getContentRectInWorld(), eng::Rect(50, 35, 20, 20)));
    EXPECT_TRUE(near(s->getContentRectInNode(), eng::Rect(-1, -1, 2, 2)));
}

} // namespace
