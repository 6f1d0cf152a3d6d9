/*
 * Renders font glyphs with FreeType when they are first asked for and packs them into alpha
 * texture pages. Atlases are cached by font path, size and outline, and those of one font share
 * its file bytes. getOrCreate() finds an atlas or opens the face and sets its size; getGlyph()
 * then renders a character, finds room on a page, uploads it and remembers the result. Glyph pages
 * are tied to the GL context they were made in, so an atlas from another context is replaced on
 * lookup.
 */
#include "engine/render/FontAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Texture2D.h"

namespace eng {
namespace {

// Empty texels left before each glyph, across and down, so that filtering at a glyph's edge does
// not pick up its neighbour.
constexpr int kPadding = 1;

// FreeType requires that faces of one library are not created and destroyed at the same time from
// several threads.
std::mutex g_ftMutex;
FT_Library g_library = nullptr;

FT_Library library() {
    std::lock_guard<std::mutex> lock(g_ftMutex);
    // A failed start leaves the pointer null, so the next call tries again.
    if (!g_library && FT_Init_FreeType(&g_library) != 0) {
        logPrint(LOG_ERROR, "FontAtlas", "FreeType cannot start");
        g_library = nullptr;
    }
    return g_library;
}

using FontData = std::shared_ptr<std::vector<unsigned char>>;
std::unordered_map<std::string, FontData>& fontFiles() {
    static std::unordered_map<std::string, FontData> m;
    return m;
}

std::unordered_map<std::string, FontAtlas*>& atlases() {
    static std::unordered_map<std::string, FontAtlas*> m;
    return m;
}

// Reads a font file once and shares the bytes, so several sizes of one font cost one copy. A
// failed read is not remembered.
FontData loadFontFile(const std::string& path) {
    auto& files = fontFiles();
    auto it = files.find(path);
    if (it != files.end()) return it->second;
    Data d = FileUtils::getInstance()->getDataFromFile(path);
    if (d.isNull() || d.empty()) return nullptr;
    auto data = std::make_shared<std::vector<unsigned char>>(d.takeBytes());
    files[path] = data;
    return data;
}

} // namespace

// Decodes as much as it can. A byte that starts no valid sequence becomes U+FFFD and is stepped
// over alone, so the output is filled even when the result is false.
bool utf8ToUtf32(const std::string& in, std::u32string* out) {
    out->clear();
    out->reserve(in.size());
    bool ok = true;
    size_t i = 0, n = in.size();
    // The bounds test comes first, so a sequence cut off by the end of the text is rejected
    // without reading past it.
    auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(in[k]) & 0xC0) == 0x80; };
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0 && cont(i + 1)) {
            cp = (char32_t(c & 0x1F) << 6) | (in[i + 1] & 0x3F);
            // A value that fits a shorter form is refused. C3 A9 gives E9 and is taken; C0 80
            // gives 0, so both bytes turn into U+FFFD.
            len = cp >= 0x80 ? 2 : 0;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = (char32_t(c & 0x0F) << 12) | (char32_t(in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F);
            // Surrogates, D800 to DFFF, are not characters in UTF-8 and are refused like overlong
            // forms.
            len = (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) ? 3 : 0;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = (char32_t(c & 0x07) << 18) | (char32_t(in[i + 1] & 0x3F) << 12) | (char32_t(in[i + 2] & 0x3F) << 6) |
                 (in[i + 3] & 0x3F);
            len = (cp >= 0x10000 && cp <= 0x10FFFF) ? 4 : 0;
        }
        if (len == 0) {
            out->push_back(0xFFFD);
            ok = false;
            ++i;
        } else {
            out->push_back(cp);
            i += len;
        }
    }
    return ok;
}

struct FontAtlas::Impl {
    FontData data;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    // The body runs before the members are destroyed, so the face is closed while the font bytes
    // it reads are still there.
    ~Impl() {
        std::lock_guard<std::mutex> lock(g_ftMutex);
        if (stroker) FT_Stroker_Done(stroker);
        if (face) FT_Done_Face(face);
    }
};

FontAtlas::FontAtlas() : _impl(std::make_unique<Impl>()) {}

FontAtlas::~FontAtlas() {
    for (Texture2D* t : _pages) t->release();
}

FontAtlas* FontAtlas::getOrCreate(const std::string& fontPath, float size, int outline) {
    // Written as !(size > 0) so that NaN is refused too.
    if (fontPath.empty() || !(size > 0) || size > 1024 || outline < 0) {
        logPrint(LOG_WARN, "FontAtlas", "no font atlas for \"%s\" at size %g, outline %d", fontPath.c_str(),
                 double(size), outline);
        return nullptr;
    }
    char key[64];
    // Size 24 with outline 2 gives "|24.000|2". Sizes that agree to three decimals share one
    // atlas.
    std::snprintf(key, sizeof(key), "|%.3f|%d", double(size), outline);
    std::string k = fontPath + key;
    auto& cache = atlases();
    auto it = cache.find(k);
    if (it != cache.end()) {
        // Pages belong to the GL context they were made in.
        if (it->second->_contextId == RenderBackend::getCurrentContextId()) return it->second;
        // Gives up the cache's own reference; anyone who retained the old atlas keeps it.
        it->second->release();
        cache.erase(it);
    }
    auto* a = new FontAtlas();
    if (!a->init(fontPath, size, outline)) {
        delete a;
        return nullptr;
    }
    cache[k] = a;
    return a;
}

// The map is emptied before the releases, so no lookup can return an atlas that is on its way out.
// Atlases retained elsewhere survive, since each holds its font bytes itself.
void FontAtlas::purge() {
    auto& cache = atlases();
    auto copy = cache;
    cache.clear();
    for (auto& kv : copy) kv.second->release();
    fontFiles().clear();
}

size_t FontAtlas::getCachedCount() { return atlases().size(); }

bool FontAtlas::init(const std::string& path, float size, int outline) {
    FT_Library lib = library();
    if (!lib) return false;
    FontData data = loadFontFile(path);
    if (!data) {
        logPrint(LOG_WARN, "FontAtlas", "font file %s cannot be read", path.c_str());
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_ftMutex);
        if (FT_New_Memory_Face(lib, data->data(), static_cast<FT_Long>(data->size()), 0, &_impl->face) != 0) {
            _impl->face = nullptr;
            logPrint(LOG_WARN, "FontAtlas", "%s is not a font FreeType can read", path.c_str());
            // Forgets the bytes, so a later attempt reads the file again.
            fontFiles().erase(path);
            return false;
        }
    }
    FT_Face face = _impl->face;
    // A font without a Unicode table, such as some symbol fonts, falls back to its first table.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
        FT_Set_Charmap(face, face->charmaps[0]);
    // FreeType counts in 1/64 units, so size 24 is passed as 1536. At 72 dpi one point is one
    // pixel, which makes the size a pixel size.
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72) != 0) {
        logPrint(LOG_WARN, "FontAtlas", "%s cannot be set to size %g", path.c_str(), double(size));
        return false;
    }
    if (outline > 0) {
        if (FT_Stroker_New(lib, &_impl->stroker) != 0) {
            _impl->stroker = nullptr;
            logPrint(LOG_WARN, "FontAtlas", "no stroker for the outline of %s", path.c_str());
            return false;
        }
        // The radius is in 1/64 pixel as well: outline 2 becomes 128 and widens the glyph by 2
        // pixels on each side.
        FT_Stroker_Set(_impl->stroker, outline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }
    // Four glyph heights per page side at least.
    int need = static_cast<int>(std::ceil((size + 2.f * float(outline)) * 4.f));
    // Size 300 without outline needs 1200, so the page side doubles until it reaches that, or
    // stops doubling at 4096.
    _pageSize = PAGE_SIZE;
    while (_pageSize < need && _pageSize < 4096) _pageSize *= 2;
    // FT_New_Memory_Face does not copy the bytes, so they have to live as long as the face.
    _impl->data = data;
    _contextId = RenderBackend::getCurrentContextId();
    _path = path;
    _size = size;
    _outline = outline;
    const FT_Size_Metrics& m = face->size->metrics;
    _ascender = float(m.ascender) / 64.f;
    _descender = float(m.descender) / 64.f;
    _lineHeight = float(m.height) / 64.f;
    // The descender is normally negative, so 20 and -5 give a line height of 25.
    if (_lineHeight <= 0) _lineHeight = _ascender - _descender;
    return true;
}

bool FontAtlas::addPage() {
    std::vector<unsigned char> zeros(static_cast<size_t>(_pageSize) * _pageSize, 0);
    auto* t = new Texture2D();
    if (!t->initWithData(zeros.data(), zeros.size(), PixelFormat::A8, _pageSize, _pageSize,
                         Size(float(_pageSize), float(_pageSize)))) {
        t->release();
        logPrint(LOG_WARN, "FontAtlas", "glyph page for %s cannot be made", _path.c_str());
        return false;
    }
    t->setPremultipliedAlpha(true);
    _pages.push_back(t);
    // Packing starts afresh on the new page, and room left on earlier pages is not used again.
    _shelfX = _shelfY = _shelfH = 0;
    return true;
}

// Packs glyphs left to right on shelves as tall as their tallest glyph. On an empty page a 20 x 30
// glyph goes to (1, 1) and moves the shelf position to 21, so the next one starts at x = 22.
bool FontAtlas::place(int w, int h, int* page, int* x, int* y) {
    // Refused before a page is added, because a glyph too big for an empty page would not fit a
    // new one either.
    if (w + kPadding > _pageSize || h + kPadding > _pageSize) return false;
    if (_pages.empty() && !addPage()) return false;
    if (_shelfX + w + kPadding > _pageSize) {  // next shelf
        _shelfY += _shelfH;
        _shelfX = 0;
        _shelfH = 0;
    }
    if (_shelfY + h + kPadding > _pageSize) {
        // The new page resets the shelf to its corner, where the first check has shown that the
        // glyph fits.
        if (!addPage()) return false;
    }
    *page = static_cast<int>(_pages.size()) - 1;
    *x = _shelfX + kPadding;
    *y = _shelfY + kPadding;
    _shelfX += w + kPadding;
    if (h + kPadding > _shelfH) _shelfH = h + kPadding;
    return true;
}

Texture2D* FontAtlas::getPage(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _pages.size()) return nullptr;
    return _pages[static_cast<size_t>(index)];
}

// Returns null for a character the font lacks or cannot render. That result is stored as well, so
// FreeType is not asked about it again.
const FontGlyph* FontAtlas::getGlyph(char32_t ch) {
    auto it = _glyphs.find(ch);
    if (it != _glyphs.end()) return it->second.present ? &it->second : nullptr;
    FontGlyph g;
    FT_Face face = _impl->face;
    FT_UInt index = face ? FT_Get_Char_Index(face, ch) : 0;
    if (index == 0) {
        _glyphs[ch] = g;
        return nullptr;
    }
    FT_Glyph stroked = nullptr;
    const FT_Bitmap* bitmap = nullptr;
    int left = 0, top = 0;
    if (_outline > 0) {
        // The stroker works on outlines, so embedded bitmaps are turned off here. The glyph is
        // copied out of the face's slot and must be freed by us.
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0 || FT_Get_Glyph(face->glyph, &stroked) != 0) {
            _glyphs[ch] = g;
            return nullptr;
        }
        // Replaces the glyph with its outer border, which renders as the whole shape grown by the
        // outline, not as a hollow ring.
        if (stroked->format == FT_GLYPH_FORMAT_OUTLINE) FT_Glyph_StrokeBorder(&stroked, _impl->stroker, 0, 1);
        if (FT_Glyph_To_Bitmap(&stroked, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
            FT_Done_Glyph(stroked);
            _glyphs[ch] = g;
            return nullptr;
        }
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(stroked);
        bitmap = &bg->bitmap;
        left = bg->left;
        top = bg->top;
    } else {
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) {
            _glyphs[ch] = g;
            return nullptr;
        }
        bitmap = &face->glyph->bitmap;
        left = face->glyph->bitmap_left;
        top = face->glyph->bitmap_top;
    }
    g.present = true;
    // Taken from the face's slot in both branches, so an outline does not change the advance.
    g.advance = float(face->glyph->advance.x) / 64.f;
    g.bearingX = float(left);
    g.bearingY = float(top);
    int w = static_cast<int>(bitmap->width), h = static_cast<int>(bitmap->rows);
    // A space has an empty bitmap: it takes no room on a page but is still present, with its
    // advance.
    if (w > 0 && h > 0) {
        // Tightly packed A8 rows, whatever the bitmap's pitch and mode.
        std::vector<unsigned char> px(static_cast<size_t>(w) * h, 0);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = bitmap->buffer + static_cast<ptrdiff_t>(y) * bitmap->pitch;
            for (int x = 0; x < w; ++x) {
                unsigned char v;
                // One bit per pixel, highest bit first: x = 10 is byte 1, mask 0x20.
                if (bitmap->pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else v = row[x];
                px[static_cast<size_t>(y) * w + x] = v;
            }
        }
        int page = 0, x = 0, y = 0;
        // A glyph that finds no room is still stored as present, so text keeps its spacing and the
        // log line appears once per character.
        if (place(w, h, &page, &x, &y)) {
            _pages[static_cast<size_t>(page)]->updateWithData(px.data(), x, y, w, h);
            g.width = w;
            g.height = h;
            g.page = page;
            g.texRect = Rect(float(x), float(y), float(w), float(h));
        } else {
            logPrint(LOG_WARN, "FontAtlas", "glyph U+%04X of %s (%d x %d) does not fit a page", unsigned(ch),
                     _path.c_str(), w, h);
        }
    }
    // The bitmap belongs to this glyph, so it is freed after its pixels have been copied.
    if (stroked) FT_Done_Glyph(stroked);
    auto res = _glyphs.emplace(ch, g);
    return &res.first->second;
}

// Renders a text's glyphs ahead of drawing. Line breaks have no picture and are skipped.
bool FontAtlas::prepare(const std::u32string& text) {
    for (char32_t c : text) {
        if (c == '\n') continue;
        getGlyph(c);
    }
    return true;
}

// The change in pixels to the gap between two characters, 0 when the font has no kerning or lacks
// either one. A FreeType value of -128 means 2 pixels closer.
float FontAtlas::getKerning(char32_t left, char32_t right) const {
    FT_Face face = _impl->face;
    if (!face || !FT_HAS_KERNING(face)) return 0;
    FT_UInt a = FT_Get_Char_Index(face, left), b = FT_Get_Char_Index(face, right);
    if (!a || !b) return 0;
    FT_Vector k{};
    if (FT_Get_Kerning(face, a, b, FT_KERNING_DEFAULT, &k) != 0) return 0;
    return float(k.x) / 64.f;
}

} // namespace eng
