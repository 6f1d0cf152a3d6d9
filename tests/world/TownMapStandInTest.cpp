// The town map's stand-in: registered by the world layer under number 20,
// it shows the map's layout in a scene with the town map's frame.
#include <gtest/gtest.h>

#include "core/SceneFixture.h"
#include "core/PLoader.h"
#include "layout/YKLayerJson1x.h"
#include "platform/QMPopupMenu.h"
#include "platform/QMSnapshotLayer.h"
#include "world/TownMapStandIn.h"

namespace {

using TownMapStandInTest = SceneFixture;

TEST_F(TownMapStandInTest, TheWorldLayerRegistersItForTheTownMap) {
    const PLoader* map = PLoader::getLoader(kGameNumberMap);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getCreateSceneSelector(), &TownMapStandIn::createScene);
    EXPECT_EQ(map->getAsyncLoadSceneSelector(), &TownMapStandIn::asyncLoadSceneResource);
    EXPECT_NE(PLoader::getLoader(kGameNumberHomePage), nullptr);  // the core's own stays
}

TEST_F(TownMapStandInTest, ItShowsTheMapLayoutWithTheTownMapsFrame) {
    eng::Scene* made = TownMapStandIn::createScene(nullptr);
    runScene(made);
    auto* map = dynamic_cast<TownMapStandIn*>(made->getChildren().front());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getGameNumber(), kGameNumberMap);
    ASSERT_NE(map->getSceneJson(), nullptr);
    EXPECT_EQ(map->getSceneJson()->getJsonFileName(), TownMapStandIn::kLayout);
    EXPECT_NE(map->getPopupMenu(), nullptr);
    EXPECT_NE(map->getSnapshotLayer(), nullptr);
    EXPECT_NE(map->getAdsBannerLayer(), nullptr);
    EXPECT_EQ(map->getBackButton(), nullptr);
    runFor(1);
    EXPECT_EQ(director->getRunningScene(), made);
}

} // namespace
