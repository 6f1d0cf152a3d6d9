/*
 * Draws a picture through an inner nine-slice sprite and keeps that sprite fitted to the view. A
 * picture load takes a fresh inner sprite, fills it with loadInnerPicture() or loadInnerFrame(),
 * notes the result in _pictureLoaded and ends in loadTextureAfter(), which settles name, loaded
 * flag and size. setContentSize() ends in refreshScale9Sprite(), which stretches or scales the
 * inner sprite. The inner pointer is null when none could be made, so the methods test it before
 * use.
 */
#include "nodes/YKSpriteImageView.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "nodes/YKSpriteShader.h"

namespace {
constexpr const char* kTag = "YKSpriteImageView";

// Both sides must be zero: 0 x 50 still counts as a size that was given.
bool isZero(const eng::Size& s) { return s.width == 0 && s.height == 0; }
} // namespace

YKSpriteImageView* YKSpriteImageView::create(const char* file, bool premultipliedAlpha) {
    // Without a picture the view stands, empty; only a view that could not be
    // initialised (no inner sprite) is given up.
    return eng::createInitialisedBy<YKSpriteImageView>([&](YKSpriteImageView* v) {
        (void)v->initWithFile(file, premultipliedAlpha);
        return v->_scale9Sprite != nullptr;
    });
}

YKSpriteImageView* YKSpriteImageView::create() {
    return eng::createWithInit<YKSpriteImageView>();
}

YKSpriteImageView::~YKSpriteImageView() = default;

bool YKSpriteImageView::init() {
    if (!eng::Sprite::init()) return false;
    initScale9Sprite();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void YKSpriteImageView::initScale9Sprite() {
    // The protected node owns the old inner sprite; the pointer is cleared at once because
    // create() below may fail and leave none.
    if (_scale9Sprite) {
        _scale9Sprite->removeFromParent();
        _scale9Sprite = nullptr;
    }
    eng::Scale9Sprite* inner = eng::Scale9Sprite::create();
    if (!inner) return;
    inner->setAnchorPoint(eng::Vec2(0, 0));
    inner->setScale9Enabled(_scale9Enabled);
    inner->setCapInsets(_capInsets);
    inner->setCascadeColorEnabled(true);
    inner->setCascadeOpacityEnabled(true);
    getProtectedNode()->addChild(inner);
    _scale9Sprite = inner;
    // A new inner sprite keeps the view's grey look.
    if (YKBase::isGrayEnabled()) setGrayEnabled(true, false);
}

bool YKSpriteImageView::loadInnerPicture(const char* file, const eng::Rect* rect, bool premultipliedAlpha) {
    if (!_scale9Sprite || !file || !*file) return false;
    // The switch is global to image decoding, so it is off for this load and on again whether or
    // not the load succeeds. With premultipliedAlpha true it is left untouched, which lets a
    // caller set it around this method.
    if (!premultipliedAlpha) eng::Image::setPremultipliedAlphaEnabled(false);
    const bool ok = _scale9Sprite->initWithFile(std::string(file), rect ? *rect : eng::Rect::ZERO, _capInsets);
    if (!premultipliedAlpha) eng::Image::setPremultipliedAlphaEnabled(true);
    // The inner sprite's init puts its anchor back in the middle.
    _scale9Sprite->setAnchorPoint(eng::Vec2(0, 0));
    return ok;
}

bool YKSpriteImageView::loadInnerFrame(eng::SpriteFrame* frame) {
    if (!_scale9Sprite || !frame) return false;
    const bool ok = _scale9Sprite->initWithSpriteFrame(frame, _capInsets);
    _scale9Sprite->setAnchorPoint(eng::Vec2(0, 0));
    return ok;
}

bool YKSpriteImageView::initWithSpriteFrame(eng::SpriteFrame* frame) {
    // Copied before beginLoad() and init() so that loadTextureAfter() can store the name again;
    // with _spriteFrameFlag set, loadSpriteTexture() later looks the frame up by it.
    const std::string name = _spriteFileName;
    beginLoad();
    if (!init()) return false;
    _spriteFrameFlag = true;
    _pictureLoaded = loadInnerFrame(frame);
    static_cast<void>(loadTextureAfter(name.c_str()));  // always true
    return _pictureLoaded;
}

bool YKSpriteImageView::initWithFile(const char* file, bool premultipliedAlpha) {
    if (!init()) return false;
    _pictureLoaded = loadInnerPicture(file, nullptr, premultipliedAlpha);
    (void)loadTextureAfter(file);  // what was loaded is in _pictureLoaded already
    return _pictureLoaded;
}

bool YKSpriteImageView::initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha) {
    if (!init()) return false;
    _pictureLoaded = loadInnerPicture(file, &rect, premultipliedAlpha);
    (void)loadTextureAfter(file);  // what was loaded is in _pictureLoaded already
    return _pictureLoaded;
}

void YKSpriteImageView::loadSpriteTexture(bool) {
    // A failed load leaves the flag clear, so calling again tries the picture once more.
    if (_spriteLoaded) return;
    initScale9Sprite();
    // A copy, because loadTextureAfter() sets the member through setSpriteFileName() and must not
    // read from the buffer being replaced.
    const std::string file = _spriteFileName;
    if (_spriteFrameFlag) {
        _pictureLoaded = loadInnerFrame(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(file));
    } else {
        // A caller's premultiplication switch (loadSpriteTexture by name) brackets this.
        _pictureLoaded = loadInnerPicture(file.c_str(), nullptr, true);
    }
    (void)loadTextureAfter(file.c_str());  // what was loaded is in _pictureLoaded already
}

void YKSpriteImageView::loadSpriteTexture(const char* file, bool async, bool premultipliedAlpha) {
    // As for every sprite: the stored colours are kept only when a synchronous
    // load was asked for; an asynchronous request premultiplies, even though a
    // view then loads at once.
    YKSprite::loadSpriteTexture(file, async, premultipliedAlpha);
}

void YKSpriteImageView::loadLazySpriteTexture() {
    if (_scale9Sprite) {
        (void)_scale9Sprite->initWithFile(std::string(PLACEHOLDER_FILE), eng::Rect::ZERO, _capInsets);
        _scale9Sprite->setAnchorPoint(eng::Vec2(0, 0));
        // The base setter leaves _keptSize alone: the placeholder's size must not pass for a size
        // that was given.
        eng::Sprite::setContentSize(_scale9Sprite->getContentSize());
    }
    _spriteLoaded = false;
}

void YKSpriteImageView::asyncLoadCallback(eng::Ref*, bool) {
    // Views load at once and never take the reference of a pending load, so
    // there is nothing to show and nothing to give back.
}

bool YKSpriteImageView::loadTextureAfter(const char* file) {
    setSpriteFileName(file);
    _spriteLoaded = _pictureLoaded;
    if (!_pictureLoaded) eng::logPrint(eng::LOG_DEBUG, kTag, "cannot load picture %s", file ? file : "(null)");
    // Without a kept size the view takes the picture's size through the base setter, so _keptSize
    // is not touched. Otherwise setContentSize() leaves the view's size as it is and just refits
    // the new inner sprite.
    if (!_keepSize || isZero(_keptSize)) {
        eng::Sprite::setContentSize(_scale9Sprite ? _scale9Sprite->getContentSize() : eng::Size::ZERO);
    } else {
        setContentSize(_keptSize);
    }
    if (_scale9Sprite) {
        _scale9Sprite->setColor(eng::Color3B(255, 255, 255));
        _scale9Sprite->setOpacity(255);
    }
    return true;
}

void YKSpriteImageView::setContentSize(const eng::Size& size) {
    // A size given while keeping is off is recorded. With keeping on and a size recorded, a new
    // one is ignored: after 200 x 100 and keepContentSize(true), asking for 50 x 50 leaves 200 x
    // 100 and just refits.
    if (!_keepSize || isZero(_keptSize)) {
        _keptSize = size;
        eng::Sprite::setContentSize(size);
    }
    refreshScale9Sprite();
}

void YKSpriteImageView::refreshScale9Sprite() {
    if (!_scale9Sprite) return;
    const eng::Size& size = getContentSize();
    // Nine-slice mode sizes the inner sprite directly, so a scale left by plain mode is reset to 1
    // first; otherwise both would apply.
    if (_scale9Enabled) {
        _scale9Sprite->setScaleX(1);
        _scale9Sprite->setScaleY(1);
        _scale9Sprite->setContentSize(size);
        return;
    }
    // Plain mode keeps the natural size and scales: a 50 x 50 picture in a 200 x 100 view gets
    // scales 4 and 2. A zero side returns before the division.
    const eng::Size natural = _scale9Sprite->getOriginalSize();
    _scale9Sprite->setContentSize(natural);
    if (natural.width == 0 || natural.height == 0) return;
    _scale9Sprite->setScaleX(size.width / natural.width);
    _scale9Sprite->setScaleY(size.height / natural.height);
}

void YKSpriteImageView::setScale9Enabled(bool on) {
    _scale9Enabled = on;
    if (_scale9Sprite) _scale9Sprite->setScale9Enabled(on);
    refreshScale9Sprite();
}

void YKSpriteImageView::setCapInsets(const eng::Rect& insets) {
    _capInsets = insets;
    if (_scale9Sprite) _scale9Sprite->setCapInsets(insets);
}

void YKSpriteImageView::setBlendFunc(const eng::BlendFunc& blend) {
    if (_scale9Sprite) _scale9Sprite->setBlendFunc(blend);
}

void YKSpriteImageView::setGrayEnabled(bool gray, bool applyToChildren) {
    if (_scale9Sprite) {
        if (gray) {
            // Nine-slice sprites grey with the library's grey program too.
            eng::GLProgram* program = YKSpriteShaderGray::getShader();
            eng::GLProgramCache* cache = eng::GLProgramCache::getInstance();
            // Registered again just when the program differs, as after a change of GL context,
            // when getShader() makes a new one. This comes before setState() so that the grey
            // state finds it under that name.
            if (program && cache->getGLProgram(eng::Scale9Sprite::GRAY_PROGRAM_NAME) != program)
                cache->addGLProgram(program, eng::Scale9Sprite::GRAY_PROGRAM_NAME);
        }
        _scale9Sprite->setState(gray ? eng::Scale9Sprite::State::GRAY : eng::Scale9Sprite::State::NORMAL);
    }
    YKBase::setGrayEnabled(gray, applyToChildren);
}

YKBase* YKSpriteImageView::clone(bool withTouch, bool withPlainNodes) {
    YKSpriteImageView* copy = YKSpriteImageView::create();
    if (!copy) return nullptr;
    // Three cases: a loaded picture is loaded again at once, a name whose picture is not loaded is
    // just noted, and a view without a name passes on its size alone.
    if (!_spriteFileName.empty() && _spriteLoaded) {
        (void)copy->initWithFile(_spriteFileName.c_str(), true);  // a failure is logged
        if (!isZero(_keptSize)) copy->setContentSize(_keptSize);
    } else if (!_spriteFileName.empty()) {
        copy->setSpriteFileName(_spriteFileName.c_str());
        if (!isZero(_keptSize)) copy->setContentSize(_keptSize);
        copy->_spriteLoaded = false;
    } else if (!isZero(_keptSize)) {
        copy->setContentSize(_keptSize);
    }
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    // Comes after initWithFile(), which replaces the copy's inner sprite and would lose a blend
    // function set earlier.
    if (_scale9Sprite) copy->setBlendFunc(_scale9Sprite->getBlendFunc());
    copy->_keepSize = _keepSize;
    copy->setCapInsets(_capInsets);
    copy->setScale9Enabled(_scale9Enabled);
    cloneSubNodes(this, copy, withTouch, withPlainNodes);
    return copy;
}
