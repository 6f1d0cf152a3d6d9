// The town map scene as it is built and entered: the order of its set-up,
// the new day by jump type (the first entry of a process always counting as
// a start), the characters put into the layout, the fixed depths of the
// layout's layers and the first camera placement.
#include <gtest/gtest.h>

#include "MapFixture.h"
#include "core/GameEvent.h"
#include "core/PLoader.h"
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
    EXPECT_EQ(zelly()->getPosition(), tiles()->getZellyHomePoint(3));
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
    EXPECT_EQ(map->getMapContainer()->getPosition(), map->getVisibleOrigin());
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

} // namespace
