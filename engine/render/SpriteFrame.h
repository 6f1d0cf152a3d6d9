#pragma once
// A picture inside a texture: the rectangle it occupies, whether it is stored
// turned, and how it sits in its untrimmed original.
//
// Coordinates:
//  - rect: in texture pixels, origin at the top left of the texture (rows
//    count down, as in the image file). Its size is the size of the trimmed
//    picture as shown, so a rotated frame covers rect.size.height x
//    rect.size.width pixels of the texture: rotated frames are stored turned
//    90 degrees clockwise (the picture's top edge lies along the right side
//    of the region).
//  - offset: where the centre of the trimmed picture lies relative to the
//    centre of the original, in points with y up.
//  - originalSize: the untrimmed picture's size; a sprite showing the frame
//    takes it as its content size.
// Content scale is 1 everywhere, so the "InPixels" values equal the plain ones.
//
// The texture is held (retained) or named: a frame made with a file name
// loads its texture through the texture cache the first time it is asked for.
#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Math.h"

namespace eng {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // Null when the texture is null.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    // The texture is looked up (and loaded) by file name when first needed.
    // Null when the name is empty.
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    [[nodiscard]] bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    [[nodiscard]] bool initWithTextureFilename(const std::string& textureFile, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize);

    const Rect& getRect() const { return _rect; }
    void setRect(const Rect& r) { _rect = r; }
    const Rect& getRectInPixels() const { return _rect; }
    void setRectInPixels(const Rect& r) { _rect = r; }
    bool isRotated() const { return _rotated; }
    void setRotated(bool r) { _rotated = r; }
    const Vec2& getOffset() const { return _offset; }
    void setOffset(const Vec2& o) { _offset = o; }
    const Vec2& getOffsetInPixels() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }
    void setOriginalSize(const Size& s) { _originalSize = s; }
    const Size& getOriginalSizeInPixels() const { return _originalSize; }

    // The texture, loaded through the texture cache on first use for frames
    // made from a file name; null when it cannot be loaded (logged once).
    Texture2D* getTexture();
    // The texture if it is already held (never loads).
    Texture2D* peekTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    // The file the texture comes from ("" for frames made from a texture that
    // the cache does not know).
    const std::string& getTextureFilename() const { return _textureFilename; }

    // A new frame (autoreleased) with the same values and texture.
    SpriteFrame* clone() const;

private:
    Texture2D* _texture = nullptr;  // retained
    std::string _textureFilename;
    bool _loadFailed = false;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

} // namespace eng
