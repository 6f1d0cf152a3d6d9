// The town map's camera and depth order: the first placement, the dead zone
// with its edges, the clamp at the map's edges, the marker kept under the
// finger while the map scrolls, and the depth int(map height - y + 100) with
// the fixed z-orders of the layout.
#include <gtest/gtest.h>

#include "MapFixture.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "nodes/YKSprite.h"

namespace {

class CameraTest : public EnteredMapFixture {
protected:
    void SetUp() override {
        EnteredMapFixture::SetUp();
        mapSize = tiles()->getTmxMap()->getContentSize();
        visible = map->getVisibleSize();
    }
    eng::Vec2 layoutPosition() const { return map->getSceneJson()->getPosition(); }
    // Puts Zelly where she shows at a screen point while the layout stays.
    void showZellyAt(const eng::Vec2& screen) { z->setPosition(screen - layoutPosition()); }
    eng::Size mapSize, visible;
};

TEST_F(CameraTest, TheFirstPlacementHoldsZellyAtHalfTheWindowClampedAtTheTop) {
    // Home point 3 lies near the map's top left: the layout stops at the edges.
    EXPECT_EQ(z->getSavedPosition(), eng::Vec2(map->getWinSize().width / 2, map->getWinSize().height / 2));
    EXPECT_EQ(layoutPosition(), eng::Vec2(0, visible.height - mapSize.height));
}

// Inside the dead zone the screen point becomes the anchor and the camera
// stays; its x edges count as inside, its upper y edge as outside.
TEST_F(CameraTest, TheDeadZoneAndItsEdges) {
    struct Case {
        float x, y;  // fractions of the visible size
        bool inside;
    };
    const Case cases[] = {
        {0.45f, 0.45f, true}, {0.55f, 0.45f, true}, {0.50f, 0.40f, true},
        {0.50f, 0.50f, false}, {0.44f, 0.45f, false}, {0.56f, 0.45f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        map->getSceneJson()->setPosition(eng::Vec2(-600, -400));
        const eng::Vec2 anchor(600, 300);  // an anchor left by an earlier walk
        z->setSavedPosition(anchor);
        const eng::Vec2 screen(c.x * visible.width, c.y * visible.height);
        showZellyAt(screen);
        const eng::Vec2 before = layoutPosition();
        map->setViewPoint(true);
        if (c.inside) {
            EXPECT_EQ(layoutPosition(), before);
            EXPECT_EQ(z->getSavedPosition(), screen);
        } else {
            EXPECT_NE(layoutPosition(), before);
            EXPECT_EQ(z->getSavedPosition(), anchor);
            // She is shown at the anchor.
            const eng::Vec2 shown = map->getSceneJson()->convertToWorldSpace(z->getPosition());
            EXPECT_NEAR(shown.x, anchor.x, 0.01f);
            EXPECT_NEAR(shown.y, anchor.y, 0.01f);
        }
    }
}

// Far left and bottom the layout stays at 0; far right and top at the
// visible size minus the map size.
TEST_F(CameraTest, TheLayoutIsClampedAtTheMapsEdges) {
    struct Case {
        eng::Vec2 zellyAt;
        eng::Vec2 layout;
    };
    const Case cases[] = {
        {{10, 600}, {0, -(600 - 384)}},
        {{mapSize.width - 10, 600}, {visible.width - mapSize.width, -(600 - 384)}},
        {{1200, 10}, {681.5f - 1200, 0}},
        {{1200, mapSize.height - 10}, {681.5f - 1200, visible.height - mapSize.height}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zellyAt.x << ", " << c.zellyAt.y);
        z->setSavedPosition(eng::Vec2(681.5f, 384));
        z->setPosition(c.zellyAt);
        map->setViewPoint(true);
        EXPECT_EQ(layoutPosition(), c.layout);
    }
}

TEST_F(CameraTest, TheCameraMovesOnlyWhileSheWalks) {
    z->setPosition(eng::Vec2(1200, 600));
    const eng::Vec2 before = layoutPosition();
    run(0.5f);
    EXPECT_EQ(layoutPosition(), before) << "no walk, no camera";
}

// The finger stays still while she walks right and the map scrolls: the
// marker keeps its place on the screen (so it moves over the map).
TEST_F(CameraTest, TheMarkerStaysUnderTheFingerWhileTheMapScrolls) {
    z->setPosition(centreOf(10, 5));
    map->setViewPoint(true);
    frame();
    dragZellyTo(map, centreOf(16, 5));
    const eng::Vec2 markerOnScreen = worldOf(map, map->getWalkMarker()->getPosition());
    const eng::Vec2 layoutBefore = layoutPosition();
    run(1.5f);
    EXPECT_LT(layoutPosition().x, layoutBefore.x) << "the map scrolled";
    const eng::Vec2 now = worldOf(map, map->getWalkMarker()->getPosition());
    EXPECT_NEAR(now.x, markerOnScreen.x, 0.01f);
    EXPECT_NEAR(now.y, markerOnScreen.y, 0.01f);
    up(1, markerOnScreen);
    frame();
}

TEST_F(CameraTest, DepthIsTheMapHeightLessYPlusAHundred) {
    const float h = tiles()->getMapSize().height;
    struct Case {
        float y;
        int depth;
    };
    const Case cases[] = {{0, static_cast<int>(h) + 100}, {100.7f, static_cast<int>(h - 100.7f + 100)},
                          {h + 100, 0}, {h + 250, -150}};
    for (const Case& c : cases) {
        eng::Node* node = eng::Node::create();
        node->setPositionY(c.y);
        map->getSceneJson()->addChild(node);
        map->setZOrderWithMap(node);
        EXPECT_EQ(node->getLocalZOrder(), c.depth) << c.y;
    }
    // The characters get theirs every frame: two at one y share it.
    ASSERT_GE(progress()->getPatrolNpcList().size(), 2u);
    eng::Node* a = progress()->getPatrolNpcList()[0]->characterNode();
    eng::Node* b = progress()->getPatrolNpcList()[1]->characterNode();
    a->stopAllActions();
    b->stopAllActions();
    a->setPositionY(700);
    b->setPositionY(700);
    z->setPositionY(300.5f);
    map->dynamicSetZOrder();
    EXPECT_EQ(a->getLocalZOrder(), map->mapDepthOf(700));
    EXPECT_EQ(b->getLocalZOrder(), a->getLocalZOrder());
    EXPECT_EQ(z->getLocalZOrder(), static_cast<int>(h - 300.5f + 100));
}

TEST_F(CameraTest, ZellyKeepsHerBuildDepthOnlyUntilTheFirstFrame) {
    // A map built but not yet run: the build leaves 10000 on Zelly.
    GameManager::getInstance()->setJumpType(kJumpTypeBack);
    eng::Scene* made = P000::createScene(nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(z->getLocalZOrder(), P000::kZellyBuildZOrder);
    runScene(made);
    frame();
    ASSERT_NE(P000::running(), nullptr);
    EXPECT_EQ(z->getLocalZOrder(), P000::running()->mapDepthOf(z->getPositionY()));
}

} // namespace
