// Nine-slice sprites: corners unscaled at any size, edges and centre
// stretched, default insets, small sizes, rotated frames, flips, the grey state.
#include <gtest/gtest.h>

#include "support/NodesTestSupport.h"
#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Shaders.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace eng;
using nodes::near;

namespace {

constexpr Color4B kYellow{255, 255, 0, 255}, kCyan{0, 255, 255, 255}, kMagenta{255, 0, 255, 255},
    kGrey{128, 128, 128, 255}, kOrange{255, 128, 0, 255};

// A 12 x 12 picture cut in 4-pixel slices, each slice one colour:
//   red    yellow  green
//   magenta orange grey
//   blue   cyan    white
Color4B slices(int x, int y) {
    // y counts image rows from the top, so row 0 is the picture's top edge. Pixel (5, 9) falls in
    // column 1, row 2, which is cyan.
    int col = x < 4 ? 0 : (x < 8 ? 1 : 2), row = y < 4 ? 0 : (y < 8 ? 1 : 2);
    static const Color4B grid[3][3] = {{nodes::kRed, kYellow, nodes::kGreen},
                                       {kMagenta, kOrange, kGrey},
                                       {nodes::kBlue, kCyan, nodes::kWhite}};
    return grid[row][col];
}

class Scale9SpriteTest : public nodes::NodesTest {
protected:
    // Writes the slice picture and puts it in the texture cache before any sprite asks for it, so
    // that sprites created from the returned path share the texture configured here.
    std::string picture() {
        std::string f = writePng("slices.png", 12, 12, slices);
        // Nearest sampling gives the stretched slices hard borders. Linear filtering would mix
        // neighbouring colours there and upset the exact pixel counts.
        if (Texture2D* t = TextureCache::getInstance()->addImage(f)) t->setAliasTexParameters();
        return f;
    }
    // Counts the surface pixels of one colour.
    int count(const Color4B& c) const {
        int n = 0;
        // Allows a difference of 2 per channel. Alpha is not compared.
        auto close = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
        for (const Color4B& p : surface())
            if (close(p.r, c.r) && close(p.g, c.g) && close(p.b, c.b)) ++n;
        return n;
    }
    // Checks the nine regions of a 60 x 40 nine-slice drawn at (10, 10) with
    // 4-pixel corners, given the colours expected at each position.
    void expectGrid(const Color4B (&want)[3][3]) {
        // The columns are x 10..14, 14..66 and 66..70. The rows from the top are y 46..50, 14..46
        // and 10..14, which is why ys runs downwards.
        const int xs[3] = {12, 40, 67}, ys[3] = {47, 30, 12};  // inside each region (y up)
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_TRUE(near(pixel(xs[col], ys[row]), want[row][col])) << "row " << row << " col " << col;
        // Exact extents: corners 4 x 4, edges 52 x 4 / 4 x 32, centre 52 x 32.
        EXPECT_EQ(count(want[0][0]), 16);
        // The counts catch a border that is off by a pixel, which the samples inside the regions
        // would miss. They rely on each slice having its own colour.
        EXPECT_EQ(count(want[2][2]), 16);
        EXPECT_EQ(count(want[0][1]), 52 * 4);
        EXPECT_EQ(count(want[1][0]), 4 * 32);
        EXPECT_EQ(count(want[1][1]), 52 * 32);
    }
};

TEST_F(Scale9SpriteTest, NewSizeKeepsCornersAndStretchesTheRest) {
    REQUIRE_GL();
    // The zero rectangle selects the whole picture. The second one is the stretchable centre as x,
    // y, width and height, not four margins.
    Scale9Sprite* s = Scale9Sprite::create(picture(), Rect::ZERO, Rect(4, 4, 4, 4));
    ASSERT_NE(s, nullptr);
    // Until a size is set, the sprite has the size of its picture.
    EXPECT_EQ(s->getContentSize(), Size(12, 12));
    s->setPreferredSize(Size(60, 40));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    draw(s);
    // The slices share texture and state, so the whole sprite goes out in one draw.
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    const Color4B want[3][3] = {{nodes::kRed, kYellow, nodes::kGreen},
                                {kMagenta, kOrange, kGrey},
                                {nodes::kBlue, kCyan, nodes::kWhite}};
    expectGrid(want);
}

TEST_F(Scale9SpriteTest, InsetsDefaultToTheCentreThirdAndClipToThePicture) {
    std::string f = picture();
    struct Case {
        const char* what;
        // The centre rectangle in picture pixels; the four insets after it are the margins left
        // around it in the 12 x 12 picture.
        Rect caps;
        float left, top, right, bottom;
    } cases[] = {
        {"zero: the centre third", Rect::ZERO, 4, 4, 4, 4},
        {"uneven", {2, 3, 5, 4}, 2, 3, 5, 5},
        {"past the right edge", {6, 6, 20, 20}, 6, 6, 0, 0},
        {"negative origin", {-3, -3, 8, 8}, 0, 0, 7, 7},
    };
    // For {2, 3, 5, 4} the right inset is 12 - 2 - 5 = 5 and the bottom one 12 - 3 - 4 = 5. {-3,
    // -3, 8, 8} is clipped to 0..5, which leaves 7 on the right.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* s = Scale9Sprite::create(f, Rect::ZERO, c.caps);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->getInsetLeft(), c.left);
        EXPECT_FLOAT_EQ(s->getInsetTop(), c.top);
        EXPECT_FLOAT_EQ(s->getInsetRight(), c.right);
        EXPECT_FLOAT_EQ(s->getInsetBottom(), c.bottom);
    }
    // A picture loaded later keeps the insets already set.
    Scale9Sprite* later = Scale9Sprite::create();
    // Set while there is no picture to clip against; loading one must not put the default thirds
    // in their place.
    later->setCapInsets(Rect(2, 3, 5, 4));
    ASSERT_TRUE(later->initWithFile(f));
    EXPECT_EQ(later->getCapInsets(), Rect(2, 3, 5, 4));
    EXPECT_FLOAT_EQ(later->getInsetRight(), 5);
    // Setting one inset keeps the others.
    Scale9Sprite* s = Scale9Sprite::create(f);
    s->setInsetLeft(1);
    // The left inset drops from 4 to 1 and the right one stays 4, so the centre grows to 12 - 1 -
    // 4 = 7 wide.
    EXPECT_EQ(s->getCapInsets(), Rect(1, 4, 7, 4));
    EXPECT_FLOAT_EQ(s->getInsetRight(), 4);
}

TEST_F(Scale9SpriteTest, SizesBelowTheCornersShrinkThemInProportion) {
    Scale9Sprite* s = Scale9Sprite::create(picture(), Rect::ZERO, Rect(4, 4, 4, 4));
    ASSERT_NE(s, nullptr);
    // The two corner columns need 4 + 4 = 8 but have only 4, so they are halved to 2 each. The
    // height of 20 is enough and keeps its corners at 4.
    s->setContentSize(Size(4, 20));
    // Columns: two corners of 2 (no middle); rows: 4, 12, 4.
    ASSERT_EQ(s->getQuadCount(), 6u);
    float minX = 1e9f, maxX = -1e9f;
    // Every quad must be 2 wide, and together they must span exactly 0..4, so the two columns meet
    // without going past the content size.
    for (size_t i = 0; i < s->getQuadCount(); ++i) {
        const V3F_C4B_T2F_Quad& q = s->getQuads()[i];
        EXPECT_FLOAT_EQ(q.tr.vertices.x - q.tl.vertices.x, 2);
        minX = std::min(minX, q.bl.vertices.x);
        maxX = std::max(maxX, q.br.vertices.x);
    }
    EXPECT_FLOAT_EQ(minX, 0);
    EXPECT_FLOAT_EQ(maxX, 4);
    s->setContentSize(Size::ZERO);
    // An empty size leaves nothing to draw, so no degenerate quads are kept.
    EXPECT_EQ(s->getQuadCount(), 0u);
}

TEST_F(Scale9SpriteTest, WithoutNineSlicingThePictureStretchesWhole) {
    REQUIRE_GL();
    Scale9Sprite* s = Scale9Sprite::create(picture());
    s->setScale9Enabled(false);
    s->setContentSize(Size(60, 60));
    // The whole picture is a single quad now instead of nine.
    EXPECT_EQ(s->getQuadCount(), 1u);
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    draw(s);
    // Every slice is scaled by 5: the corners are 20 x 20 now.
    EXPECT_EQ(count(nodes::kRed), 400);
    // The centre grows by the same factor as the corners. With slicing on, the default insets
    // would give 16 red pixels and 52 x 52 orange ones.
    EXPECT_EQ(count(kOrange), 400);
}

TEST_F(Scale9SpriteTest, RotatedFrameSlicesUpright) {
    REQUIRE_GL();
    // The slice picture stored turned clockwise at (3, 1) of a 16 x 16 atlas.
    std::string atlas = writePng("s9atlas.png", 16, 16, [](int x, int y) {
        int rx = x - 3, ry = y - 1;
        // Atlas pixels around the stored picture stay transparent, so sampling outside the frame
        // would show up as missing colour.
        if (rx < 0 || ry < 0 || rx >= 12 || ry >= 12) return nodes::kClear;
        // Stored pixel (rx, ry) holds picture pixel (ry, 11 - rx). The picture's top left
        // therefore sits at rx 11, ry 0, the top right of the stored block, as a clockwise turn
        // requires.
        return slices(ry, 11 - rx);
    });
    Texture2D* t = TextureCache::getInstance()->addImage(atlas);
    t->setAliasTexParameters();
    // The true marks the frame as stored turned. Its rectangle is square, so width and height are
    // the same either way round.
    SpriteFrame* frame = SpriteFrame::createWithTexture(t, Rect(3, 1, 12, 12), true, Vec2::ZERO, Size(12, 12));
    // The sprite below is created by name, so the frame has to be in the cache first.
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, "slices_r");
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("slices_r", Rect(4, 4, 4, 4));
    ASSERT_NE(s, nullptr);
    s->setContentSize(Size(60, 40));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    draw(s);
    const Color4B want[3][3] = {{nodes::kRed, kYellow, nodes::kGreen},
                                {kMagenta, kOrange, kGrey},
                                {nodes::kBlue, kCyan, nodes::kWhite}};
    // The same grid as for the upright picture: the turn in the atlas must not be visible in the
    // slices.
    expectGrid(want);
}

TEST_F(Scale9SpriteTest, FlipsMirrorTheWholeNineSlice) {
    REQUIRE_GL();
    Scale9Sprite* s = Scale9Sprite::create(picture(), Rect::ZERO, Rect(4, 4, 4, 4));
    s->setContentSize(Size(60, 40));
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(10, 10);
    s->setFlippedX(true);
    draw(s);
    // The columns trade places and the rows stay. Mirroring each slice where it stands would leave
    // red on the left.
    const Color4B want[3][3] = {{nodes::kGreen, kYellow, nodes::kRed},
                                {kGrey, kOrange, kMagenta},
                                {nodes::kWhite, kCyan, nodes::kBlue}};
    expectGrid(want);
}

TEST_F(Scale9SpriteTest, GreyStateDrawsWeightedGreyAndBack) {
    REQUIRE_GL();
    // One flat colour, so the pixel checked does not depend on which slice covers it.
    std::string f = writePng("orange.png", 12, 12, [](int, int) { return kOrange; });
    Scale9Sprite* s = Scale9Sprite::create(f);
    s->setContentSize(Size(30, 30));
    s->setPosition(50, 50);
    s->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(s->getState(), Scale9Sprite::State::GRAY);
    EXPECT_EQ(s->getGLProgram(), GLProgramCache::getInstance()->getGLProgram(Scale9Sprite::GRAY_PROGRAM_NAME));
    draw(s);
    // 0.299 * 255 + 0.587 * 128 = 151.4
    EXPECT_TRUE(near(pixel(50, 50), Color4B(151, 151, 151, 255), 2));
    // The grey program replaces the normal one for all slices at once, so there is still one draw.
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    s->setState(Scale9Sprite::State::NORMAL);
    // Going back to normal drops the state altogether, which leaves the sprite on the renderer's
    // default program.
    EXPECT_EQ(s->getGLProgramState(), nullptr);
    draw(s);
    EXPECT_TRUE(near(pixel(50, 50), kOrange));
}

TEST_F(Scale9SpriteTest, AProgramRegisteredUnderTheGreyNameReplacesIt) {
    // Ignores the texture's colour and writes premultiplied blue scaled by its alpha, so any
    // opaque part of the picture comes out pure blue.
    static const char* kBlueOnly = R"(
#ifdef GL_ES
precision lowp float;
#endif
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    vec4 c = v_color * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(0.0, 0.0, c.a, c.a);
}
)";
    // The engine's own vertex shader is reused, so the varyings declared above must match its
    // outputs by name.
    GLProgram* own = GLProgram::createWithByteArrays(shaders::positionTextureColor_noMVP_vert, kBlueOnly);
    ASSERT_NE(own, nullptr);
    // Registered before the state is set, so that setState finds this program under the name.
    GLProgramCache::getInstance()->addGLProgram(own, Scale9Sprite::GRAY_PROGRAM_NAME);
    Scale9Sprite* s = Scale9Sprite::create(picture());
    s->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(s->getGLProgram(), own);
    // Which program is chosen can be checked without GL; only the resulting pixel needs it.
    if (nodes::hasGL()) {
        s->setPosition(50, 50);
        draw(s);
        EXPECT_TRUE(near(pixel(50, 50), nodes::kBlue));
    }
    // The cache is shared through getInstance, so a program left under this name could turn up in
    // other users of the grey state.
    GLProgramCache::getInstance()->removeGLProgram(Scale9Sprite::GRAY_PROGRAM_NAME);
}

TEST_F(Scale9SpriteTest, ColourAndOpacityReachEveryPart) {
    Scale9Sprite* s = Scale9Sprite::create(picture());
    s->setContentSize(Size(30, 30));
    ASSERT_EQ(s->getQuadCount(), 9u);
    s->setColor(Color3B(255, 0, 0));
    // Vertex colours are premultiplied: red becomes 255 * 128/255 = 128 and alpha is 128.
    s->setOpacity(128);
    for (size_t i = 0; i < s->getQuadCount(); ++i) {
        EXPECT_EQ(s->getQuads()[i].tl.colors, Color4B(128, 0, 0, 128));
        EXPECT_EQ(s->getQuads()[i].br.colors, Color4B(128, 0, 0, 128));
    }
    // A later size change keeps the colours.
    s->setContentSize(Size(40, 40));
    // Index 4 is the middle of the nine quads. The new size changes the geometry, and the colours
    // have to be carried over to it.
    EXPECT_EQ(s->getQuads()[4].tl.colors, Color4B(128, 0, 0, 128));
}

TEST_F(Scale9SpriteTest, SetSizeSurvivesPictureChangesButNotInitialisation) {
    std::string f = picture();
    std::string big = writePng("big.png", 30, 24, [](int, int) { return nodes::kGreen; });
    Scale9Sprite* s = Scale9Sprite::create(f);
    s->setPreferredSize(Size(50, 20));
    // Changing the frame replaces the picture and its original size, but the size set by the
    // caller wins for the content.
    s->setSpriteFrame(SpriteFrame::createWithTexture(TextureCache::getInstance()->addImage(big), Rect(0, 0, 30, 24)));
    EXPECT_EQ(s->getContentSize(), Size(50, 20));
    EXPECT_EQ(s->getOriginalSize(), Size(30, 24));
    // Initialising again starts over, so the content size returns to that of the picture.
    ASSERT_TRUE(s->initWithFile(big));
    EXPECT_EQ(s->getContentSize(), Size(30, 24));
    // The inner sprite carries the picture for copies.
    ASSERT_NE(s->getSprite(), nullptr);
    EXPECT_EQ(s->getSprite()->getTexture(), s->getTexture());
    Scale9Sprite* copy = Scale9Sprite::create();
    // Copying needs the inner sprite, its texture rectangle, the flag for a turned frame and the
    // cap insets.
    ASSERT_TRUE(copy->updateWithSprite(s->getSprite(), s->getSprite()->getTextureRect(), false, s->getCapInsets()));
    EXPECT_EQ(copy->getTexture(), s->getTexture());
}

TEST_F(Scale9SpriteTest, BadInputGivesNullWithALogLine) {
    // Must exist before the failing calls below, so that their log lines are captured.
    LogCapture log;
    EXPECT_EQ(Scale9Sprite::create("none.png"), nullptr);
    EXPECT_TRUE(log.contains("none.png"));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nameless"), nullptr);
    EXPECT_TRUE(log.contains("nameless"));
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->initWithSprite(nullptr, Rect::ZERO));
    // A sprite exists here but has no texture, which is refused just like a null one.
    EXPECT_FALSE(empty->initWithSprite(Sprite::create(), Rect::ZERO));
    empty->setContentSize(Size(10, 10));
    // A sprite without a picture can still be given a size and drawn; it simply adds nothing to
    // the frame.
    draw(empty);
    EXPECT_EQ(renderer.getDrawnBatches(), 0u);
}

} // namespace
