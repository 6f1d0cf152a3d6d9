/*
 * Keeps one textured quad ready and hands it to the renderer when the node is visited. The
 * initialisers end in the three-argument initWithTexture, and frames then add their trim offset
 * and original size through setSpriteFrame. Changes of texture, rectangle or flips rebuild
 * positions and texture coordinates in updateQuad, while changes of colour or opacity rewrite only
 * the vertex colours in updateColor. Drawing therefore computes no geometry and just passes on the
 * stored quad. The sprite holds one reference to its texture, taken in setTexture and given back
 * there or in the destructor.
 */
#include "engine/render/Sprite.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

constexpr const char* kWhiteTextureKey = "/eng/white-2x2";

// Looks the texture up in the cache first, so the pixels are built only when the cache has no
// entry under the key. All 16 bytes are 255, opaque white, and white times the vertex colour
// leaves that colour unchanged. The caller gets no reference of its own.
Texture2D* whiteTexture() {
    TextureCache* cache = TextureCache::getInstance();
    if (Texture2D* t = cache->getTextureForKey(kWhiteTextureKey)) return t;
    unsigned char px[2 * 2 * 4];
    for (unsigned char& b : px) b = 255;
    Image* img = new Image();
    (void)img->initWithRawData(px, sizeof(px), 2, 2, 8, true);  // fixed 2 x 2 pixels: cannot fail
    Texture2D* t = cache->addImage(img, kWhiteTextureKey);
    img->release();
    return t;
}

} // namespace

Sprite* Sprite::create() {
    return createInitialisedBy<Sprite>([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
    return createInitialisedBy<Sprite>([&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return createInitialisedBy<Sprite>([&](Sprite* s) { return s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return createInitialisedBy<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return createInitialisedBy<Sprite>([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    return createInitialisedBy<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logPrint(LOG_WARN, "Sprite", "no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

Sprite::Sprite() {
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
    // The texture, rectangle and quad fill the two lines after the node's members.
    setVisitReadsOwnLines(reinterpret_cast<const char*>(this) + sizeof(Node));
}

Sprite::~Sprite() {
    if (_texture) _texture->release();
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithFile(const std::string& file) {
    if (file.empty()) {
        logPrint(LOG_WARN, "Sprite", "sprite from an empty file name");
        return false;
    }
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    // Leaving before initWithTexture keeps the sprite's old picture, flips and anchor when loading
    // fails.
    if (!t) return false;
    return initWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()), false);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
    if (file.empty()) {
        logPrint(LOG_WARN, "Sprite", "sprite from an empty file name");
        return false;
    }
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    return initWithTexture(t, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    Rect r = texture ? Rect(Vec2::ZERO, texture->getContentSize()) : Rect::ZERO;
    return initWithTexture(texture, r, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) { return initWithTexture(texture, rect, false); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!Node::init()) return false;
    // Flips and trim offset are cleared before the calls below because updateQuad reads them;
    // otherwise the new picture would inherit the old one's placement.
    _flippedX = _flippedY = false;
    _unflippedOffsetFromCenter = Vec2::ZERO;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // A fresh picture takes the blend function of its texture even when the
    // texture object is the same one.
    if (_texture == texture) updateBlendFunc();
    // This may build a quad from the old rectangle for a moment; setTextureRect then replaces it
    // with the final one. Passing rect.size as the untrimmed size makes the quad fill the content
    // box.
    setTexture(texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    Texture2D* t = frame->getTexture();
    if (!t) return false;
    if (!initWithTexture(t, frame->getRect(), frame->isRotated())) return false;
    // initWithTexture has just treated the rectangle as the whole picture with no offset. This
    // second step puts in the frame's trim offset and original size, without which a trimmed frame
    // would get too small a content box.
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logPrint(LOG_WARN, "Sprite", "no sprite frame named %s", name.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// --- texture and rectangle ---------------------------------------------------

void Sprite::setTexture(Texture2D* texture) {
    // Setting the same texture again returns here, so a blend function chosen with setBlendFunc
    // survives. A different texture replaces that choice through updateBlendFunc.
    if (texture == _texture) return;
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    updateBlendFunc();
    updateQuad();
}

void Sprite::setTexture(const std::string& file) {
    Texture2D* t = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!t) {
        logPrint(LOG_WARN, "Sprite", "texture %s cannot be loaded; the sprite keeps its picture", file.c_str());
        return;
    }
    setTexture(t);
    setTextureRect(Rect(Vec2::ZERO, t->getContentSize()));
}

// Blend function and colour premultiplication are switched together, because premultiplied
// blending expects vertex colours already scaled by opacity and straight blending does not. No
// texture counts as premultiplied. Values set earlier by setBlendFunc or setOpacityModifyRGB are
// overwritten.
void Sprite::updateBlendFunc() {
    bool premultiplied = !_texture || _texture->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _opacityModifyRGB = premultiplied;
    updateColor();
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    _rect = rect;
    _rectRotated = rotated;
    // The content size must be set before updateQuad, which centres the rectangle within it.
    setContentSize(untrimmedSize);
    updateQuad();
}

// The trim offset runs from the centre of the content box to the centre of the rectangle, and is
// turned here into a bottom-left corner. For content 100 x 100, rectangle 60 x 40 and offset (10,
// -5), the corner is (10 + 20, -5 + 30) = (30, 25). Flipped in x it is (-10 + 20, 25) = (10, 25),
// the mirrored place in the box.
void Sprite::updateQuad() {
    Vec2 rel = _unflippedOffsetFromCenter;
    if (_flippedX) rel.x = -rel.x;
    if (_flippedY) rel.y = -rel.y;
    _offsetPosition = Vec2(rel.x + (_contentSize.width - _rect.size.width) * 0.5f,
                           rel.y + (_contentSize.height - _rect.size.height) * 0.5f);

    float x1 = _offsetPosition.x, y1 = _offsetPosition.y;
    float x2 = x1 + _rect.size.width, y2 = y1 + _rect.size.height;
    _quad.bl.vertices = Vec3(x1, y1, 0);
    _quad.br.vertices = Vec3(x2, y1, 0);
    _quad.tl.vertices = Vec3(x1, y2, 0);
    _quad.tr.vertices = Vec3(x2, y2, 0);

    if (!_texture) {
        _quad.bl.texCoords = Tex2F(0, 1);
        _quad.br.texCoords = Tex2F(1, 1);
        _quad.tl.texCoords = Tex2F(0, 0);
        _quad.tr.texCoords = Tex2F(1, 0);
    } else {
        float w = float(_texture->getPixelsWide()), h = float(_texture->getPixelsHigh());
        // Keeps the divisions below defined for a texture that reports a zero size.
        if (w <= 0) w = 1;
        if (h <= 0) h = 1;
        const Rect& r = _rect;
        if (_rectRotated) {
            // The region is height x width pixels; the picture's top edge
            // runs down its right side.
            float left = r.origin.x / w, right = (r.origin.x + r.size.height) / w;
            float top = r.origin.y / h, bottom = (r.origin.y + r.size.width) / h;
            // The picture's horizontal runs along the texture's vertical here, so a flip in x
            // swaps top and bottom, the reverse of the unrotated case.
            if (_flippedX) std::swap(top, bottom);
            if (_flippedY) std::swap(left, right);
            // Example: origin (10, 20) and size 30 x 50 in a 100 x 100 texture give left 0.1,
            // right 0.6, top 0.2, bottom 0.5. The picture's top edge then goes from (0.6, 0.2) to
            // (0.6, 0.5).
            _quad.bl.texCoords = Tex2F(left, top);
            _quad.br.texCoords = Tex2F(left, bottom);
            _quad.tl.texCoords = Tex2F(right, top);
            _quad.tr.texCoords = Tex2F(right, bottom);
        } else {
            float left = r.origin.x / w, right = (r.origin.x + r.size.width) / w;
            float top = r.origin.y / h, bottom = (r.origin.y + r.size.height) / h;
            // Only texture coordinates are swapped; the corners keep their order, which
            // getQuadRect relies on for a positive width and height.
            if (_flippedX) std::swap(left, right);
            if (_flippedY) std::swap(top, bottom);
            _quad.bl.texCoords = Tex2F(left, bottom);
            _quad.br.texCoords = Tex2F(right, bottom);
            _quad.tl.texCoords = Tex2F(left, top);
            _quad.tr.texCoords = Tex2F(right, top);
        }
    }
}

Rect Sprite::getQuadRect() const {
    return Rect(_quad.bl.vertices.x, _quad.bl.vertices.y, _quad.tr.vertices.x - _quad.bl.vertices.x,
                _quad.tr.vertices.y - _quad.bl.vertices.y);
}

// --- frames ------------------------------------------------------------------

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    Texture2D* t = frame->getTexture();
    if (!t) return;
    // The offset is stored first because both calls below rebuild the quad from it. Flips are left
    // alone, so a flipped sprite stays flipped from frame to frame.
    _unflippedOffsetFromCenter = frame->getOffset();
    setTexture(t);
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        logPrint(LOG_WARN, "Sprite", "no sprite frame named %s", name.c_str());
        return;
    }
    setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (!_texture) return nullptr;
    // The current content size is passed as the frame's original size.
    return SpriteFrame::createWithTexture(_texture, _rect, _rectRotated, _unflippedOffsetFromCenter, _contentSize);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    return frame->peekTexture() == _texture && frame->getRect() == _rect && frame->isRotated() == _rectRotated &&
           frame->getOffset() == _unflippedOffsetFromCenter;
}

// --- flips ---------------------------------------------------------------------

void Sprite::setFlippedX(bool flipped) {
    if (_flippedX == flipped) return;
    _flippedX = flipped;
    // The quad is rebuilt from the unflipped offset and rectangle, so repeated flips do not
    // accumulate.
    updateQuad();
}

void Sprite::setFlippedY(bool flipped) {
    if (_flippedY == flipped) return;
    _flippedY = flipped;
    updateQuad();
}

// --- colour ------------------------------------------------------------------

void Sprite::setOpacityModifyRGB(bool modify) {
    if (_opacityModifyRGB == modify) return;
    _opacityModifyRGB = modify;
    updateColor();
}

void Sprite::updateColor() {
    Color4B c(_displayedColor, _displayedOpacity);
    if (_opacityModifyRGB) {
        // The product is computed as int, so it cannot overflow a byte, and the division rounds
        // down: red 200 at opacity 128 gives 25600 / 255 = 100. Opacity 255 leaves the colour as
        // it is.
        c.r = static_cast<uint8_t>(c.r * c.a / 255);
        c.g = static_cast<uint8_t>(c.g * c.a / 255);
        c.b = static_cast<uint8_t>(c.b * c.a / 255);
    }
    _quad.bl.colors = _quad.br.colors = _quad.tl.colors = _quad.tr.colors = c;
}

// --- drawing -----------------------------------------------------------------

Texture2D* Sprite::textureForDrawing() const {
    if (_texture) return _texture;
    if (_rect.size.width > 0 && _rect.size.height > 0) return whiteTexture();
    return nullptr;
}

void Sprite::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // An invisible sprite hides its children too and skips the transform update.
    if (!_visible) return;
    const Mat4& transform = updateModelViewTransform(parentTransform);
    // Most sprites are leaves: drawn at once, with the loop over children
    // out of line so that this path keeps few registers.
    if (_children.empty()) return draw(renderer, transform, parentFlags);
    visitWithChildren(renderer, transform, parentFlags);
}

void Sprite::visitWithChildren(Renderer* renderer, const Mat4& transform, uint32_t parentFlags) {
    visitChildrenAround(renderer, parentFlags, [&] { draw(renderer, transform, parentFlags); });
}

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // An empty rectangle stops here, so past this point a sprite without texture is a plain
    // rectangle and gets the white texture.
    if (!renderer || _rect.size.width <= 0 || _rect.size.height <= 0) return;
    Texture2D* t = _texture ? _texture : textureForDrawing();
    if (!t) return;
    // The command and the quad are members, so the pointers given to the renderer stay valid after
    // this call for as long as the sprite lives.
    renderer->addQuads(_quadCommand, _globalZOrder, t->getName(), _glProgramState, _blendFunc, &_quad, 1, transform,
                       flags);
}

} // namespace eng
