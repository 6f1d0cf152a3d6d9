// Demo scenes of the pack's skeletons: a contact sheet of the characters in
// every animation ("characters"), and the town map layout with its skeletons
// placed ("townmap").
#include <cstdio>
#include <string>
#include <vector>

#include "DemoSupport.h"
#include "DemosSkeletons.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"

namespace host {
namespace {

void caption(eng::Scene* scene, const std::string& text, float size, const eng::Vec2& at) {
    if (eng::Label* label = addLabel(scene, text, size, at)) label->setColor(eng::Color3B(40, 40, 60));
}

// A character frozen at a fraction of one of its animations.
YKSkeletonAnimation* posed(const std::string& name, const std::string& animation, float at, float scale) {
    // The skeleton and its atlas share one base name: "boy" leads to game/skeleton/model/boy.json
    // and boy.atlas.
    const std::string base = "game/skeleton/model/" + name;
    YKSkeletonAnimation* s = YKSkeletonAnimation::createWithFile(base + ".json", base + ".atlas", 1.0f);
    if (!s) return nullptr;
    s->setScale(scale);
    // Without a track entry there is nothing to seek or pause, and the character is returned in
    // the pose it was created with.
    if (eng::skel::TrackEntry* e = s->playAnimation(animation, true, 0)) {
        // The fraction is turned into seconds through the animation's length: 0.3 of an animation
        // of 2 s seeks to 0.6 s.
        if (eng::skel::Animation* a = s->getAnimation(animation)) s->seekAnimation(e, a->duration * at);
        // Pausing holds the pose just sought; a running entry would move on from it with the next
        // update.
        s->pauseAnimation(e);
    }
    return s;
}

// Puts item `item` of every clothes category into the slots its pictures
// name, as the characters dress ("image_main" pictures for Zelly of the map,
// "image" for the dressed Zelly).
void dress(YKSkeletonAnimation* s, int item, bool onMap) {
    // Every slot is tried with every category: 23 slots and 4 categories make 92 file checks for
    // one character. A slot missing from this list is never dressed, even when a picture for it
    // exists.
    static const char* const kSlots[] = {"armls", "armlx", "armrs", "armrx", "body", "legl2", "legr2", "neck",
                                         "legls", "legrs", "hat", "hairl", "hairr", "toudinh", "arml2", "armr2",
                                         "arml", "armrshort", "armrlong", "legl", "legr", "iteml01", "itemr01"};
    for (const char* category : {"hat", "head", "cloth", "item"}) {
        char prefix[32];
        // The item number has at least two digits. Category "cloth" with item 4 gives "cloth04_",
        // and for slot "body" on the map the whole path is
        // game/p001_cloth/cloth/image_main/cloth04_body.png.
        std::snprintf(prefix, sizeof prefix, "%s%02d_", category, item);
        for (const char* slot : kSlots) {
            const std::string file = std::string("game/p001_cloth/") + category + (onMap ? "/image_main/" : "/image/") +
                                     prefix + slot + ".png";
            // Not every pair of category and slot has a picture. Where the file is missing the
            // slot keeps what it shows; where two categories have a picture for one slot, the
            // later category is set last.
            if (eng::FileUtils::getInstance()->isFileExist(file)) s->setSlotTexture(slot, file, "RGBA8888", false);
        }
    }
}

// "characters": Zelly of the map in each of her fourteen animations (each
// cell frozen at 30 % of the animation; in her default clothes, then in suit
// 1), the dressed Zelly in her ten (the suit animations in their suits), and
// the seven townsfolk calling for help and walking.
class CharactersDemo : public eng::ApplicationDelegate {
public:
    // Fills three rows from the top down, each with its own cell width. A character that cannot be
    // loaded still gets its caption, so a gap in the sheet can be traced to a name.
    bool applicationDidFinishLaunching() override {
        auto* scene = newDemoScene(eng::Color4B(215, 235, 250, 255), eng::Color4B(240, 245, 225, 255));
        const std::vector<std::string> mapAnimations = {
            "aniIdle", "aniIdle02", "aniSpecial01", "aniSpecial02", "aniWalk", "aniRun", "aniHello",
            "aniHappy", "aniUnhappy", "aniHelp", "aniPain", "aniPainhelp", "aniCall", "aniDance"};
        const std::vector<std::string> dressedAnimations = {
            "aniIdle01", "aniYeah", "aniHappy01", "aniHappy02", "aniSuit01",
            "aniSuit02", "aniSuit03", "aniSuit04", "aniSuit05", "aniSuit06"};
        // One cell for each of the 14 animations above, about 97.4 wide; the divisor has to follow
        // the length of that list.
        const float cellW = 1363.0f / 14;
        for (size_t i = 0; i < mapAnimations.size(); ++i) {
            // The half puts the character in the middle of its cell: the first stands at x 48.7
            // and the last at 1314.3.
            const float x = cellW * (static_cast<float>(i) + 0.5f);
            if (auto* s = posed("zellyMain", mapAnimations[i], 0.3f, 0.75f)) {
                // The first seven animations wear item 0 and the rest item 4, the same item that
                // goes with aniSuit01 in the row below.
                dress(s, i < 7 ? 0 : 4, true);
                s->setPosition(x, 590);
                scene->addChild(s);
            }
            caption(scene, mapAnimations[i], 13, eng::Vec2(x, 575));
        }
        const float dressedW = 1363.0f / 10;
        for (size_t i = 0; i < dressedAnimations.size(); ++i) {
            const float x = dressedW * (static_cast<float>(i) + 0.5f);
            if (auto* s = posed("zelly", dressedAnimations[i], 0.3f, 0.75f)) {
                // From the fifth animation on, the index is also the item number: aniSuit01 at
                // index 4 wears item 4, and aniSuit06 at index 9 wears item 9. An animation
                // inserted before them would shift every suit to the wrong clothes.
                dress(s, i < 4 ? 0 : static_cast<int>(i), false);  // the suits' items with their animations
                s->setPosition(x, 330);
                scene->addChild(s);
            }
            caption(scene, dressedAnimations[i], 13, eng::Vec2(x, 315));
        }
        const std::vector<std::string> folk = {"vampire", "dragon", "zombie", "primitive", "boy", "wolf", "alien"};
        // Seven townsfolk with two cells each again make 14.
        const float folkW = 1363.0f / 14;
        for (size_t i = 0; i < folk.size(); ++i)
            for (int walk = 0; walk < 2; ++walk) {
                // Each character takes two neighbouring cells, help before walk: the wolf (i = 5)
                // walking is cell 11, centred at x 1119.6.
                const float x = folkW * (static_cast<float>(2 * i + walk) + 0.5f);
                if (auto* s = posed(folk[i], walk ? "aniWalk" : "aniHelp", 0.3f, 0.75f)) {
                    s->setPosition(x, 70);
                    scene->addChild(s);
                }
                caption(scene, folk[i] + (walk ? " walk" : " help"), 13, eng::Vec2(x, 55));
            }
        // 681 is about half the design width of 1363, which centres the row titles.
        caption(scene, "map Zelly (game/skeleton/model/zellyMain)", 18, eng::Vec2(681, 750));
        caption(scene, "dressed Zelly (game/skeleton/model/zelly)", 18, eng::Vec2(681, 490));
        caption(scene, "townsfolk", 18, eng::Vec2(681, 230));
        eng::Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// "props": every skeleton of the town map and the screens, each frozen in
// one of its animations, in a grid.
class PropsDemo : public eng::ApplicationDelegate {
public:
    // Goes through the table in order and gives each entry the next cell, reading from left to
    // right and from the top down.
    bool applicationDidFinishLaunching() override {
        auto* scene = newDemoScene(eng::Color4B(200, 230, 170, 255), eng::Color4B(230, 240, 210, 255));
        struct Item {
            const char* file;
            const char* animation;
            float scale;
        };
        // Each entry names its own animation, because not every skeleton is shown in "aniIdle",
        // and a scale chosen to suit its cell. The 56 entries fill six rows of ten; an entry past
        // the sixtieth would open a seventh row at y -62, below the screen.
        static const Item kItems[] = {
            {"map/zelly_home", "aniIdle", 0.5f},     {"map/opera", "aniIdle", 0.45f},       {"map/wharf", "aniIdle", 0.5f},
            {"map/fire_station", "aniFire", 0.5f},   {"map/police_office", "aniIdle", 0.5f}, {"map/road_management", "aniIdle", 0.5f},
            {"map/hospital", "aniIdle", 0.5f},       {"map/forest_bureau", "aniThief", 0.5f}, {"map/house", "aniIdle", 0.6f},
            {"map/zup", "aniIdle", 0.6f},            {"map/icecream_house", "aniIdle", 0.6f}, {"map/flower_house", "aniIdle", 0.6f},
            {"map/barbershop", "aniIdle", 0.6f},     {"map/school", "aniIdle", 0.5f},        {"map/supermarket", "aniIdle", 0.5f},
            {"map/shopping_mall", "aniIdle", 0.45f}, {"map/tv_station", "aniIdle", 0.5f},    {"map/construction", "aniBuilding", 0.6f},
            {"map/police_car", "aniIdle", 0.6f},     {"map/fire_truck", "aniIdle", 0.55f},   {"map/mailbox", "aniIdle", 0.8f},
            {"map/phone_booth", "aniTap2", 0.6f},    {"map/bush", "aniIdle", 0.8f},          {"map/crop", "aniIdle", 0.8f},
            {"map/light", "aniIdle", 0.7f},          {"map/gasoline", "aniIdle", 0.8f},      {"map/dustbin", "aniIdle", 0.9f},
            {"map/board", "aniIdle", 0.8f},          {"map/duckpool", "aniIdle", 0.6f},      {"map/Decoration", "aniIdle", 0.8f},
            {"map/tree", "aniIdle", 0.7f},           {"map/tree02", "aniFire", 0.7f},        {"map/tree03", "aniIdle", 0.7f},
            {"map/car_wash01", "aniIdle", 0.6f},     {"map/car_wash02", "aniIdle", 0.6f},    {"map/car_wash03", "aniIdle", 0.6f},
            {"map/car_broken01", "aniIdle", 0.6f},   {"map/car_broken02", "aniIdle", 0.6f},  {"map/car_broken03", "aniIdle", 0.6f},
            {"map/roadblock01", "aniStop", 0.6f},    {"map/roadblock02", "aniIdle", 0.6f},   {"map/traffic_light", "aniRed", 0.7f},
            {"map/bridge01", "aniIdle2", 0.4f},      {"map/bridge02", "aniStop", 0.4f},      {"map/train", "aniIdle", 0.3f},
            {"map/ship", "aniIdle", 0.5f},           {"map/bird", "aniIdle", 1.0f},          {"map/egg", "aniTap", 1.0f},
            {"bubble/bubble", "aniIdle", 0.7f},      {"heart/heartbar", "aniIdle", 1.0f},    {"heart/music_button", "aniIdle", 0.7f},
            {"p003_finish/words", "aniIdle", 0.4f},  {"p202_loading/smoke", "aniSmoke", 0.3f}, {"p301_homepage/start", "aniIdle", 0.5f},
            {"p301_homepage/title", "aniIdle", 0.3f}, {"p301_homepage/title_T", "aniIdle01", 0.35f},
        };
        const int cols = 10;
        int i = 0;
        for (const Item& item : kItems) {
            // The remainder gives the column: entry 23 falls in column 3 and is centred at x 477.
            const float x = 1363.0f / cols * (static_cast<float>(i % cols) + 0.5f);
            // Whole-number division gives the row, counted from the top: entry 23 is in row 2 and
            // stands at y 418, while the first row stands at 658 and the sixth at 58.
            const float y = 768.0f - 120.0f * static_cast<float>(i / cols + 1) + 10;
            const std::string base = std::string("game/skeleton/") + item.file;
            // A skeleton that fails to load leaves its cell empty, but is still captioned and
            // counted, so the later entries do not move up.
            if (auto* s = YKSkeletonAnimation::createWithFile(base + ".json", base + ".atlas", 1.0f)) {
                s->setScale(item.scale);
                if (eng::skel::TrackEntry* e = s->playAnimation(item.animation, true, 0)) {
                    // Halfway through the animation, where the characters' sheet uses 30 %.
                    if (eng::skel::Animation* a = s->getAnimation(item.animation)) s->seekAnimation(e, a->duration * 0.5f);
                    s->pauseAnimation(e);
                }
                s->setPosition(x, y);
                scene->addChild(s);
            }
            std::string name = item.file;
            // Drops the folder from the caption: "map/bush" is shown as "bush aniIdle".
            caption(scene, name.substr(name.find('/') + 1) + " " + item.animation, 11, eng::Vec2(x, y - 10));
            ++i;
        }
        eng::Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The skeleton of a map object's placeholder, as the map makes it: the key is
// the name after its first "_" (for props and trees without the last two
// characters, and with the tag when it is not 0).
std::string keyOf(const std::string& name, bool withTag, int tag) {
    // Worked through for a name "x_tree03": without the tag the key is "tree03"; with it the last
    // two characters go, leaving "tree" for tag 0 and "tree02" for tag 2.
    const size_t u = name.find('_');
    // A name without "_", or with it in front, has no key. The empty result then makes a path that
    // ends at the folder and names no skeleton.
    if (u == std::string::npos || u == 0) return "";
    std::string key = name.substr(u + 1);
    if (!withTag) return key;
    // Guards the subtraction below: the size is unsigned, so taking 2 from a shorter key would
    // wrap round to a huge length.
    if (key.size() < 2) return "";
    key.resize(key.size() - 2);
    if (tag != 0) {
        char buf[8];
        // Pads to two digits, so tag 2 adds "02" and tag 12 adds "12".
        std::snprintf(buf, sizeof buf, "%02d", tag);
        key += buf;
    }
    return key;
}

// "townmap": the whole map layout at half size, its placeholders replaced by
// the skeletons the map makes of them (buildings, props, trees, plots,
// crossings), townsfolk on their patrol points, Zelly at her door and the
// bird at its first waypoint.
class TownMapDemo : public eng::ApplicationDelegate {
public:
    // Builds everything as children of the map node, so that positions are given in the map's own
    // units and one scale shrinks the lot. Buildings, props, trees and plots come first, then the
    // crossings with their lights, then the people and the bird.
    bool applicationDidFinishLaunching() override {
        auto* scene = newDemoScene(eng::Color4B(30, 30, 40, 255), eng::Color4B(30, 30, 40, 255));
        YKLayerJson1x* map = YKLayerJson1x::create("game/json/p000_map.json");
        // Without the layout the empty scene still runs, and the launch counts as a success.
        if (!map) {
            eng::Director::getInstance()->runWithScene(scene);
            return true;
        }
        map->setIgnoreAnchorPointForPosition(false);
        // With the anchor in the lower left corner the scale works from there: a point of the map
        // lands on the screen at 41 plus half its x, and at half its y.
        map->setAnchorPoint(eng::Vec2(0, 0));
        map->setPosition(eng::Vec2(41, 0));
        map->setScale(0.5f);
        scene->addChild(map);
        // The height before scaling, which is the unit the children's positions are in.
        const float mapH = map->getContentSize().height;
        // The lower a node stands, the higher its order, so it covers what is behind it. On a map
        // 1500 high, y 300 gives 1300 and y 1200 gives 400. It reads the position, so it has to be
        // called after setPosition.
        auto depth = [mapH](eng::Node* n) { n->setLocalZOrder(static_cast<int>(mapH - n->getPositionY() + 100)); };
        // Replaces the placeholders of one layer. The skeleton's name comes from fixedFile when
        // given, otherwise from the placeholder's own key by way of keyOf. A layer the layout
        // lacks is skipped.
        auto place = [&](const char* layerName, bool withTag, const char* fixedFile) {
            eng::Node* layer = map->getSubNode(layerName);
            if (!layer) return;
            // Works on a copy of the child list, so the loop does not depend on that list while
            // nodes are being added to the map.
            std::vector<eng::Node*> children(layer->getChildren().begin(), layer->getChildren().end());
            for (eng::Node* ph : children) {
                const char* name = map->getSubKeyByNode(ph);
                // A node without a key gives a null name, which is turned into an empty string
                // before keyOf searches it.
                const std::string key = fixedFile ? fixedFile : keyOf(name ? name : "", withTag, ph->getTag());
                const std::string base = "game/skeleton/map/" + key;
                YKSkeletonAnimation* s = YKSkeletonAnimation::createWithFile(base + ".json", base + ".atlas", 1.0f);
                // No skeleton under that name: the placeholder stays visible, since it is hidden
                // only after its replacement is in place.
                if (!s) continue;
                s->playAnimation("aniIdle", true, 0);
                // The position is taken over as it is, although the skeleton becomes a child of
                // the map and not of the layer. This counts on the layer lying at the map's
                // origin, unscaled.
                s->setPosition(ph->getPosition());
                map->addChild(s);
                depth(s);
                ph->setVisible(false);
            }
        };
        // Buildings use the key whole, while props and trees have its last two characters replaced
        // by the tag.
        place("buildingLayer", false, nullptr);
        place("aiLayer", true, nullptr);
        place("treeLayer", true, nullptr);
        // Each plot gets the same skeleton whatever its name, so neither key nor tag is looked at.
        place("buildFeildLayer", false, "construction");
        // Pairs each crossing's layer with its skeleton. The sixth character of the layer name is
        // tested below to tell the bridges apart, so the names have to keep the form "phy_0N".
        static const struct {
            const char* layer;
            const char* file;
        } kCrossings[] = {{"phy_01", "roadblock02"}, {"phy_02", "roadblock01"}, {"phy_03", "bridge02"}, {"phy_04", "bridge01"}};
        for (const auto& c : kCrossings) {
            eng::Node* layer = map->getSubNode(c.layer);
            if (!layer) continue;
            const std::string base = std::string("game/skeleton/map/") + c.file;
            if (auto* s = YKSkeletonAnimation::createWithFile(base + ".json", base + ".atlas", 1.0f)) {
                // Bridge 3 raised for a ship (its deck hidden), bridge 4 down
                // (its deck shown, the skeleton hidden as the map hides it).
                const bool raised = c.layer[5] == '3';
                // Only "phy_03" counts as raised; the other three crossings play "aniIdle".
                s->playAnimation(raised ? "aniIdle2" : "aniIdle", true, 0);
                s->setPosition(layer->getPosition());
                // Hidden but still added to the map; its lowered deck is what shows.
                if (c.layer[5] == '4') s->setVisible(false);
                const std::string deck = std::string(c.layer) + "_deck";
                // Visible for every crossing that has a deck, apart from the raised one. A
                // crossing without a deck node is simply left alone.
                if (eng::Node* d = map->getSubNode(deck.c_str())) d->setVisible(!raised);
                // Lies above the nodes sorted by depth, whose order stays below the map's height
                // plus 100 for a positive y; this holds while the map is less than 3900 high.
                map->addChild(s, 4000);
            }
            const std::string light = std::string(c.layer) + "_specific";
            // Stands outside the test for the crossing's skeleton, so a light is placed even when
            // that skeleton could not be loaded.
            if (eng::Node* spot = map->getSubNode(light.c_str())) {
                if (auto* t = YKSkeletonAnimation::createWithFile("game/skeleton/map/traffic_light.json",
                                                                   "game/skeleton/map/traffic_light.atlas", 1.0f)) {
                    t->playAnimation("aniIdle", true, 0);
                    // The spot is placed relative to its layer but the light is added to the map,
                    // so the two positions are summed.
                    t->setPosition(layer->getPosition() + spot->getPosition());
                    // One above the crossings, so that a light is not covered by the barrier or
                    // bridge it belongs to.
                    map->addChild(t, 4001);
                }
            }
        }
        // Coordinates are in the map's own units: Zelly at (640, 1190) appears on the screen at
        // (361, 595).
        static const struct {
            const char* who;
            float x, y;
            const char* animation;
        } kPeople[] = {{"zellyMain", 640, 1190, "aniIdle"},  {"vampire", 1248, 1248, "aniWalk"}, {"dragon", 288, 608, "aniHelp"},
                       {"zombie", 2272, 352, "aniWalk"},     {"primitive", 1824, 1056, "aniIdle"}, {"boy", 608, 352, "aniHello"},
                       {"wolf", 2272, 928, "aniWalk"},       {"alien", 1440, 352, "aniPain"}};
        for (const auto& p : kPeople) {
            const std::string base = std::string("game/skeleton/model/") + p.who;
            if (auto* s = YKSkeletonAnimation::createWithFile(base + ".json", base + ".atlas", 1.0f)) {
                s->playAnimation(p.animation, true, 0);
                s->setPosition(eng::Vec2(p.x, p.y));
                // Multiplies with the map's own 0.5, so the people end up at 0.4 of their full
                // size.
                s->setScale(0.8f);
                map->addChild(s);
                // People are sorted with the buildings and trees, so one who stands lower than a
                // house is drawn in front of it.
                depth(s);
            }
        }
        if (eng::Node* w = map->getSubNode("waypoint_01"))
            if (auto* bird = YKSkeletonAnimation::createWithFile("game/skeleton/map/bird.json", "game/skeleton/map/bird.atlas", 1.0f)) {
                bird->setSkin("02");
                bird->playAnimation("aniIdle", true, 0);
                bird->setPosition(w->getPosition());
                // A fixed order instead of one from its height, because a bird in the air does not
                // pass behind things by where it stands; it still lies under the crossings at
                // 4000.
                map->addChild(bird, 3050);
            }
        eng::Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

} // namespace

// Asked last by createDelegateFor, so null from here means that no demo has that name.
eng::ApplicationDelegate* createSkeletonDemo(const std::string& demo) {
    if (demo == "townmap") return new TownMapDemo();
    if (demo == "characters") return new CharactersDemo();
    if (demo == "props") return new PropsDemo();
    return nullptr;
}

} // namespace host
