// The sounds each scene preloads while it is built and the background music it
// starts when it has appeared, by game number.
#include <string>
#include <vector>

#include "core/Common.h"
#include "core/PBase.h"

namespace {

// One preload step: a whole group ("P011": the key and every "P011:..." key),
// a single key, or a townsperson action ("thank": "<group>:thank" for each
// of the seven groups).
struct Preload {
    // Selects the call made in preloadEffectFor: Group goes to preload, Key to preloadOne,
    // NpcAction to preloadNpcActionEffect.
    enum Kind { Group, Key, NpcAction } kind;
    // Only the pointer is kept, so the text must outlive the table; string literals do.
    const char* name;
};

// These three helpers keep the table rows short and tie each name to its kind.
constexpr Preload group(const char* name) { return {Preload::Group, name}; }
constexpr Preload key(const char* name) { return {Preload::Key, name}; }
constexpr Preload npc(const char* action) { return {Preload::NpcAction, action}; }

// One row of the table: a game number and what its scene preloads.
struct ScenePreloads {
    int number;
    std::vector<Preload> steps;  // in the order they are preloaded
};

// Built on the first call and kept for the rest of the run. Rows are found by their number and not
// by position, so their order is free and a number may be absent. Each row lists all that its
// scene needs, including sounds of other groups, because nothing is inherited from another row.
const std::vector<ScenePreloads>& scenePreloads() {
    static const std::vector<ScenePreloads> table = {
        {1, {group("P011"), key("Zelly:tone"), key("Common:sfx_04"), key("Common:sfx_02"), key("Effect:return"),
             key("P082:sfx_01")}},
        {2, {group("P021"), key("Common:sfx_02"), key("Zelly:tone"), key("P082:sfx_01"), key("P011:sfx_02"),
             npc("thank"), npc("fire"), npc("unhappy")}},
        {3, {key("Common:sfx_02"), group("P022"), key("Common:sfx_02"), key("Zelly:tone"), key("P082:sfx_01"),
             key("P011:sfx_02")}},
        {4, {group("P031"), key("Zelly:stop"), key("Effect:zelly_footstep_run"), key("Zelly:sprint"),
             key("Zelly:suit02")}},
        {5, {key("Effect:zelly_footstep_walk"), key("Effect:zelly_footstep_run"), key("Zelly:where"),
             key("P041:sfx_01"), key("P031:sfx_07")}},
        {6, {key("P051:sfx_01"), key("P051:sfx_02"), key("P051:sfx_03"), key("P051:sfx_04"), key("Zelly:tone"),
             key("P082:sfx_01"), key("Common:sfx_04"), key("Effect:return"), key("Common:sfx_02"), npc("thank")}},
        {7, {key("P052:sfx_02"), key("Effect:return"), key("P051:sfx_03"), key("Zelly:tone"), key("P082:sfx_01"),
             key("Common:sfx_04"), key("Common:sfx_02"), npc("thank"), npc("sign")}},
        {8, {key("P053:sfx_01"), key("P053:sfx_02"), key("P053:sfx_03"), key("P053:sfx_04"), key("P053:sfx_05"),
             key("P053:sfx_06"), key("P082:sfx_01"), key("Common:sfx_02"), key("Zelly:tone"), key("P051:sfx_03"),
             key("Common:sfx_04"), key("Effect:return"), npc("thank"), npc("sign")}},
        {9, {key("P061:sfx_01"), key("P061:sfx_02"), key("P061:sfx_04"), key("Zelly:tone"), key("P082:sfx_01"),
             key("Common:sfx_04"), key("Effect:return"), key("Common:sfx_02"), npc("thank")}},
        {10, {key("P062:sfx_02"), key("Effect:return"), key("P051:sfx_03"), key("Zelly:tone"), key("P082:sfx_01"),
              key("Common:sfx_04"), key("Common:sfx_02"), npc("thank"), npc("sign")}},
        {11, {key("P063:sfx_01"), key("P063:sfx_02"), key("P063:sfx_03"), key("P063:sfx_04"), key("P063:sfx_05"),
              key("Common:sfx_02"), key("Zelly:tone"), key("P082:sfx_01"), key("Common:sfx_04"),
              key("Effect:return"), npc("thank"), npc("sign")}},
        {12, {group("P071"), key("Common:sfx_02"), key("P082:sfx_09"), key("Zelly:tone")}},
        {13, {key("P072:sfx_01"), key("P072:sfx_02"), key("P072:sfx_06"), key("Common:sfx_02"), key("Zelly:tone"),
              key("Effect:correct01")}},
        {14, {group("P081"), key("P082:sfx_01"), key("P053:sfx_06")}},
        {15, {group("P082"), key("Common:sfx_02"), key("Effect:correct01")}},
        {16, {group("P091")}},
        {17, {group("P092"), key("Zelly:tone"), key("Effect:correct01")}},
        {18, {group("P101"), key("Zelly:happy")}},
        {19, {key("P101:sfx_03"), key("Zelly:tone"), key("P101:sfx_05"), key("Effect:step01"), key("P102:sfx_01"),
              key("Zelly:game_19")}},
        {20, {group("AI"), group("Building"), group("Zelly"), group("Common"), group("P000"), group("Vampire"),
              group("Boy"), group("Wolf"), group("Primitive"), group("Zombie"), group("Dragon"), group("Alien"),
              key("Effect:zelly_footstep_run"), key("Effect:zelly_footstep_walk"), key("Effect:end02"),
              key("Effect:marlix"), key("P001:sfx_01"), key("P001:sfx_04"), key("P008:sfx_01"), key("P008:sfx_02"),
              key("P008:sfx_03")}},
        {21, {key("P001:sfx_04"), key("P001:sfx_01"), key("Zelly:change")}},
        {22, {group("Common"), group("Intro"), key("Zelly:intro")}},
    };
    return table;
}

// Indexed by game number minus one, so the order is the meaning: number 20 reads index 19,
// "BGM:p000_map". An entry inserted in the middle would shift the music of every later number.
const char* const kBackgroundMusic[] = {
    "BGM:p011_tree",      "BGM:p021_save_people", "BGM:p022_house_fix", "BGM:p031_catching", "BGM:p041_find",
    "BGM:p051_wound",     "BGM:p052_spine",       "BGM:p053_tox",       "BGM:p061_wound",    "BGM:p062_spine",
    "BGM:p063_bangdage",  "BGM:p071_weeding",     "BGM:p072_bug",       "BGM:p081_car_wash", "BGM:p082_car_fix",
    "BGM:p091_bin",       "BGM:p092_leaf",        "BGM:p101_color",     "BGM:p102_pyramid",  "BGM:p000_map",
    "BGM:p001_cloth",     "BGM:p301_homepage",
};
// Follows the array's length, 22 entries now, so appending a key extends the accepted range by
// itself.
constexpr int kNumbersWithMusic = static_cast<int>(sizeof kBackgroundMusic / sizeof kBackgroundMusic[0]);

// The townsperson groups, in the order their keys are preloaded.
const char* const kNpcGroups[] = {"Vampire", "Dragon", "Zombie", "Primitive", "Boy", "Wolf", "Alien"};

}  // namespace

// Joins each townsperson group with the action: "thank" preloads "Vampire:thank", then
// "Dragon:thank", and so on to "Alien:thank". A null action is replaced by empty text, since
// appending a null pointer to a std::string is undefined; the key is then "Vampire:". It calls
// preload and not preloadOne, so longer keys below "Vampire:thank:" are taken in too.
void PBase::preloadNpcActionEffect(const char* action) {
    for (const char* npcGroup : kNpcGroups) Common::sound().preload(std::string(npcGroup) + ":" + (action ? action : ""));
}

// Takes the number as an argument, so sounds can be loaded for a scene other than this one. The
// steps run in table order.
void PBase::preloadEffectFor(GameNumber number) {
    QMAudioController& sound = Common::sound();
    // Comes before the search, so a number without a row still gets the button sound.
    sound.preloadOne("Common:button");
    for (const ScenePreloads& scene : scenePreloads()) {
        // The search goes on after a match, so two rows with the same number would both be
        // preloaded, one after the other.
        if (scene.number != number) continue;
        for (const Preload& step : scene.steps) {
            switch (step.kind) {
            case Preload::Group: sound.preload(step.name); break;
            case Preload::Key: sound.preloadOne(step.name); break;
            case Preload::NpcAction: preloadNpcActionEffect(step.name); break;
            }
        }
    }
}

// The same work for the scene's own number.
void PBase::preloadEffect() { preloadEffectFor(getGameNumber()); }

// Never returns null: numbers from 1 to 22 give their own entry, all others the map's music. So 22
// reads index 21, "BGM:p301_homepage", while 0 and 23 both give "BGM:p000_map". The range test
// must come before the subtraction is used as an index, because 0 would read index -1.
const char* PBase::backgroundMusicKey(GameNumber number) {
    if (number >= 1 && number <= kNumbersWithMusic) return kBackgroundMusic[number - 1];
    return "BGM:p000_map";
}

// Numbers outside the music table still start a track, through the fallback in backgroundMusicKey.
void PBase::playGameBgMusic() { Common::sound().playBackgroundMusic(backgroundMusicKey(getGameNumber()), -1); }
