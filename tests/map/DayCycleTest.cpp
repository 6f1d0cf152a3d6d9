// The day on the town map as the player lives it: the wake-up walk of a new
// day, the return from a game with its hearts, Zelly's house with its two
// bubbles, going home to change clothes or to sleep (always ending in the
// house), the new-day question and the sleep hints; on the virtual clock with
// injected touches on the real map.
#include <gtest/gtest.h>

#include <string>

#include "MapPlayFixture.h"
#include "core/GameEvent.h"
#include "core/Loading.h"
#include "engine/render/Label.h"
#include "map/Building.h"
#include "map/MapHeart.h"
#include "map/P008.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"
#include "world/P001.h"

namespace {

using eng::Vec2;

class DayCycleTest : public MapPlayFixture {
protected:
    static Vec2 home(int n) { return tiles()->getZellyHomePoint(n); }
    static Vec2 tileOf(const Vec2& p) { return tiles()->tileCoordForPosition(p); }
    // Today's events all done (their townspeople patrol).
    static void finishAllEvents() {
        while (!progress()->getGameEventList().empty())
            progress()->gameEventComplete(progress()->getGameEventList().front()->getGameNumber());
    }
    // Zelly leaves her door's reach and comes back to `near`.
    void walkUpToTheHouse(const Vec2& near) {
        putZelly(Vec2(1800, 600));
        frame();
        putZelly(near);
        P000::running()->setViewPoint(true);  // the camera on her, as after a walk
        frame();
    }
    // The scene change of going home has started towards `number`.
    static bool goingTo(GameNumber number, JumpType jump) {
        return Loading::isChanging() && progress()->getJumpType() == jump && number != kGameNumberNone;
    }
    static std::string doorAnimation(P000* map) {
        return map->getHomeBuilding()->getSkBuilding()->getPlayingAnimationName(0);
    }
    static bool sleeping() { return progress()->getIsSleep() != 0; }
    // A settled map with Zelly come up to stand beside her door: 128 points
    // from it, on another tile than its front (home point 1).
    P000* besideTheDoor() {
        P000* map = enterSettled();
        if (!map) return nullptr;
        walkUpToTheHouse(doorSide());
        run(1);
        return map;
    }
    static Vec2 doorSide() { return Vec2(760, home(1).y); }
    // A settled map with the day's events done and Zelly come up to her
    // house: the sleep bubble shows, the achievement banners start going by.
    P000* readyForBed() {
        P000* map = enterSettled();
        if (!map) return nullptr;
        finishAllEvents();
        walkUpToTheHouse(home(0) + Vec2(60, -40));
        run(1);
        return map;
    }
};

// --- waking up ---------------------------------------------------------------------------------------

TEST_F(DayCycleTest, ANewDayOpensWithZellyWalkingOutOfHerHouse) {
    P000* map = enterMap(kJumpTypeStart);
    ASSERT_NE(map, nullptr);
    forgetSounds();
    ModelSprite* z = zelly();
    YKSkeletonAnimation* skeleton = z->getModelSkeleton();
    const float rest = skeleton->getSavedScale();
    EXPECT_EQ(z->getPosition(), home(2));
    EXPECT_FLOAT_EQ(skeleton->getScale(), rest * 0.5f);
    EXPECT_EQ(skeleton->getOpacity(), 0);
    EXPECT_EQ(z->getCurrentAnimation(), "aniWalk");
    frame();
    EXPECT_EQ(doorAnimation(map), "aniOpen");
    EXPECT_EQ(map->getMapContainer()->getPosition(), map->getMapContainer()->getSavedPosition() + Vec2(100, 25));
    // The walk: t = |H2 H3| / 100 + 0.5 s, after half a second at the door.
    const float t = home(2).distance(home(3)) / 100 + 0.5f;
    run(0.5f + t / 2);
    EXPECT_GT(z->getPositionY(), home(3).y);
    EXPECT_LT(z->getPositionY(), home(2).y);
    EXPECT_EQ(skeleton->getOpacity(), 255);
    run(t / 2 + 0.1f);
    EXPECT_EQ(z->getPosition(), home(3));
    EXPECT_FLOAT_EQ(skeleton->getScale(), rest);
    EXPECT_EQ(z->getCurrentAnimation(), "aniIdle");
    EXPECT_EQ(doorAnimation(map), "aniClose");
    EXPECT_TRUE(played("Zelly:home"));
    EXPECT_FALSE(played("Zelly:wake"));
    EXPECT_TRUE(map->getSceneJson()->isAnimationPlaying("Wave01"));
    run(0.3f);
    EXPECT_EQ(map->getMapContainer()->getPosition(), map->getMapContainer()->getSavedPosition());
}

TEST_F(DayCycleTest, TheFirstSecondsOfANewDaySwallowEveryTouchOnTheMap) {
    P000* map = enterMap(kJumpTypeStart);
    ASSERT_NE(map, nullptr);
    auto* mask = dynamic_cast<YKLayer*>(map->getSceneJson()->getChildByName("maskLayer1"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getLocalZOrder(), P000::kWakeUpMaskZOrder);
    EXPECT_EQ(mask->getContentSize(), tiles()->getMapSize());
    run(2.2f);
    // A drag on Zelly goes nowhere while the mask is up.
    ModelSprite* z = zelly();
    z->stopAllActions();
    dragZellyTo(z->getPosition() + Vec2(300, 0));
    EXPECT_FALSE(map->isWalking());
    up(5, worldOf(z->getPosition() + Vec2(300, 0)));
    run(0.2f);
    EXPECT_EQ(map->getSceneJson()->getChildByName("maskLayer1"), nullptr);
    dragZellyTo(z->getPosition() + Vec2(300, 0));
    EXPECT_TRUE(map->isWalking());
    up(5, worldOf(z->getPosition()));
}

TEST_F(DayCycleTest, ANewDayFromGoingToSleepWakesZellyWithItsOwnVoice) {
    ASSERT_NE(enterSettled(), nullptr);
    P000* map = enterMap(kJumpTypeNewDay);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isNewDay());
    run(kWakeUpSeconds);
    EXPECT_TRUE(played("Zelly:wake"));
    EXPECT_EQ(zelly()->getPosition(), home(3));
}

// --- back from a game --------------------------------------------------------------------------------

TEST_F(DayCycleTest, AGameFinishedWithTwoHeartsSendsThemFromAboveTheFreedTownsperson) {
    storeInt(GameManager::kHeartCountKey, 5);
    ASSERT_NE(enterSettled(), nullptr);
    GameEvent* event = progress()->getGameEventList().front();
    const int model = event->getModel()->getModelNo();
    progress()->setCurrentModelNo(model);
    progress()->gameEventComplete(event->getGameNumber());  // played: the townsperson patrols
    progress()->setGameEventCompleteHeartCount(2);

    P000* map = enterMap(kJumpTypeBack);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isNewDay());
    ModelSprite* freed = P000::asModel(progress()->getNewPatrolNpc());
    EXPECT_EQ(freed, nullptr);  // the current model is cleared once the reward is given
    MapHeart* heart = map->getMapHeart();
    EXPECT_EQ(progress()->getHeartCount(), 7);
    EXPECT_EQ(progress()->getGameEventCompleteHeartCount(), 0);
    EXPECT_EQ(progress()->getCurrentModelNo(), -1);
    ModelSprite* townsperson = nullptr;
    for (MapCharacter* c : progress()->getPatrolNpcList())
        if (c->getModelNo() == model) townsperson = P000::asModel(c);
    ASSERT_NE(townsperson, nullptr);
    const Vec2 expected =
        heart->convertToNodeSpace(townsperson->getParent()->convertToWorldSpace(townsperson->getPosition())) + Vec2(0, 80);
    EXPECT_EQ(heart->getGameGroup(2)->getPosition(), expected);
    EXPECT_EQ(townsperson->getCurrentAnimation(), "aniHappy");
    EXPECT_EQ(zelly()->getCurrentAnimation(), "aniHappy");
    run(3.9f);
    EXPECT_EQ(heart->getNumberLabel()->getString(), "7");
}

TEST_F(DayCycleTest, AnAbandonedGameDisappointsItsTownspersonAndBreaksTheRun) {
    ASSERT_NE(enterSettled(), nullptr);
    storeInt(GameManager::kAllCompleteDayKey, 3);
    GameEvent* event = progress()->getGameEventList().front();
    const int model = event->getModel()->getModelNo();
    progress()->setCurrentGameNumber(event->getGameNumber());
    progress()->setCurrentModelNo(model);
    progress()->gameEventComplete(event->getGameNumber());
    progress()->setGameEventCompleteHeartCount(0);

    P000* map = enterMap(kJumpTypeBack);
    ASSERT_NE(map, nullptr);
    ModelSprite* townsperson = P000::asModel(progress()->getNewPatrolNpc());
    ASSERT_NE(townsperson, nullptr);
    EXPECT_EQ(townsperson->getCurrentAnimation(), "aniUnhappy");
    EXPECT_EQ(progress()->getAllGameEventCompleteDay(), 0);
    EXPECT_FALSE(map->isDayCountPending());
}

// Going to change clothes and coming back neither disappoints anybody nor
// touches the run of all-done days (it is not counted twice either).
TEST_F(DayCycleTest, BackFromTheWardrobeTheRunOfAllDoneDaysStays) {
    P000* map = enterSettled();
    ASSERT_NE(map, nullptr);
    finishAllEvents();
    map->zellySleepTips();  // the day is done: counted once
    storeInt(GameManager::kAllCompleteDayKey, 4);

    walkUpToTheHouse(home(0));
    run(1);
    tapBubble(map->getClothBubble());
    EXPECT_EQ(progress()->getIsSleep(), 1);
    EXPECT_EQ(map->getGoHomePhase(), 2);  // on the door's tile: straight in
    ASSERT_TRUE(waitForScene(kGameNumberCloth));
    P001* wardrobe = findIn<P001>(eng::Director::getInstance()->getRunningScene());
    ASSERT_NE(wardrobe, nullptr);
    const eng::Rect back = wardrobe->getBackButton()->getContentRectInWorld();
    tap(1, Vec2(back.getMidX(), back.getMidY()));
    ASSERT_TRUE(waitForScene(kGameNumberMap));
    map = P000::running();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(progress()->getJumpType(), kJumpTypeBack);
    EXPECT_FALSE(map->isNewDay());
    EXPECT_EQ(progress()->getAllGameEventCompleteDay(), 4);
    EXPECT_EQ(progress()->getIsSleep(), 0);
    for (MapCharacter* c : progress()->getPatrolNpcList())
        EXPECT_NE(P000::asModel(c)->getCurrentAnimation(), "aniUnhappy");
}

// --- the house and its bubbles ------------------------------------------------------------------------

TEST_F(DayCycleTest, TheHouseOffersSleepOnlyOnceTheDaysWorkIsDone) {
    P000* map = enterSettled();
    ASSERT_NE(map, nullptr);
    ASSERT_FALSE(progress()->getGameEventList().empty());
    EXPECT_TRUE(progress()->getIsFirstDay());
    EXPECT_FALSE(map->getClothBubble()->isShown());  // she starts at the door: no bubble until she comes back

    // First day, events left: the clothes bubble only.
    walkUpToTheHouse(home(0) + Vec2(100, -50));
    EXPECT_TRUE(map->getClothBubble()->isShown());
    EXPECT_FALSE(map->getSleepBubble()->isShown());
    EXPECT_TRUE(played("Zelly:home01"));
    EXPECT_EQ(map->getClothBubble()->getPosition(), home(0) + Vec2(-90, 90));
    EXPECT_EQ(map->getSleepBubble()->getPosition(), home(0) + Vec2(90, 90));
    EXPECT_EQ(map->getClothBubble()->getLocalZOrder(), P000::kHouseBubbleZOrder);
    EXPECT_TRUE(map->getClothBubble()->isFlipped());

    // Away: both go.
    putZelly(Vec2(1800, 600));
    frame();
    EXPECT_FALSE(map->getClothBubble()->isShown());

    // A later day: one game done is enough.
    progress()->setIsFirstDay(0);
    progress()->setGameCompleteCount(1);
    walkUpToTheHouse(home(0));
    EXPECT_TRUE(map->getSleepBubble()->isShown());
    EXPECT_TRUE(map->getClothBubble()->isShown());

    // First day again, all events done: sleep is offered.
    putZelly(Vec2(1800, 600));
    frame();
    progress()->setIsFirstDay(1);
    progress()->setGameCompleteCount(0);
    finishAllEvents();
    walkUpToTheHouse(home(0));
    EXPECT_TRUE(map->getSleepBubble()->isShown());
}

TEST_F(DayCycleTest, TheClothesBubbleFromBesideTheDoorWalksZellyToItFirst) {
    P000* map = besideTheDoor();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(tileOf(doorSide()), tileOf(home(1)));
    tapBubble(map->getClothBubble());
    EXPECT_EQ(progress()->getIsSleep(), 1);
    EXPECT_EQ(map->getGoHomePhase(), 1);
    EXPECT_TRUE(map->isWalking());
    EXPECT_EQ(map->getWalkMarker()->getPosition(), home(1));
    // Her touches are refused on the way.
    dragZellyTo(zelly()->getPosition() + Vec2(300, 0));
    up(5, worldOf(zelly()->getPosition() + Vec2(300, 0)));
    run(1.5f);
    EXPECT_EQ(map->getGoHomePhase(), 2);
    const float t = zelly()->getPosition().distance(home(2)) / 100;
    run(t + 1);
    EXPECT_TRUE(goingTo(kGameNumberCloth, kJumpTypeCloth));
    EXPECT_EQ(zelly()->getPosition(), home(0));
    EXPECT_EQ(zelly()->getModelSkeleton()->getOpacity(), 0);
}

// The soft-lock: the marker's last request already pointed at the door's
// tile, so no path was asked for; she must still get home.
TEST_F(DayCycleTest, GoingHomeAfterAWalkTowardsTheDoorWasCutShortStillEndsInTheHouse) {
    P000* map = besideTheDoor();
    ASSERT_NE(map, nullptr);
    dragZellyTo(home(1), 2);  // a request for the door's tile ...
    run(0.12f);
    up(5, worldOf(home(1)));  // ... and the finger lifted before she gets there
    frame();
    ASSERT_NE(tileOf(zelly()->getPosition()), tileOf(home(1)));
    EXPECT_EQ(tileOf(map->getLastPathTarget()), tileOf(home(1)));

    tapBubble(map->getClothBubble());
    EXPECT_EQ(map->getGoHomePhase(), 1);
    run(3);
    EXPECT_TRUE(goingTo(kGameNumberCloth, kJumpTypeCloth));
}

// No way to the door's front (walls round her): she goes in from where she is.
TEST_F(DayCycleTest, GoingHomeWithNoWayToTheDoorStillEndsInTheHouse) {
    P000* map = besideTheDoor();
    ASSERT_NE(map, nullptr);
    const Vec2 own = tileOf(doorSide());
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0) tiles()->changeTileCoordProperty(own + Vec2(dx, dy), "10");
    tapBubble(map->getClothBubble());
    run(3);
    EXPECT_TRUE(goingTo(kGameNumberCloth, kJumpTypeCloth));
}

// A scene change that cannot start at the door (another one is under way)
// brings her back out awake, her touches hers again.
TEST_F(DayCycleTest, AChangeThatCannotStartAtTheDoorBringsZellyBackOut) {
    P000* map = enterSettled();
    ASSERT_NE(map, nullptr);
    walkUpToTheHouse(home(0));
    run(1);
    tapBubble(map->getClothBubble());
    ASSERT_EQ(map->getGoHomePhase(), 2);
    progress()->setJumpType(kJumpTypeBack);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    run(home(0).distance(home(2)) / 100 + 1);
    EXPECT_EQ(progress()->getIsSleep(), 0);
    EXPECT_EQ(map->getGoHomePhase(), 0);
    EXPECT_EQ(zelly()->getModelSkeleton()->getOpacity(), 255);
    EXPECT_EQ(progress()->getJumpType(), kJumpTypeCloth);  // asked, then refused
    EXPECT_TRUE(log.contains("the wardrobe could not be opened"));
}

// --- the new-day question ----------------------------------------------------------------------------

// The achievement banner over the sleep bubble: the tap opens the
// achievements board, and the bubble under it asks nothing more.
TEST_F(DayCycleTest, ATapThroughTheBannerOpensTheBoardAlone) {
    P000* map = readyForBed();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->getSleepBubble()->isShown());
    MapHeart* heart = map->getMapHeart();
    ASSERT_TRUE(heart->getBannerRun().isShowing());
    const float barX = heart->getPositionX();
    tapBubble(map->getSleepBubble());
    EXPECT_NE(findIn<P008>(map), nullptr);
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(map->isNewDayAsked());
    EXPECT_TRUE(progress()->getHavePop());
    run(0.5f);
    EXPECT_NEAR(heart->getPositionX(), barX + P000::kButtonShift, 0.5f);  // moved once
}

TEST_F(DayCycleTest, NoToTheSleepQuestionBringsTheButtonsBackAndItCanBeAskedAgain) {
    P000* map = readyForBed();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->getSleepBubble()->isShown());
    MapHeart* heart = map->getMapHeart();
    // The achievement banners first go by: a tap on one opens the
    // achievements board instead.
    for (int i = 0; i < 60 && heart->getBannerRun().isShowing(); ++i) run(0.5f);
    ASSERT_FALSE(heart->getBannerRun().isShowing());
    ASSERT_TRUE(map->getSleepBubble()->isShown());
    const float barX = heart->getPositionX();

    tapBubble(map->getSleepBubble());
    ASSERT_NE(question(), nullptr);
    EXPECT_TRUE(progress()->getHavePop());
    EXPECT_TRUE(map->isNewDayAsked());
    EXPECT_TRUE(played("Zelly:new"));
    EXPECT_FALSE(map->getClothBubble()->isShown());
    run(0.5f);
    EXPECT_NEAR(heart->getPositionX(), barX + P000::kButtonShift, 0.5f);

    answer(false);
    EXPECT_FALSE(progress()->getHavePop());
    EXPECT_FALSE(map->isNewDayAsked());
    EXPECT_FALSE(sleeping());
    run(0.6f);
    EXPECT_NEAR(heart->getPositionX(), barX, 0.5f);

    // Asked again: Yes sends her to sleep, and a new day is drawn.
    putZelly(Vec2(1800, 600));
    frame();
    walkUpToTheHouse(home(0));
    run(1);
    tapBubble(map->getSleepBubble());
    ASSERT_NE(question(), nullptr);
    run(0.5f);
    answer(true);
    EXPECT_FALSE(progress()->getHavePop());
    EXPECT_EQ(progress()->getIsSleep(), 2);
    run(2);
    EXPECT_TRUE(goingTo(kGameNumberMap, kJumpTypeNewDay));
    EXPECT_NE(waitForTheNewDay(), nullptr);
}

TEST_F(DayCycleTest, ZellysOwnBubbleAsksForANewDayAndBreaksTheRunWhenEventsAreLeft) {
    P000* map = enterSettled();
    ASSERT_NE(map, nullptr);
    storeInt(GameManager::kAllCompleteDayKey, 2);
    MapHeart* heart = map->getMapHeart();
    const float barX = heart->getPositionX();
    map->onZellyBubbleClick();
    ASSERT_NE(question(), nullptr);
    EXPECT_TRUE(progress()->getHavePop());
    run(0.5f);
    answer(false);
    run(0.6f);
    EXPECT_NEAR(heart->getPositionX(), barX, 0.5f);
    EXPECT_EQ(progress()->getAllGameEventCompleteDay(), 2);

    map->onZellyBubbleClick();
    run(0.5f);
    answer(true);
    EXPECT_FALSE(progress()->getHavePop());
    EXPECT_EQ(progress()->getAllGameEventCompleteDay(), 0);  // events were left
    EXPECT_TRUE(goingTo(kGameNumberMap, kJumpTypeNewDay));
}

// --- the sleep hints -----------------------------------------------------------------------------------

TEST_F(DayCycleTest, WithNothingLeftZellyHintsAtSleepEveryTwentySecondsAndTheDayCountsOnce) {
    P000* map = enterSettled();
    ASSERT_NE(map, nullptr);
    storeInt(GameManager::kAllCompleteDayKey, 1);
    map->zellySleepTips();  // events left: nothing
    EXPECT_EQ(progress()->getAllGameEventCompleteDay(), 1);
    EXPECT_TRUE(map->isDayCountPending());

    finishAllEvents();
    forgetSounds();
    map->zellySleepTips();
    map->zellySleepTips();  // a second call replaces the hint, counts nothing more
    EXPECT_EQ(progress()->getAllGameEventCompleteDay(), 2);
    run(1.9f);
    EXPECT_FALSE(played("Zelly:sleep"));
    run(0.2f);
    EXPECT_TRUE(played("Zelly:sleep"));
    forgetSounds();
    run(19.8f);
    EXPECT_FALSE(played("Zelly:sleep"));
    run(0.2f);
    EXPECT_TRUE(played("Zelly:sleep"));

    // Quiet while she is on the phone.
    forgetSounds();
    progress()->setIsCall(2);
    run(20);
    EXPECT_FALSE(played("Zelly:sleep"));
    progress()->setIsCall(0);

    map->resetAllComplete();
    EXPECT_EQ(progress()->getAllGameEventCompleteDay(), 0);
    EXPECT_FALSE(map->isDayCountPending());
}

} // namespace
