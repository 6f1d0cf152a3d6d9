// The day's draw over the pack's own town map, read by the tile-map model:
// every game the draw can choose finds a point of its type, the day's events
// stand apart, and a townsperson freed at its event walks to a patrol point.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/GameControlTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/WorldSeam.h"
#include "core/WorldStandIns.h"
#include "engine/base/Ref.h"
#include "support/ConfigFixture.h"
#include "world/TiledMapHelper.h"

namespace {

class DailyDrawOnTheTownMapTest : public ConfigFixture {
protected:
    void SetUp() override {
        ConfigFixture::SetUp();
        world = std::make_unique<StandInServices>(TiledMapHelper::getInstance());
        setWorldServices(world.get());
        gm = GameManager::getInstance();
        gm->initCommon();
        ASSERT_TRUE(TiledMapHelper::getInstance()->isLoaded());
        eng::UserDefault::getInstance()->setBoolForKey(GameManager::kFirstDayKey, false);
    }
    void TearDown() override {
        GameManager::destroy();
        setWorldServices(nullptr);
        ConfigFixture::TearDown();
    }
    std::unique_ptr<StandInServices> world;
    GameManager* gm = nullptr;
};

TEST_F(DailyDrawOnTheTownMapTest, EveryGameFindsAPointOfItsType) {
    for (int n = 1; n <= kMiniGameCount; ++n) {
        const GameControlTemplate* row = GameControlTemplate::getRow(std::to_string(n));
        ASSERT_NE(row, nullptr);
        if (row->eventPointType == "build") continue;  // only where a plot is built
        EXPECT_FALSE(TiledMapHelper::getInstance()->getGameEventPointList(row->eventPointType).empty())
            << row->eventPointType;
    }
    Common::saveListByKey(GameManager::kBuildKey, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    std::set<int> drawn;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        gm->initNewDay();
        ASSERT_GE(gm->getGameEventList().size(), 4u);  // no game dropped for want of a point
        std::set<std::pair<float, float>> points;
        for (GameEvent* e : gm->getGameEventList()) {
            drawn.insert(e->getGameNumber());
            EXPECT_GT(e->getEventPlace(), 0);
            EXPECT_TRUE(points.insert({e->getEventPoint().x, e->getEventPoint().y}).second);
        }
        eng::AutoreleasePool::current()->clear();
    }
    EXPECT_EQ(drawn.size(), static_cast<size_t>(kMiniGameCount));
}

TEST_F(DailyDrawOnTheTownMapTest, AFreedTownspersonWalksToAPatrolPointNearIt) {
    std::srand(7);
    gm->initNewDay();
    ASSERT_FALSE(gm->getGameEventList().empty());
    GameEvent* e = gm->getGameEventList().front();
    MapCharacter* model = e->getModel();
    model->characterNode()->setPosition(e->getEventPoint());
    gm->gameEventComplete(e->getGameNumber());
    EXPECT_EQ(gm->getPatrolNpcList().back(), model);
    EXPECT_EQ(model->getCurrentPatrolPoint(),
              TiledMapHelper::getInstance()->getTiledNearPatrolPoint(model->characterNode()->getPosition()));
    EXPECT_NE(model->getCurrentPatrolPoint(), eng::Vec2(0, 0));
}

} // namespace
