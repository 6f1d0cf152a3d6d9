// Nodes that draw: render textures, capture, clipping and draw nodes.
#include <gtest/gtest.h>

#include "support/RenderTestSupport.h"
#include "support/LibrariesFixture.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Capture.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/DrawNode.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

using namespace eng;

namespace {

// Draws small scenes with known colours and checks single pixels of the screen or of a picture
// read back from it. Nodes are visited to queue commands, and nothing is drawn until the
// renderer's render() call, so pixels and images are read after that. Two row orders meet here:
// screen pixels count from the bottom, image rows from the top. Most nodes and textures are
// autoreleased into the fixture's pool, while images from newImage() and the capture calls are
// released by the test.
std::string fixture(const std::string& name) { return std::string(ZELLY_FIXTURES_DIR) + "/render/" + name; }

// A minimal textured node: its texture over its content size, the texture's
// first row at the top.
class QuadNode : public Node {
public:
    // The size is independent of the texture, so a 1 x 1 texture can fill any area with one
    // colour. The node comes back autoreleased: the pool keeps it alive until a parent or the end
    // of the test takes over.
    static QuadNode* create(Texture2D* t, float w, float h) {
        auto* n = new QuadNode();
        n->_texture = t;
        n->setContentSize(Size(w, h));
        n->autorelease();
        return n;
    }
    void draw(Renderer* r, const Mat4& transform, uint32_t flags) override {
        // Rebuilt on each draw, so a changed content size takes effect. The quad stays in node
        // space, and the transform goes along with the command.
        setQuad(_quad, Rect(0, 0, _contentSize.width, _contentSize.height), 0, 0, 1, 1, Color4B::WHITE);
        _cmd.init(_globalZOrder, _texture.get(), _glProgramState, BlendFunc::ALPHA_PREMULTIPLIED, &_quad, 1, transform,
                  flags);
        r->addCommand(&_cmd);
        // Recorded during the visit because the offset is back at zero once the capture is over.
        offsetSeen = Capture::getDrawingOffset();
    }
    // A value that no test expects, so a node that was never drawn cannot pass for one drawn with
    // a zero offset.
    Vec2 offsetSeen{-999, -999};

private:
    RefPtr<Texture2D> _texture;
    // The quad and the command are members because the renderer is handed pointers to them and
    // uses them in render(), after draw() has returned. Locals would be gone by then, and the node
    // itself must live until the frame is rendered.
    V3F_C4B_T2F_Quad _quad{};
    QuadCommand _cmd;
};

// Reads a pixel of a four-byte-per-pixel image, with row 0 at the top. In a 32 wide image (4, 6)
// starts at byte (6 * 32 + 4) * 4 = 784. There is no bounds check, so callers keep x and y inside
// the image.
Color4B imagePixel(Image* img, int x, int y) {
    const unsigned char* p = img->getData() + (static_cast<size_t>(y) * img->getWidth() + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

// Gives each test a renderer that clears to opaque black and maps one unit to one pixel, plus a 16
// x 16 picture whose quarters are red, green, blue and white from the top left. Four different
// quarters make a flip or a mirror image show.
class NodeDrawTest : public testsupport::LibrariesTest {
protected:
    void SetUp() override {
        testsupport::LibrariesTest::SetUp();
        rt::backend();
        renderer.setProjection(rt::pixelProjection());
        renderer.setClearColor(Color4F(0, 0, 0, 1));
        Image img;
        ASSERT_TRUE(img.initWithImageFile(fixture("quadrants_16.png")));
        quadrants = new Texture2D();
        ASSERT_TRUE(quadrants->initWithImage(&img));
        // Nearest sampling keeps the borders between the quarters sharp, so a sample near one is
        // not a mix of two colours.
        quadrants->setAliasTexParameters();
        quadrants->autorelease();
    }
    void drawTree(Node* root) {
        root->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
    }

    // Declared before the renderer and so destroyed after it: nodes whose commands were queued
    // outlive the renderer that holds pointers to them.
    AutoreleasePool pool;
    Renderer renderer;
    // Not owned here: the pool holds the reference from new, and nodes that show the texture add
    // their own.
    Texture2D* quadrants = nullptr;
};

TEST_F(NodeDrawTest, RenderTextureReadsBackUpright) {
    REQUIRE_GL();
    RenderTexture* target = RenderTexture::create(32, 20);
    ASSERT_NE(target, nullptr);
    target->setRenderer(&renderer);
    QuadNode* q = QuadNode::create(quadrants, 16, 16);
    q->setPosition(Vec2(2, 0));
    // Everything from here to end() is only queued. The target has no picture to read until
    // render() has run.
    target->beginWithClear(0, 0, 1, 1);
    target->visitNode(q);
    target->end();
    renderer.render();
    Image* img = target->newImage();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getWidth(), 32);
    EXPECT_EQ(img->getHeight(), 20);
    EXPECT_TRUE(img->hasPremultipliedAlpha());
    // Image row 0 is the top. The quad covers target rows 0..15 from the
    // bottom, so image rows 4..19, columns 2..17.
    EXPECT_TRUE(rt::near(imagePixel(img, 4, 6), Color4B(255, 0, 0, 255)));    // quad's top left
    // Image row 6 is target row 20 - 1 - 6 = 13, in the quad's upper half, and column 15 is the
    // quad's column 13, in its right half.
    EXPECT_TRUE(rt::near(imagePixel(img, 15, 6), Color4B(0, 255, 0, 255)));   // top right
    EXPECT_TRUE(rt::near(imagePixel(img, 4, 18), Color4B(0, 0, 255, 255)));   // bottom left
    EXPECT_TRUE(rt::near(imagePixel(img, 15, 18), Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(rt::near(imagePixel(img, 4, 1), Color4B(0, 0, 255, 255)));    // the clear colour above
    EXPECT_TRUE(rt::near(imagePixel(img, 25, 10), Color4B(0, 0, 255, 255)));
    img->release();
    // The screen was not touched by the target's drawing: still the frame's clear colour.
    EXPECT_TRUE(rt::near(rt::pixelAt(4, 4), Color4B(0, 0, 0, 255)));
}

TEST_F(NodeDrawTest, RenderTextureInsideAFrameRestoresTheScreenState) {
    REQUIRE_GL();
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    target->setRenderer(&renderer);
    Node* root = Node::create();
    QuadNode* before = QuadNode::create(rt::solidTexture(1, 1, Color4B(255, 0, 0, 255)), 10, 10);
    QuadNode* after = QuadNode::create(rt::solidTexture(1, 1, Color4B(0, 255, 0, 255)), 10, 10);
    after->setPosition(Vec2(40, 30));
    root->addChild(before);
    root->addChild(after);
    // Much larger than the 8 x 8 target on purpose: if the switch of target failed, it would spill
    // over the screen.
    QuadNode* inside = QuadNode::create(rt::solidTexture(1, 1, Color4B(0, 0, 255, 255)), 64, 64);
    root->visit(&renderer, Mat4::IDENTITY, 0);
    target->beginWithClear(1, 1, 1, 1);
    target->visitNode(inside);
    target->end();
    renderer.render();
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(45, 35), Color4B(0, 255, 0, 255)));
    // Inside the blue quad's 64 x 64 but outside the red and green ones, so blue here would mean
    // that the target's drawing had leaked onto the screen.
    EXPECT_TRUE(rt::near(rt::pixelAt(20, 20), Color4B(0, 0, 0, 255)));
    Image* img = target->newImage();
    EXPECT_TRUE(rt::near(imagePixel(img, 3, 3), Color4B(0, 0, 255, 255)));
    img->release();
}

TEST_F(NodeDrawTest, RenderTextureDrawsItselfUprightAsANode) {
    REQUIRE_GL();
    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    target->setRenderer(&renderer);
    target->beginWithClear(0, 0, 0, 0);
    target->visitNode(QuadNode::create(quadrants, 16, 16));
    target->end();
    renderer.render();
    // The second pass draws the finished texture as an ordinary node. GL stores a rendered texture
    // with its bottom row first, unlike a loaded picture, so drawing it the same way as one would
    // turn it upside down.
    target->setPosition(Vec2(30, 10));
    drawTree(target);
    EXPECT_TRUE(rt::near(rt::pixelAt(33, 22), Color4B(255, 0, 0, 255)));  // top left red
    EXPECT_TRUE(rt::near(rt::pixelAt(33, 13), Color4B(0, 0, 255, 255)));  // bottom left blue
}

TEST_F(NodeDrawTest, RenderTextureRefusesBadSizes) {
    LogCapture log;
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(10, 10, PixelFormat::A8), nullptr);
    // One line for each refusal: the zero width, the negative height and the alpha-only format.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(NodeDrawTest, CaptureRendersTheRectangleAndRestoresTheNode) {
    REQUIRE_GL();
    Node* root = Node::create();
    QuadNode* q = QuadNode::create(quadrants, 16, 16);
    q->setPosition(Vec2(12, 7));
    root->addChild(q);
    // Position and anchor differ from the defaults, so the checks at the end can tell that the
    // capture put them back.
    root->setPosition(Vec2(3, 4));
    root->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->setScale(1.f);
    // Capture the design rectangle (10, 5, 20, 12). In root space the quad
    // covers (12..28, 7..23): red top-left quarter (12..20, 15..23), blue
    // bottom-left quarter (12..20, 7..15).
    Image* img = Capture::captureNode(root, Rect(10, 5, 20, 12), false);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getWidth(), 20);
    EXPECT_EQ(img->getHeight(), 12);
    // Design (14, 16) -> capture (4, 11) from the bottom -> image row 12 - 1 - 11 = 0.
    EXPECT_TRUE(rt::near(imagePixel(img, 4, 0), Color4B(255, 0, 0, 255)));
    // Design (14, 10) -> capture (4, 5) -> image row 6: the blue quarter.
    EXPECT_TRUE(rt::near(imagePixel(img, 4, 6), Color4B(0, 0, 255, 255)));
    // Design (11, 10): left of the quad, transparent.
    EXPECT_TRUE(rt::near(imagePixel(img, 1, 6), Color4B(0, 0, 0, 0)));
    img->release();
    EXPECT_EQ(root->getPosition(), Vec2(3, 4));
    EXPECT_EQ(root->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // To bring design point (10, 5) to the picture's corner the root stands at (-10, -5) while it
    // is drawn, and the offset is the negative of that.
    EXPECT_EQ(q->offsetSeen, Vec2(10, 5)) << "parallax offset: minus the node's capture position";
    // The offset and the capturing flag are global state. If either stayed set, later ordinary
    // drawing would behave as if it were still inside a capture.
    EXPECT_EQ(Capture::getDrawingOffset(), Vec2::ZERO);
    EXPECT_FALSE(Capture::isCapturing());
}

TEST_F(NodeDrawTest, CaptureAtFrameSizeScalesAndRestores) {
    REQUIRE_GL();
    Director* d = Director::getInstance();
    d->setFrameSize(128, 96);
    d->setDesignResolutionSize(64, 48, ResolutionPolicy::EXACT_FIT);
    // An ASSERT, since every size and pixel below is worked out from this factor: 128 / 64 = 2.
    ASSERT_FLOAT_EQ(d->getScaleX(), 2.f);
    Node* root = Node::create();
    root->setScale(1.5f);
    QuadNode* q = QuadNode::create(quadrants, 16, 16);
    root->addChild(q);
    // With true the picture has the frame's resolution, so 32 x 24 design units become 64 x 48
    // pixels.
    Image* img = Capture::captureNode(root, Rect(0, 0, 32, 24), true);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getWidth(), 64);
    EXPECT_EQ(img->getHeight(), 48);
    // The quad is 16 * 1.5 * 2 = 48 pixels: its red top-left quarter spans
    // x 0..24 and, from the bottom, y 24..48, that is image rows 0..23.
    EXPECT_TRUE(rt::near(imagePixel(img, 10, 10), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(imagePixel(img, 30, 10), Color4B(0, 255, 0, 255)));
    // Row 30 from the top is row 17 from the bottom, in the lower half of the 48 pixel quad.
    // Column 55 in the next check lies past its right edge.
    EXPECT_TRUE(rt::near(imagePixel(img, 10, 30), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(rt::near(imagePixel(img, 55, 30), Color4B(0, 0, 0, 0)));
    img->release();
    EXPECT_FLOAT_EQ(root->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(root->getScaleY(), 1.5f);
}

TEST_F(NodeDrawTest, CaptureWithAnEmptyRectangleTakesTheVisibleArea) {
    Director* d = Director::getInstance();
    d->setFrameSize(64, 48);
    d->setDesignResolutionSize(64, 48, ResolutionPolicy::EXACT_FIT);
    Node* root = Node::create();
    Image* img = Capture::captureNode(root, Rect(), false);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getWidth(), int(d->getVisibleSize().width));
    EXPECT_EQ(img->getHeight(), int(d->getVisibleSize().height));
    img->release();
    LogCapture log;
    // A null node is refused with null and one log line, not a crash.
    EXPECT_EQ(Capture::captureNode(nullptr, Rect(), false), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(NodeDrawTest, ScreenImageIsUpright) {
    REQUIRE_GL();
    QuadNode* q = QuadNode::create(quadrants, 16, 16);
    q->setPosition(Vec2(0, rt::kHeight - 16));  // top-left corner of the surface
    drawTree(q);
    Image* img = Capture::captureScreenImage();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getWidth(), rt::kWidth);
    EXPECT_TRUE(rt::near(imagePixel(img, 2, 2), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(imagePixel(img, 2, 12), Color4B(0, 0, 255, 255)));
    img->release();
    std::string path = rt::tempDir() + "screen.png";
    // Saves the frame already on the surface, without drawing again. Reading the file back shows
    // that it is a whole picture of the surface's height.
    EXPECT_TRUE(Capture::saveScreenToFile(path));
    Image back;
    EXPECT_TRUE(back.initWithImageFile(path));
    EXPECT_EQ(back.getHeight(), rt::kHeight);
}

TEST_F(NodeDrawTest, CaptureFromInsideAFrameLeavesTheFrameIntact) {
    Node* captured = QuadNode::create(rt::solidTexture(1, 1, Color4B(0, 0, 255, 255)), 8, 8);
    Image* picture = nullptr;
    Renderer* activeAfter = nullptr;
    CustomCommand capture, check;
    capture.init(0);
    // This runs inside the outer render(), so the capture starts a second rendering while the
    // first is still under way.
    capture.func = [&] { picture = Capture::captureNode(captured, Rect(0, 0, 8, 8), false); };
    check.init(0);
    // Runs straight after the capture, to see whether the outer renderer has been made the active
    // one again.
    check.func = [&] { activeAfter = Renderer::getActive(); };
    renderer.addCommand(&capture);
    renderer.addCommand(&check);
    QuadNode* after = QuadNode::create(rt::solidTexture(1, 1, Color4B(255, 0, 0, 255)), 10, 10);
    after->setPosition(Vec2(20, 20));
    // The frame draws into part of the surface: the capture must not reset that.
    renderer.setProjection(rt::pixelProjection(32, 24));
    renderer.setViewport(Rect(0, 0, 32, 24));
    drawTree(after);
    // An empty rectangle goes back to the whole surface.
    renderer.setViewport(Rect());
    renderer.setProjection(rt::pixelProjection());
    EXPECT_EQ(activeAfter, &renderer);
    ASSERT_NE(picture, nullptr);
    // The checks above hold without GL too; only the pixels need it.
    if (rt::hasGL()) {
        EXPECT_TRUE(rt::near(imagePixel(picture, 4, 4), Color4B(0, 0, 255, 255)));
        // Had the capture reset the viewport to the whole, larger surface, the rest of the frame
        // would be stretched and the red quad would miss this pixel.
        EXPECT_TRUE(rt::near(rt::pixelAt(25, 22), Color4B(255, 0, 0, 255)));
        // The captured node would cover this point if it had been drawn to the screen instead of
        // into the picture.
        EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(0, 0, 0, 255)));
        EXPECT_TRUE(rt::near(rt::pixelAt(40, 30), Color4B(0, 0, 0, 255)));
    }
    picture->release();
}

TEST_F(NodeDrawTest, WithoutGLCapturesAreTransparentPicturesOfTheRightSize) {
    RenderBackend* gl = rt::backend();
    NullRenderBackend none(64, 48);
    RenderBackend::setCurrent(&none);
    Node* root = Node::create();
    root->addChild(QuadNode::create(rt::solidTexture(1, 1, Color4B(255, 0, 0, 255)), 8, 8));
    Image* img = Capture::captureNode(root, Rect(2, 3, 10, 6), false);
    // The old backend goes back before the ASSERT. A failure there leaves the test at once, and
    // the current backend would otherwise point at a local that no longer exists.
    RenderBackend::setCurrent(gl);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getWidth(), 10);
    EXPECT_EQ(img->getHeight(), 6);
    size_t nonZero = 0;
    for (size_t i = 0; i < img->getDataLen(); ++i) nonZero += img->getData()[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    img->release();
    RenderBackend::setCurrent(&none);
    EXPECT_EQ(Capture::captureScreenImage(), nullptr) << "no frame without GL";
    EXPECT_FALSE(Capture::saveScreenToFile(rt::tempDir() + "none.png"));
    RenderBackend::setCurrent(gl);
}

// --- clipping ------------------------------------------------------------------

struct ClipCase {
    const char* what;
    bool inverted;
    // At 1 there is no alpha test and the stencil's whole area counts. At 0.5 its transparent
    // texels are left out of the mask.
    float alphaThreshold;
    bool textureStencil;  // a textured stencil (left half transparent) instead of a shape
    // The colours expected at x = 14, 25 and 40 on row 20.
    Color4B left, right, outside;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of ClipCase.
// Failures then show the case's name instead of its raw bytes.
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.what; }


// Uses WithParamInterface because NodeDrawTest is already a gtest fixture; TestWithParam would
// bring in a second Test base.
class ClippingTable : public NodeDrawTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClippingTable, MasksTheContent) {
    REQUIRE_GL();
    const ClipCase& c = GetParam();
    Node* stencil = nullptr;
    if (c.textureStencil) {
        // 20 x 20 at (10, 10): left half transparent, right half opaque.
        const unsigned char px[8] = {0, 0, 0, 0, 255, 255, 255, 255};
        auto* t = new Texture2D();
        // Two texels stretched over 20 units: the transparent one covers x 10..20, the opaque one
        // 20..30. Nearest sampling below keeps the step between them sharp.
        EXPECT_TRUE(t->initWithData(px, sizeof px, PixelFormat::RGBA8888, 2, 1, Size(2, 1)));
        t->setAliasTexParameters();
        t->autorelease();
        stencil = QuadNode::create(t, 20, 20);
        stencil->setPosition(Vec2(10, 10));
    } else {
        auto* shape = DrawNode::create();
        // The same square as the textured stencil, so the same sample points serve both kinds.
        shape->drawSolidRect(Vec2(10, 10), Vec2(30, 30), Color4F(1, 1, 1, 1));
        stencil = shape;
    }
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setInverted(c.inverted);
    clip->setAlphaThreshold(c.alphaThreshold);
    clip->addChild(QuadNode::create(rt::solidTexture(1, 1, Color4B(255, 0, 0, 255)), 64, 48));
    // Something after the clipping node is drawn unclipped.
    Node* root = Node::create();
    root->addChild(clip);
    QuadNode* later = QuadNode::create(rt::solidTexture(1, 1, Color4B(0, 255, 0, 255)), 4, 4);
    // Outside the stencil's square, so in the cases that are not inverted a stencil test left on
    // would hide this quad.
    later->setPosition(Vec2(50, 40));
    root->addChild(later);
    drawTree(root);
    EXPECT_TRUE(rt::near(rt::pixelAt(14, 20), c.left)) << c.what << ": left half of the stencil";
    EXPECT_TRUE(rt::near(rt::pixelAt(25, 20), c.right)) << c.what << ": right half of the stencil";
    EXPECT_TRUE(rt::near(rt::pixelAt(40, 20), c.outside)) << c.what << ": outside the stencil";
    EXPECT_TRUE(rt::near(rt::pixelAt(51, 41), Color4B(0, 255, 0, 255))) << c.what;
}

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

INSTANTIATE_TEST_SUITE_P(
    Clipping, ClippingTable,
    ::testing::Values(ClipCase{"shape", false, 1.f, false, kRed, kRed, kBlack},
                      ClipCase{"shape inverted", true, 1.f, false, kBlack, kBlack, kRed},
                      // Without the alpha test the whole quad counts, transparent texels too.
                      ClipCase{"texture, no alpha test", false, 1.f, true, kRed, kRed, kBlack},
                      ClipCase{"texture, alpha test 0.5", false, 0.5f, true, kBlack, kRed, kBlack},
                      ClipCase{"texture, alpha test 0.5, inverted", true, 0.5f, true, kRed, kBlack, kRed}));

TEST_F(NodeDrawTest, NestedClippingShowsTheIntersection) {
    REQUIRE_GL();
    auto* outerShape = DrawNode::create();
    outerShape->drawSolidRect(Vec2(0, 0), Vec2(30, 30), Color4F(1, 1, 1, 1));
    auto* innerShape = DrawNode::create();
    innerShape->drawSolidRect(Vec2(20, 20), Vec2(50, 45), Color4F(1, 1, 1, 1));
    ClippingNode* outer = ClippingNode::create(outerShape);
    ClippingNode* inner = ClippingNode::create(innerShape);
    outer->addChild(inner);
    inner->addChild(QuadNode::create(rt::solidTexture(1, 1, Color4B(255, 0, 0, 255)), 64, 48));
    // A sibling after the inner node is clipped by the outer one only.
    QuadNode* sibling = QuadNode::create(rt::solidTexture(1, 1, Color4B(0, 0, 255, 255)), 10, 64);
    // Drawn after the inner node, so leaving that node has to bring back the outer mask, not just
    // switch clipping off. The quad is 64 high, but the outer shape must cut it at 30.
    outer->addChild(sibling);
    drawTree(outer);
    // The shapes overlap only in 20..30 both ways. This point is in both, (15, 15) is only in the
    // outer one and (40, 40) only in the inner one.
    EXPECT_TRUE(rt::near(rt::pixelAt(25, 25), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(15, 15), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(40, 40), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 25), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 40), Color4B(0, 0, 0, 255)));
}

TEST_F(NodeDrawTest, ClippingWithoutStencilDrawsNothingUnlessInverted) {
    ClippingNode* clip = ClippingNode::create();
    clip->addChild(QuadNode::create(rt::solidTexture(1, 1, Color4B(255, 0, 0, 255)), 64, 48));
    drawTree(clip);
    // Counts batches, not pixels, so this part also works without GL. A missing stencil is an
    // empty mask: nothing passes, and inverted, everything does.
    EXPECT_EQ(renderer.getDrawnBatches(), 0u);
    clip->setInverted(true);
    drawTree(clip);
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    if (rt::hasGL()) {
        EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(255, 0, 0, 255)));
    }
}

TEST_F(NodeDrawTest, ClippingInsideACaptureUsesTheTargetsStencil) {
    REQUIRE_GL();
    auto* shape = DrawNode::create();
    shape->drawSolidRect(Vec2(0, 0), Vec2(8, 8), Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(shape);
    clip->addChild(QuadNode::create(rt::solidTexture(1, 1, Color4B(255, 0, 0, 255)), 16, 16));
    Image* img = Capture::captureNode(clip, Rect(0, 0, 16, 16), false);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(rt::near(imagePixel(img, 3, 12), Color4B(255, 0, 0, 255)));
    // Image (12, 3) is 12 up from the bottom, beyond the 8 x 8 shape. In GL the stencil test
    // always passes when the target has no stencil buffer, and this pixel would then be red.
    EXPECT_TRUE(rt::near(imagePixel(img, 12, 3), Color4B(0, 0, 0, 0)));
    img->release();
}

TEST_F(NodeDrawTest, StencilFollowsTheClippingNodesLifecycle) {
    auto* shape = DrawNode::create();
    ClippingNode* clip = ClippingNode::create(shape);
    Node* root = Node::create();
    root->addChild(clip);
    EXPECT_FALSE(shape->isRunning());
    // Called directly on the root, so no running scene is needed. The clipping node has to pass
    // the event on itself, since its stencil is not among its children.
    root->onEnter();
    EXPECT_TRUE(shape->isRunning());
    root->onExit();
    EXPECT_FALSE(shape->isRunning());
    EXPECT_EQ(clip->getChildrenCount(), 0u) << "the stencil is not a child";
    auto* other = DrawNode::create();
    clip->setStencil(other);
    EXPECT_EQ(clip->getStencil(), other);
    // Only the pool's reference is left, so the clipping node has let go of the stencil it
    // replaced.
    EXPECT_EQ(shape->getReferenceCount(), 1u);
}

// --- draw node -------------------------------------------------------------------

TEST_F(NodeDrawTest, DrawNodeShapesLandWhereTheyAreDrawn) {
    REQUIRE_GL();
    auto* d = DrawNode::create();
    d->drawSolidRect(Vec2(2, 2), Vec2(12, 12), Color4F(1, 0, 0, 1));
    d->drawDot(Vec2(30, 10), 5, Color4F(0, 1, 0, 1));
    d->drawSegment(Vec2(40, 5), Vec2(60, 5), 2, Color4F(0, 0, 1, 1));
    Vec2 tri[3] = {Vec2(0, 20), Vec2(20, 20), Vec2(0, 40)};
    // A border width of 0 leaves just the filled triangle.
    d->drawPolygon(tri, 3, Color4F(1, 1, 0, 1), 0, Color4F());
    // With the node's shift of 1 the line lies at x = 41.5, the middle of pixel column 41, so
    // rounding cannot push it into a neighbour.
    d->drawLine(Vec2(40.5f, 20), Vec2(40.5f, 40), Color4F(1, 1, 1, 1));
    d->drawRect(Vec2(50, 20), Vec2(60, 30), Color4F(1, 0, 1, 1));
    // The sample points below include this shift, so they also check that the node's transform is
    // applied.
    d->setPosition(Vec2(1, 1));
    drawTree(d);
    EXPECT_TRUE(rt::near(rt::pixelAt(8, 8), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(14, 14), Color4B(0, 0, 0, 255)));
    // The dot's centre moves to (31, 11). The next point is 7 above it, outside the radius of 5.
    EXPECT_TRUE(rt::near(rt::pixelAt(31, 11), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(31, 18), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(50, 6), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(50, 10), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(4, 24), Color4B(255, 255, 0, 255)));
    // After the shift the slanted side runs along x + y = 42. This point adds up to 56 and is
    // outside, while (4, 24) adds up to 28 and is inside.
    EXPECT_TRUE(rt::near(rt::pixelAt(18, 38), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(41, 30), Color4B(255, 255, 255, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(56, 26), Color4B(0, 0, 0, 255)));  // outline only
    // Two vertices for the line and two for each of the rectangle's four sides.
    EXPECT_EQ(d->getLineVertexCount(), 2u + 8u);
    d->clear();
    EXPECT_EQ(d->getTriangleVertexCount(), 0u);
    drawTree(d);
    // An empty draw node must not queue a command at all.
    EXPECT_EQ(renderer.getExecutedCommands(), 0u);
}

TEST_F(NodeDrawTest, DrawNodeBlendsTranslucentColours) {
    REQUIRE_GL();
    renderer.setClearColor(Color4F(0, 0, 1, 1));
    auto* d = DrawNode::create();
    d->drawSolidRect(Vec2(0, 0), Vec2(20, 20), Color4F(1, 0, 0, 0.5f));
    drawTree(d);
    // Red gives 255 * 0.5 = 128 and the blue behind keeps the other half, 127. The colour is
    // passed unmultiplied, with red at 1 and alpha at 0.5.
    EXPECT_TRUE(rt::near(rt::pixelAt(10, 10), Color4B(128, 0, 127, 255), 3));
}

} // namespace
