// Sprites: where they draw, which part of the texture they show, flips,
// rotated and trimmed frames, colours, blend functions and batching.
#include <gtest/gtest.h>

#include "support/NodesTestSupport.h"
#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Shaders.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace eng;
using nodes::near;

namespace {

// Checks sprites on two levels: values read back from the object, such as sizes, rects, quad
// colours and batch counts, and pixels read back after a draw. A typical test writes a small PNG
// with a fixture helper, builds a sprite from it, hands it to draw(), then samples points with
// pixel() and measures coverage with litPixels(). Surface y runs upwards from the bottom, while
// texture rects count y downwards from the top of the picture, so expected numbers must be worked
// out in the right space. Tests that depend on pixels start with REQUIRE_GL() or guard that part
// with nodes::hasGL(); the rest carry no such guard.
class SpriteTest : public nodes::NodesTest {
protected:
    // A 16 x 16 picture of four 8 x 8 quadrants.
    std::string quadrants() {
        // Red is top left, green top right, blue bottom left and white bottom right. With four
        // different colours, a flip, a turn or a wrong texture rect shows up in the corner
        // samples.
        return writePng("quadrants.png", 16, 16, [](int x, int y) { return nodes::quadrant(x, y, 16, 16); });
    }
    std::string solid(const std::string& name, int w, int h, Color4B c) {
        return writePng(name, w, h, [c](int, int) { return c; });
    }
    // A 16 x 16 atlas holding a 12 x 6 quadrant picture stored turned 90
    // degrees clockwise at (2, 3): a 6 x 12 region. The rest is clear.
    std::string rotatedAtlas() {
        // w and h are the upright picture's sides, and (ox, oy) is the region's top-left pixel in
        // the atlas.
        const int w = 12, h = 6, ox = 2, oy = 3;
        return writePng("rot_atlas.png", 16, 16, [=](int x, int y) {
            int rx = x - ox, ry = y - oy;
            // The sides are swapped here on purpose: the stored region is h = 6 wide and w = 12
            // tall.
            if (rx < 0 || ry < 0 || rx >= h || ry >= w) return nodes::kClear;
            // Region pixel (rx, ry) holds picture pixel (ry, h - 1 - rx).
            return nodes::quadrant(ry, h - 1 - rx, w, h);
        });
    }
};

TEST_F(SpriteTest, FromFileTakesThePictureSizeAndAnchorMiddle) {
    Sprite* s = Sprite::create(solid("red.png", 20, 10, nodes::kRed));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(20, 10));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 20, 10));
    EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    EXPECT_EQ(s->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(s->isOpacityModifyRGB());
    // The texture comes from the cache: a second sprite shares it.
    Sprite* t = Sprite::create("red.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(s->getTexture(), t->getTexture());
}

// Each case is checked three ways: the computed bounding box, samples just inside and just outside
// its edges, and the total lit area. The sprite is 20 x 10, so the box follows from position -
// anchor * scaled size: centred at (50, 40) it starts at (50 - 10, 40 - 5) = (40, 35). The quarter
// turn swaps the sides to 10 x 20, which gives (80 - 5, 60 - 10) = (75, 50).
TEST_F(SpriteTest, DrawsWhereItsTransformSays) {
    REQUIRE_GL();
    std::string file = solid("red.png", 20, 10, nodes::kRed);
    struct Case {
        const char* what;
        Vec2 position;
        Vec2 anchor;
        float scale;
        float rotation;
        Rect box;  // expected bounding box in the parent (= surface) space
    } cases[] = {
        {"centred", {50, 40}, {0.5f, 0.5f}, 1, 0, {40, 35, 20, 10}},
        {"anchor bottom left", {10, 20}, {0, 0}, 1, 0, {10, 20, 20, 10}},
        {"anchor top right", {100, 100}, {1, 1}, 1, 0, {80, 90, 20, 10}},
        {"scaled twice", {80, 60}, {0.5f, 0.5f}, 2, 0, {60, 50, 40, 20}},
        {"turned a quarter clockwise", {80, 60}, {0.5f, 0.5f}, 1, 90, {75, 50, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* s = Sprite::create(file);
        ASSERT_NE(s, nullptr);
        s->setPosition(c.position);
        s->setAnchorPoint(c.anchor);
        s->setScale(c.scale);
        s->setRotation(c.rotation);
        Rect bb = s->getBoundingBox();
        // A tolerance is needed because the rotated case goes through floating-point trigonometry
        // and need not land on whole numbers.
        EXPECT_NEAR(bb.origin.x, c.box.origin.x, 1e-3);
        EXPECT_NEAR(bb.origin.y, c.box.origin.y, 1e-3);
        EXPECT_NEAR(bb.size.width, c.box.size.width, 1e-3);
        EXPECT_NEAR(bb.size.height, c.box.size.height, 1e-3);
        draw(s);
        // The sample points come from the table's whole numbers and not from bb, where a value
        // such as 74.9999 would be cut down to 74. The - 1 turns the box's exclusive upper edge
        // into its last covered pixel: box (40, 35, 20, 10) gives x 40 to 59 and y 35 to 44.
        int x0 = int(c.box.getMinX()), y0 = int(c.box.getMinY());
        int x1 = int(c.box.getMaxX()) - 1, y1 = int(c.box.getMaxY()) - 1;
        EXPECT_TRUE(near(pixel(x0, y0), nodes::kRed));
        EXPECT_TRUE(near(pixel(x1, y1), nodes::kRed));
        // These four samples lie one pixel beyond the left, right, bottom and top edges, so a
        // shift by a single pixel fails.
        EXPECT_TRUE(near(pixel(x0 - 1, y0), nodes::kBlack));
        EXPECT_TRUE(near(pixel(x1 + 1, y1), nodes::kBlack));
        EXPECT_TRUE(near(pixel(x0, y0 - 1), nodes::kBlack));
        EXPECT_TRUE(near(pixel(x1, y1 + 1), nodes::kBlack));
        // The lit count over the whole surface must equal the box area, 200 pixels at scale 1 and
        // 800 at scale 2. This catches holes inside the box and stray pixels far away from it,
        // which the samples miss.
        EXPECT_EQ(litPixels(0, 0, nodes::kWidth, nodes::kHeight), int(c.box.size.width * c.box.size.height));
    }
}

// A child's position counts from its parent's bottom-left corner, not from the parent's anchor
// point. The 4 x 4 child is centred on surface point (20, 25), so it covers (18, 23) to (22, 27).
TEST_F(SpriteTest, ChildrenDrawInTheSpritesSpace) {
    REQUIRE_GL();
    Sprite* parent = Sprite::create(solid("red.png", 20, 10, nodes::kRed));
    Sprite* child = Sprite::create(solid("green.png", 4, 4, nodes::kGreen));
    parent->addChild(child);
    parent->setPosition(30, 30);  // box (20, 25)-(40, 35)
    child->setPosition(0, 0);     // the child's centre at the parent's bottom-left corner
    draw(parent);
    // This point lies in both boxes, so green here shows that the child is drawn over its parent.
    EXPECT_TRUE(near(pixel(21, 26), nodes::kGreen));
    // This point is outside the parent's box: the parent does not clip its children.
    EXPECT_TRUE(near(pixel(18, 23), nodes::kGreen));
    EXPECT_TRUE(near(pixel(25, 30), nodes::kRed));
}

// The rects count y from the top of the picture, so {0, 8, 8, 8} is the lower left quadrant, blue.
// The sprite takes its content size from the rect and not from the 16 x 16 texture.
TEST_F(SpriteTest, TextureRectShowsThatPartOnly) {
    REQUIRE_GL();
    std::string file = quadrants();
    struct Case {
        Rect rect;
        Color4B colour;
    } cases[] = {
        {{0, 0, 8, 8}, nodes::kRed}, {{8, 0, 8, 8}, nodes::kGreen},
        {{0, 8, 8, 8}, nodes::kBlue}, {{8, 8, 8, 8}, nodes::kWhite},
    };
    for (const Case& c : cases) {
        Sprite* s = Sprite::create(file, c.rect);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), Size(8, 8));
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(10, 10);
        draw(s);
        // The first and last pixels of the 8 x 8 sprite, 10 and 10 + 8 - 1 = 17, are the ones that
        // would show a neighbouring quadrant if the texture coordinates were slightly off.
        EXPECT_TRUE(near(pixel(10, 10), c.colour));
        EXPECT_TRUE(near(pixel(17, 17), c.colour));
        EXPECT_EQ(litPixels(0, 0, nodes::kWidth, nodes::kHeight), 64);
    }
}

// The corner pixels of a 16 x 16 quadrant sprite drawn at (10, 10).
struct Corners {
    Color4B topLeft, topRight, bottomLeft, bottomRight;
};

// The sprite covers pixels 10 to 25 both ways and its quadrants meet at 18. Samples at 12 and 23
// lie two pixels in from opposite edges, so they mirror each other and keep clear of the seam.
// With flipX alone, the top left sample shows green, which was top right.
TEST_F(SpriteTest, FlipsMirrorThePicture) {
    REQUIRE_GL();
    std::string file = quadrants();
    struct Case {
        bool flipX, flipY;
        Corners want;
    } cases[] = {
        {false, false, {nodes::kRed, nodes::kGreen, nodes::kBlue, nodes::kWhite}},
        {true, false, {nodes::kGreen, nodes::kRed, nodes::kWhite, nodes::kBlue}},
        {false, true, {nodes::kBlue, nodes::kWhite, nodes::kRed, nodes::kGreen}},
        {true, true, {nodes::kWhite, nodes::kBlue, nodes::kGreen, nodes::kRed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        Sprite* s = Sprite::create(file);
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(10, 10);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        EXPECT_EQ(s->isFlippedX(), c.flipX);
        EXPECT_EQ(s->isFlippedY(), c.flipY);
        draw(s);
        EXPECT_TRUE(near(pixel(12, 23), c.want.topLeft));
        EXPECT_TRUE(near(pixel(23, 23), c.want.topRight));
        EXPECT_TRUE(near(pixel(12, 12), c.want.bottomLeft));
        EXPECT_TRUE(near(pixel(23, 12), c.want.bottomRight));
        // A flip never moves the node.
        EXPECT_EQ(s->getBoundingBox(), Rect(10, 10, 16, 16));
    }
}

// The frame's rect gives the atlas position together with the upright size, 12 x 6, although the
// stored region is 6 wide and 12 tall; the rotated flag, passed as true, tells the sprite to swap
// the sides. The expected corners match those of the unrotated flip test, so flips must act on the
// upright picture and not on the stored one.
TEST_F(SpriteTest, RotatedFrameFromAnAtlasShowsUpright) {
    REQUIRE_GL();
    std::string atlas = rotatedAtlas();
    Texture2D* tex = TextureCache::getInstance()->addImage(atlas);
    ASSERT_NE(tex, nullptr);
    // Nearest sampling keeps the picture's texels from blending with each other and with the clear
    // texels around the region when drawn four times larger. With linear filtering the border
    // colours would be mixed.
    tex->setAliasTexParameters();
    SpriteFrame* frame = SpriteFrame::createWithTexture(tex, Rect(2, 3, 12, 6), true, Vec2::ZERO, Size(12, 6));
    struct Case {
        bool flipX, flipY;
        Corners want;
    } cases[] = {
        {false, false, {nodes::kRed, nodes::kGreen, nodes::kBlue, nodes::kWhite}},
        {true, false, {nodes::kGreen, nodes::kRed, nodes::kWhite, nodes::kBlue}},
        {false, true, {nodes::kBlue, nodes::kWhite, nodes::kRed, nodes::kGreen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        Sprite* s = Sprite::createWithSpriteFrame(frame);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isTextureRectRotated());
        EXPECT_EQ(s->getContentSize(), Size(12, 6));
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(20, 20);
        s->setScale(4);  // 48 x 24 on the surface
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        draw(s);
        // The sprite spans x 20 to 67 and y 20 to 43, with the quadrants meeting at x = 44 and y =
        // 32. The four samples fall well inside one quadrant each.
        EXPECT_TRUE(near(pixel(22, 42), c.want.topLeft));
        EXPECT_TRUE(near(pixel(65, 42), c.want.topRight));
        EXPECT_TRUE(near(pixel(22, 22), c.want.bottomLeft));
        EXPECT_TRUE(near(pixel(65, 22), c.want.bottomRight));
        // Full coverage of 48 * 24 = 1152 pixels shows that no clear atlas texel was pulled in,
        // which would happen if the region's sides were not swapped.
        EXPECT_EQ(litPixels(0, 0, nodes::kWidth, nodes::kHeight), 48 * 24);
    }
}

// Content size is that of the untrimmed original, while the quad covers the trimmed part. The
// quad's origin is half the size difference plus the offset: x = (30 - 10) / 2 + 3 = 13 and y =
// (20 - 6) / 2 - 2 = 5.
TEST_F(SpriteTest, TrimmedFrameSitsAtItsOffsetInTheOriginalBox) {
    std::string file = solid("green.png", 10, 6, nodes::kGreen);
    Texture2D* tex = TextureCache::getInstance()->addImage(file);
    // A 10 x 6 trimmed picture whose centre lies 3 right and 2 down from the
    // centre of its 30 x 20 original.
    SpriteFrame* frame = SpriteFrame::createWithTexture(tex, Rect(0, 0, 10, 6), false, Vec2(3, -2), Size(30, 20));
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(s->getQuadRect(), Rect(13, 5, 10, 6));
    // Flips mirror the offset inside the box.
    s->setFlippedX(true);
    // The x offset changes sign: 10 - 3 = 7. Flipping y below likewise gives 7 + 2 = 9.
    EXPECT_EQ(s->getQuadRect(), Rect(7, 5, 10, 6));
    s->setFlippedY(true);
    EXPECT_EQ(s->getQuadRect(), Rect(7, 9, 10, 6));
    // The rect arithmetic above needs no GL, so just the pixel part is left out without it.
    if (!nodes::hasGL()) return;
    // The flips must be undone first, since the samples below expect the quad at (13, 5) again.
    s->setFlippedX(false);
    s->setFlippedY(false);
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(40, 40);
    draw(s);
    EXPECT_EQ(litPixels(0, 0, nodes::kWidth, nodes::kHeight), 60);
    // With the anchor at zero the quad starts at (40 + 13, 40 + 5), so x = 53 is its first lit
    // column and x = 52 still belongs to the empty margin.
    EXPECT_TRUE(near(pixel(53, 45), nodes::kGreen));
    EXPECT_TRUE(near(pixel(52, 45), nodes::kBlack));
}

// For a premultiplied texture the vertex colour is scaled by the opacity as well: green 128 at
// opacity 128 becomes 128 * 128 / 255 = 64. For a straight texture the colour stays as set and the
// opacity goes into alpha alone. The default blend function has to match the kind of texture, or
// the sprite would come out too bright or too dark.
TEST_F(SpriteTest, ColourAndOpacityGoIntoTheVertexColours) {
    std::string file = solid("white.png", 4, 4, nodes::kWhite);
    Texture2D* premultiplied = TextureCache::getInstance()->addImage(file);
    ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
    unsigned char px[16 * 4];
    for (unsigned char& b : px) b = 255;
    auto* straight = new Texture2D();
    // Pixels handed over as raw data are not marked as premultiplied, unlike those loaded from the
    // file, which gives the test one texture of each kind. Both are white, so the drawn colour
    // comes from the vertices alone.
    ASSERT_TRUE(straight->initWithData(px, sizeof(px), PixelFormat::RGBA8888, 4, 4, Size(4, 4)));
    // new leaves the test owning one reference; this hands it to the autorelease pool, so no
    // release() is needed later.
    straight->autorelease();
    ASSERT_FALSE(straight->hasPremultipliedAlpha());

    struct Case {
        const char* what;
        Texture2D* texture;
        Color3B colour;
        uint8_t opacity;
        Color4B vertex;
        BlendFunc blend;
    } cases[] = {
        {"premultiplied, opaque", premultiplied, {255, 128, 0}, 255, {255, 128, 0, 255}, BlendFunc::ALPHA_PREMULTIPLIED},
        {"premultiplied, half", premultiplied, {255, 128, 0}, 128, {128, 64, 0, 128}, BlendFunc::ALPHA_PREMULTIPLIED},
        {"premultiplied, clear", premultiplied, {255, 255, 255}, 0, {0, 0, 0, 0}, BlendFunc::ALPHA_PREMULTIPLIED},
        {"straight, half", straight, {255, 128, 0}, 128, {255, 128, 0, 128}, BlendFunc::ALPHA_NON_PREMULTIPLIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite* s = Sprite::createWithTexture(c.texture);
        s->setColor(c.colour);
        s->setOpacity(c.opacity);
        EXPECT_EQ(s->getBlendFunc(), c.blend);
        const V3F_C4B_T2F_Quad& q = s->getQuad();
        EXPECT_EQ(q.tl.colors, c.vertex);
        EXPECT_EQ(q.br.colors, c.vertex);
        if (nodes::hasGL()) {
            s->setAnchorPoint(Vec2::ZERO);
            s->setPosition(5, 5);
            draw(s);
            // Both kinds blend to the same colour over black (the straight
            // blend function also scales the target's alpha: leave it out).
            Color4B got = pixel(6, 6);
            // Taking got.a as the expected alpha makes the alpha comparison pass by construction,
            // so just the colour channels are tested. Over black, each one should be the colour
            // scaled by opacity / 255. The tolerance of 4 allows for rounding in the blending.
            Color4B want(uint8_t(c.colour.r * c.opacity / 255), uint8_t(c.colour.g * c.opacity / 255),
                         uint8_t(c.colour.b * c.opacity / 255), got.a);
            EXPECT_TRUE(near(got, want, 4));
        }
    }
}

// The sprite is added before the parent's colour and opacity are set, so the change has to travel
// down to an existing child. The quad is read without a draw in between and must be up to date by
// then. White tinted red at opacity 128 gives (128, 0, 0, 128) after premultiplying.
TEST_F(SpriteTest, CascadedParentOpacityReachesTheQuad) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    Sprite* s = Sprite::create(solid("white.png", 4, 4, nodes::kWhite));
    parent->addChild(s);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(s->getQuad().tl.colors, Color4B(128, 0, 0, 128));
}

// Consecutive sprites merge into one batch while texture, blend function and program state stay
// the same. Draw order is kept, so one odd sprite in the middle splits a run in three (4 + 1 + 4),
// and alternating textures cannot be merged at all. The two orders of the same two textures, 10
// batches against 2, show that nothing is sorted behind the caller's back.
TEST_F(SpriteTest, SpritesOfOneTextureShareADrawCall) {
    std::string a = solid("a.png", 4, 4, nodes::kRed);
    std::string b = solid("b.png", 4, 4, nodes::kGreen);
    Texture2D* ta = TextureCache::getInstance()->addImage(a);
    SpriteFrame* fa = SpriteFrame::createWithTexture(ta, Rect(0, 0, 2, 2));
    // This may be null, so the last case adapts: without a program all nine sprites stay alike and
    // form 1 batch instead of 3.
    GLProgram* prog = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert,
                                                      shaders::positionTextureColor_frag);
    struct Case {
        const char* what;
        std::function<void(Node*)> fill;
        size_t batches;
    } cases[] = {
        {"ten sprites of one texture", [&](Node* root) {
             for (int i = 0; i < 10; ++i) root->addChild(Sprite::create(a));
         }, 1},
        {"whole texture and frames of it mixed", [&](Node* root) {
             for (int i = 0; i < 10; ++i) root->addChild(i % 2 ? Sprite::create(a) : Sprite::createWithSpriteFrame(fa));
         }, 1},
        {"two textures alternating", [&](Node* root) {
             for (int i = 0; i < 10; ++i) root->addChild(Sprite::create(i % 2 ? a : b));
         }, 10},
        {"two textures sorted", [&](Node* root) {
             for (int i = 0; i < 10; ++i) root->addChild(Sprite::create(i < 5 ? a : b));
         }, 2},
        {"an additive sprite in the middle", [&](Node* root) {
             for (int i = 0; i < 9; ++i) {
                 Sprite* s = Sprite::create(a);
                 if (i == 4) s->setBlendFunc(BlendFunc::ADDITIVE);
                 root->addChild(s);
             }
         }, 3},
        {"a sprite with a program state of its own", [&](Node* root) {
             for (int i = 0; i < 9; ++i) {
                 Sprite* s = Sprite::create(a);
                 if (i == 4 && prog) s->setGLProgram(prog);
                 root->addChild(s);
             }
         }, prog ? 3u : 1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* root = Node::create();
        c.fill(root);
        draw(root);
        EXPECT_EQ(renderer.getDrawnBatches(), c.batches);
        // Four vertices for each child, however they were batched: merging must not drop or repeat
        // a quad. The plain root node adds none.
        EXPECT_EQ(renderer.getDrawnVertices(), root->getChildrenCount() * 4);
    }
}

// The fragment shader passes on the red channel and zeroes the others, so the picture's colour
// reveals which program ran: white turns red and green turns black.
TEST_F(SpriteTest, ProgramStateChangesHowItDraws) {
    REQUIRE_GL();
    static const char* kRedOnly = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(c.r, 0.0, 0.0, c.a);
}
)";
    GLProgram* prog = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert, kRedOnly);
    ASSERT_NE(prog, nullptr);
    Sprite* s = Sprite::create(solid("white.png", 8, 8, nodes::kWhite));
    s->setGLProgramState(GLProgramState::create(prog));
    s->setPosition(20, 20);
    draw(s);
    EXPECT_TRUE(near(pixel(20, 20), nodes::kRed));
    // A new picture keeps the program state.
    s->setTexture(solid("green.png", 8, 8, nodes::kGreen));
    EXPECT_EQ(s->getGLProgram(), prog);
    draw(s);
    // The stock program would show green here, so black proves that the custom program still does
    // the drawing and is not merely still stored in the sprite.
    EXPECT_TRUE(near(pixel(20, 20), nodes::kBlack));
}

// Each way of changing the picture also resets the size: a new texture shows the whole of it,
// setTextureRect() takes the rect's size, and a frame brings its original size. The steps build on
// each other, so their order matters.
TEST_F(SpriteTest, PictureChangesUpdateSizeAndRect) {
    Sprite* s = Sprite::create(solid("small.png", 4, 6, nodes::kRed));
    ASSERT_NE(s, nullptr);
    s->setTexture(solid("big.png", 30, 20, nodes::kGreen));
    EXPECT_EQ(s->getContentSize(), Size(30, 20));
    EXPECT_EQ(s->getTextureRect(), Rect(0, 0, 30, 20));
    s->setTextureRect(Rect(5, 5, 10, 8));
    EXPECT_EQ(s->getContentSize(), Size(10, 8));
    EXPECT_EQ(s->getQuadRect(), Rect(0, 0, 10, 8));
    // A missing file leaves everything as it was.
    LogCapture log;
    Texture2D* before = s->getTexture();
    s->setTexture(std::string("missing.png"));
    // The 10 x 8 size checked next shows that the earlier texture rect survives too: a failed load
    // must not reset it to the full 30 x 20 picture.
    EXPECT_EQ(s->getTexture(), before);
    EXPECT_EQ(s->getContentSize(), Size(10, 8));
    EXPECT_TRUE(log.contains("missing.png"));
    // Frames from the frame cache by name.
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(before, Rect(1, 2, 3, 4), false, Vec2::ZERO, Size(7, 8)), "f");
    s->setSpriteFrame("f");
    EXPECT_EQ(s->getTextureRect(), Rect(1, 2, 3, 4));
    // The content size is the frame's original 7 x 8 and not the 3 x 4 of its rect, as with any
    // trimmed frame.
    EXPECT_EQ(s->getContentSize(), Size(7, 8));
    SpriteFrame* now = s->getSpriteFrame();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->getRect(), Rect(1, 2, 3, 4));
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("f")));
}

TEST_F(SpriteTest, BadInputGivesNullOrFalseAndALogLine) {
    LogCapture log;
    EXPECT_EQ(Sprite::create("no/such.png"), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    EXPECT_TRUE(log.contains("nothing.png"));
    // A broken picture file.
    std::string broken = writeText("broken.png", "\x89PNG\r\n\x1a\nthis is not the rest of a png");
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    // A frame whose texture file is missing: false, sprite unchanged.
    Sprite* s = Sprite::create(writePng("ok.png", 3, 3, [](int, int) { return nodes::kRed; }));
    ASSERT_NE(s, nullptr);
    SpriteFrame* lost = SpriteFrame::create("gone.png", Rect(0, 0, 2, 2));
    EXPECT_FALSE(s->initWithSpriteFrame(lost));
    EXPECT_FALSE(s->initWithSpriteFrameName("unknown"));
    // The size is still that of the 3 x 3 picture and not the lost frame's 2 x 2, so a failed init
    // must not leave the sprite half changed.
    EXPECT_EQ(s->getContentSize(), Size(3, 3));
    EXPECT_NE(s->getTexture(), nullptr);
}

// A sprite without a texture has zero size and adds no batch. Once it has a rect it draws as a
// plain rectangle in its own colour, still without a texture.
TEST_F(SpriteTest, EmptySpriteDrawsNothingUntilItHasARect) {
    Sprite* s = Sprite::create();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTexture(), nullptr);
    EXPECT_EQ(s->getContentSize(), Size::ZERO);
    draw(s);
    EXPECT_EQ(renderer.getDrawnBatches(), 0u);
    s->setTextureRect(Rect(0, 0, 6, 4));
    s->setColor(Color3B(0, 0, 255));
    s->setPosition(30, 30);
    draw(s);
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    if (nodes::hasGL()) {
        EXPECT_TRUE(near(pixel(30, 30), nodes::kBlue));
        // 6 * 4 = 24 pixels. The default middle anchor puts the rectangle around (30, 30), so the
        // sample above falls inside it.
        EXPECT_EQ(litPixels(0, 0, nodes::kWidth, nodes::kHeight), 24);
    }
}

} // namespace
