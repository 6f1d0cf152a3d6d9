// The town map's buildings, props and trees as the player meets them: each
// placeholder of the pack's map replaced by its object, and the objects'
// answers to taps on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapPlayFixture.h"
#include "core/GameEvent.h"
#include "layout/YKLayerJson1x.h"
#include "map/Ai.h"
#include "map/Build.h"
#include "map/Building.h"
#include "map/Tree.h"
#include "nodes/YKSprite.h"

namespace {

using eng::Vec2;

// Enters the town map, sends taps to its props, buildings and trees, and reads back the playing
// animation, the sounds recorded and the dialogs opened. Each test stores the entered map in the
// shared map field before it uses the lookup helpers, which read that field. Tests that tap enter
// through enterSettled, so the wake-up walk is over and the sound record is empty before the first
// tap. tapBox also moves the clock on 200 ms, while tests that need closer timing call tap, frame
// and advanceMs themselves. The mode and bubble flags live in the player's progress, and tests set
// them there to steer how a tap is answered.
class MapObjectsTest : public MapPlayFixture {
protected:
    // Searches in list order and returns the first match, or null. Keys are not unique: several
    // lights share one key, so a test that needs them all has to walk the list itself.
    template <typename Object>
    static Object* byKey(const std::vector<Object*>& list, const std::string& key) {
        for (Object* o : list)
            if (o->getKey() == key) return o;
        return nullptr;
    }
    Ai* prop(const std::string& key) const { return byKey(map->getAiList(), key); }
    Building* building(const std::string& key) const { return byKey(map->getBuildingList(), key); }
    // Reads track 0, where both the resting loops and the tap reactions of these objects are
    // looked for.
    static std::string anim(YKSkeletonAnimation* skeleton) { return skeleton->getPlayingAnimationName(0); }
    // Lets a one-off reaction of the skeleton end.
    void finishAnimation(YKSkeletonAnimation* skeleton) {
        // Waits the whole length of the current animation, however much of it has already played,
        // plus 0.1 s so that the follow-up animation has started. An unknown animation name gives
        // only the 0.1 s.
        eng::skel::Animation* a = skeleton->getAnimation(anim(skeleton));
        run(a ? a->duration + 0.1f : 0.1f);
    }

    // Null until the test enters the map; prop and building dereference it without a check.
    P000* map = nullptr;
};

TEST_F(MapObjectsTest, EveryPlaceholderOfThePacksMapBecomesItsObject) {
    map = enterMap();
    ASSERT_NE(map, nullptr);
    YKLayerJson1x* layout = map->getSceneJson();
    // These counts belong to the pack's map, so adding or removing a placeholder there means
    // changing them here.
    EXPECT_EQ(map->getAiList().size(), 19u);
    EXPECT_EQ(map->getBuildingList().size(), 8u);
    EXPECT_EQ(map->getTreeList().size(), 8u);
    // The layers must end up empty because the objects are not put back into them: they become
    // direct children of the layout, as the parent check below confirms.
    for (const char* layer : {"aiLayer", "buildingLayer", "treeLayer"})
        EXPECT_EQ(layout->getSubNode(layer)->getChildrenCount(), 0u) << layer;

    // Each object stands in its placeholder's place under its name, at its map depth.
    struct Placed {
        const char* name;
        const char* key;
        Vec2 position;
    };
    // The digits in a placeholder's name need not show up in its key: t_tree01 has the key tree,
    // while t_tree02 has tree02. The next test spells out the rule.
    const Placed placed[] = {
        {"b_zelly_home", "zelly_home", {640, 1280}}, {"b_opera", "opera", {928, 832}},
        {"a_police_car01", "police_car", {1470, 1190}}, {"a_phone_booth01", "phone_booth", {2150, 1268}},
        {"t_tree01", "tree", {96, 1038}}, {"t_tree02", "tree02", {480, 1422}}, {"t_tree03", "tree03", {1440, 1038}},
    };
    for (const Placed& p : placed) {
        // A placeholder that was left in place would still be found under this name, but it is no
        // MapObject, so the cast gives null and the test stops here.
        auto* object = dynamic_cast<MapObject*>(layout->getSubNode(p.name));
        ASSERT_NE(object, nullptr) << p.name;
        EXPECT_EQ(object->getKey(), p.key);
        EXPECT_EQ(object->getParent(), layout);
        EXPECT_EQ(object->getPosition(), p.position) << p.name;
        EXPECT_EQ(object->getLocalZOrder(), map->mapDepthOf(p.position.y)) << p.name;
        EXPECT_EQ(object->getName(), p.name);
    }
    ASSERT_NE(map->getHomeBuilding(), nullptr);
    EXPECT_EQ(map->getHomeBuilding()->getKey(), "zelly_home");
    ASSERT_NE(map->getOperaBuilding(), nullptr);
    EXPECT_EQ(map->getOperaBuilding()->getKey(), "opera");

    // Skeletons rest in "aniIdle" and take touches at priority 3; props let touches through.
    Ai* car = prop("police_car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(anim(car->getSkAi()), "aniIdle");
    EXPECT_EQ(car->getSkAi()->getTouchPriority(), 3);
    EXPECT_FALSE(car->getSkAi()->isTouchSwallowsTouches());
    EXPECT_EQ(car->getSkAi()->getUserTag(), 0);
    EXPECT_TRUE(map->getBuildingList()[0]->getSkBuilding()->isTouchSwallowsTouches());
    // Tag 1 marks a burning tree and 0 a plain one. Which trees burn is left open here, so either
    // value passes for each.
    for (Tree* tree : map->getTreeList()) EXPECT_TRUE(tree->getSkTree()->getUserTag() == 0 || tree->getSkTree()->getUserTag() == 1);
}

TEST_F(MapObjectsTest, APlaceholdersKeyComesFromItsNameAndTag) {
    map = enterMap();
    ASSERT_NE(map, nullptr);
    YKLayerJson1x* layout = map->getSceneJson();
    struct Case {
        const char* name;
        int tag;
        bool withTag;
        const char* key;
    };
    // With the tag, the text up to the first underscore and the last two characters go, and a tag
    // other than 0 is added in two digits: x_abc01 with tag 3 becomes abc01, then abc, then abc03.
    // Without the tag, all that follows the first underscore stays, so b_two_parts gives
    // two_parts. A name with no underscore, with nothing before it, or with only two characters
    // after it gives an empty key.
    const Case cases[] = {
        {"x_abc01", 0, true, "abc"},   {"x_abc01", 3, true, "abc03"}, {"x_abc01", 12, true, "abc12"},
        {"b_wharf", 0, false, "wharf"}, {"b_wharf", 4, false, "wharf"}, {"b_two_parts", 0, false, "two_parts"},
        {"nounderscore", 0, false, ""}, {"_leading", 0, true, ""},    {"x_ab", 0, true, ""},
    };
    for (const Case& c : cases) {
        eng::Node* placeholder = eng::Node::create();
        placeholder->setTag(c.tag);
        // The key is worked out from the name the layout holds for the node, so the placeholder
        // has to be added first; a node outside the layout gives an empty key.
        layout->addSubNode(c.name, placeholder);
        EXPECT_EQ(map->getKeyWithSprite(placeholder, c.withTag), c.key) << c.name << " tag " << c.tag;
        // Three cases use the name x_abc01, so each placeholder is taken out before the next one
        // goes in.
        layout->removeSubNode(c.name, true);
    }
    EXPECT_EQ(map->getKeyWithSprite(eng::Node::create(), true), "");  // not in the layout
    EXPECT_EQ(Ai::create(map, ""), nullptr);
    EXPECT_EQ(Tree::create(map, "no_such_tree"), nullptr);
}

// The props' taps: each its sound and "aniTap", which goes back to "aniIdle".
TEST_F(MapObjectsTest, APropTappedInItsBoxSoundsAndReacts) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    putZelly(Vec2(100, 100));  // far from all of them
    struct Case {
        const char* key;
        const char* sound;
    };
    const Case cases[] = {
        {"police_car", "P000:sfx_04"}, {"fire_truck", "P000:sfx_05"}, {"bush", "AI:bush"},
        {"light", "AI:light"},         {"mailbox", "AI:mailbox"},     {"Decoration", "AI:Decoration"},
    };
    for (const Case& c : cases) {
        Ai* p = prop(c.key);
        ASSERT_NE(p, nullptr) << c.key;
        // Clears the record before each tap, so that a sound from an earlier prop cannot pass for
        // this one's.
        forgetSounds();
        tapBox(p->getSkAi());
        EXPECT_TRUE(played(c.sound)) << c.key;
        EXPECT_EQ(anim(p->getSkAi()), "aniTap") << c.key;
        finishAnimation(p->getSkAi());
        EXPECT_EQ(anim(p->getSkAi()), "aniIdle") << c.key;
    }
    EXPECT_EQ(Ai::soundKeyFor("bush"), "AI:bush");
    // The digits are dropped for the lights but are not stripped in general: lamp12 keeps its own.
    EXPECT_EQ(Ai::soundKeyFor("light03"), "AI:light");
    EXPECT_EQ(Ai::soundKeyFor("lamp12"), "AI:lamp12");
}

TEST_F(MapObjectsTest, ATapOutsideTheBoxOrInTheShowDoesNothing) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    Ai* car = prop("police_car");
    ASSERT_NE(car, nullptr);
    forgetSounds();
    tap(1, besideBox(car->getSkAi()));
    frame(0);
    // Moves past the debounce, so that the car's silence in the second half can only come from the
    // theme mode.
    advanceMs(200);
    EXPECT_FALSE(played("P000:sfx_04"));
    EXPECT_EQ(anim(car->getSkAi()), "aniIdle");

    // Only the flag is set, no show is started, so this checks that the flag alone is enough to
    // silence a prop, a tree and a building.
    progress()->setThemeMode(true);
    Tree* tree = map->getTreeList()[0];
    Building* station = building("fire_station");
    ASSERT_NE(station, nullptr);
    tapBox(car->getSkAi());
    tapBox(tree->getSkTree());
    tapBox(station->getSkBuilding());
    EXPECT_FALSE(played("P000:sfx_04"));
    EXPECT_FALSE(played("AI:tree"));
    EXPECT_FALSE(played("Building:fire_station"));
    progress()->setThemeMode(false);
}

// One key, one debounce: the four lights answer one tap in 150 ms between them.
TEST_F(MapObjectsTest, ObjectsOfOneKeyShareTheirDebounce) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    std::vector<Ai*> lights;
    // Gathers the lights by hand, since prop would return only the first of them.
    for (Ai* a : map->getAiList())
        if (a->getKey() == "light") lights.push_back(a);
    ASSERT_GE(lights.size(), 2u);
    putZelly(Vec2(100, 100));  // not in front of a light
    // Uses tap rather than tapBox, whose 200 ms would outlast the debounce. The first light is
    // tapped at 0 ms and answers, the second at 100 ms and is refused, then again at 160 ms and
    // answers. The refused tap must not restart the wait, or the last one would come only 60 ms
    // into it.
    tap(1, boxPoint(lights[0]->getSkAi()));
    frame(0);
    advanceMs(100);
    tap(2, boxPoint(lights[1]->getSkAi()));
    frame(0);
    EXPECT_EQ(anim(lights[0]->getSkAi()), "aniTap");
    EXPECT_EQ(anim(lights[1]->getSkAi()), "aniIdle");
    advanceMs(60);
    tap(3, boxPoint(lights[1]->getSkAi()));
    frame(0);
    EXPECT_EQ(anim(lights[1]->getSkAi()), "aniTap");
}

TEST_F(MapObjectsTest, TheMailboxSendsZellysLetterOnlyWhenSheIsBeside) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    Ai* mailbox = prop("mailbox");
    ASSERT_NE(mailbox, nullptr);
    auto letters = [&] {
        int n = 0;
        // The letter is told from the mailbox's other children by its z-order; each comparison
        // adds 0 or 1.
        for (eng::Node* child : mailbox->getChildren()) n += child->getLocalZOrder() == Ai::kLetterZOrder;
        return n;
    };

    putZelly(mailbox->getPosition() + Vec2(0, -151));  // 151 points away
    tapBox(mailbox->getSkAi());
    EXPECT_TRUE(played("AI:mailbox"));
    EXPECT_EQ(letters(), 0);
    EXPECT_NE(zelly()->getCurrentAnimation(), "aniHappy");
    EXPECT_EQ(anim(mailbox->getSkAi()), "aniTap");

    // The offset (90, -120) is exactly 150 points long, as 8100 + 14400 = 22500, so the limit
    // itself still counts as beside. It also shows that the straight distance is measured, not
    // each axis by itself.
    putZelly(mailbox->getPosition() + Vec2(90, -120));  // 150 points away
    tapBox(mailbox->getSkAi());
    EXPECT_EQ(zelly()->getCurrentAnimation(), "aniHappy");
    ASSERT_EQ(letters(), 1);
    YKSprite* letter = nullptr;
    for (eng::Node* child : mailbox->getChildren())
        if (child->getLocalZOrder() == Ai::kLetterZOrder) letter = dynamic_cast<YKSprite*>(child);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(std::string(letter->getSpriteFileName()), Ai::kLetterPicture);
    EXPECT_FLOAT_EQ(letter->getScale(), 0.3f);
    run(0.1f);
    // The letter is a child of the mailbox, so its y is relative to it. Zelly stands at -120
    // there, and the letter has to be above -95 by now.
    EXPECT_GT(letter->getPositionY(), -120 + 25);  // on its way up from Zelly
    run(0.3f);
    EXPECT_EQ(letters(), 0);  // in the box
}

TEST_F(MapObjectsTest, ABuildingSoundsAndReactsUnlessABubbleIsTouched) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    Building* hospital = building("hospital");
    ASSERT_NE(hospital, nullptr);
    // With this flag set the building ignores the tap altogether, with neither sound nor
    // animation. Once it is cleared, the same tap works.
    progress()->setBubbleTouched(true);
    tapBox(hospital->getSkBuilding());
    EXPECT_FALSE(played("Building:hospital"));
    EXPECT_EQ(anim(hospital->getSkBuilding()), "aniIdle");
    progress()->setBubbleTouched(false);
    tapBox(hospital->getSkBuilding());
    EXPECT_TRUE(played("Building:hospital"));
    EXPECT_EQ(anim(hospital->getSkBuilding()), "aniTap");
    finishAnimation(hospital->getSkBuilding());
    EXPECT_EQ(anim(hospital->getSkBuilding()), "aniIdle");
}

TEST_F(MapObjectsTest, TheHomeDoorOpensAndClosesIntoItsRest) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    Building* home = map->getHomeBuilding();
    ASSERT_NE(home, nullptr);
    home->playOpenAni();
    EXPECT_EQ(anim(home->getSkBuilding()), "aniOpen");
    // Called while the door is still opening: the closing animation has to take over at once and
    // not wait for the opening to end.
    home->playClosedAni();
    EXPECT_EQ(anim(home->getSkBuilding()), "aniClose");
    finishAnimation(home->getSkBuilding());
    EXPECT_EQ(anim(home->getSkBuilding()), "aniIdle");
}

// Only a show that runs its full 187 s counts; a tap during the show ends it.
TEST_F(MapObjectsTest, TheOperaShowCountsOnlyWhenItRunsToItsEnd) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    Building* opera = map->getOperaBuilding();
    ASSERT_NE(opera, nullptr);
    YKSkeletonAnimation* stage = opera->getSkBuilding();
    // The count is compared with its starting value, so the test does not depend on what the
    // progress already holds.
    const int before = progress()->getThemeMusicCount();

    tap(1, besideBox(stage));  // the opera needs no hit on its box
    frame(0);
    EXPECT_EQ(stage->getNumberOfRunningActions(), 2u);  // the pulse and the show's timer
    // One pulse grows the stage from 1.0 to 1.1 in 0.6 s and shrinks it back in the next 0.6 s.
    run(0.6f);
    EXPECT_NEAR(stage->getScale(), 1.1f, 0.02f);
    run(0.6f);
    EXPECT_NEAR(stage->getScale(), 1.0f, 0.02f);
    // Takes off the 1.2 s already run and stops 0.1 s short: 187 - 1.3 = 185.7 s, so the show
    // stands at 186.9 s and must not count yet. The next 0.2 s carry it past the end.
    run(Building::kOperaShowSeconds - 1.2f - 0.1f);
    EXPECT_EQ(progress()->getThemeMusicCount(), before);
    run(0.2f);
    EXPECT_EQ(progress()->getThemeMusicCount(), before + 1);
    EXPECT_EQ(stage->getNumberOfRunningActions(), 0u);

    // A second show, cut short by a tap while the show runs.
    advanceMs(200);
    tap(1, boxPoint(stage));
    frame(0);
    progress()->setThemeMode(true);  // what the show's start sets
    run(10);
    advanceMs(200);
    tap(1, boxPoint(stage));
    frame(0);
    EXPECT_EQ(stage->getNumberOfRunningActions(), 0u);
    progress()->setThemeMode(false);
    // Runs a whole show's length after the stop, so a timer that had survived it would fire here
    // and raise the count a second time.
    run(Building::kOperaShowSeconds);
    EXPECT_EQ(progress()->getThemeMusicCount(), before + 1);

    // The heart bar's music button ends it the same way.
    advanceMs(200);
    tap(1, boxPoint(stage));
    frame(0);
    opera->playStopOpera();
    EXPECT_EQ(stage->getNumberOfRunningActions(), 0u);
}

// The show started by a tap on the stage: every prop, building and tree taps
// over and over, a burning tree and a house with a thief keep their event's
// look in its tap variant, a plot still waiting for its building keeps its
// construction; the show's end puts each back to rest in the same look.
TEST_F(MapObjectsTest, TheThemeShowLoopsTheTownsTapsAndKeepsEachEventsLook) {
    // Has to be stored before the map is entered, as the plots take their state from it. Plots 1
    // and 2 then come out built and plot 3 does not, which the assertion below makes sure of.
    eng::UserDefault::getInstance()->setStringForKey(GameManager::kBuildKey, "1,2,0,0,0,0,0,0,0");
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    Tree* burningTree = map->getTreeList().at(0);
    Tree* plainTree = map->getTreeList().at(1);
    Build* fireHouse = map->getBuild(1);
    Build* thiefHouse = map->getBuild(2);
    Build* site = map->getBuild(3);
    ASSERT_TRUE(fireHouse->isBuild() && thiefHouse->isBuild() && !site->isBuild());
    // The tag decides which look an object keeps, and rest is the loop that goes with it outside
    // the show.
    const struct {
        YKSkeletonAnimation* skeleton;
        float tag;
        const char* rest;
    } looks[] = {{burningTree->getSkTree(), Tree::kStateBurning, "aniFire"},
                 {plainTree->getSkTree(), Tree::kStatePlain, "aniIdle"},
                 {fireHouse->getBuild(), Build::kFireEvent, "aniFire"},
                 {thiefHouse->getBuild(), Build::kThiefEvent, "aniThief"}};
    for (const auto& look : looks) {
        // Sets tag and animation together, so all four start from a known look whatever the day's
        // draw gave them; this includes the plain tree, which might have been drawn burning.
        look.skeleton->setUserTag(look.tag);
        look.skeleton->playAnimation(look.rest, true, 0);
    }
    const std::string construction = anim(site->getConstruction());

    tapBox(map->getOperaBuilding()->getSkBuilding());
    ASSERT_TRUE(progress()->getThemeMode());
    // In the order of looks: entry i is the tap variant expected of looks[i].
    const char* during[] = {"aniFire_tap", "aniTap", "aniFire_tap", "aniThief_tap"};
    for (size_t i = 0; i < std::size(looks); ++i) EXPECT_EQ(anim(looks[i].skeleton), during[i]) << i;
    for (Ai* a : map->getAiList()) EXPECT_EQ(anim(a->getSkAi()), "aniTap") << a->getKey();
    for (Building* b : map->getBuildingList()) EXPECT_EQ(anim(b->getSkBuilding()), "aniTap") << b->getKey();
    EXPECT_EQ(anim(site->getConstruction()), construction);
    // Still looping some seconds on: no loop's end puts an object back to rest.
    run(5);
    for (size_t i = 0; i < std::size(looks); ++i) EXPECT_EQ(anim(looks[i].skeleton), during[i]) << i;
    for (Ai* a : map->getAiList()) EXPECT_EQ(anim(a->getSkAi()), "aniTap") << a->getKey();

    tapBox(map->getOperaBuilding()->getSkBuilding());  // a second tap ends the show
    ASSERT_FALSE(progress()->getThemeMode());
    for (const auto& look : looks) EXPECT_EQ(anim(look.skeleton), look.rest);
    for (Ai* a : map->getAiList()) EXPECT_EQ(anim(a->getSkAi()), "aniIdle") << a->getKey();
    for (Building* b : map->getBuildingList()) EXPECT_EQ(anim(b->getSkBuilding()), "aniIdle") << b->getKey();
    EXPECT_EQ(anim(site->getConstruction()), construction);
}

// A burning tree: its fire reaction, and its event opened only within 200 points.
TEST_F(MapObjectsTest, ABurningTreeOpensItsFireEventWhenZellyIsNear) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    Tree* plain = nullptr;
    // Runs on without a break, so the last plain tree of the list is the one used.
    for (Tree* t : map->getTreeList())
        if (t->getSkTree()->getUserTag() == 0) plain = t;
    ASSERT_NE(plain, nullptr);
    tapBox(plain->getSkTree());
    EXPECT_TRUE(played("AI:tree"));
    EXPECT_EQ(anim(plain->getSkTree()), "aniTap");

    // Make it today's fire: an event townsperson beside it, bound to its skeleton.
    ASSERT_FALSE(progress()->getGameEventList().empty());
    // Takes the day's first event whatever its game is, and ties it to this tree below; the
    // binding is what leads a tap on the tree to the event.
    GameEvent* event = progress()->getGameEventList()[0];
    ModelSprite* townsperson = P000::asModel(event->getModel());
    ASSERT_NE(townsperson, nullptr);
    eng::Node* oldBound = event->getBingNode();
    event->setBingNode(plain->getSkTree());
    plain->getSkTree()->setUserTag(1);
    plain->getSkTree()->playAnimation("aniFire", true, 0);
    // A townsperson who walked on would change the distances measured below.
    townsperson->stopAllActions();
    townsperson->setPosition(plain->getPosition() + Vec2(160, -40));  // clear of the tree

    const GameNumber game = event->getGameNumber();
    // The distance that counts is to the townsperson, not to the tree. At 201 points the tree
    // still shows its fire reaction but opens nothing. At 200 points the event opens, although
    // Zelly is then about 226 points from the tree.
    putZelly(townsperson->getPosition() + Vec2(0, 201));
    tapBox(plain->getSkTree());
    EXPECT_EQ(anim(plain->getSkTree()), "aniFire_tap");
    EXPECT_EQ(prepareDialogs(), 0);  // too far: nothing opens
    finishAnimation(plain->getSkTree());
    EXPECT_EQ(anim(plain->getSkTree()), "aniFire");

    putZelly(townsperson->getPosition() + Vec2(0, 200));
    tapBox(plain->getSkTree());
    EXPECT_TRUE(preparing(game));
    // Gives the event back the node it was bound to before the test.
    event->setBingNode(oldBound);
}

TEST_F(MapObjectsTest, TheWharfOpensTodaysWharfEventWhenItsTownspersonIsNear) {
    map = enterSettled();
    ASSERT_NE(map, nullptr);
    Building* wharf = building("wharf");
    ASSERT_NE(wharf, nullptr);
    tapBox(wharf->getSkBuilding());
    EXPECT_TRUE(played("Building:wharf"));
    EXPECT_EQ(anim(wharf->getSkBuilding()), "aniTap");

    GameEvent* wharfEvent = progress()->getWharfGameEvent();
    // Whether the day has a wharf event depends on its draw. The plain reaction above is checked
    // either way; only the distance part is skipped.
    if (!wharfEvent) GTEST_SKIP() << "this day has no wharf game";
    ModelSprite* townsperson = P000::asModel(wharfEvent->getModel());
    ASSERT_NE(townsperson, nullptr);
    townsperson->stopAllActions();
    // The offset (120, 161) is about 200.8 points long and opens nothing, while (120, 160) is
    // exactly 200 and does, so the limit is the same as for the burning tree and includes its end.
    putZelly(townsperson->getPosition() + Vec2(120, 161));
    tapBox(wharf->getSkBuilding());
    EXPECT_EQ(prepareDialogs(), 0);
    putZelly(townsperson->getPosition() + Vec2(120, 160));
    tapBox(wharf->getSkBuilding());
    EXPECT_TRUE(preparing(wharfEvent->getGameNumber()));
}

} // namespace
