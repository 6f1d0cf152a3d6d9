// Townspeople and the day's events on the town map: the characters placed by
// the day, the props of the events, patrols from patrol point to patrol point
// (also for a townsperson freed at its event, wherever that is), greetings,
// and the event townsperson nearest Zelly calling for help with its bubble.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "MapFixture.h"
#include "core/GameEvent.h"
#include "nodes/YKSprite.h"
#include "world/ThoughtBubble.h"

namespace {

class TownspeopleTest : public EnteredMapFixture {
protected:
    std::vector<ModelSprite*> patrolling() const {
        std::vector<ModelSprite*> out;
        for (MapCharacter* c : progress()->getPatrolNpcList()) out.push_back(P000::asModel(c));
        return out;
    }
    std::vector<ModelSprite*> eventTownspeople() const {
        std::vector<ModelSprite*> out;
        for (GameEvent* e : progress()->getGameEventList()) out.push_back(P000::asModel(e->getModel()));
        return out;
    }
    static bool neighbours(const eng::Vec2& a, const eng::Vec2& b) {
        const auto& graph = tiles()->getPatrolGraph();
        auto it = graph.find(a);
        return it != graph.end() && std::find(it->second.begin(), it->second.end(), b) != it->second.end();
    }
    // Zelly far from every event townsperson.
    void zellyAway() {
        z->stopAllActions();
        z->setPosition(centreOf(1, 13));
        frame();
    }
};

TEST_F(TownspeopleTest, TheDaysTownspeopleStandAtTheirEventsWithTheirBubbles) {
    for (GameEvent* e : progress()->getGameEventList()) {
        SCOPED_TRACE(e->getGameNumber());
        ModelSprite* m = P000::asModel(e->getModel());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->getPosition(), e->getEventPoint());
        ThoughtBubble* bubble = m->getThoughtBubble();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getParent(), map->getSceneJson());
        EXPECT_EQ(bubble->getLocalZOrder(), P000::kThoughtBubbleZOrder);
        EXPECT_EQ(m->getGameNumber(), e->getGameNumber());
        const bool hospital = e->getGameNumber() >= 6 && e->getGameNumber() <= 11;
        if (!m->getNearZelly()) {
            EXPECT_EQ(m->getCurrentAnimation().rfind(hospital ? "aniPain" : "ani", 0), 0u);
        }
    }
    ThoughtBubble* own = z->getThoughtBubble();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->isShown());
}

// Over a minute every patrolling townsperson walks from patrol point to a
// neighbouring patrol point, and the point it left is its last one.
TEST_F(TownspeopleTest, PatrolsGoFromPointToNeighbouringPoint) {
    zellyAway();
    std::map<ModelSprite*, std::vector<eng::Vec2>> visited;
    std::map<ModelSprite*, eng::Vec2> last;
    for (ModelSprite* m : patrolling()) visited[m].push_back(m->getCurrentPatrolPoint());
    for (int i = 0; i < 60 * 60; ++i) {
        frame();
        for (ModelSprite* m : patrolling()) {
            std::vector<eng::Vec2>& seen = visited[m];
            if (m->getCurrentPatrolPoint() == seen.back()) continue;
            EXPECT_TRUE(neighbours(seen.back(), m->getCurrentPatrolPoint()));
            EXPECT_EQ(m->getLastPatrolPoint(), seen.back());
            seen.push_back(m->getCurrentPatrolPoint());
        }
    }
    for (auto& [m, seen] : visited) {
        EXPECT_GE(seen.size(), 3u) << "model " << m->getModelNo();
        // The redraw avoids the point just left while there is another.
        for (size_t k = 2; k < seen.size(); ++k)
            if (tiles()->getPatrolGraph().at(seen[k - 1]).size() > 1) {
                EXPECT_NE(seen[k], seen[k - 2]);
            }
    }
}

// Wherever its event stood, a freed townsperson first walks to the patrol
// point nearest to it and then patrols on (each event point of the map).
TEST_F(TownspeopleTest, AFreedTownspersonReachesItsPatrolPointFromEveryEventPoint) {
    zellyAway();
    ASSERT_FALSE(progress()->getGameEventList().empty());
    GameEvent* e = progress()->getGameEventList().front();
    ModelSprite* m = P000::asModel(e->getModel());
    progress()->gameEventComplete(e->getGameNumber());
    ASSERT_EQ(P000::asModel(progress()->getPatrolNpcList().back()), m);
    for (const std::string& type : TiledMapHelper::eventPointTypes()) {
        for (const GameEventPoint& point : tiles()->getGameEventPointList(type)) {
            SCOPED_TRACE(type + " " + std::to_string(point.number));
            m->stopAllActions();
            m->setPosition(point.position);
            m->setCurrentPatrolPoint(tiles()->getTiledNearPatrolPoint(point.position));
            const eng::Vec2 goal = m->getCurrentPatrolPoint();
            bool arrived = false;
            for (int i = 0; i < 40 * 20 && !arrived; ++i) {
                frame(0.05f);
                arrived = tileOf(m->getPosition()) == goal;
            }
            EXPECT_TRUE(arrived);
        }
    }
}

// A patrol point of (0, 0), the tile model's answer when none lay near, is
// no patrol point: the townsperson takes the one nearest to where it stands.
TEST_F(TownspeopleTest, NoPatrolPointIsTakenForTheNearestOne) {
    zellyAway();
    ModelSprite* m = patrolling().front();
    m->stopAllActions();
    m->setPosition(centreOf(9, 5));
    m->setCurrentPatrolPoint(eng::Vec2(0, 0));
    frame();
    EXPECT_EQ(m->getCurrentPatrolPoint(), tiles()->getTiledNearPatrolPoint(m->getPosition()));
}

// A point out of its search's reach: it waits a second (no search every
// frame), taking the patrol point nearest to where it stands, and walks on.
TEST_F(TownspeopleTest, AnUnreachablePointMakesItWaitAndTakeTheNearestOne) {
    zellyAway();
    ModelSprite* m = patrolling().front();
    m->stopAllActions();
    m->setPosition(centreOf(30, 19));
    m->setCurrentPatrolPoint(tiles()->getPatrolPoint("p01"));
    frame();
    const eng::Vec2 stand = m->getPosition();
    EXPECT_NE(m->getActionByTag(kModelWalkActionTag), nullptr) << "it waits";
    EXPECT_EQ(m->getCurrentPatrolPoint(), tiles()->getTiledNearPatrolPoint(stand));
    run(0.9f);
    EXPECT_EQ(m->getPosition(), stand);
    run(1.5f);
    EXPECT_NE(m->getPosition(), stand);
}

// A tap on a walking townsperson: it stops, greets and is held; after the
// greeting it patrols on.
TEST_F(TownspeopleTest, ATapOnAWalkingTownspersonGreets) {
    zellyAway();
    run(0.5f);
    ModelSprite* m = nullptr;
    for (ModelSprite* p : patrolling())
        if (p->getCurrentAnimation() == "aniWalk" && walking(p)) m = p;
    ASSERT_NE(m, nullptr);
    tap(1, boxPoint(m->getModelSkeleton()));
    EXPECT_EQ(m->getCurrentAnimation(), "aniHello");
    const eng::Vec2 held = m->getPosition();
    run(0.5f);
    EXPECT_EQ(m->getPosition(), held);
    run(4);
    EXPECT_NE(m->getPosition(), held) << "the patrol takes it up again";
}

// The event townsperson nearest Zelly within 200 points (200 included) shows
// its bubble and calls once; of two equally near the earlier in the day's
// list; walking away hides the bubble.
TEST_F(TownspeopleTest, TheNearestEventTownspersonCallsWithItsBubble) {
    zellyAway();
    std::vector<ModelSprite*> people = eventTownspeople();
    ASSERT_GE(people.size(), 2u);
    ModelSprite* first = people[0];
    ModelSprite* second = people[1];
    // Both 200 points from Zelly, on either side of her.
    const eng::Vec2 at = centreOf(20, 14);
    z->setPosition(at);
    first->setPosition(at + eng::Vec2(-200, 0));
    second->setPosition(at + eng::Vec2(0, 200));
    frame();
    EXPECT_TRUE(first->getNearZelly());
    EXPECT_FALSE(second->getNearZelly());
    EXPECT_TRUE(first->getThoughtBubble()->isShown());
    EXPECT_FALSE(second->getThoughtBubble()->isShown());
    const bool hospital = progress()->getGameEventList()[0]->getGameNumber() >= 6 &&
                          progress()->getGameEventList()[0]->getGameNumber() <= 11;
    EXPECT_EQ(first->getCurrentAnimation(), hospital ? "aniPainhelp" : "aniHelp");
    // One point farther: out of reach; the other one comes nearer.
    first->setPosition(at + eng::Vec2(-201, 0));
    second->setPosition(at + eng::Vec2(0, 150));
    frame();
    EXPECT_FALSE(first->getNearZelly());
    EXPECT_TRUE(second->getNearZelly());
    EXPECT_TRUE(second->getThoughtBubble()->isShown());
    run(1);
    EXPECT_FALSE(first->getThoughtBubble()->isShown());
    zellyAway();
    run(1);
    EXPECT_FALSE(second->getNearZelly());
    EXPECT_FALSE(second->getThoughtBubble()->isShown());
}

// The props of the events by game number, made when the map is built again
// with the day's events (no new day).
TEST_F(TownspeopleTest, EventPropsByGameNumber) {
    struct Case {
        GameNumber game;
        const char* picture;  // a sprite, or null for a car skeleton
        eng::Vec2 offset;
    };
    const Case cases[] = {
        {kGameNumberP051, "game/p000_map/Bicycle.png", {50, 50}},
        {kGameNumberP081, nullptr, {-50, -50}},
        {kGameNumberP091, "game/p000_map/garbage.png", {50, 50}},
        {kGameNumberP092, "game/p000_map/leaf.png", {50, 50}},
    };
    std::vector<GameEvent*>& events = progress()->getGameEventList();
    ASSERT_GE(events.size(), 4u);
    for (size_t i = 0; i < 4; ++i) events[i]->setGameNumber(cases[i].game);
    P000* again = enterMap(kJumpTypeBack);
    ASSERT_NE(again, nullptr);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].game);
        eng::Node* prop = events[i]->getBingNode();
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->getParent(), again->getSceneJson());
        EXPECT_EQ(prop->getPosition(), events[i]->getEventPoint() + cases[i].offset);
        EXPECT_EQ(prop->getLocalZOrder(), again->mapDepthOf(prop->getPositionY()));
        if (cases[i].picture) {
            auto* sprite = dynamic_cast<YKSprite*>(prop);
            ASSERT_NE(sprite, nullptr);
            EXPECT_STREQ(sprite->getSpriteFileName(), cases[i].picture);
        } else {
            auto* car = dynamic_cast<YKSkeletonAnimation*>(prop);
            ASSERT_NE(car, nullptr);
            EXPECT_GE(car->getUserTag(), 1);
            EXPECT_LE(car->getUserTag(), 3);
        }
    }
}

} // namespace
