// The skeleton node drawn offscreen: pictures land where the bones put them,
// in the slots' colours and blend modes, follow the animation, slot pictures
// and attachment pixels; the whole picture against a reference kept here.
#include "support/SkeletonNodesFixture.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/Texture2D.h"

using namespace skeletonnodes;
using eng::Color4B;

namespace {

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kYellow(255, 255, 0, 255),
    kCyan(0, 255, 255, 255), kMagenta(255, 0, 255, 255), kGrey(128, 128, 128, 255), kClear(0, 0, 0, 0);

struct Probe {
    int x, y;
    Color4B color;
};

class SkeletonDrawTest : public SkeletonNodesTest {
protected:
    void expectPixels(const eng::Image* img, const std::vector<Probe>& probes, const char* what) {
        for (const Probe& p : probes)
            EXPECT_TRUE(near(pixel(img, p.x, p.y), p.color)) << what << " at " << p.x << ", " << p.y;
    }
};

// Setup pose. Body (16, 12): red 8 x 8 over x 12..20, y 8..16, with the
// additive blue spot at +2 (x 16..20, y 10..14) turning it magenta. The arm
// (+8, turned 90): green over x 20..28, y 8..16. The hand 12 up the arm at
// (24, 24): the 16 x 8 blue block lies along the hand, so upright: x 20..28,
// y 16..32. The cap 14 further up at (24, 38), white tinted yellow by its
// slot. The cyan mesh triangle (40, 4), (56, 4), (40, 20). The marked block at
// (52, 36): magenta over grey.
TEST_F(SkeletonDrawTest, PicturesLandWhereTheBonesPutThem) {
    REQUIRE_GL();
    YKSkeletonAnimation* node = addPuppet();
    eng::Image* img = render(node);
    ASSERT_TRUE(img);
    expectPixels(img,
                 {{13, 9, kRed}, {13, 15, kRed}, {17, 11, kMagenta}, {19, 13, kMagenta}, {17, 15, kRed},
                  {21, 9, kGreen}, {27, 15, kGreen}, {21, 17, kBlue}, {26, 30, kBlue}, {30, 24, kClear},
                  {17, 24, kClear}, {24, 33, kClear}, {21, 35, kYellow}, {27, 41, kYellow}, {41, 5, kCyan},
                  {44, 14, kCyan}, {54, 18, kClear}, {49, 38, kMagenta}, {55, 33, kGrey}, {4, 4, kClear},
                  {60, 44, kClear}},
                 "setup pose");
    // One page; the additive spot splits the normal slots into two runs.
    EXPECT_EQ(node->getDrawnCommands(), 3u);
    img->release();
}

// walk at 0.5 s turns the arm to 135 degrees: the hand goes to
// (24 + 12 cos 135, 12 + 12 sin 135) = (15.5, 20.5) with the blue block along
// that direction, the cap to (24 + 26 cos 135, 12 + 26 sin 135) = (5.6, 30.4).
TEST_F(SkeletonDrawTest, PicturesFollowTheAnimationOnTheEnginesFrames) {
    REQUIRE_GL();
    YKSkeletonAnimation* node = addPuppet();
    node->playAnimation("walk", false);
    runFor(0.5);
    EXPECT_NEAR(node->getSkeleton()->findBone("arm")->rotation, 135, 0.01);
    eng::Image* img = render(node);
    ASSERT_TRUE(img);
    const float c = std::cos(135 * 3.14159265f / 180);
    const int hx = static_cast<int>(24 + 12 * c), hy = static_cast<int>(12 - 12 * c);
    const int capX = static_cast<int>(24 + 26 * c), capY = static_cast<int>(12 - 26 * c);
    expectPixels(img,
                 {{hx, hy, kBlue}, {hx - 4, hy + 4, kBlue}, {hx + 4, hy - 4, kBlue}, {capX, capY, kYellow},
                  {24, 28, kClear}, {24, 38, kClear}, {13, 9, kRed}, {24, 12, kGreen}},
                 "walk 0.5 s");
    img->release();
}

TEST_F(SkeletonDrawTest, SlotAndNodeColoursTintAndFade) {
    REQUIRE_GL();
    YKSkeletonAnimation* node = addPuppet();
    node->setSlotOpacity("hat", 0);
    node->getSkeleton()->findSlot("arm")->color = {1, 0, 1, 1};  // green x magenta: black
    eng::Image* img = render(node);
    ASSERT_TRUE(img);
    expectPixels(img, {{24, 38, kClear}, {24, 12, Color4B(0, 0, 0, 255)}, {13, 9, kRed}}, "slot colours");
    img->release();

    node->setOpacity(128);  // the node's opacity multiplies in, premultiplied
    img = render(node);
    ASSERT_TRUE(img);
    expectPixels(img, {{13, 9, Color4B(128, 0, 0, 128)}, {21, 17, Color4B(0, 0, 128, 128)}}, "node opacity");
    img->release();
}

TEST_F(SkeletonDrawTest, SlotPicturesDrawInTheTemplatesPlaceFlippedOrNot) {
    REQUIRE_GL();
    YKSkeletonAnimation* node = addPuppet();
    // updown.png is 4 x 4, magenta over grey, stretched over the 8 x 8 block at (52, 36).
    node->setSlotTexture("sign", fixture("updown.png"));
    eng::Image* img = render(node);
    ASSERT_TRUE(img);
    expectPixels(img, {{52, 38, kMagenta}, {52, 33, kGrey}, {47, 36, kClear}}, "picture");
    img->release();

    node->setSlotTexture("sign", fixture("updown.png"), "RGBA8888", true);
    img = render(node);
    ASSERT_TRUE(img);
    expectPixels(img, {{52, 38, kGrey}, {52, 33, kMagenta}, {47, 36, kClear}}, "flipped picture");
    img->release();

    node->clearSlotTexture("sign");
    img = render(node);
    ASSERT_TRUE(img);
    expectPixels(img, {{52, 38, kClear}, {52, 33, kClear}}, "cleared");
    img->release();
}

// Overwriting an attachment's pixels changes the shared page: every node on it shows them.
TEST_F(SkeletonDrawTest, AttachmentPixelsChangeTheSharedPage) {
    REQUIRE_GL();
    YKSkeletonAnimation* node = addPuppet();
    YKSkeletonAnimation* other = addPuppet();
    eng::Image* blue = new eng::Image();
    std::vector<unsigned char> px(8 * 8 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i + 2] = 255;
        px[i + 3] = 255;
    }
    ASSERT_TRUE(blue->initWithRawData(px.data(), px.size(), 8, 8));
    ASSERT_TRUE(node->setSlotAttachmentTexture("body", "red", blue));
    blue->release();
    eng::Image* img = render(other);
    ASSERT_TRUE(img);
    expectPixels(img, {{13, 9, kBlue}, {17, 11, kBlue}, {21, 9, kGreen}}, "painted blue");
    img->release();

    ASSERT_TRUE(node->setSlotAttachmentTexture("body", "", static_cast<eng::Image*>(nullptr)));
    img = render(node);
    ASSERT_TRUE(img);
    // Transparent now; the additive spot still adds its blue.
    expectPixels(img, {{13, 9, kClear}, {17, 11, kBlue}, {21, 9, kGreen}}, "cleared to transparent");
    img->release();
}

// A region packed on its side takes a picture of its own size, turned into
// the packed rectangle, so that it draws upright and its neighbours keep theirs.
TEST_F(SkeletonDrawTest, AttachmentPixelsOfATurnedRegionDrawUpright) {
    REQUIRE_GL();
    YKSkeletonAnimation* node = YKSkeletonAnimation::createWithFile(fixture("turned.json"), fixture("turned.atlas"));
    ASSERT_TRUE(node->getSkeleton());
    scene->addChild(node);
    eng::Image* img = render(node);
    ASSERT_TRUE(img);
    expectPixels(img, {{17, 26, kBlue}, {22, 14, kBlue}, {38, 22, kMagenta}, {38, 18, kGrey}}, "as packed");
    img->release();

    // 8 x 16, rows from the top: red | green over yellow | cyan.
    const Color4B quarters[2][2] = {{kRed, kGreen}, {kYellow, kCyan}};
    std::vector<unsigned char> px(8 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const Color4B& c = quarters[y / 8][x / 4];
            unsigned char* p = &px[static_cast<size_t>(y * 8 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    eng::Image* picture = new eng::Image();
    ASSERT_TRUE(picture->initWithRawData(px.data(), px.size(), 8, 16));
    EXPECT_TRUE(node->setSlotAttachmentTexture("tall", "", picture));
    picture->release();
    img = render(node);
    ASSERT_TRUE(img);
    expectPixels(img,
                 {{17, 26, kRed}, {22, 26, kGreen}, {17, 14, kYellow}, {22, 14, kCyan}, {38, 22, kMagenta},
                  {38, 18, kGrey}},
                 "turned picture");
    img->release();
}

// The puppet at walk 0.5 s, scaled and placed, against the picture kept in
// tests/fixtures/nodes_skeleton/puppet_walk_expected.png. Run with
// ZELLY_REGENERATE_REFERENCES=1 to write it anew (and look at it before
// committing it).
TEST_F(SkeletonDrawTest, WholePictureMatchesTheReference) {
    REQUIRE_GL();
    YKSkeletonAnimation* node = addPuppet(eng::Vec2(4, 2));
    node->setScale(1.0f);
    node->setSkin("night");
    node->getSkeleton()->setSlotsToSetupPose();
    node->playAnimation("walk", true);
    node->playAnimation("wave", false, 1);
    runFor(0.5);
    eng::Image* img = render(node);
    ASSERT_TRUE(img);
    const std::string path = fixture("puppet_walk_expected.png");
    const char* regen = std::getenv("ZELLY_REGENERATE_REFERENCES");
    if (regen && std::string(regen) == "1") {
        ASSERT_TRUE(img->saveToFile(path, false));
        img->release();
        GTEST_SKIP() << "reference written: " << path;
    }
    eng::Image reference;
    if (!reference.initWithImageFile(path)) {
        img->release();
        FAIL() << "reference picture missing: run with ZELLY_REGENERATE_REFERENCES=1";
    }
    ASSERT_EQ(reference.getWidth(), img->getWidth());
    ASSERT_EQ(reference.getHeight(), img->getHeight());
    int differing = 0;
    for (int y = 0; y < img->getHeight(); ++y)
        for (int x = 0; x < img->getWidth(); ++x)
            if (!near(pixel(img, x, y), pixel(&reference, x, y), 3)) ++differing;
    // Rasterisers may differ on a few edge pixels, never on the shapes.
    EXPECT_LE(differing, 6);
    img->release();
}

} // namespace
