#pragma once
// Drawing the pack's pictures: anti-aliased filled forms with an outline and a
// soft top-to-bottom shade, and text rendered with FreeType. Pixel (0, 0) is
// the top left; every form is sampled 4 x 4 times per pixel, so the result is
// the same bytes on every run.
//
// A picture description (data files of the pictures family, inline pictures
// of layouts and particle textures):
//   { "size": [w, h], "margin": px (transparent border, default 0),
//     "shape": FORM, "colour": "#rrggbb[aa]", "line": "#..." (default: the
//     colour darkened), "lineWidth": px, "shade": 0..1 (default 0.25),
//     "text": "OK", "textColour": "#...", "textSize": 0..1 (of the height),
//     "font": "/usr/share/fonts/...ttf", "rtl": true (right-to-left text),
//     "layers": [ { "shape": FORM, "box": [x, y, w, h] (fractions of the area
//                   inside the margin, from its top left), "colour", "line",
//                   "lineWidth", "shade", "text", "textColour", "textSize",
//                   "rotation": degrees }, ... ] }
// FORM: "box", "round", "ellipse", "star", "heart", "diamond", "triangle",
// "arrow" (pointing left), "drop", "cloud", "house", "ring", "cross", "check",
// "moon", "leaf", "none".
#include <cstdint>
#include <string>
#include <vector>

#include "DataFile.h"
#include "Picture.h"

namespace assetgen::draw {

enum class Form { None, Box, Round, Ellipse, Star, Heart, Diamond, Triangle, Arrow, Drop, Cloud, House, Ring, Cross, Check, Moon, Leaf };

// False for a name that is no form.
bool formNamed(const std::string& name, Form& out);

struct Fill {
    Form form = Form::Box;
    Rgba colour;
    Rgba line;
    float lineWidth = 0;  // pixels
    float shade = 0.25f;  // the top is this much lighter, the bottom this much darker
    float rotation = 0;   // degrees, clockwise, about the box centre
};

// Paints the form into the box (pixels, top left x0, y0 to x1, y1), blended
// over what the picture holds.
void fill(Picture& pic, float x0, float y0, float x1, float y1, const Fill& f);

// Renders UTF-8 text centred in the box, as large as fits (at most sizeLimit
// pixels high); rtl lays the characters out from the right. False when the
// font cannot be read.
bool text(Picture& pic, const std::string& utf8, float x0, float y0, float x1, float y1, float sizeLimit,
          Rgba colour, const std::string& fontFile, bool rtl);

// Blends src over dst with its top left at (x, y).
void paste(Picture& dst, const Picture& src, int x, int y);

// A picture made from a description (see above); errors go to the file.
Picture describe(const DataFile& file, const JsonValue& desc);

// Text helpers of numbered series: every occurrence replaced; "%02d" and
// "%d" in a pattern replaced by n.
std::string replaceAll(std::string s, const std::string& from, const std::string& to);
std::string formatNumber(const std::string& pattern, int n);
// Numbers a description in place: "{n}" in its texts becomes n, and its
// colours turn around the colour wheel by hue degrees.
void numbered(JsonValue& v, int n, float hue, rapidjson::Document::AllocatorType& alloc);

// The members of over put into base (replacing those of the same name).
void overlay(JsonValue& base, const JsonValue& over, rapidjson::Document::AllocatorType& alloc);

// The code points of UTF-8 text (broken sequences are skipped).
std::vector<uint32_t> codePoints(const std::string& utf8);

// The default text faces.
extern const char* const kLatinFont;
extern const char* const kArabicFont;

} // namespace assetgen::draw
