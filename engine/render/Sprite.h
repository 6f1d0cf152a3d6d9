#pragma once
// A node that shows a rectangle of a texture: the picture node of the engine.
//
// Geometry: the sprite's content size is the untrimmed size of what it shows
// (a sprite frame's original size, or the rectangle's size). The picture's
// quad lies inside that box at the frame's offset: for a trimmed frame the
// quad is smaller than the content size, placed where the trimmed part lies
// in the original. Flips mirror the picture (and the trim offset) inside the
// box without changing the node's transform.
//
// Texture rectangles are in texture pixels with the origin at the top left
// of the texture; rotated rectangles are stored turned 90 degrees clockwise
// (see SpriteFrame.h).
//
// Drawing: one quad through the renderer's quad path, so consecutive sprites
// of one texture, program and blend function share a draw call. The vertex
// colour is the displayed colour and opacity, premultiplied by the opacity
// when the texture is premultiplied. The blend function follows the texture
// when the texture changes: (ONE, ONE_MINUS_SRC_ALPHA) for premultiplied
// textures, (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) for straight ones.
// The program: the node's program state (Node::setGLProgramState), or the
// standard position-texture-colour program when none is set; a sprite keeps
// its program state when its picture changes.
//
// A sprite without texture draws nothing unless it has a non-empty texture
// rectangle, in which case it draws a plain rectangle in its colour.
#include <string>

#include "engine/base/Types.h"
#include "engine/render/RenderCommand.h"
#include "engine/render/VertexTypes.h"
#include "engine/scene/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    // Autoreleased, or null when the initialisation fails.
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;

    // An empty sprite: no texture, zero rectangle.
    [[nodiscard]] bool init() override;
    // The file's texture through the texture cache, whole or a rectangle of
    // it; false (the sprite unchanged) when it cannot be loaded.
    [[nodiscard]] virtual bool initWithFile(const std::string& file);
    [[nodiscard]] virtual bool initWithFile(const std::string& file, const Rect& rect);
    // The texture's whole picture (or nothing for a null texture).
    [[nodiscard]] virtual bool initWithTexture(Texture2D* texture);
    [[nodiscard]] virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    // Every texture initialisation ends here: the texture, the rectangle,
    // anchor (0.5, 0.5), no flips, no trim offset.
    [[nodiscard]] virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    // False (the sprite unchanged) for a null frame or one whose texture
    // cannot be loaded.
    [[nodiscard]] virtual bool initWithSpriteFrame(SpriteFrame* frame);
    // False (the sprite unchanged) when the frame cache has no such frame.
    [[nodiscard]] virtual bool initWithSpriteFrameName(const std::string& name);

    // --- texture and rectangle -------------------------------------------
    // Changes the texture only (the rectangle stays); null clears it.
    virtual void setTexture(Texture2D* texture);
    // The file's texture and its whole rectangle; a file that cannot be
    // loaded leaves the sprite as it was (and logs).
    virtual void setTexture(const std::string& file);
    Texture2D* getTexture() const { return _texture; }
    // The rectangle of the texture shown, unrotated, not trimmed: the
    // content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    // Where the quad's bottom-left corner lies in the content box.
    const Vec2& getOffsetPosition() const { return _offsetPosition; }

    // --- frames ----------------------------------------------------------
    // Shows the frame: its texture, rectangle, rotation, offset and original
    // size. A null frame (or one without texture) changes nothing.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // The frame of that name from the frame cache (nothing when unknown).
    virtual void setSpriteFrame(const std::string& name);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // A new frame (autoreleased) describing what the sprite shows now.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // --- flips -----------------------------------------------------------
    virtual void setFlippedX(bool flipped);
    virtual void setFlippedY(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    bool isFlippedY() const { return _flippedY; }

    // --- blend and colour -------------------------------------------------
    virtual void setBlendFunc(const BlendFunc& blend) { _blendFunc = blend; }
    virtual const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }

    // --- drawing ---------------------------------------------------------
    // A node's visit, with the sprite's own drawing at hand.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    // The quad's corners in the node's space (after trim offset and flips).
    Rect getQuadRect() const;

private:
    // A visit with children around the sprite's own drawing (out of line:
    // the visit of a leaf keeps few registers).
    [[gnu::noinline]] void visitWithChildren(Renderer* renderer, const Mat4& transform, uint32_t parentFlags);

protected:
    void updateColor() override;
    // Recomputes the quad from the rectangle, rotation, offset and flips.
    void updateQuad();
    void updateBlendFunc();
    // The texture drawn: the sprite's own, or a white one for a textured-less
    // rectangle; null when nothing is drawn.
    Texture2D* textureForDrawing() const;

    // What drawing reads every frame first, with the quad and its command:
    // the texture, rectangle, blend function and quad fill two cache lines of
    // their own, right after the node's, where a visit asks for them ahead.
    alignas(64) Texture2D* _texture = nullptr;  // retained
    Rect _rect;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    V3F_C4B_T2F_Quad _quad{};
    QuadCommand _quadCommand;
    bool _rectRotated = false;
    Vec2 _unflippedOffsetFromCenter;
    Vec2 _offsetPosition;
    bool _flippedX = false, _flippedY = false;
    bool _opacityModifyRGB = true;
};

} // namespace eng
