// Reading 2.x layouts: kinds, value readers, general and kind options, nesting, real files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Layout2xFixture.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/LayerColor.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "nodes/YKButton.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSprite.h"
#include "nodes/YKSpriteImageView.h"

namespace {

using namespace layout2x;

// --- value readers ------------------------------------------------------------------------

TEST_F(Layout2xTest, NumbersAreCutToTwoDecimals) {
    EXPECT_FLOAT_EQ(YKLayerJson2x::twoDecimals(12.3456f), 12.34f);
    EXPECT_FLOAT_EQ(YKLayerJson2x::twoDecimals(-1.239f), -1.23f);
    EXPECT_FLOAT_EQ(YKLayerJson2x::twoDecimals(0.999f), 0.99f);
    YKLayerJson2x* l = build("cut.json", layoutText(rootWith(R"(
        {"ctype": "SpriteObjectData", "Name": "a", "Position": {"X": 12.3456, "Y": -1.239},
         "Scale": {"ScaleX": 2}, "Rotation": 0},
        {"ctype": "SpriteObjectData", "Name": "b", "AnchorPoint": {"ScaleX": 0.5555, "ScaleY": 1}})")));
    ASSERT_NE(l, nullptr);
    eng::Node* a = l->getSubNode("a");
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->getPositionX(), 12.34f);
    EXPECT_FLOAT_EQ(a->getPositionY(), -1.23f);
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0, 0));  // absent: (0, 0), not the middle
    EXPECT_FLOAT_EQ(a->getScaleX(), 2);
    EXPECT_FLOAT_EQ(a->getScaleY(), 1);
    EXPECT_FLOAT_EQ(l->getSubNode("b")->getAnchorPoint().x, 0.55f);
}

struct SkewCase {
    const char* members;
    float skewX, skewY;
};

class Layout2xSkews : public Layout2xTest, public ::testing::WithParamInterface<SkewCase> {};

TEST_P(Layout2xSkews, SkewYSnapsToSkewXWithinAQuarterDegree) {
    YKLayerJson2x* l = build("skew.json", layoutText(rootWith(std::string(R"({"ctype": "SpriteObjectData", "Name": "s", )") +
                                                               GetParam().members + "}")));
    ASSERT_NE(l, nullptr);
    eng::Node* s = l->getSubNode("s");
    EXPECT_FLOAT_EQ(s->getRotationSkewX(), GetParam().skewX);
    EXPECT_FLOAT_EQ(s->getRotationSkewY(), GetParam().skewY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Layout2xSkews,
    ::testing::Values(SkewCase{R"("RotationSkewX": 30, "RotationSkewY": 30.2)", 30, 30},
                      SkewCase{R"("RotationSkewX": 30, "RotationSkewY": 30.25)", 30, 30.25f},
                      SkewCase{R"("RotationSkewX": 30, "RotationSkewY": 29.76)", 30, 30},
                      SkewCase{R"("RotationSkewX": -10.123, "RotationSkewY": 5)", -10.12f, 5},
                      // A lone "Rotation": the absent skews come after it and win.
                      SkewCase{R"("Rotation": 45)", 0, 0}));

TEST_F(Layout2xTest, ChildrenTakeZOrdersByTensAndSkippedKindsTakeNone) {
    YKLayerJson2x* l = build("z.json", layoutText(rootWith(R"(
        {"ctype": "SpriteObjectData", "Name": "first"},
        {"ctype": "CheckBoxObjectData", "Name": "unknown", "Children": [{"ctype": "SpriteObjectData", "Name": "inside"}]},
        {"ctype": "SpriteObjectData", "Name": "editor", "EditorOnly": true},
        {"ctype": "SpriteObjectData", "Name": "third"},
        {"ctype": "PanelObjectData", "Name": "fourth"})")));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getSubNode("first")->getLocalZOrder(), 10);
    EXPECT_EQ(l->getSubNode("third")->getLocalZOrder(), 20);
    EXPECT_EQ(l->getSubNode("fourth")->getLocalZOrder(), 30);
    EXPECT_EQ(l->getSubNode("unknown"), nullptr);
    EXPECT_EQ(l->getSubNode("inside"), nullptr);  // skipped with its subtree
    EXPECT_EQ(l->getSubNode("editor"), nullptr);
    EXPECT_EQ(l->getSubNodeCount(), 3);
    EXPECT_EQ(std::string(l->getSubKeyByIndex(1)), "third");
}

TEST_F(Layout2xTest, GeneralOptions) {
    YKLayerJson2x* l = build("general.json", layoutText(rootWith(R"(
        {"ctype": "SpriteObjectData", "Name": "s", "Tag": 7, "CColor": {"R": 10, "G": 300, "B": -4},
         "VisibleForFrame": false, "Alpha": 128, "UserData": "hello", "ActionTag": 55,
         "CallBackName": "onTap", "FileData": {"Path": "red.png"}},
        {"ctype": "PanelObjectData", "Name": "p", "AnchorPoint": {"ScaleX": 0.5, "ScaleY": 0.5}, "Size": {"X": 100, "Y": 50}},
        {"ctype": "PanelObjectData", "Name": "q"},
        {"ctype": "SpriteObjectData", "Name": "plain", "LayoutOnly": true, "ActionTag": 66})")));
    ASSERT_NE(l, nullptr);
    YKSprite* s = l->getSubSprite("s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTag(), 7);
    EXPECT_EQ(s->getName(), "s");
    EXPECT_EQ(s->getColor(), eng::Color3B(10, 255, 0));
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(s->getOpacity(), 128);
    EXPECT_EQ(s->getUserString(), "hello");
    EXPECT_EQ(s->getAnimationActionTag(), 55);
    // "CallBackName": clickable, swallowing, no press effect, touched over its content.
    EXPECT_TRUE(s->isClickAble());
    EXPECT_TRUE(s->isTouchSwallowsTouches());
    EXPECT_FALSE(s->getClickEffect());
    EXPECT_TRUE(s->isCustomizeTouchRectEnabled());
    EXPECT_TRUE(s->isCustomizeTouchRectInNode());
    EXPECT_EQ(s->getCustomizeTouchRect().size, s->getContentSize());
    // A layer with an anchor other than (0, 0) places by it.
    EXPECT_FALSE(l->getSubNode("p")->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(l->getSubNode("q")->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(l->getSubNode("q")->getTag(), -1);
    // A node outside the node library keeps its action tag in its user data.
    EXPECT_EQ(eng::ActionTimeline::nodeActionTag(l->getSubNode("plain")), 66);
}

TEST_F(Layout2xTest, LayoutOnlySpritesArePlainNodesWithTheirChildren) {
    YKLayerJson2x* l = build("plain.json", layoutText(rootWith(R"(
        {"ctype": "SpriteObjectData", "Name": "holder", "LayoutOnly": true, "Position": {"X": 5, "Y": 6},
         "FileData": {"Path": "red.png"},
         "Children": [{"ctype": "SpriteObjectData", "Name": "kid", "FileData": {"Path": "blue.png"}}]},
        {"ctype": "QMSpineObjectData", "Name": "bones", "LayoutOnly": true})")));
    ASSERT_NE(l, nullptr);
    eng::Node* holder = l->getSubNode("holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(l->getSubSprite("holder"), nullptr);
    EXPECT_EQ(dynamic_cast<YKBase*>(holder), nullptr);
    EXPECT_EQ(holder->getPosition(), eng::Vec2(5, 6));
    ASSERT_NE(l->getSubSprite("kid"), nullptr);
    EXPECT_EQ(l->getSubSprite("kid")->getParent(), holder);
    EXPECT_EQ(l->getSubSprite("kid")->getLocalZOrder(), 10);
    EXPECT_NE(l->getSubNode("bones"), nullptr);
    EXPECT_EQ(l->getSubSkeleton("bones"), nullptr);
}

TEST_F(Layout2xTest, AnUnknownRootStillHasItsChildrenRead) {
    YKLayerJson2x* l = build("rootless.json", layoutText(R"({"ctype": "SomethingObjectData", "Name": "top",
        "Size": {"X": 99, "Y": 99}, "Tag": 4, "Children": [{"ctype": "SpriteObjectData", "Name": "a"}]})"));
    ASSERT_NE(l, nullptr);
    EXPECT_NE(l->getSubNode("a"), nullptr);
    EXPECT_EQ(l->getName(), "");
    EXPECT_EQ(l->getTag(), -1);
    EXPECT_EQ(l->getContentSize(), director->getWinSize());  // a layer's own size, as made
    // A known root gives the layer its options.
    YKLayerJson2x* k = build("root.json", layoutText(R"({"ctype": "PanelObjectData", "Name": "top",
        "Size": {"X": 99, "Y": 44}, "Tag": 4})"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->getName(), "top");
    EXPECT_EQ(k->getTag(), 4);
    EXPECT_EQ(k->getContentSize(), eng::Size(99, 44));
    EXPECT_EQ(k->getSubNodeCount(), 0);  // the layer itself is not registered
}

// --- kinds --------------------------------------------------------------------------------

TEST_F(Layout2xTest, LabelAlignmentTextsAndOptions) {
    YKLayerJson2x* l = build("labels.json", layoutText(rootWith(R"(
        {"ctype": "TextObjectData", "Name": "none", "LabelText": "hi"},
        {"ctype": "TextObjectData", "Name": "centre", "HorizontalAlignmentType": "HT_Center",
         "VerticalAlignmentType": "VT_Center", "FontSize": 30, "CColor": {"R": 200, "G": 10, "B": 20},
         "IsCustomSize": true, "Size": {"X": 120.456, "Y": 40}},
        {"ctype": "TextObjectData", "Name": "other", "HorizontalAlignmentType": "HT_Right",
         "VerticalAlignmentType": "VT_Bottom", "Size": {"X": 120, "Y": 40},
         "ShadowEnabled": true, "ShadowColor": {"R": 0, "G": 0, "B": 0}})")));
    ASSERT_NE(l, nullptr);
    eng::Label* none = l->getSubLabel("none");
    eng::Label* centre = l->getSubLabel("centre");
    eng::Label* other = l->getSubLabel("other");
    ASSERT_TRUE(none && centre && other);
    EXPECT_EQ(none->getHorizontalAlignment(), eng::TextHAlignment::LEFT);  // absent: 0
    EXPECT_EQ(none->getVerticalAlignment(), eng::TextVAlignment::TOP);
    EXPECT_EQ(centre->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    EXPECT_EQ(centre->getVerticalAlignment(), eng::TextVAlignment::CENTER);
    EXPECT_EQ(other->getHorizontalAlignment(), eng::TextHAlignment::RIGHT);  // any other text: 2
    EXPECT_EQ(other->getVerticalAlignment(), eng::TextVAlignment::BOTTOM);
    EXPECT_EQ(none->getString(), "hi");
    EXPECT_FLOAT_EQ(none->getSystemFontSize(), 14);
    EXPECT_FLOAT_EQ(centre->getSystemFontSize(), 30);
    // A label takes "CColor" as its text colour, not as its node colour.
    EXPECT_EQ(centre->getTextColor(), eng::Color4B(200, 10, 20, 255));
    EXPECT_EQ(centre->getColor(), eng::Color3B::WHITE);
    EXPECT_EQ(centre->getDimensions(), eng::Size(120.45f, 40));
    EXPECT_EQ(other->getDimensions(), eng::Size(0, 0));  // "Size" alone sets no text box
    EXPECT_TRUE(other->isShadowEnabled());
    EXPECT_EQ(other->getShadowOffset(), eng::Size(2, -2));
}

TEST_F(Layout2xTest, ButtonPictureTitleAndPressEffectRule) {
    YKLayerJson2x* l = build("buttons.json", layoutText(rootWith(R"(
        {"ctype": "ButtonObjectData", "Name": "same", "NormalFileData": {"Path": "red.png"},
         "PressedFileData": {"Path": "red.png"}, "ButtonText": "Go"},
        {"ctype": "ButtonObjectData", "Name": "differs", "NormalFileData": {"Path": "red.png"},
         "PressedFileData": {"Path": "blue.png"}, "DisabledFileData": {"Path": "green.png"},
         "DisplayState": false, "FontSize": 22, "TextColor": {"R": 1, "G": 2, "B": 3}})")));
    ASSERT_NE(l, nullptr);
    YKButton* same = l->getSubButton("same");
    YKButton* differs = l->getSubButton("differs");
    ASSERT_TRUE(same && differs);
    EXPECT_TRUE(same->getClickEffect());  // the same picture for pressed keeps the press effect
    EXPECT_FALSE(differs->getClickEffect());
    EXPECT_EQ(same->getNormalFileName(), "red.png");
    EXPECT_TRUE(same->isEnabled());
    EXPECT_FALSE(differs->isEnabled());
    ASSERT_NE(same->getTitleControl(), nullptr);
    EXPECT_EQ(same->getTitleControl()->getString(), "Go");
    EXPECT_EQ(l->getSubSprite("same"), same);  // buttons are sprites and image views too
    EXPECT_EQ(l->getSubImageView("same"), same);
}

TEST_F(Layout2xTest, LayerBackgroundsGoIntoTheProtectedNode) {
    YKLayerJson2x* l = build("backs.json", layoutText(rootWith(R"(
        {"ctype": "PanelObjectData", "Name": "single", "Size": {"X": 200, "Y": 100}, "ComboBoxIndex": 1,
         "SingleColor": {"R": 10, "G": 20, "B": 30}, "BackColorAlpha": 77, "ClipAble": true},
        {"ctype": "PanelObjectData", "Name": "gradient", "Size": {"X": 60, "Y": 40}, "ComboBoxIndex": 2,
         "FirstColor": {"R": 255, "G": 0, "B": 0}, "EndColor": {"R": 0, "G": 0, "B": 255}, "BackColorAlpha": 128,
         "ColorVector": {"ScaleX": 0, "ScaleY": -1}, "FileData": {"Path": "green.png"}},
        {"ctype": "PanelObjectData", "Name": "bare", "Size": {"X": 60, "Y": 40}})")));
    ASSERT_NE(l, nullptr);
    YKLayer* single = l->getSubLayer("single");
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->isClipAreaEnabled());
    EXPECT_EQ(single->getClipRect(), eng::Rect(0, 0, 200, 100));
    auto* colour = dynamic_cast<eng::LayerColor*>(single->getProtectedNode()->getChildByTag(YKLayer::BACKGROUND_TAG));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(colour->getOpacity(), 77);
    EXPECT_EQ(colour->getContentSize(), eng::Size(200, 100));
    EXPECT_EQ(colour->getPosition(), eng::Vec2(100, 50));
    EXPECT_EQ(colour->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(colour->isIgnoreAnchorPointForPosition());

    YKLayer* gradient = l->getSubLayer("gradient");
    ASSERT_NE(gradient, nullptr);
    const auto& backs = gradient->getProtectedNode()->getChildren();
    ASSERT_EQ(backs.size(), 2u);  // the colour first, then the picture
    auto* g = dynamic_cast<eng::LayerGradient*>(backs.at(0));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->getStartOpacity(), 128);  // both ends take "BackColorAlpha"
    EXPECT_EQ(g->getEndOpacity(), 128);
    EXPECT_EQ(g->getStartColor(), eng::Color3B(255, 0, 0));
    EXPECT_EQ(g->getEndColor(), eng::Color3B(0, 0, 255));
    EXPECT_EQ(g->getVector(), eng::Vec2(0, -1));
    EXPECT_EQ(g->getContentSize(), eng::Size(60, 40));
    EXPECT_EQ(backs.at(1)->getTag(), YKLayer::BACKGROUND_TAG);
    EXPECT_EQ(backs.at(1)->getPosition(), eng::Vec2(30, 20));
    EXPECT_FALSE(l->getSubLayer("bare")->hasProtectedNode());
}

TEST_F(Layout2xTest, ImageViewsScrollLayersParticlesAndTileMaps) {
    write("fx/puff.plist", R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>
        <key>maxParticles</key><integer>10</integer><key>emitterType</key><integer>0</integer>
        <key>duration</key><real>-1</real></dict></plist>)");
    write("maps/small.tmx", R"(<map orientation="orthogonal" width="2" height="2" tilewidth="8" tileheight="8">
        <layer name="ground" width="2" height="2"><data encoding="csv">0,0,0,0</data></layer></map>)");
    YKLayerJson2x* l = build("kinds.json", layoutText(rootWith(R"(
        {"ctype": "ImageViewObjectData", "Name": "view", "FileData": {"Path": "red.png"}, "Size": {"X": 50, "Y": 30},
         "Scale9Enable": true, "Scale9OriginX": 2, "Scale9OriginY": 3, "Scale9Width": 4.567, "Scale9Height": 5},
        {"ctype": "ScrollViewObjectData", "Name": "vscroll", "ScrollDirectionType": "Vertical", "Size": {"X": 100, "Y": 80}},
        {"ctype": "ScrollViewObjectData", "Name": "hscroll", "ScrollDirectionType": "Horizontal"},
        {"ctype": "ListViewObjectData", "Name": "list", "DirectionType": "Vertical", "Size": {"X": 100, "Y": 300},
         "Children": [{"ctype": "PanelObjectData", "Name": "item", "Position": {"X": 0, "Y": 280},
                       "Size": {"X": 100, "Y": 50}, "AnchorPoint": {"ScaleX": 0, "ScaleY": 0.5}}]},
        {"ctype": "PageViewObjectData", "Name": "pages", "ComboBoxIndex": 1},
        {"ctype": "ParticleObjectData", "Name": "puff", "FileData": {"Path": "fx/puff.plist"}, "BlendFunc": {"Src": 770, "Dst": 1}},
        {"ctype": "ParticleObjectData", "Name": "nopuff", "FileData": {"Path": "fx/missing.plist"}},
        {"ctype": "GameMapObjectData", "Name": "map", "FileData": {"Path": "maps/small.tmx"}},
        {"ctype": "GameMapObjectData", "Name": "nomap", "FileData": {"Path": "maps/missing.tmx"}})")));
    ASSERT_NE(l, nullptr);
    YKSpriteImageView* view = l->getSubImageView("view");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getContentSize(), eng::Size(50, 30));
    EXPECT_TRUE(view->isScale9Enabled());
    EXPECT_EQ(view->getCapInsets(), eng::Rect(2, 3, 4.567f, 5));  // insets are not cut
    EXPECT_FALSE(l->getSubScrollLayer("vscroll")->isHScrollbox());
    EXPECT_TRUE(l->getSubScrollLayer("hscroll")->isHScrollbox());
    EXPECT_EQ(l->getSubScrollLayer("vscroll")->getContentSize(), eng::Size(100, 80));
    EXPECT_TRUE(l->getSubScrollLayer("pages")->isPaged());
    EXPECT_FALSE(l->getSubScrollLayer("vscroll")->isPaged());
    // The list view's first item reaches 5 above the list's top: it moves down by 5.
    EXPECT_FLOAT_EQ(l->getSubNode("item")->getPositionY(), 275);
    eng::ParticleSystemQuad* puff = l->getSubParticle("puff");
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(puff->getBlendFunc().src, 770u);
    EXPECT_EQ(puff->getBlendFunc().dst, 1u);
    EXPECT_EQ(l->getSubNode("nopuff"), nullptr);  // a file that cannot be read: skipped
    auto* map = dynamic_cast<eng::TMXTiledMap*>(l->getSubNode("map"));
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->getLayer("ground"), nullptr);
    EXPECT_EQ(l->getSubNode("nomap"), nullptr);
    // Every node the reader makes cascades colour and opacity to its children.
    EXPECT_TRUE(view->isCascadeColorEnabled());
    EXPECT_TRUE(map->isCascadeOpacityEnabled());
}

TEST_F(Layout2xTest, SkeletonsNeedTheirJsonFile) {
    eng::LogCapture log;
    YKLayerJson2x* l = build("bones.json", layoutText(rootWith(R"(
        {"ctype": "QMSpineObjectData", "Name": "nofile"},
        {"ctype": "QMSpineObjectData", "Name": "missing", "JsonFile": {"Path": "spine/none.json"}},
        {"ctype": "SpriteObjectData", "Name": "after"})")));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getSubNode("nofile"), nullptr);
    EXPECT_NE(l->getSubNode("after"), nullptr);
    EXPECT_TRUE(log.contains("skeleton nofile names no skeleton file"));
}

// --- nested layouts ---------------------------------------------------------------------------

TEST_F(Layout2xTest, NestedLayoutsKeepTheirOwnRegistryAndTimeline) {
    write("inner.json", layoutText(rootWith(R"({"ctype": "SpriteObjectData", "Name": "deep", "ActionTag": 3})"),
                                   R"({"Duration": 50, "Speed": 1, "Timelines": [{"ActionTag": 3, "Property": "Position",
                                      "Frames": [{"FrameIndex": 0, "X": 1, "Y": 2}]}]})"));
    YKLayerJson2x* l = build("outer.json", layoutText(rootWith(R"(
        {"ctype": "ProjectNodeObjectData", "Name": "nest", "FileData": {"Path": "inner.json"}, "Position": {"X": 7, "Y": 8}})")));
    ASSERT_NE(l, nullptr);
    YKLayerJson* nest = l->getSubLayerJson("nest");
    ASSERT_NE(nest, nullptr);
    EXPECT_EQ(l->getSubNodeCount(), 1);
    EXPECT_EQ(l->getSubNode("deep"), nullptr);
    ASSERT_NE(nest->getSubNode("deep"), nullptr);
    EXPECT_EQ(nest->getSubNode("deep")->getPosition(), eng::Vec2(1, 2));  // its timeline's frame 0
    ASSERT_NE(nest->getActionTimeline(), nullptr);
    EXPECT_EQ(nest->getActionTimeline()->getDuration(), 50);
    EXPECT_EQ(nest->getPosition(), eng::Vec2(7, 8));
    EXPECT_EQ(l->getActionTimeline(), nullptr);
}

TEST_F(Layout2xTest, ALayoutThatNestsItselfIsRefusedWithALogLine) {
    eng::LogCapture log;
    write("self.json", layoutText(rootWith(R"(
        {"ctype": "SpriteObjectData", "Name": "mine"},
        {"ctype": "ProjectNodeObjectData", "Name": "again", "FileData": {"Path": "self.json"}})")));
    write("ping.json", layoutText(rootWith(R"({"ctype": "ProjectNodeObjectData", "Name": "toPong", "FileData": {"Path": "pong.json"}})")));
    write("pong.json", layoutText(rootWith(R"({"ctype": "ProjectNodeObjectData", "Name": "toPing", "FileData": {"Path": "ping.json"}})")));
    YKLayerJson2x* self = YKLayerJson2x::create("self.json");
    ASSERT_NE(self, nullptr);
    YKLayerJson* again = self->getSubLayerJson("again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getSubNodeCount(), 0);  // stays empty
    EXPECT_TRUE(log.contains("layout self.json nests itself"));

    YKLayerJson2x* ping = YKLayerJson2x::create("ping.json");
    ASSERT_NE(ping, nullptr);
    YKLayerJson* pong = ping->getSubLayerJson("toPong");
    ASSERT_NE(pong, nullptr);
    ASSERT_NE(pong->getSubLayerJson("toPing"), nullptr);
    EXPECT_EQ(pong->getSubLayerJson("toPing")->getSubNodeCount(), 0);
    EXPECT_TRUE(log.contains("layout ping.json nests itself"));
}

TEST_F(Layout2xTest, YKLayerJsonCreateBuildsTwoXFiles) {
    write("two.json", layoutText(rootWith(R"({"ctype": "SpriteObjectData", "Name": "s"})")));
    YKLayerJson* l = YKLayerJson::create("two.json");
    ASSERT_NE(l, nullptr);
    EXPECT_NE(dynamic_cast<YKLayerJson2x*>(l), nullptr);
    EXPECT_NE(l->getSubSprite("s"), nullptr);
    write("broken.json", R"({"Content": {"Other": 1}})");
    EXPECT_EQ(YKLayerJson::create("broken.json"), nullptr);  // no Content/Content
    EXPECT_EQ(YKLayerJson2x::create("absent.json"), nullptr);
}

// --- the real files ----------------------------------------------------------------------------

struct RealNode {
    const char* name;
    JsonNodeType kind;
    eng::Vec2 position;
};

JsonNodeType kindOf(eng::Node* n) {
    if (dynamic_cast<YKButton*>(n)) return kJsonNodeTypeButton;
    if (dynamic_cast<YKSpriteImageView*>(n)) return kJsonNodeTypeImageView;
    if (dynamic_cast<YKSprite*>(n)) return kJsonNodeTypeSprite;
    if (dynamic_cast<YKScrollLayer*>(n)) return dynamic_cast<YKScrollLayer*>(n)->isPaged() ? kJsonNodeTypePageView
                                                                                              : kJsonNodeTypeScrollView;
    if (dynamic_cast<YKLayer*>(n)) return kJsonNodeTypeLayer;
    // Text and bitmap-font labels are one class; a bitmap font whose file is
    // not at hand leaves no trace of the kind.
    if (auto* label = dynamic_cast<eng::Label*>(n)) return label->getBMFontFilePath().empty() ? kJsonNodeTypeLabel : kJsonNodeTypeBMFont;
    if (dynamic_cast<eng::ParticleSystemQuad*>(n)) return kJsonNodeTypeParticle;
    if (dynamic_cast<eng::TMXTiledMap*>(n)) return kJsonNodeTypeTileMap;
    return kJsonNodeTypeNone;
}

TEST_F(Layout2xTest, RealMainSceneBuildsWithItsTimeline) {
    SKIP_WITHOUT_REALDATA("layout-json-2x");
    eng::FileUtils::getInstance()->addSearchPath(layouttest::realdataDir() + "layout-json-2x/", true);
    YKLayerJson* l = YKLayerJson::create("MainScene.json");
    ASSERT_NE(l, nullptr);
    scene->addChild(l);
    // The nodes of the project's kinds, in document order (the particles' files are not at hand).
    const std::vector<RealNode> want = {
        {"Button_4", kJsonNodeTypeButton, {-46.99f, 564.99f}},  {"Button_5", kJsonNodeTypeButton, {50, 531}},
        {"Button_6", kJsonNodeTypeButton, {108, 474}},          {"Button_7", kJsonNodeTypeButton, {57, 258}},
        {"Button_8", kJsonNodeTypeButton, {78, 84}},            {"Sprite_2", kJsonNodeTypeSprite, {242, 621.99f}},
        {"Image_1", kJsonNodeTypeImageView, {245.99f, 166}},    {"Image_3", kJsonNodeTypeImageView, {616, 629.99f}},
        {"Image_5", kJsonNodeTypeImageView, {627.99f, 378}},    {"BitmapFontLabel_1", kJsonNodeTypeLabel, {860, 624}},
        {"Text_1", kJsonNodeTypeLabel, {363.56f, 202.85f}},     {"Text_2", kJsonNodeTypeLabel, {343.57f, 82.71f}},
        {"Node_1", kJsonNodeTypeLayer, {719.56f, 38.71f}},      {"Button_9", kJsonNodeTypeButton, {56, 725}},
        {"Sprite_3", kJsonNodeTypeSprite, {369, 724}},          {"Image_6", kJsonNodeTypeImageView, {582, 733}},
        {"BitmapFontLabel_2", kJsonNodeTypeLabel, {786.72f, 736.99f}},  // their fonts are not at hand
        {"BitmapFontLabel_3", kJsonNodeTypeLabel, {778.95f, 640.76f}},
        {"Text_5", kJsonNodeTypeLabel, {334.57f, 300.85f}},
    };
    ASSERT_EQ(l->getSubNodeCount(), int(want.size()));
    for (int i = 0; i < l->getSubNodeCount(); ++i) {
        SCOPED_TRACE(want[size_t(i)].name);
        EXPECT_STREQ(l->getSubKeyByIndex(i), want[size_t(i)].name);
        eng::Node* n = l->getSubNodeByIndex(i);
        EXPECT_EQ(kindOf(n), want[size_t(i)].kind);
        if (want[size_t(i)].name != std::string("Button_4")) {  // Button_4 moves with the timeline
            EXPECT_NEAR(n->getPositionX(), want[size_t(i)].position.x, 1e-3);
            EXPECT_NEAR(n->getPositionY(), want[size_t(i)].position.y, 1e-3);
        }
    }
    EXPECT_EQ(l->getName(), "Scene");
    EXPECT_FLOAT_EQ(l->getScaleX(), 0.6f);

    YKActionTimeline* t = l->getActionTimeline();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getDuration(), 8);
    EXPECT_EQ(t->getTimeSpeed(), 1);
    EXPECT_EQ(t->getTracks().size(), 29u);
    EXPECT_TRUE(t->getAnimationInfos().empty());  // "AnimationList" is empty
    EXPECT_FLOAT_EQ(l->getAnimationDuration(""), 8.0f / 60);
    EXPECT_EQ(l->getAnimationDuration("anything"), 0);

    // Frame 0 is shown at once: Button_4 (action tag 9) at its first position key.
    eng::Node* b4 = l->getSubNode("Button_4");
    EXPECT_NEAR(b4->getPositionX(), -46.99f, 1e-3);
    EXPECT_NEAR(b4->getPositionY(), 564.99f, 1e-3);
    EXPECT_NEAR(b4->getScaleX(), 1.12f, 1e-4);  // scale key (1.128, 1.1629) cut to two decimals
    // Halfway between its position keys at frames 0 and 4: (-46.99, 564.99) -> (-52.99, 595.00).
    eng::RefPtr<YKActionTimeline> c = l->playAllAnimation(false, false);  // kept past its end
    ASSERT_TRUE(c);
    frame();                      // the start
    for (int i = 0; i < 2; ++i) frame();
    EXPECT_EQ(c->getCurrentFrame(), 2);
    EXPECT_NEAR(b4->getPositionX(), -49.99f, 1e-3);
    EXPECT_NEAR(b4->getPositionY(), 579.995f, 1e-3);
    // Rotation skew keys of the same node: (-37.39, -35.39) at 0, (-24.34, -22.35) at 4.
    EXPECT_NEAR(b4->getRotationSkewX(), (-37.39f + -24.34f) / 2, 1e-3);
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_FALSE(c->isPlaying());
    EXPECT_EQ(l->getNumberOfRunningActionsByTag(YKActionTimeline::kLayoutTimelineTag), 0u);  // the clone left
}

TEST_F(Layout2xTest, RealNodeAndLayerFilesBuild) {
    SKIP_WITHOUT_REALDATA("layout-json-2x");
    eng::FileUtils::getInstance()->addSearchPath(layouttest::realdataDir() + "layout-json-2x/", true);
    // Node.json's timelines are of an older shape ("FrameType"): its tracks are read empty.
    YKLayerJson* node = YKLayerJson::create("Node.json");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getSubNodeCount(), 25);  // 27 of the project's kinds, less a particle and a map whose files are absent
    EXPECT_STREQ(node->getSubKeyByIndex(0), "Panel_3");
    EXPECT_STREQ(node->getSubKeyByIndex(1), "ScrollView_3");
    EXPECT_NE(node->getSubScrollLayer("ScrollView_3"), nullptr);
    EXPECT_TRUE(node->getSubScrollLayer("PageView_3")->isPaged());
    ASSERT_NE(node->getActionTimeline(), nullptr);
    EXPECT_EQ(node->getActionTimeline()->getDuration(), 10);
    ASSERT_EQ(node->getActionTimeline()->getTracks().size(), 6u);
    for (eng::TimelineTrack* t : node->getActionTimeline()->getTracks()) EXPECT_TRUE(t->getFrames().empty());

    // Layer.json names a particle list and two maps: with project-made files of those names it builds whole.
    write("particle/blue.plist", R"(<plist version="1.0"><dict><key>maxParticles</key><integer>5</integer>
        <key>emitterType</key><integer>0</integer></dict></plist>)");
    const std::string map = R"(<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">
        <layer name="l" width="1" height="1"><data encoding="csv">0</data></layer></map>)";
    write("ditu/isometric_grass_and_water.tmx", map);
    write("Default/defaultMap.tmx", map);
    YKLayerJson* layer = YKLayerJson::create("Layer.json");
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getSubNodeCount(), 4);
    EXPECT_STREQ(layer->getSubKeyByIndex(0), "Map_1");
    EXPECT_EQ(kindOf(layer->getSubNode("Map_1")), kJsonNodeTypeTileMap);
    EXPECT_EQ(kindOf(layer->getSubNode("Particle_1")), kJsonNodeTypeParticle);
    EXPECT_EQ(layer->getSubNode("Particle_1")->getParent(), layer->getSubNode("Map_1"));
    EXPECT_EQ(kindOf(layer->getSubNode("Button_1")), kJsonNodeTypeButton);
    EXPECT_EQ(layer->getActionTimeline(), nullptr);  // "Duration" 0
    // The root panel's black background is in the layer's protected node.
    auto* bg = dynamic_cast<eng::LayerColor*>(layer->getProtectedNode()->getChildByTag(YKLayer::BACKGROUND_TAG));
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->getColor(), eng::Color3B(0, 0, 0));
    EXPECT_EQ(bg->getContentSize(), eng::Size(1024, 768));

    YKLayerJson* checkbox = YKLayerJson::create("CheckBox_MainScene.json");
    ASSERT_NE(checkbox, nullptr);
    EXPECT_EQ(checkbox->getSubNodeCount(), 0);  // its one child is a kind outside the project's table
    EXPECT_EQ(checkbox->getTag(), 20);
}

} // namespace
