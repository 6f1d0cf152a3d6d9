// The map characters' A* search: its scores and open list, the give-up rules
// on small grids, blocked targets, and paths over the pack's town map; the
// fast search against the plain-list one over many random maps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "core/GameManager.h"
#include "world/ShortestPath.h"
#include "world/TiledMapHelper.h"

namespace {

using eng::Vec2;
using worldtest::Tiles;
using worldtest::TownText;

class ShortestPathTest : public worldtest::WorldTest {
protected:
    // Both searches, which must agree; the fast one's answer.
    PathSearchResult search(const Vec2& from, const Vec2& to, PathWalker walker) {
        const PathSearchResult fast = findShortestPath(*helper(), from, to, walker);
        const PathSearchResult plain = findShortestPathPlainLists(*helper(), from, to, walker);
        EXPECT_EQ(fast.result, plain.result);
        EXPECT_EQ(fast.tiles, plain.tiles);
        EXPECT_EQ(fast.targetPosition, plain.targetPosition);
        return fast;
    }
    PathSearchResult searchTiles(const TownText& t, int c0, int r0, int c1, int r1, PathWalker walker) {
        return search(t.centre(c0, r0), t.centre(c1, r1), walker);
    }
    // Every step goes to a walkable neighbour of the one before.
    static void expectWalkable(const Vec2& start, const Tiles& tiles) {
        Vec2 at = start;
        for (const Vec2& next : tiles) {
            const Tiles n = helper()->getWalkableTileCoord(at);
            ASSERT_NE(std::find(n.begin(), n.end(), next), n.end())
                << "(" << next.x << "," << next.y << ") is no walkable neighbour of (" << at.x << "," << at.y << ")";
            at = next;
        }
    }
};

int pathCost(const Vec2& start, const Tiles& tiles) {
    int cost = 0;
    Vec2 at = start;
    for (const Vec2& next : tiles) {
        cost += computeGScore(at, next);
        at = next;
    }
    return cost;
}

// The cheapest cost between two tiles over the same neighbours and costs.
int cheapestCost(const Vec2& from, const Vec2& to) {
    using Entry = std::pair<int, std::pair<float, float>>;
    std::map<std::pair<float, float>, int> best{{{from.x, from.y}, 0}};
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> todo;
    todo.push({0, {from.x, from.y}});
    while (!todo.empty()) {
        const auto [g, at] = todo.top();
        todo.pop();
        if (best[at] < g) continue;
        if (at == std::make_pair(to.x, to.y)) return g;
        for (const Vec2& n : TiledMapHelper::getInstance()->getWalkableTileCoord(Vec2(at.first, at.second))) {
            const int ng = g + computeGScore(Vec2(at.first, at.second), n);
            auto it = best.find({n.x, n.y});
            if (it == best.end() || it->second > ng) {
                best[{n.x, n.y}] = ng;
                todo.push({ng, {n.x, n.y}});
            }
        }
    }
    return -1;
}

TEST_F(ShortestPathTest, ScoresAndSteps) {
    struct H {
        Vec2 a, b;
        int h;
    };
    for (const H& c : {H{{0, 0}, {0, 0}, 0}, H{{0, 0}, {3, 4}, 70}, H{{5, 1}, {2, 6}, 80}, H{{-1, -1}, {1, 1}, 40},
                       H{{0, 0}, {3e9f, 0}, std::numeric_limits<int>::max()}})
        EXPECT_EQ(computeHScore(c.a, c.b), c.h);
    EXPECT_EQ(computeGScore(Vec2(2, 2), Vec2(2, 3)), 10);
    EXPECT_EQ(computeGScore(Vec2(2, 2), Vec2(1, 2)), 10);
    EXPECT_EQ(computeGScore(Vec2(2, 2), Vec2(3, 3)), 14);

    ShortestPathStep* a = ShortestPathStep::createWithPosition(Vec2(3, 7));
    EXPECT_EQ(a->getGScore(), 0);
    EXPECT_EQ(a->getHScore(), 0);
    EXPECT_EQ(a->getParent(), nullptr);
    a->setGScore(24);
    a->setHScore(30);
    EXPECT_EQ(a->getFScore(), 54);
    EXPECT_EQ(a->getDescription(), "pos=[3;7]  g=24  h=30  f=54");
    ShortestPathStep* b = ShortestPathStep::createWithPosition(Vec2(3, 7));
    EXPECT_TRUE(a->isEqual(b));
    b->setPosition(Vec2(3, 8));
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_FALSE(a->isEqual(nullptr));
}

TEST_F(ShortestPathTest, OpenStepsByFWithTheLastInsertedFirstAmongEquals) {
    std::vector<ShortestPathStep*> made;
    auto step = [&](float x, int f) {
        ShortestPathStep* s = ShortestPathStep::createWithPosition(Vec2(x, 0));
        s->setGScore(f);
        made.push_back(s);
        return s;
    };
    ShortestPathSteps open;
    for (auto [x, f] : {std::pair{1.0f, 50}, {2.0f, 30}, {3.0f, 50}, {4.0f, 40}, {5.0f, 30}, {6.0f, 60}})
        insertInOpenSteps(open, step(x, f));
    std::vector<float> order;
    for (ShortestPathStep* s : open) order.push_back(s->getPosition().x);
    EXPECT_EQ(order, (std::vector<float>{5, 2, 4, 3, 1, 6}));
    EXPECT_EQ(getStepIndex(open, Vec2(4, 0)), 2);
    EXPECT_EQ(getStepIndex(open, Vec2(9, 0)), -1);
    EXPECT_EQ(getStepIndex(open, made[0]), 4);
    EXPECT_EQ(getStepIndex(open, static_cast<ShortestPathStep*>(nullptr)), -1);
}

// A goal reached in the townsperson's 20th iteration is found; one step
// further it gives up, where Zelly walks on.
TEST_F(ShortestPathTest, ATownspersonExaminesAtMostTwentySteps) {
    for (int length : {19, 20}) {
        SCOPED_TRACE(length);
        TownText t;
        t.rows = {std::string(length + 1, '#'), std::string(length + 1, '.'), std::string(length + 1, '#')};
        ASSERT_TRUE(load(t));
        const PathSearchResult walker = searchTiles(t, 0, 1, length, 1, PathWalker::Townsperson);
        EXPECT_EQ(walker.result, length == 19 ? 1 : 2);
        EXPECT_EQ(walker.tiles.size(), length == 19 ? 19u : 0u);
        const PathSearchResult zelly = searchTiles(t, 0, 1, length, 1, PathWalker::Zelly);
        EXPECT_EQ(zelly.result, 1);
        EXPECT_EQ(zelly.tiles.size(), static_cast<size_t>(length));
        EXPECT_EQ(zelly.tiles.back(), Vec2(static_cast<float>(length), 1));
    }
}

TEST_F(ShortestPathTest, AGoal25TilesAwayIsGivenUpByATownspersonAndFoundByZelly) {
    TownText t;
    t.rows.assign(5, std::string(30, '.'));
    ASSERT_TRUE(load(t));
    EXPECT_EQ(searchTiles(t, 2, 2, 27, 2, PathWalker::Townsperson).result, 2);
    const PathSearchResult zelly = searchTiles(t, 2, 2, 27, 2, PathWalker::Zelly);
    ASSERT_EQ(zelly.result, 1);
    ASSERT_EQ(zelly.tiles.size(), 25u);
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ(zelly.tiles[i], Vec2(static_cast<float>(3 + i), 2));
    EXPECT_EQ(zelly.targetPosition, t.centre(27, 2));
}

// A corridor that leads away from the goal and back: every step taken but the
// start and the last two lies farther than the start. Zelly still finds a
// goal taken in her 50th iteration and gives up on one taken in the 51st.
TEST_F(ShortestPathTest, ZellyGivesUpFromThe50thIterationWhileTheSearchDriftsAway) {
    const int length = 26;
    TownText t;
    t.rows = {std::string(length, '.'), "." + std::string(length - 1, '#'), std::string(length, '.')};
    ASSERT_TRUE(load(t));
    // Start at the right end of the top row; the corridor turns at the left.
    const PathSearchResult in50 = searchTiles(t, length - 1, 0, length - 2, 2, PathWalker::Zelly);
    ASSERT_EQ(in50.result, 1);
    EXPECT_EQ(in50.tiles.size(), 49u);  // taken in the 50th iteration
    expectWalkable(Vec2(length - 1, 0), in50.tiles);
    EXPECT_EQ(searchTiles(t, length - 1, 0, length - 1, 2, PathWalker::Zelly).result, 2);
    EXPECT_EQ(cheapestCost(Vec2(length - 1, 0), Vec2(length - 1, 2)), 10 * 48 + 14 * 2);
    // Toward the goal she walks on past the 50th iteration.
    TownText open;
    open.rows.assign(3, std::string(70, '.'));
    ASSERT_TRUE(load(open));
    EXPECT_EQ(searchTiles(open, 0, 1, 65, 1, PathWalker::Zelly).tiles.size(), 65u);
}

// Two rules of the open list that decide which of two walks is taken.
TEST_F(ShortestPathTest, TheOpenListsRulesChooseTheWalk) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        Vec2 start, end;
        PathWalker walker;
        Tiles walk;
        int cost, cheapest;
    };
    const Case cases[] = {
        {"(2, 1) is first reached diagonally from (1, 2) and later more cheaply from (2, 2); it keeps (1, 2), "
         "so the walk zigzags",
         {"...", ".#.", "...", "##.", "..."}, {2, 4}, {1, 0}, PathWalker::Zelly,
         {{2, 3}, {1, 2}, {2, 1}, {1, 0}}, 52, 44},
        {"from (0, 1) the diagonals up-right (1, 0) and down-right (1, 2) have the same F; down-right is "
         "inserted later and leads the walk",
         {"...", ".#.", "...", "..#", "..#"}, {0, 1}, {2, 1}, PathWalker::Townsperson,
         {{1, 2}, {2, 1}}, 28, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TownText t;
        t.rows = c.rows;
        ASSERT_TRUE(load(t));
        const PathSearchResult r = search(helper()->positionForTileCoord(c.start),
                                          helper()->positionForTileCoord(c.end), c.walker);
        ASSERT_EQ(r.result, 1);
        EXPECT_EQ(r.tiles, c.walk);
        EXPECT_EQ(pathCost(c.start, r.tiles), c.cost);
        EXPECT_EQ(cheapestCost(c.start, c.end), c.cheapest);
    }
}

TEST_F(ShortestPathTest, TheTargetTileAndTheMapsEdges) {
    TownText t;
    t.rows = {"....", "....", "...."};
    ASSERT_TRUE(load(t));
    // The own tile: 0, wherever in the tile the target lies.
    const PathSearchResult same = search(t.centre(1, 1), t.centre(1, 1) + Vec2(20, -20), PathWalker::Zelly);
    EXPECT_EQ(same.result, 0);
    EXPECT_TRUE(same.tiles.empty());
    EXPECT_EQ(same.targetPosition, t.centre(1, 1) + Vec2(20, -20));
    // Off the map: 2, the target kept as asked.
    for (const Vec2& target : {Vec2(-5, 10), Vec2(10, 500), Vec2(300, 10)}) {
        const PathSearchResult off = search(t.centre(1, 1), target, PathWalker::Zelly);
        EXPECT_EQ(off.result, 2);
        EXPECT_EQ(off.targetPosition, target);
    }
    // A start just right of the map walks in; one far off finds nothing.
    const PathSearchResult in = search(Vec2(266, 100), t.centre(2, 1), PathWalker::Townsperson);
    ASSERT_EQ(in.result, 1);
    EXPECT_EQ(in.tiles, (Tiles{{3, 1}, {2, 1}}));
    EXPECT_EQ(search(Vec2(-10, 100), t.centre(0, 1), PathWalker::Zelly).result, 2);  // tile (-1, -1) has no way in
    EXPECT_EQ(search(Vec2(1e9f, 100), t.centre(2, 1), PathWalker::Zelly).result, 2);
    EXPECT_EQ(search(Vec2(-10, 100), Vec2(-30, 90), PathWalker::Zelly).result, 0);  // both on tile (-1, -1)
}

// Walls on the right: the target moves to the first walkable tile column by
// column from its own corner of the rectangle toward the start.
TownText wallTown() {
    TownText t;
    t.rows = {"......", "....##", ".....#", ".....#", ".....#"};
    return t;
}

TEST_F(ShortestPathTest, ABlockedTargetMovesToTheNearFreeTileColumnByColumn) {
    const TownText t = wallTown();
    ASSERT_TRUE(load(t));
    struct Case {
        Vec2 start, end, near;
        const char* what;
    };
    const Case cases[] = {
        {{0, 4}, {5, 1}, {4, 2}, "column 5 is all wall down to the start's row; row by row it would be (3, 1)"},
        {{3, 1}, {5, 4}, {4, 4}, "from the lower right corner up and to the left"},
        {{5, 0}, {5, 4}, {5, 0}, "the start's own column: the start is the first free tile"},
        {{0, 0}, {0, 0}, {0, 0}, "a free end is its own near tile"},
        {{4, 2}, {5, 1}, {4, 2}, "the start's tile itself"},
        {{1e9f, 4}, {5, 1}, {-1, -1}, "a start far right: only the map's part of the rectangle, all walls"},
    };
    for (const Case& c : cases) EXPECT_EQ(findNearFreeCoord(*helper(), c.start, c.end), c.near) << c.what;

    // The walk goes to the near tile and keeps its centre as the target.
    const PathSearchResult r = searchTiles(t, 0, 4, 5, 1, PathWalker::Zelly);
    ASSERT_EQ(r.result, 1);
    EXPECT_EQ(r.tiles.back(), Vec2(4, 2));
    EXPECT_EQ(r.targetPosition, helper()->positionForTileCoord(Vec2(4, 2)));
    expectWalkable(Vec2(0, 4), r.tiles);
    // When the near tile is the start's own: 0, with the start's centre kept.
    const PathSearchResult stay = searchTiles(t, 4, 2, 5, 1, PathWalker::Townsperson);
    EXPECT_EQ(stay.result, 0);
    EXPECT_EQ(stay.targetPosition, t.centre(4, 2));
}

TEST_F(ShortestPathTest, UnwalkableEnds) {
    TownText t;
    t.rows = {"..#..", "..#..", "#####", "....."};
    storeBool("is_phy_01_free", false);
    t.rows[3][4] = '1';  // a closed crossing tile
    ASSERT_TRUE(load(t));
    // From a wall to a wall with only walls between: no near tile, 2.
    EXPECT_EQ(findNearFreeCoord(*helper(), Vec2(2, 0), Vec2(2, 2)), Vec2(-1, -1));
    EXPECT_EQ(searchTiles(t, 2, 0, 2, 2, PathWalker::Zelly).result, 2);
    // A target beyond the wall: the search runs out of steps.
    const PathSearchResult across = searchTiles(t, 0, 0, 4, 0, PathWalker::Zelly);
    EXPECT_EQ(across.result, 2);
    EXPECT_TRUE(across.tiles.empty());
    // A closed crossing as the target: the tile next to it on the start's side.
    const PathSearchResult crossing = searchTiles(t, 0, 3, 4, 3, PathWalker::Townsperson);
    ASSERT_EQ(crossing.result, 1);
    EXPECT_EQ(crossing.tiles.back(), Vec2(3, 3));
    // A start on a wall walks off it.
    const PathSearchResult offWall = searchTiles(t, 2, 1, 0, 1, PathWalker::Townsperson);
    ASSERT_EQ(offWall.result, 1);
    EXPECT_EQ(offWall.tiles, (Tiles{{1, 1}, {0, 1}}));
    // Opened, the crossing is walked onto.
    helper()->changeAlterableMap("01", true);
    EXPECT_EQ(searchTiles(t, 0, 3, 4, 3, PathWalker::Townsperson).tiles.back(), Vec2(4, 3));
}

// A corridor winding down a 121 x 121 map into a room with pillars: a walk of
// over 7,000 tiles whose costs pass 65,536, where the open steps leave their
// per-F stacks for the heap. (Too long for the plain lists' quadratic
// scans.) Through the room it takes the same steps as a walk from the room's
// door: the costs differ by the corridor's, which keeps every order.
TEST_F(ShortestPathTest, AWalkWhoseCostPassesEveryTownsKeepsItsOrder) {
    const int size = 121;
    const std::vector<std::string> room = {
        "#..................",  //
        "#..#..#..#..#..#...",  //
        "#..................",  //
        "#.#.#.#.#.#.#.#.#..",  //
        "#..................",  //
        "#....##....##....#.",  //
        "#..................",  //
        "...#..#..#..#..#...",  // the door at the left
    };
    TownText t;
    for (int r = 0; r < size; ++r) {
        std::string row;
        if (r % 2 == 0) {
            row = std::string(size, '.');
        } else {
            row = std::string(size, '#');
            row[r % 4 == 1 ? size - 1 : 0] = '.';  // the turn, right and left in turn
        }
        const int roomRow = r - (size - static_cast<int>(room.size()));
        row += roomRow >= 0 ? room[static_cast<size_t>(roomRow)] : std::string(room[0].size(), '#');
        t.rows.push_back(row);
    }
    ASSERT_TRUE(load(t));
    const int door = size, goalColumn = size + 17, goalRow = size - static_cast<int>(room.size()) + 1;
    ASSERT_TRUE(helper()->isFreeCell(goalColumn, goalRow));
    const PathSearchResult r = findShortestPath(*helper(), t.centre(0, 0), t.centre(goalColumn, goalRow), PathWalker::Zelly);
    ASSERT_EQ(r.result, 1);
    EXPECT_GT(r.tiles.size(), 7000u);
    expectWalkable(Vec2(0, 0), r.tiles);
    EXPECT_GT(pathCost(Vec2(0, 0), r.tiles), 65536);
    const Vec2 doorTile(static_cast<float>(door), static_cast<float>(size - 1));
    auto at = std::find(r.tiles.begin(), r.tiles.end(), doorTile);
    ASSERT_NE(at, r.tiles.end());
    const PathSearchResult fromDoor =
        search(t.centre(door, size - 1), t.centre(goalColumn, goalRow), PathWalker::Zelly);
    ASSERT_EQ(fromDoor.result, 1);
    EXPECT_EQ(Tiles(at + 1, r.tiles.end()), fromDoor.tiles);
}

TEST_F(ShortestPathTest, AMapWithNothingLoaded) {
    EXPECT_EQ(search(Vec2(10, 10), Vec2(100, 100), PathWalker::Zelly).result, 0);  // both off any map
    EXPECT_EQ(findNearFreeCoord(*helper(), Vec2(0, 0), Vec2(3, 3)), Vec2(-1, -1));
}

// --- the pack's town map --------------------------------------------------------------------------

class PackPathTest : public ShortestPathTest {
protected:
    void SetUp() override {
        ShortestPathTest::SetUp();
        ASSERT_TRUE(loadPackTown());
    }
};

TEST_F(PackPathTest, ZellyWalksFromHomeToEveryEventPoint) {
    TiledMapHelper* map = helper();
    const Vec2 home = map->getZellyHomePoint(3);
    const Vec2 homeTile = map->tileCoordForPosition(home);
    int points = 0, found = 0;
    for (const std::string& type : TiledMapHelper::eventPointTypes()) {
        for (const GameEventPoint& p : map->getGameEventPointList(type)) {
            SCOPED_TRACE(testing::Message() << type << " " << p.number);
            ++points;
            const Vec2 target = map->tileCoordForPosition(p.position);
            const PathSearchResult r = search(home, p.position, PathWalker::Zelly);
            if (r.result == 2) {
                // Given up while drifting away: the town still leads there.
                EXPECT_GT(cheapestCost(homeTile, target), 0);
                continue;
            }
            ASSERT_EQ(r.result, 1);
            ++found;
            expectWalkable(homeTile, r.tiles);
            EXPECT_EQ(r.tiles.back(), target);
            EXPECT_GE(pathCost(homeTile, r.tiles), cheapestCost(homeTile, target));
        }
    }
    EXPECT_GE(found * 10, points * 9) << found << " of " << points;
}

TEST_F(PackPathTest, TownspeopleWalkEveryPatrolLinkAndAroundClosedCrossings) {
    TiledMapHelper* map = helper();
    int links = 0;
    for (const auto& [from, next] : map->getPatrolGraph())
        for (const Vec2& to : next) {
            if (to == from) continue;
            SCOPED_TRACE(testing::Message() << from.x << "," << from.y << " to " << to.x << "," << to.y);
            const PathSearchResult r =
                search(map->positionForTileCoord(from), map->positionForTileCoord(to), PathWalker::Townsperson);
            ASSERT_EQ(r.result, 1);
            expectWalkable(from, r.tiles);
            ++links;
        }
    EXPECT_GT(links, 20);
    // With every crossing closed no path steps onto one of their tiles.
    for (const char* area : {"01", "02", "03", "04"}) map->changeAlterableMap(area, false);
    int cut = 0;
    for (const auto& [from, next] : map->getPatrolGraph())
        for (const Vec2& to : next) {
            const PathSearchResult r =
                search(map->positionForTileCoord(from), map->positionForTileCoord(to), PathWalker::Zelly);
            if (r.result != 1) {
                ++cut;
                continue;
            }
            for (const Vec2& tile : r.tiles)
                for (const char* area : {"01", "02", "03", "04"})
                    EXPECT_FALSE(map->positionInAlterableMap(map->positionForTileCoord(tile), area)) << area;
        }
    EXPECT_GT(cut, 0);
}

// --- the fast search against the plain lists ----------------------------------------------------------

// Maps of up to 26 x 18 tiles with any queries, and maps past 16,384 tiles
// (whose steps the fast search finds through its hash index) with queries
// close by.
TEST_F(ShortestPathTest, TheFastSearchAnswersAsThePlainListsOverRandomMaps) {
    std::mt19937 rng(20240611);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char kinds[] = {'.', '#', '1', '2', '3', '4', 'o', 'n', ' '};
    int found = 0, givenUp = 0, same = 0, searches = 0;
    for (int m = 0; m < 172; ++m) {
        TownText t;
        const bool large = m >= 160;
        const int w = large ? uniform(140, 170) : uniform(1, 26), h = large ? uniform(120, 140) : uniform(1, 18);
        const int walls = uniform(0, 55);
        for (int r = 0; r < h; ++r) {
            std::string row;
            for (int c = 0; c < w; ++c) {
                const int roll = uniform(0, 99);
                row += roll < walls ? '#' : roll < walls + 4 ? kinds[uniform(2, 8)] : '.';
            }
            t.rows.push_back(row);
        }
        t.tileWidth = uniform(0, 3) == 0 ? 41 : 32;
        t.tileHeight = uniform(0, 3) == 0 ? 31 : 32;
        for (int area = 1; area <= 4; ++area)
            storeBool(("is_phy_0" + std::to_string(area) + "_free").c_str(), uniform(0, 1) == 1);
        ASSERT_TRUE(load(t));
        const float width = static_cast<float>(w * t.tileWidth), height = static_cast<float>(h * t.tileHeight);
        auto position = [&]() {
            if (uniform(0, 30) == 0) return Vec2(uniform(0, 1) ? 1e7f : -1e7f, static_cast<float>(uniform(0, 500)));
            return Vec2(std::uniform_real_distribution<float>(-70, width + 70)(rng),
                        std::uniform_real_distribution<float>(-70, height + 70)(rng));
        };
        auto near = [&](const Vec2& p) {
            const float reach = 8.0f * static_cast<float>(t.tileWidth);
            return p + Vec2(std::uniform_real_distribution<float>(-reach, reach)(rng),
                            std::uniform_real_distribution<float>(-reach, reach)(rng));
        };
        for (int q = 0; q < 30; ++q) {
            const Vec2 from = position(), to = large ? near(from) : position();
            for (PathWalker walker : {PathWalker::Townsperson, PathWalker::Zelly}) {
                const PathSearchResult fast = findShortestPath(*helper(), from, to, walker);
                const PathSearchResult plain = findShortestPathPlainLists(*helper(), from, to, walker);
                ++searches;
                ASSERT_EQ(fast.result, plain.result) << "map " << m << " query " << q;
                ASSERT_EQ(fast.tiles, plain.tiles) << "map " << m << " query " << q;
                ASSERT_EQ(fast.targetPosition, plain.targetPosition) << "map " << m << " query " << q;
                if (fast.result == 1) {
                    ++found;
                    expectWalkable(helper()->tileCoordForPosition(from), fast.tiles);
                    EXPECT_EQ(fast.tiles.back(), helper()->tileCoordForPosition(fast.targetPosition));
                } else if (fast.result == 2) {
                    ++givenUp;
                } else {
                    ++same;
                }
            }
        }
        frame(0);  // lets the plain search's steps go
    }
    // The maps and queries reach every answer.
    EXPECT_GT(found, searches / 10) << found << " of " << searches;
    EXPECT_GT(givenUp, searches / 10) << givenUp << " of " << searches;
    EXPECT_GT(same, 20) << same << " of " << searches;
}

} // namespace
