// The public 1.x layouts of the real-data folder (read in place, skipped when
// the folder is absent): what they build, the 1.5 export's sprite sheet and
// the animation of the oldest export.
#include <map>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/SpriteFrameCache.h"
#include "layout/YKLayerJson1x.h"
#include "LayoutFixture.h"
#include "nodes/YKButton.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSprite.h"

namespace {

using eng::Vec2;
using layouttest::LayoutTest;

constexpr const char* kFolder = "layout-json-1x";

class LayoutRealdataTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        // The layouts by bare name, so that what they name is looked up
        // through the search paths (the scratch folder first).
        eng::FileUtils::getInstance()->setSearchPaths({scratch, layouttest::realdataDir() + kFolder + "/"});
    }

    YKLayerJson1x* load(const char* file) {
        YKLayerJson1x* layout = YKLayerJson1x::create(file);
        EXPECT_NE(layout, nullptr) << file;
        if (layout) scene->addChild(layout);
        return layout;
    }

    static std::string kindOf(eng::Node* n) {
        if (dynamic_cast<YKButton*>(n)) return "Button";
        if (dynamic_cast<YKSprite*>(n)) return "ImageView";
        if (dynamic_cast<eng::Label*>(n)) return "Label";  // text and bitmap-font labels alike
        if (dynamic_cast<YKLayer*>(n)) return "Layer";
        return "other";
    }

    static std::map<std::string, int> kinds(YKLayerJson* layout) {
        std::map<std::string, int> k;
        for (int i = 0; i < layout->getSubNodeCount(); ++i) ++k[kindOf(layout->getSubNodeByIndex(i))];
        return k;
    }
};

TEST_F(LayoutRealdataTest, EveryLayoutBuildsItsKnownWidgets) {
    SKIP_WITHOUT_REALDATA(kFolder);
    // Layers include panels and the scroll, list and page views.
    const struct {
        const char* file;
        int count;
        std::map<std::string, int> kinds;
        const char* first;
        const char* last;
    } cases[] = {
        {"CCS1_5_1.ExportJson", 28, {{"Button", 11}, {"Layer", 9}, {"Label", 5}, {"ImageView", 3}},
         "Panel_1", "Button_43"},
        {"ImageView_1.json", 11, {{"Layer", 5}, {"Label", 4}, {"ImageView", 2}}, "root_Panel", nullptr},
        {"labelbmfont_1.json", 8, {{"Layer", 4}, {"Label", 4}}, "root_Panel", nullptr},
        {"pageview_1.json", 12, {{"Layer", 7}, {"Label", 5}}, "root_Panel", "back"},
        {"startMenu_1.json", 3, {{"ImageView", 1}, {"Layer", 1}, {"Button", 1}}, "ImageView", "Button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        YKLayerJson1x* layout = load(c.file);
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->getSubNodeCount(), c.count);
        EXPECT_EQ(kinds(layout), c.kinds);
        EXPECT_STREQ(layout->getSubKeyByIndex(0), c.first);
        if (c.last) {
            EXPECT_STREQ(layout->getSubKeyByIndex(c.count - 1), c.last);
        }
    }
}

TEST_F(LayoutRealdataTest, PositionsAreThoseOfTheFiles) {
    SKIP_WITHOUT_REALDATA(kFolder);
    YKLayerJson1x* ccs = load("CCS1_5_1.ExportJson");
    ASSERT_NE(ccs, nullptr);
    EXPECT_EQ(ccs->getContentSize(), eng::Size(960, 640));
    // Items of a scroll, list or page view are tagged with their place in the strip.
    const struct {
        const char* key;
        Vec2 position;
        int tag;
    } nodes[] = {
        {"Button_2", {84, 598}, 5},  {"Image_4", {326, 584}, 7},   {"Label_9", {763, 504}, 12},
        {"Panel_11", {37, 265}, 14}, {"Button_12", {40, 153}, 15}, {"ScrollView_16", {353, 261}, 19},
        {"Button_17", {80, 156}, 0}, {"Panel_31", {200, 0}, 1},    {"Button_37", {55, 151}, 40},
    };
    for (const auto& n : nodes) {
        eng::Node* node = ccs->getSubNode(n.key);
        ASSERT_NE(node, nullptr) << n.key;
        EXPECT_EQ(node->getPosition(), n.position) << n.key;
        EXPECT_EQ(node->getTag(), n.tag) << n.key;
        EXPECT_EQ(node->getName(), n.key);
    }
    YKLayerJson1x* pages = load("pageview_1.json");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->getSubNode("PageView_1269")->getPosition(), Vec2(362, 265));
    EXPECT_EQ(pages->getSubNode("Label_1273")->getPosition(), Vec2(175, 95));
    EXPECT_EQ(pages->getSubLabel("UItest")->getString(), "UI_test");
    YKScrollLayer* strip = pages->getSubScrollLayer("PageView_1269");
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isPaged());
    EXPECT_EQ(strip->getItemCount(), 3);
    EXPECT_FALSE(ccs->getSubScrollLayer("ListView_20")->isHScrollbox());
    EXPECT_TRUE(ccs->getSubScrollLayer("ScrollView_16")->isHScrollbox());
}

TEST_F(LayoutRealdataTest, TheOnePointFiveExportUsesItsSpriteSheet) {
    SKIP_WITHOUT_REALDATA(kFolder);
    // The sheet's picture is not among the samples: a stand-in of its size.
    std::vector<unsigned char> px(1024 * 128 * 4, 255);
    eng::Image picture;
    ASSERT_TRUE(picture.initWithRawData(px.data(), px.size(), 1024, 128, 8, false));
    ASSERT_TRUE(picture.saveToFile(scratch + "Cocostudio1_50.png", false));

    YKLayerJson1x* layout = load("CCS1_5_1.ExportJson");
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->isUseSpriteFrames());
    const std::string button = "C:/Program Files (x86)/CocoStudio/EditorDefaultRes/GUI/button.png";
    const std::string image = "C:/Program Files (x86)/CocoStudio/EditorDefaultRes/GUI/image.png";
    EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->hasSpriteFrame(button));
    YKSprite* sprite = layout->getSubSprite("Image_4");
    EXPECT_TRUE(sprite->isSpriteFrame());
    EXPECT_EQ(std::string(sprite->getSpriteFileName()), image);
    EXPECT_TRUE(sprite->isSpriteLoaded());
    EXPECT_EQ(sprite->getTextureRect(), eng::Rect(0, 0, 80, 80));
    YKButton* btn = layout->getSubButton("Button_2");
    EXPECT_EQ(btn->getNormalFileName(), button);
    EXPECT_TRUE(btn->isSpriteLoaded());
    EXPECT_EQ(btn->getContentSize(), eng::Size(103, 40));
    // The list view: its first item (y 305, 40 high, anchored in its middle)
    // overflows the 200 high list by 125; every item moves down by that.
    EXPECT_FLOAT_EQ(layout->getSubNode("Button_21")->getPositionY(), 180);
    EXPECT_FLOAT_EQ(layout->getSubNode("Button_26")->getPositionY(), 20 - 125);
    frame();
}

TEST_F(LayoutRealdataTest, TheOldestExportsAnimationPlaysWithItsDurations) {
    SKIP_WITHOUT_REALDATA(kFolder);
    YKLayerJson1x* layout = load("startMenu_1.json");
    ASSERT_NE(layout, nullptr);
    // Keyframes 0, 15, 30, 45, 60 at 0.08 s per frame, looping.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("Animation1"), 4.8f);
    EXPECT_TRUE(layout->isAnimationLoop("Animation1"));
    eng::Node* logo = layout->getSubNode("ImageView");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPosition(), Vec2(479, 440));
    layout->playAnimation("Animation1", false, true, nullptr, nullptr);
    frame();
    EXPECT_EQ(logo->getNumberOfRunningActionsByTag(36), 1u);
    const struct {
        double at;  // seconds since the start
        float rotation;
    } keys[] = {{1.2, -5}, {2.4, 0}, {3.6, 5}, {4.8, 0}, {6.0, -5}};
    double now = 0;
    for (const auto& k : keys) {
        runFor(k.at - now);
        now = k.at;
        EXPECT_NEAR(logo->getRotation(), k.rotation, 0.2) << k.at;
    }
    // The keyframes' positions are offsets from the root's anchor point (0, 0).
    EXPECT_NEAR(logo->getPositionX(), 480, 0.01);
    EXPECT_NEAR(logo->getPositionY(), 440.25, 0.01);
    EXPECT_TRUE(layout->isAnimationPlaying("Animation1"));
}

} // namespace
