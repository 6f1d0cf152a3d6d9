#pragma once
// A nine-slice sprite: a picture cut by its cap insets into three columns and
// three rows, drawn at any content size with the corners at their own size,
// the edges stretched along one direction and the centre in both.
//
// The picture is held by an inner Sprite (getSprite(); not a child) that
// keeps the texture, the rectangle, the rotation flag, the trim offset and
// the original size. Cap insets are a rectangle in the picture's pixels
// (origin top left, as in the file): the centre slice. The zero rectangle
// means the default, the centre third in each direction. Insets larger than
// the picture are clipped to it. The slices are cut from the picture's
// rectangle (a trimmed frame's transparent margin is not part of them).
//
// Content size: the picture's size after each initialisation; a size set
// with setContentSize / setPreferredSize stays through later picture changes
// (setSpriteFrame, updateWithSprite). When the size is smaller than the two
// corners together, the corners shrink in proportion and the middle vanishes.
//
// With nine-slicing off the whole picture (with its trim offset) is
// stretched to the content size.
//
// Drawing: all slices in one quad command, so the node's program state,
// blend function and colour apply to all nine parts at once.
// State GRAY draws with the program named GRAY_PROGRAM_NAME in the program
// cache (made on first use from the built-in grey fragment program, weights
// 0.299, 0.587, 0.114, unless a program was registered under that name
// before); NORMAL goes back to the standard program. setGLProgramState sets
// any other program for all nine parts.
#include <string>

#include "engine/base/Types.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/VertexTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class GLProgram;
class Sprite;
class SpriteFrame;
class Texture2D;

class Scale9Sprite : public Node {
public:
    enum class State { NORMAL, GRAY };
    static constexpr const char* GRAY_PROGRAM_NAME = "ShaderUIGrayScale";
    // The grey fragment program (for the no-MVP position-texture-colour vertex program).
    static const char* grayFragmentSource();
    // The program of GRAY_PROGRAM_NAME from the program cache, made and
    // registered when the cache has none.
    static GLProgram* getGrayProgram();

    // Autoreleased, or null when the picture cannot be loaded.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    Scale9Sprite();
    ~Scale9Sprite() override;

    // No picture.
    [[nodiscard]] bool init() override;
    // The whole file, keeping the cap insets already set (so a sprite made
    // with insets and a picture loaded later keeps its slicing).
    [[nodiscard]] virtual bool initWithFile(const std::string& file);
    // The whole file (rect zero) or a rectangle of it, with these insets.
    [[nodiscard]] virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    [[nodiscard]] virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    [[nodiscard]] virtual bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    [[nodiscard]] virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);
    // The picture of `sprite` (its texture, rectangle, rotation, offset and
    // original size). False for a null sprite or one without texture.
    [[nodiscard]] virtual bool initWithSprite(Sprite* sprite, const Rect& capInsets);
    // As initWithSprite but with the given rectangle and rotation, keeping a
    // content size that was set.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    // Shows another frame, keeping a content size that was set.
    virtual void setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);

    // The inner sprite holding the picture (null before any picture).
    Sprite* getSprite() const { return _picture; }
    Texture2D* getTexture() const;
    // The picture's untrimmed size.
    Size getOriginalSize() const;

    // --- slicing ---------------------------------------------------------
    virtual void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }
    // The insets in use (the default third when the cap insets are zero).
    float getInsetLeft() const;
    float getInsetTop() const;
    float getInsetRight() const;
    float getInsetBottom() const;
    void setInsetLeft(float v);
    void setInsetTop(float v);
    void setInsetRight(float v);
    void setInsetBottom(float v);
    virtual void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _scale9Enabled; }

    void setContentSize(const Size& size) override;
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getPreferredSize() const { return _contentSize; }

    // --- state, flips, blend ----------------------------------------------
    virtual void setState(State state);
    State getState() const { return _state; }
    virtual void setFlippedX(bool flipped);
    virtual void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }
    virtual void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // --- drawing ---------------------------------------------------------
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // The quads drawn (after the last layout), in the node's space.
    const V3F_C4B_T2F_Quad* getQuads() const { return _quads; }
    size_t getQuadCount() const { return _quadCount; }

protected:
    void updateColor() override;
    // Takes the picture of `sprite` with `rect` and `rotated`.
    bool setPicture(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets, bool keepSize);
    void layout();
    struct Insets {
        float left, top, right, bottom;
    };
    Insets effectiveInsets() const;
    // Texture coordinates of a point of the picture (pixels, origin top left).
    Tex2F texAt(float px, float py) const;

    Sprite* _picture = nullptr;  // retained, not a child
    Rect _rect;
    bool _rotated = false;
    Rect _capInsets;
    bool _scale9Enabled = true;
    bool _sizeSet = false;
    State _state = State::NORMAL;
    bool _flippedX = false, _flippedY = false;
    bool _opacityModifyRGB = true;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad _quads[9]{};
    size_t _quadCount = 0;
    QuadCommand _command;
};

} // namespace eng
