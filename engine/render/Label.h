#pragma once
// Text labels: TrueType fonts (FreeType glyph atlases), the system font
// and bitmap fonts (.fnt text files).
//
// Kinds:
//  - TTF: a font file given by name (found through the file search paths).
//  - STRING_TEXTURE, the system font: a font *name* ("Arial", "Helvetica",
//    "" ...) mapped to one TrueType file, DejaVu Sans by default; a name
//    that is itself an existing .ttf/.otf file is used as it is. The TTF
//    configuration of a system-font label names no font file.
//  - BMFONT: a .fnt file and its page pictures (see BMFontConfiguration.h).
// Setting a TTF configuration makes a label TTF, setting a bitmap font makes
// it BMFONT, and setting the system font's name or size makes it a
// system-font label.
//
// Layout, in the label's space (y up, origin bottom left of its box):
// lines are split at "\n" and, when a width is given (the dimensions' width,
// else the maximum line width), wrapped at spaces (a word wider than the
// width is cut between letters; CJK characters break anywhere). The box is
// the dimensions where given, else the widest line by the number of lines
// times the line height; that box is the content size. Each line is placed
// by the horizontal alignment inside the box width, and the block of lines
// by the vertical alignment inside the box height (text taller than the box
// runs out of it on the side away from the alignment, or at both ends when
// centred). Characters
// the font lacks are skipped; a bitmap font without a space char advances a
// quarter of its line height for a space.
//
// Colour: TrueType glyphs are drawn in the text colour (setTextColor) times
// the node's displayed colour and opacity, through the A8 glyph program;
// bitmap glyphs show their picture times the text colour and the node's
// colour, through the node's program state (or the standard one).
// Effects (simple forms): an outline (TrueType kinds only) is each glyph's
// stroked border drawn under the glyph in the outline colour; a shadow is
// the glyphs drawn once more, under everything, moved by the shadow offset,
// in the shadow colour (its blur radius is accepted and not applied).
//
// Bad input (a missing font file, a broken .fnt): the create functions
// return null and the setters return false, with a log line; the label
// keeps what it had.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/VertexTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class BMFontConfiguration;
class FontAtlas;
class Texture2D;

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    // An outline of this width in the outline colour (black unless enableOutline set one).
    int outlineSize = 0;
    // Accepted for compatibility; glyphs are always plain coverage.
    bool distanceFieldEnabled = false;
    TTFConfig(const std::string& path = "", float size = 12, int outline = 0)
        : fontFilePath(path), fontSize(size), outlineSize(outline) {}
};

class Label : public Node {
public:
    enum class LabelType { TTF, BMFONT, STRING_TEXTURE };
    enum class LabelEffect { NORMAL, OUTLINE, SHADOW, GLOW, ALL };

    static constexpr const char* DEFAULT_SYSTEM_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* DEFAULT_SYSTEM_FONT_NAME = "Arial";
    static constexpr float DEFAULT_SYSTEM_FONT_SIZE = 12;

    // The file system-font names map to (DejaVu Sans unless changed).
    static void setSystemFontFile(const std::string& path);
    static const std::string& getSystemFontFile();
    // The TrueType file a system-font name stands for.
    static std::string systemFontFileFor(const std::string& fontName);
    // Drops the cached glyph atlases and bitmap-font files.
    static void purgeCachedFonts();

    // An empty system-font label (size 12).
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, float maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);

    Label();
    ~Label() override;
    [[nodiscard]] bool init() override;

    // --- fonts -----------------------------------------------------------
    // A configuration without font file stands for the system font at its
    // size (the label becomes a system-font label).
    virtual bool setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return _ttfConfig; }
    // fontSize 0 keeps the font's own size; otherwise the glyphs are scaled to it.
    virtual bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    float getBMFontSize() const { return _bmFontSize; }
    virtual void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return _systemFontName; }
    virtual void setSystemFontSize(float size);
    float getSystemFontSize() const { return _systemFontSize; }
    LabelType getLabelType() const { return _type; }
    // The glyph atlas of TrueType and system-font labels (null for bitmap fonts).
    FontAtlas* getFontAtlas() const { return _atlas; }
    BMFontConfiguration* getBMFontConfiguration() const { return _bmConfig; }

    // --- text ------------------------------------------------------------
    virtual void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    // Characters (code points), line breaks included.
    size_t getStringLength() const { return _utf32.size(); }
    int getStringNumLines() const { return _numLines; }

    // --- box and alignment -----------------------------------------------
    void setDimensions(float width, float height);
    Size getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    float getWidth() const { return _dimensions.width; }
    float getHeight() const { return _dimensions.height; }
    // Wraps lines at this width when no box width is set (0: no wrap).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }
    void setAlignment(TextHAlignment h) { setAlignment(h, _vAlignment); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, _vAlignment); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(_hAlignment, v); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    // Overrides the font's line height (a value of 0 or less goes back to it).
    void setLineHeight(float height);
    float getLineHeight() const;
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    // Wrapped lines may break between any two letters.
    void setLineBreakWithoutSpace(bool on);

    // --- colour and effects ----------------------------------------------
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // size <= 0 keeps the current outline width (1 when there is none).
    void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void disableEffect();
    void disableEffect(LabelEffect effect);
    bool isOutlineEnabled() const { return _outlineEnabled; }
    int getOutlineSize() const { return _outlineEnabled ? _outlineSize : 0; }
    const Color4B& getOutlineColor() const { return _outlineColor; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    const Size& getShadowOffset() const { return _shadowOffset; }
    const Color4B& getShadowColor() const { return _shadowColor; }
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return _blendFunc; }

    // --- laid-out letters (for tests and hit checks) ------------------------
    struct Letter {
        char32_t ch;
        Rect rect;  // the glyph's picture in the label's space
        int line;
    };
    const std::vector<Letter>& getLetters() const { return _letters; }
    // Draw calls the label queues per draw (one per layer and texture page).
    size_t getBatchCount() const;

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void updateColor() override;
    // Lays the text out again and rebuilds the quads.
    void relayout();
    bool useTTF(const std::string& fontPath, float size);
    void releaseFonts();
    bool isTrueType() const { return _type != LabelType::BMFONT; }

    struct Glyph {
        bool present = false;
        float advance = 0, xOffset = 0, yOffsetFromTop = 0, width = 0, height = 0;
        int page = 0;
        Rect texRect;
    };
    Glyph glyphOf(char32_t ch, bool outline);
    float kerning(char32_t a, char32_t b) const;

    enum class Layer { SHADOW, OUTLINE, FILL };
    struct Batch {
        Layer layer;
        Texture2D* texture;
        std::vector<V3F_C4B_T2F_Quad> quads;
    };

    LabelType _type = LabelType::STRING_TEXTURE;
    TTFConfig _ttfConfig;
    std::string _fontPath;  // the TrueType file in use
    std::string _systemFontName = DEFAULT_SYSTEM_FONT_NAME;
    float _systemFontSize = DEFAULT_SYSTEM_FONT_SIZE;
    std::string _bmFontPath;
    Vec2 _imageOffset;
    float _bmFontSize = 0;
    FontAtlas* _atlas = nullptr;         // retained
    FontAtlas* _outlineAtlas = nullptr;  // retained
    BMFontConfiguration* _bmConfig = nullptr;  // retained

    std::string _text;
    std::u32string _utf32;
    Size _dimensions;
    float _maxLineWidth = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _lineHeightOverride = 0;
    float _additionalKerning = 0;
    bool _breakWithoutSpace = false;

    Color4B _textColor = Color4B::WHITE;
    bool _outlineEnabled = false;
    int _outlineSize = 0;
    Color4B _outlineColor = Color4B::BLACK;
    bool _shadowEnabled = false;
    Color4B _shadowColor = Color4B::BLACK;
    Size _shadowOffset{2, -2};
    int _shadowBlur = 0;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _blendSet = false;

    int _numLines = 0;
    std::vector<Letter> _letters;
    std::vector<Batch> _batches;
    std::deque<QuadCommand> _commands;
};

} // namespace eng
