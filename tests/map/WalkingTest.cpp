// Walking Zelly on the town map with injected touches: the marker follows the
// finger, she follows the marker along A* paths and arrives, lifting the
// finger stops her, a tap makes her happy with a sparkle at most every
// 600 ms, her footsteps follow her walking or running, and she never walks
// on the spot.
#include <gtest/gtest.h>

#include <string>

#include "MapFixture.h"
#include "core/ParticleSystemQuadEx.h"
#include "nodes/YKSprite.h"

namespace {

class WalkingTest : public EnteredMapFixture {
protected:
    // Zelly stands at the centre of a tile.
    void standAt(int column, int row) {
        z->setPosition(centreOf(column, row));
        map->setViewPoint(true);
        frame();
    }
    size_t sparkles() const {
        size_t n = 0;
        for (eng::Node* child : map->getSceneJson()->getChildren()) n += dynamic_cast<ParticleSystemQuadEx*>(child) != nullptr;
        return n;
    }
};

// (The walks below keep to the left part of the map, where the camera stands
// clamped at the map's edge: a scrolling map carries the marker with the finger.)
TEST_F(WalkingTest, SheFollowsTheMarkerAndArrivesOnItsTile) {
    standAt(10, 5);
    const eng::Vec2 target = centreOf(7, 5);
    dragZellyTo(map, target);
    EXPECT_TRUE(map->isWalking());
    EXPECT_EQ(tileOf(map->getWalkMarker()->getPosition()), eng::Vec2(7, 5));
    run(0.2f);  // a path at most every 0.1 s
    EXPECT_TRUE(walking(z));
    EXPECT_EQ(map->getLastPathTarget(), map->getWalkMarker()->getPosition());
    run(3);
    EXPECT_EQ(tileOf(z->getPosition()), eng::Vec2(7, 5));
    EXPECT_FALSE(map->isWalking()) << "0.15 s on the marker's tile ends the walk";
    // At rest: the idle, or one of the special rests it draws at random
    // (every random draw of the map, the bird's too, moves which one).
    const std::string rest = z->getCurrentAnimation();
    EXPECT_TRUE(rest == "aniIdle" || rest.rfind("aniSpecial", 0) == 0) << rest;
    EXPECT_EQ(z->getStartPoint(), z->getPosition());
    up(1, worldOf(map, target));
    frame();
}

TEST_F(WalkingTest, ATouchOutsideHerBoxNeverMovesHer) {
    standAt(10, 5);
    const eng::Vec2 before = z->getPosition();
    const eng::Vec2 beside = zellyPoint() + eng::Vec2(0, 300);
    down(1, beside);
    frame();
    move(1, beside + eng::Vec2(300, 0));
    frame();
    run(1);
    up(1, beside + eng::Vec2(300, 0));
    frame();
    EXPECT_FALSE(map->isWalking());
    EXPECT_EQ(z->getPosition(), before);
}

TEST_F(WalkingTest, ADragEndingOnHerOwnTileAsksForNoPath) {
    standAt(10, 5);
    const eng::Vec2 before = z->getPosition();
    dragZellyTo(map, before + eng::Vec2(20, 10), 1);
    frame();
    move(1, worldOf(map, before + eng::Vec2(-10, -5)));
    frame();
    run(0.5f);
    EXPECT_EQ(map->getLastPathTarget(), eng::Vec2(0, 0));
    EXPECT_FALSE(walking(z));
    EXPECT_EQ(z->getPosition(), before);
    up(1, zellyPoint());
    frame();
}

TEST_F(WalkingTest, LiftingTheFingerHalfwayStopsHerAtOnce) {
    standAt(10, 5);
    dragZellyTo(map, centreOf(1, 5));
    run(0.5f);
    ASSERT_TRUE(walking(z));
    up(1, worldOf(map, centreOf(1, 5)));
    frame();
    EXPECT_FALSE(map->isWalking());
    EXPECT_FALSE(walking(z));
    EXPECT_EQ(z->getCurrentAnimation(), "aniIdle");
    const eng::Vec2 stopped = z->getPosition();
    run(1);
    EXPECT_EQ(z->getPosition(), stopped);
    EXPECT_NE(tileOf(stopped), eng::Vec2(1, 5));
}

// A target 200 points away or more: she runs, with the running steps; a near
// one: she walks, with the walking steps; standing: no steps.
TEST_F(WalkingTest, FootstepsFollowWalkingAndRunning) {
    struct Case {
        int column;
        const char* animation;
        int footsteps;
        const char* sounding;
        const char* silent;
    };
    const Case cases[] = {
        {8, "aniWalk", 1, P000::kFootstepWalkKey, P000::kFootstepRunKey},
        {5, "aniRun", 2, P000::kFootstepRunKey, P000::kFootstepWalkKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        standAt(10, 5);
        dragZellyTo(map, centreOf(c.column, 5));
        run(0.2f);
        EXPECT_EQ(z->getCurrentAnimation(), c.animation);
        EXPECT_EQ(map->getFootstepState(), c.footsteps);
        EXPECT_TRUE(soundPlaying(c.sounding));
        EXPECT_FALSE(soundPlaying(c.silent));
        up(1, worldOf(map, centreOf(c.column, 5)));
        frame();
        frame();
        EXPECT_EQ(map->getFootstepState(), 0);
        EXPECT_FALSE(soundPlaying(P000::kFootstepWalkKey));
        EXPECT_FALSE(soundPlaying(P000::kFootstepRunKey));
    }
}

// Two taps 599 ms apart sparkle once; 600 ms apart twice.
TEST_F(WalkingTest, TapsSparkleAtMostEvery600Milliseconds) {
    standAt(10, 5);
    for (int gap : {599, 600}) {
        SCOPED_TRACE(gap);
        const size_t before = sparkles();
        advanceMs(1000);
        tap(1, zellyPoint());
        EXPECT_EQ(z->getCurrentAnimation(), "aniHappy");
        advanceMs(gap);
        tap(1, zellyPoint());
        EXPECT_EQ(sparkles() - before, gap > 599 ? 2u : 1u);
        run(2);
    }
}

// The marker on a wall whose nearest walkable tile toward her is her own:
// the search says she is there, and she stands instead of walking on the spot.
TEST_F(WalkingTest, SheNeverWalksOnTheSpot) {
    standAt(10, 4);
    ASSERT_FALSE(tiles()->isFreeAtTileCoord(eng::Vec2(10, 3)));
    dragZellyTo(map, centreOf(10, 3), 1);
    run(1);
    EXPECT_EQ(tileOf(map->getLastPathTarget()), eng::Vec2(10, 3));
    EXPECT_EQ(tileOf(z->getPosition()), eng::Vec2(10, 4));
    EXPECT_NE(z->getCurrentAnimation(), "aniWalk");
    EXPECT_EQ(map->getFootstepState(), 0);
    up(1, worldOf(map, centreOf(10, 3)));
    frame();
}

} // namespace
