/*
 * Paints small pictures from JSON descriptions: filled forms with an outline and vertical shading,
 * plus text set with FreeType. describe reads size, margin and layers, turns each layer's relative
 * box into pixels, and passes it to fill and then to text. fill asks inside, which knows the forms
 * in a box of 0 to 1, and turns the share of samples hit into soft edges. Faces are opened once
 * and shared by later text calls. Other helpers rewrite descriptions before they are drawn, by
 * filling in numbers, turning hues or laying one object over another.
 */
#include "Draw.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "Shapes.h"

namespace assetgen::draw {

// Used when a description names no font. If the file is not there, text() returns false and
// drawTextOf reports the path.
const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kArabicFont = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Bold.ttf";

namespace {

struct P {
    float x, y;
};

// Counts the edges that cross the row of y to the right of the point; an odd number means inside.
// A level edge fails the first test, so the division never meets a zero height. In kTriangle the
// point (0.5, 0.5) has crossings at 0.25 and 0.75, only the second lies to its right, and so it is
// inside.
template <size_t N>
bool inPolygon(const P (&poly)[N], float x, float y) {
    bool in = false;
    for (size_t i = 0, j = N - 1; i < N; j = i++) {
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

// The same test for a list built at run time. For an empty list size() - 1 wraps round, but j is
// not used because the loop does not run.
bool inPolygon(const std::vector<P>& poly, float x, float y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    }
    return in;
}

bool inCircle(float u, float v, float cx, float cy, float r) { return (u - cx) * (u - cx) + (v - cy) * (v - cy) <= r * r; }

// The lower part of the heart. Its upper corners lie just within the two circles in inside(), so
// the outline has no step there.
constexpr P kHeartTip[] = {{0.05f, 0.42f}, {0.95f, 0.42f}, {0.5f, 0.95f}};
constexpr P kTriangle[] = {{0.5f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
constexpr P kArrow[] = {{0.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.7f}, {0.5f, 0.7f}, {0.5f, 1.0f}};
// The point above the drop's circle; the ends of its base lie inside that circle, which hides the
// joint.
constexpr P kDropTip[] = {{0.19f, 0.55f}, {0.81f, 0.55f}, {0.5f, 0.0f}};
constexpr P kHouse[] = {{0.5f, 0.0f}, {1.0f, 0.45f}, {0.85f, 0.45f}, {0.85f, 1.0f}, {0.15f, 1.0f}, {0.15f, 0.45f}, {0.0f, 0.45f}};
constexpr P kCheck[] = {{0.0f, 0.55f}, {0.15f, 0.4f}, {0.38f, 0.62f}, {0.85f, 0.1f}, {1.0f, 0.25f}, {0.38f, 0.92f}};

// Ten corners, starting at the top and alternating between radius 0.5 and 0.2. The centre is at
// 0.54 because a star reaches less far down than up: it now spans about 0.04 to 0.94.
const std::vector<P>& starPolygon() {
    static const std::vector<P> poly = [] {
        std::vector<P> p;
        for (int i = 0; i < 10; ++i) {
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? 0.2 : 0.5;
            p.push_back({static_cast<float>(0.5 + r * std::cos(a)), static_cast<float>(0.54 + r * std::sin(a))});
        }
        return p;
    }();
    return poly;
}

// Whether the normalised point (u right, v down, 0..1 over the box) lies in the form.
// w and h are the box's size in pixels (for round corners).
bool inside(Form form, float u, float v, float w, float h) {
    // More than a shortcut: Box, Cross and Leaf have no limit of their own at the sides and rely
    // on this cut.
    if (u < 0 || v < 0 || u > 1 || v > 1) return false;
    switch (form) {
    case Form::None: return false;
    case Form::Box: return true;
    case Form::Round: {
        // Works in pixels so that corners stay circular in a box that is not square. The point is
        // compared with the nearest point of the box shrunk by r: at 64 x 32, r is 7.04 and the
        // very corner is about 10 away, hence outside. As r is below half of either side, clamp
        // gets a valid range.
        const float r = 0.22f * std::min(w, h);
        const float px = u * w, py = v * h;
        const float cx = std::clamp(px, r, w - r), cy = std::clamp(py, r, h - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    }
    case Form::Ellipse: return inCircle(u, v, 0.5f, 0.5f, 0.5f);
    case Form::Ring: return inCircle(u, v, 0.5f, 0.5f, 0.5f) && !inCircle(u, v, 0.5f, 0.5f, 0.3f);
    case Form::Star: return inPolygon(starPolygon(), u, v);
    case Form::Heart:
        return inCircle(u, v, 0.28f, 0.34f, 0.25f) || inCircle(u, v, 0.72f, 0.34f, 0.25f) ||
               inPolygon(kHeartTip, u, v);
    case Form::Diamond: return std::fabs(u - 0.5f) + std::fabs(v - 0.5f) <= 0.5f;
    case Form::Triangle: return inPolygon(kTriangle, u, v);
    case Form::Arrow:
        return inPolygon({{0.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.3f}, {1.0f, 0.3f}, {1.0f, 0.7f}, {0.5f, 0.7f}, {0.5f, 1.0f}},
                         u, v);
    case Form::Drop:
        return inCircle(u, v, 0.5f, 0.64f, 0.34f) || inPolygon(kDropTip, u, v);
    case Form::Cloud:
        // The strip between the circles fills the gaps and gives the cloud a flat base.
        return inCircle(u, v, 0.3f, 0.6f, 0.25f) || inCircle(u, v, 0.55f, 0.42f, 0.3f) ||
               inCircle(u, v, 0.77f, 0.62f, 0.22f) || (v > 0.6f && v < 0.85f && u > 0.25f && u < 0.8f);
    case Form::House:
        return inPolygon(kHouse, u, v);
    case Form::Cross: return (std::fabs(u - 0.5f) < 0.17f) || (std::fabs(v - 0.5f) < 0.17f);
    case Form::Check:
        return inPolygon(kCheck, u, v);
    // A disc with a second disc, shifted right and up, cut out of it.
    case Form::Moon: return inCircle(u, v, 0.5f, 0.5f, 0.5f) && !inCircle(u, v, 0.72f, 0.38f, 0.42f);
    case Form::Leaf: return inCircle(u, v, 0.5f, 1.25f, 1.0f) && inCircle(u, v, 0.5f, -0.25f, 1.0f);
    }
    return false;
}

// One FreeType library and its faces for the whole run.
struct Fonts {
    FT_Library lib = nullptr;
    std::map<std::string, FT_Face> faces;
    Fonts() { FT_Init_FreeType(&lib); }
    // Faces go first: FT_Done_FreeType also destroys the faces of its library, so closing them
    // later would touch freed memory.
    ~Fonts() {
        for (auto& [path, face] : faces) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
    // Opens the first face of the file and remembers the result, a failure too, so a missing font
    // is tried once per run. The face stays owned by this struct; callers must not close it.
    FT_Face face(const std::string& path) {
        auto it = faces.find(path);
        if (it != faces.end()) return it->second;
        FT_Face f = nullptr;
        if (!lib || FT_New_Face(lib, path.c_str(), 0, &f)) f = nullptr;
        faces[path] = f;
        return f;
    }
};

Fonts& fonts() {
    static Fonts f;
    return f;
}

Rgba turnHue(Rgba c, float degrees) {
    // Rotation about the grey axis of the RGB cube.
    const float a = degrees * static_cast<float>(M_PI) / 180.0f;
    // Each row of the matrix sums to cs + 3k = 1, so greys stay as they are. At 120 degrees k and
    // s3 are both 0.5 and cs is -0.5, which moves pure red wholly to green. Saturated colours can
    // leave 0 to 255 at other angles, hence the limits in ch.
    const float cs = std::cos(a), sn = std::sin(a), k = (1 - cs) / 3, s3 = std::sqrt(1.0f / 3) * sn;
    const float r = c.r, g = c.g, b = c.b;
    auto ch = [](float v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, v)))); };
    return {ch(r * (cs + k) + g * (k - s3) + b * (k + s3)), ch(r * (k + s3) + g * (cs + k) + b * (k - s3)),
            ch(r * (k - s3) + g * (k + s3) + b * (cs + k)), c.a};
}

// Writes the eight-digit form that parseColour reads back, so alpha survives the trip through
// JSON.
std::string colourText(Rgba c) {
    char t[16];
    std::snprintf(t, sizeof(t), "#%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    return t;
}

} // namespace

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again. from must not be empty, since an empty text is found at every position.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// Replaces text only and never uses the pattern as a printf format. With n = 7, "tree%02d" becomes
// "tree07" and "tree%d" becomes "tree7".
std::string formatNumber(const std::string& pattern, int n) {
    char num[16];
    std::snprintf(num, sizeof(num), "%02d", n);
    std::string s = replaceAll(pattern, "%02d", num);
    return replaceAll(s, "%d", std::to_string(n));
}

// Walks the whole value and changes it in place: "{n}" in "text" members becomes n, and "colour"
// and "line" are turned by hue degrees, where 0 leaves them alone. Other members, "textColour"
// among them, keep their value. alloc must belong to the document that holds v.
void numbered(JsonValue& v, int n, float hue, rapidjson::Document::AllocatorType& alloc) {
    if (v.IsObject()) {
        for (auto& m : v.GetObject()) {
            const std::string key = m.name.GetString();
            if (m.value.IsString() && key == "text") {
                const std::string t = replaceAll(m.value.GetString(), "{n}", std::to_string(n));
                m.value.SetString(t.c_str(), static_cast<rapidjson::SizeType>(t.size()), alloc);
            } else if (m.value.IsString() && hue != 0 && (key == "colour" || key == "line")) {
                Rgba c;
                // A text that is no colour stays as it is, so colourOf can still report it when
                // the picture is drawn.
                if (parseColour(m.value.GetString(), c)) {
                    const std::string t = colourText(turnHue(c, hue));
                    m.value.SetString(t.c_str(), static_cast<rapidjson::SizeType>(t.size()), alloc);
                }
            } else {
                numbered(m.value, n, hue, alloc);
            }
        }
    } else if (v.IsArray()) {
        for (auto& e : v.GetArray()) numbered(e, n, hue, alloc);
    }
}

// Merges one level deep: a nested object or list from over replaces the one in base as a whole.
// Both arguments must be objects.
void overlay(JsonValue& base, const JsonValue& over, rapidjson::Document::AllocatorType& alloc) {
    for (const auto& m : over.GetObject()) {
        // Deep copies made with base's allocator, because AddMember and the assignment move the
        // value out of their source and over must stay intact.
        JsonValue key(m.name, alloc);
        JsonValue value(m.value, alloc);
        if (base.HasMember(m.name)) base[m.name] = value;
        else base.AddMember(key, value, alloc);
    }
}

// Decodes UTF-8 for FreeType, which is asked for one character at a time. The lead byte gives the
// length and the first bits: C3 A9 has length 2 and yields 3 << 6 | 0x29 = 0xE9.
std::vector<uint32_t> codePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A byte that cannot start a character, or a sequence cut off by the end of the text, is
        // passed over one byte at a time.
        if (n == 0 || i + n > s.size()) {
            ++i;
            continue;
        }
        uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// "circle" is a second name for the ellipse, round only in a square box. For an unknown name out
// keeps its value.
bool formNamed(const std::string& name, Form& out) {
    static const std::map<std::string, Form> kNames = {
        {"none", Form::None},       {"box", Form::Box},       {"round", Form::Round},   {"ellipse", Form::Ellipse},
        {"circle", Form::Ellipse},  {"star", Form::Star},     {"heart", Form::Heart},   {"diamond", Form::Diamond},
        {"triangle", Form::Triangle}, {"arrow", Form::Arrow}, {"drop", Form::Drop},     {"cloud", Form::Cloud},
        {"house", Form::House},     {"ring", Form::Ring},     {"cross", Form::Cross},   {"check", Form::Check},
        {"moon", Form::Moon},       {"leaf", Form::Leaf},
    };
    auto it = kNames.find(name);
    if (it == kNames.end()) return false;
    out = it->second;
    return true;
}

void paste(Picture& dst, const Picture& src, int x, int y) {
    for (int sy = 0; sy < src.h; ++sy)
        for (int sx = 0; sx < src.w; ++sx) {
            const uint8_t* p = &src.rgba[(static_cast<size_t>(sy) * src.w + sx) * 4];
            // The source's alpha is handed over as the coverage and the colour as opaque; fully
            // clear pixels are skipped.
            if (p[3]) blendOver(dst, x + sx, y + sy, Rgba{p[0], p[1], p[2], 255}, p[3] / 255.0f);
        }
}


// Draws the form into the box x0..x1, y0..y1. The outline lies inside the box: it is what remains
// of the form after taking away the same form fitted into a box smaller by lineWidth on each side.
// A box 64 wide with a line of 3 leaves 58 for the inner one. Form::None and an empty box draw
// nothing, which also keeps w and h from being zero in the divisions below.
void fill(Picture& pic, float x0, float y0, float x1, float y1, const Fill& f) {
    if (f.form == Form::None || x1 <= x0 || y1 <= y0) return;
    const float w = x1 - x0, h = y1 - y0;
    const float lw = std::max(0.0f, f.lineWidth);
    const float iw = w - 2 * lw, ih = h - 2 * lw;
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float rad = f.rotation * static_cast<float>(M_PI) / 180.0f;
    const float cs = std::cos(rad), sn = std::sin(rad);
    // Half the diagonal, the farthest a corner can get from the centre at any angle, plus a pixel
    // to spare. For 64 x 64 that is 46.25, where the unturned box would need 32.
    const float reach = std::sqrt(w * w + h * h) / 2 + 1;
    const int px0 = std::max(0, static_cast<int>(std::floor(f.rotation != 0 ? cx - reach : x0)));
    const int py0 = std::max(0, static_cast<int>(std::floor(f.rotation != 0 ? cy - reach : y0)));
    const int px1 = std::min(pic.w, static_cast<int>(std::ceil(f.rotation != 0 ? cx + reach : x1)));
    const int py1 = std::min(pic.h, static_cast<int>(std::ceil(f.rotation != 0 ? cy + reach : y1)));
    constexpr int kSamples = 4;
    // Whether a point (pixels) lies in the outer form and in the inner one.
    const auto test = [&](float px, float py, bool& inOuter, bool& inInner, float& v) {
        float x = px - cx, y = py - cy;
        // Turns the point back instead of turning the form, so inside() can stay unaware of
        // angles. As y grows downwards, a positive rotation appears clockwise.
        if (f.rotation != 0) {
            const float rx = x * cs + y * sn, ry = -x * sn + y * cs;
            x = rx;
            y = ry;
        }
        const float u = x / w + 0.5f;
        v = y / h + 0.5f;
        inOuter = inside(f.form, u, v, w, h);
        // Without a line the inner form equals the outer one. If the line uses up the whole box,
        // nothing counts as inner and the form is all line.
        inInner = inOuter && (lw <= 0 || (iw > 0 && ih > 0 && inside(f.form, x / iw + 0.5f, y / ih + 0.5f, iw, ih)));
    };
    for (int py = py0; py < py1; ++py)
        for (int px = px0; px < px1; ++px) {
            int outer = 0, inner = 0;
            float vSum = 0;
            // Pixels whose corners and centre all agree are taken as wholly in or out;
            // the others are sampled 4 x 4 times.
            bool o0, i0;
            float v0;
            test(px + 0.5f, py + 0.5f, o0, i0, v0);
            bool same = true;
            for (int k = 0; k < 4 && same; ++k) {
                bool o, i;
                float v;
                test(px + static_cast<float>(k & 1), py + static_cast<float>(k >> 1), o, i, v);
                same = o == o0 && i == i0;
            }
            if (same) {
                outer = o0 ? kSamples * kSamples : 0;
                inner = i0 ? kSamples * kSamples : 0;
                // Weighted as if all samples had this height, so the division by inner further
                // down works for both branches.
                vSum = v0 * static_cast<float>(inner);
            } else {
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx) {
                        bool o, i;
                        float v;
                        test(px + (sx + 0.5f) / kSamples, py + (sy + 0.5f) / kSamples, o, i, v);
                        outer += o;
                        if (i) {
                            ++inner;
                            vSum += v;
                        }
                    }
            }
            if (outer == 0) continue;
            const float n = kSamples * kSamples;
            // Line and fill are blended by their own shares: with 16 samples in the form and 12 of
            // them inner, the line gets 4/16 and the fill 12/16.
            if (outer > inner) blendOver(pic, px, py, f.line, (outer - inner) / n);
            if (inner > 0) {
                const float v = vSum / inner;
                // Lighter at the top and darker at the bottom, with the darkening weakened to 0.6.
                // A shade of 0.25 gives a factor of 1.25 at v = 0, 1 in the middle and 0.85 at v =
                // 1.
                const Rgba c = shade(f.colour, 1 + f.shade * (1 - 2 * v) * (v < 0.5f ? 1.0f : 0.6f));
                blendOver(pic, px, py, c, inner / n);
            }
        }
}

// Centres one line of text in the box, as large as sizeLimit and the box allow. False means only
// that the font could not be opened; a text without characters is a success that draws nothing.
bool text(Picture& pic, const std::string& utf8, float x0, float y0, float x1, float y1, float sizeLimit,
          Rgba colour, const std::string& fontFile, bool rtl) {
    FT_Face face = fonts().face(fontFile);
    if (!face) return false;
    std::vector<uint32_t> cps = codePoints(utf8);
    if (cps.empty()) return true;
    // The pen below moves from left to right, so the last character has to come first.
    if (rtl) std::reverse(cps.begin(), cps.end());
    const float boxW = x1 - x0, boxH = y1 - y0;
    int size = std::max(4, static_cast<int>(std::min(sizeLimit, boxH)));
    long width = 0;
    // Shrinks pixel by pixel until the line fits. If it does not even fit at 4, the loop ends with
    // the face still set to 4 and width measured for it, and the text sticks out equally on both
    // sides.
    for (; size >= 4; --size) {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        width = 0;
        for (uint32_t cp : cps)
            if (!FT_Load_Char(face, cp, FT_LOAD_DEFAULT)) width += face->glyph->advance.x >> 6;
        if (width <= boxW) break;
    }
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(face->size->metrics.descender >> 6);
    // The descender is negative, so the difference is the full line height. In a box 40 high with
    // 19 and -5 the line takes 24, leaving 8 above it, and the baseline lies at y0 + 27.
    const float baseline = y0 + (boxH - (ascender - descender)) / 2 + ascender;
    float pen = x0 + (boxW - static_cast<float>(width)) / 2;
    for (uint32_t cp : cps) {
        if (FT_Load_Char(face, cp, FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        const int gx = static_cast<int>(std::lround(pen)) + g->bitmap_left;
        // bitmap_top counts upwards from the baseline, while picture rows count downwards.
        const int gy = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x) {
                // Rows are pitch bytes apart, which can be more than the glyph's width. Each byte
                // is the coverage of one pixel.
                const uint8_t a = g->bitmap.buffer[y * static_cast<unsigned>(std::abs(g->bitmap.pitch)) + x];
                if (a) blendOver(pic, gx + static_cast<int>(x), gy + static_cast<int>(y), colour, a / 255.0f);
            }
        pen += static_cast<float>(g->advance.x >> 6);
    }
    return true;
}

namespace {

// Reads the look shared by the picture itself and its layers. The line colour defaults to a darker
// tone of the fill but stays unseen until lineWidth is above 0. After an unknown shape name the
// form is the one Fill starts with, and the error fails the file.
Fill fillOf(const DataFile& file, const JsonValue& d, Rgba defaultColour) {
    Fill f;
    const std::string shape = file.str(d, "shape", "box");
    if (!formNamed(shape, f.form)) file.error("\"%s\" is no shape", shape.c_str());
    f.colour = colourOf(file, d, "colour", defaultColour);
    f.line = colourOf(file, d, "line", shade(f.colour, 0.6f));
    f.lineWidth = static_cast<float>(file.num(d, "lineWidth", 0));
    f.shade = static_cast<float>(file.num(d, "shade", 0.25));
    f.rotation = static_cast<float>(file.num(d, "rotation", 0));
    return f;
}

void drawTextOf(const DataFile& file, const JsonValue& d, Picture& pic, float x0, float y0, float x1, float y1) {
    const std::string t = file.str(d, "text");
    if (t.empty()) return;
    const bool rtl = file.flag(d, "rtl", false);
    const std::string font = file.str(d, "font", rtl ? kArabicFont : kLatinFont);
    // A share of the box height: the default 0.6 gives 38.4 in a box 64 high, which text() cuts to
    // 38 and lowers further if the line is too wide. The padding takes 8% of the width on either
    // side.
    const float size = static_cast<float>(file.num(d, "textSize", 0.6)) * (y1 - y0);
    const Rgba c = colourOf(file, d, "textColour", Rgba{255, 255, 255, 255});
    const float padX = (x1 - x0) * 0.08f;
    if (!text(pic, t, x0 + padX, y0, x1 - padX, y1, size, c, font, rtl)) file.error("font %s cannot be read", font.c_str());
}

} // namespace

// The background comes first, then the layers in file order, each with its own text, and the
// picture's text last, so later items cover earlier ones. Errors do not stop the drawing: a
// picture is returned in any case and the file's error count tells whether it is usable.
Picture describe(const DataFile& file, const JsonValue& d) {
    const std::vector<double> size = file.numbers(d, "size", {64, 64});
    int w = 64, h = 64;
    // The limits apply before anything is allocated; outside them the picture falls back to 64 x
    // 64.
    if (size.size() == 2 && size[0] >= 1 && size[1] >= 1 && size[0] <= 2048 && size[1] <= 2048) {
        w = static_cast<int>(size[0]);
        h = static_cast<int>(size[1]);
    } else {
        file.error("a picture's size must be [w, h] of 1 to 2048");
    }
    Picture pic(w, h);
    const float m = static_cast<float>(file.num(d, "margin", 0));
    const float ax0 = m, ay0 = m, ax1 = w - m, ay1 = h - m;
    fill(pic, ax0, ay0, ax1, ay1, fillOf(file, d, Rgba{200, 200, 200, 255}));
    if (const JsonValue* layers = file.array(d, "layers")) {
        for (const JsonValue& layer : layers->GetArray()) {
            const std::vector<double> box = file.numbers(layer, "box", {0, 0, 1, 1});
            if (box.size() != 4) {
                file.error("a layer's box must be [x, y, w, h]");
                continue;
            }
            // Boxes are shares of the area within the margin. With a width of 100 and a margin of
            // 10, the box [0.5, 0, 0.5, 1] runs from 10 + 0.5 * 80 = 50 to 90.
            const float lx0 = ax0 + static_cast<float>(box[0]) * (ax1 - ax0);
            const float ly0 = ay0 + static_cast<float>(box[1]) * (ay1 - ay0);
            const float lx1 = lx0 + static_cast<float>(box[2]) * (ax1 - ax0);
            const float ly1 = ly0 + static_cast<float>(box[3]) * (ay1 - ay0);
            Rgba def{255, 255, 255, 255};
            Fill f = fillOf(file, layer, def);
            // fillOf falls back to "box", which would paint a white area behind a layer meant to
            // hold just text.
            if (!layer.HasMember("shape")) f.form = Form::None;
            fill(pic, lx0, ly0, lx1, ly1, f);
            drawTextOf(file, layer, pic, lx0, ly0, lx1, ly1);
        }
    }
    drawTextOf(file, d, pic, ax0, ay0, ax1, ay1);
    return pic;
}

} // namespace assetgen::draw
