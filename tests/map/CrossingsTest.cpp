// The town's crossings on the real map, as a player meets them: taps on the
// road blocks and bridges, the tile areas opening and closing under the path
// search (a way forced round, or none), the stored flags across a restart,
// the 6 s re-opening of a road block, the train and the ships with their
// layout runs, and runs cut short by leaving the scene.
#include <gtest/gtest.h>

#include "SitesFixture.h"
#include "core/GameManager.h"
#include "engine/scene/Scene.h"

namespace {

using eng::Vec2;

class CrossingsTest : public SitesFixture {
protected:
    P000* enterQuiet() {
        P000* map = enterMap();
        run(2.5f);  // the wake-up walk and its touch mask
        clearSceneEvents();
        holdPatrols();
        putZellyAside();
        return map;
    }
    static Phy* phy(P000* map, int n) { return map ? map->getPhy(n) : nullptr; }
    // Runs until the crossing's opening or closing animation has ended.
    void settle() { run(2.5f); }
    // Whether a way found from one tile to another steps on the area.
    static int pathThrough(const Vec2& fromTile, const Vec2& toTile, int area, bool* throughArea) {
        ModelSprite* z = zelly();
        z->setPosition(tiles()->positionForTileCoord(fromTile));
        const int result = z->findPath(tiles()->positionForTileCoord(toTile));
        *throughArea = false;
        for (const Vec2& t : z->getPath())
            if (tiles()->positionInAlterableMap(tiles()->positionForTileCoord(t), Phy::areaOf(area))) *throughArea = true;
        z->clearPath();
        putZellyAside();
        return result;
    }
};

TEST_F(CrossingsTest, TheFourCrossingsTakeTheirLayersPlaces) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    YKLayerJson1x* layout = map->getSceneJson();
    const struct {
        int number;
        const char* layer;
        const char* skeleton;
        Phy::Kind kind;
    } rows[] = {{1, "phy_01", "roadblock02", Phy::kRoadBlock},
                {2, "phy_02", "roadblock01", Phy::kRoadBlock},
                {3, "phy_03", "bridge02", Phy::kBridge},
                {4, "phy_04", "bridge01", Phy::kBridge}};
    ASSERT_EQ(map->getPhyList().size(), 4u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.layer);
        Phy* crossing = phy(map, row.number);
        ASSERT_NE(crossing, nullptr);
        EXPECT_EQ(layout->getSubNode(row.layer), crossing);
        EXPECT_EQ(crossing->getParent(), layout);
        EXPECT_EQ(crossing->getPhyName(), row.skeleton);
        EXPECT_EQ(crossing->getKind(), row.kind);
        EXPECT_TRUE(crossing->isOpen());
        EXPECT_EQ(crossing->getCrossing()->getAnimationName(0), "aniIdle");
    }
    EXPECT_EQ(phy(map, 1)->getTeam(), phy(map, 2));
    EXPECT_EQ(phy(map, 2)->getTeam(), phy(map, 1));
    EXPECT_EQ(phy(map, 3)->getTeam(), nullptr);
    // A road block's light stands where its "specific" part was; the other parts hide.
    for (int n : {1, 2}) {
        Phy* block = phy(map, n);
        ASSERT_NE(block->getTrafficLight(), nullptr);
        const std::string part = std::string(n == 1 ? "phy_01" : "phy_02");
        EXPECT_EQ(layout->getSubNode((part + "_specific").c_str()), block->getTrafficLight());
        EXPECT_EQ(block->getTrafficLight()->getAnimationName(0), "aniIdle");
        EXPECT_FALSE(layout->getSubNode((part + "_stop").c_str())->isVisible());
    }
    // An open bridge shows its deck; its skeleton is hidden (and still tappable).
    EXPECT_EQ(phy(map, 3)->getPartNames(), std::vector<std::string>{"phy_03_deck"});
    EXPECT_TRUE(layout->getSubNode("phy_03_deck")->isVisible());
    EXPECT_FALSE(phy(map, 3)->getCrossing()->isVisible());
}

// The river parts the town left and right; only the two bridges cross it.
TEST_F(CrossingsTest, ClosingBridgesForcesTheWayRoundAndThenBlocksIt) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    const Vec2 west(23, 4), east(27, 4);
    bool through = false;
    EXPECT_EQ(pathThrough(west, east, 3, &through), 1);
    EXPECT_TRUE(through);

    const Vec2 southWest(23, 18), southEast(27, 18);
    EXPECT_EQ(pathThrough(southWest, southEast, 4, &through), 1);
    EXPECT_TRUE(through);

    tapBox(phy(map, 3)->getCrossing());
    EXPECT_FALSE(phy(map, 3)->isOpen());
    EXPECT_TRUE(areaBlocked(3));
    EXPECT_FALSE(storedOpen(3));
    // The way round by the other bridge is longer than a walk looks: none.
    EXPECT_EQ(pathThrough(west, east, 3, &through), 2);
    EXPECT_FALSE(through);
    // A target on the closed bridge moves to the nearest walkable tile.
    zelly()->setPosition(tile(22, 4));
    EXPECT_EQ(zelly()->findPath(tile(25, 4)), 1);
    for (const Vec2& t : zelly()->getPath()) EXPECT_FALSE(tiles()->positionInAlterableMap(tiles()->positionForTileCoord(t), "03"));
    zelly()->clearPath();
    putZellyAside();
    // The other bridge still carries its own half.
    EXPECT_EQ(pathThrough(southWest, southEast, 4, &through), 1);
    EXPECT_TRUE(through);

    pause();
    tapBox(phy(map, 4)->getCrossing());
    EXPECT_TRUE(areaBlocked(4));
    EXPECT_EQ(pathThrough(southWest, southEast, 4, &through), 2);

    // A bridge closed by a tap stays closed.
    run(10);
    EXPECT_FALSE(phy(map, 3)->isOpen());
    EXPECT_FALSE(phy(map, 4)->isOpen());
    EXPECT_TRUE(phy(map, 3)->getCrossing()->isVisible());
    EXPECT_FALSE(map->getSceneJson()->getSubNode("phy_03_deck")->isVisible());
    EXPECT_EQ(phy(map, 3)->getCrossing()->getAnimationName(0), "aniIdle2");
}

TEST_F(CrossingsTest, AnOpeningCrossingStaysBlockedUntilItsAnimationEnds) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    Phy* bridge = phy(map, 3);
    tapBox(bridge->getCrossing());
    settle();
    tapBox(bridge->getCrossing());
    EXPECT_EQ(bridge->getCrossing()->getAnimationName(0), "aniCross");
    EXPECT_FALSE(bridge->isOpen());
    EXPECT_TRUE(areaBlocked(3));
    EXPECT_FALSE(storedOpen(3));
    settle();
    EXPECT_TRUE(bridge->isOpen());
    EXPECT_TRUE(areaWalkable(3));
    EXPECT_TRUE(storedOpen(3));
    EXPECT_EQ(bridge->getCrossing()->getAnimationName(0), "aniIdle");
}

TEST_F(CrossingsTest, ARoadBlockClosedByATapOpensBySixSecondsLaterOrAtTheNextTap) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    Phy* block = phy(map, 1);
    forgetSounds();
    tapBox(block->getCrossing());
    EXPECT_TRUE(played("P000:sfx_08"));
    EXPECT_FALSE(block->isOpen());
    EXPECT_TRUE(areaBlocked(1));
    EXPECT_EQ(block->getTrafficLight()->getAnimationName(0), "aniRed2");
    settle();
    EXPECT_TRUE(played("P000:sfx_09"));
    EXPECT_EQ(block->getTrafficLight()->getAnimationName(0), "aniRed");
    run(6 - 2.5f - 0.1f);
    EXPECT_FALSE(block->isOpen());
    run(0.2f);
    EXPECT_EQ(block->getCrossing()->getAnimationName(0), "aniCross");
    settle();
    EXPECT_TRUE(block->isOpen());
    EXPECT_TRUE(areaWalkable(1));
    EXPECT_EQ(block->getTrafficLight()->getAnimationName(0), "aniIdle");

    // Closed again, then opened by a tap: the pending re-opening goes.
    tapBox(block->getCrossing());
    settle();
    tapBox(block->getCrossing());
    settle();
    EXPECT_TRUE(block->isOpen());
    EXPECT_EQ(block->getNumberOfRunningActions(), 0);
}

TEST_F(CrossingsTest, NobodyChangesACrossingWhileSomebodyStandsInIt) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    Phy* block = phy(map, 2);
    tapBox(block->getCrossing());
    EXPECT_FALSE(block->isOpen());
    pause();
    putZelly(tile(34, 11));  // on the crossing
    tapBox(block->getCrossing());
    EXPECT_EQ(block->getNumberOfRunningActions(), 0);  // its re-opening is gone too
    run(8);
    EXPECT_FALSE(block->isOpen());
    // A touched thought bubble blocks the tap as well.
    putZellyAside();
    progress()->setBubbleTouched(true);
    pause();
    tapBox(block->getCrossing());
    EXPECT_EQ(block->getCrossing()->getAnimationName(0), "aniIdle2");
    progress()->setBubbleTouched(false);
}

TEST_F(CrossingsTest, ClosingACrossingStopsEveryWalkingTownsperson) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    run(2.5f);  // the wake-up walk and its touch mask
    clearSceneEvents();
    putZellyAside();
    int walking = 0;
    for (MapCharacter* c : progress()->getPatrolNpcList()) {
        ModelSprite* m = P000::asModel(c);
        if (m && m->findPath(tile(14, 14)) == 1) {
            m->popStepAndAnimate();
            ++walking;
        }
    }
    ASSERT_GT(walking, 0);
    tapBox(phy(map, 4)->getCrossing(), false);
    for (MapCharacter* c : progress()->getPatrolNpcList()) {
        EXPECT_FALSE(P000::asModel(c)->isHavePath());
        EXPECT_EQ(P000::asModel(c)->getNumberOfRunningActionsByTag(kModelWalkActionTag), 0u);
    }
}

TEST_F(CrossingsTest, TheStoredFlagsComeBackAtTheNextEntryAndAfterARestart) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    tapBox(phy(map, 3)->getCrossing());
    pause();
    tapBox(phy(map, 2)->getCrossing());
    settle();
    map = enterAgain();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(phy(map, 3)->isOpen());
    EXPECT_TRUE(phy(map, 3)->getCrossing()->isVisible());
    EXPECT_EQ(phy(map, 3)->getCrossing()->getAnimationName(0), "aniIdle2");
    // The road block left before its re-opening is stored open: it was on its way.
    EXPECT_TRUE(phy(map, 2)->isOpen());
    EXPECT_TRUE(storedOpen(2));
    EXPECT_TRUE(areaWalkable(2));

    // A new process: the tile map reads the flags as it loads.
    TiledMapHelper::destroy();
    P000::resetForProcess();
    map = enterMap();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(phy(map, 3)->isOpen());
    EXPECT_TRUE(areaBlocked(3));
    EXPECT_TRUE(areaWalkable(4));
    EXPECT_EQ(phy(map, 2)->getTrafficLight()->getAnimationName(0), "aniIdle");
}

TEST_F(CrossingsTest, ATapOnARoadBlockStartsAWaitingTrainAndTheTrainCountsWhenItHasPassed) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    YKLayerJson1x* layout = map->getSceneJson();
    SceneEvent* train = addSceneEvent(Phy::kTrainEvent);
    tapBox(phy(map, 2)->getCrossing());
    for (int n : {1, 2}) {
        EXPECT_FALSE(phy(map, n)->isOpen());
        EXPECT_FALSE(phy(map, n)->getCrossing()->isEnabled());
        EXPECT_TRUE(phy(map, n)->isRunActive() == (n == 2));
    }
    EXPECT_FALSE(train->getState());
    run(0.75f);
    EXPECT_TRUE(train->getState());
    EXPECT_TRUE(layout->isAnimationPlaying("trainAnimation"));
    EXPECT_EQ(sceneCount(4), 0);
    run(7);
    EXPECT_EQ(sceneCount(4), 1);
    EXPECT_FALSE(progress()->isHaveSceneEvent(Phy::kTrainEvent, 0));
    EXPECT_FALSE(layout->getSubNode("trainLayer")->isVisible());
    EXPECT_TRUE(phy(map, 1)->getCrossing()->isEnabled());
    EXPECT_EQ(zelly()->getCurrentAnimation(), "aniHappy");
    settle();
    EXPECT_TRUE(phy(map, 1)->isOpen());
    EXPECT_TRUE(phy(map, 2)->isOpen());
    EXPECT_TRUE(storedOpen(1) && storedOpen(2));
}

TEST_F(CrossingsTest, ATrainWaitsWhileSomebodyStandsOnThePartnersCrossing) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    addSceneEvent(Phy::kTrainEvent);
    putZelly(tile(4, 12));  // on crossing 1
    EXPECT_FALSE(phy(map, 1)->runTrainAni());
    // A tap on crossing 2 then toggles it instead.
    tapBox(phy(map, 2)->getCrossing());
    EXPECT_FALSE(phy(map, 2)->isRunActive());
    EXPECT_FALSE(phy(map, 2)->isOpen());
    putZellyAside();
    EXPECT_TRUE(phy(map, 1)->runTrainAni());
    EXPECT_FALSE(phy(map, 1)->runTrainAni());  // not twice, also before it starts
}

// Every ship that sails counts: the one a tap starts (at once) and the one
// Zelly's walks past the wharf start.
TEST_F(CrossingsTest, AShipCountsWhetherATapOrZellysWalkStartsIt) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    YKLayerJson1x* layout = map->getSceneJson();
    addSceneEvent(Phy::kShipEvent, 1);
    forgetSounds();
    tapBox(phy(map, 3)->getCrossing());
    EXPECT_TRUE(played("Zelly:ship"));
    EXPECT_EQ(sceneCount(3), 1);
    EXPECT_FALSE(phy(map, 3)->isOpen());
    run(0.75f);
    EXPECT_TRUE(layout->isAnimationPlaying("shipAnimation1"));
    run(7);
    EXPECT_FALSE(progress()->isHaveSceneEvent(Phy::kShipEvent, 1));
    EXPECT_FALSE(layout->getSubNode("ship1")->isVisible());
    EXPECT_EQ(sceneCount(3), 1);
    settle();
    EXPECT_TRUE(phy(map, 3)->isOpen());

    // Place 2, started by Zelly's walks past its wharf: four entries.
    addSceneEvent(Phy::kShipEvent, 2);
    eng::Node* east = layout->getSubNode("shipConLayer_22");
    const Vec2 inside = east->getPosition() + Vec2(east->getContentSize().width / 2, east->getContentSize().height / 2);
    for (int entry = 0; entry < 4; ++entry) {
        EXPECT_FALSE(phy(map, 4)->isRunActive()) << entry;
        putZelly(inside);
        frame();
        putZellyAside();
        frame();
    }
    EXPECT_TRUE(phy(map, 4)->isRunActive());
    EXPECT_EQ(sceneCount(3), 2);
    run(8);
    EXPECT_FALSE(progress()->isHaveSceneEvent(Phy::kShipEvent, 2));
    EXPECT_EQ(sceneCount(3), 2);
}

// Leaving the town while a train passes or a ship sails ends the run: it is
// counted once and removed, and the crossings are stored open again.
TEST_F(CrossingsTest, ARunCutShortByLeavingTheSceneIsSettled) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    addSceneEvent(Phy::kTrainEvent);
    addSceneEvent(Phy::kShipEvent, 2);
    tapBox(phy(map, 1)->getCrossing());
    pause();
    tapBox(phy(map, 4)->getCrossing());
    run(2);
    ASSERT_TRUE(progress()->getSceneEvent(Phy::kTrainEvent, 0)->getState());
    EXPECT_FALSE(storedOpen(1) || storedOpen(2) || storedOpen(4));

    runScene(eng::Scene::create());
    frame();
    EXPECT_TRUE(progress()->getSceneEventList().empty());
    EXPECT_EQ(sceneCount(4), 1);
    EXPECT_EQ(sceneCount(3), 1);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(storedOpen(n)) << n;
        EXPECT_TRUE(areaWalkable(n)) << n;
    }
    // The next train can come.
    map = enterAgain();
    ASSERT_NE(map, nullptr);
    holdPatrols();
    addSceneEvent(Phy::kTrainEvent);
    putZellyAside();
    EXPECT_TRUE(phy(map, 1)->runTrainAni());
}

TEST_F(CrossingsTest, TheTrafficLightAnswersItsOwnTapsOnly) {
    P000* map = enterQuiet();
    ASSERT_NE(map, nullptr);
    Phy* block = phy(map, 1);
    progress()->setThemeMode(true);
    // Crossings answer during the theme show.
    tapBox(block->getCrossing());
    EXPECT_FALSE(block->isOpen());
    pause();
    tapBox(block->getTrafficLight());
    EXPECT_EQ(block->getTrafficLight()->getAnimationName(0), "aniTap");
    EXPECT_FALSE(block->isOpen());
    run(3);
    // Back to the light of the crossing's state.
    EXPECT_EQ(block->getTrafficLight()->getAnimationName(0), "aniRed");
    progress()->setThemeMode(false);
}

} // namespace
