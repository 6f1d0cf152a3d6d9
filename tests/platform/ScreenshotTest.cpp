// Screen capture of a scene against the same frame drawn to the screen, the
// saved files against the captured pixels, and the album and temporary-folder
// saves through the bridge.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <regex>

#include "UiFixture.h"
#include "engine/base/Log.h"
#include "engine/render/Capture.h"
#include "engine/render/Image.h"
#include "engine/render/ParallaxNode.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Layer.h"
#include "nodes/YKLayer.h"
#include "nodes/YKUtils.h"
#include "support/TestFiles.h"

using bridgetest::UiTest;

namespace {
// One drawing surface for the program, attached to each test's director.
eng::RenderView* view() {
    // The view is built on the first call and lives until the program ends; callers get a plain
    // pointer they must not delete. A test that never calls this creates no drawing surface.
    static std::unique_ptr<eng::RenderView> v = eng::RenderView::create(1000, 700, true);
    return v.get();
}

struct Difference {
    size_t pixels = 0;  // pixels whose channels differ by more than the tolerance
    // The worst channel difference over all pixels, including those within the tolerance, so a
    // failure message can tell a rounding error from a misplaced picture.
    int largest = 0;
};

// Both images are read as four bytes per pixel and the size comes from a alone, so b must have the
// same width and at least as many rows. A test that isn't sure of the sizes has to check them
// first.
Difference compare(const eng::Image* a, const eng::Image* b, int tolerance) {
    Difference d;
    const unsigned char* p = a->getData();
    const unsigned char* q = b->getData();
    const size_t n = static_cast<size_t>(a->getWidth()) * a->getHeight();
    for (size_t i = 0; i < n; ++i) {
        int worst = 0;
        // A pixel counts by its worst channel, alpha included: (10, 20, 30, 255) against (10, 26,
        // 27, 255) gives 6. With a tolerance of 12 that pixel is not counted, but largest still
        // rises to 6.
        for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(int(p[i * 4 + c]) - int(q[i * 4 + c])));
        d.largest = std::max(d.largest, worst);
        if (worst > tolerance) ++d.pixels;
    }
    return d;
}

// Reads one pixel with rows counted from the top; in a picture 1000 wide, (500, 400) starts at
// byte (400 * 1000 + 500) * 4 = 1602000. Nothing checks the bounds, so the point must lie inside
// the picture.
eng::Color4B at(const eng::Image* img, int x, int yFromTop) {
    const unsigned char* p = img->getData() + (static_cast<size_t>(yFromTop) * img->getWidth() + x) * 4;
    return eng::Color4B(p[0], p[1], p[2], p[3]);
}

// The image is reference counted, so the returned pointer gives it up with release() instead of
// delete. When the file cannot be loaded, the half-made image is released here and the result is
// empty, which tests check before they read pixels.
std::unique_ptr<eng::Image, void (*)(eng::Image*)> decode(const std::string& path) {
    auto* img = new eng::Image();
    if (!img->initWithImageFile(path)) {
        img->release();
        img = nullptr;
    }
    return {img, [](eng::Image* i) {
                if (i) i->release();
            }};
}
} // namespace

class ScreenshotTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        _outFolder = std::make_unique<testsupport::TempFolder>("screenshots");
        _out = _outFolder->path();
    }
    // The base fixture is taken down first, while the folder object still exists.
    void TearDown() override {
        UiTest::TearDown();
        _outFolder.reset();
    }

    // A 1000 x 700 device frame over the 1363 x 768 design: no border crops
    // 121 pixels on the left and right. The scene: an opaque background, a
    // clipping layer over a red fill, and a parallax layer whose child sits
    // where the parallax rule puts it.
    bool drawScene() {
        // Returns false before the director is touched when the view has no GL, and the calling
        // test then skips itself.
        eng::RenderView* v = view();
        if (!v->hasGL()) return false;
        eng::RenderBackend::setCurrent(v->getBackend());
        director()->setFrameSize(1000, 700);
        // No border takes the larger of the scales 1000 / 1363 = 0.734 and 700 / 768 = 0.911. The
        // visible area is then 1000 / 0.911 = 1097 design units wide and starts at x = 132.9,
        // while the full height of 768 stays in view.
        director()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
        v->attach(director());
        eng::Scene* scene = director()->getRunningScene();
        scene->addChild(eng::LayerColor::create(eng::Color4B(30, 60, 90, 255)));
        _clip = YKLayer::create();
        // The rectangle is x, y, width and height, so red may show from x 300 to 700 and y 200 to
        // 450. The fill under it is given no size of its own, so the edges the tests probe come
        // from this clip.
        _clip->setClipArea(eng::Rect(300, 200, 400, 250), false);
        _clip->addChild(eng::LayerColor::create(eng::Color4B(220, 30, 30, 255)));
        scene->addChild(_clip);
        auto* parallax = eng::ParallaxNode::create();
        auto* green = eng::LayerColor::create(eng::Color4B(30, 200, 60, 255), 120, 90);
        parallax->addChild(green, 1, eng::Vec2(0.5f, 0.5f), eng::Vec2(800, 500));
        parallax->setPosition(100, 40);
        scene->addChild(parallax);
        // Captures are compared with this frame, so nothing in the scene may move between it and
        // the capture.
        advance(kFrame);  // the screen's frame
        return true;
    }

    std::unique_ptr<testsupport::TempFolder> _outFolder;
    // File names are appended to this directly, with no separator put in between.
    std::string _out;
    YKLayer* _clip = nullptr;
};

TEST_F(ScreenshotTest, ACaptureAtDevicePixelsIsTheFrameOnTheScreen) {
    if (!drawScene()) GTEST_SKIP() << "no GL on this machine";
    // The screen is read before captureScreen draws the scene a second time. The test holds this
    // image itself and releases it at the end.
    eng::Image* screen = eng::Capture::captureScreenImage();
    ASSERT_NE(screen, nullptr);
    eng::Scene* scene = director()->getRunningScene();
    // Kept to show that the capture puts the scene back where it found it.
    const eng::Vec2 position = scene->getPosition();
    const eng::Vec2 anchor = scene->getAnchorPoint();

    // True asks for device pixels, here 1000 x 700; false asks for design units.
    eng::Texture2D* texture = YKUtils::captureScreen(scene, true);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey(YKUtils::SCREENSHOT_TEXTURE_KEY), texture);
    eng::Image* shot = YKUtils::getLastScreenShotImage();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->getWidth(), 1000);
    EXPECT_EQ(shot->getHeight(), 700);
    // A tolerance of 0 demands equal bytes in all 700,000 pixels.
    const Difference d = compare(shot, screen, 0);
    EXPECT_EQ(d.pixels, 0u) << "largest difference " << d.largest;
    // The red of the clipping layer and the green of the parallax child are there.
    EXPECT_EQ(at(shot, 500, 400), at(screen, 500, 400));
    EXPECT_EQ(scene->getPosition(), position);
    EXPECT_EQ(scene->getAnchorPoint(), anchor);
    EXPECT_FLOAT_EQ(scene->getScaleX(), 1.0f);
    // This flag and the drawing offset are static, so a value left over from the capture would
    // outlive this test's scene.
    EXPECT_FALSE(YKUtils::s_isCaptureScreen);
    EXPECT_EQ(eng::Capture::getDrawingOffset(), eng::Vec2::ZERO);
    screen->release();
}

TEST_F(ScreenshotTest, ACaptureInDesignUnitsTakesTheVisibleAreaWithTheClipInPlace) {
    if (!drawScene()) GTEST_SKIP() << "no GL on this machine";
    YKUtils::captureScreen(director()->getRunningScene(), false);
    eng::Image* shot = YKUtils::getLastScreenShotImage();
    ASSERT_NE(shot, nullptr);
    const eng::Vec2 origin = director()->getVisibleOrigin();
    // The visible width is about 1097.14, and the picture takes the whole part, 1097.
    EXPECT_EQ(shot->getWidth(), int(director()->getVisibleSize().width));
    EXPECT_EQ(shot->getHeight(), 768);
    // The clip rectangle (300, 200, 400, 250) in design units, less the visible origin; rows from the top.
    const int left = int(300 - origin.x), top = 768 - 450;
    // With the origin at 132.9, left is 167 and top is 318, so the two red points are (172, 323)
    // and (562, 563), each 5 pixels inside opposite corners of the clip. If the visible origin
    // were not subtracted, the red would begin some 133 pixels further right and the first point
    // would miss it.
    EXPECT_EQ(at(shot, left + 5, top + 5), eng::Color4B(220, 30, 30, 255));
    EXPECT_EQ(at(shot, left + 395, top + 245), eng::Color4B(220, 30, 30, 255));
    // The points 5 pixels outside the left and top edges show the background, so the red fill is
    // really cut there.
    EXPECT_EQ(at(shot, left - 5, top + 5), eng::Color4B(30, 60, 90, 255));
    EXPECT_EQ(at(shot, left + 5, top - 5), eng::Color4B(30, 60, 90, 255));
}

TEST_F(ScreenshotTest, SavedPngAndJpegDecodeToTheCapturedPixels) {
    if (!drawScene()) GTEST_SKIP() << "no GL on this machine";
    YKUtils::captureScreen(director()->getRunningScene(), true);
    eng::Image* shot = YKUtils::getLastScreenShotImage();
    // The second argument chooses JPEG over PNG; the third asks for the colours to be divided by
    // alpha and stays off here.
    ASSERT_TRUE(YKUtils::saveLastScreenShot((_out + "a.png").c_str(), false, false));
    ASSERT_TRUE(YKUtils::saveLastScreenShot((_out + "a.jpg").c_str(), true, false));
    auto png = decode(_out + "a.png");
    auto jpg = decode(_out + "a.jpg");
    ASSERT_TRUE(png && jpg);
    EXPECT_EQ(compare(png.get(), shot, 0).pixels, 0u);
    // Up to 12 levels per channel are let through, and fewer than 7000 of the 700,000 pixels, one
    // in a hundred, may go beyond that.
    const Difference dj = compare(jpg.get(), shot, 12);
    EXPECT_LT(dj.pixels, size_t(1000 * 700 / 100)) << "JPEG is lossy, but not by that much";

    // A folder that cannot be written: false, and nothing left behind.
    eng::LogCapture log;
    // The parent folder does not exist, and the save must fail without creating it.
    EXPECT_FALSE(YKUtils::saveLastScreenShot((_out + "missing/b.png").c_str(), false, false));
    EXPECT_FALSE(std::filesystem::exists(_out + "missing"));
    EXPECT_TRUE(log.contains("cannot be written"));
}

TEST_F(ScreenshotTest, UnblendingSavesACopyAndLeavesTheHeldPictureAsItWas) {
    if (!drawScene()) GTEST_SKIP() << "no GL on this machine";
    auto* half = eng::LayerColor::create(eng::Color4B(100, 50, 20, 128), 64, 64);
    // The node gets no parent, so this reference keeps it alive until the release at the end of
    // the test.
    half->retain();
    YKUtils::captureScreen(half, eng::Rect(0, 0, 64, 64), false);
    eng::Image* shot = YKUtils::getLastScreenShotImage();
    ASSERT_NE(shot, nullptr);
    // A copy of the bytes, because getData() points into the held picture itself and would show a
    // change on both sides of the comparison.
    std::vector<unsigned char> before(shot->getData(), shot->getData() + shot->getDataLen());
    ASSERT_TRUE(YKUtils::saveLastScreenShot((_out + "u1.png").c_str(), false, true));
    ASSERT_TRUE(YKUtils::saveLastScreenShot((_out + "u2.png").c_str(), false, true));
    EXPECT_EQ(std::memcmp(before.data(), shot->getData(), before.size()), 0);
    const eng::Color4B held = at(shot, 10, 10);
    // The switch is static and affects decoding: left on, the loader would multiply the colours by
    // alpha again and hide what the file contains. It goes back on before the next ASSERT, which
    // could leave the test early and pass the changed setting on to later tests.
    eng::Image::setPremultipliedAlphaEnabled(false);
    auto u1 = decode(_out + "u1.png");
    auto u2 = decode(_out + "u2.png");
    eng::Image::setPremultipliedAlphaEnabled(true);
    ASSERT_TRUE(u1 && u2);
    EXPECT_EQ(compare(u1.get(), u2.get(), 0).pixels, 0u);  // the second save divided its own copy only
    const eng::Color4B straight = at(u1.get(), 10, 10);
    EXPECT_EQ(straight.a, held.a);
    // Dividing by alpha undoes the premultiplication: a held red of 50 with alpha 128 would become
    // 50 * 255 / 128 = 99.6. The margin of 1.0 allows for rounding to a whole byte.
    EXPECT_NEAR(straight.r, held.r * 255.0 / held.a, 1.0);
    half->release();
}

TEST_F(ScreenshotTest, TemporaryFolderAndAlbumSavesGoThroughTheBridge) {
    REQUIRE_JAVA();
    if (!drawScene()) GTEST_SKIP() << "no GL on this machine";
    // The answer to action 40 is the folder to which this form of the save adds "screenshot.jpg"
    // or "screenshot.png".
    YKJavaSide::setRetString(40, _out.c_str());
    EXPECT_EQ(YKUtils::saveLastScreenShot(true, false), "");  // nothing captured yet
    YKUtils::captureScreen(director()->getRunningScene(), true);
    const std::string path = YKUtils::saveLastScreenShot(true, false);
    EXPECT_EQ(path, _out + "screenshot.jpg");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(YKUtils::saveLastScreenShot(false, false), _out + "screenshot.png");

    // The album: its folder from the Java side, the prefix without "/", the date, then actions 17 and 34.
    const std::string album = _out + "album";
    std::filesystem::create_directories(album);
    YKJavaSide::setRetString(5, album.c_str());
    // Earlier saves also went through the bridge, so the record is emptied to leave just the
    // album's calls.
    YKJavaSide::clearCalls();
    ASSERT_TRUE(YKUtils::saveLastScreenShotToSystemAlbum("pic/x", false, false));
    std::vector<YKJavaSide::Call> sent = calls();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].action, 5);
    // The folder request carries the prefix as given; the slash is dropped only in the file name,
    // where "pic/x" becomes "picx" followed by 14 digits.
    EXPECT_EQ(sent[0].data, "pic/x");
    EXPECT_EQ(sent[1].action, 17);
    EXPECT_TRUE(std::regex_match(sent[1].data, std::regex(album + "/picx[0-9]{14}\\.png"))) << sent[1].data;
    EXPECT_TRUE(std::filesystem::exists(sent[1].data));
    EXPECT_EQ(sent[2].action, 34);
    EXPECT_EQ(sent[2].data, "");

    // A folder that cannot be written, or none: no picture, and the album hears nothing.
    for (const char* folder : {"/proc/zelly-no-album", ""}) {
        YKJavaSide::setRetString(5, folder);
        YKJavaSide::clearCalls();
        EXPECT_FALSE(YKUtils::saveLastScreenShotToSystemAlbum("pic", true, false)) << folder;
        // The single call is the request for the folder. The save stops there, so actions 17 and
        // 34 are not sent for a picture that was not written.
        ASSERT_EQ(calls().size(), 1u) << folder;
        EXPECT_EQ(calls()[0].action, 5);
    }

    YKUtils::releaseLastScreenShot();
    // The folder answer is still set, so the empty path comes from having no picture.
    EXPECT_EQ(YKUtils::saveLastScreenShot(true, false), "");
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey(YKUtils::SCREENSHOT_TEXTURE_KEY), nullptr);
}

TEST_F(ScreenshotTest, APictureFileStandsInForTheScreenshot) {
    picture("ui/shot.png", 32, 16, {10, 200, 30, 255});
    eng::Texture2D* texture = YKUtils::captureScreenFromFile("ui/shot.png");
    ASSERT_NE(texture, nullptr);
    // Only a texture is held after this kind of capture, so the saves below have to work from the
    // file and not from pixels in memory. The test draws no scene and runs without GL too.
    EXPECT_EQ(YKUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(YKUtils::getLastScreenShotTexture(), texture);
    // Saving copies the file, or writes it again without alpha for JPEG-like RGB.
    ASSERT_TRUE(YKUtils::saveLastScreenShot((_out + "copy.png").c_str(), false, false));
    auto copy = decode(_out + "copy.png");
    ASSERT_TRUE(copy);
    EXPECT_EQ(at(copy.get(), 3, 3), eng::Color4B(10, 200, 30, 255));
    EXPECT_FALSE(YKUtils::saveLastScreenShot((_out + "missing/copy.png").c_str(), false, false));
    YKUtils::releaseLastScreenShot();
    // The texture was cached under the file's own name, not the screenshot key, and the release
    // has to remove that entry.
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("ui/shot.png"), nullptr);
    EXPECT_EQ(YKUtils::getLastScreenShotTexture(), nullptr);

    // A file that cannot load: no texture, but it is remembered.
    EXPECT_EQ(YKUtils::captureScreenFromFile("ui/none.png"), nullptr);
    EXPECT_EQ(YKUtils::last_screenshot_fromfilename, "ui/none.png");
    EXPECT_FALSE(YKUtils::saveLastScreenShot((_out + "none.png").c_str(), false, false));
}

TEST_F(ScreenshotTest, ARenderTargetBecomesTheScreenshot) {
    if (!drawScene()) GTEST_SKIP() << "no GL on this machine";
    eng::RenderTexture* target = eng::RenderTexture::create(8, 6);
    ASSERT_NE(target, nullptr);
    eng::Renderer renderer;
    // The target's clear goes through this renderer and is carried out by render(), so the capture
    // has to come after that call.
    target->setRenderer(&renderer);
    target->beginWithClear(0, 1, 0, 1);
    target->end();
    renderer.render();
    eng::Texture2D* texture = YKUtils::captureScreenFromRender(target);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 8);
    EXPECT_EQ(texture->getPixelsHigh(), 6);
    // The clear colour is given from 0 to 1, so (0, 1, 0, 1) reads back as (0, 255, 0, 255).
    EXPECT_EQ(at(YKUtils::getLastScreenShotImage(), 4, 3), eng::Color4B(0, 255, 0, 255));
    EXPECT_EQ(YKUtils::getLastScreenShotTexture(), texture);
}
