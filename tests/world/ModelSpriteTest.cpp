// Walking map characters on small towns and on the virtual clock: the speeds
// and step durations, facing, Zelly switching to running, townsfolk stopping
// at a tile that closed in front of them, what findPath keeps and returns, and
// a speed of 0 that must not leave a walk hanging.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "engine/actions/ActionInterval.h"
#include "core/GameManager.h"
#include "engine/base/Log.h"
#include "nodes/YKSkeletonAnimation.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

namespace {

using eng::Vec2;
using worldtest::TownText;

constexpr int kVampire = 1;
constexpr int kZelly = 0;

// Open ground of 40 x 7 tiles of 64 points, a wall block in the middle.
TownText openTown() {
    TownText t;
    t.rows = {
        "........................................",
        "........................................",
        "........................................",
        "....................###.................",
        "........................................",
        "........................................",
        "........................................",
    };
    return t;
}

class ModelSpriteTest : public CharacterFixture {
protected:
    void SetUp() override {
        CharacterFixture::SetUp();
        town = openTown();
        ASSERT_TRUE(load(town));
    }
    ModelSprite* addWalker(int modelNo, int column, int row) {
        ModelSprite* m = add(ModelSprite::createWithModelNo(modelNo));
        if (m) m->setPosition(town.centre(column, row));
        return m;
    }
    // Starts a walk the way the map does; the search's result.
    static int walkTo(ModelSprite* m, const Vec2& target) {
        const int found = m->findPath(target);
        if (found == 1) {
            m->playModelAnimation();
            m->popStepAndAnimate();
        }
        return found;
    }
    static bool walking(ModelSprite* m) { return m->getActionByTag(kModelWalkActionTag) != nullptr; }
    // The duration of the step now under way.
    static float stepDuration(ModelSprite* m) {
        eng::Action* step = m->getActionByTag(kModelWalkActionTag);
        return step ? static_cast<eng::FiniteTimeAction*>(step)->getDuration() : -1;
    }
    // Runs until the walk ends (at most `limit` seconds); the seconds it took.
    // With `steps`, the duration of every step started meanwhile, in order.
    float walkOut(ModelSprite* m, std::vector<float>* steps = nullptr, float limit = 60) {
        float t = 0;
        const eng::Action* step = m->getActionByTag(kModelWalkActionTag);
        if (steps && step) steps->push_back(stepDuration(m));
        while (walking(m) && t < limit) {
            frame(kFrame);
            t += kFrame;
            if (steps && m->getActionByTag(kModelWalkActionTag) != step) {
                step = m->getActionByTag(kModelWalkActionTag);
                if (step) steps->push_back(stepDuration(m));
            }
        }
        return t;
    }
    // Each step's move starts on the frame after the one that ran it, and ends
    // on a frame: up to two frames more than its duration.
    static float frameSlack(size_t steps) { return static_cast<float>(2 * steps) * kFrame; }
    TownText town;
};

struct StepCase {
    const char* what;
    int modelNo;
    int toColumn, toRow;  // from tile (5, 1)
    float speed;
};

// A straight step from tile centre to tile centre is a tile's width; a
// diagonal one the tile's diagonal. Each takes that distance / speed.
TEST_F(ModelSpriteTest, StepsTakeTheirDistanceOverTheWalkersSpeed) {
    const float diagonal = std::sqrt(64.0f * 64.0f * 2);
    const StepCase cases[] = {
        {"townsperson straight", kVampire, 6, 1, 50},
        {"townsperson diagonal", kVampire, 6, 2, 50},
        {"Zelly walking straight", kZelly, 5, 2, 120},
        {"Zelly walking diagonal", kZelly, 4, 0, 120},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        ModelSprite* m = addWalker(c.modelNo, 5, 1);
        ASSERT_NE(m, nullptr);
        const Vec2 destination = town.centre(c.toColumn, c.toRow);
        ASSERT_EQ(walkTo(m, destination), 1);
        EXPECT_EQ(m->getpSpeed(), c.speed);
        const bool straight = c.toColumn == 5 || c.toRow == 1;
        const float expected = (straight ? 64.0f : diagonal) / c.speed;
        EXPECT_FLOAT_EQ(stepDuration(m), expected);
        run(expected - kFrame);
        EXPECT_TRUE(walking(m));
        EXPECT_NE(m->getPosition(), destination);
        run(frameSlack(1) + kFrame);
        EXPECT_FALSE(walking(m));
        EXPECT_EQ(m->getPosition(), destination);
        EXPECT_FALSE(m->isHavePath());
        m->removeFromParent();
    }
    // The townsperson's straight step is the tile's width over 50: 1.28 s.
    EXPECT_FLOAT_EQ(64.0f / ModelSprite::kTownspersonSpeed, 1.28f);
}

TEST_F(ModelSpriteTest, AWalkOfSeveralStepsRunsStepAfterStep) {
    ModelSprite* m = addWalker(kVampire, 2, 5);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(walkTo(m, town.centre(7, 5)), 1);
    EXPECT_EQ(m->getPath().size(), 4u);  // the first of five steps is under way
    EXPECT_EQ(m->getCurrentAnimation(), "aniWalk");
    std::vector<float> steps;
    const float took = walkOut(m, &steps);
    EXPECT_EQ(steps, std::vector<float>(5, 64.0f / 50));
    EXPECT_GE(took, 5 * 64.0f / 50);
    EXPECT_LE(took, 5 * 64.0f / 50 + frameSlack(5));
    EXPECT_EQ(m->getPosition(), town.centre(7, 5));
}

// The skeleton faces the way the character walks: right flips it, left takes
// its saved scale, straight up or down keeps what it had.
TEST_F(ModelSpriteTest, TheSkeletonFacesTheWayOfEachStep) {
    ModelSprite* m = addWalker(kVampire, 5, 1);
    ASSERT_NE(m, nullptr);
    YKSkeletonAnimation* skeleton = m->getModelSkeleton();
    const float saved = skeleton->getSavedScale();
    ASSERT_NE(saved, 0);
    struct Turn {
        int column, row;
        float scaleX;
    };
    const Turn turns[] = {{6, 1, -saved}, {6, 2, -saved}, {5, 2, saved}, {5, 1, saved}, {6, 1, -saved}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(std::to_string(t.column) + "," + std::to_string(t.row));
        ASSERT_EQ(walkTo(m, town.centre(t.column, t.row)), 1);
        EXPECT_EQ(skeleton->getScaleX(), t.scaleX);
        walkOut(m);
    }
    m->setModelDirection(Vec2(10, 10), Vec2(10, 500));
    EXPECT_EQ(skeleton->getScaleX(), -saved);
    m->setModelDirection(Vec2(10, 10), Vec2(9, 10));
    EXPECT_EQ(skeleton->getScaleX(), saved);
}

// A walking Zelly who gets a target 250 points away runs there at 220; a
// running Zelly keeps running, also toward a near target.
TEST_F(ModelSpriteTest, ZellyRunsToAFarTargetAndKeepsRunning) {
    ModelSprite* zelly = addWalker(kZelly, 2, 3);
    ASSERT_NE(zelly, nullptr);
    EXPECT_EQ(zelly->getpSpeed(), 120);
    ASSERT_EQ(walkTo(zelly, town.centre(3, 3)), 1);
    EXPECT_EQ(zelly->getpSpeed(), 120);
    EXPECT_EQ(zelly->getCurrentAnimation(), "aniWalk");
    run(0.2f);

    const Vec2 far = zelly->getPosition() + Vec2(250, 0);
    ASSERT_EQ(walkTo(zelly, far), 1);
    EXPECT_EQ(zelly->getTargetPosition(), far);
    EXPECT_EQ(zelly->getpSpeed(), 220);
    EXPECT_EQ(zelly->getCurrentAnimation(), "aniRun");
    run(0.2f);

    ASSERT_EQ(walkTo(zelly, town.centre(2, 3)), 1);  // near, behind her
    EXPECT_EQ(zelly->getpSpeed(), 220);
    EXPECT_EQ(zelly->getCurrentAnimation(), "aniRun");
    walkOut(zelly);
    EXPECT_EQ(zelly->getPosition(), town.centre(2, 3));

    // Idle again, a target just under 200 points away is walked to.
    zelly->playSkeletonAniToIdle();
    ASSERT_EQ(walkTo(zelly, zelly->getPosition() + Vec2(199, 0)), 1);
    EXPECT_EQ(zelly->getpSpeed(), 120);
    EXPECT_EQ(zelly->getCurrentAnimation(), "aniWalk");
}

// A crossing closes on the tile a townsperson is about to step on: its walk
// ends where it is and its path is emptied. Zelly walks on over such a tile.
TEST_F(ModelSpriteTest, ATownspersonStopsBeforeATileThatClosedZellyWalksOn) {
    for (int modelNo : {kVampire, kZelly}) {
        SCOPED_TRACE(modelNo);
        ASSERT_TRUE(load(town));
        ModelSprite* m = addWalker(modelNo, 10, 5);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(walkTo(m, town.centre(14, 5)), 1);
        run(0.1f);  // the first step is under way
        helper()->changeTileCoordProperty(Vec2(12, 5), "01");
        walkOut(m);
        if (modelNo == kVampire) {
            EXPECT_EQ(m->getPosition(), town.centre(11, 5));
            EXPECT_FALSE(m->isHavePath());
            EXPECT_EQ(m->getCurrentAnimation(), "aniWalk");  // the map picks what comes next
        } else {
            EXPECT_EQ(m->getPosition(), town.centre(14, 5));
        }
        m->removeFromParent();
    }
}

// On the pack's town: the road block before the railway (crossing 1) comes
// down while a townsperson walks toward it; it stops on the last tile before
// the crossing, and walks over once the crossing is open again.
TEST_F(ModelSpriteTest, OnTheTownATownspersonWaitsBeforeAClosedCrossing) {
    ASSERT_TRUE(helper()->initTmxData(GameManager::kTileMapPath));
    ModelSprite* m = add(ModelSprite::createWithModelNo(kVampire));
    ASSERT_NE(m, nullptr);
    m->setPosition(helper()->positionForTileCoord(Vec2(4, 9)));
    ASSERT_TRUE(helper()->isBridgeAtTileCoord(Vec2(4, 11)) || helper()->isFreeAtTileCoord(Vec2(4, 11)));
    const Vec2 across = helper()->positionForTileCoord(Vec2(4, 14));
    ASSERT_EQ(walkTo(m, across), 1);
    run(0.1f);
    helper()->changeAlterableMap("01", false);
    walkOut(m);
    EXPECT_EQ(m->getPosition(), helper()->positionForTileCoord(Vec2(4, 10)));
    EXPECT_FALSE(m->isHavePath());

    helper()->changeAlterableMap("01", true);
    ASSERT_EQ(walkTo(m, across), 1);
    walkOut(m);
    EXPECT_EQ(m->getPosition(), across);
}

TEST_F(ModelSpriteTest, OnTheTargetsTileFindPathAnswersZeroAndStopsTheWalk) {
    ModelSprite* m = addWalker(kVampire, 2, 2);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(walkTo(m, town.centre(8, 2)), 1);
    run(0.5f);
    const Vec2 here = m->getPosition();
    const size_t left = m->getPath().size();
    EXPECT_EQ(m->findPath(here + Vec2(5, 5)), 0);
    EXPECT_FALSE(walking(m));
    EXPECT_EQ(m->getTargetPosition(), here + Vec2(5, 5));
    EXPECT_EQ(m->getPath().size(), left);  // kept, but nobody walks it
    run(1);
    EXPECT_EQ(m->getPosition(), here);
}

TEST_F(ModelSpriteTest, AWallTargetIsMovedToTheFirstWalkableTileTowardTheStart) {
    ModelSprite* m = addWalker(kZelly, 15, 3);
    ASSERT_NE(m, nullptr);
    // The wall block spans columns 20 to 22 of row 3; scanning from (21, 3)
    // toward the start, columns 21 and 20 are walls and 19 is the first free.
    ASSERT_EQ(m->findPath(town.centre(21, 3)), 1);
    EXPECT_EQ(m->getTargetPosition(), town.centre(19, 3));
    EXPECT_EQ(m->getPath().back(), Vec2(19, 3));
}

TEST_F(ModelSpriteTest, ATargetOffTheMapIsNoWalkAndKeepsTheOldPath) {
    ModelSprite* m = addWalker(kZelly, 3, 3);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(walkTo(m, town.centre(9, 3)), 1);
    const auto path = m->getPath();
    for (const Vec2& off : {Vec2(-10, 100), Vec2(100, 7 * 64 + 3), Vec2(41 * 64, 100)}) {
        SCOPED_TRACE(off.x);
        EXPECT_EQ(m->findPath(off), 2);
        EXPECT_EQ(m->getPath(), path);
        EXPECT_FALSE(walking(m));
    }
}

// Townsfolk give up beyond 20 search steps: 25 straight tiles away is too far
// for them, and Zelly runs the whole way.
TEST_F(ModelSpriteTest, TwentyFiveTilesAreTooFarForATownspersonNotForZelly) {
    ModelSprite* vampire = addWalker(kVampire, 2, 6);
    ASSERT_NE(vampire, nullptr);
    EXPECT_EQ(vampire->findPath(town.centre(27, 6)), 2);
    EXPECT_FALSE(vampire->isHavePath());

    ModelSprite* zelly = addWalker(kZelly, 2, 6);
    ASSERT_NE(zelly, nullptr);
    ASSERT_EQ(walkTo(zelly, town.centre(27, 6)), 1);
    EXPECT_EQ(zelly->getCurrentAnimation(), "aniRun");
    std::vector<float> steps;
    const float took = walkOut(zelly, &steps);
    EXPECT_EQ(steps, std::vector<float>(25, 64.0f / 220));
    EXPECT_LE(took, 25 * 64.0f / 220 + frameSlack(25));
    EXPECT_EQ(zelly->getPosition(), town.centre(27, 6));
}

// A townsperson made happy while walking holds beside its walk; the hold
// stands before the walk's next step. A new walk must end the old one, not
// the hold, or two walks would pop one path.
TEST_F(ModelSpriteTest, ANewWalkEndsTheOldOneAlsoBehindAHold) {
    ModelSprite* m = addWalker(kVampire, 2, 2);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(walkTo(m, town.centre(8, 2)), 1);
    run(1.1f);
    m->playSkeletonAniHappy();  // late in the first step: the happy animation outlasts it
    run(0.3f);                  // the second step is under way, behind the hold
    ASSERT_EQ(m->getNumberOfRunningActionsByTag(kModelWalkActionTag), 2u);
    const Vec2 target = town.centre(3, 5);
    ASSERT_EQ(walkTo(m, target), 1);
    EXPECT_EQ(m->getNumberOfRunningActionsByTag(kModelWalkActionTag), 1u);
    std::vector<float> steps;
    walkOut(m, &steps);
    EXPECT_EQ(m->getPosition(), target);
    EXPECT_FALSE(m->isHavePath());
}

TEST_F(ModelSpriteTest, ClearPathStopsEverythingAndForgetsThePath) {
    ModelSprite* m = addWalker(kVampire, 2, 2);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(walkTo(m, town.centre(6, 2)), 1);
    m->playSkeletonAniHappy();  // a hold beside the walk
    m->clearPath();
    EXPECT_FALSE(m->isHavePath());
    EXPECT_EQ(m->getNumberOfRunningActions(), 0u);
    m->popStepAndAnimate();  // nothing left to walk
    EXPECT_FALSE(walking(m));
}

// A speed of 0 (or below) would make a step last for ever: it walks at the
// character's walking speed instead, with a log line.
TEST_F(ModelSpriteTest, ANonPositiveSpeedWalksAtTheWalkingSpeed) {
    for (float speed : {0.0f, -5.0f, std::nanf("")}) {
        SCOPED_TRACE(speed);
        ModelSprite* m = addWalker(kVampire, 2, 2);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->findPath(town.centre(3, 2)), 1);
        m->setpSpeed(speed);
        eng::LogCapture log;
        m->popStepAndAnimate();
        EXPECT_TRUE(log.contains("no walking speed set"));
        EXPECT_FLOAT_EQ(stepDuration(m), 64.0f / 50);
        walkOut(m);
        EXPECT_EQ(m->getPosition(), town.centre(3, 2));
        m->removeFromParent();
    }
}

TEST_F(ModelSpriteTest, WalkingCharactersAreMadeForModelNumbersZeroToSeven) {
    for (int n = 0; n < Model::kModelCount; ++n) {
        ModelSprite* m = ModelSprite::createWithModelNo(n);
        ASSERT_NE(m, nullptr) << n;
        EXPECT_EQ(m->getpSpeed(), n == 0 ? 120 : 50) << n;
        EXPECT_EQ(m->getTargetPosition(), Vec2(0, 0));
        EXPECT_FALSE(m->isHavePath());
    }
    eng::LogCapture log;
    EXPECT_EQ(ModelSprite::createWithModelNo(8), nullptr);
    EXPECT_TRUE(log.contains("no such model number"));
}

} // namespace
