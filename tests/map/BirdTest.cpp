// The bird on the real town map, on the virtual clock with injected taps: its
// route over the six waypoints, the flight away with the egg left behind,
// the egg hatching a bird of a new colour, the colours stored, the hearts of
// its flights, the taps it refuses, and the bird and egg kept across a
// visit of another scene on the same day.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "MapFixture.h"
#include "core/Common.h"
#include "engine/base/Clock.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"

namespace {

class BirdTest : public MapFixture {
protected:
    // The map entered without the touch mask of a new day's wake-up (the
    // bird's taps come at once; the town's clock is not moved on).
    P000* enterMap(JumpType jump = kJumpTypeStart, unsigned seed = 1) {
        P000* map = MapFixture::enterMap(jump, seed);
        if (map && map->getSceneJson()) map->getSceneJson()->removeChildByName("maskLayer1");
        return map;
    }
    static YKSkeletonAnimation* bird() { return progress()->getMarlixBird(); }

    // The camera brought over the node (the map's own camera only follows
    // Zelly while she walks), then a tap on its box after the debounce of
    // the last one.
    void tapOn(YKSkeletonAnimation* skeleton) {
        run(0.2f);
        if (eng::Node* layout = skeleton ? skeleton->getParent() : nullptr)
            layout->setPosition(eng::Vec2(kDesignWidth / 2, kDesignHeight / 2) - skeleton->getPosition());
        frame();
        tap(1, boxPoint(skeleton));
        frame();
    }
    static eng::Vec2 waypoint(P000* map, int n) {
        eng::Vec2 p(-1, -1);
        EXPECT_TRUE(map->getWaypoint(n, p)) << n;
        return p;
    }
    // Runs frames until the condition holds (false after a minute).
    template <typename Condition>
    bool runUntil(Condition done) {
        for (float t = 0; t < 60; t += kFrame) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    // Taps the resting bird and runs until it has landed at the next
    // waypoint and rests again; the seconds that took.
    float flyOn(P000* map) {
        tapOn(bird());
        EXPECT_TRUE(map->isBirdFlightAsked());
        const float start = static_cast<float>(eng::Clock::now());
        EXPECT_TRUE(runUntil([&] { return bird()->getAnimationName() == "aniIdle" && !map->isBirdFlightAsked(); }));
        return static_cast<float>(eng::Clock::now()) - start;
    }
    // Flies the bird from waypoint 1 to 6 and off the map.
    void flyTheRoute(P000* map) {
        for (int n = 2; n <= P000::kBirdRouteEnd; ++n) {
            flyOn(map);
            ASSERT_EQ(bird()->getTag(), n);
        }
        tapOn(bird());
        run(3);
        ASSERT_EQ(bird()->getTag(), 0);
    }
    // Taps the waiting egg and runs until it hatches.
    void hatchTheEgg(P000* map) {
        run(P000::kEggWaitSeconds);
        tapOn(map->getEgg());
        ASSERT_TRUE(runUntil([&] { return map->getEggState() != P000::EggState::Tapped; }));
    }
    static std::string storedText(const char* key) { return eng::UserDefault::getInstance()->getStringForKey(key); }
};

TEST_F(BirdTest, ANewDayPutsTheBirdAtTheFirstWaypointWithTheStoredColourCollected) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(bird(), nullptr);
    EXPECT_EQ(bird()->getParent(), map->getSceneJson());
    EXPECT_EQ(bird()->getTag(), 1);
    EXPECT_EQ(bird()->getPosition(), waypoint(map, 1));
    EXPECT_EQ(bird()->getLocalZOrder(), map->mapDepthOf(bird()->getPositionY()));
    EXPECT_EQ(bird()->getUserTag(), 0);
    EXPECT_EQ(progress()->getMarlixBirdColor(), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(progress()->getMarlixBirdLastColor(), 0);

    ASSERT_NE(map->getEgg(), nullptr);
    EXPECT_FALSE(map->getEgg()->isVisible());
    EXPECT_EQ(map->getEgg()->getPosition(), waypoint(map, 6));
    ASSERT_NE(map->getLeavingBird(), nullptr);
    EXPECT_FALSE(map->getLeavingBird()->isVisible());
    EXPECT_EQ(map->getLeavingBird()->getScaleX(), -1);
}

TEST_F(BirdTest, ATapSendsTheBirdToTheNextWaypointAtItsSpeedAboveTheTown) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    const eng::Vec2 from = waypoint(map, 1);
    const eng::Vec2 to = waypoint(map, 2);

    tapOn(bird());
    EXPECT_TRUE(map->isBirdFlightAsked());
    // The rest plays out first, then the reaction, then the flight.
    ASSERT_TRUE(runUntil([&] { return bird()->getAnimationName() == "aniFly"; }));
    EXPECT_EQ(bird()->getTag(), 2);
    EXPECT_EQ(bird()->getLocalZOrder(), P000::kFlyingBirdZOrder);
    const float seconds = from.distance(to) / P000::kBirdSpeed;
    run(seconds / 2);
    EXPECT_NEAR(bird()->getPosition().distance(from), from.distance(to) / 2, P000::kBirdSpeed * 2 * kFrame);
    EXPECT_TRUE(map->isBirdFlightAsked()) << "under way";
    run(seconds / 2 + 0.1f);
    EXPECT_EQ(bird()->getPosition(), to);
    EXPECT_FALSE(map->isBirdFlightAsked());
    ASSERT_TRUE(runUntil([&] { return bird()->getAnimationName() != "aniFly"; }));
    EXPECT_EQ(bird()->getAnimationName(), "aniLand");
    EXPECT_EQ(bird()->getLocalZOrder(), map->mapDepthOf(to.y));
    ASSERT_TRUE(runUntil([&] { return bird()->getAnimationName() != "aniLand"; }));
    EXPECT_EQ(bird()->getAnimationName(), "aniIdle");
    // It faces waypoint 3, which lies to its left.
    EXPECT_EQ(bird()->getScaleX(), waypoint(map, 3).x > to.x ? -1 : 1);
}

TEST_F(BirdTest, TapsAreRefusedWhileAFlightIsAskedOrTheTownIsBusy) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    struct Case {
        const char* name;
        bool theme;
        int sleep;
        int call;
    };
    const Case cases[] = {{"theme music", true, 0, 0}, {"going to sleep", false, 2, 0}, {"on the phone", false, 0, 1}};
    for (const Case& c : cases) {
        progress()->setThemeMode(c.theme);
        progress()->setIsSleep(c.sleep);
        progress()->setIsCall(c.call);
        tapOn(bird());
        EXPECT_FALSE(map->isBirdFlightAsked()) << c.name;
    }
    progress()->setThemeMode(false);
    progress()->setIsSleep(0);
    progress()->setIsCall(0);

    // Outside its box.
    run(0.2f);
    tap(1, boxPoint(bird()) + eng::Vec2(300, 300));
    frame();
    EXPECT_FALSE(map->isBirdFlightAsked());

    // During the reaction and the flight: the flight is asked already.
    tapOn(bird());
    ASSERT_TRUE(runUntil([&] { return bird()->getAnimationName() == "aniTap"; }));
    tapOn(bird());
    ASSERT_TRUE(runUntil([&] { return bird()->getAnimationName() == "aniFly"; }));
    tapOn(bird());
    EXPECT_EQ(bird()->getTag(), 2);
    // During the landing the flag is clear again: the tap is taken, and the
    // bird flies on once its next rest is over.
    ASSERT_TRUE(runUntil([&] { return bird()->getAnimationName() == "aniLand"; }));
    tapOn(bird());
    EXPECT_TRUE(map->isBirdFlightAsked());
    ASSERT_TRUE(runUntil([&] { return bird()->getTag() != 2; }));
    EXPECT_EQ(bird()->getTag(), 3);
}

TEST_F(BirdTest, FromTheLastWaypointTheBirdLeavesItsEggWhichHatchesANewColour) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    for (int n = 2; n <= P000::kBirdRouteEnd; ++n) {
        flyOn(map);
        ASSERT_EQ(bird()->getTag(), n);
        EXPECT_EQ(bird()->getPosition(), waypoint(map, n));
    }
    tapOn(bird());
    ASSERT_TRUE(runUntil([&] { return bird()->getTag() == 0; }));
    YKSkeletonAnimation* leaving = map->getLeavingBird();
    YKSkeletonAnimation* egg = map->getEgg();
    EXPECT_FALSE(bird()->isVisible());
    EXPECT_EQ(bird()->getAnimationName(), "aniWait");
    EXPECT_TRUE(leaving->isVisible());
    EXPECT_EQ(leaving->getAnimationName(), "aniFly");
    EXPECT_TRUE(egg->isVisible());
    EXPECT_EQ(map->getEggState(), P000::EggState::Waiting);

    // The egg calls after 2 s; the second bird crosses off the map and rests.
    run(P000::kEggWaitSeconds + 0.1f);
    EXPECT_EQ(egg->getAnimationName(), "aniIdle");
    const float away = waypoint(map, 6).distance(waypoint(map, 7)) / P000::kBirdSpeed;
    run(away);
    EXPECT_FALSE(leaving->isVisible());
    EXPECT_EQ(leaving->getPosition(), waypoint(map, 6));
    EXPECT_EQ(leaving->getAnimationName(), "aniWait");

    const int colour = static_cast<int>(bird()->getUserTag());
    tapOn(egg);
    EXPECT_EQ(map->getEggState(), P000::EggState::Tapped);
    EXPECT_EQ(egg->getAnimationName(), "aniTap");
    ASSERT_TRUE(runUntil([&] { return map->getEggState() != P000::EggState::Tapped; }));
    const int hatched = static_cast<int>(bird()->getUserTag());
    EXPECT_NE(hatched, colour);
    EXPECT_EQ(progress()->getMarlixBirdLastColor(), hatched);
    EXPECT_EQ(progress()->getMarlixBirdColor()[hatched], 1);
    EXPECT_EQ(progress()->getColorCount(), 2);
    EXPECT_TRUE(bird()->isVisible());
    EXPECT_EQ(bird()->getAnimationName(), "aniTap");

    // The egg fades away and rests for the next time, at full opacity.
    run(P000::kEggFadeSeconds + 0.1f);
    EXPECT_FALSE(egg->isVisible());
    EXPECT_EQ(egg->getOpacity(), 255);
    EXPECT_EQ(egg->getAnimationName(), "aniWait");
    EXPECT_EQ(map->getEggState(), P000::EggState::Resting);

    // The new bird starts the route again from waypoint 1, with no heart.
    const int hearts = progress()->getHeartCount();
    ASSERT_TRUE(runUntil([&] { return bird()->getAnimationName() == "aniIdle"; }));
    EXPECT_EQ(bird()->getTag(), 1);
    EXPECT_EQ(bird()->getPosition(), waypoint(map, 1));
    EXPECT_EQ(progress()->getHeartCount(), hearts);
}

TEST_F(BirdTest, AnEggTapReactionThatLoopsHatchesOnce) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    flyTheRoute(map);
    hatchTheEgg(map);
    const int colour = static_cast<int>(bird()->getUserTag());
    const std::vector<int> collected = progress()->getMarlixBirdColor();
    // A longer reaction ends again before the fade is over: nothing more hatches.
    map->onEggComplete(0, 2);
    map->onEggComplete(0, 3);
    EXPECT_EQ(static_cast<int>(bird()->getUserTag()), colour);
    EXPECT_EQ(progress()->getMarlixBirdColor(), collected);
    // Nor does a tap while it fades.
    tapOn(map->getEgg());
    EXPECT_EQ(map->getEggState(), P000::EggState::Hatching);
}

TEST_F(BirdTest, TheFirstFlightOfARouteBringsNoHeartTheOthersOneInFour) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    std::srand(7);
    const int before = progress()->getHeartCount();
    for (int i = 0; i < 200; ++i) map->flyToNextWay(1);
    EXPECT_EQ(progress()->getHeartCount(), before);
    for (int i = 0; i < 400; ++i) map->flyToNextWay(2 + i % 5);
    const int given = progress()->getHeartCount() - before;
    EXPECT_GT(given, 70);
    EXPECT_LT(given, 130);
}

TEST_F(BirdTest, AHatchedColourIsNeverTheColourBefore) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        const int before = static_cast<int>(bird()->getUserTag());
        map->randomBirdColor(true);
        const int after = static_cast<int>(bird()->getUserTag());
        EXPECT_NE(after, before) << seed;
        EXPECT_GE(after, 0);
        EXPECT_LT(after, 4);
        EXPECT_EQ(progress()->getMarlixBirdLastColor(), after);
    }
    EXPECT_EQ(progress()->getColorCount(), 4);
    EXPECT_EQ(storedText(GameManager::kBirdColorKey), "1,1,1,1");
}

TEST_F(BirdTest, AGarbledStoredColourGivesTheFirstColour) {
    storeInt(GameManager::kBirdLastColorKey, 9);
    enterMap();
    ASSERT_NE(bird(), nullptr);
    EXPECT_EQ(bird()->getUserTag(), 0);
    EXPECT_EQ(progress()->getMarlixBirdLastColor(), 0);
}

TEST_F(BirdTest, TheBirdKeepsItsWaypointAcrossAVisitOfAnotherScene) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    flyOn(map);
    flyOn(map);
    ASSERT_EQ(bird()->getTag(), 3);
    map = enterMap(kJumpTypeBack);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isNewDay());
    EXPECT_EQ(bird()->getParent(), map->getSceneJson());
    EXPECT_EQ(bird()->getTag(), 3);
    EXPECT_EQ(bird()->getPosition(), waypoint(map, 3));
    flyOn(map);
    EXPECT_EQ(bird()->getTag(), 4);
}

TEST_F(BirdTest, ABirdAwayWhenTheMapIsLeftStillHasItsEggOnTheReturn) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    flyTheRoute(map);
    map = enterMap(kJumpTypeBack);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(bird()->getTag(), 0);
    EXPECT_FALSE(bird()->isVisible());
    EXPECT_EQ(bird()->getPosition(), waypoint(map, 6));
    YKSkeletonAnimation* egg = map->getEgg();
    ASSERT_NE(egg, nullptr);
    EXPECT_TRUE(egg->isVisible());
    EXPECT_EQ(egg->getAnimationName(), "aniIdle");

    const int colour = static_cast<int>(bird()->getUserTag());
    tapOn(egg);
    ASSERT_TRUE(runUntil([&] { return map->getEggState() != P000::EggState::Tapped; }));
    EXPECT_NE(static_cast<int>(bird()->getUserTag()), colour);
    ASSERT_TRUE(runUntil([&] { return bird()->getTag() != 0; }));
    EXPECT_EQ(bird()->getTag(), 1);
    EXPECT_TRUE(bird()->isVisible());
}

TEST_F(BirdTest, ANewDayBringsTheBirdBackToTheStartWithItsLastColour) {
    P000* map = enterMap();
    ASSERT_NE(bird(), nullptr);
    flyTheRoute(map);
    hatchTheEgg(map);
    const int colour = static_cast<int>(bird()->getUserTag());
    map = enterMap(kJumpTypeNewDay);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isNewDay());
    ASSERT_NE(bird(), nullptr);
    EXPECT_TRUE(bird()->isVisible());
    EXPECT_EQ(bird()->getTag(), 1);
    EXPECT_EQ(bird()->getPosition(), waypoint(map, 1));
    EXPECT_EQ(static_cast<int>(bird()->getUserTag()), colour);
    EXPECT_FALSE(map->getEgg()->isVisible());
}

} // namespace
