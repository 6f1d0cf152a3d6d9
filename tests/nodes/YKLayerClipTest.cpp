// Clipping layers drawn through the renderer: the scissor test cuts the
// drawing to the clip rectangle, nested layers to the intersection.
#include "support/PicturesFixture.h"

#include "engine/render/LayerColor.h"
#include "nodes/YKLayer.h"

using namespace pictest;

namespace {
eng::LayerColor* redFill() {
    auto* fill = eng::LayerColor::create(eng::Color4B(255, 0, 0, 255), float(kSurfaceWidth), float(kSurfaceHeight));
    return fill;
}
} // namespace

TEST_F(PicturesTest, ClippedLayerDrawsOnlyInsideItsRectangle) {
    REQUIRE_GL();
    auto* layer = YKLayer::create();
    layer->setClipArea(eng::Rect(10, 10, 40, 30), false);
    layer->addChild(redFill());
    scene->addChild(layer);
    draw();
    EXPECT_TRUE(near(pixel(20, 20), kRed));
    EXPECT_TRUE(near(pixel(49, 39), kRed));
    EXPECT_TRUE(near(pixel(60, 20), kBlack));
    EXPECT_TRUE(near(pixel(20, 45), kBlack));
    EXPECT_TRUE(near(pixel(5, 5), kBlack));
}

TEST_F(PicturesTest, NestedClippedLayersDrawTheIntersectionAndRestoreTheScissor) {
    REQUIRE_GL();
    auto* outer = YKLayer::create();
    outer->setClipArea(eng::Rect(10, 10, 40, 30), false);
    auto* inner = YKLayer::create();
    inner->setClipArea(eng::Rect(30, 0, 40, 96), false);
    inner->addChild(redFill());
    outer->addChild(inner);
    scene->addChild(outer);
    // Drawn after the clipped layers: the scissor must be off again.
    auto* after = eng::LayerColor::create(eng::Color4B(0, 0, 255, 255), 8, 8);
    after->setPosition(100, 80);
    scene->addChild(after);
    draw();
    EXPECT_TRUE(near(pixel(35, 20), kRed));    // inside both
    EXPECT_TRUE(near(pixel(20, 20), kBlack));  // outer only
    EXPECT_TRUE(near(pixel(60, 20), kBlack));  // inner only
    EXPECT_TRUE(near(pixel(104, 84), kBlue));
}
