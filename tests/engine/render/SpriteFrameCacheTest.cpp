// The sprite-frame cache: packer plists of formats 0 to 3, aliases, textures,
// removal, and real packer files.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/NodesTestSupport.h"
#include "engine/base/Log.h"
#include "engine/render/RenderCaches.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "support/TestFiles.h"

using namespace eng;

namespace {

// Both arguments are pasted in as XML, unescaped: frames is the inside of the "frames" dict, while
// metadata brings its own key and may be empty, which leaves a plist with frames only.
std::string plistWith(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>frames</key><dict>" + frames + "</dict>\n" + metadata + "</dict></plist>\n";
}

// With no texture given, the textureFileName key is left out altogether and not written empty, so
// the cache has to find the picture some other way.
std::string metadata(int format, const std::string& texture = "") {
    std::string m = "<key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) + "</integer>";
    if (!texture.empty()) m += "<key>textureFileName</key><string>" + texture + "</string>";
    return m + "</dict>";
}

class SpriteFrameCacheTest : public nodes::NodesTest {
protected:
    SpriteFrameCache* cache() { return SpriteFrameCache::getInstance(); }
    // Writes a 64 x 32 picture and returns the path to load it by. No two pixels share a colour,
    // and the largest values, 63 * 4 = 252 and 31 * 8 = 248, still fit in a byte.
    std::string atlas(const std::string& name = "atlas.png") {
        return writePng(name, 64, 32, [](int x, int y) { return Color4B(uint8_t(x * 4), uint8_t(y * 8), 0, 255); });
    }
};

// One frame entry as the packer writes it, given as the inside of its dict, followed by the values
// that the cache should read from it.
struct FormatCase {
    const char* what;
    int format;  // -1: no metadata at all
    const char* frame;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
};

// Writes a small plist for each case, loads it and compares the single frame in it with the table.
// The formats name their keys differently, but the resulting SpriteFrame has to mean the same.
TEST_F(SpriteFrameCacheTest, ReadsEveryPackerFormat) {
    atlas();
    const FormatCase cases[] = {
        {"format 0 without metadata", -1,
         "<key>x</key><integer>3</integer><key>y</key><integer>4</integer><key>width</key><integer>10</integer>"
         "<key>height</key><integer>12</integer><key>offsetX</key><real>1.5</real><key>offsetY</key><real>-2</real>"
         "<key>originalWidth</key><integer>14</integer><key>originalHeight</key><integer>-16</integer>",
         {3, 4, 10, 12}, false, {1.5f, -2}, {14, 16}},
        {"format 0 without original size", 0,
         "<key>x</key><integer>1</integer><key>y</key><integer>2</integer><key>width</key><integer>5</integer>"
         "<key>height</key><integer>6</integer>",
         {1, 2, 5, 6}, false, {0, 0}, {5, 6}},
        {"format 1", 1,
         "<key>frame</key><string>{{8,9},{20,10}}</string><key>offset</key><string>{-1,2}</string>"
         "<key>sourceColorRect</key><string>{{1,0},{20,10}}</string><key>sourceSize</key><string>{24,16}</string>",
         {8, 9, 20, 10}, false, {-1, 2}, {24, 16}},
        {"format 2 offset from the source colour rect", 2,
         "<key>frame</key><string>{{0,0},{51,109}}</string>"
         "<key>sourceColorRect</key><string>{{17,7},{51,109}}</string><key>sourceSize</key><string>{85,121}</string>",
         {0, 0, 51, 109}, false, {0, -1}, {85, 121}},
        {"format 1 ignores a rotated key", 1,
         "<key>frame</key><string>{{0,0},{4,4}}</string><key>rotated</key><true/>",
         {0, 0, 4, 4}, false, {0, 0}, {4, 4}},
        {"format 2 rotated, with spaces", 2,
         "<key>frame</key><string>{ {30, 2}, {12, 20} }</string><key>offset</key><string>{0, -1}</string>"
         "<key>rotated</key><true/><key>sourceSize</key><string>{ 12, 22 }</string>",
         {30, 2, 12, 20}, true, {0, -1}, {12, 22}},
        {"format 3", 3,
         "<key>spriteSize</key><string>{9, 7}</string><key>textureRect</key><string>{{40, 20}, {9, 7}}</string>"
         "<key>spriteOffset</key><string>{0.5, 0}</string><key>textureRotated</key><true/>"
         "<key>spriteSourceSize</key><string>{11, 9}</string><key>aliases</key><array/>",
         {40, 20, 9, 7}, true, {0.5f, 0}, {11, 9}},
    };
    // Gives each case a plist name of its own, so that no case can be answered from a file loaded
    // before.
    int n = 0;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "f" + std::to_string(n++) + ".plist";
        std::string frames = "<key>pic.png</key><dict>" + std::string(c.frame) + "</dict>";
        writeText(name, plistWith(frames, c.format < 0 ? "" : metadata(c.format, "atlas.png")));
        // Each case calls its frame pic.png and the first registration of a name wins, so without
        // this the later cases would be handed the first case's frame.
        cache()->removeSpriteFrames();
        // Without metadata the texture is named by the caller.
        ASSERT_TRUE(c.format < 0 ? cache()->addSpriteFramesWithFile(name, std::string("atlas.png"))
                                 : cache()->addSpriteFramesWithFile(name));
        EXPECT_TRUE(cache()->isSpriteFramesWithFileLoaded(name));
        SpriteFrame* f = cache()->getSpriteFrameByName("pic.png");
        ASSERT_NE(f, nullptr);
        // The rectangle is passed on as the file has it, also for a rotated frame: {30, 2}, {12,
        // 20} stays 12 wide and 20 high, and turning it is left to whoever draws it.
        EXPECT_EQ(f->getRect(), c.rect);
        // Format 1 has no rotation, so its case carries a rotated key that must have no effect.
        EXPECT_EQ(f->isRotated(), c.rotated);
        // Where format 2 gives no offset it follows from the source rectangle. For {17,7},{51,109}
        // in 85 x 121 the middle is at 17 + 25.5 = 42.5 and 7 + 54.5 = 61.5, against 42.5 and 60.5
        // for the whole picture. That is one row further down, and with y pointing up the offset
        // is (0, -1).
        EXPECT_EQ(f->getOffset(), c.offset);
        // Format 0 files may hold negative sizes, so -16 has to come out as 16. Where the original
        // size is missing, the frame's own size stands in, as in the 5 x 6 case.
        EXPECT_EQ(f->getOriginalSize(), c.original);
        ASSERT_NE(f->getTexture(), nullptr);
        // 64 is the width of the atlas, which shows that the frame found this picture.
        EXPECT_EQ(f->getTexture()->getPixelsWide(), 64);
    }
}

TEST_F(SpriteFrameCacheTest, TextureComesFromMetadataOrThePlistName) {
    // Metadata names a texture relative to the plist's folder.
    writePng("sheets/pics.png", 8, 8, [](int, int) { return nodes::kRed; });
    writeText("sheets/a.plist",
              plistWith("<key>a</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>",
                        metadata(2, "pics.png")));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("sheets/a.plist"));
    Texture2D* t = cache()->getSpriteFrameByName("a")->getTexture();
    ASSERT_NE(t, nullptr);
    // The folder of the plist is put before the name, so pics.png in sheets/a.plist is cached
    // under sheets/pics.png.
    EXPECT_EQ(t, TextureCache::getInstance()->getTextureForKey("sheets/pics.png"));
    // Without a texture name: the plist's own name with ".png".
    writePng("sheets/b.png", 4, 4, [](int, int) { return nodes::kGreen; });
    // The metadata has a format but no picture name, so sheets/b.plist must lead to sheets/b.png.
    writeText("sheets/b.plist", plistWith("<key>b</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>",
                                          metadata(2)));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("sheets/b.plist"));
    ASSERT_NE(cache()->getSpriteFrameByName("b")->getTexture(), nullptr);
    // The pictures in this test are 8, 4 and 2 pixels wide, so the width tells which one was
    // loaded.
    EXPECT_EQ(cache()->getSpriteFrameByName("b")->getTexture()->getPixelsWide(), 4);
    // A texture given by the caller wins over the metadata.
    writePng("other.png", 2, 2, [](int, int) { return nodes::kBlue; });
    // The metadata names a picture that is not written anywhere, so the frame can only get its
    // texture from the caller's argument.
    writeText("c.plist", plistWith("<key>c</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>",
                                   metadata(2, "nothere.png")));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("c.plist", std::string("other.png")));
    EXPECT_EQ(cache()->getSpriteFrameByName("c")->getTexture()->getPixelsWide(), 2);
}

TEST_F(SpriteFrameCacheTest, MissingTextureKeepsTheNameAndLoadsLater) {
    // late.png does not exist yet when the plist is loaded.
    writeText("late.plist", plistWith("<key>late</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>",
                                      metadata(2, "late.png")));
    LogCapture log;
    // A missing picture is reported in the log but does not make the load fail: the frames are
    // registered with their rectangle and the picture's name.
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("late.plist"));
    EXPECT_TRUE(log.contains("late.png"));
    SpriteFrame* f = cache()->getSpriteFrameByName("late");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->peekTexture(), nullptr);
    // A sprite cannot be made from a frame that has no picture. The caller gets null, not an empty
    // sprite.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("late"), nullptr);
    // Once the picture exists a frame made from its name finds it.
    writePng("late.png", 4, 4, [](int, int) { return nodes::kRed; });
    // This frame is given only a file name and a rectangle, so getTexture() has to load the
    // picture by that name.
    SpriteFrame* again = SpriteFrame::create(f->getTextureFilename(), f->getRect());
    ASSERT_NE(again->getTexture(), nullptr);
}

TEST_F(SpriteFrameCacheTest, AliasesNameTheSameFrame) {
    atlas();
    // The alias first belongs to one.png alone, while uno is claimed by both frames.
    std::string frames =
        "<key>one.png</key><dict><key>spriteSize</key><string>{4,4}</string>"
        "<key>textureRect</key><string>{{0,0},{4,4}}</string>"
        "<key>aliases</key><array><string>first</string><string>uno</string></array></dict>"
        "<key>two.png</key><dict><key>spriteSize</key><string>{4,4}</string>"
        "<key>textureRect</key><string>{{4,0},{4,4}}</string>"
        "<key>aliases</key><array><string>uno</string></array></dict>";
    writeText("al.plist", plistWith(frames, metadata(3, "atlas.png")));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("al.plist"));
    SpriteFrame* one = cache()->getSpriteFrameByName("one.png");
    ASSERT_NE(one, nullptr);
    // The same object and not a copy: an alias is a second name for one frame.
    EXPECT_EQ(cache()->getSpriteFrameByName("first"), one);
    // An alias claimed twice keeps a single owner.
    SpriteFrame* uno = cache()->getSpriteFrameByName("uno");
    ASSERT_NE(uno, nullptr);
    // Either owner is accepted, because which entry is registered first is not part of what the
    // cache promises here.
    EXPECT_TRUE(uno == one || uno == cache()->getSpriteFrameByName("two.png"));
    // Removing by alias removes the frame and all its aliases.
    cache()->removeSpriteFrameByName("first");
    // The name given was the alias, yet the frame's real name must be gone too. Otherwise the
    // frame could still be reached after its removal.
    EXPECT_EQ(cache()->getSpriteFrameByName("one.png"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("first"), nullptr);
    // The file counts as not loaded any more: adding it again restores the frame.
    EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded("al.plist"));
    // The file lost a frame and so no longer counts as loaded. If it still did, this call could
    // take it as done and the frame would stay missing.
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("al.plist"));
    EXPECT_NE(cache()->getSpriteFrameByName("first"), nullptr);
}

TEST_F(SpriteFrameCacheTest, FirstRegistrationOfANameWins) {
    atlas();
    // Both files define the name same, here as 2 x 2 at (1, 1) and in y.plist as 3 x 3 at (5, 5),
    // so the rectangle shows whose frame was kept.
    writeText("x.plist", plistWith("<key>same</key><dict><key>frame</key><string>{{1,1},{2,2}}</string></dict>",
                                   metadata(2, "atlas.png")));
    writeText("y.plist", plistWith("<key>same</key><dict><key>frame</key><string>{{5,5},{3,3}}</string></dict>"
                                   "<key>own</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>",
                                   metadata(2, "atlas.png")));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("x.plist"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("y.plist"));
    EXPECT_EQ(cache()->getSpriteFrameByName("same")->getRect(), Rect(1, 1, 2, 2));
    // Removing y's frames leaves the name that x registered.
    cache()->removeSpriteFramesFromFile("y.plist");
    // The name own came from y.plist alone, so it goes with that file.
    EXPECT_EQ(cache()->getSpriteFrameByName("own"), nullptr);
    ASSERT_NE(cache()->getSpriteFrameByName("same"), nullptr);
    cache()->removeSpriteFramesFromFile("x.plist");
    EXPECT_EQ(cache()->getSpriteFrameByName("same"), nullptr);
    // A count of nothing shows that the refused duplicate did not linger anywhere after both files
    // were removed.
    EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
}

// Three frames from two textures: kept and dropped use the atlas, loose uses other.png and comes
// from no plist. The first half removes by use, the second by texture.
TEST_F(SpriteFrameCacheTest, RemovesUnusedFramesAndFramesOfATexture) {
    atlas();
    writePng("other.png", 2, 2, [](int, int) { return nodes::kRed; });
    writeText("u.plist", plistWith("<key>kept</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>"
                                   "<key>dropped</key><dict><key>frame</key><string>{{2,0},{2,2}}</string></dict>",
                                   metadata(2, "atlas.png")));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("u.plist"));
    Texture2D* other = TextureCache::getInstance()->addImage("other.png");
    cache()->addSpriteFrame(SpriteFrame::createWithTexture(other, Rect(0, 0, 1, 1)), "loose");
    SpriteFrame* kept = cache()->getSpriteFrameByName("kept");
    // Stands for a user outside the cache. This one reference is what sets kept apart from
    // dropped.
    kept->retain();
    // The pool must be emptied before the purge: as long as it holds the references from creation,
    // the frames look used and none would be removed.
    AutoreleasePool::current()->clear();  // the frames' creation references go
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->getSpriteFrameByName("kept"), kept);
    EXPECT_EQ(cache()->getSpriteFrameByName("dropped"), nullptr);
    EXPECT_EQ(cache()->getSpriteFrameByName("loose"), nullptr);
    // Kept now has the cache as its only holder, which is enough for it to be found at the end of
    // the test.
    kept->release();
    // The frame added under this name earlier was purged, so the name is free again.
    cache()->addSpriteFrame(SpriteFrame::createWithTexture(other, Rect(0, 0, 1, 1)), "loose");
    // Removal goes by the texture a frame uses and not by the file it came from, so kept, which
    // lies on the atlas, must survive.
    cache()->removeSpriteFramesFromTexture(other);
    EXPECT_EQ(cache()->getSpriteFrameByName("loose"), nullptr);
    EXPECT_NE(cache()->getSpriteFrameByName("kept"), nullptr);
}

TEST_F(SpriteFrameCacheTest, FramesFromTextInMemory) {
    Texture2D* t = TextureCache::getInstance()->addImage(atlas());
    // Text in memory has no file name to derive a picture from and the metadata names none, so the
    // texture has to be passed in with it.
    std::string text = plistWith("<key>m</key><dict><key>frame</key><string>{{1,2},{3,4}}</string></dict>",
                                 metadata(2));
    ASSERT_TRUE(cache()->addSpriteFramesWithFileContent(text, t));
    EXPECT_EQ(cache()->getSpriteFrameByName("m")->getTexture(), t);
    // The same text serves as the list of what to remove: the frame names are read from it again.
    cache()->removeSpriteFramesFromFileContent(text);
    EXPECT_EQ(cache()->getSpriteFrameByName("m"), nullptr);
}

TEST_F(SpriteFrameCacheTest, BadFilesAreRefusedWithALogLine) {
    atlas();
    // Each text is refused as a whole, and the log must contain the given words. The two extreme
    // format numbers are expected at the ends of the int range: the long run of 3s as 2147483647
    // and -1e300 as -2147483648. Converting such a double to int directly is undefined in C++, so
    // the value has to be limited first.
    struct Case {
        const char* what;
        const char* text;  // null: no file at all
        const char* logged;
    } cases[] = {
        {"missing file", nullptr, "not found"},
        {"not xml", "this is { not a plist", "no \"frames\" dict"},
        {"no frames dict", "<plist><dict><key>metadata</key><dict/></dict></plist>", "no \"frames\" dict"},
        {"frames is an array", "<plist><dict><key>frames</key><array/></dict></plist>", "no \"frames\" dict"},
        {"unknown format",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>7</integer>"
         "</dict></dict></plist>",
         "format 7"},
        {"format past the int range",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
         "<integer>333333333333333333333333333333333333333333333333333333333333333333333333333333333333</integer>"
         "</dict></dict></plist>",
         "format 2147483647"},
        {"format below the int range",
         "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key><real>-1e300</real>"
         "</dict></dict></plist>",
         "format -2147483648"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "bad" + std::to_string(n++) + ".plist";
        // The first case has no text and writes nothing, so its name leads to a file that does not
        // exist.
        if (c.text) writeText(name, c.text);
        // A new capture for each case, so that a line logged for one case cannot satisfy the next.
        // Three of them expect the same words.
        LogCapture log;
        EXPECT_FALSE(cache()->addSpriteFramesWithFile(name));
        EXPECT_TRUE(log.contains(c.logged));
        // A refused file must not be remembered as loaded, or a corrected one under the same name
        // could not be added later.
        EXPECT_FALSE(cache()->isSpriteFramesWithFileLoaded(name));
    }
    // A broken frame entry is skipped; the good ones stay.
    writeText("mixed.plist",
              plistWith("<key>good</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>"
                        "<key>nofr</key><dict><key>offset</key><string>{0,0}</string></dict>"
                        "<key>short</key><dict><key>frame</key><string>{{0,0},{2}}</string></dict>"
                        "<key>neg</key><dict><key>frame</key><string>{{0,0},{-2,2}}</string></dict>"
                        "<key>text</key><string>not a dict</string>",
                        metadata(2, "atlas.png")));
    LogCapture log;
    // One bad entry does not spoil the file, so the load still succeeds. The four bad ones are an
    // entry without a frame, a size with one number, a width of -2 and a plain string in place of
    // a dict.
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("mixed.plist"));
    EXPECT_NE(cache()->getSpriteFrameByName("good"), nullptr);
    for (const char* bad : {"nofr", "short", "neg", "text"}) {
        EXPECT_EQ(cache()->getSpriteFrameByName(bad), nullptr) << bad;
        // The log has to give the entry's own name, so that whoever made the sheet can find it.
        EXPECT_TRUE(log.contains(bad)) << bad;
    }
}

TEST_F(SpriteFrameCacheTest, PacksNumbersFromPackerTexts) {
    Rect r;
    Vec2 v;
    Size s;
    EXPECT_TRUE(spriteframes::parseRect("{{1,2},{3,4}}", &r));
    EXPECT_EQ(r, Rect(1, 2, 3, 4));
    // Spaces may stand anywhere between the braces and numbers, and the numbers may have a sign, a
    // fraction or an exponent: 3e1 is read as 30.
    EXPECT_TRUE(spriteframes::parseRect("{ { -1.5 , 2 } , { 3e1, 4 } }", &r));
    EXPECT_EQ(r, Rect(-1.5f, 2, 30, 4));
    // The count must be exact. Three numbers, six numbers and an empty text are each refused, and
    // a rectangle takes exactly four.
    EXPECT_FALSE(spriteframes::parseRect("{{1,2},{3}}", &r));
    EXPECT_FALSE(spriteframes::parseRect("{{1,2},{3,4},{5,6}}", &r));
    EXPECT_FALSE(spriteframes::parseRect("", &r));
    EXPECT_TRUE(spriteframes::parseVec2("{0,-1}", &v));
    EXPECT_EQ(v, Vec2(0, -1));
    EXPECT_TRUE(spriteframes::parseSize("{85, 121}", &s));
    EXPECT_EQ(s, Size(85, 121));
    // A size needs both of its numbers; the one that is there is not used for the other.
    EXPECT_FALSE(spriteframes::parseSize("{85}", &s));
}

// --- real packer files -------------------------------------------------------

class RealSpriteFramesTest : public SpriteFrameCacheTest {
protected:
    void SetUp() override {
        SpriteFrameCacheTest::SetUp();
        ZELLY_REQUIRE_REALDATA();
    }
    // Turns a name within the sample data into a path. Each test below also checks that its own
    // file exists and skips itself if it does not.
    static std::string real(const std::string& rel) { return testsupport::realdata(rel); }
};

TEST_F(RealSpriteFramesTest, Format2WithRotatedFrames) {
    std::string file = real("spriteframes-plist/blocks9ss.plist");
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "blocks9ss.plist absent";
    LogCapture log;  // its picture is not part of the sample set
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(file));
    // Counts the frames of this one file, whatever else the cache may hold.
    EXPECT_EQ(cache()->getSpriteFrameNamesFromFile(file).size(), 5u);
    SpriteFrame* plain = cache()->getSpriteFrameByName("blocks9.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getRect(), Rect(67, 55, 96, 96));
    EXPECT_FALSE(plain->isRotated());
    SpriteFrame* rotated = cache()->getSpriteFrameByName("blocks9r.png");
    ASSERT_NE(rotated, nullptr);
    EXPECT_TRUE(rotated->isRotated());
    SpriteFrame* dance = cache()->getSpriteFrameByName("grossini_dance_01.png");
    ASSERT_NE(dance, nullptr);
    // The frame is stored rotated, yet the rectangle keeps the upright size of 51 x 109, as in the
    // format cases above.
    EXPECT_EQ(dance->getRect(), Rect(67, 2, 51, 109));
    EXPECT_TRUE(dance->isRotated());
    EXPECT_EQ(dance->getOffset(), Vec2(0, -1));
    EXPECT_EQ(dance->getOriginalSize(), Size(85, 121));
    // Looks for the name within the path, because the folder before it depends on where the sample
    // data lies.
    EXPECT_NE(dance->getTextureFilename().find("blocks9ss.png"), std::string::npos);
}

TEST_F(RealSpriteFramesTest, Format3WithAliases) {
    std::string file = real("spriteframes-plist/grossini-aliases.plist");
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "grossini-aliases.plist absent";
    LogCapture log;
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(file));
    EXPECT_EQ(cache()->getSpriteFrameNamesFromFile(file).size(), 14u);
    SpriteFrame* f = cache()->getSpriteFrameByName("grossini_dance_01.png");
    ASSERT_NE(f, nullptr);
    // An alias from the file leads to the same object as the full name.
    EXPECT_EQ(cache()->getSpriteFrameByName("dance_01"), f);
    EXPECT_EQ(f->getRect(), Rect(2, 2, 51, 109));
    EXPECT_EQ(f->getOriginalSize(), Size(85, 121));
    SpriteFrame* last = cache()->getSpriteFrameByName("dance_14");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getRect(), Rect(342, 113, 51, 106));
    // Half pixels are normal here. If the original is 121 high like the first frame's, a height of
    // 106 leaves 15 rows to share out, an odd number, so the middle is off by a half: -2.5.
    EXPECT_EQ(last->getOffset(), Vec2(0, -2.5f));
    // No texture name in the metadata: the plist's name with ".png".
    EXPECT_NE(f->getTextureFilename().find("grossini-aliases.png"), std::string::npos);
}

TEST_F(RealSpriteFramesTest, Format0WithNegativeOriginalHeights) {
    std::string file = real("spriteframes-plist/grossini_format0.plist");
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "grossini_format0.plist absent";
    LogCapture log;
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(file));
    EXPECT_EQ(cache()->getSpriteFrameNamesFromFile(file).size(), 14u);
    SpriteFrame* f = cache()->getSpriteFrameByName("grossini_dance_01.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRect(), Rect(347, 1, 51, 109));
    EXPECT_EQ(f->getOffset(), Vec2(0, -1));
    // The file gives the height with a minus sign, and the size must come out positive, the same
    // 85 x 121 that the other formats give for this picture.
    EXPECT_EQ(f->getOriginalSize(), Size(85, 121));
    // The same half pixel offset as frame 14 has in the format 3 file, so the formats agree on its
    // direction too.
    EXPECT_EQ(cache()->getSpriteFrameByName("grossini_dance_14.png")->getOffset(), Vec2(0, -2.5f));
}

// A byte order mark stands before the XML declaration, and the parser has to pass over it to find
// the frames.
TEST_F(RealSpriteFramesTest, EditorSheetWithAByteOrderMark) {
    std::string file = real("layout-json-1x/Cocostudio1_50.plist");
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "Cocostudio1_50.plist absent";
    LogCapture log;
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(file));
    EXPECT_EQ(cache()->getSpriteFrameNamesFromFile(file).size(), 7u);
    // The frame's name is a whole path with a drive letter, slashes and spaces. It is only a key
    // and must be matched as it stands, not shortened or looked up as a file.
    SpriteFrame* button = cache()->getSpriteFrameByName("C:/Program Files (x86)/CocoStudio/EditorDefaultRes/GUI/button.png");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getRect(), Rect(82, 0, 103, 40));
    EXPECT_EQ(button->getOriginalSize(), Size(103, 40));
    EXPECT_NE(button->getTextureFilename().find("Cocostudio1_50.png"), std::string::npos);
    // Removing by file takes them all.
    cache()->removeSpriteFramesFromFile(file);
    // The cache is empty again, so the seven names from this file were the only ones in it.
    EXPECT_EQ(cache()->getSpriteFrameCount(), 0u);
}

} // namespace

namespace {

TEST_F(SpriteFrameCacheTest, PurgingUnusedCachesKeepsWhatIsInUse) {
    writePng("used.png", 4, 4, [](int, int) { return nodes::kRed; });
    writePng("idle.png", 4, 4, [](int, int) { return nodes::kGreen; });
    // The frame idle_f uses idle.png and nothing else does, so the picture is held by a frame that
    // is itself unused.
    writeText("idle.plist", plistWith("<key>idle_f</key><dict><key>frame</key><string>{{0,0},{2,2}}</string></dict>",
                                      metadata(2, "idle.png")));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile("idle.plist"));
    Sprite* s = Sprite::create("used.png");
    ASSERT_NE(s, nullptr);
    // Keeps the sprite, and through it used.png, alive when the pool is emptied next.
    s->retain();
    // Drops the references from creation, which would otherwise make the unused frame and textures
    // look used.
    AutoreleasePool::current()->clear();
    TextureCache* tc = TextureCache::getInstance();
    ASSERT_NE(tc->getTextureForKey("idle.png"), nullptr);
    // One call has to clear both. The frames must go before the textures, since idle_f still holds
    // idle.png and the texture would count as used if it were looked at first.
    purgeUnusedRenderCaches();
    EXPECT_EQ(cache()->getSpriteFrameByName("idle_f"), nullptr);
    EXPECT_EQ(tc->getTextureForKey("idle.png"), nullptr);
    // The cache still has the very texture the sprite draws with, so loading used.png again would
    // not make a second one.
    EXPECT_EQ(tc->getTextureForKey("used.png"), s->getTexture());
    // With the pool already emptied this was the last reference: the sprite is destroyed here and
    // lets go of its texture, so the next purge can remove it.
    s->release();
    purgeUnusedRenderCaches();
    EXPECT_EQ(tc->getTextureForKey("used.png"), nullptr);
}

} // namespace
