// Colour and opacity under protected nodes: the inner picture of an image view,
// a button's title and a layer's background take the owner's displayed colour
// and opacity whenever they are made, added or changed, and pass them down.
#include <gtest/gtest.h>

#include <string>

#include "support/PicturesFixture.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Sprite.h"
#include "nodes/YKButton.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSpriteImageView.h"

using namespace pictest;
using eng::Color3B;
using eng::Color4B;
using eng::Size;
using eng::Vec2;

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const Color3B kTint(0, 255, 0);

class ProtectedNodeCascadeTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        white = writeSolid("cascade/white.png", 20, 20, kWhite);
        white2 = writeSolid("cascade/white2.png", 20, 20, kWhite);
    }
    static ::testing::AssertionResult looks(eng::Node* n, const Color3B& colour, uint8_t opacity) {
        if (n->getDisplayedColor() == colour && n->getDisplayedOpacity() == opacity)
            return ::testing::AssertionSuccess();
        const Color3B& c = n->getDisplayedColor();
        return ::testing::AssertionFailure() << "shown as (" << int(c.r) << ", " << int(c.g) << ", " << int(c.b)
                                             << ") at " << int(n->getDisplayedOpacity()) << ", want ("
                                             << int(colour.r) << ", " << int(colour.g) << ", " << int(colour.b)
                                             << ") at " << int(opacity);
    }
    std::string white, white2;
};

} // namespace

// An image view tinted green, or faded out, shows its next picture tinted, or
// not at all: each load makes a new inner sprite under the protected node.
TEST_F(ProtectedNodeCascadeTest, ImageViewsNextPictureKeepsTheTintAndTheFade) {
    struct Case {
        const char* what;
        Color3B colour;
        uint8_t opacity;
    };
    const Case cases[] = {{"tinted", kTint, 255}, {"faded out", Color3B::WHITE, 0}, {"both", kTint, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YKSpriteImageView* v = YKSpriteImageView::create(white.c_str());
        ASSERT_NE(v, nullptr);
        scene->addChild(v);
        v->setColor(c.colour);
        v->setOpacity(c.opacity);
        EXPECT_TRUE(looks(v->getScale9Sprite(), c.colour, c.opacity));
        for (const std::string& next : {white2, white}) {
            eng::Scale9Sprite* before = v->getScale9Sprite();
            v->loadSpriteTexture(next.c_str(), false, true);
            ASSERT_TRUE(v->isSpriteLoaded());
            ASSERT_NE(v->getScale9Sprite(), before);  // a fresh inner sprite
            EXPECT_TRUE(looks(v->getProtectedNode(), c.colour, c.opacity));
            EXPECT_TRUE(looks(v->getScale9Sprite(), c.colour, c.opacity));
        }
        v->removeFromParent();
    }
}

TEST_F(ProtectedNodeCascadeTest, ImageViewsNextPictureDrawsTinted) {
    REQUIRE_GL();
    YKSpriteImageView* v = YKSpriteImageView::create(white.c_str());
    v->setAnchorPoint(Vec2(0, 0));
    v->setPosition(Vec2(10, 10));
    scene->addChild(v);
    v->setColor(kTint);
    v->loadSpriteTexture(white2.c_str(), false, true);
    draw();
    EXPECT_TRUE(near(pixel(20, 20), kGreen));
    v->setOpacity(0);
    v->loadSpriteTexture(white.c_str(), false, true);
    draw();
    EXPECT_TRUE(near(pixel(20, 20), kBlack));  // faded out stays out of sight
}

// A title made after the button was faded and tinted shows faded and tinted.
TEST_F(ProtectedNodeCascadeTest, ButtonTitleMadeLateTakesTheButtonsLook) {
    YKButton* b = YKButton::create(white.c_str());
    ASSERT_NE(b, nullptr);
    scene->addChild(b);
    b->setOpacity(0);
    b->setColor(kTint);
    b->setTitle("Go", kFont, 20, Color3B(255, 255, 255));
    ASSERT_NE(b->getTitleControl(), nullptr);
    EXPECT_TRUE(looks(b->getTitleControl(), kTint, 0));

    YKButton* plain = YKButton::create(white.c_str());
    scene->addChild(plain);
    plain->setOpacity(80);
    plain->setTitle("Go");  // the empty label made on first need
    EXPECT_TRUE(looks(plain->getTitleControl(), Color3B::WHITE, 80));
    plain->setOpacity(255);
    EXPECT_TRUE(looks(plain->getTitleControl(), Color3B::WHITE, 255));
}

// A layer's background put into the protected node after the layer was faded
// takes the fade; changing the background node itself keeps the layer's part.
TEST_F(ProtectedNodeCascadeTest, LayerBackgroundAddedLateOrChangedKeepsTheLayersLook) {
    YKLayer* layer = YKLayer::create();
    scene->addChild(layer);
    layer->setOpacity(102);
    layer->setColor(Color3B(255, 128, 0));
    eng::Node* bg = layer->getProtectedNode();
    eng::LayerColor* fill = eng::LayerColor::create(eng::Color4B(255, 255, 255, 255), 50, 50);
    bg->addChild(fill);
    EXPECT_TRUE(looks(fill, Color3B(255, 128, 0), 102));
    // The background node's own colour and opacity multiply with the layer's.
    bg->setOpacity(128);
    EXPECT_TRUE(looks(bg, Color3B(255, 128, 0), 51));  // 128 x 102 / 255
    EXPECT_TRUE(looks(fill, Color3B(255, 128, 0), 51));
    bg->setColor(Color3B(255, 255, 128));
    EXPECT_TRUE(looks(fill, Color3B(255, 128, 0), 51));
    // Turning its cascading off and on again does not lose the layer's part either.
    bg->setCascadeOpacityEnabled(false);
    EXPECT_TRUE(looks(bg, Color3B(255, 128, 0), 51));
    EXPECT_EQ(fill->getDisplayedOpacity(), 255);
    bg->setCascadeOpacityEnabled(true);
    EXPECT_TRUE(looks(fill, Color3B(255, 128, 0), 51));
    // Grandchildren added later follow too.
    eng::Sprite* dot = eng::Sprite::create(white);
    fill->setCascadeOpacityEnabled(true);
    fill->addChild(dot);
    EXPECT_EQ(dot->getDisplayedOpacity(), 51);
    // What the layer gives when its cascading is turned off stays given.
    layer->setCascadeOpacityEnabled(false);
    EXPECT_EQ(bg->getDisplayedOpacity(), 128);
    bg->addChild(eng::Node::create());
    EXPECT_EQ(bg->getDisplayedOpacity(), 128);
}

// A sprite's protected node: children added while the sprite is faded.
TEST_F(ProtectedNodeCascadeTest, SpriteProtectedChildAddedLateTakesTheFade) {
    YKSprite* s = YKSprite::create(white.c_str());
    scene->addChild(s);
    s->setOpacity(30);
    s->setColor(kTint);
    eng::Node* late = eng::Node::create();
    s->getProtectedNode()->addChild(late);
    EXPECT_TRUE(looks(late, kTint, 30));
}
