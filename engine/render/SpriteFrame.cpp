/*
 * Builds sprite frames either around an existing texture or around a file name, in which case the
 * texture is loaded when getTexture is first asked for it. The create functions go through the two
 * init methods, which fill the same fields. _texture is changed through setTexture alone, so the
 * reference counting stays in one place and the destructor only has to give back the last
 * reference.
 */
#include "engine/render/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    return createInitialisedBy<SpriteFrame>(
        [&](SpriteFrame* f) { return f->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    return create(textureFile, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return createInitialisedBy<SpriteFrame>(
        [&](SpriteFrame* f) { return f->initWithTextureFilename(textureFile, rect, rotated, offset, originalSize); });
}

SpriteFrame::~SpriteFrame() {
    if (_texture) _texture->release();
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize) {
    if (!texture) return false;
    setTexture(texture);
    _textureFilename = texture->getPath();
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

bool SpriteFrame::initWithTextureFilename(const std::string& textureFile, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    if (textureFile.empty()) return false;
    setTexture(nullptr);
    _textureFilename = textureFile;
    // Cleared here as well because setTexture(nullptr) returns early when no texture is held,
    // which would leave an earlier failure blocking the new name.
    _loadFailed = false;
    _rect = rect;
    _rotated = rotated;
    _offset = offset;
    _originalSize = originalSize;
    return true;
}

Texture2D* SpriteFrame::getTexture() {
    // A failed load is remembered: later calls return null without another attempt or log line,
    // until a different texture is set or the frame is initialised with a file name again.
    if (_texture || _textureFilename.empty() || _loadFailed) return _texture;
    Texture2D* t = TextureCache::getInstance()->addImage(_textureFilename);
    if (!t) {
        _loadFailed = true;
        logPrint(LOG_WARN, "SpriteFrame", "texture %s of a sprite frame cannot be loaded", _textureFilename.c_str());
        return nullptr;
    }
    setTexture(t);
    return _texture;
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == _texture) return;
    if (texture) texture->retain();
    if (_texture) _texture->release();
    _texture = texture;
    _loadFailed = false;
}

// The copy takes its own reference to the texture. _loadFailed is not copied, so a clone of a
// frame whose load failed tries the file again.
SpriteFrame* SpriteFrame::clone() const {
    auto* f = new SpriteFrame();
    f->_textureFilename = _textureFilename;
    f->setTexture(_texture);
    f->_rect = _rect;
    f->_rotated = _rotated;
    f->_offset = _offset;
    f->_originalSize = _originalSize;
    f->autorelease();
    return f;
}

} // namespace eng
