/*
 * Compile-time tables that tie each layout file to the nodes and animations used from it. A layout
 * is built up in steps: an array of nodes with the kind each one needs, an array of animation
 * names where there are some, and a LayoutName that points at both. The pointers to these entries
 * are gathered in one list at the end, which allLayouts() in ResourceNames.h hands out for
 * walking. A new layout therefore needs its arrays, its LayoutName and a line in that list;
 * without the last, the walk does not reach it.
 */
#pragma once
// Layout files the game loads, the nodes it looks up in each and the
// animations it plays by name (see ResourceNames.h). A node name "a/b" is the
// child "b" of the node "a" (names that the layout repeats under several
// parents). Included by ResourceNames.h after the types.

namespace res {
namespace layout {

// The info dialog of the scene base and the home page.
inline constexpr LayoutNode kInfoDialogNodes[] = {
    {"close", kJsonNodeTypeButton}, {"likeUs", kJsonNodeTypeButton}, {"contactUs", kJsonNodeTypeButton},
    {"rateUs", kJsonNodeTypeButton},
};
// The LayoutName holds only a view of the node array, so the array has to be a named constant with
// static storage that outlives it. The empty braces at the end mean that no animation is played by
// name. This is the one path in these tables that does not start with "game/json/".
inline constexpr LayoutName kInfoDialog{"infoDialog/infoDialog.json", kInfoDialogNodes, {}};

// Loading screen of jump types 1, 2, 3 and 6.
inline constexpr LayoutNode kLoading1Nodes[] = {
    {"plant", kJsonNodeTypeLayer}, {"plant_shadow", kJsonNodeTypeSprite}, {"cloudLayer", kJsonNodeTypeLayer},
    {"cloudLayer_0", kJsonNodeTypeLayer}, {"HealthNotice_0", kJsonNodeTypeNone},
};
// Animation names belong to a single layout file. The next loading screen uses the same two texts,
// but they name animations of its own file, so a rename in one does not carry over to the other.
inline constexpr std::string_view kLoading1Animations[] = {"Animation0", "Animation1"};
// "cloudLayer" and "cloudLayer_0" are two separate nodes, and so are "plant" and "plant_shadow";
// the suffix is part of the name. "HealthNotice_0" has no fixed kind, so it is found with
// getSubNode instead of a typed getter.
inline constexpr LayoutName kLoading1{"game/json/p201_loading1.json", kLoading1Nodes, kLoading1Animations};

// Loading screen into a mini-game (jump type 4).
inline constexpr LayoutNode kLoading2Nodes[] = {
    {"lightLayer", kJsonNodeTypeLayer}, {"laserLayer", kJsonNodeTypeLayer}, {"zellyLayer", kJsonNodeTypeLayer},
    {"smoke", kJsonNodeTypeSkeleton}, {"HealthNotice_0", kJsonNodeTypeNone},
};
// Kept apart from kLoading1Animations although the texts are equal, so that either screen can
// change its animations alone.
inline constexpr std::string_view kLoading2Animations[] = {"Animation0", "Animation1"};
// The kind given for a node must be the one its getter asks for: "smoke" is looked up as a
// skeleton, while the three layers beside it are looked up as layers. A node changed to another
// kind in the layout needs its entry changed here as well.
inline constexpr LayoutName kLoading2{"game/json/p202_loading2.json", kLoading2Nodes, kLoading2Animations};

// Loading screen of a new day (jump type 5).
inline constexpr LayoutNode kLoading3Nodes[] = {
    {"HealthNotice_0", kJsonNodeTypeNone},
};
// The numbers start at 3 here, not at 0 as on the other two loading screens, so code that handles
// all three screens cannot assume a common animation name.
inline constexpr std::string_view kLoading3Animations[] = {"Animation3", "Animation4"};
// Only one node is looked up by name on this screen. The array form stays even for a single entry,
// because LayoutName takes a span of nodes.
inline constexpr LayoutName kLoading3{"game/json/p203_loading3.json", kLoading3Nodes, kLoading3Animations};

// The home page.
inline constexpr LayoutNode kHomePageNodes[] = {
    {"earth", kJsonNodeTypeSkeleton}, {"title", kJsonNodeTypeSkeleton}, {"title_T", kJsonNodeTypeSkeleton},
    {"start", kJsonNodeTypeSkeleton}, {"clouds", kJsonNodeTypeSkeleton}, {"rollingLayer", kJsonNodeTypeLayer},
    {"HealthNotice", kJsonNodeTypeNone},
};
// The notice is called "HealthNotice" here and on the town map, but "HealthNotice_0" on the
// loading screens, so the name cannot be shared between them. "title" and "title_T" are two
// skeletons, told apart by the suffix alone.
inline constexpr LayoutName kHomePage{"game/json/p301_homepage.json", kHomePageNodes, {}};

// The prepare dialog of an event.
inline constexpr LayoutNode kPrepareNodes[] = {
    {"close", kJsonNodeTypeLayer}, {"playbutton", kJsonNodeTypeButton}, {"leavebutton", kJsonNodeTypeButton},
    {"gameNo", kJsonNodeTypeSprite},
};
// "close" is a layer in this dialog but a button in the info dialog. The kind goes with the layout
// and not with the name, so an entry copied from another table has to have its kind checked.
inline constexpr LayoutName kPrepare{"game/json/p002_prepare.json", kPrepareNodes, {}};

// The finish dialog of a mini-game.
inline constexpr LayoutNode kFinishNodes[] = {
    {"heartLayer01", kJsonNodeTypeLayer}, {"heartLayer02", kJsonNodeTypeLayer}, {"heartLayer03", kJsonNodeTypeLayer},
    {"heartLayer01/slot01", kJsonNodeTypeSprite}, {"heartLayer02/slot01", kJsonNodeTypeSprite},
    {"heartLayer02/slot02", kJsonNodeTypeSprite}, {"heartLayer03/slot01", kJsonNodeTypeSprite},
    {"heartLayer03/slot02", kJsonNodeTypeSprite}, {"heartLayer03/slot03", kJsonNodeTypeSprite},
    {"words", kJsonNodeTypeSkeleton}, {"Zelly", kJsonNodeTypeSkeleton}, {"ZellyLayer", kJsonNodeTypeLayer},
    {"curtain_1", kJsonNodeTypeSprite}, {"curtain_2L", kJsonNodeTypeSprite}, {"curtain_2R", kJsonNodeTypeSprite},
    {"glowLayer", kJsonNodeTypeLayer}, {"glow01", kJsonNodeTypeSprite}, {"glow02", kJsonNodeTypeSprite},
    {"glow03", kJsonNodeTypeSprite}, {"glow04", kJsonNodeTypeSprite}, {"glow05", kJsonNodeTypeSprite},
    {"glow06", kJsonNodeTypeSprite}, {"glow07", kJsonNodeTypeSprite}, {"glow08", kJsonNodeTypeSprite},
    {"buttonLayer", kJsonNodeTypeLayer}, {"ok", kJsonNodeTypeButton}, {"restart", kJsonNodeTypeButton},
};
// An array even for one name, since the animations member of LayoutName is a span of names.
inline constexpr std::string_view kFinishAnimations[] = {"Animation1"};
// The slot names repeat under the three heart layers, so they are written as paths:
// "heartLayer02/slot01" is the first slot of the second layer, not that of the third. The layers
// hold one, two and three slots, which makes six slot entries in all. "ZellyLayer" is written with
// a capital here, while the loading screen into a mini-game has "zellyLayer"; the two spellings
// are different names.
inline constexpr LayoutName kFinish{"game/json/p003_finish.json", kFinishNodes, kFinishAnimations};

// The yes/no or OK question.
inline constexpr LayoutNode kPopupNodes[] = {
    {"yes", kJsonNodeTypeSprite}, {"no", kJsonNodeTypeSprite}, {"ok", kJsonNodeTypeSprite},
    {"textImage", kJsonNodeTypeBMFont}, {"textImage005", kJsonNodeTypeBMFont}, {"p005", kJsonNodeTypeLayer},
    {"building", kJsonNodeTypeSprite}, {"num", kJsonNodeTypeBMFont},
};
// QuestionStandIn.cpp loads this same file through its own path constant, so a renamed file has to
// be changed in both places. It uses "yes", "no", "ok" and "textImage" from this table. The
// answers are sprites and not buttons, and the text is a bitmap font label.
inline constexpr LayoutName kPopup{"game/json/p006_popup.json", kPopupNodes, {}};

// Map character "zellyMain".
inline constexpr LayoutNode kModelZellyMainNodes[] = {
    {"stand", kJsonNodeTypeSkeleton}, {"tips", kJsonNodeTypeSprite}, {"bubbleLayer", kJsonNodeTypeLayer},
    {"arrowLayer", kJsonNodeTypeLayer}, {"arrowLayer/arrow_l", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_r", kJsonNodeTypeSprite}, {"arrowLayer/arrow_u", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_d", kJsonNodeTypeSprite},
};
// The eight map characters list the same eight nodes, each in an array of its own. A node that the
// code looks up on all characters must therefore be added to all eight arrays, or the walk checks
// it for some characters and not for others.
inline constexpr LayoutName kModelZellyMain{"game/json/model_zellyMain.json", kModelZellyMainNodes, {}};

// Map character "vampire".
inline constexpr LayoutNode kModelVampireNodes[] = {
    {"stand", kJsonNodeTypeSkeleton}, {"tips", kJsonNodeTypeSprite}, {"bubbleLayer", kJsonNodeTypeLayer},
    {"arrowLayer", kJsonNodeTypeLayer}, {"arrowLayer/arrow_l", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_r", kJsonNodeTypeSprite}, {"arrowLayer/arrow_u", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_d", kJsonNodeTypeSprite},
};
// The parent "arrowLayer" has its own entry beside its four children, because a path such as
// "arrowLayer/arrow_l" names only the child; the layer itself would otherwise not be listed.
inline constexpr LayoutName kModelVampire{"game/json/model_vampire.json", kModelVampireNodes, {}};

// Map character "dragon".
inline constexpr LayoutNode kModelDragonNodes[] = {
    {"stand", kJsonNodeTypeSkeleton}, {"tips", kJsonNodeTypeSprite}, {"bubbleLayer", kJsonNodeTypeLayer},
    {"arrowLayer", kJsonNodeTypeLayer}, {"arrowLayer/arrow_l", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_r", kJsonNodeTypeSprite}, {"arrowLayer/arrow_u", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_d", kJsonNodeTypeSprite},
};
inline constexpr LayoutName kModelDragon{"game/json/model_dragon.json", kModelDragonNodes, {}};

// Map character "zombie".
inline constexpr LayoutNode kModelZombieNodes[] = {
    {"stand", kJsonNodeTypeSkeleton}, {"tips", kJsonNodeTypeSprite}, {"bubbleLayer", kJsonNodeTypeLayer},
    {"arrowLayer", kJsonNodeTypeLayer}, {"arrowLayer/arrow_l", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_r", kJsonNodeTypeSprite}, {"arrowLayer/arrow_u", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_d", kJsonNodeTypeSprite},
};
// The four arrow names differ only in their last letter, and each is written with its parent in
// front, so moving the arrows under another layer in a character's file changes four entries of
// that character's array.
inline constexpr LayoutName kModelZombie{"game/json/model_zombie.json", kModelZombieNodes, {}};

// Map character "primitive".
inline constexpr LayoutNode kModelPrimitiveNodes[] = {
    {"stand", kJsonNodeTypeSkeleton}, {"tips", kJsonNodeTypeSprite}, {"bubbleLayer", kJsonNodeTypeLayer},
    {"arrowLayer", kJsonNodeTypeLayer}, {"arrowLayer/arrow_l", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_r", kJsonNodeTypeSprite}, {"arrowLayer/arrow_u", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_d", kJsonNodeTypeSprite},
};
inline constexpr LayoutName kModelPrimitive{"game/json/model_primitive.json", kModelPrimitiveNodes, {}};

// Map character "boy".
inline constexpr LayoutNode kModelBoyNodes[] = {
    {"stand", kJsonNodeTypeSkeleton}, {"tips", kJsonNodeTypeSprite}, {"bubbleLayer", kJsonNodeTypeLayer},
    {"arrowLayer", kJsonNodeTypeLayer}, {"arrowLayer/arrow_l", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_r", kJsonNodeTypeSprite}, {"arrowLayer/arrow_u", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_d", kJsonNodeTypeSprite},
};
// The paths of the eight characters follow one pattern, "game/json/model_" + name + ".json", with
// the name exactly as given in the comment above each table: "boy" gives
// "game/json/model_boy.json".
inline constexpr LayoutName kModelBoy{"game/json/model_boy.json", kModelBoyNodes, {}};

// Map character "wolf".
inline constexpr LayoutNode kModelWolfNodes[] = {
    {"stand", kJsonNodeTypeSkeleton}, {"tips", kJsonNodeTypeSprite}, {"bubbleLayer", kJsonNodeTypeLayer},
    {"arrowLayer", kJsonNodeTypeLayer}, {"arrowLayer/arrow_l", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_r", kJsonNodeTypeSprite}, {"arrowLayer/arrow_u", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_d", kJsonNodeTypeSprite},
};
inline constexpr LayoutName kModelWolf{"game/json/model_wolf.json", kModelWolfNodes, {}};

// Map character "alien".
inline constexpr LayoutNode kModelAlienNodes[] = {
    {"stand", kJsonNodeTypeSkeleton}, {"tips", kJsonNodeTypeSprite}, {"bubbleLayer", kJsonNodeTypeLayer},
    {"arrowLayer", kJsonNodeTypeLayer}, {"arrowLayer/arrow_l", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_r", kJsonNodeTypeSprite}, {"arrowLayer/arrow_u", kJsonNodeTypeSprite},
    {"arrowLayer/arrow_d", kJsonNodeTypeSprite},
};
// A further map character needs three things: a node array like this one, a LayoutName with its
// file, and a pointer in kLayoutList below.
inline constexpr LayoutName kModelAlien{"game/json/model_alien.json", kModelAlienNodes, {}};

// The dressed Zelly of the wardrobe, loading screen and finish dialog.
inline constexpr LayoutNode kModelZellyNodes[] = {
    {"stand", kJsonNodeTypeSkeleton},
};
// Not to be confused with "game/json/model_zellyMain.json", the map character: this file is used
// with "stand" alone, so tips, bubble and arrows must not be looked up in it on the strength of
// the similar name.
inline constexpr LayoutName kModelZelly{"game/json/model_zelly.json", kModelZellyNodes, {}};

// The thought bubble.
inline constexpr LayoutNode kBubbleNodes[] = {
    {"bubble", kJsonNodeTypeSkeleton}, {"thought", kJsonNodeTypeSprite},
};
// This is a layout of its own, apart from the "bubbleLayer" node that the map characters list. Its
// two nodes have different kinds: "bubble" is a skeleton and "thought" a sprite.
inline constexpr LayoutName kBubble{"game/json/bubble.json", kBubbleNodes, {}};

// The wardrobe.
inline constexpr LayoutNode kWardrobeNodes[] = {
    {"background", kJsonNodeTypeNone}, {"frameLayer", kJsonNodeTypeLayer}, {"camera", kJsonNodeTypeSprite},
    {"frameLeft1", kJsonNodeTypeSprite}, {"leftLayer", kJsonNodeTypeNone}, {"close1", kJsonNodeTypeSprite},
    {"close2", kJsonNodeTypeButton}, {"hat", kJsonNodeTypeButton}, {"head", kJsonNodeTypeButton},
    {"cloth", kJsonNodeTypeButton}, {"item", kJsonNodeTypeButton}, {"random", kJsonNodeTypeButton},
    {"hat_back", kJsonNodeTypeSprite}, {"head_back", kJsonNodeTypeSprite}, {"cloth_back", kJsonNodeTypeSprite},
    {"item_back", kJsonNodeTypeSprite}, {"item01", kJsonNodeTypeSprite}, {"item02", kJsonNodeTypeSprite},
    {"item03", kJsonNodeTypeSprite}, {"item04", kJsonNodeTypeSprite}, {"item05", kJsonNodeTypeSprite},
    {"item06", kJsonNodeTypeSprite}, {"item07", kJsonNodeTypeSprite}, {"item08", kJsonNodeTypeSprite},
    {"item09", kJsonNodeTypeSprite}, {"correct01", kJsonNodeTypeSprite}, {"correct02", kJsonNodeTypeSprite},
    {"correct03", kJsonNodeTypeSprite}, {"correct04", kJsonNodeTypeSprite}, {"correct05", kJsonNodeTypeSprite},
    {"correct06", kJsonNodeTypeSprite}, {"correct07", kJsonNodeTypeSprite}, {"correct08", kJsonNodeTypeSprite},
    {"correct09", kJsonNodeTypeSprite}, {"mirror", kJsonNodeTypeSprite}, {"zelly", kJsonNodeTypeLayer},
    {"zellyLayer", kJsonNodeTypeNone},
};
// The numbered sprites come in two rows of nine, "item01" to "item09" and "correct01" to
// "correct09", so a tenth place would need an entry in both. The four buttons "hat", "head",
// "cloth" and "item" each have a "_back" sprite, while "random" has none. "close1" is a sprite but
// "close2" a button, so the two cannot be fetched with the same typed getter.
inline constexpr LayoutName kWardrobe{"game/json/p001_cloth.json", kWardrobeNodes, {}};

// The town map.
inline constexpr LayoutNode kTownMapNodes[] = {
    {"HealthNotice", kJsonNodeTypeNone}, {"bgLayer", kJsonNodeTypeLayer}, {"ornamentDownLayer", kJsonNodeTypeLayer},
    {"ornamentUpLayer", kJsonNodeTypeLayer}, {"ornamentOtherLayer", kJsonNodeTypeLayer},
    {"aiLayer", kJsonNodeTypeLayer}, {"buildingLayer", kJsonNodeTypeLayer}, {"treeLayer", kJsonNodeTypeLayer},
    {"phy_01", kJsonNodeTypeLayer}, {"phy_02", kJsonNodeTypeLayer}, {"phy_03", kJsonNodeTypeLayer},
    {"phy_04", kJsonNodeTypeLayer}, {"trainLayer", kJsonNodeTypeLayer}, {"ship1", kJsonNodeTypeSkeleton},
    {"ship2", kJsonNodeTypeSkeleton}, {"eventTips", kJsonNodeTypeSprite}, {"eventTips/tipsHead", kJsonNodeTypeSprite},
    {"eventTips/tipsLayer", kJsonNodeTypeLayer}, {"eventThrow", kJsonNodeTypeSprite},
    {"shipConLayer_11", kJsonNodeTypeLayer}, {"shipConLayer_12", kJsonNodeTypeLayer},
    {"shipConLayer_21", kJsonNodeTypeLayer}, {"shipConLayer_22", kJsonNodeTypeLayer},
    {"trainOpenLayer_1", kJsonNodeTypeLayer}, {"trainOpenLayer_2", kJsonNodeTypeLayer},
    {"trainTriggerLayer", kJsonNodeTypeLayer}, {"buildFeildLayer", kJsonNodeTypeLayer},
    {"buildFeildLayer/buildFeild_01", kJsonNodeTypeNone}, {"buildFeildLayer/buildFeild_02", kJsonNodeTypeNone},
    {"buildFeildLayer/buildFeild_03", kJsonNodeTypeNone}, {"buildFeildLayer/buildFeild_04", kJsonNodeTypeNone},
    {"buildFeildLayer/buildFeild_05", kJsonNodeTypeNone}, {"buildFeildLayer/buildFeild_06", kJsonNodeTypeNone},
    {"buildFeildLayer/buildFeild_07", kJsonNodeTypeNone}, {"buildFeildLayer/buildFeild_08", kJsonNodeTypeNone},
    {"buildFeildLayer/buildFeild_09", kJsonNodeTypeNone}, {"waypointLayer", kJsonNodeTypeLayer},
    {"waypointLayer/waypoint_01", kJsonNodeTypeLayer}, {"waypointLayer/waypoint_02", kJsonNodeTypeLayer},
    {"waypointLayer/waypoint_03", kJsonNodeTypeLayer}, {"waypointLayer/waypoint_04", kJsonNodeTypeLayer},
    {"waypointLayer/waypoint_05", kJsonNodeTypeLayer}, {"waypointLayer/waypoint_06", kJsonNodeTypeLayer},
    {"waypointLayer/waypoint_07", kJsonNodeTypeLayer}, {"achievementLayer", kJsonNodeTypeLayer},
    {"achievementLayer/gem_01", kJsonNodeTypeNone}, {"achievementLayer/gem_02", kJsonNodeTypeNone},
    {"achievementLayer/gem_03", kJsonNodeTypeNone}, {"achievementLayer/gem_04", kJsonNodeTypeNone},
    {"achievementLayer/gem_05", kJsonNodeTypeNone}, {"achievementLayer/gem_06", kJsonNodeTypeNone},
    {"achievementLayer/gem_07", kJsonNodeTypeNone}, {"achievementLayer/gem_08", kJsonNodeTypeNone},
    {"achievementLayer/gem_09", kJsonNodeTypeNone}, {"achievementLayer/gem_10", kJsonNodeTypeNone},
    {"achievementLayer/gem_11", kJsonNodeTypeNone}, {"achievementLayer/gem_12", kJsonNodeTypeNone},
    {"achievementCon", kJsonNodeTypeLayer},
};
// The longest animation list of these tables. The names do not share one style, "trainAnimation"
// beginning with a small letter and "Wave01" with a capital, so copy them exactly when adding a
// call that plays one.
inline constexpr std::string_view kTownMapAnimations[] = {"trainAnimation", "shipAnimation1", "shipAnimation2", "Wave01", "Wave02", "Wave03"};
// Names here are keys into the layout, so a spelling such as "buildFeildLayer" can only change in
// the layout, in the code that looks it up and in this table together. The numbered children run
// to different ends: nine build places, seven waypoints and twelve gems. Waypoints have to be
// layers, while build places and gems may be of any kind. A range made longer in the layout needs
// its new entries here, as nothing derives them from a count.
inline constexpr LayoutName kTownMap{"game/json/p000_map.json", kTownMapNodes, kTownMapAnimations};

// The heart bar of the town map.
inline constexpr LayoutNode kHeartBarNodes[] = {
    {"mapTips", kJsonNodeTypeLayer}, {"mapTips/num", kJsonNodeTypeBMFont},
    {"mapTips/heartbar", kJsonNodeTypeSkeleton}, {"mapTips/addLayer", kJsonNodeTypeLayer},
    {"minimap", kJsonNodeTypeSprite}, {"sceneComplete", kJsonNodeTypeLayer},
    {"sceneComplete/heartbar", kJsonNodeTypeSkeleton}, {"gameComplete", kJsonNodeTypeLayer},
    {"gameComplete/heart01", kJsonNodeTypeLayer}, {"gameComplete/heart01/heartbar01", kJsonNodeTypeSkeleton},
    {"gameComplete/heart02", kJsonNodeTypeLayer}, {"gameComplete/heart02/heartbar01", kJsonNodeTypeSkeleton},
    {"gameComplete/heart02/heartbar02", kJsonNodeTypeSkeleton}, {"gameComplete/heart03", kJsonNodeTypeLayer},
    {"gameComplete/heart03/heartbar01", kJsonNodeTypeSkeleton},
    {"gameComplete/heart03/heartbar02", kJsonNodeTypeSkeleton},
    {"gameComplete/heart03/heartbar03", kJsonNodeTypeSkeleton}, {"chestPoint", kJsonNodeTypeLayer},
    {"achieveTip", kJsonNodeTypeSprite}, {"achieveTip/icon", kJsonNodeTypeSprite},
    {"achieveTip/name", kJsonNodeTypeBMFont}, {"marlixbird", kJsonNodeTypeSkeleton},
    {"musicButton", kJsonNodeTypeSkeleton},
};
// Paths go three names deep here: "gameComplete/heart03/heartbar02" is the second bar inside the
// third heart layer. The layers "heart01", "heart02" and "heart03" hold one, two and three bars.
// The plain name "heartbar" occurs under both "mapTips" and "sceneComplete", so it is listed only
// with its parent in front.
inline constexpr LayoutName kHeartBar{"game/json/p000_map_heart.json", kHeartBarNodes, {}};

// The minimap dialog.
inline constexpr LayoutNode kMinimapNodes[] = {
    {"mini_bg", kJsonNodeTypeSprite}, {"bg", kJsonNodeTypeLayer}, {"zelly", kJsonNodeTypeSprite},
    {"mail", kJsonNodeTypeSprite}, {"bag", kJsonNodeTypeSprite}, {"events", kJsonNodeTypeSprite},
    {"icon", kJsonNodeTypeLayer}, {"skip", kJsonNodeTypeSprite},
};
// Several short names return in other layouts with another kind: "zelly" is a sprite here but a
// layer in the wardrobe, and "icon" is a layer here but a sprite in the delete-building dialog.
// Each entry holds for its own file only.
inline constexpr LayoutName kMinimap{"game/json/p004_minimap.json", kMinimapNodes, {}};

// The build shop.
inline constexpr LayoutNode kBuildShopNodes[] = {
    {"centerPoint", kJsonNodeTypeLayer}, {"scrollView_build", kJsonNodeTypeScrollView},
    {"item_01", kJsonNodeTypeLayer}, {"item_01/num", kJsonNodeTypeBMFont}, {"item_01/icon", kJsonNodeTypeSprite},
    {"item_01/bg", kJsonNodeTypeSprite}, {"item_01/lock", kJsonNodeTypeSprite}, {"item_02", kJsonNodeTypeLayer},
    {"item_02/num", kJsonNodeTypeBMFont}, {"item_02/icon", kJsonNodeTypeSprite}, {"item_02/bg", kJsonNodeTypeSprite},
    {"item_02/lock", kJsonNodeTypeSprite}, {"item_03", kJsonNodeTypeLayer}, {"item_03/num", kJsonNodeTypeBMFont},
    {"item_03/icon", kJsonNodeTypeSprite}, {"item_03/bg", kJsonNodeTypeSprite}, {"item_03/lock", kJsonNodeTypeSprite},
    {"item_04", kJsonNodeTypeLayer}, {"item_04/num", kJsonNodeTypeBMFont}, {"item_04/icon", kJsonNodeTypeSprite},
    {"item_04/bg", kJsonNodeTypeSprite}, {"item_04/lock", kJsonNodeTypeSprite}, {"item_05", kJsonNodeTypeLayer},
    {"item_05/num", kJsonNodeTypeBMFont}, {"item_05/icon", kJsonNodeTypeSprite}, {"item_05/bg", kJsonNodeTypeSprite},
    {"item_05/lock", kJsonNodeTypeSprite}, {"item_06", kJsonNodeTypeLayer}, {"item_06/num", kJsonNodeTypeBMFont},
    {"item_06/icon", kJsonNodeTypeSprite}, {"item_06/bg", kJsonNodeTypeSprite}, {"item_06/lock", kJsonNodeTypeSprite},
    {"item_07", kJsonNodeTypeLayer}, {"item_07/num", kJsonNodeTypeBMFont}, {"item_07/icon", kJsonNodeTypeSprite},
    {"item_07/bg", kJsonNodeTypeSprite}, {"item_07/lock", kJsonNodeTypeSprite}, {"item_08", kJsonNodeTypeLayer},
    {"item_08/num", kJsonNodeTypeBMFont}, {"item_08/icon", kJsonNodeTypeSprite}, {"item_08/bg", kJsonNodeTypeSprite},
    {"item_08/lock", kJsonNodeTypeSprite}, {"item_09", kJsonNodeTypeLayer}, {"item_09/num", kJsonNodeTypeBMFont},
    {"item_09/icon", kJsonNodeTypeSprite}, {"item_09/bg", kJsonNodeTypeSprite}, {"item_09/lock", kJsonNodeTypeSprite},
};
// Each of the nine items takes five entries: the item layer itself and its "num", "icon", "bg" and
// "lock" children. That makes 45, or 47 with the centre point and the scroll view. A tenth item
// would add five more, "item_10" and its four children. The underscore belongs to the name; the
// wardrobe writes its own items as "item01".
inline constexpr LayoutName kBuildShop{"game/json/p005_build.json", kBuildShopNodes, {}};

// The delete-building dialog.
inline constexpr LayoutNode kDeleteBuildingNodes[] = {
    {"bg", kJsonNodeTypeSprite}, {"num", kJsonNodeTypeBMFont}, {"icon", kJsonNodeTypeSprite},
    {"yes", kJsonNodeTypeSprite}, {"no", kJsonNodeTypeSprite},
};
// As in the popup question, "yes" and "no" are sprites and not buttons. There is no "ok" node in
// this table, so code shared with the popup has to allow for its absence.
inline constexpr LayoutName kDeleteBuilding{"game/json/p007_delete.json", kDeleteBuildingNodes, {}};

// The achievements board.
inline constexpr LayoutNode kAchievementsNodes[] = {
    {"waypoint_bg_center", kJsonNodeTypeLayer}, {"waypoint_bg_left", kJsonNodeTypeLayer},
    {"waypoint_bg_right", kJsonNodeTypeLayer}, {"waypoint_text_left_1", kJsonNodeTypeLayer},
    {"waypoint_text_left_2", kJsonNodeTypeLayer}, {"waypoint_text_right_1", kJsonNodeTypeLayer},
    {"waypoint_text_right_2", kJsonNodeTypeLayer}, {"stoneLayer", kJsonNodeTypeSprite},
    {"stoneLayer/gem_01", kJsonNodeTypeSprite}, {"stoneLayer/gem_02", kJsonNodeTypeSprite},
    {"stoneLayer/gem_03", kJsonNodeTypeSprite}, {"stoneLayer/gem_04", kJsonNodeTypeSprite},
    {"stoneLayer/gem_05", kJsonNodeTypeSprite}, {"stoneLayer/gem_06", kJsonNodeTypeSprite},
    {"stoneLayer/gem_07", kJsonNodeTypeSprite}, {"stoneLayer/gem_08", kJsonNodeTypeSprite},
    {"stoneLayer/gem_09", kJsonNodeTypeSprite}, {"stoneLayer/gem_10", kJsonNodeTypeSprite},
    {"stoneLayer/gem_11", kJsonNodeTypeSprite}, {"stoneLayer/gem_12", kJsonNodeTypeSprite},
    {"stoneLayer/q01", kJsonNodeTypeSprite}, {"stoneLayer/q02", kJsonNodeTypeSprite},
    {"stoneLayer/q03", kJsonNodeTypeSprite}, {"stoneLayer/q04", kJsonNodeTypeSprite},
    {"stoneLayer/q05", kJsonNodeTypeSprite}, {"stoneLayer/q06", kJsonNodeTypeSprite},
    {"stoneLayer/q07", kJsonNodeTypeSprite}, {"stoneLayer/q08", kJsonNodeTypeSprite},
    {"stoneLayer/q09", kJsonNodeTypeSprite}, {"stoneLayer/q10", kJsonNodeTypeSprite},
    {"stoneLayer/q11", kJsonNodeTypeSprite}, {"stoneLayer/q12", kJsonNodeTypeSprite},
    {"textLayer", kJsonNodeTypeLayer}, {"textLayer/name", kJsonNodeTypeBMFont},
    {"textLayer/text", kJsonNodeTypeBMFont}, {"icon", kJsonNodeTypeSprite}, {"text_bg", kJsonNodeTypeSprite},
    {"touch", kJsonNodeTypeLayer}, {"bg", kJsonNodeTypeLayer},
};
// "stoneLayer" is looked up as a sprite in spite of its name, while "textLayer" is a layer. Under
// "stoneLayer" there are two rows of twelve with matching numbers, "gem_01" to "gem_12" and "q01"
// to "q12"; the first row has an underscore in its names and the second has not. The gems have to
// be sprites here, although the town map takes its own "gem_01" to "gem_12" in any kind.
inline constexpr LayoutName kAchievements{"game/json/p008_achievement.json", kAchievementsNodes, {}};

} // namespace layout

// Holds pointers, so an entry is not copied and stays the same object that game code names
// directly, such as layout::kPopup. The size comes from the lines themselves, at present 25, one
// for each LayoutName above. Leaving a line out still compiles, so the list has to be kept
// complete by hand.
inline constexpr const LayoutName* kLayoutList[] = {
    &layout::kInfoDialog,
    &layout::kLoading1,
    &layout::kLoading2,
    &layout::kLoading3,
    &layout::kHomePage,
    &layout::kPrepare,
    &layout::kFinish,
    &layout::kPopup,
    &layout::kModelZellyMain,
    &layout::kModelVampire,
    &layout::kModelDragon,
    &layout::kModelZombie,
    &layout::kModelPrimitive,
    &layout::kModelBoy,
    &layout::kModelWolf,
    &layout::kModelAlien,
    &layout::kModelZelly,
    &layout::kBubble,
    &layout::kWardrobe,
    &layout::kTownMap,
    &layout::kHeartBar,
    &layout::kMinimap,
    &layout::kBuildShop,
    &layout::kDeleteBuilding,
    &layout::kAchievements,
};
// A view of the list for allLayouts() to return. Its length is taken from the array, so adding a
// layout above needs no change here.
inline constexpr std::span<const LayoutName* const> kLayouts{kLayoutList};

} // namespace res
