/*
 * Pins the sound table: its size, its columns, the file names and the way groups are listed.
 * Totals over the whole table catch a row changed by accident, while samples with literal values
 * show which row and column are meant. A file name is held against a naming rule and its
 * exceptions. The listing tests depend on Lis returning one shared list, so a result is used or
 * copied before the next call replaces it.
 */
#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "support/ConfigFixture.h"
#include "config/SoundTemplate.h"

namespace {

using SoundTable = ConfigDataTemplate<SoundTemplate>;

// Copies the keys out of the rows. Comparisons then go by text instead of address, a failure
// prints readable names, and the result outlives the next call to Lis.
std::vector<std::string> keysOf(const std::vector<SoundTemplate*>& rows) {
    std::vector<std::string> keys;
    for (const SoundTemplate* r : rows) keys.push_back(r->key);
    return keys;
}

// "sound/<group>_<name>.mp3", the group in lower case for the townsfolk and Zelly.
std::string ruleFile(const std::string& key) {
    // Groups missing from this set keep their capitals: "Vampire:thank" gives
    // "sound/vampire_thank.mp3", but "Building:build_06" gives "sound/Building_build_06.mp3".
    static const std::set<std::string> lower = {"Vampire", "Boy",  "Wolf",  "Primitive",
                                                "Zombie",  "Dragon", "Alien", "Zelly"};
    size_t colon = key.find(':');
    // Splits at the first colon and expects one to be there. Without it, npos + 1 wraps round to 0
    // and the whole key would serve as both group and name.
    std::string group = key.substr(0, colon), name = key.substr(colon + 1);
    if (lower.count(group)) std::transform(group.begin(), group.end(), group.begin(), ::tolower);
    return "sound/" + group + "_" + name + ".mp3";
}

class SoundTemplateTest : public ConfigFixture {};

TEST_F(SoundTemplateTest, TableHoldsEveryRowWithTheCommonColumns) {
    // Reading mapdata directly loads nothing, so a lookup has to come before the size check and
    // the loop.
    ASSERT_NE(SoundTemplate::getRow("Common:button"), nullptr);
    ASSERT_EQ(SoundTable::mapdata.size(), 289u);
    int loops = 0, differFromRule = 0, delayed = 0, timed = 0, blocked = 0;
    for (const auto& [key, row] : SoundTable::mapdata) {
        // The row carries its own key as well as being stored under it; the two must agree,
        // because keysOf reads the one in the row.
        EXPECT_EQ(row->key, key);
        EXPECT_EQ(row->playMode, "NoRepetitionRandom") << key;
        EXPECT_FLOAT_EQ(row->volume, 1.0f) << key;
        EXPECT_EQ(row->reserved1, 0.0f);
        EXPECT_EQ(row->reserved2, 0.0f);
        EXPECT_FALSE(row->files.empty()) << key;
        // A bool adds 1 or 0, so the five sums count the rows for which each condition holds.
        loops += row->loop;
        // The rule yields exactly one file name, so a row that lists several files counts as
        // different even when their names resemble the rule.
        differFromRule += row->files != ruleFile(key);
        delayed += row->delay > 0;
        timed += row->maxPlayTime > 0;
        // Counts rows that block anything at all; which keys they name is checked on samples in
        // PlayColumnsOfSampleRows.
        blocked += !row->blockKeys.empty();
    }
    EXPECT_EQ(loops, 32);
    // 136 rows differ from the file rule; "P008:sfx_03" is made to follow it.
    EXPECT_EQ(differFromRule, 135);
    EXPECT_EQ(delayed, 2);
    // 6 townsfolk groups x 4, Zelly 19, scene rows 13.
    EXPECT_EQ(timed, 24 + 19 + 13);
    // 7 townsfolk groups x 4, Zelly 21, scene rows 11.
    EXPECT_EQ(blocked, 28 + 21 + 11);
}

TEST_F(SoundTemplateTest, GroupsHaveTheirRowCounts) {
    // The counts add up to the 289 rows of the table, so no row is left over in a group that is
    // not named here. Adding a sound means changing its group's count and the total.
    const std::map<std::string, size_t> groups = {
        {"BGM", 23},  {"Common", 11}, {"Intro", 3},  {"Vampire", 8}, {"Boy", 8},   {"Wolf", 8},   {"Primitive", 8},
        {"Zombie", 8}, {"Dragon", 8}, {"Alien", 8},  {"Zelly", 49},  {"Effect", 16}, {"P000", 9},  {"AI", 12},
        {"Building", 16}, {"P008", 3}, {"P011", 10}, {"P021", 4},   {"P022", 4},   {"P031", 8},   {"P041", 1},
        {"P051", 4},  {"P052", 1},    {"P053", 6},   {"P061", 3},    {"P062", 1},  {"P063", 5},   {"P071", 3},
        {"P072", 3},  {"P081", 3},    {"P082", 8},   {"P091", 7},    {"P092", 7},  {"P101", 5},   {"P102", 1},
        {"P203", 4},  {"P001", 3},
    };
    size_t total = 0;
    for (const auto& [group, count] : groups) {
        // The size is read at once, as the next round refills the same list.
        EXPECT_EQ(SoundTable::Lis(group).size(), count) << group;
        total += count;
    }
    // Sums the expected counts, not the listed ones: it checks that this map of groups is
    // complete.
    EXPECT_EQ(total, 289u);
}

// The files column is one string. Several files are joined with a colon, the same character that
// parts group and name in a key.
struct FileCase {
    const char* key;
    const char* files;
};

TEST_F(SoundTemplateTest, FilesFollowTheRuleAndItsExceptions) {
    // Exceptions take several forms: music rows that share a track, a row with several files, a
    // row that borrows another group's file, and a different extension as in "Common:camera".
    // Effect:end01 and Effect:end02 each name the other's file. The numbers of Zelly's game rows
    // do not follow the scene numbers either: game_08 goes with p053 and game_09 with p051.
    const FileCase cases[] = {
        // the rule
        {"P011:sfx_03", "sound/P011_sfx_03.mp3"},
        {"Vampire:thank", "sound/vampire_thank.mp3"},
        {"Zelly:intro", "sound/zelly_intro.mp3"},
        {"Building:zelly_home", "sound/Building_zelly_home.mp3"},
        {"Building:road_management", "sound/Building_road_management.mp3"},
        {"Building:build_06", "sound/Building_build_06.mp3"},
        {"Common:sfx_02", "sound/Common_sfx_02.mp3"},
        {"AI:Decoration", "sound/AI_Decoration.mp3"},
        {"Intro:sfx_02_1", "sound/Intro_sfx_02_1.mp3"},
        {"P008:sfx_01", "sound/P008_sfx_01.mp3"},
        {"Vampire:unhappy", "sound/vampire_unhappy.mp3"},
        {"Alien:help", "sound/alien_help.mp3"},
        // the stray separator of this row is left out
        {"P008:sfx_03", "sound/P008_sfx_03.mp3"},
        // music
        {"BGM:p031_catching", "sound/BGM_game1.mp3"},
        {"BGM:p092_leaf", "sound/BGM_game2.mp3"},
        {"BGM:p001_cloth", "sound/BGM_game3.mp3"},
        {"BGM:p063_bangdage", "sound/BGM_game4.mp3"},
        {"BGM:p000_map", "sound/BGM_map.mp3"},
        {"BGM:p000_map_theme", "sound/BGM_homepage.mp3"},
        {"BGM:p301_homepage", "sound/BGM_homepage1.mp3"},
        // common
        {"Common:button", "sound/button.mp3"},
        {"Common:camera", "sound/camera.wav"},
        {"Common:sfx_06", "sound/_temp.mp3"},
        // townsfolk
        {"Boy:unhappy", "sound/wrong.mp3"},
        {"Dragon:hello", "sound/dragon_hello01.mp3:sound/dragon_hello02.mp3"},
        {"Wolf:pain_help", "sound/wolf_sign.mp3"},
        {"Alien:sign", "sound/alien_pain01.mp3:sound/alien_pain02.mp3"},
        {"Zombie:sign", "sound/primitive_pain01.mp3:sound/primitive_pain02.mp3"},
        // Zelly
        {"Zelly:tone", "sound/zelly_tone01.mp3:sound/zelly_tone02.mp3:sound/zelly_tone03.mp3:sound/zelly_tone04.mp3"},
        {"Zelly:cloth", "sound/zelly_cloth01.mp3:sound/zelly_cloth02.mp3:sound/zelly_happy02.mp3"},
        {"Zelly:home", "sound/zelly_idle01.mp3"},
        {"Zelly:game_01", "sound/zelly_p011in.mp3"},
        {"Zelly:game_08", "sound/zelly_p053in.mp3"},
        {"Zelly:game_09", "sound/zelly_p051in.mp3"},
        {"Zelly:game_10", "sound/zelly_p052in.mp3"},
        {"Zelly:game_11", "sound/zelly_p063in.mp3"},
        {"Zelly:game_19", "sound/zelly_p102in.mp3"},
        // effects, props, buildings
        {"Effect:change03", "sound/Effect_change01.mp3"},
        {"Effect:end01", "sound/Effect_end02.mp3"},
        {"Effect:end02", "sound/Effect_end01.mp3"},
        {"Effect:zelly_footstep_run", "sound/zelly_footstep_run.mp3"},
        {"AI:phone_booth", "sound/phone_booth.mp3"},
        {"AI:duckpool", "sound/P000_sfx_06.mp3"},
        {"Building:build_01", "sound/P000_sfx_06.mp3"},
        {"Building:wharf", "sound/Building_building_hospital.mp3"},
        {"Building:build_09", "sound/Building_building_hospital.mp3"},
        // scenes
        {"P011:sfx_10", "sound/AI_bush.mp3"},
        {"P071:sfx_03", "sound/P071_sfx_03_1.mp3:sound/P071_sfx_03_2.mp3:sound/P071_sfx_03_3.mp3"},
        {"P092:sfx_08", "sound/zelly_happy01.mp3:sound/zelly_happy02.mp3:sound/zelly_p092in.mp3"},
        {"P001:sfx_03", "sound/Effect_change01.mp3"},
        {"P203:sfx_04", "sound/_temp.mp3"},
    };
    for (const FileCase& c : cases) {
        const SoundTemplate* row = SoundTemplate::getRow(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        // The whole string is compared, so the order of the files and the separators between them
        // matter too.
        EXPECT_EQ(row->files, c.files) << c.key;
    }
}

// Expected values of the columns that vary between rows. blockKeys is one string of full keys
// joined by commas, without spaces, in the order the table holds them.
struct PlayCase {
    const char* key;
    float maxPlayTime;
    float delay;
    bool loop;
    const char* blockKeys;
};

TEST_F(SoundTemplateTest, PlayColumnsOfSampleRows) {
    // One list shared by the fire rows of seven groups. It holds the key of the row itself, so
    // Zombie:fire is in its own list; Zombie:fire and Wolf:fire have the same list but different
    // play times, 5 and 0.
    const char* fire = "Dragon:fire,Primitive:fire,Zombie:fire,Alien:fire,Wolf:fire,Boy:fire,Vampire:fire";
    // A row need not name itself: "Zelly:upgrade" lists only "Zelly:idle", while
    // "Vampire:pain_help" lists only its own key. Nor do the columns go together: "P062:sfx_02"
    // has a play time and no list, and "Wolf:help" has a list and no play time.
    const PlayCase cases[] = {
        {"BGM:p000_map", 0, 0, true, ""},
        {"Effect:zelly_footstep_walk", 0, 0, true, ""},
        {"P072:sfx_06", 0, 0, true, ""},
        {"P000:sfx_02", 0, 0, false, ""},
        {"P011:sfx_07", 0, 0.2f, false, ""},
        {"P082:sfx_09", 0, 0.55f, false, ""},
        {"Vampire:pain_help", 4, 0, false, "Vampire:pain_help"},
        {"Alien:thief", 4, 0, false, "Alien:thief"},
        {"Zombie:fire", 5, 0, false, fire},
        {"Wolf:fire", 0, 0, false, fire},
        {"Wolf:help", 0, 0, false, "Wolf:help"},
        {"Boy:hello", 0, 0, false, ""},
        {"Zelly:home02", 3, 0, false, "Zelly:home02,Zelly:home01"},
        {"Zelly:change", 3, 0, false, "Zelly:change,Zelly:cloth"},
        {"Zelly:suit01", 5, 0, false, "Zelly:suit01"},
        {"Zelly:suit05", 3, 0, false, "Zelly:suit05"},
        {"Zelly:upgrade", 6, 0, false, "Zelly:idle"},
        {"Zelly:ship", 4, 0, false, "Zelly:idle"},
        {"Zelly:more", 4, 0, false, "Zelly:buy,Zelly:more,Zelly:idle"},
        {"Zelly:new", 4, 0, false, "Zelly:idle,Zelly:wake"},
        {"Zelly:wake", 0, 0, false, "Zelly:idle"},
        {"Zelly:idle", 0, 0, false,
         "Zelly:idle,Zelly:sleep,Zelly:skip,Zelly:buy,Zelly:more,Zelly:upgrade,Zelly:train,Zelly:ship,Zelly:wake"},
        {"Zelly:return", 0, 0, false, ""},
        {"P081:sfx_03", 0.7f, 0, false, "P081:sfx_03"},
        {"P062:sfx_02", 0.1f, 0, false, ""},
        {"P063:sfx_03", 3, 0, false, "P063:sfx_03"},
        {"P071:sfx_01", 0.5f, 0, false, "P071:sfx_01"},
        {"P092:sfx_07", 0.8f, 0, false, "P092:sfx_07"},
    };
    for (const PlayCase& c : cases) {
        const SoundTemplate* row = SoundTemplate::getRow(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_FLOAT_EQ(row->maxPlayTime, c.maxPlayTime) << c.key;
        // Values such as 0.55 have no exact float form, so the comparison allows a few units of
        // rounding.
        EXPECT_FLOAT_EQ(row->delay, c.delay) << c.key;
        EXPECT_EQ(row->loop, c.loop) << c.key;
        EXPECT_EQ(row->blockKeys, c.blockKeys) << c.key;
    }
}

TEST_F(SoundTemplateTest, KeysAreExact) {
    // Numbers within a group have gaps: game_03 and game_06 exist, game_04 and game_05 do not, so
    // a key cannot be built by counting up. Case and a trailing space matter. "Common" and
    // "Common:" are accepted by Lis as names of a group but are not keys of a row.
    const std::pair<const char*, bool> cases[] = {
        {"Zelly:game_03", true},  {"Zelly:game_04", false}, {"Zelly:game_05", false}, {"Zelly:game_06", true},
        {"AI:Decoration", true},  {"AI:decoration", false}, {"zelly:new", false},     {"Zelly:new", true},
        {"Zelly:win", false},     {"Zelly:no", false},      {"Intro:sfx_01", false},  {"Intro:sfx_04", false},
        {"Intro:sfx_05", false},  {"P000:sfx_01", false},   {"P011:sfx_08", false},   {"P082:sfx_07", false},
        {"P091:sfx_06", false},   {"P101:sfx_04", false},   {"", false},              {"Common", false},
        {"Common:", false},       {"Common:button ", false},
    };
    for (const auto& [key, present] : cases) {
        EXPECT_EQ(SoundTemplate::hasSoundKey(key), present) << key;
        // Both ways of asking must agree, so code may test with hasSoundKey and then use the row
        // from getRow.
        EXPECT_EQ(SoundTemplate::getRow(key) != nullptr, present) << key;
    }
    EXPECT_EQ(SoundTable::mapdata.size(), 289u);
}

TEST_F(SoundTemplateTest, ListsAreInKeyOrder) {
    // Whole lists are compared, so order counts as well as content. The two-digit numbers make
    // text order the same as number order: sfx_09 comes before sfx_10.
    EXPECT_EQ(keysOf(SoundTable::Lis("Common")),
              (std::vector<std::string>{"Common:button", "Common:camera", "Common:close", "Common:popup",
                                        "Common:sfx_02", "Common:sfx_04", "Common:sfx_05", "Common:sfx_06",
                                        "Common:sfx_07", "Common:sfx_08", "Common:sfx_09"}));
    EXPECT_EQ(keysOf(SoundTable::Lis("Vampire")),
              (std::vector<std::string>{"Vampire:fire", "Vampire:hello", "Vampire:help", "Vampire:pain_help",
                                        "Vampire:sign", "Vampire:thank", "Vampire:thief", "Vampire:unhappy"}));
    EXPECT_EQ(keysOf(SoundTable::Lis("P011")),
              (std::vector<std::string>{"P011:sfx_01", "P011:sfx_02", "P011:sfx_03", "P011:sfx_04", "P011:sfx_05",
                                        "P011:sfx_06", "P011:sfx_07", "P011:sfx_09", "P011:sfx_10",
                                        "P011:sfx_11"}));
}

TEST_F(SoundTemplateTest, ListPrefixes) {
    // A prefix matches a whole group or a whole key, not just the beginning of one. "Comm" does
    // not find "Common:button", "Zelly:game" does not find "Zelly:game_03", and "Intro:sfx_02"
    // lists that row without "Intro:sfx_02_1". An empty prefix or a lone colon lists nothing
    // instead of the full table.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"BGM:p000_map", {"BGM:p000_map"}},
        {"Intro:sfx_02", {"Intro:sfx_02"}},
        {"Zelly:game", {}},
        {"Comm", {}},
        {"", {}},
        {":", {}},
        {"common", {}},
        {"Nope", {}},
    };
    for (const auto& [prefix, keys] : cases) EXPECT_EQ(keysOf(SoundTable::Lis(prefix)), keys) << prefix;
    // Both calls return the same list object, so comparing the results directly would compare it
    // with itself. keysOf copies the keys of each call, which makes this a real comparison of the
    // two spellings.
    EXPECT_EQ(keysOf(SoundTable::Lis("Common:")), keysOf(SoundTable::Lis("Common")));
}

TEST_F(SoundTemplateTest, EachListReplacesTheLastInTheSharedList) {
    std::vector<SoundTemplate*>& common = SoundTable::Lis("Common");
    ASSERT_EQ(common.size(), 11u);
    std::vector<SoundTemplate*>& music = SoundTable::Lis("BGM");
    // Same address: the second call returns the list that common already refers to.
    EXPECT_EQ(&common, &music);
    // common now shows the 23 music rows in place of its own 11, so a caller who needs an earlier
    // listing must copy it before calling Lis again.
    EXPECT_EQ(common.size(), 23u);
    EXPECT_EQ(common.front()->key, "BGM:p000_map");
    // A named string, so that a change made to it through a reference would show. Lis accepts a
    // prefix with or without the colon, and the caller's text must come back without one added.
    std::string prefix = "Intro";
    // The result is ignored on purpose: the call alone refills the shared list, as the size of 3
    // below shows.
    SoundTable::Lis(prefix);
    EXPECT_EQ(prefix, "Intro");
    EXPECT_EQ(common.size(), 3u);
}

}  // namespace
