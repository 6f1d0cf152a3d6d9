// The sounds each scene preloads while it is built and the music it plays, by
// game number.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/Common.h"
#include "core/PBase.h"

namespace {

using SceneSoundsTest = CoreFixture;
using Keys = std::set<std::string>;

// Every key of the sound table in a group (or the key itself and its sub-keys).
Keys groupKeys(const std::string& group) {
    // The set drops duplicates and sorts the keys, which the comparisons below rely on. When Lis
    // gives no rows the result is empty, so a mistyped group simply adds nothing to an expected
    // list.
    Keys keys;
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis(group)) keys.insert(row->key);
    return keys;
}

// Asks the table for each group and action pair, such as "Vampire:thank", so the key itself and
// its sub-keys both count. Two actions make 14 lookups over the seven groups.
Keys npcKeys(std::initializer_list<const char*> actions) {
    Keys keys;
    for (const char* group : {"Vampire", "Dragon", "Zombie", "Primitive", "Boy", "Wolf", "Alien"})
        for (const char* action : actions) keys.merge(groupKeys(std::string(group) + ":" + action));
    return keys;
}

// Everything is released before the preload, because recordKeys() lists whatever the controller
// holds and keys from an earlier number would otherwise be counted here. The cast lets the tests
// pass numbers that belong to no scene, such as 23 or -4.
Keys preloadedBy(int number) {
    Common::sound().releaseAll();
    PBase::preloadEffectFor(static_cast<GameNumber>(number));
    // Held in a local so that begin and end come from the same vector. Turning it into a set makes
    // the order of preloading irrelevant to the tests.
    const std::vector<std::string> keys = Common::sound().recordKeys();
    return Keys(keys.begin(), keys.end());
}

// Union of two key sets. The left side is taken by value, so the operand stays unchanged, and a
// key present on both sides counts once, which lets the lists below overlap freely.
Keys operator+(Keys a, const Keys& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// What building each scene preloads: the button sound and its own list, nothing else.
TEST_F(SceneSoundsTest, EachSceneNumberPreloadsItsOwnList) {
    // Added to every expected set, so the numbers with an empty list must still preload exactly
    // this one key.
    const Keys button = {"Common:button"};
    struct Case {
        int number;
        Keys keys;
    };
    // A groupKeys() entry follows the sound table as rows are added, while keys spelled out one by
    // one stay fixed: number 7 takes only "P052:sfx_02" of its group. Lists joined with + need
    // Keys spelled out, since a bare brace list cannot be an operand.
    const std::vector<Case> cases = {
        {1, groupKeys("P011") + Keys{"Zelly:tone", "Common:sfx_04", "Common:sfx_02", "Effect:return", "P082:sfx_01"}},
        {2, groupKeys("P021") + Keys{"Common:sfx_02", "Zelly:tone", "P082:sfx_01", "P011:sfx_02"} +
                npcKeys({"thank", "fire", "unhappy"})},
        {3, groupKeys("P022") + Keys{"Common:sfx_02", "Zelly:tone", "P082:sfx_01", "P011:sfx_02"}},
        {4, groupKeys("P031") + Keys{"Zelly:stop", "Effect:zelly_footstep_run", "Zelly:sprint", "Zelly:suit02"}},
        {5, {"Effect:zelly_footstep_walk", "Effect:zelly_footstep_run", "Zelly:where", "P041:sfx_01", "P031:sfx_07"}},
        {6, Keys{"P051:sfx_01", "P051:sfx_02", "P051:sfx_03", "P051:sfx_04", "Zelly:tone", "P082:sfx_01",
                 "Common:sfx_04", "Effect:return", "Common:sfx_02"} + npcKeys({"thank"})},
        {7, Keys{"P052:sfx_02", "Effect:return", "P051:sfx_03", "Zelly:tone", "P082:sfx_01", "Common:sfx_04",
                 "Common:sfx_02"} + npcKeys({"thank", "sign"})},
        {8, Keys{"P053:sfx_01", "P053:sfx_02", "P053:sfx_03", "P053:sfx_04", "P053:sfx_05", "P053:sfx_06",
                 "P082:sfx_01", "Common:sfx_02", "Zelly:tone", "P051:sfx_03", "Common:sfx_04", "Effect:return"} +
                npcKeys({"thank", "sign"})},
        {9, Keys{"P061:sfx_01", "P061:sfx_02", "P061:sfx_04", "Zelly:tone", "P082:sfx_01", "Common:sfx_04",
                 "Effect:return", "Common:sfx_02"} + npcKeys({"thank"})},
        {10, Keys{"P062:sfx_02", "Effect:return", "P051:sfx_03", "Zelly:tone", "P082:sfx_01", "Common:sfx_04",
                  "Common:sfx_02"} + npcKeys({"thank", "sign"})},
        {11, Keys{"P063:sfx_01", "P063:sfx_02", "P063:sfx_03", "P063:sfx_04", "P063:sfx_05", "Common:sfx_02",
                  "Zelly:tone", "P082:sfx_01", "Common:sfx_04", "Effect:return"} + npcKeys({"thank", "sign"})},
        {12, groupKeys("P071") + Keys{"Common:sfx_02", "P082:sfx_09", "Zelly:tone"}},
        {13, {"P072:sfx_01", "P072:sfx_02", "P072:sfx_06", "Common:sfx_02", "Zelly:tone", "Effect:correct01"}},
        {14, groupKeys("P081") + Keys{"P082:sfx_01", "P053:sfx_06"}},
        {15, groupKeys("P082") + Keys{"Common:sfx_02", "Effect:correct01"}},
        {16, groupKeys("P091")},
        {17, groupKeys("P092") + Keys{"Zelly:tone", "Effect:correct01"}},
        {18, groupKeys("P101") + Keys{"Zelly:happy"}},
        {19, {"P101:sfx_03", "Zelly:tone", "P101:sfx_05", "Effect:step01", "P102:sfx_01", "Zelly:game_19"}},
        {20, groupKeys("AI") + groupKeys("Building") + groupKeys("Zelly") + groupKeys("Common") + groupKeys("P000") +
                 groupKeys("Vampire") + groupKeys("Boy") + groupKeys("Wolf") + groupKeys("Primitive") +
                 groupKeys("Zombie") + groupKeys("Dragon") + groupKeys("Alien") +
                 Keys{"Effect:zelly_footstep_run", "Effect:zelly_footstep_walk", "Effect:end02", "Effect:marlix",
                      "P001:sfx_01", "P001:sfx_04", "P008:sfx_01", "P008:sfx_02", "P008:sfx_03"}},
        {21, {"P001:sfx_04", "P001:sfx_01", "Zelly:change"}},
        {22, groupKeys("Common") + groupKeys("Intro") + Keys{"Zelly:intro"}},
        {0, {}},
        {23, {}},
        {-4, {}},
    };
    // Comparing whole sets fails on a missing key and on an extra one. EXPECT lets the remaining
    // numbers run after a failure.
    for (const Case& c : cases) EXPECT_EQ(preloadedBy(c.number), button + c.keys) << c.number;
}

// The group of a scene is whole: the leaves scene takes every "P092" key and
// the townsperson groups are all there on the map.
TEST_F(SceneSoundsTest, GroupsArePreloadedWhole) {
    // A copy of the keys, so it stays valid when the later preload for number 20 releases the
    // sounds.
    const Keys leaves = preloadedBy(17);
    const Keys p092 = groupKeys("P092");
    // An empty range is included in anything, so without this check a group missing from the table
    // would pass.
    ASSERT_FALSE(p092.empty());
    // std::includes needs both ranges in the same sorted order, which two sets of strings give.
    EXPECT_TRUE(std::includes(leaves.begin(), leaves.end(), p092.begin(), p092.end()));
    const Keys map = preloadedBy(20);
    // Whole groups are looked up here, wider than the single actions that npcKeys() collects.
    for (const char* group : {"Vampire", "Dragon", "Zombie", "Primitive", "Boy", "Wolf", "Alien", "Zelly"}) {
        const Keys keys = groupKeys(group);
        ASSERT_FALSE(keys.empty()) << group;
        EXPECT_TRUE(std::includes(map.begin(), map.end(), keys.begin(), keys.end())) << group;
    }
}

TEST_F(SceneSoundsTest, EachSceneNumberHasItsBackgroundMusic) {
    // Entry n - 1 belongs to number n, so "BGM:p000_map" at index 19 is the music of number 20.
    const char* const expected[] = {
        "BGM:p011_tree",     "BGM:p021_save_people", "BGM:p022_house_fix", "BGM:p031_catching", "BGM:p041_find",
        "BGM:p051_wound",    "BGM:p052_spine",       "BGM:p053_tox",       "BGM:p061_wound",    "BGM:p062_spine",
        "BGM:p063_bangdage", "BGM:p071_weeding",     "BGM:p072_bug",       "BGM:p081_car_wash", "BGM:p082_car_fix",
        "BGM:p091_bin",      "BGM:p092_leaf",        "BGM:p101_color",     "BGM:p102_pyramid",  "BGM:p000_map",
        "BGM:p001_cloth",    "BGM:p301_homepage",
    };
    for (int n = 1; n <= 22; ++n) {
        // Made a string so that EXPECT_EQ compares the text and not the pointers.
        const std::string key = PBase::backgroundMusicKey(static_cast<GameNumber>(n));
        EXPECT_EQ(key, expected[n - 1]) << n;
        // The key must also have a row in the sound table, or the name would match with nothing to
        // play.
        EXPECT_NE(SoundTemplate::getRow(key), nullptr) << key;
    }
    // Numbers outside 1 to 22 fall back to the same music as number 20.
    for (int n : {0, 23, 100, -1}) EXPECT_STREQ(PBase::backgroundMusicKey(static_cast<GameNumber>(n)), "BGM:p000_map");
}

} // namespace
