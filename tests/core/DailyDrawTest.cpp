// The day's draw, seeded: every case gives its day exactly (games in today's
// order, townspeople, event places, stored cooldowns after the day, who
// patrols) and the generator's next number after the draw, which holds the
// draw to its exact number of random calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "DrawWorld.h"
#include "config/GameControlTemplate.h"
#include "engine/base/Log.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSkeletonData.h"
#include "nodes/YKUtils.h"

namespace {

using namespace drawtest;
using List = std::vector<int>;
using DailyDrawTest = DrawFixture;

const List kFreshCds{0, 1, 2, 0, 0, 0, 1, 2, 3, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
const List kNoBuilding(9, 0);

struct Day {
    unsigned seed;
    List games;   // today's list, in its order
    List sel;     // the townsperson kind of each event
    List place;   // the event point number of each event
    List cds;     // stored cooldowns after the day
    List patrol;  // kinds of the patrolling townspeople
    int next;     // rand() right after the draw
};

class DayDraw : public DailyDrawTest {
protected:
    void draw(const Day& d) {
        std::srand(d.seed);
        gm->initNewDay();
        drained = false;
    }
    void expectDay(const Day& d) {
        SCOPED_TRACE("seed " + std::to_string(d.seed));
        draw(d);
        EXPECT_EQ(std::rand(), d.next);
        EXPECT_EQ(games(), d.games);
        EXPECT_EQ(selectIds(), d.sel);
        EXPECT_EQ(places(), d.place);
        EXPECT_EQ(cds(), d.cds);
        EXPECT_EQ(patrolModels(), d.patrol);
        for (GameEvent* e : gm->getGameEventList()) {
            ASSERT_NE(e->getModel(), nullptr);
            EXPECT_EQ(e->getModel()->getModelNo(), e->getSelectId());
        }
    }
    void prepare(const List& cds, const List& builds, bool firstDay) {
        setCds(cds);
        storeList(GameManager::kBuildKey, builds);
        eng::UserDefault::getInstance()->setBoolForKey(GameManager::kFirstDayKey, firstDay);
    }
    // Each day drawn as a later day from the same cooldowns and buildings.
    void expectLaterDays(const List& cdsBefore, const List& builds, const std::vector<Day>& days) {
        for (const Day& d : days) {
            prepare(cdsBefore, builds, false);
            expectDay(d);
            drain();
        }
    }
    bool drained = true;
};

// Fresh installation, nothing built: the first day always ends with games 1,
// 6, 11 and 18 (fewest candidate townspeople first); each attempt that drew a
// building game raised that game's cooldown by 2; every other game lost 1.
TEST_F(DayDraw, TheFirstDayEndsWithItsFixedGames) {
    const Day days[] = {
        {1, {11, 6, 1, 18}, {7, 2, 5, 4}, {2, 6, 3, 1}, {0, 4, 3, 3, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0},
         {1, 3, 6}, 1504569917},
        {2, {11, 6, 1, 18}, {5, 3, 4, 1}, {3, 2, 3, 2}, {0, 4, 3, 3, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0},
         {2, 6, 7}, 1648497665},
        {42, {11, 6, 1, 18}, {5, 3, 6, 1}, {6, 2, 3, 2}, {0, 4, 3, 5, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0},
         {2, 4, 7}, 960303300},
        {1700000000, {11, 6, 1, 18}, {5, 3, 4, 1}, {3, 5, 1, 1},
         {0, 4, 5, 5, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 6, 7}, 841756583},
    };
    for (const Day& d : days) {
        GameManager::resetForProcess();
        gm = GameManager::getInstance();
        eng::UserDefault::getInstance()->deleteValueForKey(GameManager::kFirstDayKey);
        eng::UserDefault::getInstance()->deleteValueForKey(GameManager::kCurrentCdKey);
        storeList(GameManager::kBuildKey, kNoBuilding);
        expectDay(d);
        EXPECT_EQ(gm->getIsFirstDay(), 1);
        EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(GameManager::kFirstDayKey, true));
    }
    // The next day is a later day.
    gm->initNewDay();
    EXPECT_EQ(gm->getIsFirstDay(), 0);
}

// The day starts clean: the phone call and the games played are reset, the
// hearts are read from the store, the building points follow the plots.
TEST_F(DayDraw, ANewDayResetsTheDayState) {
    gm->setIsCall(2);
    gm->setGameCompleteCount(3);
    eng::UserDefault::getInstance()->setIntegerForKey(GameManager::kHeartCountKey, 17);
    const int resets = world.map.resets;
    gm->initNewDay();
    EXPECT_EQ(gm->getIsCall(), 0);
    EXPECT_EQ(gm->getGameCompleteCount(), 0);
    EXPECT_EQ(gm->getHeartCount(), 17);
    EXPECT_EQ(world.map.resets, resets + 1);
    EXPECT_TRUE(gm->getSceneEventList().empty());
    ASSERT_NE(gm->getModelZelly(), nullptr);
    EXPECT_EQ(gm->getModelZelly()->getModelNo(), 0);
    EXPECT_NE(gm->getMarlixBird(), nullptr);
}

TEST_F(DayDraw, ALaterDayHasFourOrFiveEventsAboutEquallyOften) {
    laterDay();
    std::map<size_t, int> sizes;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        std::srand(seed);
        gm->initNewDay();
        ++sizes[gm->getGameEventList().size()];
        drain();
    }
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_GT(sizes[4], 160);
    EXPECT_GT(sizes[5], 160);
}

// Cooldowns 0 for the farm games and 5 or more for all others: both farm
// games are drawn first, the second met in today's list (13: 12 was inserted
// after it and stands before it) is dropped, and one more game is drawn from
// the rest, the ties of cooldown 9 at random.
TEST_F(DayDraw, TheSecondFarmGameIsReplaced) {
    const List farm{5, 9, 9, 9, 9, 6, 9, 9, 9, 9, 9, 0, 0, 9, 9, 9, 9, 9, 9};
    expectLaterDays(farm, kNoBuilding, {
        {1, {11, 6, 1, 12}, {7, 3, 5, 6}, {2, 4, 3, 2}, {5, 10, 8, 8, 8, 6, 8, 8, 8, 8, 9, 0, 0, 8, 8, 8, 8, 8, 8},
         {1, 2, 4}, 1597322404},
        {4, {6, 1, 18, 12}, {2, 7, 6, 1}, {4, 3, 1, 2}, {5, 8, 8, 8, 8, 6, 8, 8, 8, 8, 8, 0, 0, 8, 8, 8, 8, 9, 8},
         {3, 4, 5}, 1151207299},
        {2, {9, 16, 6, 1, 12}, {7, 2, 3, 5, 6}, {3, 2, 1, 1, 1},
         {5, 8, 8, 8, 8, 6, 8, 8, 9, 8, 8, 0, 0, 8, 8, 9, 8, 8, 8}, {1, 4}, 357648192},
    });
}

// A five-event day whose fifth- and sixth-lowest cooldowns are both 2: the
// four games below 2 are drawn, the last place goes to one of the five games
// of cooldown 2, picked by the shuffle of the tie list.
TEST_F(DayDraw, TiesAreDrawnByTheShuffle) {
    const List tie{0, 0, 1, 1, 2, 2, 2, 2, 2, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const List built{1, 1, 1, 1, 0, 0, 0, 0, 0};
    expectLaterDays(tie, built, {
        {9, {1, 5, 3, 4, 2}, {2, 6, 4, 3, 1}, {1, 3, 2, 4, 1}, {0, 0, 1, 1, 2, 1, 1, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {5, 7}, 1800945864},
        {11, {6, 1, 3, 4, 2}, {1, 7, 3, 2, 5}, {5, 2, 1, 4, 2},
         {0, 0, 1, 1, 1, 2, 1, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {4, 6}, 834469868},
        {2, {7, 1, 3, 4, 2}, {2, 7, 4, 5, 6}, {1, 2, 1, 4, 2}, {0, 0, 1, 1, 1, 1, 2, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {1, 3}, 49558515},
        {8, {8, 1, 3, 4, 2}, {3, 5, 4, 2, 1}, {5, 2, 3, 4, 1}, {0, 0, 1, 1, 1, 1, 1, 2, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {6, 7}, 1527966726},
        {14, {9, 1, 3, 4, 2}, {4, 2, 5, 6, 3}, {6, 3, 4, 1, 3},
         {0, 0, 1, 1, 1, 1, 1, 1, 2, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}, {1, 7}, 256411333},
        // A four-event day takes the four lowest without a tie.
        {1, {1, 3, 4, 2}, {7, 3, 5, 1}, {1, 4, 1, 3}, {0, 0, 1, 1, 1, 1, 1, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {2, 4, 6}, 1984210012},
    });
}

// One building and a draw holding two building games (2 and 3, cooldown 0):
// the day is drawn again after both rose by their added cooldown (2); the
// games of cooldown 1 then come first, and a fifth place goes to one of the
// building games, which is placed on the built plot (5).
TEST_F(DayDraw, TwoBuildingGamesWithOneBuildingAreDrawnAgain) {
    const List cdsBefore{1, 0, 0, 9, 9, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const List onePlot{0, 0, 0, 0, 7, 0, 0, 0, 0};
    expectLaterDays(cdsBefore, onePlot, {
        {1, {6, 7, 8, 1, 3}, {6, 1, 3, 5, 4}, {4, 2, 1, 2, 5}, {1, 1, 2, 8, 8, 1, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {2, 7}, 1244316437},
        {4, {6, 7, 8, 1, 2}, {2, 1, 6, 4, 3}, {3, 4, 6, 2, 5}, {1, 2, 1, 8, 8, 1, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {5, 7}, 1528033086},
        {2, {6, 7, 8, 1}, {3, 1, 6, 5}, {1, 3, 5, 2}, {1, 1, 1, 8, 8, 1, 1, 1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8},
         {2, 4, 7}, 797125539},
    });
}

// A type without points (no farm on the map): the farm game drawn leaves the
// day, the others are placed again (still apart), and its cooldown stays as
// it was; game 13, dropped as the second farm game, counts as not drawn.
TEST_F(DayDraw, AGameWithoutPointsSitsOutTheDay) {
    world.map.setPoints("farm", 0, 0);
    const List cdsBefore{4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1, 1, 4, 4, 4, 4, 4, 4};
    expectLaterDays(cdsBefore, kNoBuilding, {
        {1, {15, 16, 17, 1}, {3, 6, 4, 7}, {2, 4, 3, 3}, {4, 3, 5, 3, 3, 3, 3, 3, 3, 3, 3, 1, 0, 3, 4, 4, 4, 3, 3},
         {1, 2, 5}, 1369321801},
        {4, {17, 16, 18}, {5, 4, 6}, {3, 2, 1}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 0, 3, 3, 4, 4, 4, 3},
         {1, 2, 3, 7}, 360406482},
    });
}

// One car point for four car games: the first takes it, each of the others
// gives up after 500 draws and takes it too. A list of one point is taken
// without a random call, so the numbers after the draw stay exact.
TEST_F(DayDraw, FewerPointsThanEventsFallBackAfter500Draws) {
    world.map.setPoints("car", 1, 500);
    const List cdsBefore{9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 9, 9};
    const Day d{1, {14, 15, 16, 17}, {1, 3, 5, 6}, {1, 1, 1, 1},
                {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 8, 8}, {2, 4, 7}, 1374344043};
    prepare(cdsBefore, kNoBuilding, false);
    world.map.listCalls = 0;
    expectDay(d);
    EXPECT_EQ(world.map.listCalls, 1 + 3 * GameManager::kPointTries);
}

// Over many days: every event has a kind of its own, allowed by its game;
// the kinds no event holds patrol, in model order; two events of one type
// never share a point while the type has points enough.
TEST_F(DayDraw, EveryEventHasItsOwnTownspersonAndPoint) {
    laterDay();
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        gm->initNewDay();
        std::set<int> kinds;
        std::set<std::pair<float, float>> points;
        for (GameEvent* e : gm->getGameEventList()) {
            const List allowed = e->getModelList();
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), e->getSelectId()), allowed.end());
            EXPECT_TRUE(kinds.insert(e->getSelectId()).second);
            EXPECT_TRUE(points.insert({e->getEventPoint().x, e->getEventPoint().y}).second);
            EXPECT_GT(e->getEventPlace(), 0);
        }
        List rest;
        for (int m = 1; m <= 7; ++m)
            if (!kinds.count(m)) rest.push_back(m);
        EXPECT_EQ(patrolModels(), rest);
        drain();
    }
}

// The sorted insertion: in front of the first entry whose key is greater or
// equal, so equal keys stand latest first.
TEST_F(DailyDrawTest, InsertionKeepsTheListSortedLatestFirstAmongEquals) {
    struct Case {
        bool byCooldown;
        List keys;  // cooldowns, or numbers of candidate townspeople
        List order;  // the events (by insertion number) in the final list
    };
    const Case cases[] = {
        {true, {3, 1, 3, 0, 5, 3}, {3, 1, 5, 2, 0, 4}},
        {true, {2, 2, 2}, {2, 1, 0}},
        {false, {5, 3, 7, 3, 4}, {3, 1, 4, 0, 2}},
    };
    for (const Case& c : cases) {
        std::vector<GameEvent*> list;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            GameEvent* e = GameEvent::create();
            e->setGameNumber(static_cast<GameNumber>(i));
            if (c.byCooldown) e->setCurrentCd(c.keys[i]);
            else e->setModelList(List(static_cast<size_t>(c.keys[i]), 1));
            GameManager::insertGameEvent(e, list, c.byCooldown);
        }
        List order;
        for (GameEvent* e : list) {
            order.push_back(e->getGameNumber());
            EXPECT_EQ(e->getReferenceCount(), 2u);  // the pool's and the list's
            e->release();
        }
        EXPECT_EQ(order, c.order);
    }
}

// The candidates: by cooldown, equal cooldowns in descending game number, each
// with its row's data and its townspeople shuffled (one rand per swap).
TEST_F(DailyDrawTest, TheCandidateListIsSortedByCooldown) {
    Common::saveListByKey(GameManager::kCurrentCdKey, kFreshCds);
    std::srand(5);
    std::vector<GameEvent*> list;
    gm->getAllGameList(list);
    List order, counters;
    for (GameEvent* e : list) {
        order.push_back(e->getGameNumber());
        const GameControlTemplate* row = GameControlTemplate::getRow(std::to_string(e->getGameNumber()));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(e->getAddCd(), row->addCd);
        EXPECT_EQ(e->getJobId(), row->jobId);
        List parsed;
        YKUtils::parseIntString(row->modelList.c_str(), parsed);
        List shuffled = e->getModelList();
        std::sort(shuffled.begin(), shuffled.end());
        EXPECT_EQ(shuffled, parsed);
        EXPECT_EQ(e->getSelectCounter(), -1);
        e->release();
    }
    EXPECT_EQ(order, (List{19, 18, 17, 16, 15, 14, 13, 12, 6, 5, 4, 1, 7, 2, 8, 3, 9, 11, 10}));
    // 19 rows of 5, 7, 7, 7, 7, 4, 4, 4, 3, 3, 3, 7, 7, 3, 3, 4, 4, 7, 7 candidates: 77 swaps.
    std::srand(5);
    for (int i = 0; i < 77; ++i) std::rand();
    const int expected = std::rand();
    std::srand(5);
    list.clear();
    gm->getAllGameList(list);
    EXPECT_EQ(std::rand(), expected);
    for (GameEvent* e : list) e->release();
}

// With a candidate list no longer than the count, all of it is taken.
TEST_F(DailyDrawTest, AShortCandidateListIsTakenWhole) {
    std::vector<GameEvent*> list;
    for (int n : {3, 9}) {
        GameEvent* e = GameEvent::create();
        e->setGameNumber(static_cast<GameNumber>(n));
        GameManager::insertGameEvent(e, list, true);
    }
    gm->getRandomGame(list, 4);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(games(), (List{3, 9}));  // inserted 9, then 3 in front of it
}

// Today's events given townspeople by the search, on lists built by hand.
// Lists that cannot all be different (no row of the game's table makes
// them) lose their last event, with a log line, instead of stepping before
// the first event; an event no townsperson may carry leaves at once.
TEST_F(DailyDrawTest, TheTownspersonSearchBacktracksAndNeverStepsBeforeTheFirstEvent) {
    struct Case {
        const char* what;
        std::vector<List> lists;
        List games;  // the events left
        List sel;
        size_t logs;
    };
    const Case cases[] = {
        {"backtracking finds the one way", {{1, 2}, {1}, {2, 3}}, {1, 2, 3}, {2, 1, 3}, 0},
        {"deep backtracking", {{1, 2, 3}, {1, 2}, {1, 2}}, {1, 2, 3}, {3, 1, 2}, 0},
        {"three events for two kinds", {{4, 5}, {4, 5}, {5, 4}}, {1, 2}, {4, 5}, 1},
        {"one kind for all", {{6}, {6}, {6}}, {1}, {6}, 2},
        {"an event nobody may carry", {{2}, {}, {3}}, {1, 3}, {2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < c.lists.size(); ++i) {
            GameEvent* e = GameEvent::create();
            e->setGameNumber(static_cast<GameNumber>(i + 1));
            e->setModelList(c.lists[i]);
            e->setSelectCounter(-1);
            e->retain();
            gm->getGameEventList().push_back(e);
        }
        eng::LogCapture log;
        gm->randomModelForGame();
        EXPECT_EQ(games(), c.games);
        EXPECT_EQ(selectIds(), c.sel);
        EXPECT_EQ(log.count("randomModelForGame"), c.logs);
        for (GameEvent* e : gm->getGameEventList()) EXPECT_EQ(e->getModel()->getModelNo(), e->getSelectId());
        GameManager::destroy();  // lets the hand-made day go
        gm = GameManager::getInstance();
    }
}

// A townsperson the world cannot make: its event leaves the day (logged), and
// a patrolling kind that cannot be made is left out.
TEST_F(DayDraw, ACharacterThatCannotBeMadeIsLeftOut) {
    laterDay();
    world.failing = {3};
    eng::LogCapture log;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        gm->initNewDay();
        for (GameEvent* e : gm->getGameEventList()) ASSERT_NE(e->getModel(), nullptr);
        for (int m : patrolModels()) EXPECT_NE(m, 3);
        drain();
    }
    EXPECT_GT(log.count("no character for model"), 0u);
}

// A garbled store whose cooldowns cannot all grow (the others saturated at
// the int range) would redraw a day of building games a billion times; after
// the last attempt the day keeps only the building games it has buildings
// for (none here), with a log line.
TEST_F(DayDraw, SaturatedCooldownsCannotHangTheDraw) {
    laterDay();
    std::string text = "0,0,0,0,0";
    for (int n = 6; n <= 19; ++n) text += ",9999999999";
    eng::UserDefault::getInstance()->setStringForKey(GameManager::kCurrentCdKey, text);
    storeList(GameManager::kBuildKey, kNoBuilding);
    eng::LogCapture log;
    std::srand(1);
    gm->initNewDay();
    const List day = games();
    for (int g : day) EXPECT_FALSE(g >= 2 && g <= 5) << g;
    EXPECT_NE(std::find(day.begin(), day.end(), 1), day.end());
    EXPECT_EQ(log.count("building games still outnumber"), 1u);
    const List after = cds();
    EXPECT_GE(after[5], 2147483646);
    EXPECT_GT(after[1] + after[2] + after[3] + after[4], 4 * GameManager::kMaxDrawAttempts);
}

// A new day lets go of everything the old one held: the events' townspeople,
// the patrolling ones, Zelly and the bird. Before, each day kept its
// events' townspeople and the old Zelly and bird alive.
TEST_F(DayDraw, ANewDayLetsGoOfTheOldDaysCharacters) {
    laterDay();
    std::srand(3);
    gm->initNewDay();
    drain();
    EXPECT_EQ(CountedCharacter::live(), 8);  // seven townspeople and Zelly
    YKSkeletonAnimation* oldBird = gm->getMarlixBird();
    ASSERT_NE(oldBird, nullptr);
    oldBird->retain();
    for (int day = 0; day < 5; ++day) {
        gm->initNewDay();
        drain();
        EXPECT_EQ(CountedCharacter::live(), 8);
    }
    EXPECT_EQ(oldBird->getReferenceCount(), 1u);
    oldBird->release();

    // Making Zelly and the bird again replaces them.
    MapCharacter* zelly = gm->getModelZelly();
    const int before = CountedCharacter::live();
    const size_t patrolling = gm->getPatrolNpcList().size();
    zelly->characterNode()->retain();
    gm->initZellyAndPatrolNpc();
    drain();
    EXPECT_NE(gm->getModelZelly(), zelly);
    EXPECT_EQ(zelly->characterNode()->getReferenceCount(), 1u);
    zelly->characterNode()->release();
    EXPECT_EQ(CountedCharacter::live(), before + static_cast<int>(patrolling));
}

} // namespace
