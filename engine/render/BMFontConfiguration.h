#pragma once
// Bitmap fonts in the BMFont text format (.fnt):
//     info face="..." size=32 ...
//     common lineHeight=37 base=30 scaleW=288 scaleH=72 pages=1 ...
//     page id=0 file="numred.png"
//     chars count=15
//     char id=48 x=2 y=2 width=20 height=23 xoffset=1 yoffset=7 xadvance=22 page=0 chnl=15
//     kernings count=1
//     kerning first=49 second=50 amount=-2
// Values are numbers, or quoted texts that may hold spaces. Page pictures
// are taken relative to the .fnt file's folder and loaded through the
// texture cache. A file without a "common" line (or with a line height of
// 0 or less), without a page 0, without any char, or whose page pictures
// cannot be loaded is refused (null and a log line). Lines of other kinds
// and chars with broken values are skipped.
//
// Configurations are cached by the .fnt file's full path; purge() drops them.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Math.h"

namespace eng {

class Texture2D;

struct BMFontChar {
    char32_t id = 0;
    Rect rect;  // in the page picture, pixels, origin top left
    float xOffset = 0, yOffset = 0;  // from the pen and from the line's top (down)
    float xAdvance = 0;
    int page = 0;
};

class BMFontConfiguration : public Ref {
public:
    // The cached configuration of the file, or a new one read now; null
    // (and a log line) for a missing or broken file. Not autoreleased: the
    // cache holds it.
    static BMFontConfiguration* getOrCreate(const std::string& fntFile);
    // Parses .fnt text; `fntFullPath` names the folder the pages are in.
    // Null (and a log line) when the text is broken. Autoreleased.
    static BMFontConfiguration* createWithText(const std::string& text, const std::string& fntFullPath);
    static void purge();

    ~BMFontConfiguration() override;

    const std::string& getFace() const { return _face; }
    float getFontSize() const { return _fontSize; }
    float getLineHeight() const { return _lineHeight; }
    float getBase() const { return _base; }
    size_t getPageCount() const { return _pageFiles.size(); }
    const std::string& getPageFile(int page) const;
    Texture2D* getPageTexture(int page) const;
    const BMFontChar* getChar(char32_t id) const;
    size_t getCharCount() const { return _chars.size(); }
    float getKerning(char32_t first, char32_t second) const;
    const std::string& getFilePath() const { return _path; }

private:
    BMFontConfiguration() = default;
    // The factories construct through the library's one helper.
    template <typename T, typename Init>
    friend T* createInitialisedBy(Init&& init);
    [[nodiscard]] bool parse(const std::string& text, const std::string& fntFullPath);
    [[nodiscard]] bool loadPages();

    std::string _path;
    std::string _face;
    float _fontSize = 0, _lineHeight = 0, _base = 0;
    std::vector<std::string> _pageFiles;  // full paths by page id
    std::vector<Texture2D*> _pages;       // retained
    std::unordered_map<char32_t, BMFontChar> _chars;
    std::unordered_map<uint64_t, float> _kernings;
};

} // namespace eng
