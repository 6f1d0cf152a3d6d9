// The town map scene as it is built and entered: the order of its set-up,
// the new day by jump type (the first entry of a process always counting as
// a start), the characters put into the layout, the fixed depths of the
// layout's layers and the first camera placement.
#include <gtest/gtest.h>

#include "MapFixture.h"
#include "core/GameEvent.h"
#include "core/PLoader.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"

namespace {

class TownMapSceneTest : public MapFixture {};

TEST_F(TownMapSceneTest, TheRegistryMakesTheTownMapForNumberTwenty) {
    const PLoader* loader = PLoader::getLoader(kGameNumberMap);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->getCreateSceneSelector(), &P000::createScene);
    EXPECT_EQ(loader->getAsyncLoadSceneSelector(), &P000::asyncLoadSceneResource);
}

TEST_F(TownMapSceneTest, TheFirstEntryDrawsADayWhateverTheJumpType) {
    P000* map = enterMap(kJumpTypePlay);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isNewDay());
    EXPECT_EQ(progress()->getJumpType(), kJumpTypeStart);
    EXPECT_FALSE(P000::isFirstEntry());
    EXPECT_GE(progress()->getGameEventList().size(), 4u);
    ASSERT_NE(zelly(), nullptr);
    EXPECT_EQ(zelly()->getParent(), map->getSceneJson());
    // Placed at home point 3, she starts the day's wake-up walk from inside her house.
    EXPECT_EQ(zelly()->getPosition(), tiles()->getZellyHomePoint(2));
    for (GameEvent* e : progress()->getGameEventList()) {
        eng::Node* m = e->getModel()->characterNode();
        EXPECT_EQ(m->getParent(), map->getSceneJson());
        EXPECT_EQ(m->getPosition(), e->getEventPoint());
    }
    for (MapCharacter* c : progress()->getPatrolNpcList()) {
        eng::Node* m = c->characterNode();
        EXPECT_EQ(m->getParent(), map->getSceneJson());
        EXPECT_EQ(tiles()->positionForTileCoord(c->getCurrentPatrolPoint()), m->getPosition());
    }
}

TEST_F(TownMapSceneTest, TheLayoutSitsInTheContainerWithTheHiddenTileMap) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    YKLayerJson1x* layout = map->getSceneJson();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->getParent(), map->getMapContainer());
    // Held at the visible origin; the wake-up's camera swoop settles there.
    EXPECT_EQ(map->getMapContainer()->getSavedPosition(), map->getVisibleOrigin());
    eng::TMXTiledMap* tmx = tiles()->getTmxMap();
    ASSERT_NE(tmx, nullptr);
    EXPECT_EQ(tmx->getParent(), layout);
    EXPECT_FALSE(tmx->isVisible());
    EXPECT_EQ(tmx->getLocalZOrder(), P000::kTileMapZOrder);
    EXPECT_EQ(layout->getSubNode("bgLayer")->getLocalZOrder(), 5);
    EXPECT_EQ(layout->getSubNode("ornamentDownLayer")->getLocalZOrder(), 7);
    EXPECT_EQ(layout->getSubNode("ornamentUpLayer")->getLocalZOrder(), 4000);
    EXPECT_EQ(layout->getSubNode("ornamentOtherLayer")->getChildrenCount(), 0u);
    eng::Node* flower = layout->getSubNode("flower_01");
    ASSERT_NE(flower, nullptr);
    EXPECT_EQ(flower->getParent(), layout);
    EXPECT_EQ(flower->getLocalZOrder(), map->mapDepthOf(flower->getPositionY()));
    ASSERT_NE(map->getWalkMarker(), nullptr);
    EXPECT_FALSE(map->getWalkMarker()->isVisible());
    EXPECT_EQ(map->getWalkMarker()->getLocalZOrder(), P000::kWalkMarkerZOrder);
}

// A later entry draws a new day only for jump types 1 (from the home page)
// and 5 (a new day); 1 also resets the run of all-done days.
TEST_F(TownMapSceneTest, LaterEntriesDrawADayByJumpType) {
    ASSERT_NE(enterMap(), nullptr);
    for (int jump = 1; jump <= 7; ++jump) {
        SCOPED_TRACE(jump);
        const std::vector<GameEvent*> before = progress()->getGameEventList();
        storeInt(GameManager::kAllCompleteDayKey, 3);
        P000* map = enterMap(static_cast<JumpType>(jump), 100 + static_cast<unsigned>(jump));
        ASSERT_NE(map, nullptr);
        const bool newDay = jump == kJumpTypeStart || jump == kJumpTypeNewDay;
        EXPECT_EQ(map->isNewDay(), newDay);
        EXPECT_EQ(progress()->getGameEventList() != before, newDay);
        EXPECT_EQ(progress()->getJumpType(), jump);
        // A start resets the run; so does a return without hearts (a game abandoned).
        EXPECT_EQ(progress()->getAllGameEventCompleteDay(), jump == kJumpTypeStart || jump == kJumpTypeBack ? 0 : 3);
        // Every build puts the characters into its own layout.
        EXPECT_EQ(zelly()->getParent(), map->getSceneJson());
        for (GameEvent* e : progress()->getGameEventList())
            EXPECT_EQ(e->getModel()->characterNode()->getParent(), map->getSceneJson());
        eng::AutoreleasePool::current()->clear();
    }
}

// The first entry of a process, even after other maps were made in an earlier
// one: the process reset makes the next build the first entry again.
TEST_F(TownMapSceneTest, TheProcessResetMakesTheNextBuildTheFirstEntry) {
    ASSERT_NE(enterMap(), nullptr);
    EXPECT_FALSE(P000::isFirstEntry());
    P000::resetForProcess();
    EXPECT_TRUE(P000::isFirstEntry());
    P000* map = enterMap(kJumpTypeBack);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isNewDay());
    EXPECT_EQ(progress()->getJumpType(), kJumpTypeStart);
}

// The show of the theme music holds the town still: no patrols and no calls
// for help, while the frame goes on.
TEST_F(TownMapSceneTest, TheThemeMusicShowHoldsTheTownspeopleStill) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    run(4);
    GameEvent* e = progress()->getGameEventList().front();
    zelly()->setPosition(tiles()->positionForTileCoord(eng::Vec2(1, 13)));  // far from every event
    frame();
    ASSERT_FALSE(P000::asModel(e->getModel())->getNearZelly());
    progress()->setThemeMode(true);
    for (MapCharacter* c : progress()->getPatrolNpcList()) c->characterNode()->stopAllActions();
    zelly()->setPosition(e->getEventPoint() + eng::Vec2(100, 0));
    std::vector<eng::Vec2> where;
    for (MapCharacter* c : progress()->getPatrolNpcList()) where.push_back(c->characterNode()->getPosition());
    run(3);
    for (size_t i = 0; i < where.size(); ++i)
        EXPECT_EQ(progress()->getPatrolNpcList()[i]->characterNode()->getPosition(), where[i]);
    EXPECT_FALSE(P000::asModel(e->getModel())->getNearZelly());
    progress()->setThemeMode(false);
    frame();
    EXPECT_TRUE(P000::asModel(e->getModel())->getNearZelly());
}

// A layout that cannot be read leaves an empty map that still runs its
// frame (the popup menu's home button leads away from it).
TEST_F(TownMapSceneTest, AMapWithoutItsLayoutStillRuns) {
    ASSERT_NE(enterMap(), nullptr);
    eng::FileUtils::getInstance()->setSearchPaths({"/nonexistent"});
    eng::LogCapture log;
    P000* map = enterMap(kJumpTypeBack);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getSceneJson(), nullptr);
    EXPECT_TRUE(log.contains("town map layout missing"));
    run(1);
    EXPECT_NE(map->getPopupMenu(), nullptr);
}

} // namespace
