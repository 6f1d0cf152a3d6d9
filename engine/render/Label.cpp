/*
 * Turns text, a font and box settings into textured quads, grouped by layer and texture page, and
 * queues them for drawing. Most setters store their value and call relayout(), which splits the
 * text into lines, places each glyph and rebuilds the letters and batches; it ends in
 * updateColor(), which writes the vertex colours that draw() then uses. A label holds either glyph
 * atlases or a bitmap font, and taking one kind releases the other. The font kind and the font
 * have to be in place before relayout() runs, since without a matching font it produces no lines.
 */
#include "engine/render/Label.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/BMFontConfiguration.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace eng {
namespace {

// Built on first call, so the path is ready even if another static initialiser asks for it.
std::string& systemFontFile() {
    static std::string path = Label::DEFAULT_SYSTEM_FONT_FILE;
    return path;
}

// A line break is not a space here: relayout() splits at it before any wrapping. A no-break space
// is not one either, so it offers no place to wrap.
bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

// Letters after which a line may break without a space (CJK scripts).
bool isCJK(char32_t c) {
    // The ideographic space U+3000 falls in these ranges, so a line may break after it, but
    // isSpace() does not count it and its width stays in the line.
    return (c >= 0x3040 && c <= 0x30FF) ||  // kana
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) ||  // hangul
           (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Retaining before releasing matters when both are the same atlas: a count of 1 goes to 2 and back
// to 1 instead of reaching 0. A null value empties the slot.
void retainSwap(FontAtlas*& slot, FontAtlas* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}

// The products are computed as int, so 255 * 255 does not overflow, and the division rounds down:
// 200 at alpha 128 gives 25600 / 255 = 100.
Color4B premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return Color4B(static_cast<uint8_t>(r * a / 255), static_cast<uint8_t>(g * a / 255),
                   static_cast<uint8_t>(b * a / 255), a);
}

// init() runs before the callback, so the callback starts from a label that has already tried to
// load the default system font, and replaces that font where it needs another.
template <typename F>
Label* make(F&& init) {
    return createInitialisedBy<Label>([&](Label* l) { return l->init() && init(l); });
}

} // namespace

// --- system font and caches --------------------------------------------------

void Label::setSystemFontFile(const std::string& path) { systemFontFile() = path; }
const std::string& Label::getSystemFontFile() { return systemFontFile(); }

// A plain name such as "Arial" has no font extension and gets the shared file. A name with one
// gets it too when the search paths do not find that file.
std::string Label::systemFontFileFor(const std::string& fontName) {
    std::string ext = FileUtils::getInstance()->getFileExtension(fontName);
    if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") {
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (!full.empty()) return full;
    }
    return systemFontFile();
}

void Label::purgeCachedFonts() {
    FontAtlas::purge();
    BMFontConfiguration::purge();
}

// --- creation ------------------------------------------------------------------

Label* Label::create() {
    return make([](Label*) { return true; });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return make([&](Label* l) {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // sizes; the other size checks do the same.
        if (!(fontSize > 0)) {
            logPrint(LOG_WARN, "Label", "system font size %g is not usable", double(fontSize));
            return false;
        }
        l->_systemFontName = font;
        l->_systemFontSize = fontSize;
        // Unlike in init(), a font that cannot be loaded makes the creation fail.
        if (!l->useTTF(systemFontFileFor(font), fontSize)) return false;
        l->_type = LabelType::STRING_TEXTURE;
        l->_dimensions = dimensions;
        l->_hAlignment = h;
        l->_vAlignment = v;
        l->setString(text);
        // setString() returns early for an empty text, as the label's text is still empty, so the
        // box and alignment stored above need this call to take effect.
        l->relayout();
        return true;
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return make([&](Label* l) {
        // Stored directly, without a layout for each; the one in setTTFConfig() applies all three.
        // Negative dimensions skip the clamp of setDimensions(), but relayout() tests for > 0 and
        // treats them as not given.
        l->_dimensions = dimensions;
        l->_hAlignment = h;
        l->_vAlignment = v;
        if (!l->setTTFConfig(TTFConfig(fontFile, fontSize))) return false;
        l->setString(text);
        return true;
    });
}

Label* Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment h, float maxLineWidth) {
    return make([&](Label* l) {
        l->_hAlignment = h;
        l->_maxLineWidth = maxLineWidth;
        if (!l->setTTFConfig(config)) return false;
        l->setString(text);
        return true;
    });
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                               float maxLineWidth, const Vec2& imageOffset) {
    return make([&](Label* l) {
        l->_hAlignment = h;
        l->_maxLineWidth = maxLineWidth;
        if (!l->setBMFontFilePath(fntFile, imageOffset)) return false;
        l->setString(text);
        return true;
    });
}

Label::Label() { _anchorPoint = Vec2::ANCHOR_MIDDLE; }

Label::~Label() { releaseFonts(); }

// Leaves all three pointers null, so a second call does nothing.
void Label::releaseFonts() {
    retainSwap(_atlas, nullptr);
    retainSwap(_outlineAtlas, nullptr);
    if (_bmConfig) _bmConfig->release();
    _bmConfig = nullptr;
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _type = LabelType::STRING_TEXTURE;
    // A missing system font leaves a label that draws nothing (logged).
    useTTF(systemFontFileFor(_systemFontName), _systemFontSize);
    relayout();
    return true;
}

// --- fonts -------------------------------------------------------------------

bool Label::useTTF(const std::string& fontPath, float size) {
    // All lookups that can fail come before any member changes, so on failure the font in use
    // stays. The label's type is left to the caller, who must set it before relayout(): a label
    // still marked BMFONT would look for a bitmap font and lay out nothing.
    FontAtlas* fill = FontAtlas::getOrCreate(fontPath, size, 0);
    if (!fill) {
        logPrint(LOG_WARN, "Label", "font %s at size %g cannot be used", fontPath.c_str(), double(size));
        return false;
    }
    // The outline is optional: if its atlas cannot be made the call still succeeds, and relayout()
    // skips that layer.
    FontAtlas* outline = nullptr;
    if (_outlineEnabled && _outlineSize > 0) outline = FontAtlas::getOrCreate(fontPath, size, _outlineSize);
    retainSwap(_atlas, fill);
    retainSwap(_outlineAtlas, outline);
    if (_bmConfig) _bmConfig->release();
    _bmConfig = nullptr;
    _fontPath = fontPath;
    return true;
}

bool Label::setTTFConfig(const TTFConfig& config) {
    if (config.fontFilePath.empty()) {
        // No file: the default font, the system font at the configuration's size.
        if (!(config.fontSize > 0)) {
            logPrint(LOG_WARN, "Label", "font size %g is not usable", double(config.fontSize));
            return false;
        }
        _systemFontSize = config.fontSize;
        if (!useTTF(systemFontFileFor(_systemFontName), config.fontSize)) return false;
        // Has to precede enableOutline(), which only stores the colour while the label is still a
        // bitmap one.
        _type = LabelType::STRING_TEXTURE;
        _ttfConfig = config;
        if (config.outlineSize > 0) enableOutline(_outlineColor, config.outlineSize);
        relayout();
        return true;
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(config.fontFilePath);
    if (full.empty()) {
        logPrint(LOG_WARN, "Label", "font file %s not found", config.fontFilePath.c_str());
        return false;
    }
    if (!(config.fontSize > 0)) {
        logPrint(LOG_WARN, "Label", "font size %g is not usable", double(config.fontSize));
        return false;
    }
    // useTTF() reads the outline members to choose the outline atlas, so they are set ahead of it
    // and put back if the font fails. An outline size of 0 does not switch off an outline already
    // on; disableEffect() does.
    bool wasOutline = _outlineEnabled;
    int oldOutline = _outlineSize;
    if (config.outlineSize > 0) {
        _outlineEnabled = true;
        _outlineSize = config.outlineSize;
    }
    if (!useTTF(full, config.fontSize)) {
        _outlineEnabled = wasOutline;
        _outlineSize = oldOutline;
        return false;
    }
    _type = LabelType::TTF;
    _ttfConfig = config;
    relayout();
    return true;
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset, float fontSize) {
    BMFontConfiguration* config = BMFontConfiguration::getOrCreate(fntFile);
    if (!config) return false;
    // Retained before releaseFonts(), because the cache may return the very configuration this
    // label already holds. This reference then passes to _bmConfig, so it is not retained again.
    config->retain();
    releaseFonts();
    _bmConfig = config;
    _type = LabelType::BMFONT;
    _bmFontPath = fntFile;
    _imageOffset = imageOffset;
    _bmFontSize = fontSize > 0 ? fontSize : 0;
    _fontPath.clear();
    relayout();
    return true;
}

void Label::setSystemFontName(const std::string& name) {
    _systemFontName = name;
    // If the file cannot be used, the label goes on with its present font and type, while the new
    // name stays recorded for the next size change.
    if (useTTF(systemFontFileFor(name), _systemFontSize)) {
        _type = LabelType::STRING_TEXTURE;
        _ttfConfig.fontFilePath.clear();
    }
    relayout();
}

void Label::setSystemFontSize(float size) {
    if (!(size > 0)) {
        logPrint(LOG_WARN, "Label", "system font size %g is not usable", double(size));
        return;
    }
    _systemFontSize = size;
    if (useTTF(systemFontFileFor(_systemFontName), size)) {
        _type = LabelType::STRING_TEXTURE;
        _ttfConfig.fontFilePath.clear();
    }
    relayout();
}

// --- text and box ------------------------------------------------------------

void Label::setString(const std::string& text) {
    // An unchanged text costs no layout, so code may set the same string every frame.
    if (text == _text) return;
    _text = text;
    if (!utf8ToUtf32(text, &_utf32))
        logPrint(LOG_WARN, "Label", "text with invalid UTF-8; the broken bytes show as U+FFFD");
    relayout();
}

void Label::setDimensions(float width, float height) {
    // Zero means "not given" to relayout(), so negative values become that.
    _dimensions = Size(std::max(0.f, width), std::max(0.f, height));
    relayout();
}

void Label::setMaxLineWidth(float width) {
    _maxLineWidth = std::max(0.f, width);
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _hAlignment = h;
    _vAlignment = v;
    relayout();
}

void Label::setLineHeight(float height) {
    _lineHeightOverride = height > 0 ? height : 0;
    relayout();
}

float Label::getLineHeight() const {
    // An override is used as it is, without the bitmap scale. Otherwise a bitmap font made for
    // size 32 and shown at 24 has scale 0.75, and its line height of 40 becomes 30.
    if (_lineHeightOverride > 0) return _lineHeightOverride;
    if (isTrueType()) return _atlas ? _atlas->getLineHeight() : 0.f;
    if (!_bmConfig) return 0.f;
    float scale = _bmFontSize > 0 ? _bmFontSize / _bmConfig->getFontSize() : 1.f;
    return _bmConfig->getLineHeight() * scale;
}

void Label::setAdditionalKerning(float space) {
    // Added between neighbouring letters and not before the first of a line; a negative value
    // draws them closer.
    _additionalKerning = space;
    relayout();
}

void Label::setLineBreakWithoutSpace(bool on) {
    _breakWithoutSpace = on;
    relayout();
}

// --- colour and effects --------------------------------------------------------

void Label::setTextColor(const Color4B& color) {
    _textColor = color;
    // Positions do not depend on the colour, so rewriting the vertex colours is enough.
    updateColor();
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    _outlineColor = outlineColor;
    if (!isTrueType()) return;  // bitmap fonts draw no outline
    // With the default of -1, a label that had width 3 keeps it and one that had none gets 1.
    if (outlineSize > 0) _outlineSize = outlineSize;
    if (_outlineSize <= 0) _outlineSize = 1;
    _outlineEnabled = true;
    if (_type == LabelType::TTF) _ttfConfig.outlineSize = _outlineSize;
    if (!_fontPath.empty() && _atlas) {
        // The size comes from the fill atlas in use, not from the stored settings, so that the two
        // layers match.
        retainSwap(_outlineAtlas, FontAtlas::getOrCreate(_fontPath, _atlas->getFontSize(), _outlineSize));
    }
    relayout();
}

void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int blurRadius) {
    // The shadow has quads of its own, so switching it on takes a layout and not just new colours.
    // The offset moves those quads only; the content size does not grow.
    _shadowEnabled = true;
    _shadowColor = shadowColor;
    _shadowOffset = offset;
    _shadowBlur = blurRadius;
    relayout();
}

void Label::disableEffect() { disableEffect(LabelEffect::ALL); }

void Label::disableEffect(LabelEffect effect) {
    if (effect == LabelEffect::OUTLINE || effect == LabelEffect::ALL) {
        // _outlineSize is kept, so a later enableOutline() without a size brings the old width
        // back.
        _outlineEnabled = false;
        _ttfConfig.outlineSize = 0;
        retainSwap(_outlineAtlas, nullptr);
    }
    if (effect == LabelEffect::SHADOW || effect == LabelEffect::ALL) _shadowEnabled = false;
    relayout();
}

void Label::setBlendFunc(const BlendFunc& blend) {
    _blendFunc = blend;
    // Until this is set, draw() chooses the blending for each batch from its texture.
    _blendSet = true;
}

// --- layout --------------------------------------------------------------------

Label::Glyph Label::glyphOf(char32_t ch, bool outline) {
    // A glyph returned with present still false has no advance and no picture, and callers skip
    // it.
    Glyph g;
    if (isTrueType()) {
        FontAtlas* a = outline ? _outlineAtlas : _atlas;
        if (!a) return g;
        const FontGlyph* fg = a->getGlyph(ch);
        if (!fg) return g;
        g.present = true;
        g.advance = fg->advance;
        g.xOffset = fg->bearingX;
        // bearingY runs from the baseline up to the picture's top, while layout works down from
        // the line's top: ascender 20 and bearing 14 put the picture 6 below it.
        g.yOffsetFromTop = a->getAscender() - fg->bearingY;
        g.width = float(fg->width);
        g.height = float(fg->height);
        g.page = fg->page;
        g.texRect = fg->texRect;
        return g;
    }
    if (!_bmConfig) return g;
    float scale = _bmFontSize > 0 ? _bmFontSize / _bmConfig->getFontSize() : 1.f;
    const BMFontChar* c = _bmConfig->getChar(ch);
    if (!c) {
        if (isSpace(ch)) {
            g.present = true;
            g.advance = _bmConfig->getLineHeight() * scale * 0.25f;
        }
        return g;
    }
    g.present = true;
    g.advance = c->xAdvance * scale;
    g.xOffset = c->xOffset * scale;
    g.yOffsetFromTop = c->yOffset * scale;
    g.width = c->rect.size.width * scale;
    g.height = c->rect.size.height * scale;
    g.page = c->page;
    // Not scaled, since it is in pixels of the page picture; only the sizes on screen follow the
    // font size.
    g.texRect = Rect(c->rect.origin + _imageOffset, c->rect.size);
    return g;
}

float Label::kerning(char32_t a, char32_t b) const {
    // The fill atlas gives the kerning for the outline too, as both layers share one pen.
    if (isTrueType()) return _atlas ? _atlas->getKerning(a, b) : 0.f;
    if (!_bmConfig) return 0.f;
    float scale = _bmFontSize > 0 ? _bmFontSize / _bmConfig->getFontSize() : 1.f;
    return _bmConfig->getKerning(a, b) * scale;
}

void Label::relayout() {
    _letters.clear();
    _batches.clear();
    _numLines = 0;
    const bool haveFont = isTrueType() ? _atlas != nullptr : _bmConfig != nullptr;
    const float lineHeight = getLineHeight();
    const size_t n = _utf32.size();

    // A line as a half-open range of _utf32, with its width as measure() gives it.
    struct Span {
        size_t begin, end;
        float width;
    };
    std::vector<Span> lines;
    // The pen after the letters [b, e), trailing spaces left out.
    auto measure = [&](size_t b, size_t e) {
        // Advances of 10, 10 and 5 for "ab " give 20, not 25, so right-aligned text ends at its
        // last letter. This loop, the one in wrap() and the placing loop below must add kerning
        // and advances in the same way, or the measured widths no longer fit what is drawn.
        float pen = 0, lastEnd = 0;
        for (size_t k = b; k < e; ++k) {
            char32_t c = _utf32[k];
            if (k > b) pen += kerning(_utf32[k - 1], c) + _additionalKerning;
            Glyph g = glyphOf(c, false);
            if (g.present) pen += g.advance;
            if (!isSpace(c)) lastEnd = pen;
        }
        return lastEnd;
    };
    const float maxWidth = _dimensions.width > 0 ? _dimensions.width : _maxLineWidth;
    auto wrap = [&](size_t b, size_t e) {
        size_t start = b;
        for (;;) {
            float pen = 0;
            size_t lastBreak = std::u32string::npos;
            size_t cut = std::u32string::npos;
            for (size_t k = start; k < e; ++k) {
                char32_t c = _utf32[k];
                Glyph g = glyphOf(c, false);
                float a = (g.present ? g.advance : 0.f) +
                          (k > start ? kerning(_utf32[k - 1], c) + _additionalKerning : 0.f);
                // Spaces never overflow a line, as they are not counted at its end. Requiring k >
                // start leaves at least one character on each line, so the loop advances even when
                // the width is below one letter. The 0.01 lets a line that fits exactly survive
                // float rounding.
                if (!isSpace(c) && maxWidth > 0 && k > start && pen + a > maxWidth + 0.01f) {
                    // With width 50 and advances of 10, "abc defg" overflows at "e". The last
                    // break is after the space, giving "abc " and "defg"; with _breakWithoutSpace
                    // the cut falls at "e" itself, giving "abc d" and "efg".
                    cut = (!_breakWithoutSpace && lastBreak != std::u32string::npos && lastBreak > start) ? lastBreak
                                                                                                         : k;
                    break;
                }
                pen += a;
                if (isSpace(c) || isCJK(c)) lastBreak = k + 1;
            }
            // An empty range also ends here and adds a line of width 0, which is how blank lines
            // keep their height.
            if (cut == std::u32string::npos) {
                lines.push_back({start, e, measure(start, e)});
                return;
            }
            lines.push_back({start, cut, measure(start, cut)});
            // Spaces at the wrap are dropped so the next line starts with a letter; indentation at
            // the start of a paragraph stays. If only spaces are left, no further line is added.
            start = cut;
            while (start < e && isSpace(_utf32[start])) ++start;
            if (start >= e) return;
        }
    };
    if (haveFont && n > 0) {
        size_t paragraph = 0;
        // Runs one past the end so that the last paragraph is wrapped as well. A text ending in a
        // line break therefore gets an empty last line: "a\n" has two lines.
        for (size_t p = 0; p <= n; ++p) {
            if (p == n || _utf32[p] == '\n') {
                wrap(paragraph, p);
                paragraph = p + 1;
            }
        }
    }
    _numLines = static_cast<int>(lines.size());

    float widest = 0;
    for (const Span& s : lines) widest = std::max(widest, s.width);
    const float boxW = _dimensions.width > 0 ? _dimensions.width : std::ceil(widest);
    const float textH = float(lines.size()) * lineHeight;
    const float boxH = _dimensions.height > 0 ? _dimensions.height : textH;
    // y points up, so this is the upper edge of the first line. A box 100 high with 40 of text
    // gives 100 for top, 70 for centre and 40 for bottom. It is rounded, like x0 below, to start
    // lines on whole units.
    float top = boxH;
    if (_vAlignment == TextVAlignment::CENTER) top = boxH - (boxH - textH) * 0.5f;
    else if (_vAlignment == TextVAlignment::BOTTOM) top = textH;
    top = std::round(top);
    // The qualified call is not virtual, so an override in a derived class does not run during
    // layout.
    Node::setContentSize(Size(boxW, boxH));

    std::vector<Batch> shadow, outline, fill;
    auto pageOf = [&](const Glyph& g, bool outlineLayer) -> Texture2D* {
        if (isTrueType()) {
            // Page numbers count within one atlas, so an outline glyph has to be looked up in the
            // outline atlas.
            FontAtlas* a = outlineLayer ? _outlineAtlas : _atlas;
            return a ? a->getPage(g.page) : nullptr;
        }
        return _bmConfig ? _bmConfig->getPageTexture(g.page) : nullptr;
    };
    auto addQuad = [&](std::vector<Batch>& layerBatches, Layer layer, Texture2D* tex, const Rect& r,
                       const Rect& texRect) {
        // Without a page texture nothing is drawn, though the placing loop has already recorded
        // the letter.
        if (!tex) return;
        Batch* batch = nullptr;
        for (Batch& b : layerBatches)
            if (b.texture == tex) batch = &b;
        if (!batch) {
            layerBatches.push_back(Batch{layer, tex, {}});
            batch = &layerBatches.back();
        }
        // At least 1, so a texture without size does not divide by zero.
        float W = float(std::max(1, tex->getPixelsWide())), H = float(std::max(1, tex->getPixelsHigh()));
        V3F_C4B_T2F_Quad q{};
        // Texture coordinates go from pixels to fractions of the page. White is only a filler
        // until updateColor() runs.
        setQuad(q, r, texRect.getMinX() / W, texRect.getMinY() / H, texRect.getMaxX() / W, texRect.getMaxY() / H,
                Color4B::WHITE);
        batch->quads.push_back(q);
    };

    for (size_t li = 0; li < lines.size(); ++li) {
        const Span& s = lines[li];
        float x0 = 0;
        if (_hAlignment == TextHAlignment::CENTER) x0 = (boxW - s.width) * 0.5f;
        else if (_hAlignment == TextHAlignment::RIGHT) x0 = boxW - s.width;
        x0 = std::round(x0);
        const float lineTop = top - float(li) * lineHeight;
        float pen = 0;
        for (size_t k = s.begin; k < s.end; ++k) {
            char32_t c = _utf32[k];
            if (k > s.begin) pen += kerning(_utf32[k - 1], c) + _additionalKerning;
            Glyph g = glyphOf(c, false);
            // A missing character adds no advance, but the additional kerning beside it has
            // already moved the pen.
            if (!g.present) continue;
            if (g.width > 0 && g.height > 0) {
                // With the line's top at 100, an offset of 6 and a height of 14, the rectangle
                // starts at y 80 and reaches up to 94.
                Rect r(x0 + pen + g.xOffset, lineTop - g.yOffsetFromTop - g.height, g.width, g.height);
                // Spaces and missing characters are not recorded, so an index into _letters is not
                // an index into the string.
                _letters.push_back({c, r, static_cast<int>(li)});
                Texture2D* tex = pageOf(g, false);
                addQuad(fill, Layer::FILL, tex, r, g.texRect);
                if (_shadowEnabled) {
                    Rect sr(r.origin + Vec2(_shadowOffset.width, _shadowOffset.height), r.size);
                    addQuad(shadow, Layer::SHADOW, tex, sr, g.texRect);
                }
            }
            if (_outlineEnabled && _outlineAtlas && isTrueType()) {
                // The outline glyph has its own offsets and size but starts from the same pen,
                // which keeps it around its fill glyph. Its shadow copy makes the shadow as wide
                // as the outlined letter.
                Glyph og = glyphOf(c, true);
                if (og.present && og.width > 0 && og.height > 0) {
                    Rect r(x0 + pen + og.xOffset, lineTop - og.yOffsetFromTop - og.height, og.width, og.height);
                    addQuad(outline, Layer::OUTLINE, pageOf(og, true), r, og.texRect);
                    if (_shadowEnabled) {
                        Rect sr(r.origin + Vec2(_shadowOffset.width, _shadowOffset.height), r.size);
                        addQuad(shadow, Layer::SHADOW, pageOf(og, true), sr, og.texRect);
                    }
                }
            }
            pen += g.advance;
        }
    }
    // draw() queues the batches in this order, so it sets what lies on top: shadow first, then
    // outline, then fill.
    for (auto* layer : {&shadow, &outline, &fill})
        for (Batch& b : *layer) _batches.push_back(std::move(b));
    // The new quads are still white and need their colours before they are drawn.
    updateColor();
}

size_t Label::getBatchCount() const {
    size_t n = 0;
    for (const Batch& b : _batches)
        if (!b.quads.empty()) ++n;
    return n;
}

// --- colour and drawing --------------------------------------------------------

void Label::updateColor() {
    const uint8_t op = _displayedOpacity;
    auto scaled = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); };
    for (Batch& b : _batches) {
        // Has to agree with the same test in draw(), which picks the default blending; otherwise
        // the edges and fading come out wrong.
        bool premultiplied = isTrueType() || !b.texture || b.texture->hasPremultipliedAlpha();
        Color4B c;
        switch (b.layer) {
            case Layer::FILL:
                // Only the fill takes the node's displayed colour; outline and shadow follow its
                // opacity alone. A text alpha of 128 at opacity 128 gives 16384 / 255 = 64.
                c = Color4B(scaled(_textColor.r, _displayedColor.r), scaled(_textColor.g, _displayedColor.g),
                            scaled(_textColor.b, _displayedColor.b), scaled(_textColor.a, op));
                break;
            case Layer::OUTLINE:
                c = Color4B(_outlineColor.r, _outlineColor.g, _outlineColor.b, scaled(_outlineColor.a, op));
                break;
            case Layer::SHADOW:
                c = Color4B(_shadowColor.r, _shadowColor.g, _shadowColor.b, scaled(_shadowColor.a, op));
                break;
        }
        // Comes after the opacity is worked into the alpha, so the colour channels fade with it.
        if (premultiplied) c = premultiply(c.r, c.g, c.b, c.a);
        for (V3F_C4B_T2F_Quad& q : b.quads) q.tl.colors = q.bl.colors = q.tr.colors = q.br.colors = c;
    }
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer || _batches.empty()) return;
    // The node's own program state serves bitmap fonts only; TrueType labels replace it with the
    // glyph program below.
    GLProgramState* state = _glProgramState;
    if (isTrueType())
        state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR);
    // The renderer is given the commands' addresses, so they are members, not locals. Growing a
    // deque at its end leaves existing elements where they are, and the list is never shortened
    // here.
    if (_commands.size() < _batches.size()) _commands.resize(_batches.size());
    size_t i = 0;
    for (const Batch& b : _batches) {
        if (b.quads.empty() || !b.texture) continue;
        BlendFunc blend = _blendFunc;
        if (!_blendSet) {
            bool premultiplied = isTrueType() || b.texture->hasPremultipliedAlpha();
            blend = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
        // Counted apart from the batches, so a skipped batch leaves no unused command in between.
        QuadCommand& cmd = _commands[i++];
        cmd.init(_globalZOrder, b.texture, state, blend, b.quads.data(), b.quads.size(), transform, flags);
        renderer->addCommand(&cmd);
    }
}

} // namespace eng
