// The layout layer base: choosing the reader, the registry with its typed
// lookups and edits, the click helper and the JSON helpers.
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/scene/Node.h"
#include "layout/YKLayerJson1x.h"
#include "LayoutFixture.h"
#include "nodes/YKButton.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKSpriteImageView.h"

namespace {

using layouttest::LayoutTest;

// Builds layouts from kinds.json and from small JSON texts the tests write, then looks up and
// edits the nodes they register. Tests that need a broad mix of widgets call kinds(), which loads
// a fresh layout into the scene, so edits made by one test do not reach the next. The registry and
// the scene graph hold the same nodes separately: setSubNode leaves the graph alone, while
// replaceSubNode and a removeSubNode call with true change both. Expected indices and counts
// follow the node order in kinds.json, so a change there must be matched in these tests.
class LayoutRegistryTest : public LayoutTest {
protected:
    // A failed load is recorded without stopping the test, because a gtest ASSERT cannot be used
    // in a function that returns a value. The null comes back to the caller, which has to assert
    // on it before using the layout.
    YKLayerJson1x* kinds() {
        YKLayerJson1x* layout = YKLayerJson1x::create("kinds.json");
        EXPECT_NE(layout, nullptr);
        if (layout) scene->addChild(layout);
        return layout;
    }
};

TEST_F(LayoutRegistryTest, WidgetTreeInAnyCaseChoosesTheOneXReader) {
    // The whole key is compared with case ignored. "WIDGETTREE" matches, but "widgetTrees" is one
    // letter too long, so a prefix test would not do.
    const struct {
        const char* key;
        bool oneX;
    } cases[] = {{"widgetTree", true}, {"WIDGETTREE", true}, {"widgettree", true}, {"Content", false},
                 {"widgetTrees", false}};
    for (const auto& c : cases) {
        const std::string text = std::string("{\"") + c.key + "\": {\"classname\": \"Panel\", \"options\": {}}}";
        eng::JsonDocument doc;
        ASSERT_TRUE(doc.parse(text));
        EXPECT_EQ(YKLayerJson::isJson1x(doc.root()), c.oneX) << c.key;
        // Rows with other keys test the choice alone. For 1.x texts the base class's create() must
        // also hand back an object of the derived reader.
        if (c.oneX) {
            YKLayerJson* layout = YKLayerJson::create(write("case.json", text).c_str());
            ASSERT_NE(layout, nullptr) << c.key;
            EXPECT_NE(dynamic_cast<YKLayerJson1x*>(layout), nullptr) << c.key;
            EXPECT_EQ(layout->getJsonFileName(), "case.json");
        }
    }
}

TEST_F(LayoutRegistryTest, FilesThatCannotBeReadGiveNoLayout) {
    // Declared ahead of the loop so that it gathers the log lines of all the failing loads.
    eng::LogCapture log;
    const struct {
        const char* name;
        const char* text;  // null: no such file
    } cases[] = {
        {"missing.json", nullptr},
        {"truncated.json", "{\"widgetTree\": {\"classname\": \"Panel\", \"options\": {"},
        {"notjson.json", "widgetTree = Panel"},
        {"empty.json", ""},
        {"treeisarray.json", "{\"widgetTree\": []}"},
        {"treeisnumber.json", "{\"widgetTree\": 5}"},
    };
    for (const auto& c : cases) {
        // A null text writes nothing, which keeps a file that does not exist apart from
        // empty.json, which exists but has no content.
        if (c.text) write(c.name, c.text);
        EXPECT_EQ(YKLayerJson::create(c.name), nullptr) << c.name;
        EXPECT_EQ(YKLayerJson1x::create(c.name), nullptr) << c.name;
        // The third way in: initFromJsonFile() on an existing object reports failure as false,
        // where both create() functions give null.
        YKLayerJson1x derived;
        EXPECT_FALSE(derived.initFromJsonFile(c.name)) << c.name;
    }
    // A lower bound on the total, not a check per file: six names are tried three ways each, and
    // at least six lines must have been logged.
    EXPECT_GE(log.lines().size(), std::size(cases));
}

TEST_F(LayoutRegistryTest, RegistryIsInDocumentPreOrderAndFirstMatchWins) {
    YKLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    // A parent stands before its children, and siblings keep their order in the file. Other tests
    // use these positions directly: the two "ok" entries are at 4 and 5.
    const std::vector<std::string> expected = {"centre", "a",     "corner", "b",     "ok",  "ok",   "plain",
                                               "titled", "label", "boxed",  "bm",    "",    "spine", "mismatch"};
    // Stops the test on a mismatch, since the loop runs to the layout's count and would read past
    // the end of the expected list if the layout had more entries.
    ASSERT_EQ(layout->getSubNodeCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < layout->getSubNodeCount(); ++i) EXPECT_EQ(layout->getSubKeyByIndex(i), expected[i]) << i;

    // Two nodes named "ok": the button, which comes first; keys are case-sensitive.
    EXPECT_NE(layout->getSubButton("ok"), nullptr);
    EXPECT_EQ(layout->getSubNode("ok"), layout->getSubNodeByIndex(4));
    EXPECT_EQ(layout->getSubNode("OK"), nullptr);
    EXPECT_EQ(layout->getSubNodeIndexByKey("OK"), -1);
    EXPECT_EQ(layout->getSubNodeIndexByKey(nullptr), -1);
    // Nodes of unknown kinds and skipped skeletons are not registered, nor their children.
    for (const char* key : {"check", "insideCheck", "nospine", "insideSpine", "halfspine", "root"})
        EXPECT_EQ(layout->getSubNode(key), nullptr) << key;
    // A registered node carries its key as its engine name, and the key is found by node.
    eng::Node* a = layout->getSubNode("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getName(), "a");
    EXPECT_STREQ(layout->getSubKeyByNode(a), "a");
    // The layout is not an entry of its own registry, so asking for its key gives null.
    EXPECT_EQ(layout->getSubKeyByNode(layout), nullptr);
    // Both ends are tested: -1 and the count itself (14 here, with 13 the last valid index) give
    // null instead of reading out of range.
    EXPECT_EQ(layout->getSubNodeByIndex(-1), nullptr);
    EXPECT_EQ(layout->getSubNodeByIndex(layout->getSubNodeCount()), nullptr);
    EXPECT_EQ(layout->getSubKeyByIndex(-1), nullptr);
    EXPECT_EQ(layout->getSubKeyByIndex(layout->getSubNodeCount()), nullptr);
}

TEST_F(LayoutRegistryTest, TypedGettersTestTheClass) {
    YKLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    // A getter gives null both for an unknown key and for a node of another class, so null alone
    // does not tell the two apart. One node can answer to several getters: "plain" is a sprite, an
    // image view and a button at once. Labels have no YKBase side, hence false in the base column.
    const struct {
        const char* key;
        bool base, sprite, imageView, layer, button, label, skeleton;
    } cases[] = {
        // key       base   sprite imageV layer  button label  skeleton
        {"centre", true, false, false, true, false, false, false},
        {"a", true, true, false, false, false, false, false},
        {"plain", true, true, true, false, true, false, false},
        {"label", false, false, false, false, false, true, false},
        {"bm", false, false, false, false, false, true, false},
        {"spine", true, false, false, false, false, false, true},
        {"nobody", false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(layout->getSubBase(c.key) != nullptr, c.base);
        EXPECT_EQ(layout->getSubSprite(c.key) != nullptr, c.sprite);
        EXPECT_EQ(layout->getSubImageView(c.key) != nullptr, c.imageView);
        EXPECT_EQ(layout->getSubLayer(c.key) != nullptr, c.layer);
        EXPECT_EQ(layout->getSubButton(c.key) != nullptr, c.button);
        EXPECT_EQ(layout->getSubLabel(c.key) != nullptr, c.label);
        EXPECT_EQ(layout->getSubSkeleton(c.key) != nullptr, c.skeleton);
        // None of these keys names a nested layout or a particle system, so both getters give null
        // in all rows.
        EXPECT_EQ(layout->getSubLayerJson(c.key), nullptr);
        EXPECT_EQ(layout->getSubParticle(c.key), nullptr);
    }
}

TEST_F(LayoutRegistryTest, SetSubNodeAppendsOrRepointsTheFirstEntry) {
    YKLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    const int count = layout->getSubNodeCount();
    eng::Node* extra = eng::Node::create();
    layout->setSubNode("extra", extra);
    EXPECT_EQ(layout->getSubNodeCount(), count + 1);
    EXPECT_EQ(layout->getSubNode("extra"), extra);
    EXPECT_EQ(extra->getParent(), nullptr);  // the scene graph is not touched

    // Fetched by index because a lookup by "ok" stops at entry 4. Setting "ok" must change that
    // entry and leave this one as it was.
    eng::Node* secondOk = layout->getSubNodeByIndex(5);
    layout->setSubNode("ok", extra);
    EXPECT_EQ(layout->getSubNodeCount(), count + 1);
    EXPECT_EQ(layout->getSubNodeByIndex(4), extra);
    EXPECT_EQ(layout->getSubNodeByIndex(5), secondOk);

    // addSubNode appends even for a known key; the first registration still wins.
    eng::Node* another = eng::Node::create();
    layout->addSubNode("extra", another);
    // From 14 entries, setSubNode with a new key makes 15, repointing "ok" keeps 15 and addSubNode
    // makes 16.
    EXPECT_EQ(layout->getSubNodeCount(), count + 2);
    EXPECT_EQ(layout->getSubNode("extra"), extra);
}

TEST_F(LayoutRegistryTest, ReplaceSubNodeTakesTheOldPlace) {
    YKLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    eng::Node* old = layout->getSubNode("a");
    eng::Node* parent = old->getParent();
    const int index = layout->getSubNodeIndexByKey("a");

    // The node already registered: nothing changes.
    layout->replaceSubNode("a", old, true);
    // Replacing a node by itself has to be a no-op: taking the old node out of its parent would
    // take out the new one as well.
    EXPECT_EQ(old->getParent(), parent);
    EXPECT_EQ(layout->getSubNode("a"), old);

    // Z-order, tag, name and registry index pass to the new node either way. The flag decides on
    // position, scale and opacity: with true the sprite ends at (110, 70), scale 2 and opacity
    // 100; with false it keeps its own (1, 2), 1 and 255.
    const struct {
        bool copy;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copy);
        // Looked up again in each pass, because the second pass replaces the sprite that the first
        // one put in.
        eng::Node* current = layout->getSubNode("a");
        current->setPosition(110, 70);
        current->setLocalZOrder(4);
        current->setTag(44);
        current->setScale(2);
        current->setOpacity(100);
        YKSprite* fresh = YKSprite::create("green.png");
        ASSERT_NE(fresh, nullptr);
        fresh->setPosition(1, 2);
        layout->replaceSubNode("a", fresh, c.copy);
        EXPECT_EQ(fresh->getParent(), parent);
        // The layout has let go of this node, but no frame() has run since it was created, so the
        // autorelease pool still keeps it readable. A frame() added between the replacement and
        // this check would make the pointer unusable.
        EXPECT_EQ(current->getParent(), nullptr);
        EXPECT_EQ(fresh->getName(), "a");
        EXPECT_EQ(fresh->getLocalZOrder(), 4);
        EXPECT_EQ(fresh->getTag(), 44);
        EXPECT_EQ(layout->getSubNodeIndexByKey("a"), index);
        EXPECT_EQ(layout->getSubNode("a"), fresh);
        EXPECT_EQ(fresh->getPosition(), c.copy ? eng::Vec2(110, 70) : eng::Vec2(1, 2));
        EXPECT_FLOAT_EQ(fresh->getScale(), c.copy ? 2.0f : 1.0f);
        EXPECT_EQ(fresh->getOpacity(), c.copy ? 100 : 255);
    }
    // An unknown key changes nothing.
    eng::Node* stray = eng::Node::create();
    layout->replaceSubNode("nobody", stray, true);
    EXPECT_EQ(stray->getParent(), nullptr);
}

TEST_F(LayoutRegistryTest, RemoveSubNodeShiftsLaterEntriesDown) {
    YKLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    // A layout of five registered nodes.
    const std::string text = R"({"widgetTree": {"classname": "Panel", "options": {"classname": "Panel"}, "children": [
        {"classname": "Panel", "options": {"classname": "Panel", "name": "n0"}},
        {"classname": "Panel", "options": {"classname": "Panel", "name": "n1"}},
        {"classname": "Panel", "options": {"classname": "Panel", "name": "n2"}},
        {"classname": "Panel", "options": {"classname": "Panel", "name": "n3"}},
        {"classname": "Panel", "options": {"classname": "Panel", "name": "n4"}}]}})";
    YKLayerJson1x* five = YKLayerJson1x::create(write("five.json", text).c_str());
    ASSERT_NE(five, nullptr);
    scene->addChild(five);
    eng::Node* third = five->getSubNode("n2");
    ASSERT_NE(third, nullptr);
    five->removeSubNode("n2", true);
    EXPECT_EQ(five->getSubNodeCount(), 4);
    // "n3" moves from index 3 to 2, so an index kept from before a removal may point to another
    // node.
    EXPECT_STREQ(five->getSubKeyByIndex(2), "n3");
    // Five children became four: the named panels hang directly on the layout, and removal with
    // true takes the node out of its parent too.
    EXPECT_EQ(five->getChildrenCount(), 4u);
    five->removeSubNode("nobody", true);
    EXPECT_EQ(five->getSubNodeCount(), 4);
}

// The registry keeps its nodes alive: game code that moves or removes a
// registered node can still look it up.
TEST_F(LayoutRegistryTest, RemovedNodesStayValidWhileRegistered) {
    YKLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    eng::Node* a = layout->getSubNode("a");
    a->removeFromParent();
    frame();  // drains the autorelease pool
    ASSERT_EQ(layout->getSubNode("a"), a);
    EXPECT_EQ(a->getName(), "a");
    a->setPosition(3, 4);  // still usable
    scene->addChild(a);
    EXPECT_EQ(a->getParent(), scene);

    // Letting go of an entry gives back the registry's reference.
    eng::Node* b = layout->getSubNode("b");
    // The test's own reference keeps b alive through the removal, so that its count can still be
    // read afterwards.
    b->retain();
    const unsigned before = b->getReferenceCount();
    layout->removeSubNode("b", true);
    // Comparing with the earlier count makes the result independent of who else holds the node.
    EXPECT_EQ(b->getReferenceCount(), before - 2);  // the parent's and the registry's
    b->release();
}

TEST_F(LayoutRegistryTest, ReadingAgainStartsFromAnEmptyLayer) {
    YKLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    eng::Node* a = layout->getSubNode("a");
    // Held by the test because reading again drops the layout's references, and the count is read
    // after that.
    a->retain();
    // An entry added by code has to vanish on the second read just like those that came from the
    // file.
    layout->addSubNode("extra", eng::Node::create());
    // Runs on a layout that is already filled and in the scene. The old entries and children must
    // go first, or the count of 1 below would be 15 more.
    ASSERT_TRUE(layout->initFromJsonFile("sheets-mismatch.json"));
    EXPECT_EQ(layout->getJsonFileName(), "sheets-mismatch.json");
    EXPECT_EQ(layout->getSubNodeCount(), 1);
    EXPECT_EQ(layout->getChildrenCount(), 1u);
    EXPECT_EQ(layout->getSubNode("a"), nullptr);
    frame();  // drains the autorelease pool
    EXPECT_EQ(a->getReferenceCount(), 1u);  // only the test holds it now
    a->release();
}

TEST_F(LayoutRegistryTest, SetSubNodeOnClickSetsTheCallbackAndTouchSettings) {
    YKLayerJson1x* layout = kinds();
    ASSERT_NE(layout, nullptr);
    // Among these modes only 0 leaves the click effect off; 7 gives the same result as 1, and -1
    // leaves it on.
    const struct {
        int mode;
        bool effect;
    } cases[] = {{-1, true}, {0, false}, {1, true}, {7, true}};
    for (const auto& c : cases) {
        YKBase* base = layout->getSubBase("plain");
        base->defaultClickMoveEffect();
        int clicks = 0;
        // The callback refers to a counter that lives for one pass of the loop, so it must not run
        // later. No tap is sent until another callback has been set further down.
        EXPECT_EQ(layout->setSubNodeOnClick("plain", [&](eng::Node*, YKTouchEvent*) { ++clicks; }, c.mode, 0, true),
                  base);
        EXPECT_EQ(base->getClickEffect(), c.effect) << c.mode;
        EXPECT_TRUE(base->isClickAble());
    }
    // No press effect at all for mode 0, after a mode that turned it off.
    layout->setSubNodeOnClick("plain", nullptr, 0, 0, true);
    EXPECT_FALSE(layout->getSubBase("plain")->getMoveEffect());
    // The return value is the node's YKBase side, or null when the key is unknown or the node has
    // none, so callers must test it before use.
    EXPECT_EQ(layout->setSubNodeOnClick("nobody", nullptr), nullptr);
    EXPECT_EQ(layout->setSubNodeOnClick("label", nullptr), nullptr);  // a label has no YKBase side

    // A tap on the button runs the callback.
    YKBase* plain = layout->setSubNodeOnClick("plain", nullptr, -1, 0, false);
    EXPECT_FALSE(plain->isTouchSwallowsTouches());
    int clicks = 0;
    layout->setSubNodeOnClick("plain", [&](eng::Node*, YKTouchEvent*) { ++clicks; });
    frame();
    // The tap aims at the middle of the button's world rectangle, so it does not depend on where
    // kinds.json places the button.
    const eng::Rect r = plain->getContentRectInWorld();
    tap(1, eng::Vec2(r.getMidX(), r.getMidY()));
    // A second passes before the count is read, so that a callback that comes late, or comes
    // twice, is counted.
    runFor(1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(LayoutRegistryTest, JsonHelpers) {
    eng::JsonDocument doc;
    ASSERT_TRUE(doc.parse(R"({"one": 1, "yes": true, "no": false, "text": "true", "list": [10, 20, 30]})"));
    const eng::JsonValue root = doc.root();
    // The default applies to a missing member only. The number 1 and the string "true" are present
    // but not booleans, so they give false even with a default of true. Member names match in any
    // case, as "YES" shows.
    EXPECT_FALSE(YKLayerJson::Json_getBool(root, "one", true));
    EXPECT_FALSE(YKLayerJson::Json_getBool(root, "text", true));
    EXPECT_FALSE(YKLayerJson::Json_getBool(root, "no", true));
    EXPECT_TRUE(YKLayerJson::Json_getBool(root, "YES", false));
    EXPECT_TRUE(YKLayerJson::Json_getBool(root, "missing", true));
    EXPECT_FALSE(YKLayerJson::Json_getBool(root, "missing", false));

    const eng::JsonValue list = root["list"];
    // A negative index is raised to 0, so -3 gives the first item, 10. An index past the end is
    // not pulled back: 3 in a list of three gives an invalid value.
    EXPECT_EQ(YKLayerJson::Json_getItemAt(list, -3).asInt(), 10);
    EXPECT_EQ(YKLayerJson::Json_getItemAt(list, 0).asInt(), 10);
    EXPECT_EQ(YKLayerJson::Json_getItemAt(list, 2).asInt(), 30);
    EXPECT_FALSE(YKLayerJson::Json_getItemAt(list, 3).isValid());
    // Counting from 0 in the order of the text, position 1 is "yes".
    EXPECT_EQ(YKLayerJson::Json_getItemAt(root, 1).asBool(), true);  // members by position
    EXPECT_TRUE(YKLayerJson::readJsonFileData("nothing-here.json").isNull());
}

} // namespace
