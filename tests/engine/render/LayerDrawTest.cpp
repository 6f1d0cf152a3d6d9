// Colour and gradient layers fill their rectangle with their corner colours.
#include <gtest/gtest.h>

#include "support/RenderTestSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/render/LayerColor.h"

using namespace eng;

namespace {
// Renders a layer over opaque black and reads single pixels back to check its fill. Both tests
// pass their layer to drawNode, which visits it to queue the drawing and then renders the queue,
// so pixels are read only after it returns. Rows count from the bottom, as node positions do.
void drawNode(Node* n) {
    Renderer r;
    r.setProjection(rt::pixelProjection());
    r.setClearColor(Color4F(0, 0, 0, 1));
    n->visit(&r, Mat4::IDENTITY, 0);
    r.render();
}
} // namespace

TEST(LayerDraw, ColourLayerFillsItsRectangleWithItsOpacity) {
    REQUIRE_GL();
    AutoreleasePool pool;
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 255), 20, 10);
    layer->setPosition(4, 6);
    drawNode(layer);
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 7), Color4B(255, 0, 0, 255)));
    // The layer covers columns 4..23 and rows 6..15, so this is its last pixel; the next two
    // points lie just past its right and top edges.
    EXPECT_TRUE(rt::near(rt::pixelAt(23, 15), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(25, 7), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 17), Color4B(0, 0, 0, 255)));

    layer->setOpacity(128);
    drawNode(layer);
    Color4B half = rt::pixelAt(10, 10);  // over black: half the red
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_EQ(half.g, 0);
    Director::destroyInstance();
}

TEST(LayerDraw, GradientRunsFromTheStartColourAtTheTopToTheEndColourAtTheBottom) {
    REQUIRE_GL();
    AutoreleasePool pool;
    auto* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    layer->setContentSize(Size(rt::kWidth, rt::kHeight));
    drawNode(layer);
    Color4B top = rt::pixelAt(10, rt::kHeight - 1), bottom = rt::pixelAt(10, 0);
    EXPECT_GT(top.r, 240);
    EXPECT_LT(top.b, 15);
    EXPECT_GT(bottom.b, 240);
    EXPECT_LT(bottom.r, 15);
    // Halfway up, each end colour contributes about half of 255.
    Color4B mid = rt::pixelAt(10, rt::kHeight / 2);
    EXPECT_NEAR(mid.r, 128, 8);
    EXPECT_NEAR(mid.b, 128, 8);
    Director::destroyInstance();
}
