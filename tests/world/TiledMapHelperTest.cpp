// The town tile map model over small maps written for each case, then over
// the pack's town map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "core/GameManager.h"
#include "core/WorldSeam.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "world/TiledMapHelper.h"

namespace {

using eng::Vec2;
using worldtest::Tiles;
using worldtest::TownText;

// The cases write small town maps as rows of characters, load them and question the helper about
// tiles, crossing areas, event points and patrol points. Stored flags and building lists are read
// while a map loads, so a case stores them first and loads afterwards; the building list can also
// be read again without a reload. Draws from std::rand are pinned by seeding it, and refusals are
// checked by the returned value together with the captured log line. The last part runs the same
// queries on the pack's town map, which its fixture loads before each case.
class TiledMapHelperTest : public worldtest::WorldTest {};

// 6 x 5 tiles of 41 x 31 points: odd sizes show every truncation.
TownText oddTown() {
    TownText t;
    t.rows = {"......", "......", "......", "......", "......"};
    // Half of 41 is 20.5 and half of 31 is 15.5, so no tile centre falls on a whole point and
    // rounding would give other numbers than truncating.
    t.tileWidth = 41;
    t.tileHeight = 31;
    return t;
}

// Positions count y upwards from the map's bottom while rows count downwards from its top, so a
// row comes from the map's height less y. For y = 124 that is 155 - 124 = 31, and 31 / 31 gives
// row 1; for y = 124.1 it is 30.9, still row 0.
TEST_F(TiledMapHelperTest, PositionsBecomeTilesAtTheEdges) {
    ASSERT_TRUE(load(oddTown()));
    TiledMapHelper* map = helper();
    EXPECT_EQ(map->getMapSize().width, 246);
    EXPECT_EQ(map->getMapSize().height, 155);
    // NaN fails every ordered comparison, so a plain "less than zero" test would let it through,
    // and converting it to an int is undefined. It has to come out as (-1, -1).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec2 position, tile;
        const char* what;
    };
    // The edges are not alike. A position off the left or the top turns both coordinates into -1,
    // even when the other one lies on the map, while one off the right or the bottom keeps its
    // computed tile: 246 / 41 = 6 and 155 / 31 = 5. Callers therefore need isValidTileCoord and
    // cannot just compare with (-1, -1).
    const Case cases[] = {
        {{0, 155}, {0, 0}, "the map's upper-left corner"},
        {{-0.5f, 154.5f}, {0, 0}, "less than a point left: still column 0"},
        {{10, 155.9f}, {0, 0}, "less than a point above the top: still row 0"},
        {{-1, 100}, {-1, -1}, "a point left of the map"},
        {{10, 156}, {-1, -1}, "a point above the map"},
        {{41, 155}, {1, 0}, "the upper-left corner of tile (1, 0)"},
        {{40.9f, 124.1f}, {0, 0}, "just inside tile (0, 0)"},
        {{40.9f, 124}, {0, 1}, "on the lower edge of row 0: the tile below"},
        {{245.9f, 0.1f}, {5, 4}, "the lower-right tile"},
        {{246, 0}, {6, 5}, "past the right and bottom edges: a tile outside the map"},
        {{nan, 10}, {-1, -1}, "not a number"},
    };
    for (const Case& c : cases) EXPECT_EQ(map->tileCoordForPosition(c.position), c.tile) << c.what;
    // Far away still answers a tile, never a wrapped one.
    const Vec2 far = map->tileCoordForPosition(Vec2(1e30f, -1e30f));
    // 1e30 does not fit an int, and such a conversion is undefined. The column must stay positive
    // and the tile invalid, so that a far point never looks like one on the map.
    EXPECT_FALSE(map->isValidTileCoord(far));
    EXPECT_GT(far.x, 0);

    EXPECT_EQ(map->positionForTileCoord(Vec2(0, 0)), Vec2(20, 139));  // (41 / 2, 155 - 31 / 2), truncated
    // Before truncation the centre is (5 * 41 + 20.5, 155 - 4 * 31 - 15.5) = (225.5, 15.5).
    EXPECT_EQ(map->positionForTileCoord(Vec2(5, 4)), Vec2(225, 15));
    // Truncation moves a centre by less than one point, which is not enough to leave its tile, so
    // the way there and back must return the same tile for all 30 of them.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 5; ++r) {
            const Vec2 t(static_cast<float>(c), static_cast<float>(r));
            EXPECT_EQ(map->tileCoordForPosition(map->positionForTileCoord(t)), t);
        }
    struct Valid {
        Vec2 tile;
        bool valid;
    };
    // The first invalid column is 6 and the first invalid row is 5, equal to the map's counts. NaN
    // has to be refused too, although it is neither below zero nor past the end.
    for (const Valid& v : {Valid{{0, 0}, true}, Valid{{5, 4}, true}, Valid{{6, 0}, false}, Valid{{0, 5}, false},
                           Valid{{-1, 0}, false}, Valid{{0, -1}, false}, Valid{{nan, 0}, false}})
        EXPECT_EQ(map->isValidTileCoord(v.tile), v.valid) << v.tile.x << "," << v.tile.y;
}

TEST_F(TiledMapHelperTest, GroundPropertiesOfEveryKindOfTile) {
    TownText t;
    // Besides ground, wall and the four areas, the second row holds a tile whose value reads as an
    // empty string ('o') and two tiles that match no value at all ('n' and the space).
    t.rows = {".#1234", "on . ."};
    ASSERT_TRUE(load(t));
    TiledMapHelper* map = helper();
    // An empty property and a null one are different expectations: "" must match the empty value
    // asked for, while null must match nothing, just as for tiles outside the map.
    struct Case {
        Vec2 tile;
        bool free, wall, bridge;
        const char* property;  // the FREE it reads as, or null when none matches
    };
    // Crossing areas are open at load (no stored flags): walkable "00".
    const Case cases[] = {
        {{0, 0}, true, false, false, "00"},  {{1, 0}, false, true, false, "10"},
        {{2, 0}, true, false, false, "00"},  {{3, 0}, true, false, false, "00"},
        {{0, 1}, false, false, false, ""},   {{1, 1}, false, false, false, nullptr},
        {{2, 1}, false, false, false, nullptr}, {{6, 0}, false, false, false, nullptr},
        {{-1, 0}, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile.x << "," << c.tile.y);
        EXPECT_EQ(map->isFreeAtTileCoord(c.tile), c.free);
        EXPECT_EQ(map->isWallAtTileCoord(c.tile), c.wall);
        EXPECT_EQ(map->isBridgeAtTileCoord(c.tile), c.bridge);
        // Trying all five values on each tile shows that it matches its own value and none of the
        // others. The null test comes first in the expectation because building a std::string from
        // a null pointer is undefined.
        for (const char* value : {"00", "10", "01", "", "grass"})
            EXPECT_EQ(map->isPropertyAtTileCoord(value, c.tile), c.property && std::string(c.property) == value)
                << "value '" << value << "'";
    }
    // Closing the area makes its tiles read as the area's own number instead of "00", so the tile
    // turns from free to bridge. Both queries have to change together.
    map->changeAlterableMap("01", false);
    EXPECT_TRUE(map->isBridgeAtTileCoord(Vec2(2, 0)));
    EXPECT_TRUE(map->isPropertyAtTileCoord("01", Vec2(2, 0)));
    EXPECT_FALSE(map->isFreeAtTileCoord(Vec2(2, 0)));
}

// Rows of '.' and '#' around the tile asked for, and the neighbours expected.
struct NeighbourCase {
    const char* what;
    std::vector<std::string> rows;
    Vec2 tile;
    // Compared as a sequence, so the order of the neighbours is part of what is expected, not just
    // which ones there are.
    Tiles expected;
};

// The sides come as up, left, down, right, then the diagonals as up-left, down-left, up-right,
// down-right. A diagonal needs its own tile walkable and at least one of the two sides next to it.
// With up and left blocked, up-left (0, 0) drops out, but up-right (2, 0) stays because right is
// open.
TEST_F(TiledMapHelperTest, WalkableNeighboursInTheirOrder) {
    const NeighbourCase cases[] = {
        {"open ground: the four sides, then the diagonals",
         {"...", "...", "..."},
         {1, 1},
         {{1, 0}, {0, 1}, {1, 2}, {2, 1}, {0, 0}, {0, 2}, {2, 0}, {2, 2}}},
        {"left a wall, up walkable: up-left is still taken",
         {"...", "#..", "..."},
         {1, 1},
         {{1, 0}, {1, 2}, {2, 1}, {0, 0}, {0, 2}, {2, 0}, {2, 2}}},
        {"the up-left tile a wall: not taken",
         {"#..", "...", "..."},
         {1, 1},
         {{1, 0}, {0, 1}, {1, 2}, {2, 1}, {0, 2}, {2, 0}, {2, 2}}},
        {"up and left blocked, up-left open: no diagonal past two blocked sides",
         {".#.", "#..", "..."},
         {1, 1},
         {{1, 2}, {2, 1}, {0, 2}, {2, 0}, {2, 2}}},
        {"the map's corner: nothing outside it",
         {"...", "...", "..."},
         {0, 0},
         {{0, 1}, {1, 0}, {1, 1}}},
        {"a tile outside the map next to it",
         {"...", "...", "..."},
         {-1, 1},
         {{0, 1}, {0, 0}, {0, 2}}},
        {"a wall tile has walkable neighbours too",
         {"...", ".#.", "..."},
         {1, 1},
         {{1, 0}, {0, 1}, {1, 2}, {2, 1}, {0, 0}, {0, 2}, {2, 0}, {2, 2}}},
    };
    for (const NeighbourCase& c : cases) {
        SCOPED_TRACE(c.what);
        TownText t;
        t.rows = c.rows;
        ASSERT_TRUE(load(t));
        EXPECT_EQ(helper()->getWalkableTileCoord(c.tile), c.expected);
        // The path search's whole-cell form gives the same.
        TiledMapHelper::Cell cells[8];
        // Eight entries are enough, since a tile has no more neighbours than that. The call
        // returns how many it filled, and the loop below reads just those.
        const int n = helper()->walkableNeighbours(static_cast<int>(c.tile.x), static_cast<int>(c.tile.y), cells);
        Tiles asTiles;
        for (int i = 0; i < n; ++i)
            asTiles.emplace_back(static_cast<float>(cells[i].column), static_cast<float>(cells[i].row));
        EXPECT_EQ(asTiles, c.expected);
    }
}

TEST_F(TiledMapHelperTest, CellsAtTheEdgeOfTheIntRangeHaveNoNeighbours) {
    TownText t;
    t.rows = {"..", ".."};
    ASSERT_TRUE(load(t));
    TiledMapHelper::Cell out[8];
    // Adding one to the largest int or taking one from the smallest overflows, which is undefined
    // for signed numbers. Such cells must be turned away before a neighbour's coordinates are
    // worked out.
    EXPECT_EQ(helper()->walkableNeighbours(std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), out), 0);
    // The Vec2 form has the same limit one step earlier: infinity has no int value to convert to.
    EXPECT_TRUE(helper()->getWalkableTileCoord(Vec2(std::numeric_limits<float>::infinity(), 0)).empty());
}

// Areas 1 and 2 side by side, a wall, walkable ground around.
TownText crossingTown() {
    TownText t;
    // The wall row separates areas 1 and 2 from areas 3 and 4. Plain ground makes up 4 + 4 + 0 + 3
    // = 11 tiles, the number the free list is checked against.
    t.rows = {"..11..", "..22..", "######", "..33.4"};
    return t;
}

TEST_F(TiledMapHelperTest, CrossingAreasOpenAtLoadByTheirStoredFlags) {
    // Stored before the load because that is when the flags are applied. Areas 1 and 3 have no
    // stored flag and so start open.
    storeBool("is_phy_02_free", false);
    storeBool("is_phy_04_free", false);
    ASSERT_TRUE(load(crossingTown()));
    TiledMapHelper* map = helper();
    const Tiles area1{{2, 0}, {3, 0}}, area2{{2, 1}, {3, 1}}, area3{{2, 3}, {3, 3}}, area4{{5, 3}};
    // Asked for an area, getFreeList gives the tiles drawn with that number whether the area is
    // open or closed, so the closed areas 2 and 4 still list theirs.
    EXPECT_EQ(map->getFreeList("01"), area1);
    EXPECT_EQ(map->getFreeList("02"), area2);
    EXPECT_EQ(map->getFreeList("03"), area3);
    EXPECT_EQ(map->getFreeList("04"), area4);
    // Wall tiles are not collected under their value, so "10" gives an empty list and not the wall
    // row.
    EXPECT_TRUE(map->getFreeList("10").empty());
    for (const Vec2& tile : area1) EXPECT_TRUE(map->isFreeAtTileCoord(tile));
    for (const Vec2& tile : area2) EXPECT_FALSE(map->isFreeAtTileCoord(tile));
    for (const Vec2& tile : area3) EXPECT_TRUE(map->isFreeAtTileCoord(tile));
    EXPECT_FALSE(map->isFreeAtTileCoord(area4[0]));
    // The "00" list, column by column: open areas in it, closed ones not.
    const Tiles free = map->getFreeList();
    EXPECT_EQ(free.size(), 11u + 2 + 2);  // the walkable tiles and the open areas 1 and 3
    EXPECT_EQ(free.front(), Vec2(0, 0));
    // The list runs down a column before going to the next one. Tile (0, 2) is a wall, so (0, 3)
    // follows (0, 1) directly. The order matters to the random draws, which pick by index.
    EXPECT_EQ(free[1], Vec2(0, 1));
    EXPECT_EQ(free[2], Vec2(0, 3));
    EXPECT_EQ(std::count(free.begin(), free.end(), Vec2(2, 0)), 1);
    EXPECT_EQ(std::count(free.begin(), free.end(), Vec2(2, 1)), 0);
    // The Meta ids the areas are written with.
    eng::TMXLayer* meta = map->getTmxMap()->getLayer("Meta");
    // An open area's tiles carry id 1, the same as plain ground, so the layer no longer tells
    // which area they belong to. A closed area n carries n + 2: area 2 gives 4.
    EXPECT_EQ(meta->getTileGIDAt(Vec2(2, 0)), 1u);
    EXPECT_EQ(meta->getTileGIDAt(Vec2(2, 1)), 4u);
    EXPECT_TRUE(meta->isVisible());
    EXPECT_FALSE(map->getTmxMap()->getLayer("Bg")->isVisible());
    EXPECT_FALSE(map->getTmxMap()->isVisible());
}

TEST_F(TiledMapHelperTest, CrossingAreasOpenAndCloseLeavingTheFreeListAsLoaded) {
    storeBool("is_phy_02_free", false);
    ASSERT_TRUE(load(crossingTown()));
    TiledMapHelper* map = helper();
    // Copied before the areas change, to compare with the list afterwards.
    const Tiles loadedFree = map->getFreeList();
    eng::TMXLayer* meta = map->getTmxMap()->getLayer("Meta");

    map->changeAlterableMap("02", true);
    for (const Vec2& tile : map->getFreeList("02")) {
        EXPECT_TRUE(map->isFreeAtTileCoord(tile));
        EXPECT_EQ(meta->getTileGIDAt(tile), 1u);
    }
    // The opposite change on an area that was open at load: its tiles go from id 1 to id 3, and
    // both the free and the bridge query follow at once.
    map->changeAlterableMap("01", false);
    for (const Vec2& tile : map->getFreeList("01")) {
        EXPECT_FALSE(map->isFreeAtTileCoord(tile));
        EXPECT_TRUE(map->isBridgeAtTileCoord(tile));
        EXPECT_EQ(meta->getTileGIDAt(tile), 3u);
    }
    // Area 1 is closed by now yet still in this list, and area 2 is open yet missing from it. Code
    // that needs the present state has to ask isFreeAtTileCoord for the tile.
    EXPECT_EQ(map->getFreeList(), loadedFree);
    // The walk around a closed crossing: (1, 0) no longer steps onto (2, 0).
    EXPECT_EQ(map->getWalkableTileCoord(Vec2(1, 0)), (Tiles{{0, 0}, {1, 1}, {0, 1}, {2, 1}}));

    // The same n + 2 rule holds for the single tile of area 4, which gets id 6.
    map->changeAlterableMap("04", false);
    EXPECT_EQ(meta->getTileGIDAt(Vec2(5, 3)), 6u);
    // The capture starts after the valid changes, so the count of two belongs to the two calls
    // below: an unknown number and an empty one each log once and change nothing.
    eng::LogCapture log;
    map->changeAlterableMap("05", true);
    map->changeAlterableMap("", false);
    EXPECT_EQ(log.count("no crossing area"), 2u);

    // Which area a position lies in: by the tiles loaded, open or not.
    EXPECT_TRUE(map->positionInAlterableMap(map->positionForTileCoord(Vec2(3, 0)), "01"));
    EXPECT_FALSE(map->positionInAlterableMap(map->positionForTileCoord(Vec2(3, 0)), "02"));
    EXPECT_FALSE(map->positionInAlterableMap(map->positionForTileCoord(Vec2(1, 0)), "01"));
    // This position is off the map and becomes tile (-1, -1), which is in no area's list. An area
    // name that does not exist also answers false.
    EXPECT_FALSE(map->positionInAlterableMap(Vec2(-5, -5), "01"));
    EXPECT_FALSE(map->positionInAlterableMap(map->positionForTileCoord(Vec2(3, 0)), "00x"));
}

TEST_F(TiledMapHelperTest, RewritingOneTile) {
    ASSERT_TRUE(load(crossingTown()));
    TiledMapHelper* map = helper();
    eng::TMXLayer* meta = map->getTmxMap()->getLayer("Meta");
    struct Case {
        const char* value;
        uint32_t gid;  // 0: refused, the tile stays
    };
    // Two-character values with a known meaning are written as their id: "00" as 1, "10" as 2 and
    // the areas as their number plus 2. Values that are too short or not numeric leave the tile
    // alone and log.
    for (const Case& c : {Case{"00", 1}, Case{"03", 5}, Case{"10", 2}, Case{"04", 6}, Case{"0", 0}, Case{"", 0},
                          Case{"0x", 0}}) {
        SCOPED_TRACE(c.value);
        // Puts the tile back to id 1 before each value, so a refused value must leave exactly 1
        // and cannot pass on what the case before wrote. The log capture opens after this call for
        // the same reason.
        map->changeTileCoordProperty(Vec2(0, 0), "00");
        eng::LogCapture log;
        map->changeTileCoordProperty(Vec2(0, 0), c.value);
        EXPECT_EQ(meta->getTileGIDAt(Vec2(0, 0)), c.gid ? c.gid : 1u);
        EXPECT_EQ(log.contains("no tile rewritten"), c.gid == 0);
    }
    // The rewritten value shows in the wall and free queries straight away, without another load.
    map->changeTileCoordProperty(Vec2(0, 0), "10");
    EXPECT_TRUE(map->isWallAtTileCoord(Vec2(0, 0)));
    EXPECT_FALSE(map->isFreeAtTileCoord(Vec2(0, 0)));
    eng::LogCapture log;
    // The map has 6 x 4 tiles, so (9, 9) lies outside it and is refused with the same log line as
    // a bad value.
    map->changeTileCoordProperty(Vec2(9, 9), "00");
    EXPECT_TRUE(log.contains("no tile rewritten"));
}

// Event points of several types, their numbers with a gap, and nine plots.
TownText eventTown() {
    TownText t;
    t.rows = {"..........", "..........", ".........."};
    t.addEvent("tree_01", 0, 0);
    t.addEvent("tree_02", 1, 0);
    t.addEvent("tree_04", 2, 0);  // after the gap: not read
    // Names carry two-digit numbers, and the fixed "build_0" holds just up to 9. The plots take
    // columns 1 to 9 of row 1, and the last one fills the map's last column.
    for (int n = 1; n <= 9; ++n) t.addEvent("build_0" + std::to_string(n), n, 1);
    t.addEvent("car_01", 0, 2);
    // Pushed directly instead of through addEvent, because the position needs fractions to show
    // that (100.7, 50.9) is cut to (100, 50).
    t.events.push_back({"farm_01", 100.7f, 50.9f});
    // The first home point has no number in its name and the others count from _01, so index n
    // stands for "zellyMain" at 0 and "zellyMain_0n" from 1 to 3.
    t.events.push_back({"zellyMain", 30, 40});
    t.events.push_back({"zellyMain_01", 31, 41});
    t.events.push_back({"zellyMain_02", 32, 42});
    t.events.push_back({"zellyMain_03", 33, 43});
    return t;
}

std::vector<int> numbers(const std::vector<GameEventPoint>& points) {
    // Keeps the points' order, so comparing the numbers also checks the order of the list.
    std::vector<int> n;
    for (const GameEventPoint& p : points) n.push_back(p.number);
    return n;
}

TEST_F(TiledMapHelperTest, EventPointsByTypeUpToTheFirstMissingNumber) {
    const TownText town = eventTown();
    ASSERT_TRUE(load(town));
    TiledMapHelper* map = helper();
    const std::vector<GameEventPoint> trees = map->getGameEventPointList("tree");
    // Reading stops at the missing tree_03, so tree_04 is left out though the map has it. The
    // assertion ends the case on a wrong size, before the elements are read below.
    ASSERT_EQ(numbers(trees), (std::vector<int>{1, 2}));
    EXPECT_EQ(trees[0].position, town.centre(0, 0));
    EXPECT_EQ(trees[1].position, town.centre(1, 0));
    const std::vector<GameEventPoint> farms = map->getGameEventPointList("farm");
    ASSERT_EQ(farms.size(), 1u);
    EXPECT_EQ(farms[0].position, Vec2(100, 50));  // truncated
    EXPECT_EQ(numbers(map->getGameEventPointList("car")), (std::vector<int>{1}));
    EXPECT_TRUE(map->getGameEventPointList("wharf").empty());
    EXPECT_TRUE(map->getGameEventPointList("null").empty());
    EXPECT_TRUE(map->getGameEventPointList("boat").empty());
    // Nothing stored yet: every plot offers its point.
    EXPECT_EQ(numbers(map->getGameEventPointList("build")), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    EXPECT_EQ(map->getObjectPoint("car_01"), town.centre(0, 2));
    // A missing object answers (0, 0), the same as an object placed at the origin would, so the
    // result alone does not tell the two apart.
    EXPECT_EQ(map->getObjectPoint("car_02"), Vec2(0, 0));
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(map->getZellyHomePoint(n), Vec2(static_cast<float>(30 + n), static_cast<float>(40 + n)));
    // Indexes past either end answer (0, 0) as well and do not build a name from the number.
    EXPECT_EQ(map->getZellyHomePoint(4), Vec2(0, 0));
    EXPECT_EQ(map->getZellyHomePoint(-1), Vec2(0, 0));
}

// Plot n is entry n - 1 of the stored building list: the first and the last
// plots read their own entries (plot 9 is the list's last entry, not past it).
TEST_F(TiledMapHelperTest, BuildPointsOnlyWhereAPlotHoldsABuilding) {
    struct Case {
        const char* stored;
        std::vector<int> plots;
    };
    // Any entry other than zero counts as a building, whatever its number: in "0,5,0,3,..." the
    // entries at index 1 and 3 are set, which gives plots 2 and 4.
    const Case cases[] = {
        {"0,0,0,0,0,0,0,0,7", {9}},
        {"1,0,0,0,0,0,0,0,0", {1}},
        {"0,5,0,3,0,0,0,0,0", {2, 4}},
        {"0,0,0,0,0,0,0,0,0", {}},
        {"2", {1}},                     // a plot past the end of a short list holds nothing
        {"", {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // an empty list: every plot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Has to come before the load, which makes the "build" points from the stored text.
        storeText(GameManager::kBuildKey, c.stored);
        ASSERT_TRUE(load(eventTown()));
        EXPECT_EQ(numbers(helper()->getGameEventPointList("build")), c.plots);
    }
    // A new day rebuilds the "build" points from what is stored now; the rest stay.
    storeText(GameManager::kBuildKey, "0,0,4,0,0,0,0,0,0");
    // The map is not loaded again: entry 2 of the new text is 4, so plot 3 alone remains.
    helper()->resetBuidingList();
    EXPECT_EQ(numbers(helper()->getGameEventPointList("build")), (std::vector<int>{3}));
    EXPECT_EQ(numbers(helper()->getGameEventPointList("tree")), (std::vector<int>{1, 2}));
}

TEST_F(TiledMapHelperTest, TheGameProgressReadsTheHelperThroughTheWorldSeam) {
    ASSERT_TRUE(load(eventTown()));
    // Holding the helper by its base type makes the calls below go through the interface, so they
    // show that the helper answers there as it does directly.
    TownTileMap& seam = *helper();
    EXPECT_EQ(numbers(seam.getGameEventPointList("tree")), (std::vector<int>{1, 2}));
    storeText(GameManager::kBuildKey, "0,0,0,0,0,0,0,0,1");
    seam.resetBuidingList();
    EXPECT_EQ(numbers(seam.getGameEventPointList("build")), (std::vector<int>{9}));
    // This town has no patrol points, so (0, 0) here means that nothing was found.
    EXPECT_EQ(seam.getTiledNearPatrolPoint(Vec2(10, 10)), Vec2(0, 0));
}

// A map of 40 columns for patrol distances.
TownText patrolTown() {
    TownText t;
    // Forty columns leave room for a point more than 31 columns from all others, which the search
    // limit of squared distance 1000 needs: 31 * 31 = 961 is under it and 32 * 32 = 1024 is over.
    t.rows.assign(4, std::string(40, '.'));
    return t;
}

TEST_F(TiledMapHelperTest, PatrolGraphLinksPointsWithinSquaredDistance39) {
    TownText t = patrolTown();
    t.addPatrol("p01", 0, 0);
    // p02 is missing: the numbering may have gaps.
    t.addPatrol("p03", 6, 1);   // 36 + 1 = 37 from p01: linked
    t.addPatrol("p04", 6, 2);   // 36 + 4 = 40 from p01: not linked; 1 from p03
    t.addPatrol("p05", 6, 2);   // p04's tile again: only p04 is a key
    t.addPatrol("p07", 12, 3);  // 36 + 1 = 37 from p04
    t.addPatrol("p41", 1, 1);   // past the last number: not read
    ASSERT_TRUE(load(t));
    TiledMapHelper* map = helper();
    EXPECT_EQ(map->getPatrolPoint("p03"), Vec2(6, 1));
    // A missing patrol point answers a place far off the map, unlike a missing object, which
    // answers (0, 0).
    EXPECT_EQ(map->getPatrolPoint("p02"), Vec2(-100, -100));
    const TiledMapHelper::PatrolGraph& g = map->getPatrolGraph();
    Tiles keys;
    for (const auto& [tile, next] : g) keys.push_back(tile);
    EXPECT_EQ(keys, (Tiles{{0, 0}, {6, 1}, {6, 2}, {12, 3}}));  // by column, then row
    EXPECT_EQ(g.at(Vec2(0, 0)), (Tiles{{6, 1}}));
    // Two points on one tile are two neighbours: p04 and p05 both put (6, 2) in this list, which
    // makes that tile twice as likely in a draw. p07 is left out at 36 + 4 = 40.
    EXPECT_EQ(g.at(Vec2(6, 1)), (Tiles{{0, 0}, {6, 2}, {6, 2}}));
    // The neighbours of p04 are the other points by number (p05 shares its tile).
    EXPECT_EQ(g.at(Vec2(6, 2)), (Tiles{{6, 1}, {6, 2}, {12, 3}}));
    EXPECT_EQ(g.at(Vec2(12, 3)), (Tiles{{6, 2}, {6, 2}}));
}

// Squared distances 38 and 39 are no sum of two squares: between whole tiles
// the limit shows as 37 linked and 40 not, in every direction.
TEST_F(TiledMapHelperTest, PatrolLinksAtTheDistanceLimitInEveryDirection) {
    struct Case {
        int dx, dy;
        bool linked;
    };
    // The cases give 37, 37, 40, 40, 37, 40, 34, 36 and 49, with negative steps included because
    // squaring must drop the sign.
    for (const Case& c : {Case{6, 1, true}, Case{1, 6, true}, Case{6, 2, false}, Case{2, 6, false}, Case{-6, 1, true},
                          Case{-6, -2, false}, Case{5, 3, true}, Case{0, 6, true}, Case{0, 7, false}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        TownText t;
        t.rows.assign(16, std::string(16, '.'));
        t.addPatrol("p01", 8, 8);
        // Starting from (8, 8) keeps both points inside the 16 x 16 map: the steps reach from 2 to
        // 15.
        t.addPatrol("p02", 8 + c.dx, 8 + c.dy);
        ASSERT_TRUE(load(t));
        EXPECT_EQ(helper()->hasNearPatrolPoint(Vec2(8, 8)), c.linked);
        // at() throws for a missing key, so this also shows that a point without neighbours keeps
        // an entry in the graph, with an empty list.
        EXPECT_EQ(helper()->getPatrolGraph().at(Vec2(8, 8)).size(), c.linked ? 1u : 0u);
    }
}

TEST_F(TiledMapHelperTest, RandomPatrolDrawsFollowTheSeededGenerator) {
    TownText t = patrolTown();
    t.addPatrol("p01", 5, 0);
    t.addPatrol("p02", 0, 1);
    t.addPatrol("p03", 2, 2);
    t.addPatrol("p04", 3, 0);
    ASSERT_TRUE(load(t));
    TiledMapHelper* map = helper();
    // The keys are ordered by column and then row, not by the points' numbers, so index 0 is p02
    // on (0, 1) and p01 comes last.
    const Tiles keys{{0, 1}, {2, 2}, {3, 0}, {5, 0}};
    for (unsigned seed : {1u, 7u, 12345u}) {
        std::srand(seed);
        // Works out the index with the same single draw the helper is expected to make. The
        // generator is seeded again afterwards because this draw has used up the first number.
        const int k = std::rand() % 4;
        std::srand(seed);
        EXPECT_EQ(map->getRandomPatrolPoint(), keys[static_cast<size_t>(k)]);
    }
    // The shuffle of the neighbour list stays in the graph.
    Tiles expected = map->getPatrolGraph().at(Vec2(2, 2));
    // From (2, 2) the squared distances are 13 to p01, 5 to p02 and 5 to p04, so all three other
    // points are neighbours.
    ASSERT_EQ(expected.size(), 3u);
    std::srand(99);
    // Repeats the expected shuffle step by step: entry 1 swaps with one of the first two, then
    // entry 2 with one of the first three, which takes two draws. A shuffle that draws in another
    // order or number gives a different front entry for the same seed.
    for (size_t i = 1; i < expected.size(); ++i) std::swap(expected[i], expected[static_cast<size_t>(std::rand()) % (i + 1)]);
    std::srand(99);
    EXPECT_EQ(map->getNearPatrolPoint(Vec2(2, 2)), expected.front());
    EXPECT_EQ(map->getPatrolGraph().at(Vec2(2, 2)), expected);
}

TEST_F(TiledMapHelperTest, PatrolDrawsNeverLoopOrReadAMissingNeighbourList) {
    TownText t = patrolTown();
    t.addPatrol("p01", 0, 0);
    t.addPatrol("p02", 3, 0);   // a dead end: its only neighbour is p01
    t.addPatrol("p03", 0, 3);
    t.addPatrol("p04", 30, 3);  // alone
    ASSERT_TRUE(load(t));
    TiledMapHelper* map = helper();
    // From (3, 0), p01 is at 9 and p03 at 9 + 9 = 18, both under the limit, while p04 is at least
    // 27 columns from each of the others.
    ASSERT_EQ(map->getPatrolGraph().at(Vec2(3, 0)), (Tiles{{0, 0}, {0, 3}}));

    // Not a patrol point, or one without neighbours: the tile itself, logged.
    for (const Vec2& tile : {Vec2(7, 2), Vec2(30, 3)}) {
        // A fresh capture for each tile, so the line must be logged for both: (7, 2) has no entry
        // in the graph, and (30, 3) has one with an empty list.
        eng::LogCapture log;
        EXPECT_FALSE(map->hasNearPatrolPoint(tile));
        EXPECT_EQ(map->getNearPatrolPoint(tile), tile);
        EXPECT_TRUE(log.contains("not a patrol point with neighbours"));
        EXPECT_EQ(map->drawNextPatrolPoint(tile, Vec2(1, 1)), tile);
    }
    // The redraw ends with a neighbour other than the last point ...
    for (int i = 0; i < 50; ++i) EXPECT_EQ(map->drawNextPatrolPoint(Vec2(3, 0), Vec2(0, 0)), Vec2(0, 3));
    // ... and at a dead end (the only neighbour is the last point) at once.
    TownText deadEnd = patrolTown();
    deadEnd.addPatrol("p01", 0, 0);
    deadEnd.addPatrol("p02", 4, 0);
    ASSERT_TRUE(load(deadEnd));
    // Drawing until the result differs from the last point would never end here, since (0, 0) is
    // all there is to draw. The walker is sent back instead.
    EXPECT_EQ(helper()->drawNextPatrolPoint(Vec2(4, 0), Vec2(0, 0)), Vec2(0, 0));
    EXPECT_EQ(helper()->drawNextPatrolPoint(Vec2(0, 0), Vec2(0, 0)), Vec2(4, 0));
}

TEST_F(TiledMapHelperTest, NearestPatrolPointUnderSquaredDistance1000) {
    TownText t = patrolTown();
    t.addPatrol("p01", 0, 0);
    t.addPatrol("p02", 4, 2);
    t.addPatrol("p03", 2, 0);
    ASSERT_TRUE(load(t));
    TiledMapHelper* map = helper();
    struct Case {
        Vec2 tile;  // where the position lies
        bool found;
        Vec2 nearest;
    };
    // The limit is on the squared distance and a tie goes to the earlier key. For tile (3, 1), p02
    // and p03 are both at 1 + 1 = 2, and (2, 0) sorts before (4, 2).
    const Case cases[] = {
        {{1, 0}, true, {0, 0}},     // p01 and p03 both at 1: the first in key order
        {{3, 1}, true, {2, 0}},     // 2 to p03 and to p02: p03 comes first by column
        {{4, 3}, true, {4, 2}},
        {{0, 0}, true, {0, 0}},     // a patrol point on tile (0, 0): found, and it reads (0, 0)
        {{35, 3}, true, {4, 2}},    // 31 * 31 + 1 = 962
        {{36, 2}, false, {0, 0}},   // 32 * 32 = 1024 to the nearest
        {{-1, -1}, true, {0, 0}},   // off the map, still measured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tile " << c.tile.x << "," << c.tile.y);
        // A map position on that tile (columns past the map are measured alike).
        const Vec2 position = c.tile.x < 0 ? Vec2(-10, 500) : t.centre(static_cast<int>(c.tile.x), static_cast<int>(c.tile.y));
        // This form answers (0, 0) when nothing is near, which is also the true answer for p01's
        // tile. The bool of the find form below separates the two.
        EXPECT_EQ(map->getTiledNearPatrolPoint(position), c.nearest);
        // A start value that no case expects, to show that a failed search leaves the caller's
        // variable untouched.
        Vec2 found(-7, -7);
        EXPECT_EQ(map->findTiledNearPatrolPoint(position, &found), c.found);
        EXPECT_EQ(found, c.found ? c.nearest : Vec2(-7, -7));
    }
}

TEST_F(TiledMapHelperTest, RandomFreeTilesFromTheLoadedList) {
    TownText t;
    t.rows = {".#", "#."};
    ASSERT_TRUE(load(t));
    TiledMapHelper* map = helper();
    for (unsigned seed : {3u, 4u}) {
        std::srand(seed);
        // The free list is (0, 0), (1, 1) in column order, so an even first draw picks the first
        // and an odd one the second.
        const Vec2 expected = std::rand() % 2 == 0 ? Vec2(0, 0) : Vec2(1, 1);
        std::srand(seed);
        const Vec2 tile = map->getRandomFreeTiled();
        EXPECT_EQ(tile, expected);
        std::srand(seed);
        // Seeded the same way, the position form must land on the centre of the same tile, so it
        // makes one tile draw and converts the result.
        EXPECT_EQ(map->getRandomFreePositon(), map->positionForTileCoord(expected));
    }
    TownText walls;
    walls.rows = {"##"};
    ASSERT_TRUE(load(walls));
    // Nothing is walkable, and taking a remainder by zero would be undefined, so the draw answers
    // (0, 0). That tile is a wall here: the result does not promise walkable ground.
    EXPECT_EQ(helper()->getRandomFreeTiled(), Vec2(0, 0));
}

TEST_F(TiledMapHelperTest, BadMapsLeaveTheHelperEmptyWithALogLine) {
    TownText noMeta;
    noMeta.rows = {".."};
    noMeta.withMeta = false;
    TownText noGroups;
    noGroups.rows = {".."};
    noGroups.withEventGroup = noGroups.withPatrolGroup = false;
    {
        eng::LogCapture log;
        EXPECT_FALSE(helper()->initTmxData(maps().path() + "missing.tmx"));
        EXPECT_TRUE(log.contains("cannot read the tile map"));
        EXPECT_FALSE(helper()->isLoaded());
    }
    // A good map goes in first, so that the failing load after it can show that nothing of the old
    // map stays behind.
    ASSERT_TRUE(load(eventTown()));
    {
        eng::LogCapture log;
        EXPECT_FALSE(load(noMeta));
        EXPECT_TRUE(log.contains("has no layer Meta"));
        // The earlier map is let go: nothing of it answers.
        EXPECT_EQ(helper()->getTmxMap(), nullptr);
        EXPECT_TRUE(helper()->getGameEventPointList("tree").empty());
    }
    {
        eng::LogCapture log;
        // The Meta layer is required, but the two object groups are not: without them the load
        // succeeds with a log line for each, and the points and the patrol graph stay empty while
        // the ground works.
        EXPECT_TRUE(load(noGroups));
        EXPECT_TRUE(log.contains("no object group GameEventPoint"));
        EXPECT_TRUE(log.contains("no object group PatrolPoint"));
        EXPECT_EQ(helper()->getZellyHomePoint(0), Vec2(0, 0));
        EXPECT_EQ(helper()->getPatrolPoint("p01"), Vec2(-100, -100));
        EXPECT_TRUE(helper()->getPatrolGraph().empty());
        EXPECT_TRUE(helper()->isFreeAtTileCoord(Vec2(1, 0)));
    }
    {
        // The stream is a temporary that closes at the end of this statement, so the cut-off text
        // is on disk before the helper reads it.
        std::ofstream(maps().path() + "broken.tmx") << "<map width=\"2\"";
        eng::LogCapture log;
        EXPECT_FALSE(helper()->initTmxData(maps().path() + "broken.tmx"));
        EXPECT_TRUE(log.contains("cannot read the tile map"));
        EXPECT_FALSE(helper()->initTmxMap(nullptr));
    }
}

TEST_F(TiledMapHelperTest, AnEmptyHelperAnswersAsAMapWithoutTiles) {
    // No map is loaded in this case. The queries must give their "nothing there" answers without
    // dividing by a tile size or drawing from an empty list.
    TiledMapHelper* map = helper();
    EXPECT_FALSE(map->isLoaded());
    EXPECT_EQ(map->getMapSize().width, 0);
    EXPECT_EQ(map->tileCoordForPosition(Vec2(10, 10)), Vec2(-1, -1));
    EXPECT_FALSE(map->isValidTileCoord(Vec2(0, 0)));
    EXPECT_FALSE(map->isFreeAtTileCoord(Vec2(0, 0)));
    EXPECT_TRUE(map->getWalkableTileCoord(Vec2(0, 0)).empty());
    EXPECT_TRUE(map->getFreeList().empty());
    EXPECT_EQ(map->getRandomFreeTiled(), Vec2(0, 0));
    EXPECT_EQ(map->getRandomPatrolPoint(), Vec2(0, 0));
    EXPECT_EQ(map->getTiledNearPatrolPoint(Vec2(10, 10)), Vec2(0, 0));
    EXPECT_EQ(map->getObjectPoint("zellyMain"), Vec2(0, 0));
    EXPECT_EQ(map->getPatrolPoint("p01"), Vec2(-100, -100));
    // The changing calls must also be harmless without a map: there is nothing to rebuild and no
    // area to open.
    map->resetBuidingList();
    EXPECT_TRUE(map->getGameEventPointList("build").empty());
    map->changeAlterableMap("01", true);
    EXPECT_FALSE(map->positionInAlterableMap(Vec2(0, 0), "01"));
}

TEST_F(TiledMapHelperTest, OneInstanceUntilTheProcessReset) {
    TiledMapHelper* map = TiledMapHelper::getInstance();
    EXPECT_EQ(TiledMapHelper::getInstance(), map);
    ASSERT_TRUE(load(eventTown()));
    // The reset works through registered names, so the helper's name must be among them for its
    // instance to be dropped with the rest.
    const std::vector<std::string> names = eng::processResetNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "world.tiledMapHelper"), names.end());
    // After this `map` may point to a destroyed object and is not used again; the checks below
    // fetch the instance anew.
    eng::resetProcessState();
    testsupport::registerLibraries();
    // A new, empty instance (it may reuse the address).
    EXPECT_FALSE(TiledMapHelper::getInstance()->isLoaded());
    TiledMapHelper::destroy();
    TiledMapHelper::destroy();  // twice is harmless
    EXPECT_FALSE(TiledMapHelper::getInstance()->isLoaded());
    // A fresh instance can be initialised without a map, and that counts as success even though
    // isLoaded stays false until one is read.
    EXPECT_TRUE(TiledMapHelper::getInstance()->init());
}

TEST_F(TiledMapHelperTest, RealSampleMapsWithoutTheTownsLayersAreRefused) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = testsupport::realdata("tmx/");
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
    for (const char* name : {"csvmap.tmx", "ortho-tile-property.tmx", "orthogonal-test1.tmx", "sewers.tmx"}) {
        SCOPED_TRACE(name);
        eng::LogCapture log;
        EXPECT_FALSE(helper()->initTmxData(dir + name));
        // Either reason will do, since what counts is that a map without the expected layer is
        // refused and leaves the helper empty.
        EXPECT_TRUE(log.contains("has no layer Meta") || log.contains("cannot read"));
        EXPECT_FALSE(helper()->isLoaded());
    }
}

// --- the pack's town map ----------------------------------------------------------------------

class PackTownMapTest : public worldtest::WorldTest {
protected:
    void SetUp() override {
        // The base fixture has to be ready before the town is loaded. If the load fails, the fatal
        // assertion in SetUp keeps the case's body from running on an empty helper.
        WorldTest::SetUp();
        ASSERT_TRUE(loadPackTown());
    }
};

TEST_F(PackTownMapTest, TheTownsGroundAndPoints) {
    TiledMapHelper* map = helper();
    EXPECT_EQ(map->getColumns(), 40);
    EXPECT_EQ(map->getRows(), 24);
    // Tiles of 64 x 64 points: 40 * 64 = 2560 and 24 * 64 = 1536.
    EXPECT_EQ(map->getMapSize().width, 2560);
    EXPECT_EQ(map->getMapSize().height, 1536);
    // Every area has tiles, and with no stored flag every one is open.
    size_t areaTiles = 0;
    for (const char* area : {"01", "02", "03", "04"}) {
        const Tiles tiles = map->getFreeList(area);
        EXPECT_FALSE(tiles.empty()) << area;
        for (const Vec2& tile : tiles) EXPECT_TRUE(map->isFreeAtTileCoord(tile));
        areaTiles += tiles.size();
    }
    size_t walkable = 0;
    for (int c = 0; c < map->getColumns(); ++c)
        for (int r = 0; r < map->getRows(); ++r)
            walkable += map->isFreeAtTileCoord(Vec2(static_cast<float>(c), static_cast<float>(r)));
    // The two agree because all areas opened at load and none has changed since; after a change
    // the list would keep its loaded tiles while the count followed the ground.
    EXPECT_EQ(map->getFreeList().size(), walkable);
    EXPECT_GT(walkable, areaTiles);
    for (const std::string& type : TiledMapHelper::eventPointTypes()) {
        const std::vector<GameEventPoint> points = map->getGameEventPointList(type);
        EXPECT_FALSE(points.empty()) << type;
        for (const GameEventPoint& p : points)
            EXPECT_TRUE(map->isFreeAtTileCoord(map->tileCoordForPosition(p.position))) << type << " " << p.number;
    }
    // No building list is stored, so all nine plots offer their point.
    EXPECT_EQ(map->getGameEventPointList("build").size(), 9u);
    for (int n = 0; n < 4; ++n) EXPECT_NE(map->getZellyHomePoint(n), Vec2(0, 0)) << n;
    // Every patrol point has a way on that is not its last one.
    ASSERT_GE(map->getPatrolGraph().size(), 10u);
    for (const auto& [tile, next] : map->getPatrolGraph()) {
        EXPECT_TRUE(map->isFreeAtTileCoord(tile));
        EXPECT_GE(next.size(), 2u);
        Vec2 found;
        // A patrol point's own tile is at distance 0, so the search from its centre must return
        // that very tile.
        ASSERT_TRUE(map->findTiledNearPatrolPoint(map->positionForTileCoord(tile), &found));
        EXPECT_EQ(found, tile);
    }
}

TEST_F(PackTownMapTest, ClosedCrossingsAtLoadAreNotWalkable) {
    storeBool("is_phy_01_free", false);
    storeBool("is_phy_03_free", false);
    // SetUp has already loaded the town with all areas open. The flags stored above take effect at
    // a load, so the map is read a second time.
    ASSERT_TRUE(loadPackTown());
    TiledMapHelper* map = helper();
    for (const char* area : {"01", "03"})
        for (const Vec2& tile : map->getFreeList(area)) EXPECT_TRUE(map->isPropertyAtTileCoord(area, tile)) << area;
    for (const char* area : {"02", "04"})
        for (const Vec2& tile : map->getFreeList(area)) EXPECT_TRUE(map->isFreeAtTileCoord(tile)) << area;
}

} // namespace
