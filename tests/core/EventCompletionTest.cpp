// Playing or leaving an event, the townspeople it frees, and the scene events
// (deliveries, ships, trains), on the test world's characters and props in a
// running scene on the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DrawWorld.h"
#include "config/GameControlTemplate.h"
#include "engine/base/Log.h"
#include "nodes/YKSkeletonAnimation.h"

namespace {

using namespace drawtest;
using List = std::vector<int>;

const List kFreshCds{0, 1, 2, 0, 0, 0, 1, 2, 3, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

class EventCompletionTest : public DrawFixture {
protected:
    // One of today's events by hand: game n carried by a townsperson of kind
    // `modelNo` standing at `at`, bound to `prop`.
    GameEvent* addEvent(int n, int modelNo, eng::Node* prop = nullptr, eng::Vec2 at = {0, 0}) {
        return addTodaysEvent(gm, n, modelNo, prop, at);
    }
    CountedCharacter* addPatrol(int modelNo) {
        CountedCharacter* model = CountedCharacter::create(modelNo);
        model->retain();
        gm->getPatrolNpcList().push_back(model);
        return model;
    }
    static YKSkeletonAnimation* house() {
        return YKSkeletonAnimation::createWithFile("game/skeleton/map/house.json", "game/skeleton/map/house.atlas", 1);
    }
    List sceneKinds() const {
        List out;
        for (SceneEvent* e : gm->getSceneEventList()) out.push_back(e->getEventId());
        return out;
    }
};

// Each game's play or leave: its cooldown grows by the row's added cooldown,
// it leaves the day, its townsperson patrols from the patrol point nearest to
// it; the prop goes back to rest (1 to 5), fades away in 1 s (6 to 11, 14
// to 17) or stays as it is (12, 13, 18, 19).
TEST_F(EventCompletionTest, CooldownsPropsAndTownspeoplePerGame) {
    enum Prop { Rest, FadesAway, Stays };
    const int live = CountedCharacter::live();
    for (int n = 1; n <= 19; ++n) {
        SCOPED_TRACE("game " + std::to_string(n));
        const Prop kind = n <= 5 ? Rest : (n <= 11 || (n >= 14 && n <= 17)) ? FadesAway : Stays;
        Common::saveListByKey(GameManager::kCurrentCdKey, kFreshCds);
        eng::Node* prop = nullptr;
        YKSkeletonAnimation* skeleton = nullptr;
        if (kind == Rest) {
            skeleton = house();
            ASSERT_NE(skeleton, nullptr);
            skeleton->setUserTag(1);
            skeleton->playAnimation("aniFire", true, 0);
            prop = skeleton;
        } else {
            prop = eng::Node::create();
        }
        scene->addChild(prop);
        addEvent(n == 1 ? 2 : 1, 4);  // another event stays
        GameEvent* e = addEvent(n, 6, prop, {650, 130});
        MapCharacter* model = e->getModel();
        const int addCd = e->getAddCd();
        gm->setCurrentModelNo(6);

        gm->gameEventComplete(static_cast<GameNumber>(n));

        List expected = kFreshCds;
        expected[static_cast<size_t>(n - 1)] += addCd;
        EXPECT_EQ(cds(), expected);
        ASSERT_EQ(gm->getGameEventList().size(), 1u);
        EXPECT_EQ(gm->getGameEvent(static_cast<GameNumber>(n)), nullptr);
        ASSERT_FALSE(gm->getPatrolNpcList().empty());
        EXPECT_EQ(gm->getPatrolNpcList().back(), model);
        EXPECT_EQ(model->getCurrentPatrolPoint(), eng::Vec2(10, 2));
        EXPECT_EQ(gm->getNewPatrolNpc(), model);
        switch (kind) {
        case Rest:
            EXPECT_EQ(skeleton->getUserTag(), 0);
            EXPECT_EQ(skeleton->getAnimationName(0), "aniIdle");
            EXPECT_TRUE(skeleton->isAnimationLoop(0));
            break;
        case FadesAway:
            prop->retain();
            runFor(0.5);
            EXPECT_EQ(prop->getParent(), scene);
            EXPECT_LT(prop->getOpacity(), 200);
            runFor(0.6);
            EXPECT_EQ(prop->getParent(), nullptr);
            prop->release();
            prop = nullptr;
            break;
        case Stays:
            runFor(1.5);
            EXPECT_EQ(prop->getParent(), scene);
            EXPECT_EQ(prop->getOpacity(), 255);
            break;
        }
        if (prop) prop->removeFromParent();
        GameManager::destroy();
        gm = GameManager::getInstance();
        frame(0);
        EXPECT_EQ(CountedCharacter::live(), live);
    }
}

// Numbers outside 1 .. 19 and games not drawn today change nothing, not even
// the stored cooldowns; a second completion of one game does nothing.
TEST_F(EventCompletionTest, OtherNumbersAndGamesNotDrawnChangeNothing) {
    laterDay();
    std::srand(6);
    gm->initNewDay();
    const std::string before = stored(GameManager::kCurrentCdKey);
    const List day = games();
    const List patrol = patrolModels();
    int notDrawn = 1;
    while (gm->getGameEvent(static_cast<GameNumber>(notDrawn))) ++notDrawn;
    for (int n : {0, 20, -3, notDrawn}) {
        gm->gameEventComplete(static_cast<GameNumber>(n));
        gm->moveToPatrolNpcList(static_cast<GameNumber>(n));
    }
    EXPECT_EQ(stored(GameManager::kCurrentCdKey), before);
    EXPECT_EQ(games(), day);
    EXPECT_EQ(patrolModels(), patrol);

    const GameNumber first = static_cast<GameNumber>(day.front());
    gm->gameEventComplete(first);
    const std::string once = stored(GameManager::kCurrentCdKey);
    gm->gameEventComplete(first);
    EXPECT_EQ(stored(GameManager::kCurrentCdKey), once);
    EXPECT_EQ(gm->getGameEventList().size(), day.size() - 1);
    EXPECT_EQ(gm->getPatrolNpcList().size(), patrol.size() + 1);
}

// A prop that is missing or not the skeleton a building game needs is left
// alone (logged); the event is completed all the same.
TEST_F(EventCompletionTest, AMissingOrWrongPropIsLeftAlone) {
    eng::Node* plain = eng::Node::create();
    scene->addChild(plain);
    addEvent(3, 2, plain);
    addEvent(7, 5, nullptr);
    eng::LogCapture log;
    gm->gameEventComplete(kGameNumberP022);
    gm->gameEventComplete(kGameNumberP052);
    EXPECT_TRUE(gm->getGameEventList().empty());
    EXPECT_EQ(patrolModels(), (List{2, 5}));
    EXPECT_EQ(log.count("prop is no skeleton"), 1u);
    runFor(1.5);
    EXPECT_EQ(plain->getParent(), scene);
}

TEST_F(EventCompletionTest, NoFreedTownspersonWithoutTheCurrentModel) {
    addPatrol(3);
    addPatrol(5);
    gm->setCurrentModelNo(-1);
    EXPECT_EQ(gm->getNewPatrolNpc(), nullptr);
    gm->setCurrentModelNo(4);
    EXPECT_EQ(gm->getNewPatrolNpc(), nullptr);
    gm->setCurrentModelNo(5);
    ASSERT_NE(gm->getNewPatrolNpc(), nullptr);
    EXPECT_EQ(gm->getNewPatrolNpc()->getModelNo(), 5);
}

// A delivery four times in five, of kind 1 or 2, from the first to the
// second townsperson of the shuffled patrol list; the generator's next
// number shows how many numbers each case took.
TEST_F(EventCompletionTest, ADeliveryStartsFourTimesInFive) {
    struct Case {
        unsigned seed;
        int kind;  // 0: none
        int sender, receiver;
        int next;
    };
    const Case cases[] = {
        {1, 1, 1, 4, 1957747793}, {2, 0, 0, 0, 1738766719}, {3, 2, 4, 1, 612121425},
        {4, 2, 2, 1, 460165363},  {5, 0, 0, 0, 99788765},   {8, 1, 2, 1, 2049268311},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        for (int m : {1, 2, 4}) addPatrol(m);
        std::srand(c.seed);
        gm->createOneSceneEvent();
        EXPECT_EQ(std::rand(), c.next);
        if (c.kind == 0) {
            EXPECT_TRUE(gm->getSceneEventList().empty());
        } else {
            ASSERT_EQ(gm->getSceneEventList().size(), 1u);
            SceneEvent* e = gm->getSceneEventList()[0];
            EXPECT_EQ(e->getEventId(), c.kind);
            EXPECT_FALSE(e->getState());
            EXPECT_EQ(e->getSenderModel()->getModelNo(), c.sender);
            EXPECT_EQ(e->getReceiverModel()->getModelNo(), c.receiver);
            EXPECT_EQ(e->getMiniMapTips(), nullptr);
        }
        GameManager::destroy();
        gm = GameManager::getInstance();
    }
}

// While a delivery exists none is added, ships and trains do not count; with
// fewer than two patrolling townspeople none can start (logged).
TEST_F(EventCompletionTest, OneDeliveryAtATime) {
    for (int m : {1, 2, 4}) addPatrol(m);
    gm->createTrainEvent();
    gm->createShipEvent();
    int deliveries = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::srand(seed);
        gm->createOneSceneEvent();
        deliveries = 0;
        for (SceneEvent* e : gm->getSceneEventList()) deliveries += e->getEventId() <= 2;
        EXPECT_LE(deliveries, 1);
    }
    EXPECT_EQ(deliveries, 1);

    GameManager::destroy();
    gm = GameManager::getInstance();
    addPatrol(7);
    eng::LogCapture log;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::srand(seed);
        gm->createOneSceneEvent();
    }
    EXPECT_TRUE(gm->getSceneEventList().empty());
    EXPECT_GT(log.count("too few patrolling townspeople"), 0u);
}

// Ships take a free wharf place: the other one when one is taken, at random
// when both are free, none (0) when both are taken.
TEST_F(EventCompletionTest, ShipsTakeAFreeWharfPlace) {
    struct Case {
        List taken;  // places that hold a ship before
        unsigned seed;
        int place;
        int next;
    };
    const Case cases[] = {
        {{}, 1, 2, 846930886}, {{}, 2, 1, 1738766719}, {{2}, 1, 1, 1804289383},
        {{1}, 1, 2, 1804289383}, {{1, 2}, 1, 0, 1804289383},
    };
    for (const Case& c : cases) {
        for (int place : c.taken) {
            SceneEvent* ship = SceneEvent::create();
            ship->setEventId(3);
            ship->setPlace(place);
            ship->retain();
            gm->getSceneEventList().push_back(ship);
        }
        std::srand(c.seed);
        EXPECT_EQ(gm->createShipEvent(), c.place);
        EXPECT_EQ(std::rand(), c.next);
        EXPECT_EQ(gm->getSceneEventList().size(), c.taken.size() + (c.place ? 1 : 0));
        if (c.place) {
            EXPECT_NE(gm->getSceneEvent(3, c.place), nullptr);
        }
        GameManager::destroy();
        gm = GameManager::getInstance();
    }
}

// The place counts only for ships; erasing releases the first match.
TEST_F(EventCompletionTest, SceneEventsAreFoundByKindAndForShipsByPlace) {
    std::srand(2);
    ASSERT_EQ(gm->createShipEvent(), 1);
    gm->createTrainEvent();
    gm->createTrainEvent();
    frame(0);  // the list's references are the only ones left
    EXPECT_EQ(gm->getSceneEvent(3, 2), nullptr);
    EXPECT_FALSE(gm->isHaveSceneEvent(3, 2));
    EXPECT_TRUE(gm->isHaveSceneEvent(3, 1));
    SceneEvent* train = gm->getSceneEvent(4, 7);
    ASSERT_NE(train, nullptr);
    EXPECT_EQ(train, gm->getSceneEventList()[1]);
    EXPECT_EQ(train->getPlace(), 0);
    EXPECT_FALSE(train->getState());

    train->retain();
    gm->earseSceneEvent(4, 0);
    EXPECT_EQ(train->getReferenceCount(), 1u);
    train->release();
    EXPECT_EQ(sceneKinds(), (List{3, 4}));
    gm->earseSceneEvent(3, 2);  // no ship there: nothing
    gm->earseSceneEvent(1, 0);
    EXPECT_EQ(sceneKinds(), (List{3, 4}));
    gm->earseSceneEvent(3, 1);
    EXPECT_EQ(sceneKinds(), (List{4}));
}

TEST_F(EventCompletionTest, TodaysEventsAreFoundByGameTownspersonAndProp) {
    eng::Node* car = eng::Node::create();
    car->retain();
    GameEvent* a = addEvent(14, 1, car);
    GameEvent* b = addEvent(19, 2);
    GameEvent* c = addEvent(18, 3);
    EXPECT_EQ(gm->getGameEvent(kGameNumberP081), a);
    EXPECT_EQ(gm->getGameEvent(kGameNumberP011), nullptr);
    EXPECT_EQ(gm->getGameEvent(b->getModel()), b);
    EXPECT_EQ(gm->getGameEvent(static_cast<MapCharacter*>(nullptr)), nullptr);
    EXPECT_EQ(gm->getGameEvent(car), a);
    EXPECT_EQ(gm->getGameEvent(static_cast<eng::Node*>(nullptr)), nullptr);
    EXPECT_EQ(gm->getWharfGameEvent(), b);
    EXPECT_EQ(gm->getGameEventNumber(c->getModel()), 18);
    CountedCharacter* stranger = addPatrol(5);
    EXPECT_EQ(gm->getGameEventNumber(stranger), 0);
    car->release();
}

} // namespace
