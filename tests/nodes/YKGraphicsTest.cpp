// Pixel utilities: alpha (un)premultiplication, pixel access and the seed fill
// with its edge limits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "nodes/YKGraphics.h"

using eng::Color4B;

namespace {

const Color4B kWhite(255, 255, 255, 255);
const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);

// An image of w x h pixels of one colour, held for the test.
eng::RefPtr<eng::Image> solid(int w, int h, const Color4B& c) {
    // The size is widened to size_t before the multiplication, so the byte count of w * h * 4 is
    // not computed in int.
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    eng::RefPtr<eng::Image> img(new eng::Image());
    // A new Ref starts with a count of one and the RefPtr adds its own, so this release brings two
    // down to one. Without it the image would outlive the last holder and leak.
    img->release();  // the holder keeps the one reference
    EXPECT_TRUE(img->initWithRawData(px.data(), px.size(), w, h));
    return img;
}

// The image as rows of characters: '#' boundary black, 'R' red, '.' white, '?' other.
std::vector<std::string> picture(eng::Image* img) {
    // Rows run from y = 0 downwards and columns from x = 0, so the result compares directly with
    // the string tables in the tests. A colour outside the three known ones becomes '?', so a
    // half-painted or blended pixel breaks the comparison instead of passing for white.
    std::vector<std::string> rows;
    for (int y = 0; y < img->getHeight(); ++y) {
        std::string row;
        for (int x = 0; x < img->getWidth(); ++x) {
            Color4B c = YKGraphics::getImagePointColor(img, x, y);
            row += c == kBlack ? '#' : c == kRed ? 'R' : c == kWhite ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(YKGraphics, AlphaPremultiplicationTruncatesBothWays) {
    // Both expected values start from the same input; unblended is not the reverse of blended.
    struct Case {
        Color4B in, blended, unblended;
    };
    // Fractions are dropped, not rounded: 25 at alpha 128 blends to 25 * 128 / 255 = 12.5, stored
    // as 12, and 50 unblends to 50 * 255 / 128 = 99.6, stored as 99. A round trip can therefore
    // lose a step: 100 blends to 50, which comes back as 99.
    const Case cases[] = {
        {{200, 100, 50, 128}, {100, 50, 25, 128}, {255, 199, 99, 128}},  // 200 > alpha: capped
        {{100, 50, 25, 128}, {50, 25, 12, 128}, {199, 99, 49, 128}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{1, 1, 1, 1}, {0, 0, 0, 1}, {254, 254, 254, 1}},  // 1 / (1 / 255.f) truncates below 255
    };
    for (const Case& c : cases) {
        // Each direction gets a fresh image because the conversions overwrite the pixels in place.
        auto a = solid(1, 1, c.in);
        YKGraphics::blendAlpha(a.get());
        EXPECT_EQ(YKGraphics::getImagePointColor(a.get(), 0, 0), c.blended);
        auto b = solid(1, 1, c.in);
        YKGraphics::unblendAlpha(b.get());
        EXPECT_EQ(YKGraphics::getImagePointColor(b.get(), 0, 0), c.unblended);
    }
}

TEST(YKGraphics, UnblendLeavesZeroAlphaAloneAndCapsOverflowingChannels) {
    auto img = solid(2, 1, Color4B(0, 0, 0, 0));
    // Alpha 0 would mean dividing by zero, so the colour must come through untouched, even when it
    // isn't black.
    YKGraphics::setImagePointColor(img.get(), 0, 0, Color4B(7, 8, 9, 0));   // not premultiplied data
    // At alpha 100 the factor is 2.55: 200 would become 510 and is capped at 255, while 10 gives
    // 25.5 and is cut to 25.
    YKGraphics::setImagePointColor(img.get(), 1, 0, Color4B(200, 10, 0, 100));
    YKGraphics::unblendAlpha(img.get());
    EXPECT_EQ(YKGraphics::getImagePointColor(img.get(), 0, 0), Color4B(7, 8, 9, 0));
    EXPECT_EQ(YKGraphics::getImagePointColor(img.get(), 1, 0), Color4B(255, 25, 0, 100));
}

TEST(YKGraphics, PixelsAreAddressedRowAfterRow) {
    auto img = solid(3, 2, kWhite);
    YKGraphics::setImagePointColor(img.get(), 2, 1, Color4B(1, 2, 3, 4));
    // Four bytes per pixel and a width of 3 put pixel (2, 1) at byte 4 * (2 + 1 * 3) = 20, the
    // last pixel of the buffer. Reading the raw bytes checks the layout independently of the
    // getter.
    const unsigned char* p = img->getData() + 4 * (2 + 1 * 3);
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[3], 4);
    Color4B out;
    YKGraphics::getImagePointColor(img.get(), 2, 1, &out);
    EXPECT_EQ(out, Color4B(1, 2, 3, 4));
    EXPECT_EQ(YKGraphics::getImagePointColor(img.get(), 1, 1), kWhite);
}

TEST(YKGraphics, FillStaysInsideAnOutline) {
    auto img = solid(10, 10, kWhite);
    // Draws the four sides of a closed square from 2 to 7, leaving a 4 x 4 interior at 3 .. 6. A
    // gap in a side would let the fill escape.
    for (int i = 2; i <= 7; ++i) {
        YKGraphics::setImagePointColor(img.get(), i, 2, kBlack);
        YKGraphics::setImagePointColor(img.get(), i, 7, kBlack);
        YKGraphics::setImagePointColor(img.get(), 2, i, kBlack);
        YKGraphics::setImagePointColor(img.get(), 7, i, kBlack);
    }
    YKGraphics::fillColor(img.get(), eng::Vec2(4, 4), kRed, kBlack, 0);
    const std::vector<std::string> want = {
        "..........", "..........", "..######..", "..#RRRR#..", "..#RRRR#..",
        "..#RRRR#..", "..#RRRR#..", "..######..", "..........", "..........",
    };
    EXPECT_EQ(picture(img.get()), want);
}

TEST(YKGraphics, FillFromTheCornerKeepsTheEdgeLimits) {
    auto img = solid(10, 10, kWhite);
    YKGraphics::fillColor(img.get(), eng::Vec2(0, 0), kRed, kBlack, 0);
    // Row 0 is painted because the seed lies in it, and column 0 only at the seed itself. In the
    // other rows the fill starts at column 1, and the last row and last column stay white.
    const std::vector<std::string> want = {
        "RRRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.",
        ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.", ".RRRRRRRR.", "..........",
    };
    EXPECT_EQ(picture(img.get()), want);
}

TEST(YKGraphics, SeedOutsideTheImageIsClampedAndTruncated) {
    auto a = solid(10, 10, kWhite);
    auto b = solid(10, 10, kWhite);
    // Negative coordinates clamp to 0 and fractions are cut off, so (-5, -3) and (0.9, 0.7) must
    // both give the same picture as a seed at (0, 0).
    YKGraphics::fillColor(a.get(), eng::Vec2(-5, -3), kRed, kBlack, 0);
    YKGraphics::fillColor(b.get(), eng::Vec2(0.9f, 0.7f), kRed, kBlack, 0);
    auto c = solid(10, 10, kWhite);
    YKGraphics::fillColor(c.get(), eng::Vec2(0, 0), kRed, kBlack, 0);
    EXPECT_EQ(picture(a.get()), picture(c.get()));
    EXPECT_EQ(picture(b.get()), picture(c.get()));
    // Seeds far off or not a number stay inside the image too.
    const float nan = std::nanf("");
    auto d = solid(10, 10, kWhite);
    YKGraphics::fillColor(d.get(), eng::Vec2(nan, nan), kRed, kBlack, 0);
    EXPECT_EQ(picture(d.get()), picture(c.get()));
    auto e = solid(10, 10, kWhite);
    // The huge x ends up at the right side and the huge negative y in row 0, so the seed row is
    // filled up to column 8.
    YKGraphics::fillColor(e.get(), eng::Vec2(1e30f, -1e30f), kRed, kBlack, 0);
    EXPECT_EQ(YKGraphics::getImagePointColor(e.get(), 8, 0), kRed);
    EXPECT_EQ(YKGraphics::getImagePointColor(e.get(), 9, 0), kWhite);  // column width - 1 is never filled
}

TEST(YKGraphics, ToleranceWidensTheBoundary) {
    // A wall of near-black in column 5: tolerance 10 stops at it, tolerance 0 runs through.
    for (int tolerance : {0, 10}) {
        auto img = solid(10, 10, kWhite);
        // The wall covers the full height so that the fill can't go round it; pixels beyond it
        // turn red only if the wall itself was crossed.
        for (int y = 0; y < 10; ++y) YKGraphics::setImagePointColor(img.get(), 5, y, Color4B(3, 3, 3, 255));
        // The wall differs from the boundary colour by 3 per channel: within a tolerance of 10 it
        // counts as boundary and keeps its colour, with 0 it is ordinary ground and gets painted
        // over.
        YKGraphics::fillColor(img.get(), eng::Vec2(2, 4), kRed, kBlack, tolerance);
        Color4B beyond = YKGraphics::getImagePointColor(img.get(), 7, 4);
        Color4B wall = YKGraphics::getImagePointColor(img.get(), 5, 4);
        if (tolerance == 0) {
            EXPECT_EQ(beyond, kRed);
            EXPECT_EQ(wall, kRed);
        } else {
            EXPECT_EQ(beyond, kWhite);
            EXPECT_EQ(wall, Color4B(3, 3, 3, 255));
            EXPECT_EQ(YKGraphics::getImagePointColor(img.get(), 4, 4), kRed);
        }
    }
}

TEST(YKGraphics, SeveralBoundaryColoursAndAnEmptyList) {
    auto img = solid(10, 5, kWhite);
    const Color4B blue(0, 0, 255, 255);
    for (int y = 0; y < 5; ++y) {
        YKGraphics::setImagePointColor(img.get(), 2, y, kBlack);
        YKGraphics::setImagePointColor(img.get(), 6, y, blue);
    }
    // Either colour in the list stops a run, so the seed in column 4 fills columns 3 .. 5 between
    // the black wall and the blue one.
    YKGraphics::fillColor(img.get(), eng::Vec2(4, 2), kRed, std::vector<Color4B>{kBlack, blue}, 0);
    EXPECT_EQ(YKGraphics::getImagePointColor(img.get(), 3, 2), kRed);
    EXPECT_EQ(YKGraphics::getImagePointColor(img.get(), 5, 3), kRed);
    EXPECT_EQ(YKGraphics::getImagePointColor(img.get(), 7, 2), kWhite);
    EXPECT_EQ(YKGraphics::getImagePointColor(img.get(), 1, 2), kWhite);

    // Without boundaries the runs stop only at the edge columns; the fill ends.
    auto open = solid(6, 4, Color4B(0, 255, 0, 255));
    // The seed is away from the edges here, so column 0 stays green, unlike in the corner case
    // where the seed itself lay in it.
    YKGraphics::fillColor(open.get(), eng::Vec2(3, 1), kRed, std::vector<Color4B>{}, 0);
    EXPECT_EQ(YKGraphics::getImagePointColor(open.get(), 1, 1), kRed);
    EXPECT_EQ(YKGraphics::getImagePointColor(open.get(), 1, 2), kRed);
    EXPECT_EQ(YKGraphics::getImagePointColor(open.get(), 5, 1), Color4B(0, 255, 0, 255));
    EXPECT_EQ(YKGraphics::getImagePointColor(open.get(), 0, 1), Color4B(0, 255, 0, 255));
}

TEST(YKGraphics, RowSearchPushesTheRightEndOfEachRun) {
    auto img = solid(8, 3, kWhite);
    // Row 1: . . # . . R . .   -> runs [0,1], [3,4], [6,7]
    YKGraphics::setImagePointColor(img.get(), 2, 1, kBlack);
    YKGraphics::setImagePointColor(img.get(), 5, 1, kRed);
    std::deque<eng::Vec2> stack;
    // The limits 0 and 7 are both inclusive. Boundary pixels and pixels already in the fill colour
    // both end a run, which keeps a fill from seeding finished areas again. Seeds are appended
    // from left to right, one for each run.
    YKGraphics::searchNewSeed(img.get(), stack, 0, 7, 1, kRed, {kBlack}, 0);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[0], eng::Vec2(1, 1));
    EXPECT_EQ(stack[1], eng::Vec2(4, 1));
    EXPECT_EQ(stack[2], eng::Vec2(7, 1));
    stack.clear();
    // Rows 0 and 2 are the first and last of this image and yield no seeds although they are
    // entirely white. This is why a fill paints the top row only when its seed lies there.
    YKGraphics::searchNewSeed(img.get(), stack, 0, 7, 0, kRed, {kBlack}, 0);
    YKGraphics::searchNewSeed(img.get(), stack, 0, 7, 2, kRed, {kBlack}, 0);
    EXPECT_TRUE(stack.empty());
}

TEST(YKGraphics, EmptyImagesAreLeftAlone) {
    // An image that was never initialised has no pixels to read or write, so each call has to
    // return before touching any data. For the null image, getting past the call is the whole
    // check.
    eng::Image empty;
    YKGraphics::blendAlpha(&empty);
    YKGraphics::unblendAlpha(&empty);
    YKGraphics::fillColor(&empty, eng::Vec2(0, 0), kRed, kBlack, 0);
    YKGraphics::blendAlpha(nullptr);
    EXPECT_EQ(empty.getDataLen(), 0u);
}

} // namespace
