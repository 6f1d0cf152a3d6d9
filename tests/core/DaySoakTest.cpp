// Two hundred simulated days in short form: each day is drawn, each of its
// events is played, left or let be, deliveries, ships and trains come and go,
// props fade, and the next day begins. What the progress holds alive (the
// characters, the bird's and the props' skeleton data) is the same at the
// start and at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "DrawWorld.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSkeletonData.h"

namespace {

using namespace drawtest;

const char* const kBird = "game/skeleton/map/bird.json";
const char* const kHouse = "game/skeleton/map/house.json";

class DaySoakTest : public DrawFixture {
protected:
    static unsigned holderRefs(const char* json) {
        YKSkeletonData* data = YKSkeletonDataCache::getInstance()->getSkeletonData(json);
        return data ? data->getReferenceCount() : 0;
    }
    // The house skeletons other than the props on today's map.
    struct Census {
        int characters;
        unsigned bird;
        int strayHouses;
        size_t sceneChildren;
        bool operator==(const Census&) const = default;
    };
    Census census() const {
        return {CountedCharacter::live(), holderRefs(kBird), static_cast<int>(holderRefs(kHouse)) - houses,
                scene->getChildrenCount()};
    }
    // The town map of a day: a layer holding the props the map binds to events.
    void placeProps() {
        if (map) map->removeFromParent();
        map = eng::Node::create();
        scene->addChild(map);
        houses = 0;
        for (GameEvent* e : gm->getGameEventList()) {
            eng::Node* prop = e->getGameNumber() <= 5
                                  ? static_cast<eng::Node*>(YKSkeletonAnimation::createWithFile(
                                        kHouse, "game/skeleton/map/house.atlas", 1))
                                  : eng::Node::create();
            map->addChild(prop);
            houses += e->getGameNumber() <= 5;
            e->setBingNode(prop);
        }
    }
    void playDay() {
        const std::vector<GameEvent*> today = gm->getGameEventList();
        for (GameEvent* e : today) {
            const int choice = std::rand() % 3;  // play, leave, let be
            if (choice == 2) continue;
            gm->setCurrentGameNumber(e->getGameNumber());
            gm->setCurrentModelNo(e->getSelectId());
            gm->gameEventComplete(e->getGameNumber());
            if (choice == 0) {
                gm->createOneSceneEvent();
                gm->updateGameEventComplete(gm->getCurrentGameNumber() - 1);
            }
            EXPECT_NE(gm->getNewPatrolNpc(), nullptr);
        }
        if (std::rand() % 2) gm->createShipEvent();
        if (std::rand() % 3 == 0) gm->createTrainEvent();
        if (std::rand() % 2) gm->earseSceneEvent(1, 0);
        if (std::rand() % 2) gm->earseSceneEvent(3, 1 + std::rand() % 2);
        gm->checkAchievementComplete();
        runFor(1.2);  // the props that fade are gone
    }
    eng::Node* map = nullptr;
    int houses = 0;
};

TEST_F(DaySoakTest, TwoHundredDaysKeepTheSameLiveCounts) {
    storeList(GameManager::kBuildKey, {0, 2, 0, 0, 6, 0, 0, 3, 0});
    std::srand(2024);
    gm->initNewDay();
    placeProps();
    frame(0);
    const Census start = census();
    bool everHouses = houses > 0;
    EXPECT_EQ(start.characters, 8);
    EXPECT_EQ(start.bird, 2u);  // the cache's and the bird's
    for (int day = 1; day < 200; ++day) {
        playDay();
        gm->initNewDay();
        placeProps();
        frame(0);
        ASSERT_EQ(CountedCharacter::live(), 8) << "day " << day;
        everHouses = everHouses || houses > 0;
    }
    EXPECT_TRUE(everHouses);
    const Census end = census();
    EXPECT_EQ(end, start);
    EXPECT_GT(gm->getGameEventCompleteList()[0] + gm->getGameEventCompleteList()[5], 0);
}

} // namespace
