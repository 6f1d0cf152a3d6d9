#pragma once
// Glyph atlases of TrueType fonts (FreeType): one atlas per font file, pixel
// size and outline width, its glyphs rasterised on demand into A8 textures
// of 512 x 512 pixels (pages), packed in shelves with one pixel between
// glyphs.
//
// Metrics are in pixels (one point is one pixel): the ascender above the
// baseline, the descender below it (a negative number) and the line height.
// A glyph's bitmap lies `bearingX` right of the pen and its top `bearingY`
// above the baseline. An atlas with an outline width holds each glyph's
// stroked border (the outline alone, outside the glyph's edge); its metrics
// are those of the plain font.
//
// Atlases are shared through a cache (getOrCreate); purge() drops the cache's
// references, labels keep theirs. An atlas made under another GL context
// than the current one is made afresh. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Math.h"

namespace eng {

class Texture2D;

struct FontGlyph {
    bool present = false;  // the font has the character
    float advance = 0;
    float bearingX = 0, bearingY = 0;
    int width = 0, height = 0;  // bitmap size (0 for blanks)
    int page = 0;
    Rect texRect;  // pixels in the page texture, origin top left
};

class FontAtlas : public Ref {
public:
    static constexpr int PAGE_SIZE = 512;  // the smallest page

    // The cached atlas of the font file (a full path) at `size` pixels, or a
    // new one; null (and a log line) when the file cannot be read or is not
    // a font. The cache keeps one reference; the result is not autoreleased.
    static FontAtlas* getOrCreate(const std::string& fontPath, float size, int outline = 0);
    // Drops the cache's references to atlases and font files.
    static void purge();
    static size_t getCachedCount();

    ~FontAtlas() override;

    // Rasterises the characters not in the atlas yet. False when a page
    // cannot be made.
    bool prepare(const std::u32string& text);
    // The glyph of a character (rasterising it when needed); null when the
    // font has no such character.
    const FontGlyph* getGlyph(char32_t ch);
    // The horizontal kerning between two characters, in pixels.
    float getKerning(char32_t left, char32_t right) const;

    float getAscender() const { return _ascender; }
    float getDescender() const { return _descender; }
    float getLineHeight() const { return _lineHeight; }
    float getFontSize() const { return _size; }
    int getOutline() const { return _outline; }
    const std::string& getFontPath() const { return _path; }
    size_t getPageCount() const { return _pages.size(); }
    int getPageSize() const { return _pageSize; }
    Texture2D* getPage(int index) const;
    size_t getGlyphCount() const { return _glyphs.size(); }

private:
    struct Impl;
    FontAtlas();
    [[nodiscard]] bool init(const std::string& path, float size, int outline);
    bool addPage();
    bool place(int w, int h, int* page, int* x, int* y);

    std::unique_ptr<Impl> _impl;
    std::string _path;
    uint32_t _contextId = 0;
    float _size = 0;
    int _outline = 0;
    float _ascender = 0, _descender = 0, _lineHeight = 0;
    std::unordered_map<char32_t, FontGlyph> _glyphs;
    std::vector<Texture2D*> _pages;  // retained
    int _pageSize = PAGE_SIZE;
    int _shelfX = 0, _shelfY = 0, _shelfH = 0;
};

// UTF-8 to code points; invalid bytes become U+FFFD. Returns false when any
// byte was invalid.
bool utf8ToUtf32(const std::string& in, std::u32string* out);

} // namespace eng
