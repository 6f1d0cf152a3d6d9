// The 3D sprite: meshes and boxes, the 3D transform, animations by name on
// nodes and skins, and depth-tested drawing through the renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/3d/Animation3D.h"
#include "engine/3d/Model.h"
#include "engine/3d/Sprite3D.h"
#include "engine/actions/ActionInterval.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "support/ColourMatch.h"
#include "support/GLScene.h"

namespace {
using eng::AABB;
using eng::Sprite3D;
using eng::Vec3;

// Loads the test model as a sprite and follows it from mesh boxes through transforms and animation
// to drawn pixels. Animations run as actions: a test adds the sprite to the scene, runs the
// action, moves time on with advance and then reads node transforms or boxes. Drawing tests
// compare single pixels of a finished frame and need a GL context. The last one draws into a null
// backend and checks only the counters.
const std::string kDir = std::string(ZELLY_FIXTURES_DIR) + "/nodes_3d/";

::testing::AssertionResult boxNear(const AABB& box, const Vec3& lo, const Vec3& hi, float eps = 1e-3f) {
    // Each of the six bounds is compared on its own, so eps is the error allowed per side and not
    // a total.
    auto n = [eps](float a, float b) { return std::fabs(a - b) <= eps; };
    if (n(box.min.x, lo.x) && n(box.min.y, lo.y) && n(box.min.z, lo.z) && n(box.max.x, hi.x) && n(box.max.y, hi.y) &&
        n(box.max.z, hi.z))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "box (" << box.min.x << ", " << box.min.y << ", " << box.min.z << ")-("
                                         << box.max.x << ", " << box.max.y << ", " << box.max.z << ")";
}

class Sprite3DTest : public testsupport::GLSceneTest {};

TEST_F(Sprite3DTest, MeshesAndTheirBoxes) {
    for (const char* file : {"box3d.gltf", "box3d.glb"}) {
        SCOPED_TRACE(file);
        Sprite3D* s = Sprite3D::create(kDir + file);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->getMeshCount(), 2u);
        eng::Mesh* box = s->getMeshByName("Box");
        eng::Mesh* arm = s->getMeshByName("Arm");
        ASSERT_TRUE(box && arm);
        EXPECT_FALSE(box->isSkinned());
        EXPECT_TRUE(arm->isSkinned());
        EXPECT_EQ(box->getNodeName(), "box");
        EXPECT_NE(box->getTexture(), nullptr) << "the model's picture";
        EXPECT_EQ(box->getTexture()->getPixelsWide(), 64);
        // The mesh boxes are worked out before they are read, so they describe the pose of this
        // moment.
        box->calculateAABB();
        arm->calculateAABB();
        EXPECT_TRUE(boxNear(box->getAABB(), Vec3(-1, -1, -1), Vec3(1, 1, 1)));
        EXPECT_TRUE(boxNear(arm->getAABB(), Vec3(2.3f, -1, -0.2f), Vec3(2.7f, 1, 0.2f)));
        // The model's box joins both meshes: the cube gives the lower corner and the arm the far x
        // of 2.7. Hiding the arm below takes it out, and the cube's box remains.
        EXPECT_TRUE(boxNear(s->getModelAABB(), Vec3(-1, -1, -1), Vec3(2.7f, 1, 1)));
        arm->setVisible(false);
        EXPECT_TRUE(boxNear(s->getModelAABB(), Vec3(-1, -1, -1), Vec3(1, 1, 1)));
        EXPECT_EQ(s->getMeshByName("Nothing"), nullptr);
    }
    EXPECT_EQ(Sprite3D::create(kDir + "no-such.glb"), nullptr);
}

TEST_F(Sprite3DTest, TheBoxInTheParentFollowsPositionScaleAndTurns) {
    Sprite3D* s = Sprite3D::create(kDir + "box3d.glb");
    ASSERT_NE(s, nullptr);
    s->getMeshByName("Arm")->setVisible(false);
    s->setPosition(50, 40);
    s->setPositionZ(-5);
    s->setScale(10);
    // Depth gets its scale through its own call, and the z bounds expected below rely on it.
    s->setScaleZ(10);
    // The cube reaches 1 unit each way, so scaled by 10 it spans 50 ± 10, 40 ± 10 and -5 ± 10.
    EXPECT_TRUE(boxNear(s->getAABB(), Vec3(40, 30, -15), Vec3(60, 50, 5)));
    // The 2D box is the same one with z dropped.
    EXPECT_EQ(s->getBoundingBox(), eng::Rect(40, 30, 20, 20));
    s->setRotation3D(Vec3(0, 45, 0));
    // Half the diagonal of the scaled square, about 14.14. A turn of 45 degrees brings corners
    // onto the axes, so the two directions across the turn grow to this and the one along it stays
    // at 10.
    const float r = 10 * std::sqrt(2.f);
    EXPECT_TRUE(boxNear(s->getAABB(), Vec3(50 - r, 30, -5 - r), Vec3(50 + r, 50, -5 + r)));
    // A 2D rotation turns about z, clockwise.
    s->setRotation3D(Vec3());
    // The 3D rotation was cleared first, so the 2D one acts alone and z keeps its range of -15 to
    // 5.
    s->setRotation(45);
    EXPECT_TRUE(boxNear(s->getAABB(), Vec3(50 - r, 40 - r, -15), Vec3(50 + r, 40 + r, 5)));
}

TEST_F(Sprite3DTest, NodeAnimationsByName) {
    Sprite3D* s = Sprite3D::create(kDir + "box3d.gltf");
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    eng::Animation3D* spin = eng::Animation3D::create(kDir + "box3d.gltf", "spin");
    ASSERT_NE(spin, nullptr);
    EXPECT_FLOAT_EQ(spin->getDuration(), 2);
    EXPECT_EQ(eng::Animation3D::create(kDir + "box3d.gltf", "jump"), nullptr);
    EXPECT_EQ(eng::Animation3D::create(kDir + "box3d.gltf")->getName(), "spin") << "the first one by default";

    s->runAction(eng::Animate3D::create(spin));
    // A step of no length starts the action at time 0, so the following step counts in full.
    advance(0);
    advance(0.5f);  // a quarter turn around y
    const eng::Mat4 m = s->getNodeTransform("box");
    const Vec3 x = m.transformVector(Vec3(1, 0, 0));
    // Half a second of the 2 second spin is 90 degrees, which takes the x axis to -z.
    EXPECT_NEAR(x.x, 0, 1e-3f);
    EXPECT_NEAR(x.z, -1, 1e-3f);
    advance(1.0f / 6.0f);  // 120 degrees: the cube's box widens
    const AABB box = s->getModelAABB();
    // The time is now 2/3 s, a third of the spin. A square looks the same every 90 degrees, so 120
    // acts like 30 and half the width is cos(30) + sin(30), about 1.366.
    const float w = std::cos(eng::kPi / 6) + std::sin(eng::kPi / 6);
    // Only the low side is checked, because the arm at x = 2.7 sets the high side.
    EXPECT_NEAR(box.min.x, -w, 1e-3f);
    // The steps now add up to more than 2 seconds, so the action has ended and left the node at
    // the last key, a full turn from the start.
    advance(2);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(s->getNodeTransform("box").transformVector(Vec3(1, 0, 0)).x, 1, 1e-3f) << "one whole turn";
}

TEST_F(Sprite3DTest, ASkinAnimationBendsTheArmAndItsBox) {
    Sprite3D* s = Sprite3D::create(kDir + "box3d.glb");
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    eng::Mesh* arm = s->getMeshByName("Arm");
    // From the other file of the same model: the nodes are matched by name.
    eng::Animation3D* wave = eng::Animation3D::create(kDir + "box3d.gltf", "wave");
    ASSERT_NE(wave, nullptr);
    // Plays half a second from time 0, so the action ends in the middle of the wave, where the
    // bend is 90 degrees. The arm keeps that pose after the action is over.
    s->runAction(eng::Animate3D::create(wave, 0, 0.5f));
    advance(0);
    advance(0.5f);
    arm->calculateAABB();
    // The upper ring turned a quarter around the tip joint at (2.5, 0, 0): it
    // now reaches from x = 1.5 and lies between y = -0.2 and 0.2.
    EXPECT_NEAR(arm->getAABB().min.x, 1.5f, 1e-3f);
    // At rest the arm reached up to y = 1. With its upper half lying on its side, only half its
    // thickness, 0.2, is left above the joint.
    EXPECT_NEAR(arm->getAABB().max.y, 0.2f, 1e-3f);
    EXPECT_NEAR(s->getMeshByName("Box")->getAABB().max.x, 0, 2) << "the box does not move";
    // Back to the rest pose.
    s->resetPose();
    // The box was last worked out from the bent arm, so it has to be calculated again after the
    // pose is reset.
    arm->calculateAABB();
    EXPECT_TRUE(boxNear(arm->getAABB(), Vec3(2.3f, -1, -0.2f), Vec3(2.7f, 1, 0.2f)));
}

TEST_F(Sprite3DTest, Animate3DClampsItsTimes) {
    eng::Animation3D* wave = eng::Animation3D::create(kDir + "box3d.glb", "wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(eng::Animate3D::create(wave)->getDuration(), 1);
    // Starting at 0.25 leaves 0.75 of the 1 second animation, however much is asked for.
    EXPECT_FLOAT_EQ(eng::Animate3D::create(wave, 0.25f, 10)->getDuration(), 0.75f);
    // A start past the end is pulled back to the end, which leaves nothing to play. A negative
    // start becomes 0, and a NaN length means all that remains.
    EXPECT_FLOAT_EQ(eng::Animate3D::create(wave, 5, 1)->getDuration(), 0);
    EXPECT_FLOAT_EQ(eng::Animate3D::create(wave, -3, std::nanf(""))->getDuration(), 1);
    EXPECT_EQ(eng::Animate3D::create(nullptr), nullptr);
    // On a node that is no 3D sprite it moves nothing and ends.
    eng::Node* plain = eng::Node::create();
    scene->addChild(plain);
    plain->runAction(eng::Animate3D::create(wave));
    advance(0);
    // Slightly longer than the animation, so the action has to be finished even though it had
    // nothing to move.
    advance(1.1f);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

TEST_F(Sprite3DTest, ItDrawsItsTextureWithDepthThroughTheSceneCamera) {
    REQUIRE_GL_CONTEXT();
    // Two cubes over the same pixels: the nearer one (higher z) wins whatever
    // the order, because both are depth tested.
    Sprite3D* nearCube = Sprite3D::create(kDir + "box3d.glb");
    Sprite3D* farCube = Sprite3D::create(kDir + "box3d.glb");
    ASSERT_TRUE(nearCube && farCube);
    // Both cubes cover about 50 to 110 in x and 30 to 90 in y, so the pixels read below lie on
    // both.
    for (Sprite3D* s : {nearCube, farCube}) {
        s->getMeshByName("Arm")->setVisible(false);
        s->setPosition(80, 60);
        s->setScale(30);
        s->setScaleZ(30);
    }
    nearCube->setPositionZ(20);
    farCube->setPositionZ(-20);
    // Black makes the loser easy to tell: if the far cube covered the near one, the pixels below
    // would be black and not show the picture.
    farCube->setColor(eng::Color3B(0, 0, 0));  // drawn black
    scene->addChild(nearCube);
    // Without the depth test the last one drawn would win, so the far cube goes last on purpose.
    scene->addChild(farCube);  // drawn last
    drawFrame();
    EXPECT_EQ(renderer.getDrawnBatches(), 2u);
    // Each cube is one batch of 36 vertices, 72 together. The hidden arms add nothing.
    EXPECT_EQ(renderer.getDrawnVertices(), 72u);
    // The front face shows the picture: its top left quarter (orange) is up and to the left.
    const eng::Color4B topLeft = pixel(70, 72);
    EXPECT_TRUE(testsupport::coloursNear(topLeft, eng::Color4B(240, 140, 40, 255), 12));
    const eng::Color4B bottomRight = pixel(90, 48);
    EXPECT_TRUE(testsupport::coloursNear(bottomRight, eng::Color4B(235, 235, 235, 255), 12));
    EXPECT_TRUE(testsupport::coloursNear(pixel(5, 5), eng::Color4B(0, 0, 0, 255), 0)) << "nothing outside";

    // Behind the 2D nodes' plane and off to the side: the far cube alone, black.
    nearCube->setVisible(false);
    drawFrame();
    // An invisible sprite isn't drawn at all, so its batch is missing from the count.
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    EXPECT_TRUE(testsupport::coloursNear(pixel(80, 60), eng::Color4B(0, 0, 0, 255), 3));
}

TEST_F(Sprite3DTest, AGivenTextureReplacesTheModels) {
    REQUIRE_GL_CONTEXT();
    Sprite3D* s = Sprite3D::create(kDir + "box3d.glb");
    ASSERT_NE(s, nullptr);
    // A picture that can't be loaded is reported as false, and the sprite can still be given
    // another one afterwards.
    EXPECT_FALSE(s->setTexture(std::string("no-such-picture.png")));
    EXPECT_TRUE(s->setTexture(std::string(ZELLY_ASSETS_DIR) + "/demo/sprite_red.png"));
    s->setPosition(80, 60);
    s->setScale(30);
    scene->addChild(s);
    drawFrame();
    // The pixel is the cube's centre. The arm is still visible but lies around x = 80 + 2.5 * 30 =
    // 155, well away from it.
    EXPECT_TRUE(testsupport::coloursNear(pixel(80, 60), eng::Color4B(230, 40, 40, 255), 12));
}

TEST_F(Sprite3DTest, WithoutGLTheDrawIsCountedOnly) {
    eng::NullRenderBackend null(kWidth, kHeight);
    eng::RenderBackend::setCurrent(&null);
    Sprite3D* s = Sprite3D::create(kDir + "box3d.glb");
    ASSERT_NE(s, nullptr);
    scene->addChild(s);
    // Visiting collects the draw commands and render carries them out, so the counters have their
    // values only after both, in this order.
    scene->visit(&renderer, eng::Mat4::IDENTITY, 0);
    renderer.render();
    // One batch for the cube and one for the arm, counted although no pixels are produced.
    EXPECT_EQ(renderer.getDrawnBatches(), 2u);
    // The null backend lives on this function's stack, so the global pointer to it must be cleared
    // before the function ends.
    eng::RenderBackend::setCurrent(nullptr);
    backend();
}

} // namespace
