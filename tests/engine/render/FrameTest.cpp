// Frames drawn by the director through a render view; parallax layers in
// captures.
#include <gtest/gtest.h>

#include "support/RenderTestSupport.h"
#include "support/LibrariesFixture.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Capture.h"
#include "engine/render/DrawNode.h"
#include "engine/render/ParallaxNode.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderView.h"
#include "engine/render/TextureCache.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

using namespace eng;

namespace {

// Draws small scenes through a RenderView and compares single pixels with colours worked out from
// the scaling rules. The usual order is to set the frame and design size on the director, create
// the view, and call runScene, which draws the first frame; pixels are then read from the backend,
// a saved file or a capture. Frame pixels count y from the bottom, while image rows run from the
// top, so row checks on images turn y around. Tests that need real drawing skip or return early
// when there is no GL context.
Color4B framePixel(RenderBackend* b, int x, int y) {
    uint8_t px[4] = {};
    b->readPixels(x, y, 1, 1, px);
    return Color4B(px[0], px[1], px[2], px[3]);
}

// Expects four bytes a pixel and rows without padding, the top row first, and checks neither
// format nor bounds. A point y pixels above the bottom is in row height - 1 - y.
Color4B imagePixel(Image* img, int x, int y) {
    const unsigned char* p = img->getData() + (static_cast<size_t>(y) * img->getWidth() + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

class FrameTest : public testsupport::LibrariesTest {
protected:
    void SetUp() override {
        testsupport::LibrariesTest::SetUp();
        Clock::reset(0);
        director = Director::getInstance();
    }
    // The view is still alive while the base class tears down, and goes only afterwards.
    void TearDown() override {
        testsupport::LibrariesTest::TearDown();
        view.reset();
    }
    // Create the view before calling this, because the first frame is drawn inside it. A null
    // content gives an empty scene.
    Scene* runScene(Node* content) {
        Scene* s = Scene::create();
        if (content) s->addChild(content);
        director->runWithScene(s);
        director->advance(1.f / 60.f);
        return s;
    }

    AutoreleasePool pool;
    Director* director = nullptr;
    std::unique_ptr<RenderView> view;
};

// The frame is twice the design size both ways, so the 32 x 24 rectangle covers pixels up to (64,
// 48). The samples at (62, 46) and (66, 50) lie just on either side of that corner.
TEST_F(FrameTest, DirectorFramesAreDrawnOverTheDesignSize) {
    director->setFrameSize(128, 96);
    director->setDesignResolutionSize(64, 48, ResolutionPolicy::EXACT_FIT);
    director->setClearColor(Color4F(0, 0, 1, 1));
    view = RenderView::create(128, 96, true);
    // Asking for GL on a machine without it can still give a view, only one without a context, so
    // hasGL has to be asked before reading pixels.
    if (!view->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";
    EXPECT_EQ(director->getRenderer(), view->getRenderer());
    auto* d = DrawNode::create();
    d->drawSolidRect(Vec2(0, 0), Vec2(32, 24), Color4F(1, 0, 0, 1));
    runScene(d);
    RenderBackend* b = view->getBackend();
    EXPECT_TRUE(rt::near(framePixel(b, 10, 10), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(framePixel(b, 62, 46), Color4B(255, 0, 0, 255)));   // design (31, 23)
    EXPECT_TRUE(rt::near(framePixel(b, 66, 50), Color4B(0, 0, 255, 255)));   // design (33, 25)
    EXPECT_TRUE(rt::near(framePixel(b, 120, 90), Color4B(0, 0, 255, 255)));
    EXPECT_EQ(view->getRenderer()->getExecutedCommands(), 1u);

    std::string path = rt::tempDir() + "frame.png";
    ASSERT_TRUE(view->saveFrame(path));
    Image img;
    ASSERT_TRUE(img.initWithImageFile(path));
    EXPECT_EQ(img.getWidth(), 128);
    EXPECT_TRUE(rt::near(imagePixel(&img, 10, 90), Color4B(255, 0, 0, 255)));  // bottom left, upright
}

// The scale is the larger of 100/64 = 1.5625 and 48/48 = 1. The design is then 75 pixels high, of
// which 48 show: 30.72 design units, starting at y = (48 - 30.72) / 2 = 8.64.
TEST_F(FrameTest, CroppedViewportKeepsTheDesignCentreAtTheFrameCentre) {
    // No border: the 64 x 48 design scaled by 100/64 to fill a 100 x 48 frame,
    // cropped at top and bottom.
    director->setFrameSize(100, 48);
    director->setDesignResolutionSize(64, 48, ResolutionPolicy::NO_BORDER);
    view = RenderView::create(100, 48, true);
    if (!view->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";
    auto* d = DrawNode::create();
    d->drawSolidRect(Vec2(30, 22), Vec2(34, 26), Color4F(0, 1, 0, 1));  // 4 x 4 at the centre
    Vec2 origin = director->getVisibleOrigin();
    d->drawSolidRect(origin, origin + Vec2(2, 2), Color4F(1, 0, 0, 1));  // the visible bottom-left corner
    runScene(d);
    RenderBackend* b = view->getBackend();
    EXPECT_TRUE(rt::near(framePixel(b, 50, 24), Color4B(0, 255, 0, 255)));
    // The green square is 4 * 1.5625 = 6.25 pixels wide and ends near x = 53, so 57 is background.
    EXPECT_TRUE(rt::near(framePixel(b, 57, 24), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(framePixel(b, 1, 1), Color4B(255, 0, 0, 255)));

    // A capture of the scene with an empty rectangle is the visible area.
    Image* img = Capture::captureNode(director->getRunningScene(), Rect(), false);
    ASSERT_NE(img, nullptr);
    Size visible = director->getVisibleSize();
    EXPECT_EQ(img->getWidth(), int(visible.width));
    EXPECT_EQ(img->getHeight(), int(visible.height));
    EXPECT_TRUE(rt::near(imagePixel(img, 0, img->getHeight() - 1), Color4B(255, 0, 0, 255)));
    img->release();
}

// A view created without GL still runs the renderer, so commands are counted, but there is no
// picture and saveFrame reports failure.
TEST_F(FrameTest, NullViewCountsFramesWithoutDrawing) {
    director->setFrameSize(64, 48);
    view = RenderView::create(64, 48, false);
    EXPECT_FALSE(view->hasGL());
    EXPECT_STREQ(view->getBackend()->getName(), "null");
    auto* d = DrawNode::create();
    d->drawSolidRect(Vec2(0, 0), Vec2(32, 24), Color4F(1, 0, 0, 1));
    runScene(d);
    EXPECT_EQ(view->getRenderer()->getExecutedCommands(), 1u);
    EXPECT_FALSE(view->saveFrame(rt::tempDir() + "none.png"));
}

TEST_F(FrameTest, BackendFollowsTheFrameSize) {
    director->setFrameSize(64, 48);
    view = RenderView::create(64, 48, true);
    if (!view->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";
    runScene(nullptr);
    director->setFrameSize(80, 40);
    // The new size reaches the backend with the next frame drawn.
    director->advance(1.f / 60.f);
    EXPECT_EQ(view->getBackend()->getWidth(), 80);
    EXPECT_EQ(view->getBackend()->getHeight(), 40);
}

TEST_F(FrameTest, ASizePastWhatTheContextDrawsIsRefused) {
    director->setFrameSize(64, 48);
    std::string why;
    view = RenderView::create(40000, 40000, true, &why);
    // No view and no reason, or a view without GL, means that the machine has no context. Only a
    // missing view with a reason is the refusal tested here.
    if (!view && why.empty()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";
    if (view && !view->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";
    EXPECT_FALSE(view);
    EXPECT_NE(why.find("40000 x 40000"), std::string::npos) << why;
    EXPECT_NE(why.find("at most"), std::string::npos) << why;

    view = RenderView::create(64, 48, true, &why);
    ASSERT_TRUE(view);
    // The cast is unchecked and holds only because machines without GL were skipped above.
    auto* gl = static_cast<OffscreenGLBackend*>(view->getBackend());
    EXPECT_GE(gl->getMaxWidth(), 64);
    runScene(nullptr);
    // A frame size past the limit later on keeps the surface it has.
    director->setFrameSize(float(gl->getMaxWidth() + 1), 48);
    director->advance(1.f / 60.f);
    // The surface stays 64 wide although the director now has a larger frame size.
    EXPECT_EQ(gl->getWidth(), 64);
}

// GL errors as the renderer reads them: GL_OUT_OF_MEMORY once, then none.
int g_outOfMemoryCalls = 0;
// The first call compares 0 and reports the error, the second compares 1 and reports none. The
// counter has to be zeroed before the function is installed, or a repeated run in the same process
// would see no error.
unsigned int outOfMemoryOnce() { return g_outOfMemoryCalls++ == 0 ? 0x0505u /* GL_OUT_OF_MEMORY */ : 0u; }

TEST_F(FrameTest, AFrameGLRanOutOfMemoryForIsMarkedFailed) {
    director->setFrameSize(64, 48);
    view = RenderView::create(64, 48, true);
    if (!view->hasGL()) GTEST_SKIP() << "no EGL/GLES2 context on this machine";
    auto* gl = static_cast<OffscreenGLBackend*>(view->getBackend());
    runScene(nullptr);
    // Frames are waited for: no more than two groups are ever queued in the driver.
    for (int i = 0; i < OffscreenGLBackend::kFramesPerFence; ++i) director->advance(1.f / 60.f);
    EXPECT_EQ(gl->getFencesInFlight(), 1);
    // Four more groups would bring the count to five if no fence were waited for; it stops at the
    // limit instead.
    for (int i = 0; i < 4 * OffscreenGLBackend::kFramesPerFence; ++i) director->advance(1.f / 60.f);
    EXPECT_EQ(gl->getFencesInFlight(), OffscreenGLBackend::kFencesInFlight);

    g_outOfMemoryCalls = 0;
    Renderer::setGLErrorSourceForTesting(outOfMemoryOnce);
    // The log capture has to exist before the failing frame is drawn to catch its message.
    LogCapture log;
    director->advance(1.f / 60.f);
    EXPECT_TRUE(view->getRenderer()->lastFrameFailed());
    EXPECT_TRUE(log.contains("out of memory"));
    // The failure mark belongs to one frame: a frame without an error clears it.
    director->advance(1.f / 60.f);
    EXPECT_FALSE(view->getRenderer()->lastFrameFailed());
    // The error source is set on the class and not on one renderer, so it would outlast this test
    // if left in place.
    Renderer::setGLErrorSourceForTesting(nullptr);
}

TEST_F(FrameTest, ParallaxLayersAppearInACaptureWhereTheyAreOnScreen) {
    rt::backend();
    // A layer of ratio (0.5, 1) and offset (0, 10) in a parallax node at
    // x = 100: on screen its origin is at 100 + (-100 + 50) = 50, y 10.
    ParallaxNode* parallax = ParallaxNode::create();
    parallax->setPosition(Vec2(100, 0));
    auto* layer = DrawNode::create();
    layer->drawSolidRect(Vec2(0, 0), Vec2(4, 4), Color4F(1, 0, 0, 1));
    parallax->addChild(layer, 0, Vec2(0.5f, 1.f), Vec2(0, 10));
    Node* root = Node::create();
    root->addChild(parallax);
    Renderer renderer;
    // The layer gets its position during the visit, so this has to come before the position is
    // read. The queued commands are dropped because nothing is to be drawn here.
    root->visit(&renderer, Mat4::IDENTITY, 0);
    renderer.clearQueues();
    EXPECT_EQ(layer->convertToWorldSpace(Vec2::ZERO), Vec2(50, 10));
    // The position cancels the node's own, adds the share given by the ratio and then the offset:
    // x = -100 + 100 * 0.5 + 0 = -50, y = 0 + 10.
    EXPECT_EQ(ParallaxNode::childPositionFor(Vec2(100, 0), Vec2(0.5f, 1.f), Vec2(0, 10)), Vec2(-50, 10));
    // The position checks above work without GL, so the test ends here as passed and not as
    // skipped.
    if (!rt::hasGL()) return;
    // Captured from x = 30, the layer must sit at 50 - 30 = 20 in the picture.
    Image* img = Capture::captureNode(root, Rect(30, 0, 40, 20), false);
    ASSERT_NE(img, nullptr);
    // The picture is 20 high, so this is row 20 - 1 - 12 = 7, in the middle of the layer's y range
    // of 10 to 14. The layer covers columns 20 to 24; 17 and 26 lie to its left and right.
    const int rowOf = [&] { return img->getHeight() - 1 - 12; }();  // y 12 from the bottom
    EXPECT_TRUE(rt::near(imagePixel(img, 22, rowOf), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(imagePixel(img, 17, rowOf), Color4B(0, 0, 0, 0)));
    EXPECT_TRUE(rt::near(imagePixel(img, 26, rowOf), Color4B(0, 0, 0, 0)));
    img->release();
    // The drawing offset is shared by all parallax nodes. A capture that left it set would shift
    // the layers in the next visit.
    EXPECT_EQ(Capture::getDrawingOffset(), Vec2::ZERO);
    // Back on screen the layer is where it was.
    root->visit(&renderer, Mat4::IDENTITY, 0);
    renderer.clearQueues();
    EXPECT_EQ(layer->convertToWorldSpace(Vec2::ZERO), Vec2(50, 10));
}

TEST_F(FrameTest, ParallaxLayersStayInPlaceWhenACaptureScalesToDevicePixels) {
    rt::backend();
    director->setFrameSize(128, 96);
    director->setDesignResolutionSize(64, 48, ResolutionPolicy::EXACT_FIT);
    ASSERT_FLOAT_EQ(director->getScaleX(), 2.f);
    // Parallax node at x = 20 in an unscaled root; a layer of ratio (0.5, 1)
    // and offset (0, 4) sits on screen at 20 + (-20 + 10) = 10, y 4.
    ParallaxNode* parallax = ParallaxNode::create();
    parallax->setPosition(Vec2(20, 0));
    auto* layer = DrawNode::create();
    layer->drawSolidRect(Vec2(0, 0), Vec2(4, 4), Color4F(1, 0, 0, 1));
    parallax->addChild(layer, 0, Vec2(0.5f, 1.f), Vec2(0, 4));
    Node* root = Node::create();
    root->addChild(parallax);
    Renderer renderer;
    root->visit(&renderer, Mat4::IDENTITY, 0);
    renderer.clearQueues();
    const Vec2 onScreen = layer->getPosition();
    EXPECT_EQ(onScreen, Vec2(-10, 4));

    // What a device-pixel capture from design x = 6 does: the root is scaled
    // by 2 and moved to (-12, 0), the offset is minus that position. The
    // layer must keep its place inside the parallax node.
    root->setScale(2.f);
    root->setPosition(Vec2(-12, 0));
    Capture::setDrawingOffset(Vec2(12, 0));
    // The parallax node is now at -12 + 2 * 20 = 28. Adding the offset of 12 gives 40 pixels,
    // which has to be divided by the scale of 2 to get back to 20. Undivided, the layer would land
    // at -20 and not at -10.
    root->visit(&renderer, Mat4::IDENTITY, 0);
    renderer.clearQueues();
    EXPECT_EQ(layer->getPosition(), onScreen);
    // The offset, scale and position were set by hand, so they are put back before the real
    // capture sets its own.
    Capture::setDrawingOffset(Vec2::ZERO);
    root->setScale(1.f);
    root->setPosition(Vec2::ZERO);

    if (!rt::hasGL()) return;
    // The real capture: the layer (design 10..14, 4..8) appears at device
    // pixels 2 * (10 - 6) = 8 .. 16 across, 8 .. 16 up.
    Image* img = Capture::captureNode(root, Rect(6, 0, 32, 24), true);
    // With true as the last argument the picture is in device pixels, so the 32 x 24 rectangle
    // gives 64 x 48.
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->getWidth(), 64);
    ASSERT_EQ(img->getHeight(), 48);
    const int row = img->getHeight() - 1 - 12;  // y 12 from the bottom
    EXPECT_TRUE(rt::near(imagePixel(img, 12, row), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(imagePixel(img, 6, row), Color4B(0, 0, 0, 0)));
    EXPECT_TRUE(rt::near(imagePixel(img, 18, row), Color4B(0, 0, 0, 0)));
    img->release();
    EXPECT_EQ(Capture::getDrawingOffset(), Vec2::ZERO);
    // The capture scales the root while it draws and has to leave it as it found it.
    EXPECT_EQ(root->getScaleX(), 1.f);
}

} // namespace

TEST_F(FrameTest, PurgingCachedDataDropsTexturesOnlyTheCacheHolds) {
    view = RenderView::create(64, 48, true);
    view->attach(director);
    auto* cache = TextureCache::getInstance();
    std::string dir = rt::tempDir();
    Image* img = rt::solidImage(4, 4, Color4B(255, 0, 0, 255));
    ASSERT_TRUE(img->saveToFile(dir + "purge_kept.png"));
    ASSERT_TRUE(img->saveToFile(dir + "purge_dropped.png"));
    Texture2D* kept = cache->addImage(dir + "purge_kept.png");
    ASSERT_NE(kept, nullptr);
    // This second reference marks the texture as used outside the cache. The other one is held by
    // the cache alone and is the one to go.
    kept->retain();
    // The texture has to be in the cache first, or finding nothing after the purge would prove
    // nothing.
    ASSERT_NE(cache->addImage(dir + "purge_dropped.png"), nullptr);

    director->purgeCachedData();
    // The file is still on disk, so a null result also shows that the lookup does not load it
    // again.
    EXPECT_EQ(cache->getTextureForKey(dir + "purge_dropped.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey(dir + "purge_kept.png"), kept);
    // Our own reference goes first, then the cache is emptied, since it is a singleton and would
    // carry the texture into later tests.
    kept->release();
    cache->removeAllTextures();
}
