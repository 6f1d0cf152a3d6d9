// Image views: nine-slice and plain stretching at a new size, the content-size
// rules with and without a kept size, grey through the nine-slice sprite,
// loads, clones and missing pictures.
#include <gtest/gtest.h>

#include <string>

#include "support/PicturesFixture.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/render/Scale9Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKSpriteImageView.h"

using namespace pictest;
using eng::Color4B;
using eng::Size;
using eng::Vec2;

namespace {

// Three pictures of different sizes and colours are written before a test body runs, so a size or
// colour read back tells which one is showing. The members hold the names the writers return;
// tests pass them to create and to loads, and use them as texture cache keys.
class YKSpriteImageViewTest : public PicturesTest {
protected:
    void SetUp() override {
        PicturesTest::SetUp();
        wide = writeSolid("view/wide.png", 100, 50, kBlue);
        square = writeSolid("view/square.png", 80, 80, kGreen);
        // 30 x 30: a 10-pixel red frame around a green centre.
        framed = writePicture("view/framed.png", 30, 30, [](int x, int y) {
            // Columns and rows 10 to 19 are green, the same square as the cap insets Rect(10, 10,
            // 10, 10) used below, so a pixel's colour tells which slice it came from.
            return (x < 10 || x >= 20 || y < 10 || y >= 20) ? kRed : kGreen;
        });
    }
    // The view fits a picture by scaling its nested nine-slice sprite, so the fit is read there: a
    // 100 x 50 picture in a 200 x 50 view gives (2, 1).
    static eng::Vec2 innerScale(YKSpriteImageView* v) {
        return Vec2(v->getScale9Sprite()->getScaleX(), v->getScale9Sprite()->getScaleY());
    }
    std::string wide, square, framed;
};

TEST_F(YKSpriteImageViewTest, NineSliceAtANewSizeKeepsItsBorders) {
    REQUIRE_GL();
    struct Probe {
        int x, y;
        Color4B colour;
    };
    struct Case {
        bool scale9;
        std::vector<Probe> probes;
    };
    // The same point tells the modes apart. With nine slices the centre spans x 10 to 80 and y 10
    // to 50, so (12, 12) is green; scaled plainly it spans x 30 to 60 and y 20 to 40, so (25, 30)
    // is still red.
    const Case cases[] = {
        // Borders stay 10 pixels, the centre stretches to 70 x 40.
        {true, {{5, 5, kRed}, {85, 55, kRed}, {45, 5, kRed}, {5, 30, kRed}, {12, 12, kGreen}, {78, 48, kGreen},
                {45, 30, kGreen}}},
        // The whole picture scaled by (3, 2): borders 30 by 20 pixels.
        {false, {{25, 30, kRed}, {45, 15, kRed}, {35, 25, kGreen}, {55, 35, kGreen}, {65, 30, kRed}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale9 ? "nine-slice" : "plain scaling");
        YKSpriteImageView* v = YKSpriteImageView::create(framed.c_str());
        ASSERT_NE(v, nullptr);
        // Nearest sampling keeps the colours hard. With smoothing, the centre stretched sevenfold
        // would mix some red into probes such as (12, 12), just inside the border.
        eng::TextureCache::getInstance()->getTextureForKey(framed)->setAliasTexParameters();
        // With the anchor at the corner and no position set, view coordinates equal window pixels.
        v->setAnchorPoint(Vec2(0, 0));
        v->setCapInsets(eng::Rect(10, 10, 10, 10));
        v->setScale9Enabled(c.scale9);
        v->setContentSize(Size(90, 60));
        scene->addChild(v);
        draw();
        for (const Probe& p : c.probes) EXPECT_TRUE(near(pixel(p.x, p.y), p.colour)) << "at " << p.x << ", " << p.y;
        // Just right of the 90 x 60 area, and on the next line just above it, the background must
        // show: the view may not draw beyond its content size.
        EXPECT_TRUE(near(pixel(95, 30), kBlack));
        EXPECT_TRUE(near(pixel(45, 65), kBlack));
        // The next case draws at the same place, so this view has to leave the scene first.
        v->removeFromParent();
    }
}

TEST_F(YKSpriteImageViewTest, PlainViewTakesEachPicturesSize) {
    YKSpriteImageView* v = YKSpriteImageView::create(wide.c_str());
    EXPECT_EQ(v->getContentSize(), Size(100, 50));
    EXPECT_FALSE(v->isScale9Enabled());
    v->setContentSize(Size(200, 50));
    EXPECT_EQ(v->getContentSize(), Size(200, 50));
    EXPECT_EQ(innerScale(v), Vec2(2, 1));
    // The flags are asynchronous, then premultiplied. Without a kept size the new picture replaces
    // the 200 x 50 set by hand, and the inner scale returns to 1.
    v->loadSpriteTexture(square.c_str(), false, true);
    EXPECT_EQ(v->getContentSize(), Size(80, 80));
    EXPECT_EQ(innerScale(v), Vec2(1, 1));
    EXPECT_TRUE(v->isSpriteLoaded());
}

TEST_F(YKSpriteImageViewTest, KeptSizeFitsEveryLaterPicture) {
    YKSpriteImageView* v = YKSpriteImageView::create(wide.c_str());
    // The 100 x 50 taken from the picture does not count as the kept size: the first
    // setContentSize after this call is still accepted, and later ones are ignored.
    v->keepContentSize(true);
    v->setContentSize(Size(200, 50));
    v->loadSpriteTexture(square.c_str(), false, true);
    EXPECT_EQ(v->getContentSize(), Size(200, 50));
    // The 80 x 80 picture is stretched to the kept size: 200 / 80 = 2.5 and 50 / 80 = 0.625.
    EXPECT_EQ(innerScale(v), Vec2(2.5f, 0.625f));
    v->setContentSize(Size(10, 10));  // kept: nothing changes but the fit
    EXPECT_EQ(v->getContentSize(), Size(200, 50));
    EXPECT_EQ(innerScale(v), Vec2(2.5f, 0.625f));

    // Nine-slice: the inner sprite takes the size at scale 1.
    v->setScale9Enabled(true);
    EXPECT_EQ(innerScale(v), Vec2(1, 1));
    EXPECT_EQ(v->getScale9Sprite()->getContentSize(), Size(200, 50));
}

TEST_F(YKSpriteImageViewTest, LoadsGoToTheInnerSpriteAtOnce) {
    YKSpriteImageView* v = YKSpriteImageView::create();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getTexture(), nullptr);  // the view's own sprite never has a picture
    // Storing the name loads nothing, and the lazy load that follows shows a placeholder, so the
    // view still counts as not loaded.
    v->setSpriteFileName(wide.c_str());
    v->loadLazySpriteTexture();
    EXPECT_FALSE(v->isSpriteLoaded());
    EXPECT_EQ(v->getContentSize(), Size(4, 4));  // the placeholder's
    // The load replaces the inner sprite, so this pointer is used afterwards for comparison only
    // and must not be dereferenced.
    eng::Scale9Sprite* before = v->getScale9Sprite();
    v->loadSpriteTexture(true);  // an asynchronous request loads at once all the same
    EXPECT_TRUE(v->isSpriteLoaded());
    EXPECT_EQ(v->getContentSize(), Size(100, 50));
    EXPECT_NE(v->getScale9Sprite(), before);  // a fresh inner sprite
    EXPECT_EQ(v->getScale9Sprite()->getTexture(), eng::TextureCache::getInstance()->getTextureForKey(wide));
    EXPECT_EQ(v->getScale9Sprite()->getParent(), v->getProtectedNode());
    // An empty queue shows that the request marked asynchronous was carried out directly and not
    // also left pending.
    EXPECT_EQ(eng::TextureCache::getInstance()->getPendingAsyncCount(), 0u);

    // Opacity is set before unloading and blending after it: the first must survive the change of
    // inner sprite, the second must reach the sprite then in place.
    v->setOpacity(90);
    v->unloadSpriteTexture();
    EXPECT_FALSE(v->isSpriteLoaded());
    EXPECT_EQ(v->getOpacity(), 90);
    v->setBlendFunc(eng::BlendFunc::ADDITIVE);
    EXPECT_EQ(v->getScale9Sprite()->getBlendFunc(), eng::BlendFunc::ADDITIVE);
}

TEST_F(YKSpriteImageViewTest, MissingPictureGivesAnEmptyView) {
    // The capture has to exist before create, since the message about the missing file is logged
    // during that call.
    eng::LogCapture log;
    YKSpriteImageView* v = YKSpriteImageView::create("view/nowhere.png");
    // A non-null result does not mean a picture was found; isSpriteLoaded tells that. Calling
    // initWithFile directly with the same name does report the failure by returning false.
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getContentSize(), Size(0, 0));
    EXPECT_FALSE(v->isSpriteLoaded());
    EXPECT_STREQ(v->getSpriteFileName(), "view/nowhere.png");
    EXPECT_TRUE(log.contains("view/nowhere.png"));
    EXPECT_FALSE(v->initWithFile("view/nowhere.png", true));

    // With a kept size the view keeps it; a later good load fills it.
    YKSpriteImageView* kept = YKSpriteImageView::create(wide.c_str());
    kept->keepContentSize(true);
    kept->setContentSize(Size(60, 30));
    kept->loadSpriteTexture("view/nowhere.png", false, true);
    EXPECT_EQ(kept->getContentSize(), Size(60, 30));
    EXPECT_FALSE(kept->isSpriteLoaded());
    kept->refreshScale9Sprite();  // zero picture size: nothing to fit
    // Without a name this load goes back to the stored one, which is still the missing file, so
    // the view stays unloaded.
    kept->loadSpriteTexture(false);
    EXPECT_FALSE(kept->isSpriteLoaded());
    kept->loadSpriteTexture(square.c_str(), false, true);
    EXPECT_TRUE(kept->isSpriteLoaded());
    // The size kept through the failed loads is fitted to the 80 x 80 picture: 60 / 80 = 0.75 and
    // 30 / 80 = 0.375.
    EXPECT_EQ(innerScale(kept), Vec2(0.75f, 0.375f));
}

TEST_F(YKSpriteImageViewTest, GreyThroughTheNineSliceSprite) {
    REQUIRE_GL();
    const Color4B orange(240, 140, 20, 255);
    // The weighted sum is 71.76 + 82.18 + 2.28 = 156.22; adding 0.5 before the cast rounds to the
    // nearest integer, here 156.
    const int g = int(0.299 * 240 + 0.587 * 140 + 0.114 * 20 + 0.5);
    YKSpriteImageView* v = YKSpriteImageView::create(writeSolid("view/orange.png", 20, 20, orange).c_str());
    v->setAnchorPoint(Vec2(0, 0));
    scene->addChild(v);
    v->setGrayEnabled(true, true);
    // For a view, grey is a state of the inner sprite, so a load that swaps that sprite has to set
    // it again. The second picture below checks this.
    EXPECT_EQ(v->getScale9Sprite()->getState(), eng::Scale9Sprite::State::GRAY);
    draw();
    EXPECT_TRUE(near(pixel(10, 10), Color4B(g, g, g, 255)));
    // A new picture stays grey.
    v->loadSpriteTexture(writeSolid("view/orange2.png", 20, 20, orange).c_str(), false, true);
    draw();
    EXPECT_TRUE(near(pixel(10, 10), Color4B(g, g, g, 255)));
    v->setGrayEnabled(false, true);
    draw();
    EXPECT_TRUE(near(pixel(10, 10), orange));
}

TEST_F(YKSpriteImageViewTest, ClonesFollowTheLoadState) {
    // Loaded and given a size: a loaded copy of that size.
    YKSpriteImageView* sized = YKSpriteImageView::create(wide.c_str());
    sized->setContentSize(Size(120, 60));
    // Four different values, so that a copy mixing up two fields of the rectangle would not
    // compare equal.
    sized->setCapInsets(eng::Rect(1, 2, 3, 4));
    sized->setScale9Enabled(true);
    sized->setOpacity(66);
    auto* a = dynamic_cast<YKSpriteImageView*>(sized->clone(false, false));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isSpriteLoaded());
    EXPECT_EQ(a->getContentSize(), Size(120, 60));
    EXPECT_EQ(a->getCapInsets(), eng::Rect(1, 2, 3, 4));
    EXPECT_TRUE(a->isScale9Enabled());
    EXPECT_EQ(a->getOpacity(), 66);

    // Loaded, never given a size: the copy keeps its picture's size.
    auto* b = dynamic_cast<YKSpriteImageView*>(YKSpriteImageView::create(square.c_str())->clone(false, false));
    EXPECT_EQ(b->getContentSize(), Size(80, 80));

    // Not loaded: an unloaded copy with the same name.
    YKSpriteImageView* lazy = YKSpriteImageView::create();
    lazy->setSpriteFileName(wide.c_str());
    lazy->loadLazySpriteTexture();
    auto* c = dynamic_cast<YKSpriteImageView*>(lazy->clone(true, false));
    EXPECT_FALSE(c->isSpriteLoaded());
    EXPECT_STREQ(c->getSpriteFileName(), wide.c_str());
    // The copy carries the name but no picture; loading by the stored name gives it the picture's
    // own size of 100 x 50.
    c->loadSpriteTexture(false);
    EXPECT_EQ(c->getContentSize(), Size(100, 50));
}

TEST_F(YKSpriteImageViewTest, CloneTakesTheKeptSizeNotThePictures) {
    // A plain view keeps the size it was given while a later picture shows at
    // its own size; a loaded copy is given that kept size.
    YKSpriteImageView* v = YKSpriteImageView::create(wide.c_str());
    v->setContentSize(Size(200, 50));
    v->loadSpriteTexture(square.c_str(), false, true);
    // The shown size and the kept size must differ here, otherwise the copy's size could not tell
    // which of them was taken.
    ASSERT_EQ(v->getContentSize(), Size(80, 80));
    ASSERT_EQ(v->getKeptContentSize(), Size(200, 50));
    auto* copy = dynamic_cast<YKSpriteImageView*>(v->clone(false, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isSpriteLoaded());
    EXPECT_STREQ(copy->getSpriteFileName(), square.c_str());
    EXPECT_EQ(copy->getContentSize(), Size(200, 50));
    EXPECT_EQ(innerScale(copy), Vec2(2.5f, 0.625f));
}

TEST_F(YKSpriteImageViewTest, LateLoadAnswersChangeNothing) {
    // A view never waits for a picture: an answer handed to it shows nothing
    // and gives back no reference it never took.
    YKSpriteImageView* v = YKSpriteImageView::create(wide.c_str());
    // This extra reference keeps the view alive if the callback releases one too many, so that the
    // count can still be compared. It is taken before the count is read.
    eng::RefPtr<YKSpriteImageView> keep(v);
    eng::Texture2D* other = eng::TextureCache::getInstance()->addImage(square);
    ASSERT_NE(other, nullptr);
    eng::Scale9Sprite* inner = v->getScale9Sprite();
    const unsigned refs = v->getReferenceCount();
    // Both values of the flag are tried, with a real texture other than the one shown, so a
    // callback that applied it would change the inner sprite or the size.
    v->asyncLoadCallback(other, true);
    v->asyncLoadCallback(other, false);
    EXPECT_EQ(v->getReferenceCount(), refs);
    EXPECT_EQ(v->getScale9Sprite(), inner);
    EXPECT_EQ(v->getContentSize(), Size(100, 50));
    EXPECT_EQ(v->getTexture(), nullptr);
}

TEST_F(YKSpriteImageViewTest, StoredColoursOnlyForSynchronousRequests) {
    REQUIRE_GL();
    const Color4B half(200, 100, 50, 128);
    struct Case {
        const char* name;
        bool async, premultiplied;
        Color4B drawn;  // over black
    };
    // Premultiplied, 200 becomes 200 x 128 / 255 = 100. Stored colours are drawn unscaled, so over
    // black the same pixel comes out as 200.
    const Case cases[] = {
        {"view/half-a.png", false, true, Color4B(100, 50, 25, 255)},
        {"view/half-b.png", false, false, Color4B(200, 100, 50, 255)},
        // An asynchronous request always premultiplies, though a view loads at once.
        {"view/half-c.png", true, false, Color4B(100, 50, 25, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Textures are cached by file name, so a name per case makes the load read the file again
        // with its own flags.
        const std::string file = writeSolid(c.name, 8, 8, half);
        YKSpriteImageView* v = YKSpriteImageView::create(wide.c_str());
        v->setAnchorPoint(Vec2(0, 0));
        v->loadSpriteTexture(file.c_str(), c.async, c.premultiplied);
        ASSERT_TRUE(v->isSpriteLoaded());
        // The premultiply switch is global to image loading, so it must be on again after a load
        // that asked for stored colours, or later loads would inherit that setting.
        EXPECT_TRUE(eng::Image::isPremultipliedAlphaEnabled());
        scene->addChild(v);
        draw();
        EXPECT_TRUE(near(pixel(4, 4), c.drawn));
        v->removeFromParent();
    }
}

TEST_F(YKSpriteImageViewTest, KeptSizeThroughPressedPictures) {
    const std::string normal = writeSolid("view/btn.png", 40, 20, kBlue);
    writeSolid("view/btn_sel.png", 64, 64, kRed);
    YKSpriteImageView* v = YKSpriteImageView::create(normal.c_str());
    v->keepContentSize(true);
    v->setContentSize(Size(120, 60));
    v->setPosition(Vec2(200, 200));
    // The pressed name is built by putting separator and suffix before the extension: view/btn.png
    // becomes view/btn_sel.png.
    v->setSelectedSpriteSuffix("_", "sel", false);
    v->setOnClick([](eng::Node*, YKTouchEvent*) {});
    scene->addChild(v);
    down(1, Vec2(200, 200));
    EXPECT_STREQ(v->getSpriteFileName(), "view/btn_sel.png");
    EXPECT_EQ(v->getContentSize(), Size(120, 60));
    // The pressed picture is 64 x 64 and the normal one 40 x 20, so the fit changes with the swap,
    // from (1.875, 0.9375) while pressed back to (3, 3) on release, while the size stays 120 x 60.
    EXPECT_EQ(innerScale(v), Vec2(120.f / 64, 60.f / 64));
    up(1, Vec2(200, 200));
    EXPECT_STREQ(v->getSpriteFileName(), normal.c_str());
    EXPECT_EQ(innerScale(v), Vec2(3, 3));
}

} // namespace
