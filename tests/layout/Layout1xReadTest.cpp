// Reading 1.x layouts: node kinds and their options, placement under the
// parent's anchor point, sprite sheets, skeletons, scroll kinds, the
// read hook, and broken input.
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "layout/YKLayerJson1x.h"
#include "LayoutFixture.h"
#include "nodes/YKButton.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKScrollLayer.h"

namespace {

using eng::Vec2;
using layouttest::LayoutTest;

class Layout1xReadTest : public LayoutTest {
protected:
    YKLayerJson1x* load(const char* file) {
        YKLayerJson1x* layout = YKLayerJson1x::create(file);
        EXPECT_NE(layout, nullptr) << file;
        if (layout) scene->addChild(layout);
        return layout;
    }
};

TEST_F(Layout1xReadTest, ChildrenSitAtOffsetsFromTheParentsAnchorPoint) {
    YKLayerJson1x* layout = load("kinds.json");
    ASSERT_NE(layout, nullptr);
    // Under a 200 x 100 panel anchored in its middle: (10, 20) -> (110, 70).
    EXPECT_EQ(layout->getSubNode("a")->getPosition(), Vec2(110, 70));
    EXPECT_EQ(layout->getSubSprite("a")->getSavedPosition(), Vec2(110, 70));
    // Under a panel anchored at (0, 0) the offset is the position.
    EXPECT_EQ(layout->getSubNode("b")->getPosition(), Vec2(10, 20));
    // The root's own options go to the layout layer.
    EXPECT_EQ(layout->getContentSize(), eng::Size(400, 300));
    EXPECT_EQ(layout->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(layout->getName(), "");
}

TEST_F(Layout1xReadTest, OptionsOfEveryKind) {
    YKLayerJson1x* layout = load("kinds.json");
    ASSERT_NE(layout, nullptr);

    YKLayer* centre = layout->getSubLayer("centre");
    EXPECT_EQ(centre->getLocalZOrder(), 3);
    EXPECT_EQ(centre->getTag(), 7);
    EXPECT_EQ(centre->getContentSize(), eng::Size(200, 100));
    EXPECT_FALSE(centre->isClipAreaEnabled());
    YKLayer* corner = layout->getSubLayer("corner");
    EXPECT_TRUE(corner->isClipAreaEnabled());
    EXPECT_EQ(corner->getClipRect(), eng::Rect(0, 0, 200, 100));

    YKSprite* a = layout->getSubSprite("a");
    EXPECT_STREQ(a->getSpriteFileName(), "red.png");
    EXPECT_TRUE(a->isSpriteLoaded());
    EXPECT_EQ(a->getContentSize(), eng::Size(8, 8));
    EXPECT_FLOAT_EQ(a->getRotation(), 30);
    EXPECT_FLOAT_EQ(a->getScaleX(), 2);
    EXPECT_FLOAT_EQ(a->getScaleY(), 0.5f);
    EXPECT_EQ(a->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(a->getOpacity(), 128);
    EXPECT_TRUE(a->isFlippedX());
    EXPECT_FALSE(a->isFlippedY());
    EXPECT_FLOAT_EQ(a->getSavedRotation(), 30);
    EXPECT_FLOAT_EQ(a->getSavedScaleY(), 0.5f);
    EXPECT_EQ(a->getSavedOpacity(), 128);
    EXPECT_FALSE(layout->getSubNode("b")->isVisible());
    EXPECT_FALSE(layout->getSubSprite("b")->getSavedVisible());
    // Cascading colour and opacity on every node made.
    EXPECT_TRUE(a->isCascadeColorEnabled());
    EXPECT_TRUE(a->isCascadeOpacityEnabled());
    EXPECT_TRUE(layout->getSubLabel("label")->isCascadeOpacityEnabled());

    // A button with a pressed picture loses its press effect; one without keeps it.
    YKButton* ok = layout->getSubButton("ok");
    EXPECT_EQ(ok->getNormalFileName(), "red.png");
    EXPECT_EQ(ok->getSelectedSpriteSuffix(), "green.png");
    EXPECT_EQ(ok->getDisabledSpriteSuffix(), "blue.png");
    EXPECT_FALSE(ok->getClickEffect());
    EXPECT_EQ(ok->getContentSize(), eng::Size(8, 8));
    YKButton* plain = layout->getSubButton("plain");
    EXPECT_TRUE(plain->getClickEffect());
    // "text" without "fontName": no title. "ignoreSize" false: the file's size.
    EXPECT_EQ(plain->getTitleControl(), nullptr);
    EXPECT_EQ(plain->getContentSize(), eng::Size(30, 20));
    YKButton* titled = layout->getSubButton("titled");
    ASSERT_NE(titled->getTitleControl(), nullptr);
    EXPECT_EQ(titled->getTitleControl()->getString(), "Hi");

    // A label with a zero area height keeps its automatic size.
    eng::Label* label = layout->getSubLabel("label");
    EXPECT_EQ(label->getString(), "hello");
    EXPECT_EQ(label->getDimensions(), eng::Size(0, 0));
    EXPECT_EQ(label->getTextColor(), eng::Color4B(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(label->getTTFConfig().fontSize, 16);
    EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::RIGHT);
    EXPECT_EQ(label->getVerticalAlignment(), eng::TextVAlignment::TOP);
    // A font name that is no file: the system font at the given size, centred by default.
    eng::Label* boxed = layout->getSubLabel("boxed");
    EXPECT_EQ(boxed->getDimensions(), eng::Size(200, 40));
    EXPECT_EQ(boxed->getLabelType(), eng::Label::LabelType::STRING_TEXTURE);
    EXPECT_FLOAT_EQ(boxed->getSystemFontSize(), 18);
    EXPECT_EQ(boxed->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_EQ(boxed->getVerticalAlignment(), eng::TextVAlignment::CENTER);

    eng::Label* bm = layout->getSubLabel("bm");
    EXPECT_EQ(bm->getLabelType(), eng::Label::LabelType::BMFONT);
    EXPECT_EQ(bm->getString(), "123");
    EXPECT_EQ(bm->getColor(), eng::Color3B(0, 255, 255));

    // A node without a name is registered under "".
    ASSERT_NE(layout->getSubNode(""), nullptr);
    EXPECT_EQ(layout->getSubNode("")->getPosition(), Vec2(5, 5));
}

TEST_F(Layout1xReadTest, SkeletonsComeFromTheirCustomProperty) {
    YKLayerJson1x* layout = load("kinds.json");
    ASSERT_NE(layout, nullptr);
    YKSkeletonAnimation* spine = layout->getSubSkeleton("spine");
    ASSERT_NE(spine, nullptr);
    EXPECT_NE(spine->getSkeleton(), nullptr);
    // Made from the files (the cache had no data): their names are not recorded.
    EXPECT_EQ(spine->getSkeletonDataFile(), "");
    EXPECT_EQ(spine->getPlayingAnimationName(0), "walk");
    EXPECT_TRUE(spine->isAnimationLoop(0));
    EXPECT_EQ(spine->getPosition(), Vec2(20, 30));
    EXPECT_TRUE(YKSkeletonDataCache::getInstance()->contains("nodes_skeleton/puppet.json"));

    // A second layout naming the same skeleton uses the cached data.
    YKSkeletonData* holder = spine->getSkeletonDataHolder();
    YKLayerJson1x* again = load("kinds.json");
    ASSERT_NE(again, nullptr);
    YKSkeletonAnimation* other = again->getSubSkeleton("spine");
    EXPECT_EQ(other->getSkeletonDataHolder(), holder);
    EXPECT_EQ(other->getSkeletonDataFile(), "nodes_skeleton/puppet.json");
    EXPECT_EQ(other->getAtlasFile(), "nodes_skeleton/puppet.atlas");
}

TEST_F(Layout1xReadTest, SheetsOfEqualCountMakePicturesFrameNames) {
    YKLayerJson1x* layout = load("sheets.json");
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->isUseSpriteFrames());
    EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->hasSpriteFrame("sheet/red.png"));
    YKSprite* s = layout->getSubSprite("s");
    EXPECT_TRUE(s->isSpriteFrame());
    EXPECT_TRUE(s->isSpriteLoaded());
    EXPECT_EQ(s->getTextureRect(), eng::Rect(8, 0, 8, 8));
    // A button shows its frame in its nine-slice picture.
    YKButton* btn = layout->getSubButton("btn");
    EXPECT_TRUE(btn->isSpriteLoaded());
    EXPECT_EQ(btn->getContentSize(), eng::Size(8, 8));
    EXPECT_EQ(btn->getScale9Sprite()->getTexture(), s->getTexture());
    // Unloading and loading again finds the frame by name.
    btn->unloadSpriteTexture();
    btn->loadSpriteTexture(false);
    EXPECT_TRUE(btn->isSpriteLoaded());
    EXPECT_EQ(btn->getContentSize(), eng::Size(8, 8));

    // Counts that differ: no sheet, pictures are image files.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrames();
    YKLayerJson1x* files = load("sheets-mismatch.json");
    ASSERT_NE(files, nullptr);
    EXPECT_FALSE(files->isUseSpriteFrames());
    EXPECT_FALSE(eng::SpriteFrameCache::getInstance()->hasSpriteFrame("sheet/red.png"));
    EXPECT_FALSE(files->getSubSprite("s")->isSpriteFrame());
    EXPECT_TRUE(files->getSubSprite("s")->isSpriteLoaded());
}

// Records the read hook's calls.
class HookedLayout : public YKLayerJson1x {
public:
    void readJsonNodeCompleted(const char* name, eng::Node* node) override {
        calls.push_back(std::string(name) + (node ? "" : ":null"));
        // The hook runs before the node joins its parent.
        if (node) parented.push_back(node->getParent() != nullptr);
    }
    std::vector<std::string> calls;
    std::vector<bool> parented;
};

TEST_F(Layout1xReadTest, TheHookRunsAfterEachNodeAndForSkippedSkeletons) {
    auto* layout = new HookedLayout();
    ASSERT_TRUE(layout->initFromJsonFile("kinds.json"));
    const std::vector<std::string> expected = {"a",      "centre", "b",     "corner",          "ok",
                                               "ok",     "plain",  "titled", "label",          "boxed",
                                               "bm",     "",       "spine",  "nospine:null",   "halfspine:null",
                                               "mismatch"};
    EXPECT_EQ(layout->calls, expected);
    for (bool p : layout->parented) EXPECT_FALSE(p);
    delete layout;
}

TEST_F(Layout1xReadTest, ScrollKindsBecomeStrips) {
    YKLayerJson1x* layout = load("scrolls.json");
    ASSERT_NE(layout, nullptr);
    const struct {
        const char* key;
        bool horizontal;
    } axes[] = {{"list", false}, {"scrollV", false}, {"scroll0", true}, {"scrollAbsent", true}, {"listH", true}};
    for (const auto& c : axes) {
        YKScrollLayer* s = layout->getSubScrollLayer(c.key);
        ASSERT_NE(s, nullptr) << c.key;
        EXPECT_EQ(s->isHScrollbox(), c.horizontal) << c.key;
    }
    EXPECT_TRUE(layout->getSubScrollLayer("pages")->isPaged());
    EXPECT_FALSE(layout->getSubScrollLayer("list")->isPaged());
    EXPECT_EQ(layout->getSubScrollLayer("pages")->getItemCount(), 3);
    EXPECT_EQ(layout->getSubScrollLayer("list")->getItemCount(), 3);
    EXPECT_TRUE(layout->getSubScrollLayer("list")->isClipAreaEnabled());

    // A vertical list 300 high whose first item is at y 280, 50 high,
    // anchored in its middle: every item moves down by 280 + 25 - 300 = 5.
    EXPECT_FLOAT_EQ(layout->getSubNode("l1")->getPositionY(), 275);
    EXPECT_FLOAT_EQ(layout->getSubNode("l2")->getPositionY(), 195);
    EXPECT_FLOAT_EQ(layout->getSubSprite("l3")->getSavedPosition().y, 115);
    // At y 250 nothing moves; a horizontal list is never shifted.
    EXPECT_FLOAT_EQ(layout->getSubNode("m1")->getPositionY(), 250);
    EXPECT_FLOAT_EQ(layout->getSubNode("h1")->getPositionY(), 280);
}

TEST_F(Layout1xReadTest, BrokenMembersStillLoadTheRest) {
    eng::LogCapture log;
    // Members of the wrong types, missing pictures, sheets and skeletons.
    const std::string text = R"({
      "textures": "sheet.plist", "texturesPng": 3,
      "widgetTree": {"classname": "Panel", "options": {"classname": "Panel", "width": "wide", "x": [1]},
        "children": [
          {"classname": "ImageView", "options": {"classname": "ImageView", "name": "lost",
             "fileNameData": {"path": "nowhere.png"}}},
          {"classname": "ImageView", "options": {"classname": "ImageView", "name": "odd",
             "fileNameData": "red.png", "opacity": 9999, "colorR": -5, "ZOrder": 1e300, "tag": "x",
             "visible": 1, "scaleX": null}},
          {"classname": "Button", "options": {"classname": "Button", "name": "btn", "normalData": {"path": 5},
             "text": 7, "fontName": {"a": 1}, "fontSize": -3}},
          {"classname": "Label", "options": {"classname": "Label", "name": "lbl", "text": "t", "fontSize": 1e9,
             "hAlignment": 77, "vAlignment": -4}},
          {"classname": "LabelBMFont", "options": {"classname": "LabelBMFont", "name": "nofont", "text": "n"}},
          {"classname": "LabelBMFont", "options": {"classname": "LabelBMFont", "name": "badfont",
             "fileNameData": {"path": "nowhere.fnt"}}},
          {"classname": "QMSpineView", "options": {"classname": "QMSpineView", "name": "lostspine",
             "customProperty": "{\"JsonFile\": \"none.json\", \"AtlasFile\": \"none.atlas\", \"Skin\": \"night\", \"Animation\": \"walk\"}"}},
          {"classname": "QMSpineView", "options": {"classname": "QMSpineView", "name": "brokenprop",
             "customProperty": "{not json"}},
          {"classname": "Panel", "options": "not an object", "children": [
             {"classname": "Panel", "options": {"classname": "Panel", "name": "orphan"}}]},
          {"classname": "Panel", "children": {"classname": "Panel", "options": {"name": "notalist"}},
             "options": {"classname": "Panel", "name": "kids"}},
          {"classname": 12, "options": {}},
          "a string", 42, null
        ]},
      "animation": {"actionlist": {"name": "notalist"}}
    })";
    YKLayerJson1x* layout = load(write("broken.json", text).c_str());
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(layout->isUseSpriteFrames());
    EXPECT_EQ(layout->getContentSize(), eng::Size(0, 0));
    YKSprite* lost = layout->getSubSprite("lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_FALSE(lost->isSpriteLoaded());
    YKSprite* odd = layout->getSubSprite("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getOpacity(), 255);
    EXPECT_EQ(odd->getColor(), eng::Color3B(0, 255, 255));
    EXPECT_EQ(odd->getTag(), 0);
    EXPECT_FALSE(odd->isVisible());
    EXPECT_FLOAT_EQ(odd->getScaleX(), 1);
    ASSERT_NE(layout->getSubButton("btn"), nullptr);
    EXPECT_EQ(layout->getSubButton("btn")->getTitleControl(), nullptr);
    eng::Label* lbl = layout->getSubLabel("lbl");
    ASSERT_NE(lbl, nullptr);
    EXPECT_EQ(lbl->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_EQ(lbl->getVerticalAlignment(), eng::TextVAlignment::CENTER);
    EXPECT_NE(layout->getSubLabel("nofont"), nullptr);
    EXPECT_NE(layout->getSubLabel("badfont"), nullptr);
    // A skeleton whose files are missing is an empty skeleton node; one whose
    // property is not JSON is skipped.
    ASSERT_NE(layout->getSubSkeleton("lostspine"), nullptr);
    EXPECT_EQ(layout->getSubSkeleton("lostspine")->getSkeleton(), nullptr);
    EXPECT_EQ(layout->getSubNode("brokenprop"), nullptr);
    // Options that are not an object: a node with the common defaults.
    EXPECT_NE(layout->getSubNode("orphan"), nullptr);
    ASSERT_NE(layout->getSubNode("kids"), nullptr);
    EXPECT_EQ(layout->getSubNode("kids")->getChildrenCount(), 0u);
    EXPECT_EQ(layout->getSubNode("notalist"), nullptr);
    EXPECT_EQ(layout->getJsonAnimationCount(), 0u);
    EXPECT_TRUE(log.contains("nowhere.png"));
    EXPECT_TRUE(log.contains("none.atlas"));
    frame();
}

} // namespace
