#pragma once
// Skeletons the game loads by name (see ResourceNames.h for the shape).
// Included by ResourceNames.h after the types; not on its own.
//
// Map objects are loaded from "game/skeleton/map/%s.json" and ".atlas" by
// their key; the skeletons inside layouts are named by the layout files (the
// characters' "stand", the bubble, the heart bar's hearts and music button,
// the home page's pieces, the finish dialog's words, the loading smoke).

namespace res {

namespace skel {

inline constexpr std::string_view kBox[] = {"box"};

// Townsfolk and Zelly on the map (Model): layout "game/json/model_<name>.json",
// skeleton node "stand".
inline constexpr std::string_view kModelAnimations[] = {
    "aniIdle", "aniIdle02", "aniSpecial01", "aniSpecial02", "aniWalk", "aniRun", "aniHello",
    "aniHappy", "aniUnhappy", "aniHelp", "aniPain", "aniPainhelp", "aniCall", "aniDance"};
// The clothes slots of Zelly on the map (pictures of game/p001_cloth/*/image_main/).
inline constexpr std::string_view kMapClothesSlots[] = {
    "armls", "armlx", "armrs", "armrx", "body", "legl2", "legr2", "neck",
    "legls", "legrs", "hat", "hairl", "hairr", "toudinh", "arml2", "armr2"};
// The dressed Zelly (layout "game/json/model_zelly.json", node "stand").
inline constexpr std::string_view kDressedAnimations[] = {
    "aniIdle01", "aniYeah", "aniHappy01", "aniHappy02", "aniSuit01",
    "aniSuit02", "aniSuit03", "aniSuit04", "aniSuit05", "aniSuit06"};
inline constexpr std::string_view kDressedClothesSlots[] = {
    "arml", "armrshort", "armrlong", "body", "legl", "legr",
    "hat", "hairl", "hairr", "toudinh", "iteml01", "itemr01"};

inline constexpr std::string_view kBuildingAnimations[] = {"aniIdle", "aniTap", "aniOpen", "aniClose"};
inline constexpr std::string_view kBuiltAnimations[] = {"aniIdle", "aniTap", "aniFire", "aniFire_tap", "aniThief", "aniThief_tap"};
inline constexpr std::string_view kPropAnimations[] = {"aniIdle", "aniTap"};
inline constexpr std::string_view kBoothAnimations[] = {"aniIdle", "aniTap", "aniTap2"};
inline constexpr std::string_view kTreeAnimations[] = {"aniIdle", "aniTap", "aniFire", "aniFire_tap"};
inline constexpr std::string_view kSiteAnimations[] = {"aniIdle", "aniBuilding", "aniRuin"};
inline constexpr std::string_view kCrossingAnimations[] = {"aniIdle", "aniStop", "aniIdle2", "aniCross"};
inline constexpr std::string_view kLightAnimations[] = {"aniIdle", "aniRed2", "aniRed", "aniTap"};
inline constexpr std::string_view kBirdAnimations[] = {"aniIdle", "aniIdle2", "aniIdle3", "aniTap", "aniFly", "aniLand", "aniWait"};
inline constexpr std::string_view kBirdSkins[] = {"01", "02", "03", "04"};
inline constexpr std::string_view kEggAnimations[] = {"aniWait", "aniIdle", "aniTap"};
inline constexpr std::string_view kIdle[] = {"aniIdle"};

inline constexpr std::string_view kBubbleAnimations[] = {"aniStart", "aniIdle", "aniEnd", "aniStartF", "aniIdleF", "aniEndF"};
inline constexpr std::string_view kBubbleSkins[] = {"pao01", "pao02"};
inline constexpr std::string_view kBubbleSlots[] = {"icon", "zzz"};
inline constexpr std::string_view kBubbleBoxes[] = {"clickBox"};
inline constexpr std::string_view kMusicAnimations[] = {"aniApp", "aniIdle", "aniOut"};

inline constexpr std::string_view kEarthAnimations[] = {"aniIdle", "aniIn", "aniOpen", "aniAction"};
inline constexpr std::string_view kTitleAnimations[] = {"aniIn", "aniIdle"};
inline constexpr std::string_view kTitleTAnimations[] = {"aniIn", "aniFix01", "aniFix02", "aniIdle01",
                                                        "aniIdle02", "aniTap01", "aniTap02"};
// The event name; the value the home page listens for is kTitleTVertical.
inline constexpr std::string_view kTitleTEvents[] = {"event"};
inline constexpr std::string_view kTitleTVertical = "Vertical";
inline constexpr std::string_view kStartAnimations[] = {"aniApp", "aniIdle"};
inline constexpr std::string_view kWordsAnimations[] = {"aniDrop", "aniIdle"};
inline constexpr std::string_view kSmokeAnimations[] = {"aniSmoke"};

}  // namespace skel

// "game/skeleton/map/<key>" (the map's objects by key), and the layouts'
// skeletons by file.
#define ZELLY_SKELETON(path, anims, skins, slots, boxes, events) \
    SkeletonName{path ".json", path ".atlas", anims, skins, slots, boxes, events}

inline constexpr SkeletonName kSkeletonList[] = {
    // Characters.
    ZELLY_SKELETON("game/skeleton/model/zellyMain", skel::kModelAnimations, {}, skel::kMapClothesSlots, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/model/vampire", skel::kModelAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/model/dragon", skel::kModelAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/model/zombie", skel::kModelAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/model/primitive", skel::kModelAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/model/boy", skel::kModelAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/model/wolf", skel::kModelAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/model/alien", skel::kModelAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/model/zelly", skel::kDressedAnimations, {}, skel::kDressedClothesSlots, skel::kBox, {}),
    // Buildings of the map layout (Building) and on the plots (Build).
    ZELLY_SKELETON("game/skeleton/map/zelly_home", skel::kBuildingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/opera", skel::kBuildingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/wharf", skel::kBuildingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/fire_station", skel::kBuildingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/police_office", skel::kBuildingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/road_management", skel::kBuildingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/hospital", skel::kBuildingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/forest_bureau", skel::kBuildingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/house", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/zup", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/icecream_house", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/flower_house", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/barbershop", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/school", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/supermarket", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/shopping_mall", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/tv_station", skel::kBuiltAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/construction", skel::kSiteAnimations, {}, {}, skel::kBox, {}),
    // Townsfolk props (Ai) and trees (Tree).
    ZELLY_SKELETON("game/skeleton/map/police_car", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/fire_truck", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/mailbox", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/phone_booth", skel::kBoothAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/bush", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/crop", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/light", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/gasoline", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/dustbin", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/board", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/duckpool", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/Decoration", skel::kPropAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/tree", skel::kTreeAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/tree02", skel::kTreeAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/tree03", skel::kTreeAnimations, {}, {}, skel::kBox, {}),
    // The day's event props (cars n = 1 to 3).
    ZELLY_SKELETON("game/skeleton/map/car_wash01", skel::kIdle, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/car_wash02", skel::kIdle, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/car_wash03", skel::kIdle, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/car_broken01", skel::kIdle, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/car_broken02", skel::kIdle, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/car_broken03", skel::kIdle, {}, {}, skel::kBox, {}),
    // Crossings (Phy) and their traffic light.
    ZELLY_SKELETON("game/skeleton/map/roadblock01", skel::kCrossingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/roadblock02", skel::kCrossingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/bridge01", skel::kCrossingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/bridge02", skel::kCrossingAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/traffic_light", skel::kLightAnimations, {}, {}, skel::kBox, {}),
    // The bird, its egg, the train and the ships of the map layout.
    ZELLY_SKELETON("game/skeleton/map/bird", skel::kBirdAnimations, skel::kBirdSkins, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/egg", skel::kEggAnimations, {}, {}, skel::kBox, {}),
    ZELLY_SKELETON("game/skeleton/map/train", skel::kIdle, {}, {}, {}, {}),
    ZELLY_SKELETON("game/skeleton/map/ship", skel::kIdle, {}, {}, {}, {}),
    // Thought bubble ("game/json/bubble.json", node "bubble").
    ZELLY_SKELETON("game/skeleton/bubble/bubble", skel::kBubbleAnimations, skel::kBubbleSkins, skel::kBubbleSlots,
                   skel::kBubbleBoxes, {}),
    // Heart bar ("game/json/p000_map_heart.json"): the hearts ("heartbar",
    // "heartbar01" to "heartbar03", "marlixbird") and the music button.
    ZELLY_SKELETON("game/skeleton/heart/heartbar", skel::kIdle, {}, {}, {}, {}),
    ZELLY_SKELETON("game/skeleton/heart/music_button", skel::kMusicAnimations, {}, {}, skel::kBox, {}),
    // Home page ("game/json/p301_homepage.json").
    ZELLY_SKELETON("game/skeleton/p301_homepage/earth", skel::kEarthAnimations, {}, {}, {}, {}),
    ZELLY_SKELETON("game/skeleton/p301_homepage/clouds", skel::kIdle, {}, {}, {}, {}),
    ZELLY_SKELETON("game/skeleton/p301_homepage/title", skel::kTitleAnimations, {}, {}, {}, {}),
    ZELLY_SKELETON("game/skeleton/p301_homepage/title_T", skel::kTitleTAnimations, {}, {}, {}, skel::kTitleTEvents),
    ZELLY_SKELETON("game/skeleton/p301_homepage/start", skel::kStartAnimations, {}, {}, {}, {}),
    // Finish dialog ("words") and the loading screen of a mini-game ("smoke").
    ZELLY_SKELETON("game/skeleton/p003_finish/words", skel::kWordsAnimations, {}, {}, {}, {}),
    ZELLY_SKELETON("game/skeleton/p202_loading/smoke", skel::kSmokeAnimations, {}, {}, {}, {}),
};

#undef ZELLY_SKELETON

// Every skeleton of the pack.
inline constexpr std::span<const SkeletonName> kSkeletons{kSkeletonList};

// Skeleton files of the characters by the layout name of their model
// ("zellyMain", "vampire", ...; the model layouts name these files).
inline constexpr std::string_view kModelSkeletonFolder = "game/skeleton/model/";

} // namespace res
