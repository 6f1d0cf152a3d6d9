// Labels: TrueType and system fonts through FreeType glyph atlases, bitmap
// fonts from .fnt files; layout (lines, wrapping, box, alignment), colours,
// outline and shadow, and bad input.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/NodesTestSupport.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Label.h"
#include "engine/render/Texture2D.h"

using namespace eng;
using nodes::near;

namespace {

const std::string kFont = Label::DEFAULT_SYSTEM_FONT_FILE;

// The smallest rectangle holding every laid-out letter.
Rect lettersBox(const Label* l) {
    const auto& letters = l->getLetters();
    if (letters.empty()) return Rect::ZERO;
    Rect r = letters.front().rect;
    for (const auto& le : letters) r = r.unionWithRect(le.rect);
    return r;
}

class LabelTest : public nodes::NodesTest {
protected:
    void SetUp() override {
        nodes::NodesTest::SetUp();
        if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // Lit pixels outside the rectangle (x0, y0)-(x1, y1) of the surface.
    int litOutside(int x0, int y0, int x1, int y1) const {
        return litPixels(0, 0, nodes::kWidth, nodes::kHeight) - litPixels(x0, y0, x1, y1);
    }
    // Pixels whose colour is closest to `c` among red, green, blue and is bright.
    int countDominant(int channel) const {
        int n = 0;
        for (const Color4B& p : surface()) {
            int v[3] = {p.r, p.g, p.b};
            if (v[channel] > 60 && v[channel] > 2 * v[(channel + 1) % 3] && v[channel] > 2 * v[(channel + 2) % 3]) ++n;
        }
        return n;
    }
};

TEST_F(LabelTest, TrueTypeTextDrawsInsideItsBox) {
    Label* l = Label::createWithTTF("Hello", kFont, 24);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(l->getString(), "Hello");
    EXPECT_EQ(l->getStringLength(), 5u);
    EXPECT_EQ(l->getStringNumLines(), 1);
    Size s = l->getContentSize();
    EXPECT_GT(s.width, 40);
    EXPECT_LT(s.width, 90);
    EXPECT_FLOAT_EQ(s.height, l->getLineHeight());
    EXPECT_NEAR(l->getLineHeight(), 28, 2);  // DejaVu's line gap at 24 px
    EXPECT_EQ(l->getLetters().size(), 5u);
    // Every letter lies inside the box.
    Rect box = lettersBox(l);
    EXPECT_GE(box.getMinX(), 0);
    EXPECT_LE(box.getMaxX(), s.width + 1);
    EXPECT_GE(box.getMinY(), 0);
    EXPECT_LE(box.getMaxY(), s.height);
    if (!nodes::hasGL()) return;
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(10, 20);
    draw(l);
    int x1 = 10 + int(std::ceil(s.width)), y1 = 20 + int(std::ceil(s.height));
    EXPECT_GT(litPixels(10, 20, x1, y1), 100);
    EXPECT_EQ(litOutside(10, 20, x1 + 1, y1), 0);
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
}

TEST_F(LabelTest, SystemFontNamesMapToTheSystemFile) {
    struct Case {
        const char* name;
    } cases[] = {{"Arial"}, {"Helvetica"}, {""}, {"Marker Felt"}, {"fonts/none.ttf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Label* l = Label::createWithSystemFont("Hi", c.name, 20);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getLabelType(), Label::LabelType::STRING_TEXTURE);
        EXPECT_EQ(l->getSystemFontName(), c.name);
        EXPECT_FLOAT_EQ(l->getSystemFontSize(), 20);
        EXPECT_TRUE(l->getTTFConfig().fontFilePath.empty());
        ASSERT_NE(l->getFontAtlas(), nullptr);
        EXPECT_EQ(l->getFontAtlas()->getFontPath(), kFont);
        EXPECT_EQ(l->getLetters().size(), 2u);
    }
    // A name that is an existing font file is used as that file.
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (std::filesystem::exists(bold)) {
        Label* l = Label::createWithSystemFont("Hi", bold, 20);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getFontAtlas()->getFontPath(), bold);
    }
    // An empty label uses the system font at 12.
    Label* empty = Label::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_FLOAT_EQ(empty->getSystemFontSize(), 12);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    empty->setString("x");
    EXPECT_GT(empty->getContentSize().width, 0);
}

TEST_F(LabelTest, FontKindSwitchesWithTheSetters) {
    Label* l = Label::createWithTTF("Go", kFont, 18);
    ASSERT_NE(l, nullptr);
    // Changing the size through the TrueType configuration keeps it TrueType.
    TTFConfig cfg = l->getTTFConfig();
    EXPECT_EQ(cfg.fontFilePath, kFont);
    cfg.fontSize = 30;
    ASSERT_TRUE(l->setTTFConfig(cfg));
    EXPECT_EQ(l->getLabelType(), Label::LabelType::TTF);
    EXPECT_FLOAT_EQ(l->getFontAtlas()->getFontSize(), 30);
    float big = l->getContentSize().height;
    // The system-font size makes it a system-font label.
    l->setSystemFontSize(10);
    EXPECT_EQ(l->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_TRUE(l->getTTFConfig().fontFilePath.empty());
    EXPECT_LT(l->getContentSize().height, big);
    EXPECT_EQ(l->getString(), "Go");
    // A configuration without a font file is the system font at its size.
    TTFConfig none = l->getTTFConfig();
    none.fontSize = 24;
    ASSERT_TRUE(l->setTTFConfig(none));
    EXPECT_EQ(l->getLabelType(), Label::LabelType::STRING_TEXTURE);
    EXPECT_FLOAT_EQ(l->getSystemFontSize(), 24);
    EXPECT_FLOAT_EQ(l->getFontAtlas()->getFontSize(), 24);
}

TEST_F(LabelTest, LinesAndTheirCountSetTheHeight) {
    Label* l = Label::createWithTTF("", kFont, 20);
    ASSERT_NE(l, nullptr);
    float lh = l->getLineHeight();
    struct Case {
        const char* text;
        int lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\nb", 2}, {"a\n\nb", 3}, {"a\n", 2}, {"\n", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        l->setString(c.text);
        EXPECT_EQ(l->getStringNumLines(), c.lines);
        EXPECT_FLOAT_EQ(l->getContentSize().height, lh * float(c.lines));
    }
    // Each line's letters sit one line height below the previous line's.
    l->setString("A\nA");
    ASSERT_EQ(l->getLetters().size(), 2u);
    EXPECT_FLOAT_EQ(l->getLetters()[0].rect.origin.y - l->getLetters()[1].rect.origin.y, lh);
    EXPECT_EQ(l->getLetters()[1].line, 1);
    // A fixed line height replaces the font's.
    l->setLineHeight(40);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 80);
}

TEST_F(LabelTest, AlignmentPlacesTextInTheBox) {
    const float W = 140, H = 80;
    Label* probe = Label::createWithTTF("Hi", kFont, 20);
    ASSERT_NE(probe, nullptr);
    const float textW = probe->getContentSize().width, lh = probe->getLineHeight();
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float lineLeft;  // where the line's box starts
        float lineTop;   // where the line's top lies
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0, H},
        {TextHAlignment::CENTER, TextVAlignment::TOP, std::round((W - textW) / 2), H},
        {TextHAlignment::RIGHT, TextVAlignment::TOP, W - textW, H},
        {TextHAlignment::LEFT, TextVAlignment::CENTER, 0, std::round(H - (H - lh) / 2)},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, W - textW, std::round(lh)},
    };
    const Rect base = lettersBox(probe);  // at left, top = lh
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << int(c.h) << " v " << int(c.v));
        Label* l = Label::createWithTTF("Hi", kFont, 20, Size(W, H), c.h, c.v);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getContentSize(), Size(W, H));
        Rect box = lettersBox(l);
        EXPECT_NEAR(box.getMinX() - base.getMinX(), c.lineLeft, 1.01);
        EXPECT_NEAR(box.getMaxY() - base.getMaxY(), c.lineTop - std::round(lh), 1.01);
    }
    // Changing the alignment later moves the text the same way.
    Label* l = Label::createWithTTF("Hi", kFont, 20, Size(W, H));
    l->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    EXPECT_EQ(l->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(l->getVerticalAlignment(), TextVAlignment::BOTTOM);
    EXPECT_NEAR(lettersBox(l).getMaxY() - base.getMaxY(), 0, 1.01);
}

TEST_F(LabelTest, WrapsAtSpacesWithinTheWidth) {
    Label* probe = Label::createWithTTF("one two", kFont, 20);
    ASSERT_NE(probe, nullptr);
    const float twoWords = probe->getContentSize().width;
    struct Case {
        const char* what;
        std::string text;
        float width;
        bool anywhere;
        int lines;  // 0: only check that every line fits
    } cases[] = {
        {"fits", "one two three", 1000, false, 1},
        {"breaks at the last space that fits", "one two three", twoWords + 2, false, 2},
        {"spaces at the break are dropped", "one      two", twoWords * 0.7f, false, 2},
        {"a word wider than the width is cut", "abcdefghij", 40, false, 0},
        {"breaking anywhere fills lines", "one two three", twoWords + 2, true, 2},
        {"line breaks still count", "one\ntwo", twoWords + 2, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Label* l = Label::createWithTTF(c.text, kFont, 20);
        ASSERT_NE(l, nullptr);
        l->setLineBreakWithoutSpace(c.anywhere);
        l->setMaxLineWidth(c.width);
        if (c.lines > 0) {
            EXPECT_EQ(l->getStringNumLines(), c.lines);
        } else {
            EXPECT_GE(l->getStringNumLines(), 3);
        }
        // No letter passes the width.
        for (const auto& le : l->getLetters()) {
            EXPECT_LE(le.rect.getMaxX(), c.width + 2) << char(le.ch);
        }
    }
    // The second line of a wrapped text starts at the left edge.
    Label* l = Label::createWithTTF("one two three", kFont, 20);
    l->setMaxLineWidth(twoWords + 2);
    const auto& letters = l->getLetters();
    auto first = std::find_if(letters.begin(), letters.end(), [](const Label::Letter& le) { return le.line == 1; });
    ASSERT_NE(first, letters.end());
    EXPECT_EQ(first->ch, U't');
    EXPECT_LT(first->rect.getMinX(), 3);
    // A box width wraps too, and the box keeps its width.
    l->setDimensions(twoWords + 2, 0);
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(l->getContentSize().width, twoWords + 2);
}

TEST_F(LabelTest, CjkTextBreaksBetweenCharacters) {
    if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP();
    // DejaVu has no CJK glyphs: the letters are skipped but still break lines.
    Label* l = Label::createWithTTF("ab\xe4\xb8\x80\xe4\xba\x8c" "cd", kFont, 20);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getStringLength(), 6u);
    EXPECT_EQ(l->getLetters().size(), 4u);
}

TEST_F(LabelTest, TextColourNodeColourAndOpacity) {
    REQUIRE_GL();
    Label* l = Label::createWithTTF("HHHH", kFont, 28);
    ASSERT_NE(l, nullptr);
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(5, 5);
    l->setTextColor(Color4B(255, 0, 0, 255));
    draw(l);
    int red = countDominant(0);
    EXPECT_GT(red, 150);
    EXPECT_EQ(countDominant(1), 0);
    // The node colour multiplies the text colour: red times green is black.
    l->setColor(Color3B(0, 255, 0));
    draw(l);
    EXPECT_EQ(litPixels(0, 0, nodes::kWidth, nodes::kHeight), 0);
    l->setColor(Color3B::WHITE);
    l->setOpacity(0);
    draw(l);
    EXPECT_EQ(litPixels(0, 0, nodes::kWidth, nodes::kHeight), 0);
    l->setOpacity(255);
    l->setTextColor(Color4B(0, 0, 255, 255));
    draw(l);
    EXPECT_EQ(countDominant(2), red);
}

TEST_F(LabelTest, OutlineDrawsAroundTheGlyphs) {
    Label* l = Label::createWithTTF("IO", kFont, 28);
    ASSERT_NE(l, nullptr);
    size_t plainBatches = l->getBatchCount();
    l->setTextColor(Color4B(255, 0, 0, 255));
    l->enableOutline(Color4B(0, 0, 255, 255), 2);
    EXPECT_TRUE(l->isOutlineEnabled());
    EXPECT_EQ(l->getOutlineSize(), 2);
    EXPECT_EQ(l->getTTFConfig().outlineSize, 2);
    EXPECT_EQ(l->getBatchCount(), plainBatches + 1);
    if (nodes::hasGL()) {
        l->setAnchorPoint(Vec2::ZERO);
        l->setPosition(10, 10);
        draw(l);
        EXPECT_GT(countDominant(0), 80);   // the glyphs
        EXPECT_GT(countDominant(2), 80);   // their border
        // The border lies around the glyphs: left of the first red pixel of "I" comes blue.
        std::vector<Color4B> px = surface();
        int y = 10 + int(l->getContentSize().height / 2);
        int firstRed = -1, firstBlue = -1;
        for (int x = 0; x < nodes::kWidth; ++x) {
            const Color4B& p = px[size_t(y) * nodes::kWidth + x];
            if (firstBlue < 0 && p.b > 120 && p.r < 60) firstBlue = x;
            if (firstRed < 0 && p.r > 120 && p.b < 60) firstRed = x;
        }
        ASSERT_GE(firstRed, 0);
        ASSERT_GE(firstBlue, 0);
        EXPECT_LT(firstBlue, firstRed);
    }
    l->disableEffect(Label::LabelEffect::OUTLINE);
    EXPECT_FALSE(l->isOutlineEnabled());
    EXPECT_EQ(l->getBatchCount(), plainBatches);
}

TEST_F(LabelTest, ShadowIsTheTextMovedByItsOffset) {
    Label* l = Label::createWithTTF("I", kFont, 28);
    ASSERT_NE(l, nullptr);
    l->enableShadow(Color4B(0, 255, 0, 255), Size(6, -4), 0);
    EXPECT_TRUE(l->isShadowEnabled());
    EXPECT_EQ(l->getShadowOffset(), Size(6, -4));
    EXPECT_EQ(l->getBatchCount(), 2u);
    if (nodes::hasGL()) {
        l->setTextColor(Color4B(255, 0, 0, 255));
        l->setAnchorPoint(Vec2::ZERO);
        l->setPosition(20, 20);
        draw(l);
        int red = countDominant(0), green = countDominant(1);
        EXPECT_GT(red, 40);
        EXPECT_GT(green, 20);  // the part of the shadow the text does not cover
        // The shadow lies right of and below the text.
        Rect glyph = l->getLetters()[0].rect;
        int gx = 20 + int(glyph.getMaxX()) + 3, gy = 20 + int(glyph.getMinY()) - 2;
        EXPECT_TRUE(near(pixel(gx, gy), Color4B(0, 255, 0, 255), 40));
    }
    l->disableEffect();
    EXPECT_EQ(l->getBatchCount(), 1u);
}

TEST_F(LabelTest, GlyphAtlasesAreA8PagesSharedBetweenLabels) {
    Label* a = Label::createWithTTF("abc", kFont, 22);
    Label* b = Label::createWithTTF("cde", kFont, 22);
    Label* c = Label::createWithTTF("abc", kFont, 23);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->getFontAtlas(), b->getFontAtlas());
    EXPECT_NE(a->getFontAtlas(), c->getFontAtlas());
    FontAtlas* atlas = a->getFontAtlas();
    EXPECT_EQ(atlas->getPageCount(), 1u);
    EXPECT_EQ(atlas->getPage(0)->getPixelFormat(), PixelFormat::A8);
    EXPECT_EQ(atlas->getGlyphCount(), 5u);  // a b c d e, each rasterised once
    // Two labels of one atlas draw in one call.
    Node* root = Node::create();
    root->addChild(a);
    root->addChild(b);
    draw(root);
    EXPECT_EQ(renderer.getDrawnBatches(), 1u);
    // Purging drops the cache's atlases; labels keep theirs.
    Label::purgeCachedFonts();
    EXPECT_EQ(FontAtlas::getCachedCount(), 0u);
    EXPECT_EQ(a->getFontAtlas(), atlas);
    a->setString("abcz");
    EXPECT_EQ(a->getLetters().size(), 4u);
}

TEST_F(LabelTest, BigTextFillsMorePagesAndLargerOnes) {
    // 60 different letters at 100 px do not fit one 512 x 512 page.
    std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
    Label* l = Label::createWithTTF(text, kFont, 100);
    ASSERT_NE(l, nullptr);
    FontAtlas* atlas = l->getFontAtlas();
    EXPECT_EQ(atlas->getPageSize(), 512);
    EXPECT_GE(atlas->getPageCount(), 2u);
    EXPECT_EQ(l->getBatchCount(), atlas->getPageCount());
    EXPECT_EQ(l->getLetters().size(), text.size());
    // A huge size gets pages its glyphs fit in.
    Label* huge = Label::createWithTTF("W", kFont, 300);
    ASSERT_NE(huge, nullptr);
    EXPECT_GE(huge->getFontAtlas()->getPageSize(), 1024);
    ASSERT_EQ(huge->getLetters().size(), 1u);
    EXPECT_GT(huge->getLetters()[0].rect.size.width, 200);
}

TEST_F(LabelTest, BadFontsGiveNullOrFalseAndALogLine) {
    LogCapture log;
    EXPECT_EQ(Label::createWithTTF("x", "fonts/missing.ttf", 20), nullptr);
    EXPECT_TRUE(log.contains("fonts/missing.ttf"));
    std::string junk = writeText("junk.ttf", "this is not a font at all");
    EXPECT_EQ(Label::createWithTTF("x", "junk.ttf", 20), nullptr);
    EXPECT_TRUE(log.contains("not a font"));
    EXPECT_EQ(Label::createWithTTF("x", kFont, 0), nullptr);
    EXPECT_EQ(Label::createWithSystemFont("x", "Arial", -3), nullptr);
    // A failed change keeps the label's font.
    Label* l = Label::createWithTTF("keep", kFont, 20);
    ASSERT_NE(l, nullptr);
    Size before = l->getContentSize();
    EXPECT_FALSE(l->setTTFConfig(TTFConfig("fonts/missing.ttf", 40)));
    EXPECT_FALSE(l->setBMFontFilePath("fonts/missing.fnt"));
    EXPECT_EQ(l->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(l->getContentSize(), before);
    // Broken UTF-8 still lays out, with a log line.
    log.clear();
    l->setString("a\xff" "b");
    EXPECT_TRUE(log.contains("UTF-8"));
    EXPECT_EQ(l->getStringLength(), 3u);
    // Without the system font a label draws nothing and says why.
    Label::setSystemFontFile("/nonexistent/font.ttf");
    Label::purgeCachedFonts();
    EXPECT_EQ(Label::createWithSystemFont("x", "Arial", 12), nullptr);
    Label* empty = Label::create();
    ASSERT_NE(empty, nullptr);
    empty->setString("still fine");
    EXPECT_EQ(empty->getLetters().size(), 0u);
    Label::setSystemFontFile(Label::DEFAULT_SYSTEM_FONT_FILE);
}

// --- bitmap fonts ------------------------------------------------------------

class BMFontLabelTest : public nodes::NodesTest {
protected:
    // A page with three glyphs: "A" red 4 x 6 at (0, 0), "B" green 5 x 6 at
    // (8, 0), "C" blue 3 x 3 at (0, 8).
    void writeFont(const std::string& extraLines = "") {
        writePng("fnt/page.png", 16, 16, [](int x, int y) {
            if (x < 4 && y < 6) return nodes::kRed;
            if (x >= 8 && x < 13 && y < 6) return nodes::kGreen;
            if (x < 3 && y >= 8 && y < 11) return nodes::kBlue;
            return nodes::kClear;
        });
        writeText("fnt/test.fnt",
                  "info face=\"Test Face\" size=10 bold=0 italic=0 charset=\"\" padding=0,0,0,0 spacing=1,1\n"
                  "common lineHeight=12 base=9 scaleW=16 scaleH=16 pages=1 packed=0\n"
                  "page id=0 file=\"page.png\"\n"
                  "chars count=3\n"
                  "char id=65 x=0 y=0 width=4 height=6 xoffset=1 yoffset=2 xadvance=6 page=0 chnl=15\n"
                  "char id=66 x=8 y=0 width=5 height=6 xoffset=0 yoffset=2 xadvance=7 page=0 chnl=15\n"
                  "char id=67 x=0 y=8 width=3 height=3 xoffset=0 yoffset=5 xadvance=4 page=0 chnl=15\n"
                  "kernings count=1\n"
                  "kerning first=65 second=66 amount=-2\n" +
                      extraLines);
    }
};

TEST_F(BMFontLabelTest, GlyphsSitWhereTheFileSays) {
    writeFont();
    Label* l = Label::createWithBMFont("fnt/test.fnt", "ABC");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getLabelType(), Label::LabelType::BMFONT);
    EXPECT_EQ(l->getBMFontFilePath(), "fnt/test.fnt");
    ASSERT_EQ(l->getLetters().size(), 3u);
    // Line top at 12: A at pen 0 + 1, top 12 - 2; B at pen 6 - 2 (kerning); C at pen 4 + 7.
    EXPECT_EQ(l->getLetters()[0].rect, Rect(1, 4, 4, 6));
    EXPECT_EQ(l->getLetters()[1].rect, Rect(4, 4, 5, 6));
    EXPECT_EQ(l->getLetters()[2].rect, Rect(11, 4, 3, 3));
    EXPECT_EQ(l->getContentSize(), Size(15, 12));
    EXPECT_FLOAT_EQ(l->getLineHeight(), 12);
    if (!nodes::hasGL()) return;
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(20, 30);
    l->setScale(2);
    draw(l);
    EXPECT_TRUE(near(pixel(20 + 3, 30 + 9), nodes::kRed));     // A's centre (2 x (1.5..5.5, 4..10))
    EXPECT_TRUE(near(pixel(20 + 14, 30 + 13), nodes::kGreen)); // B
    EXPECT_TRUE(near(pixel(20 + 25, 30 + 11), nodes::kBlue));  // C
    // A and B overlap by one unit (kerning): 1 x 6 units counted once.
    EXPECT_EQ(litPixels(0, 0, nodes::kWidth, nodes::kHeight), 4 * (4 * 6 + 5 * 6 + 3 * 3) - 4 * 6);
}

TEST_F(BMFontLabelTest, LinesWrappingAlignmentAndSize) {
    writeFont();
    Label* l = Label::createWithBMFont("fnt/test.fnt", "AB\nC");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_EQ(l->getContentSize(), Size(11, 24));
    EXPECT_EQ(l->getLetters()[2].rect, Rect(0, 4, 3, 3));  // second line: top 12
    // Right alignment moves the short line to the right edge.
    l->setAlignment(TextHAlignment::RIGHT);
    EXPECT_EQ(l->getLetters()[2].rect.origin.x, 7);
    // A font size scales every metric.
    ASSERT_TRUE(l->setBMFontFilePath("fnt/test.fnt", Vec2::ZERO, 20));
    EXPECT_FLOAT_EQ(l->getLineHeight(), 24);
    EXPECT_EQ(l->getContentSize(), Size(22, 48));
    // Spaces without a space char advance a quarter line.
    ASSERT_TRUE(l->setBMFontFilePath("fnt/test.fnt"));
    l->setAlignment(TextHAlignment::LEFT);
    l->setString("A C");
    EXPECT_EQ(l->getLetters()[1].rect.origin.x, 6 + 3);
    // Wrapping at the width: "AB" is 11 wide, "AB C" 18.
    l->setString("AB C AB");
    l->setMaxLineWidth(14);
    EXPECT_EQ(l->getStringNumLines(), 3);
    l->setMaxLineWidth(18);
    EXPECT_EQ(l->getStringNumLines(), 2);
}

TEST_F(BMFontLabelTest, ColourTintsThePicture) {
    writeFont();
    Label* l = Label::createWithBMFont("fnt/test.fnt", "A");
    ASSERT_NE(l, nullptr);
    l->setColor(Color3B(128, 128, 128));
    EXPECT_EQ(l->getBatchCount(), 1u);
    if (!nodes::hasGL()) return;
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(10, 10);
    draw(l);
    EXPECT_TRUE(near(pixel(13, 17), Color4B(128, 0, 0, 255)));
    // Bitmap fonts draw no outline.
    l->enableOutline(Color4B::WHITE, 3);
    EXPECT_FALSE(l->isOutlineEnabled());
}

TEST_F(BMFontLabelTest, BrokenFontFilesAreRefused) {
    writePng("fnt/page.png", 4, 4, [](int, int) { return nodes::kRed; });
    const std::string common = "common lineHeight=12 base=9\n";
    const std::string page = "page id=0 file=\"page.png\"\n";
    const std::string glyph = "char id=65 x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0\n";
    struct Case {
        const char* what;
        std::string text;  // empty: no file
        const char* logged;
    } cases[] = {
        {"missing file", "", "not found"},
        {"no common line", page + glyph, "no common line"},
        {"zero line height", "common lineHeight=0\n" + page + glyph, "lineHeight"},
        {"no page", common + glyph, "no page 0"},
        {"page without file", common + "page id=0\n" + glyph, "broken page"},
        {"no chars", common + page, "no chars"},
        {"chars on a missing page", common + page + "char id=65 x=0 y=0 width=2 height=2 page=3\n", "missing page"},
        {"char page past any page id", common + page + "char id=65 x=0 y=0 width=2 height=2 page=666666666666666666660\n",
         "missing page -1"},
        {"char page below zero", common + page + "char id=65 x=0 y=0 width=2 height=2 page=-1e30\n", "missing page -1"},
        {"char size past the float range", common + page + "char id=65 x=0 y=0 width=1e300 height=2\n", "no chars"},
        {"missing picture", common + "page id=0 file=\"gone.png\"\n" + glyph, "gone.png"},
        {"binary format", std::string("BMF\x03\x01", 5), "binary"},
        {"random bytes", std::string("\x00\x01\x02 char id=", 12), "no common line"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "fnt/bad" + std::to_string(n++) + ".fnt";
        if (!c.text.empty()) writeText(name, c.text);
        LogCapture log;
        EXPECT_EQ(Label::createWithBMFont(name, "A"), nullptr);
        EXPECT_TRUE(log.contains(c.logged));
    }
    // Broken char lines are skipped; the rest of the font works.
    writeText("fnt/partly.fnt", common + page + glyph + "char id=66 x=zz y=0 width=2 height=2\n");
    LogCapture log;
    Label* l = Label::createWithBMFont("fnt/partly.fnt", "AB");
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(log.contains("char line skipped"));
    EXPECT_EQ(l->getLetters().size(), 1u);
    // Kernings of characters past Unicode are dropped.
    writeText("fnt/kern.fnt", common + page + glyph + "kerning first=1e20 second=65 amount=-1\n" +
                                  "kerning first=65 second=4294967296 amount=-1\n");
    BMFontConfiguration* kern = BMFontConfiguration::getOrCreate(FileUtils::getInstance()->fullPathForFilename("fnt/kern.fnt"));
    ASSERT_NE(kern, nullptr);
    EXPECT_EQ(kern->getKerning(U'A', 0), 0.0f);
    EXPECT_EQ(kern->getKerning(0, U'A'), 0.0f);
}

TEST_F(BMFontLabelTest, TheGeneratedNumberFontOfTheAssets) {
    std::string fnt = std::string(ZELLY_ASSETS_DIR) + "/fonts/numred.fnt";
    if (!std::filesystem::exists(fnt)) GTEST_SKIP() << "numred.fnt not generated";
    Label* l = Label::createWithBMFont(fnt, "+12:30");
    ASSERT_NE(l, nullptr);
    BMFontConfiguration* cfg = l->getBMFontConfiguration();
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->getFace(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(cfg->getLineHeight(), 37);
    EXPECT_EQ(cfg->getCharCount(), 15u);
    ASSERT_EQ(l->getLetters().size(), 6u);
    // "+" xoffset 3, yoffset 10, 21 x 20; then "1" at pen 27 + xoffset 3.
    EXPECT_EQ(l->getLetters()[0].rect, Rect(3, 37 - 10 - 20, 21, 20));
    EXPECT_EQ(l->getLetters()[1].rect, Rect(27 + 3, 37 - 7 - 23, 18, 23));
    EXPECT_FLOAT_EQ(l->getContentSize().height, 37);
    if (!nodes::hasGL()) return;
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(2, 40);
    draw(l);
    int reddish = 0;
    for (const Color4B& p : surface())
        if (p.r > 120 && p.g < 100 && p.b < 100) ++reddish;
    EXPECT_GT(reddish, 200);
}

} // namespace
