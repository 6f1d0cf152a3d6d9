/*
 * Holds the sound table as constant data in the code and copies it into keyed rows when a lookup
 * first needs them. Each entry ties a sound key to one or more sound files and to its playing
 * settings; nothing is played or opened here, and no file is checked for existence. InitData() is
 * the only way from the array to the table, and the lookups of the base template call it before
 * they search. A key without an entry, such as "Zelly:game_04", simply gives a null row.
 */
#include "config/SoundTemplate.h"

namespace {

// One line of the array below, in the form in which it is written in the code. The entries are
// filled by position, so the order of these fields must match the order of the values in every
// row: exchanging maxPlayTime and delay here would compile without complaint and give each sound
// the other's number. The text fields point at string literals, which last for the whole run, so
// nothing here has to be freed.
struct SoundRowData {
    // The group, a ":" and the name. The ":" matters to Lis(), which matches whole parts only:
    // Lis("Intro:sfx_02") looks for "Intro:sfx_02:" and takes the row "Intro:sfx_02", whose text
    // ends there, but not "Intro:sfx_02_1", which has "_" at that place. Lis("Intro") takes all
    // three rows of the group. Letter case counts too, so "AI:Decoration" is not found under
    // "AI:decoration".
    const char* key;
    // One path, or several alternatives joined by ":"; "Vampire:hello" has two and "Zelly:tone"
    // four. The path is not derived from the key and need not resemble it: "P011:sfx_01" uses a
    // file named after P021, and "Common:camera" is a .wav among .mp3 files. Several keys may
    // share one file, so before replacing a file, search this array for its other users;
    // "sound/P000_sfx_06.mp3", for instance, also serves mailboxes, dustbins and several
    // buildings.
    const char* files;
    // 0.0f in the greater part of the rows; the others run from 0.1f to 6.0f. A value here often
    // comes with blockKeys, but neither needs the other: "P052:sfx_02" has 0.1f and an empty list,
    // while "Wolf:help" has a list and 0.0f. Set the two separately when adding a row.
    float maxPlayTime;
    // Set for two rows only: 0.2f for "P011:sfx_07" and 0.55f for "P082:sfx_09". It belongs to the
    // key and not to the file: "P031:sfx_08" and "P082:sfx_01" use the same two files with 0.0f. A
    // second key for the same file is thus the way to have it both with and without a delay.
    float delay;
    // True for the whole BGM group and for a few effects, such as the two footstep sounds and
    // "P000:sfx_03". Each looping row has 0.0f for both times and an empty blockKeys. The file
    // "sound/P021_sfx_05.mp3" loops under all three of its keys, so a change of this flag for one
    // of them leaves the other two looping.
    bool loop;
    // Whole sound keys joined by ",", because ":" is already part of each key. A row may name
    // itself, as "Boy:help" does, or a family: each of the seven ":fire" rows lists all seven, so
    // a new character's fire sound would have to be added to every one of those lists. The
    // relation is not made mutual by the table: "Zelly:new" lists "Zelly:idle", but "Zelly:idle"
    // does not list "Zelly:new".
    const char* blockKeys;
};

// Every row of the sound table, group by group. Files follow
// "sound/<group>_<name>.mp3" (group in lower case for the townsfolk and Zelly)
// unless the row says otherwise.
//
// "P008:sfx_03" uses "sound/P008_sfx_03.mp3" like the rest of its group: the
// ":" between group and name must not reach the file text, where it would
// split the path into two alternatives that name no file.
const SoundRowData kSoundRows[] = {
    // BGM
    {"BGM:p011_tree", "sound/BGM_game3.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p021_save_people", "sound/BGM_game4.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p022_house_fix", "sound/BGM_game4.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p031_catching", "sound/BGM_game1.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p041_find", "sound/BGM_game2.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p051_wound", "sound/BGM_game2.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p052_spine", "sound/BGM_game2.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p053_tox", "sound/BGM_game2.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p061_wound", "sound/BGM_game4.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p062_spine", "sound/BGM_game4.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p063_bangdage", "sound/BGM_game4.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p071_weeding", "sound/BGM_game2.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p072_bug", "sound/BGM_game3.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p081_car_wash", "sound/BGM_game1.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p082_car_fix", "sound/BGM_game3.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p091_bin", "sound/BGM_game3.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p092_leaf", "sound/BGM_game2.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p101_color", "sound/BGM_game1.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p102_pyramid", "sound/BGM_game1.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p000_map", "sound/BGM_map.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p000_map_theme", "sound/BGM_homepage.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p001_cloth", "sound/BGM_game3.mp3", 0.0f, 0.0f, true, ""},
    {"BGM:p301_homepage", "sound/BGM_homepage1.mp3", 0.0f, 0.0f, true, ""},
    // Common
    {"Common:button", "sound/button.mp3", 0.0f, 0.0f, false, ""},
    {"Common:camera", "sound/camera.wav", 0.0f, 0.0f, false, ""},
    {"Common:close", "sound/close.mp3", 0.0f, 0.0f, false, ""},
    {"Common:popup", "sound/popup.mp3", 0.0f, 0.0f, false, ""},
    {"Common:sfx_02", "sound/Common_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"Common:sfx_04", "sound/Common_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"Common:sfx_05", "sound/_temp.mp3", 0.0f, 0.0f, false, ""},
    {"Common:sfx_06", "sound/_temp.mp3", 0.0f, 0.0f, false, ""},
    {"Common:sfx_07", "sound/Common_sfx_07.mp3", 0.0f, 0.0f, false, ""},
    {"Common:sfx_08", "sound/Common_sfx_08.mp3", 0.0f, 0.0f, false, ""},
    {"Common:sfx_09", "sound/Common_sfx_09.mp3", 0.0f, 0.0f, false, ""},
    // Intro
    {"Intro:sfx_02", "sound/Intro_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"Intro:sfx_02_1", "sound/Intro_sfx_02_1.mp3", 0.0f, 0.0f, false, ""},
    {"Intro:sfx_03", "sound/Intro_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    // Vampire
    {"Vampire:unhappy", "sound/vampire_unhappy.mp3", 0.0f, 0.0f, false, ""},
    {"Vampire:thank", "sound/vampire_thank.mp3", 0.0f, 0.0f, false, ""},
    {"Vampire:hello", "sound/vampire_hello01.mp3:sound/vampire_hello02.mp3", 0.0f, 0.0f, false, ""},
    {"Vampire:pain_help", "sound/vampire_sign.mp3", 4.0f, 0.0f, false, "Vampire:pain_help"},
    {"Vampire:sign", "sound/vampire_pain01.mp3:sound/vampire_pain02.mp3", 0.0f, 0.0f, false, ""},
    {"Vampire:fire", "sound/vampire_fire.mp3", 5.0f, 0.0f, false, "Dragon:fire,Primitive:fire,Zombie:fire,Alien:fire,Wolf:fire,Boy:fire,Vampire:fire"},
    {"Vampire:thief", "sound/vampire_thief.mp3", 4.0f, 0.0f, false, "Vampire:thief"},
    {"Vampire:help", "sound/vampire_help.mp3", 4.0f, 0.0f, false, "Vampire:help"},
    // Boy
    {"Boy:unhappy", "sound/wrong.mp3", 0.0f, 0.0f, false, ""},
    {"Boy:thank", "sound/boy_thank.mp3", 0.0f, 0.0f, false, ""},
    {"Boy:hello", "sound/boy_hello01.mp3:sound/boy_hello02.mp3", 0.0f, 0.0f, false, ""},
    {"Boy:pain_help", "sound/boy_sign.mp3", 4.0f, 0.0f, false, "Boy:pain_help"},
    {"Boy:sign", "sound/boy_pain01.mp3:sound/boy_pain02.mp3", 0.0f, 0.0f, false, ""},
    {"Boy:fire", "sound/boy_fire.mp3", 5.0f, 0.0f, false, "Dragon:fire,Primitive:fire,Zombie:fire,Alien:fire,Wolf:fire,Boy:fire,Vampire:fire"},
    {"Boy:thief", "sound/boy_thief.mp3", 4.0f, 0.0f, false, "Boy:thief"},
    {"Boy:help", "sound/boy_help.mp3", 4.0f, 0.0f, false, "Boy:help"},
    // Wolf
    {"Wolf:unhappy", "sound/wrong.mp3", 0.0f, 0.0f, false, ""},
    {"Wolf:thank", "sound/wolf_thank.mp3", 0.0f, 0.0f, false, ""},
    {"Wolf:hello", "sound/wolf_hello01.mp3:sound/wolf_hello02.mp3", 0.0f, 0.0f, false, ""},
    {"Wolf:pain_help", "sound/wolf_sign.mp3", 0.0f, 0.0f, false, "Wolf:pain_help"},
    {"Wolf:sign", "sound/wolf_pain01.mp3:sound/wolf_pain02.mp3", 0.0f, 0.0f, false, ""},
    {"Wolf:fire", "sound/wolf_fire.mp3", 0.0f, 0.0f, false, "Dragon:fire,Primitive:fire,Zombie:fire,Alien:fire,Wolf:fire,Boy:fire,Vampire:fire"},
    {"Wolf:thief", "sound/wolf_thief.mp3", 0.0f, 0.0f, false, "Wolf:thief"},
    {"Wolf:help", "sound/wolf_help.mp3", 0.0f, 0.0f, false, "Wolf:help"},
    // Primitive
    {"Primitive:unhappy", "sound/wrong.mp3", 0.0f, 0.0f, false, ""},
    {"Primitive:thank", "sound/primitive_thank.mp3", 0.0f, 0.0f, false, ""},
    {"Primitive:hello", "sound/primitive_hello01.mp3:sound/primitive_hello02.mp3", 0.0f, 0.0f, false, ""},
    {"Primitive:pain_help", "sound/primitive_sign.mp3", 4.0f, 0.0f, false, "Primitive:pain_help"},
    {"Primitive:sign", "sound/primitive_pain01.mp3:sound/primitive_pain02.mp3", 0.0f, 0.0f, false, ""},
    {"Primitive:fire", "sound/primitive_fire.mp3", 5.0f, 0.0f, false, "Dragon:fire,Primitive:fire,Zombie:fire,Alien:fire,Wolf:fire,Boy:fire,Vampire:fire"},
    {"Primitive:thief", "sound/primitive_thief.mp3", 4.0f, 0.0f, false, "Primitive:thief"},
    {"Primitive:help", "sound/primitive_help.mp3", 4.0f, 0.0f, false, "Primitive:help"},
    // Zombie
    {"Zombie:unhappy", "sound/wrong.mp3", 0.0f, 0.0f, false, ""},
    {"Zombie:thank", "sound/zombie_thank.mp3", 0.0f, 0.0f, false, ""},
    {"Zombie:hello", "sound/zombie_hello01.mp3:sound/zombie_hello02.mp3", 0.0f, 0.0f, false, ""},
    {"Zombie:pain_help", "sound/zombie_sign.mp3", 4.0f, 0.0f, false, "Zombie:pain_help"},
    {"Zombie:sign", "sound/primitive_pain01.mp3:sound/primitive_pain02.mp3", 0.0f, 0.0f, false, ""},
    {"Zombie:fire", "sound/zombie_fire.mp3", 5.0f, 0.0f, false, "Dragon:fire,Primitive:fire,Zombie:fire,Alien:fire,Wolf:fire,Boy:fire,Vampire:fire"},
    {"Zombie:thief", "sound/zombie_thief.mp3", 4.0f, 0.0f, false, "Zombie:thief"},
    {"Zombie:help", "sound/zombie_help.mp3", 4.0f, 0.0f, false, "Zombie:help"},
    // Dragon
    {"Dragon:unhappy", "sound/wrong.mp3", 0.0f, 0.0f, false, ""},
    {"Dragon:thank", "sound/dragon_thank.mp3", 0.0f, 0.0f, false, ""},
    {"Dragon:hello", "sound/dragon_hello01.mp3:sound/dragon_hello02.mp3", 0.0f, 0.0f, false, ""},
    {"Dragon:pain_help", "sound/dragon_sign.mp3", 4.0f, 0.0f, false, "Dragon:pain_help"},
    {"Dragon:sign", "sound/dragon_pain01.mp3:sound/dragon_pain02.mp3", 0.0f, 0.0f, false, ""},
    {"Dragon:fire", "sound/dragon_fire.mp3", 5.0f, 0.0f, false, "Dragon:fire,Primitive:fire,Zombie:fire,Alien:fire,Wolf:fire,Boy:fire,Vampire:fire"},
    {"Dragon:thief", "sound/dragon_thief.mp3", 4.0f, 0.0f, false, "Dragon:thief"},
    {"Dragon:help", "sound/dragon_help.mp3", 4.0f, 0.0f, false, "Dragon:help"},
    // Alien
    {"Alien:unhappy", "sound/wrong.mp3", 0.0f, 0.0f, false, ""},
    {"Alien:thank", "sound/alien_thank.mp3", 0.0f, 0.0f, false, ""},
    {"Alien:hello", "sound/alien_hello01.mp3:sound/alien_hello02.mp3", 0.0f, 0.0f, false, ""},
    {"Alien:pain_help", "sound/alien_sign.mp3", 4.0f, 0.0f, false, "Alien:pain_help"},
    {"Alien:sign", "sound/alien_pain01.mp3:sound/alien_pain02.mp3", 0.0f, 0.0f, false, ""},
    {"Alien:fire", "sound/alien_fire.mp3", 5.0f, 0.0f, false, "Dragon:fire,Primitive:fire,Zombie:fire,Alien:fire,Wolf:fire,Boy:fire,Vampire:fire"},
    {"Alien:thief", "sound/alien_thief.mp3", 4.0f, 0.0f, false, "Alien:thief"},
    {"Alien:help", "sound/alien_help.mp3", 4.0f, 0.0f, false, "Alien:help"},
    // Zelly
    {"Zelly:intro", "sound/zelly_intro.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:home01", "sound/zelly_home01.mp3", 3.0f, 0.0f, false, "Zelly:home02,Zelly:home01"},
    {"Zelly:home02", "sound/zelly_home02.mp3", 3.0f, 0.0f, false, "Zelly:home02,Zelly:home01"},
    {"Zelly:happy", "sound/zelly_happy01.mp3:sound/zelly_happy02.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:cloth", "sound/zelly_cloth01.mp3:sound/zelly_cloth02.mp3:sound/zelly_happy02.mp3", 3.0f, 0.0f, false, "Zelly:change,Zelly:cloth"},
    {"Zelly:change", "sound/zelly_change01.mp3:sound/zelly_change02.mp3:sound/zelly_happy02.mp3", 3.0f, 0.0f, false, "Zelly:change,Zelly:cloth"},
    {"Zelly:tone", "sound/zelly_tone01.mp3:sound/zelly_tone02.mp3:sound/zelly_tone03.mp3:sound/zelly_tone04.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:win01", "sound/zelly_win01.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:win02", "sound/zelly_win02.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:win03", "sound/zelly_win03.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:suit01", "sound/zelly_suit01.mp3", 5.0f, 0.0f, false, "Zelly:suit01"},
    {"Zelly:suit02", "sound/zelly_suit02.mp3", 5.0f, 0.0f, false, "Zelly:suit02"},
    {"Zelly:suit03", "sound/zelly_suit03.mp3", 3.0f, 0.0f, false, "Zelly:suit03"},
    {"Zelly:suit04", "sound/zelly_suit04.mp3", 5.0f, 0.0f, false, "Zelly:suit04"},
    {"Zelly:suit05", "sound/zelly_suit05.mp3", 3.0f, 0.0f, false, "Zelly:suit05"},
    {"Zelly:suit06", "sound/zelly_suit06.mp3", 5.0f, 0.0f, false, "Zelly:suit06"},
    {"Zelly:upgrade", "sound/zelly_upgrade01.mp3:sound/zelly_upgrade02.mp3:sound/zelly_upgrade03.mp3", 6.0f, 0.0f, false, "Zelly:idle"},
    {"Zelly:all", "sound/zelly_all.mp3", 4.0f, 0.0f, false, "Zelly:idle"},
    {"Zelly:buy", "sound/zelly_buy.mp3", 4.0f, 0.0f, false, "Zelly:buy,Zelly:more,Zelly:idle"},
    {"Zelly:more", "sound/zelly_more.mp3", 4.0f, 0.0f, false, "Zelly:buy,Zelly:more,Zelly:idle"},
    {"Zelly:sleep", "sound/zelly_sleep.mp3", 4.0f, 0.0f, false, "Zelly:idle"},
    {"Zelly:wake", "sound/zelly_wake01.mp3:sound/zelly_wake02.mp3", 0.0f, 0.0f, false, "Zelly:idle"},
    {"Zelly:home", "sound/zelly_idle01.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:idle", "sound/zelly_idle01.mp3:sound/zelly_idle02.mp3:sound/zelly_idle03.mp3", 0.0f, 0.0f, false, "Zelly:idle,Zelly:sleep,Zelly:skip,Zelly:buy,Zelly:more,Zelly:upgrade,Zelly:train,Zelly:ship,Zelly:wake"},
    {"Zelly:new", "sound/zelly_new.mp3", 4.0f, 0.0f, false, "Zelly:idle,Zelly:wake"},
    {"Zelly:return", "sound/zelly_return.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:skip", "sound/zelly_skip.mp3", 4.0f, 0.0f, false, "Zelly:idle"},
    {"Zelly:stop", "sound/zelly_stop.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:sprint", "sound/zelly_sprint.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:where", "sound/zelly_where.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:train", "sound/zelly_train.mp3", 4.0f, 0.0f, false, "Zelly:idle"},
    {"Zelly:ship", "sound/zelly_ship.mp3", 4.0f, 0.0f, false, "Zelly:idle"},
    {"Zelly:game_01", "sound/zelly_p011in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_02", "sound/zelly_p021in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_03", "sound/zelly_p022in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_06", "sound/zelly_p051in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_07", "sound/zelly_p052in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_08", "sound/zelly_p053in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_09", "sound/zelly_p051in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_10", "sound/zelly_p052in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_11", "sound/zelly_p063in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_12", "sound/zelly_p071in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_13", "sound/zelly_p072in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_14", "sound/zelly_p081in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_15", "sound/zelly_p082in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_16", "sound/zelly_p091in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_17", "sound/zelly_p092in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_18", "sound/zelly_p101in.mp3", 0.0f, 0.0f, false, ""},
    {"Zelly:game_19", "sound/zelly_p102in.mp3", 0.0f, 0.0f, false, ""},
    // Effect
    {"Effect:correct01", "sound/Effect_correct01.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:correct02", "sound/Effect_correct02.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:step01", "sound/Effect_step01.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:change01", "sound/Effect_change01.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:change03", "sound/Effect_change01.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:end02", "sound/Effect_end01.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:end01", "sound/Effect_end02.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:achieve01", "sound/Effect_achieve01.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:zelly", "sound/Effect_zelly.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:zelly_footstep_walk", "sound/zelly_footstep_walk.mp3", 0.0f, 0.0f, true, ""},
    {"Effect:zelly_footstep_run", "sound/zelly_footstep_run.mp3", 0.0f, 0.0f, true, ""},
    {"Effect:bomb", "sound/Effect_bomb.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:marlix", "sound/Effect_marlix.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:heartrise", "sound/Effect_heartrise.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:heart", "sound/Effect_heart.mp3", 0.0f, 0.0f, false, ""},
    {"Effect:return", "sound/Effect_return.mp3", 0.0f, 0.0f, false, ""},
    // P000
    {"P000:sfx_02", "sound/P000_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P000:sfx_03", "sound/P000_sfx_03.mp3", 0.0f, 0.0f, true, ""},
    {"P000:sfx_04", "sound/P000_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"P000:sfx_05", "sound/P000_sfx_05.mp3", 0.0f, 0.0f, false, ""},
    {"P000:sfx_06", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"P000:sfx_07", "sound/P000_sfx_07.mp3", 0.0f, 0.0f, false, ""},
    {"P000:sfx_08", "sound/P000_sfx_08.mp3", 0.0f, 0.0f, false, ""},
    {"P000:sfx_09", "sound/P000_sfx_09.mp3", 0.0f, 0.0f, false, ""},
    {"P000:sfx_10", "sound/P000_sfx_10.mp3", 0.0f, 0.0f, false, ""},
    // AI
    {"AI:tree", "sound/AI_tree.mp3", 0.0f, 0.0f, false, ""},
    {"AI:bush", "sound/AI_bush.mp3", 0.0f, 0.0f, false, ""},
    {"AI:crop", "sound/AI_crop.mp3", 0.0f, 0.0f, false, ""},
    {"AI:light", "sound/AI_light.mp3", 0.0f, 0.0f, false, ""},
    {"AI:phone_booth", "sound/phone_booth.mp3", 0.0f, 0.0f, false, ""},
    {"AI:phone_booth2", "sound/AI_phone_booth2.mp3", 0.0f, 0.0f, false, ""},
    {"AI:mailbox", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"AI:gasoline", "sound/AI_gasoline.mp3", 0.0f, 0.0f, false, ""},
    {"AI:dustbin", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"AI:board", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"AI:duckpool", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"AI:Decoration", "sound/AI_Decoration.mp3", 0.0f, 0.0f, false, ""},
    // Building
    {"Building:fire_station", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"Building:police_office", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"Building:road_management", "sound/Building_road_management.mp3", 0.0f, 0.0f, false, ""},
    {"Building:hospital", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    {"Building:forest_bureau", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"Building:wharf", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    {"Building:zelly_home", "sound/Building_zelly_home.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_01", "sound/P000_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_02", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_03", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_04", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_05", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_06", "sound/Building_build_06.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_07", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_08", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    {"Building:build_09", "sound/Building_building_hospital.mp3", 0.0f, 0.0f, false, ""},
    // P008
    {"P008:sfx_01", "sound/P008_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P008:sfx_02", "sound/_temp.mp3", 0.0f, 0.0f, false, ""},
    {"P008:sfx_03", "sound/P008_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    // P011
    {"P011:sfx_01", "sound/P021_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P011:sfx_02", "sound/P021_sfx_05.mp3", 0.0f, 0.0f, true, ""},
    {"P011:sfx_03", "sound/P011_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P011:sfx_04", "sound/P011_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"P011:sfx_05", "sound/P011_sfx_05.mp3", 0.0f, 0.0f, false, ""},
    {"P011:sfx_06", "sound/P011_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"P011:sfx_07", "sound/P011_sfx_07.mp3", 0.0f, 0.2f, false, ""},
    {"P011:sfx_09", "sound/P011_sfx_09.mp3", 0.0f, 0.0f, false, ""},
    {"P011:sfx_10", "sound/AI_bush.mp3", 0.0f, 0.0f, false, ""},
    {"P011:sfx_11", "sound/P011_sfx_11.mp3", 0.0f, 0.0f, false, ""},
    // P021
    {"P021:sfx_01", "sound/P021_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P021:sfx_03", "sound/P021_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P021:sfx_04", "sound/P021_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"P021:sfx_05", "sound/P021_sfx_05.mp3", 0.0f, 0.0f, true, ""},
    // P022
    {"P022:sfx_01", "sound/P021_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P022:sfx_02", "sound/_temp.mp3", 0.0f, 0.0f, false, ""},
    {"P022:sfx_03", "sound/P022_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P022:sfx_04", "sound/P021_sfx_05.mp3", 0.0f, 0.0f, true, ""},
    // P031
    {"P031:sfx_01", "sound/P031_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P031:sfx_02", "sound/P031_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P031:sfx_03", "sound/P031_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P031:sfx_04", "sound/P031_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"P031:sfx_05", "sound/P031_sfx_05.mp3", 0.0f, 0.0f, false, ""},
    {"P031:sfx_06", "sound/P031_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"P031:sfx_07", "sound/P031_sfx_07.mp3", 0.0f, 0.0f, false, ""},
    {"P031:sfx_08", "sound/P011_sfx_07.mp3", 0.0f, 0.0f, false, ""},
    // P041
    {"P041:sfx_01", "sound/AI_bush.mp3", 0.0f, 0.0f, false, ""},
    // P051
    {"P051:sfx_01", "sound/P051_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P051:sfx_02", "sound/P051_sfx_02_1.mp3:sound/P051_sfx_02_2.mp3", 0.0f, 0.0f, false, ""},
    {"P051:sfx_03", "sound/P051_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P051:sfx_04", "sound/P051_sfx_04.mp3", 0.7f, 0.0f, false, "P051:sfx_04"},
    // P052
    {"P052:sfx_02", "sound/P052_sfx_02.mp3", 0.1f, 0.0f, false, ""},
    // P053
    {"P053:sfx_01", "sound/P053_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P053:sfx_02", "sound/P053_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P053:sfx_03", "sound/P053_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P053:sfx_04", "sound/P051_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P053:sfx_05", "sound/P051_sfx_02_1.mp3:sound/P051_sfx_02_2.mp3", 0.0f, 0.0f, false, ""},
    {"P053:sfx_06", "sound/P053_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    // P061
    {"P061:sfx_01", "sound/P051_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P061:sfx_02", "sound/P051_sfx_02_1.mp3:sound/P051_sfx_02_2.mp3", 0.0f, 0.0f, false, ""},
    {"P061:sfx_04", "sound/P051_sfx_04.mp3", 0.7f, 0.0f, false, "P061:sfx_04"},
    // P062
    {"P062:sfx_02", "sound/P052_sfx_02.mp3", 0.1f, 0.0f, false, ""},
    // P063
    {"P063:sfx_01", "sound/P063_sfx_01.mp3", 0.0f, 0.0f, true, ""},
    {"P063:sfx_02", "sound/P063_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P063:sfx_03", "sound/P063_sfx_03.mp3", 3.0f, 0.0f, false, "P063:sfx_03"},
    {"P063:sfx_04", "sound/P063_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"P063:sfx_05", "sound/P063_sfx_05.mp3", 0.0f, 0.0f, false, ""},
    // P071
    {"P071:sfx_01", "sound/P071_sfx_01.mp3", 0.5f, 0.0f, false, "P071:sfx_01"},
    {"P071:sfx_02", "sound/P071_sfx_02.mp3", 0.0f, 0.0f, true, ""},
    {"P071:sfx_03", "sound/P071_sfx_03_1.mp3:sound/P071_sfx_03_2.mp3:sound/P071_sfx_03_3.mp3", 0.5f, 0.0f, false, "P071:sfx_03"},
    // P072
    {"P072:sfx_01", "sound/_temp.mp3", 0.0f, 0.0f, false, ""},
    {"P072:sfx_02", "sound/P072_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P072:sfx_06", "sound/P072_sfx_06.mp3", 0.0f, 0.0f, true, ""},
    // P081
    {"P081:sfx_01", "sound/P081_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P081:sfx_02", "sound/P081_sfx_02.mp3", 0.7f, 0.0f, false, "P081:sfx_02"},
    {"P081:sfx_03", "sound/P081_sfx_03.mp3", 0.7f, 0.0f, false, "P081:sfx_03"},
    // P082
    {"P082:sfx_01", "sound/P082_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P082:sfx_02", "sound/P082_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P082:sfx_03", "sound/P082_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P082:sfx_04", "sound/P082_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"P082:sfx_05", "sound/P082_sfx_05.mp3", 0.0f, 0.0f, false, ""},
    {"P082:sfx_06", "sound/P082_sfx_06.mp3", 0.0f, 0.0f, false, ""},
    {"P082:sfx_08", "sound/P082_sfx_08.mp3", 0.0f, 0.0f, false, ""},
    {"P082:sfx_09", "sound/P082_sfx_01.mp3", 0.0f, 0.55f, false, ""},
    // P091
    {"P091:sfx_01", "sound/P091_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P091:sfx_02", "sound/P091_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P091:sfx_03", "sound/P091_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P091:sfx_04", "sound/P091_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"P091:sfx_05", "sound/P091_sfx_05.mp3", 0.0f, 0.0f, false, ""},
    {"P091:sfx_07", "sound/P091_sfx_07.mp3", 0.0f, 0.0f, false, ""},
    {"P091:sfx_08", "sound/P091_sfx_08.mp3", 0.0f, 0.0f, false, ""},
    // P092
    {"P092:sfx_02", "sound/P092_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P092:sfx_03", "sound/Common_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P092:sfx_04", "sound/P092_sfx_04.mp3", 0.8f, 0.0f, false, "P092:sfx_04"},
    {"P092:sfx_05", "sound/P092_sfx_04.mp3", 0.8f, 0.0f, false, "P092:sfx_05"},
    {"P092:sfx_06", "sound/P092_sfx_05.mp3", 0.8f, 0.0f, false, "P092:sfx_06"},
    {"P092:sfx_07", "sound/P092_sfx_05.mp3", 0.8f, 0.0f, false, "P092:sfx_07"},
    {"P092:sfx_08", "sound/zelly_happy01.mp3:sound/zelly_happy02.mp3:sound/zelly_p092in.mp3", 0.0f, 0.0f, false, ""},
    // P101
    {"P101:sfx_01", "sound/P101_sfx_01.mp3", 0.0f, 0.0f, false, ""},
    {"P101:sfx_02", "sound/P101_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P101:sfx_03", "sound/P101_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P101:sfx_05", "sound/P101_sfx_05_1.mp3:sound/P101_sfx_05_2.mp3", 0.0f, 0.0f, false, ""},
    {"P101:sfx_06", "sound/P011_sfx_11.mp3", 0.0f, 0.0f, false, ""},
    // P102
    {"P102:sfx_01", "sound/zelly_happy01.mp3:sound/zelly_happy02.mp3:sound/zelly_p102in.mp3", 0.0f, 0.0f, false, ""},
    // P203
    {"P203:sfx_01", "sound/_temp.mp3", 0.0f, 0.0f, false, ""},
    {"P203:sfx_02", "sound/P203_sfx_02.mp3", 0.0f, 0.0f, false, ""},
    {"P203:sfx_03", "sound/P203_sfx_03.mp3", 0.0f, 0.0f, false, ""},
    {"P203:sfx_04", "sound/_temp.mp3", 0.0f, 0.0f, false, ""},
    // P001
    {"P001:sfx_01", "sound/Common_sfx_04.mp3", 0.0f, 0.0f, false, ""},
    {"P001:sfx_03", "sound/Effect_change01.mp3", 0.0f, 0.0f, false, ""},
    {"P001:sfx_04", "sound/P001_sfx_04.mp3", 0.0f, 0.0f, false, ""},
};

// The array's size comes from its rows, so this is what ties it to the declared count at compile
// time: adding or removing a sound means changing kRowCount too. It counts rows, not different
// keys. A row pasted twice with the count raised to match would pass here, and the table would
// then hold one row fewer than kRowCount.
static_assert(sizeof(kSoundRows) / sizeof(kSoundRows[0]) == SoundTemplate::kRowCount);

}  // namespace

// Reached through getRow(), hasSoundKey() and Lis(), so callers need no separate loading step. The
// first getRow("Common:button") finds no table, builds all the rows and then searches; the next
// call for any key stops at the first line and goes straight to the search. size() does not come
// through here and gives 0 until one of the others has been used.
void SoundTemplate::InitData() {
    // Without this return, each lookup would allocate the full set of rows only for addRow() to
    // free them again as duplicates. When it does go on, beginBuild() has already freed the old
    // rows, which also happens after a change of the language name although these sounds are the
    // same in every language. A row pointer or a Lis() result kept across such a change is
    // therefore no longer valid; look the key up again.
    if (!beginBuild()) return;
    // The order of the array has no effect on lookups or on Lis(), since the map sorts by key
    // bytes: "AI:Decoration" comes first, because capitals sort before small letters, and
    // "Zombie:unhappy" last, although the array begins with the BGM group and ends with P001. Rows
    // can be moved between the groups of the array freely as long as their keys stay the same.
    for (const SoundRowData& d : kSoundRows) {
        // Every row is an object of its own on the heap, because the table keeps pointers and
        // frees each with delete. A row placed on the stack or inside an array could not be handed
        // to addRow().
        SoundTemplate* row = new SoundTemplate();
        // Set before addRow() is called, which reads it as the row's key. The map keeps its own
        // copy of the text, and lookups use that copy: changing row->key later would not move the
        // row, only make it disagree with the key it is found under.
        row->key = d.key;
        // Passed on as one text, with the ":" still in it; the alternatives are not separated at
        // this point. For "Boy:hello" the row holds both paths in a single string, so code that
        // reads this field must not take it for one file name.
        row->files = d.files;
        // The same for every sound, also for those with a single file, and so not a column of the
        // array. A sound that needs another mode would need a new field in SoundRowData and a
        // value in each row.
        row->playMode = "NoRepetitionRandom";
        // This and the next two settings are copied as they stand, without a range check or a
        // change of unit, so a mistyped number in the array reaches the reader of the row
        // unaltered.
        row->maxPlayTime = d.maxPlayTime;
        row->delay = d.delay;
        row->loop = d.loop;
        // The listed keys are not looked up here, and could not be reliably: rows further down the
        // array are not in the table yet. A misspelt key in a list thus goes unnoticed by the
        // build, so compare new lists with the key column by eye.
        row->blockKeys = d.blockKeys;
        // Also the same for every row; differences in loudness between sounds do not come from
        // this table.
        row->volume = 1.0f;
        // Ownership passes to the table in either case: a stored row is freed at the next rebuild
        // or reset, while a row with a key already present is deleted at once and the earlier one
        // stays. The pointer must therefore not be used after this call unless the result is
        // checked. The result is ignored here, so of two rows with one key the later is dropped
        // silently.
        addRow(row->key, row);
    }
}
