// The tap test of the map's dialogs against the drawn part of a picture: a
// small picture whose only opaque pixels are its lowest row and its right
// column, read where a tap in the sprite's space lands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapDialogsFixture.h"
#include "engine/render/Image.h"
#include "map/MapDialog.h"
#include "nodes/YKSprite.h"
#include "support/TestFiles.h"

namespace {

constexpr int kW = 8, kH = 6;

class HitPictureTest : public MapDialogsFixture {
protected:
    // The picture: opaque on the lowest row and the right column, alpha 49
    // one pixel above the lowest row's left end, clear elsewhere.
    std::string writeEdges() {
        std::vector<unsigned char> rgba(kW * kH * 4, 0);
        auto set = [&](int x, int row, unsigned char alpha) {
            unsigned char* p = &rgba[(row * kW + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = alpha;
        };
        for (int x = 0; x < kW; ++x) set(x, kH - 1, 255);
        for (int row = 0; row < kH; ++row) set(kW - 1, row, 255);
        set(0, kH - 2, mapdialog::kOpaqueAlpha - 1);
        eng::Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), kW, kH));
        const std::string path = folder.path() + "edges.png";
        EXPECT_TRUE(image.saveToFile(path, false));
        return path;
    }
    testsupport::TempFolder folder{"hit-picture"};
};

TEST_F(HitPictureTest, TheEdgesOfThePictureReadItsLastRowAndColumn) {
    MAPTEST_REQUIRE_GL();
    YKSprite* sprite = YKSprite::create(writeEdges().c_str(), false);
    ASSERT_NE(sprite, nullptr);
    mapdialog::HitPicture picture;
    ASSERT_TRUE(picture.copyFrom(sprite));
    ASSERT_EQ(picture.getImage()->getWidth(), kW);
    ASSERT_EQ(picture.getImage()->getHeight(), kH);

    struct Case {
        eng::Vec2 local;
        int alpha;
        const char* what;
    };
    const Case cases[] = {
        {{2.5f, 0.5f}, 255, "inside the lowest row"},
        {{2.5f, 0.0f}, 255, "on the lower edge: the lowest row, not the row past it"},
        {{kW * 1.0f, 3.5f}, 255, "on the right edge: the right column, not the one past it"},
        {{kW * 1.0f, 0.0f}, 255, "the lower right corner"},
        {{2.5f, 3.5f}, 0, "the clear middle"},
        {{0.5f, 1.5f}, mapdialog::kOpaqueAlpha - 1, "the faint pixel"},
        {{0.0f, kH * 1.0f}, 0, "the upper left corner: the top row"},
        {{2.5f, -0.5f}, 0, "below the picture"},
        {{kW + 0.5f, 3.5f}, 0, "right of the picture"},
        {{-0.5f, 3.5f}, 0, "left of the picture"},
        {{2.5f, kH + 0.5f}, 0, "above the picture"},
    };
    for (const Case& c : cases) EXPECT_EQ(picture.alphaAt(c.local), c.alpha) << c.what;

    picture.free();
    EXPECT_FALSE(picture.isHeld());
    EXPECT_EQ(picture.alphaAt(eng::Vec2(2.5f, 0.5f)), 0);  // nothing held: clear
    picture.free();                                        // twice is harmless
}

TEST_F(HitPictureTest, WithoutAPictureEveryTapIsOutside) {
    mapdialog::HitPicture picture;
    EXPECT_FALSE(picture.copyFrom(nullptr));
    EXPECT_FALSE(picture.isHeld());
    EXPECT_EQ(picture.alphaAt(eng::Vec2(1, 1)), 0);
    EXPECT_FALSE(picture.isOpaqueAt(nullptr, nullptr));
}

} // namespace
