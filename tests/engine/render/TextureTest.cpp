// Textures: upload, sizes, premultiplied flag, sub-rectangle updates, filters.
#include <gtest/gtest.h>

#include <vector>

#include "support/RenderTestSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

using namespace eng;

namespace {

// The members' addresses go into the renderer, so they belong to the fixture: `cmd` points at `q`
// and the renderer at `cmd`, and both must stay alive until `render()` has run.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::backend();
        renderer.setProjection(rt::pixelProjection());
    }
    // Stretches the whole texture over `r` and renders at once, so that a test can read pixels
    // straight after the call. Blending is off, which puts the sampled texel into the target as it
    // is, alpha included.
    void drawFull(Texture2D* t, const Rect& r) {
        setQuad(q, r, 0, 0, 1, 1, Color4B::WHITE);
        cmd.init(0, t, nullptr, BlendFunc::DISABLE, &q, 1, Mat4::IDENTITY);
        renderer.addCommand(&cmd);
        renderer.render();
    }
    // Declared first and so destroyed last, after the renderer and the command.
    AutoreleasePool pool;
    Renderer renderer;
    V3F_C4B_T2F_Quad q{};
    QuadCommand cmd;
};

TEST_F(TextureTest, SizesAndFlagsFollowTheImage) {
    Texture2D t;
    // Width and height differ, so a swap of the two would show.
    ASSERT_TRUE(t.initWithImage(rt::solidImage(5, 3, Color4B(1, 2, 3, 4), true)));
    EXPECT_EQ(t.getPixelsWide(), 5);
    EXPECT_EQ(t.getPixelsHigh(), 3);
    EXPECT_EQ(t.getContentSize(), Size(5, 3));
    EXPECT_EQ(t.getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_TRUE(t.hasPremultipliedAlpha());
    Texture2D u;
    ASSERT_TRUE(u.initWithImage(rt::solidImage(2, 2, Color4B::WHITE, false)));
    EXPECT_FALSE(u.hasPremultipliedAlpha());
    if (rt::hasGL()) {
        EXPECT_NE(t.getName(), 0u);
        EXPECT_NE(t.getName(), u.getName());
    }
}

TEST_F(TextureTest, BadInputIsRefused) {
    LogCapture log;
    Texture2D t;
    EXPECT_FALSE(t.initWithImage(nullptr));
    Image empty;
    EXPECT_FALSE(t.initWithImage(&empty));
    // A 2 x 2 RGBA8888 picture needs 2 * 2 * 4 = 16 bytes; these 4 are too few.
    unsigned char few[4] = {};
    EXPECT_FALSE(t.initWithData(few, sizeof few, PixelFormat::RGBA8888, 2, 2, Size(2, 2)));
    EXPECT_FALSE(t.initWithData(nullptr, 0, PixelFormat::RGBA8888, 0, 2, Size(0, 2)));
    EXPECT_FALSE(t.initWithData(nullptr, 0, PixelFormat::NONE, 2, 2, Size(2, 2)));
    // One line for each of the five refusals above, and the texture still has no GL name after
    // them.
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_EQ(t.getName(), 0u);
}

TEST_F(TextureTest, SubRectangleUpdateChangesOnlyThatPart) {
    REQUIRE_GL();
    Texture2D t;
    ASSERT_TRUE(t.initWithImage(rt::solidImage(4, 4, Color4B(0, 0, 255, 255))));
    t.setAliasTexParameters();
    EXPECT_FALSE(t.isAntialiased());
    // Replace the top-right 2 x 2 texels (image rows 0-1, columns 2-3) with red.
    std::vector<unsigned char> red(2 * 2 * 4);
    for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
    ASSERT_TRUE(t.updateWithData(red.data(), 2, 0, 2, 2));
    // Each texel covers 10 x 10 pixels and pixel y runs up, so (30, 30) lies in the replaced
    // quarter while (10, 30) and (30, 10) lie in quarters that must stay blue.
    drawFull(&t, Rect(0, 0, 40, 40));
    EXPECT_TRUE(rt::near(rt::pixelAt(30, 30), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(10, 30), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(30, 10), Color4B(0, 0, 255, 255)));
    LogCapture log;
    // Columns 3 and 4 are asked for, but the last column is 3. The null data and the negative x
    // after it are refused too, with one log line each.
    EXPECT_FALSE(t.updateWithData(red.data(), 3, 3, 2, 2));
    EXPECT_FALSE(t.updateWithData(nullptr, 0, 0, 1, 1));
    EXPECT_FALSE(t.updateWithData(red.data(), -1, 0, 1, 1));
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(TextureTest, AliasSamplesNearestAntialiasBlends) {
    REQUIRE_GL();
    // 2 x 1: black, white. Magnified to 40 px, the middle differs by filter.
    const unsigned char px[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    Texture2D t;
    ASSERT_TRUE(t.initWithData(px, sizeof px, PixelFormat::RGBA8888, 2, 1, Size(2, 1)));
    EXPECT_TRUE(t.isAntialiased());
    drawFull(&t, Rect(0, 0, 40, 10));
    Color4B linearAt15 = rt::pixelAt(15, 5);
    // The centre of pixel 15 is at 15.5 / 40 * 2 = 0.775 texels, which is 0.275 of the way from
    // the black centre (0.5) to the white one (1.5): about 70 of 255. Nearest sampling gives plain
    // black there.
    EXPECT_GT(linearAt15.r, 40);
    EXPECT_LT(linearAt15.r, 215);
    t.setAliasTexParameters();
    drawFull(&t, Rect(0, 0, 40, 10));
    EXPECT_TRUE(rt::near(rt::pixelAt(15, 5), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(25, 5), Color4B(255, 255, 255, 255)));
    t.setAntiAliasTexParameters();
    drawFull(&t, Rect(0, 0, 40, 10));
    EXPECT_TRUE(rt::near(rt::pixelAt(15, 5), linearAt15, 1));
}

TEST_F(TextureTest, PremultiplicationSwitchDecidesTheUploadedTexels) {
    REQUIRE_GL();
    const std::string file = std::string(ZELLY_FIXTURES_DIR) + "/render/rgba_4x2.png";
    // Texel (0, 1) of the picture is (200, 100, 50, 128); drawn without
    // blending it shows exactly what was uploaded.
    struct Case {
        const char* what;
        bool switchOff;
        Color4B texel;
    };
    // Premultiplying scales the colour by alpha: 200 * 128 / 255 is about 100, 100 becomes 50 and
    // 50 becomes 25.
    const Case cases[] = {{"default: premultiplied", false, Color4B(100, 50, 25, 128)},
                          {"switched off: kept as stored", true, Color4B(200, 100, 50, 128)}};
    for (const Case& c : cases) {
        if (c.switchOff) Image::setPremultipliedAlphaEnabled(false);
        Texture2D* t = TextureCache::getInstance()->addImage(file);
        // The switch is static and shared by all images, so it goes back on before the assertion
        // below can leave the test early.
        if (c.switchOff) Image::setPremultipliedAlphaEnabled(true);
        ASSERT_NE(t, nullptr) << c.what;
        // The flag is true in both cases, so it cannot tell them apart; only the drawn pixel can.
        EXPECT_TRUE(t->hasPremultipliedAlpha()) << c.what;
        t->setAliasTexParameters();
        drawFull(t, Rect(0, 0, 40, 20));  // 10 x 10 pixels per texel
        EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), c.texel)) << c.what;
        // Taken out of the cache so that the next case loads the same path again under its own
        // switch setting.
        TextureCache::getInstance()->removeTexture(t);
    }
    TextureCache::destroyInstance();
}

TEST_F(TextureTest, SingleChannelFormatsUpload) {
    REQUIRE_GL();
    // Odd row widths exercise the unpack alignment.
    const unsigned char a8[3] = {0, 128, 255};
    Texture2D t;
    ASSERT_TRUE(t.initWithData(a8, sizeof a8, PixelFormat::A8, 3, 1, Size(3, 1)));
    t.setAliasTexParameters();
    // Rows of 3 bytes above and 9 here: neither is a multiple of 4, GL's default unpack alignment.
    const unsigned char rgb[9] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    Texture2D u;
    ASSERT_TRUE(u.initWithData(rgb, sizeof rgb, PixelFormat::RGB888, 3, 1, Size(3, 1)));
    u.setAliasTexParameters();
    // Only the RGB texture is drawn, at 10 pixels per texel and sampled mid-texel; for A8 the test
    // checks just that the upload succeeds.
    drawFull(&u, Rect(0, 0, 30, 10));
    EXPECT_TRUE(rt::near(rt::pixelAt(5, 5), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(15, 5), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(rt::near(rt::pixelAt(25, 5), Color4B(0, 0, 255, 255)));
}

} // namespace
