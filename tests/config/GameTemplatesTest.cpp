/*
 * Pins the contents of the three number-keyed tables: building types, star limits and game control
 * rows. Each test walks the ids from "1" upward, compares the columns with a literal copy of the
 * data, and leaves a changed value to be altered in both places. The last test tries near misses
 * of valid keys and then checks the table sizes, so that a failed lookup is shown to add nothing.
 */
#include "support/ConfigFixture.h"

namespace {

class GameTemplatesTest : public ConfigFixture {};

TEST_F(GameTemplatesTest, BuildingTypes) {
    struct Case { const char* id; int price; int recovery; const char* name; };
    // Listed in id order, but each case carries its own id, so the order has no effect on the
    // lookup.
    const Case rows[] = {
        {"1", 6, 2, "house"},          {"2", 10, 3, "zup"},        {"3", 12, 3, "icecream_house"},
        {"4", 16, 4, "flower_house"},  {"5", 18, 4, "barbershop"}, {"6", 23, 6, "school"},
        {"7", 25, 6, "supermarket"},   {"8", 30, 7, "shopping_mall"}, {"9", 32, 7, "tv_station"},
    };
    for (const Case& c : rows) {
        const BuildTemplate* row = BuildTemplate::getRow(c.id);
        // Asserted rather than expected, since the lines below read through the pointer.
        ASSERT_NE(row, nullptr) << c.id;
        EXPECT_EQ(row->id, c.id);
        EXPECT_EQ(row->price, c.price) << c.id;
        EXPECT_EQ(row->recoveryPrice, c.recovery) << c.id;
        EXPECT_EQ(row->name, c.name) << c.id;
    }
    EXPECT_EQ(ConfigDataTemplate<BuildTemplate>::mapdata.size(), 9u);
}

TEST_F(GameTemplatesTest, StarLimits) {
    // Each pair is the three-star limit, then the two-star limit; the first is the smaller in
    // every pair. The row for id n is at index n - 1, so id 5 has {3, 5}.
    const int limits[19][2] = {{40, 50}, {60, 70}, {48, 58}, {50, 60}, {3, 5},   {30, 40}, {12, 17},
                               {26, 35}, {35, 45}, {15, 20}, {30, 40}, {50, 60}, {50, 60}, {20, 30},
                               {50, 60}, {35, 45}, {35, 45}, {4, 6},   {7, 11}};
    for (int n = 1; n <= 19; ++n) {
        const FinishTemplate* row = FinishTemplate::getRow(std::to_string(n));
        ASSERT_NE(row, nullptr) << n;
        EXPECT_EQ(row->threeStarSeconds, limits[n - 1][0]) << n;
        EXPECT_EQ(row->twoStarSeconds, limits[n - 1][1]) << n;
    }
    EXPECT_EQ(ConfigDataTemplate<FinishTemplate>::mapdata.size(), 19u);
}

TEST_F(GameTemplatesTest, GameControlRows) {
    struct Case { int addCd; int currentCd; const char* models; const char* point; int job; };
    // Position stands for the id: rows[0] belongs to "1" and rows[18] to "19". Inserting a case in
    // the middle would shift the expected values of those after it.
    const Case rows[19] = {
        {2, 0, "2,4,5,6,7", "tree", 1},      {2, 1, "1,2,3,4,5,6,7", "build", 1}, {2, 2, "1,2,3,4,5,6,7", "build", 1},
        {2, 0, "1,2,3,4,5,6,7", "build", 2}, {2, 0, "1,2,3,4,5,6,7", "build", 2}, {3, 0, "1,2,3,6", "null", 3},
        {4, 1, "1,2,3,6", "null", 3},        {3, 2, "1,2,3,6", "null", 3},        {4, 3, "4,5,7", "null", 3},
        {3, 4, "4,5,7", "null", 3},          {3, 4, "4,5,7", "null", 3},          {2, 0, "1,2,3,4,5,6,7", "farm", 4},
        {2, 0, "1,2,3,4,5,6,7", "farm", 4},  {2, 0, "1,3,7", "car", 5},           {2, 0, "1,3,7", "car", 5},
        {2, 0, "2,4,5,6", "car", 5},         {2, 0, "2,4,5,6", "car", 5},         {2, 0, "1,2,3,4,5,6,7", "wharf", 6},
        {3, 0, "1,2,3,4,5,6,7", "wharf", 6},
    };
    // Gathered in id order and compared as one list after the loop, so a failure prints the whole
    // column at once.
    std::vector<int> cooldowns;
    for (int n = 1; n <= 19; ++n) {
        const GameControlTemplate* row = GameControlTemplate::getRow(std::to_string(n));
        ASSERT_NE(row, nullptr) << n;
        const Case& c = rows[n - 1];
        EXPECT_EQ(row->addCd, c.addCd) << n;
        EXPECT_EQ(row->modelList, c.models) << n;
        EXPECT_EQ(row->eventPointType, c.point) << n;
        EXPECT_EQ(row->jobId, c.job) << n;
        cooldowns.push_back(row->currentCd);
    }
    EXPECT_EQ(cooldowns, (std::vector<int>{0, 1, 2, 0, 0, 0, 1, 2, 3, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(GameTemplatesTest, KeysAreDecimalNumbersWithoutLeadingZeros) {
    // Keys are compared as text and not parsed: "01" and " 1" would both read as the number 1, yet
    // neither finds row "1". "10" is the first number past the nine buildings.
    for (const char* key : {"10", "0", "01", "", " 1", "1 ", "-1"}) EXPECT_EQ(BuildTemplate::getRow(key), nullptr) << key;
    // "20" is the first number past the nineteen rows of these two tables.
    for (const char* key : {"20", "0", "01"}) {
        EXPECT_EQ(FinishTemplate::getRow(key), nullptr) << key;
        EXPECT_EQ(GameControlTemplate::getRow(key), nullptr) << key;
    }
    EXPECT_EQ(ConfigDataTemplate<BuildTemplate>::mapdata.size(), 9u);
    EXPECT_EQ(ConfigDataTemplate<FinishTemplate>::mapdata.size(), 19u);
    EXPECT_EQ(ConfigDataTemplate<GameControlTemplate>::mapdata.size(), 19u);
}

}  // namespace
