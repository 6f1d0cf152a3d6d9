// Atlas text: pages, regions, numbers with decimals, page textures through the
// hooks and the table of textures registered under page names.
#include "support/SkelTestUtil.h"
#include "engine/base/ProcessReset.h"

#include <thread>

using namespace eng::skel;
using skeltest::FakeTexture;
using skeltest::FakeTextures;

namespace {

// The one-region atlas text that a slot picture is made from: an empty first
// line, the picture as page, no page size, numbers printed with six decimals.
std::string slotPictureAtlas(const std::string& file, float w, float h, bool flip) {
    char buf[512];
    // The return value n is the number of characters written, so the second call starts on the
    // terminating zero and continues the same text within what is left of the buffer.
    int n = std::snprintf(buf, sizeof buf,
                          "\n%s\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\nykattachment\n"
                          "  rotate: false\n  xy: 0, 0\n  size: %f, %f\n",
                          file.c_str(), w, h);
    // The flip lives only in the last lines: the original height and the y offset both become -h,
    // while the packed size stays positive. For 40 x 20 that gives orig 40, -20 and offset 0, -20.
    if (!flip)
        std::snprintf(buf + n, sizeof buf - n, "  orig: %f, %f\n  offset: 0, 0\n  index: -1\n", w, h);
    else
        std::snprintf(buf + n, sizeof buf - n, "  orig: %f, %f\n  offset: 0, %f\n  index: -1\n", w, -h, -h);
    return buf;
}

class AtlasTest : public ::testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so the process state is reset
    // while the fake textures still exist.
    void TearDown() override { eng::resetProcessState(); }
    FakeTextures textures;
};

} // namespace

TEST_F(AtlasTest, SlotPictureTextWithDecimalsParses) {
    std::string text = slotPictureAtlas("clothes/hat03_hat.png", 128, 64, false);
    // Makes sure the text really carries decimals; with plain integers the rest of the test would
    // no longer cover the parsing it is named for.
    ASSERT_NE(text.find("size: 128.000000, 64.000000"), std::string::npos);
    // These must be set before the atlas is made, because the page picks up its texture, and here
    // also its size, while the text is being read.
    textures.defaultWidth = 128;
    textures.defaultHeight = 64;
    std::string error;
    auto atlas = Atlas::createFromText(text, "", &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages().size(), 1u);
    const AtlasPage& page = *atlas->pages()[0];
    EXPECT_EQ(page.name, "clothes/hat03_hat.png");
    EXPECT_EQ(page.path, "clothes/hat03_hat.png");  // empty folder: the name itself
    EXPECT_EQ(page.format, AtlasFormat::RGBA8888);
    EXPECT_EQ(page.minFilter, AtlasFilter::Linear);
    EXPECT_EQ(page.uWrap, AtlasWrap::ClampToEdge);
    // No size line: the page takes the texture's size.
    EXPECT_EQ(page.width, 128);
    EXPECT_EQ(page.height, 64);
    ASSERT_EQ(textures.loads, std::vector<std::string>{"clothes/hat03_hat.png"});

    const AtlasRegion* r = atlas->findRegion("ykattachment");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width, 128);
    EXPECT_EQ(r->height, 64);
    EXPECT_EQ(r->originalWidth, 128);
    EXPECT_EQ(r->originalHeight, 64);
    EXPECT_EQ(r->index, -1);
    EXPECT_FALSE(r->rotate);
    EXPECT_FLOAT_EQ(r->u, 0);
    EXPECT_FLOAT_EQ(r->v, 0);
    // The region covers the whole page: (0 + 128) / 128 = 1 across and (0 + 64) / 64 = 1 down. A
    // page size left at zero would spoil both quotients.
    EXPECT_FLOAT_EQ(r->u2, 1);
    EXPECT_FLOAT_EQ(r->v2, 1);
}

TEST_F(AtlasTest, FlippedPictureTurnsTheQuadUpsideDown) {
    textures.defaultWidth = 40;
    textures.defaultHeight = 20;
    auto plain = Atlas::createFromText(slotPictureAtlas("p.png", 40, 20, false), "");
    auto flipped = Atlas::createFromText(slotPictureAtlas("p.png", 40, 20, true), "");
    ASSERT_TRUE(plain && flipped);
    const AtlasRegion* fr = flipped->findRegion("ykattachment");
    EXPECT_EQ(fr->originalHeight, -20);
    EXPECT_EQ(fr->offsetY, -20);

    // A region attachment placed like a 40 x 20 template at (5, 7).
    auto place = [](const AtlasRegion& region) {
        // The region and the placement have to be set before updateOffset, which works the corners
        // out from them. The eight floats are copied into a vector because the attachment ends
        // with the lambda.
        RegionAttachment a("ykattachment");
        a.setRegion(region);
        a.x = 5;
        a.y = 7;
        a.width = 40;
        a.height = 20;
        a.updateOffset();
        return std::vector<float>(a.offsets(), a.offsets() + 8);
    };
    std::vector<float> up = place(*plain->findRegion("ykattachment"));
    std::vector<float> down = place(*fr);
    // Corners bottom-left, top-left, top-right, bottom-right: same x, y mirrored
    // about the template's centre line y = 7.
    std::vector<float> expectUp{-15, -3, -15, 17, 25, 17, 25, -3};
    // The upright quad spans x from 5 - 20 to 5 + 20 and y from 7 - 10 to 7 + 10. For the flipped
    // one the y scale is 20 / -20 = -1, so the bottom edge lands at 7 - 10 + (-20)(-1) = 17 and
    // the top edge at 17 + 20(-1) = -3.
    std::vector<float> expectDown{-15, 17, -15, -3, 25, -3, 25, 17};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(up[i], expectUp[i]) << i;
        EXPECT_FLOAT_EQ(down[i], expectDown[i]) << i;
    }
}

TEST_F(AtlasTest, PagesAndRegionsWithAllTheirLines) {
    // The first page ends its lines with LF and the second with CRLF, and the blank line between
    // them is what ends a page. Inside a page a line without a colon starts a region. Region b
    // carries a key the reader does not know, which must not stop it, and c leaves out rotate,
    // orig, offset and index.
    const char* text =
        "one.png\n"
        "size: 64,32\n"
        "format: RGBA4444\n"
        "filter: Nearest,MipMapLinearLinear\n"
        "repeat: xy\n"
        "a\n"
        "  rotate: true\n"
        "  xy: 2, 4\n"
        "  size: 10, 20\n"
        "  orig: 12, 24\n"
        "  offset: 1, 2\n"
        "  index: 3\n"
        "b\n"
        "  rotate: false\n"
        "  xy: 30, 0\n"
        "  size: 8, 8\n"
        "  split: 1, 2, 3, 4\n"
        "  unknownkey: 9\n"
        "\n"
        "two.png\r\n"
        "format: Alpha\r\n"
        "filter: Linear,Linear\r\n"
        "repeat: x\r\n"
        "c\r\n"
        "  xy: 0, 0\r\n"
        "  size: 4, 4\r\n";
    std::string error;
    auto atlas = Atlas::createFromText(text, "pics/town", &error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages().size(), 2u);
    const AtlasPage& p1 = *atlas->pages()[0];
    const AtlasPage& p2 = *atlas->pages()[1];
    EXPECT_EQ(p1.path, "pics/town/one.png");
    EXPECT_EQ(p1.width, 64);
    EXPECT_EQ(p1.format, AtlasFormat::RGBA4444);
    // The first name on the filter line is for minification, the second for magnification; two
    // different names show that they are not swapped.
    EXPECT_EQ(p1.minFilter, AtlasFilter::Nearest);
    EXPECT_EQ(p1.magFilter, AtlasFilter::MipMapLinearLinear);
    EXPECT_EQ(p1.uWrap, AtlasWrap::Repeat);
    EXPECT_EQ(p1.vWrap, AtlasWrap::Repeat);
    // An exact match also proves that the carriage return was cut off the name; the same holds for
    // the format name below.
    EXPECT_EQ(p2.name, "two.png");
    EXPECT_EQ(p2.formatName, "Alpha");
    EXPECT_EQ(p2.uWrap, AtlasWrap::Repeat);
    // A repeat line naming only x leaves the other direction clamped.
    EXPECT_EQ(p2.vWrap, AtlasWrap::ClampToEdge);
    EXPECT_EQ(p2.width, 256);  // from the texture

    ASSERT_EQ(atlas->regions().size(), 3u);
    const AtlasRegion* a = atlas->findRegion("a");
    // Regions point at the page object held by the atlas, so the addresses are compared, and the
    // pointer is good only while the atlas lives.
    EXPECT_EQ(a->page, &p1);
    EXPECT_TRUE(a->rotate);
    EXPECT_EQ(a->index, 3);
    EXPECT_EQ(a->originalWidth, 12);
    EXPECT_EQ(a->offsetY, 2);
    // Turned: the packed rectangle is 20 wide and 10 high.
    EXPECT_FLOAT_EQ(a->u, 2 / 64.f);
    // The size line still reads 10, 20, so the two sides are exchanged for the texture
    // coordinates: 2 + 20 = 22 across and 4 + 10 = 14 down.
    EXPECT_FLOAT_EQ(a->u2, 22 / 64.f);
    EXPECT_FLOAT_EQ(a->v, 4 / 32.f);
    EXPECT_FLOAT_EQ(a->v2, 14 / 32.f);
    const AtlasRegion* b = atlas->findRegion("b");
    EXPECT_EQ(b->originalWidth, 8);  // orig defaults to the size
    EXPECT_EQ(b->splits, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(atlas->findRegion("c")->page, &p2);
    // An unknown name gives null, which callers have to check for.
    EXPECT_EQ(atlas->findRegion("zzz"), nullptr);
}

TEST_F(AtlasTest, BadTextGivesAnErrorAndNoAtlas) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each row breaks one value and names a piece of the message it must give. Text of blank lines
    // alone counts as having no page. 3e9 is a valid number but lies above the largest 32-bit int,
    // 2147483647, and 1e39 is beyond even the float range. A pair with one half missing, a space
    // inside a number and trailing letters are refused as well.
    const Case cases[] = {
        {"", "no pages"},
        {"\n\n  \n", "no pages"},
        {"p.png\nsize: wide, 3\n", "bad page size"},
        {"p.png\nr\n  xy: 1\n", "bad position"},
        {"p.png\nr\n  size: 1.5.5, 2\n", "bad size"},
        {"p.png\nr\n  rotate: maybe\n", "bad rotate"},
        {"p.png\nr\n  index: x\n", "bad index"},
        // Numbers that are no sizes or do not fit the kept int.
        {"p.png\nr\n  index: 1e39\n", "bad index"},
        {"p.png\nr\n  index: 3e9\n", "bad index"},
        {"p.png\nr\n  split: 1, 2, nan, 4\n", "bad nine-patch value"},
        {"p.png\nr\n  pad: 0, -1e10, 0, 0\n", "bad nine-patch value"},
        {"p.png\nr\n  xy: inf, 0\n", "bad position"},
        {"p.png\nsize: 1e300, 2\n", "bad page size"},
        {"p.png\nr\n  xy: 1,\n", "bad position"},
        {"p.png\nr\n  xy: - 1, 2\n", "bad position"},
        {"p.png\nr\n  xy: 12 3, 4\n", "bad position"},
        {"p.png\nr\n  size: 10x, 2\n", "bad size"},
        {"p.png\nr\n  index: 99999999999\n", "bad index"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row keeps the message of an earlier row from satisfying the
        // check.
        std::string error;
        auto atlas = Atlas::createFromText(c.text, "", &error);
        EXPECT_FALSE(atlas) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
    std::string error;
    // A file that cannot be read is reported the same way as bad text: no atlas, and the reason in
    // the error string.
    EXPECT_FALSE(Atlas::createFromFile("/nonexistent/none.atlas", &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

// Numbers read the same whatever their spelling, and lines the same wherever
// their ends and colons fall (indents of 0 to 9 columns, LF or CRLF).
TEST_F(AtlasTest, NumbersAndLinesReadTheSameWhereverTheyFall) {
    struct Case {
        const char* xy;
        float x, y;
    };
    // Surplus numbers are ignored, so "1, 2, 3" reads as 1 and 2. The two long integers do not fit
    // a float exactly; 123456789 becomes 123456792 both in the expected literal and in the value
    // read, so an exact comparison still works.
    const Case numbers[] = {
        {"5, 7", 5, 7},           {"+5, 7", 5, 7},          {"007,1", 7, 1},
        {"-12, -0", -12, -0.0f},  {"2.5, 0.125", 2.5f, 0.125f}, {"1e2, 3", 100, 3},
        {"\t4 ,\t5\t", 4, 5},     {"1, 2, 3", 1, 2},        {"123456789, 1234567890", 123456789.0f, 1234567890.0f},
        {"128.000000, -64.000000", 128, -64},
    };
    for (const Case& c : numbers) {
        // Ten spellings, ten indents and two line ends make 200 texts. Every line gets the indent,
        // so one more column moves the xy value by four characters and the line ends and colons
        // fall at ever different places in the text.
        for (int indent = 0; indent < 10; ++indent) {
            for (const char* eol : {"\n", "\r\n"}) {
                const std::string pad(static_cast<size_t>(indent), ' ');
                // Page and region names are indented too, so the reader has to tell lines apart by
                // their colons and not by their indent. The last line has no line end, which
                // checks that a value may stop at the end of the text.
                const std::string text = pad + "p.png" + eol + pad + "size: 64, 32" + eol + pad + "r" + eol + pad +
                                         "xy: " + c.xy + eol + pad + "size: 3, 4" + eol + pad + "index: 2";
                std::string error;
                auto atlas = Atlas::createFromText(text, "", &error);
                ASSERT_TRUE(atlas) << c.xy << " " << indent << ": " << error;
                const AtlasRegion* r = atlas->findRegion("r");
                ASSERT_TRUE(r) << c.xy << " " << indent;
                EXPECT_EQ(r->x, c.x) << c.xy << " " << indent;
                EXPECT_EQ(r->y, c.y) << c.xy << " " << indent;
                // Zero and minus zero compare equal, so only the sign bit shows that "-0" kept its
                // sign.
                EXPECT_EQ(std::signbit(r->y), std::signbit(c.y)) << c.xy;
                EXPECT_EQ(r->width, 3);
                EXPECT_EQ(r->height, 4);
                EXPECT_EQ(r->index, 2);
                EXPECT_EQ(atlas->pages()[0]->width, 64);
            }
        }
    }
}

TEST_F(AtlasTest, DisposingReleasesEveryPageTexture) {
    auto atlas = Atlas::createFromText("a.png\nr\n  size: 1, 1\n\nb.png\ns\n  size: 1, 1\n", "dir");
    ASSERT_TRUE(atlas);
    ASSERT_EQ(textures.loads.size(), 2u);
    // The texture pointers are taken out first because the pages are gone after the reset; the
    // fakes can still be read once their count has dropped to zero.
    auto* ta = static_cast<FakeTexture*>(atlas->pages()[0]->texture);
    auto* tb = static_cast<FakeTexture*>(atlas->pages()[1]->texture);
    atlas.reset();
    ASSERT_EQ(textures.releases.size(), 2u);
    EXPECT_EQ(ta->refs, 0);
    EXPECT_EQ(tb->refs, 0);
}

TEST_F(AtlasTest, PageImageThatFailsToLoadLeavesTheAtlasUsable) {
    textures.failPath = "gone.png";
    auto atlas = Atlas::createFromText("gone.png\nsize: 10, 10\nr\n  xy: 5, 5\n  size: 5, 5\n", "");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->pages()[0]->texture, nullptr);
    // The size line supplies the page size when there is no texture to ask, so u is 5 / 10 = 0.5.
    EXPECT_FLOAT_EQ(atlas->findRegion("r")->u, 0.5f);
    // Disposing has to skip the page without a texture, so no release may be recorded.
    atlas.reset();
    EXPECT_TRUE(textures.releases.empty());
}

TEST_F(AtlasTest, RegisteredPageTextureIsUsedInsteadOfLoading) {
    // A made texture starts with one reference, the test's own, and making it does not count as a
    // load.
    FakeTexture* shared = textures.make("registered", 50, 25);
    EXPECT_TRUE(PageTextures::add("_slotTextureKey_", shared));
    // Add only when the name is free; no reference is taken.
    FakeTexture* other = textures.make("other", 1, 1);
    EXPECT_FALSE(PageTextures::add("_slotTextureKey_", other));
    EXPECT_EQ(PageTextures::get("_slotTextureKey_"), shared);
    EXPECT_EQ(shared->refs, 1);
    EXPECT_EQ(other->refs, 1);

    auto atlas = Atlas::createFromText(slotPictureAtlas("_slotTextureKey_", 50, 25, false), "");
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(textures.loads.empty());
    EXPECT_EQ(atlas->pages()[0]->texture, shared);
    EXPECT_EQ(shared->refs, 2);  // the page's own reference
    // The text has no page size line, so the width comes from the registered texture.
    EXPECT_EQ(atlas->pages()[0]->width, 50);

    // Removing the name releases nothing; the page keeps its reference.
    PageTextures::remove("_slotTextureKey_");
    EXPECT_EQ(PageTextures::get("_slotTextureKey_"), nullptr);
    EXPECT_EQ(shared->refs, 2);
    atlas.reset();
    EXPECT_EQ(shared->refs, 1);

    // With the name gone the next page loads its image.
    auto again = Atlas::createFromText(slotPictureAtlas("_slotTextureKey_", 50, 25, false), "");
    // Exactly one entry, since the first atlas loaded nothing.
    EXPECT_EQ(textures.loads, std::vector<std::string>{"_slotTextureKey_"});
}

TEST_F(AtlasTest, TableClearForgetsAllNamesAndReleasesNothing) {
    FakeTexture* a = textures.make("a", 1, 1);
    FakeTexture* b = textures.make("b", 1, 1);
    PageTextures::add("a", a);
    PageTextures::add("b", b);
    // The table is shared by the whole process, so this count holds only if no earlier test left a
    // name in it.
    EXPECT_EQ(PageTextures::count(), 2u);
    PageTextures::clear();
    EXPECT_EQ(PageTextures::count(), 0u);
    EXPECT_EQ(PageTextures::get("a"), nullptr);
    EXPECT_EQ(a->refs, 1);
    EXPECT_EQ(b->refs, 1);
    EXPECT_TRUE(textures.releases.empty());
}

TEST_F(AtlasTest, WorkersReadAtlasesWhileTheMainThreadRegistersTextures) {
    // Workers make atlases whose page may or may not be registered at that
    // moment; the main thread adds and removes the name meanwhile.
    FakeTexture* shared = textures.make("shared", 8, 8);
    const std::string text = "page.png\nsize: 8, 8\nr\n  size: 8, 8\n";
    std::vector<std::thread> workers;
    // All four counters exist before the threads start, and each worker writes only its own one,
    // so they need no lock.
    std::vector<int> made(4, 0);
    for (int w = 0; w < 4; ++w) {
        // The worker number is captured by value because the loop goes on changing it; the rest is
        // captured by reference and must outlive the threads, which the joins below ensure.
        workers.emplace_back([&, w] {
            for (int i = 0; i < 200; ++i) {
                // The atlas ends with each round and gives its page's reference back, whether the
                // texture was registered or loaded. How often each happens depends on timing, so
                // the checks hold for both.
                auto atlas = Atlas::createFromText(text, "");
                if (atlas && atlas->findRegion("r")) made[w]++;
            }
        });
    }
    for (int i = 0; i < 500; ++i) {
        PageTextures::add("page.png", shared);
        PageTextures::remove("page.png");
    }
    // The counters and the reference count may be read only after all workers have finished.
    for (auto& t : workers) t.join();
    for (int m : made) EXPECT_EQ(m, 200);
    // Every reference a page took of the registered texture was given back.
    EXPECT_EQ(shared->refs, 1);
}

TEST_F(AtlasTest, RealAtlasesRead) {
    ZELLY_REQUIRE_REALDATA();
    struct Case {
        const char* file;
        const char* page;
        size_t regions;
        size_t rotated;
        float width, height;
    };
    const Case cases[] = {
        {"skeleton-2x/Gauge.atlas", "Gauge.png", 3, 0, 1024, 64},
        {"skeleton-2x/Raggedy Spineboy.atlas", "Raggedy Spineboy.png", 4, 1, 256, 256},
        {"skeleton-3x/powerup.atlas", "powerup.png", 3, 0, 512, 256},
        {"skeleton-3x/goblins.atlas", "goblins.png", 41, 16, 1024, 128},
    };
    // The recorded loads pile up over the rows, one page each, so the entry at index 1 checked
    // after the loop belongs to the second row.
    for (const Case& c : cases) {
        std::string error;
        auto atlas = Atlas::createFromFile(skeltest::realdata(c.file), &error);
        ASSERT_TRUE(atlas) << c.file << ": " << error;
        ASSERT_EQ(atlas->pages().size(), 1u) << c.file;
        EXPECT_EQ(atlas->pages()[0]->name, c.page);
        EXPECT_EQ(atlas->pages()[0]->width, c.width);
        EXPECT_EQ(atlas->pages()[0]->height, c.height);
        EXPECT_EQ(atlas->regions().size(), c.regions) << c.file;
        size_t rotated = 0;
        // The flag adds as 0 or 1, which makes the sum the number of turned regions.
        for (auto& r : atlas->regions()) rotated += r->rotate;
        EXPECT_EQ(rotated, c.rotated) << c.file;
    }
    // The page image is looked for beside the atlas, name with its space.
    EXPECT_EQ(textures.loads[1], skeltest::realdata("skeleton-2x/Raggedy Spineboy.png"));

    auto goblins = Atlas::createFromFile(skeltest::realdata("skeleton-3x/goblins.atlas"));
    const AtlasRegion* dagger = goblins->findRegion("dagger");  // turned, xy 372,100, size 26,108
    ASSERT_TRUE(dagger);
    EXPECT_FLOAT_EQ(dagger->u, 372 / 1024.f);
    EXPECT_FLOAT_EQ(dagger->v, 100 / 128.f);
    // Being turned, the region takes its height of 108 along u and its width of 26 along v, ending
    // at 480 of 1024 and 126 of 128.
    EXPECT_FLOAT_EQ(dagger->u2, (372 + 108) / 1024.f);
    EXPECT_FLOAT_EQ(dagger->v2, (100 + 26) / 128.f);
}
