// Fonts: bitmap fonts rendered from a TrueType face, and TrueType fonts of
// Debian's packages copied into the pack with their licence.
//   { "bitmapFonts": [ {"path": "fonts/num.fnt", "face": "/usr/share/fonts/...ttf",
//                       "chars": "0123456789" (or "ascii": every printable ASCII character),
//                       "charsOf": "messages/messages.json" (also every character of that
//                       data file's texts), "fallback": [faces for characters the face lacks],
//                       "size": 32, "colour": "#ffffff"} ],
//     "copies": [ {"from": "/usr/share/...", "to": "fonts/..."} ] }
// A bitmap font is a BMFont text file with its page picture beside it (same
// name, ".png").
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <set>
#include <sstream>

#include "Draw.h"
#include "Family.h"
#include "Picture.h"

namespace assetgen {
namespace {

// Every character of the texts of a data file (its string values, deeply).
void textsOf(const JsonValue& v, std::set<uint32_t>& out) {
    if (v.IsString()) {
        // Code points below 0x20, such as line breaks, are left out, so they take no cell in the
        // page.
        for (uint32_t c : draw::codePoints(std::string(v.GetString(), v.GetStringLength())))
            if (c >= 0x20) out.insert(c);
    } else if (v.IsObject()) {
        // Only the members' values are walked, so the keys of the data file add no characters.
        for (const auto& m : v.GetObject()) textsOf(m.value, out);
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) textsOf(e, out);
    }
}

// Gathers the characters, opens the faces, draws each glyph into a grid of equal cells and writes
// its place and metrics to the text beside it. Problems are recorded in the file's errors.
bool makeBitmapFont(const DataFile& file, const JsonValue& item, Pack& pack) {
    const std::string path = file.str(item, "path");
    std::vector<std::string> faces = {file.str(item, "face", draw::kLatinFont)};
    for (const std::string& f : file.strings(item, "fallback")) faces.push_back(f);
    std::string text = file.str(item, "chars");
    if (text == "ascii") {
        // The word itself must go first, or its letters would stay in the list. The loop then adds
        // the 95 characters from space to tilde.
        text.clear();
        for (char c = ' '; c <= '~'; ++c) text.push_back(c);
    }
    std::vector<uint32_t> chars = draw::codePoints(text);
    // "charsOf": the characters of another data file's texts, after these.
    const std::string charsOf = file.str(item, "charsOf");
    if (!charsOf.empty()) {
        DataFile texts;
        // The data file lies one folder below the data root, so two steps up from its path give
        // the root that "charsOf" is relative to.
        if (!texts.load(file.path().parent_path().parent_path() / charsOf, "texts")) {
            file.error("the texts of %s cannot be read", charsOf.c_str());
            return false;
        }
        std::set<uint32_t> all;
        textsOf(texts.root(), all);
        // The set yields ascending code points, and those already listed are skipped, so
        // characters from "chars" keep their cells at the front of the page.
        for (uint32_t c : all)
            if (std::find(chars.begin(), chars.end(), c) == chars.end()) chars.push_back(c);
    }
    const int pixelSize = file.integer(item, "size", 32);
    const Rgba c = colourOf(file, item, "colour", Rgba{});
    // The length test comes first because the substr below it would throw on a path shorter than
    // four characters; five leaves at least one character before ".fnt".
    if (path.size() < 5 || path.substr(path.size() - 4) != ".fnt" || chars.empty() || chars.size() > 4096 ||
        pixelSize < 4 || pixelSize > 256) {
        file.error("bitmap font %s needs a .fnt path, 1 to 4096 characters and a size of 4 to 256", path.c_str());
        return false;
    }
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) return false;
    std::vector<FT_Face> fts;
    for (const std::string& face : faces) {
        FT_Face ft;
        // FreeType returns non-zero on failure. The font is still tried with the faces that did
        // open, while the recorded error makes generatePack report the file.
        if (FT_New_Face(lib, face.c_str(), 0, &ft)) {
            file.error("font face %s cannot be read", face.c_str());
            continue;
        }
        FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixelSize));
        fts.push_back(ft);
    }
    if (fts.empty()) {
        FT_Done_FreeType(lib);
        return false;
    }
    // The first face that opened sets the line height and base for the whole font, also for glyphs
    // drawn from a fallback.
    FT_Face main = fts.front();
    // FreeType's metrics count 64ths of a pixel, so shifting by 6 gives whole pixels.
    const int lineHeight = static_cast<int>(main->size->metrics.height >> 6);
    const int base = static_cast<int>(main->size->metrics.ascender >> 6);
    const int cell = pixelSize + 4;
    // With 95 characters at size 32, there are 16 columns and (95 + 15) / 16 = 6 rows of 36-pixel
    // cells, a page of 576 by 216.
    const int cols = chars.size() > 128 ? 32 : chars.size() > 32 ? 16 : 8;
    const int rows = static_cast<int>((chars.size() + cols - 1) / cols);
    Picture page(cols * cell, rows * cell);
    const std::string png = path.substr(0, path.size() - 4) + ".png";
    // The page is named without its folder because it lies beside the .fnt file. Without a slash,
    // npos + 1 wraps to 0 and the whole path is kept.
    const std::string pngName = png.substr(png.find_last_of('/') + 1);
    std::ostringstream fnt;
    fnt << "info face=\"" << main->family_name << "\" size=" << pixelSize
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
    fnt << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << page.w << " scaleH=" << page.h
        << " pages=1 packed=0\n";
    fnt << "page id=0 file=\"" << pngName << "\"\n";
    fnt << "chars count=" << chars.size() << "\n";
    int missing = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        const uint32_t ch = chars[i];
        // The first face that has the character draws it.
        FT_Face ft = nullptr;
        for (FT_Face f : fts)
            if (FT_Get_Char_Index(f, ch) != 0) {
                ft = f;
                break;
            }
        // The main face then draws its own missing-glyph shape. The loop goes on so that the error
        // at the end can give the full count.
        if (!ft) {
            if (ch != ' ') ++missing;
            ft = main;
        }
        if (FT_Load_Char(ft, ch, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot gl = ft->glyph;
        const int cx = static_cast<int>(i % cols) * cell + 2, cy = static_cast<int>(i / cols) * cell + 2;
        for (unsigned y = 0; y < gl->bitmap.rows; ++y)
            for (unsigned x = 0; x < gl->bitmap.width; ++x) {
                // The rendered bitmap holds one coverage byte per pixel, which becomes the alpha.
                // Rows are pitch bytes apart, which can be more than the width.
                const uint8_t a = gl->bitmap.buffer[y * static_cast<unsigned>(gl->bitmap.pitch) + x];
                if (a) page.set(cx + static_cast<int>(x), cy + static_cast<int>(y), c.r, c.g, c.b, a);
            }
        // BMFont measures yoffset down from the top of the line, FreeType's bitmap_top up from the
        // baseline: with base 30 and a top of 23, the glyph starts 7 pixels down.
        fnt << "char id=" << ch << " x=" << cx << " y=" << cy << " width=" << gl->bitmap.width
            << " height=" << gl->bitmap.rows << " xoffset=" << gl->bitmap_left << " yoffset=" << (base - gl->bitmap_top)
            << " xadvance=" << (gl->advance.x >> 6) << " page=0 chnl=15\n";
    }
    // The glyph slots and metrics belong to the faces and must not be read after this; the page
    // and the text hold their own copies.
    for (FT_Face f : fts) FT_Done_Face(f);
    FT_Done_FreeType(lib);
    if (missing > 0) file.error("bitmap font %s: %d characters are in none of its faces", path.c_str(), missing);
    // The && stops at the first failure, so a font with missing characters adds neither of its two
    // files to the pack.
    return missing == 0 && pack.addText(path, fnt.str()) && pack.add(png, encodePng(page));
}

bool copyFile(const DataFile& file, const JsonValue& item, Pack& pack) {
    const std::string from = file.str(item, "from");
    const std::string to = file.str(item, "to");
    Bytes bytes;
    if (from.empty() || to.empty() || !readFileBytes(from, bytes)) {
        file.error("cannot copy %s to %s (is its package installed? see scripts/setup-deps)", from.c_str(), to.c_str());
        return false;
    }
    return pack.add(to, std::move(bytes));
}

} // namespace

bool generateFonts(const DataFile& file, Pack& pack) {
    bool ok = true;
    // The call stands before "&& ok" so that it runs even after an earlier failure, and one run
    // reports the problems of every item.
    if (const JsonValue* list = file.array(file.root(), "bitmapFonts"))
        for (const JsonValue& item : list->GetArray()) ok = makeBitmapFont(file, item, pack) && ok;
    if (const JsonValue* list = file.array(file.root(), "copies"))
        for (const JsonValue& item : list->GetArray()) ok = copyFile(file, item, pack) && ok;
    return ok;
}

} // namespace assetgen
