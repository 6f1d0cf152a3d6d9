#include "nodes/YKSpriteImageView.h"

#include "engine/base/Log.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "nodes/YKSpriteShader.h"

namespace {
constexpr const char* kTag = "YKSpriteImageView";

bool isZero(const eng::Size& s) { return s.width == 0 && s.height == 0; }
} // namespace

YKSpriteImageView* YKSpriteImageView::create(const char* file, bool premultipliedAlpha) {
    auto* v = new YKSpriteImageView();
    v->initWithFile(file, premultipliedAlpha);
    if (!v->scale9Sprite) {  // init failed
        delete v;
        return nullptr;
    }
    v->autorelease();
    return v;
}

YKSpriteImageView* YKSpriteImageView::create() {
    auto* v = new YKSpriteImageView();
    if (!v->init()) {
        delete v;
        return nullptr;
    }
    v->autorelease();
    return v;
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
    if (scale9Sprite) {
        scale9Sprite->removeFromParent();
        scale9Sprite = nullptr;
    }
    eng::Scale9Sprite* inner = eng::Scale9Sprite::create();
    if (!inner) return;
    inner->setAnchorPoint(eng::Vec2(0, 0));
    inner->setScale9Enabled(scale9Enabled);
    inner->setCapInsets(capInsets);
    inner->setCascadeColorEnabled(true);
    inner->setCascadeOpacityEnabled(true);
    getProtectedNode()->addChild(inner);
    scale9Sprite = inner;
    // A new inner sprite keeps the view's grey look.
    if (grayEnabled) setGrayEnabled(true, false);
}

bool YKSpriteImageView::loadInnerPicture(const char* file, const eng::Rect* rect, bool premultipliedAlpha) {
    if (!scale9Sprite || !file || !*file) return false;
    if (!premultipliedAlpha) eng::Image::setPremultipliedAlphaEnabled(false);
    const bool ok = scale9Sprite->initWithFile(std::string(file), rect ? *rect : eng::Rect::ZERO, capInsets);
    if (!premultipliedAlpha) eng::Image::setPremultipliedAlphaEnabled(true);
    // The inner sprite's init puts its anchor back in the middle.
    scale9Sprite->setAnchorPoint(eng::Vec2(0, 0));
    return ok;
}

bool YKSpriteImageView::loadInnerFrame(eng::SpriteFrame* frame) {
    if (!scale9Sprite || !frame) return false;
    const bool ok = scale9Sprite->initWithSpriteFrame(frame, capInsets);
    scale9Sprite->setAnchorPoint(eng::Vec2(0, 0));
    return ok;
}

bool YKSpriteImageView::initWithSpriteFrame(eng::SpriteFrame* frame) {
    const std::string name = spriteFileName;
    beginLoad();
    if (!init()) return false;
    spriteFrameFlag = true;
    pictureLoaded = loadInnerFrame(frame);
    loadTextureAfter(name.c_str());
    return pictureLoaded;
}

bool YKSpriteImageView::initWithFile(const char* file, bool premultipliedAlpha) {
    if (!init()) return false;
    pictureLoaded = loadInnerPicture(file, nullptr, premultipliedAlpha);
    loadTextureAfter(file);
    return pictureLoaded;
}

bool YKSpriteImageView::initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha) {
    if (!init()) return false;
    pictureLoaded = loadInnerPicture(file, &rect, premultipliedAlpha);
    loadTextureAfter(file);
    return pictureLoaded;
}

void YKSpriteImageView::loadSpriteTexture(bool) {
    if (spriteLoaded) return;
    initScale9Sprite();
    const std::string file = spriteFileName;
    if (spriteFrameFlag) {
        pictureLoaded = loadInnerFrame(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(file));
    } else {
        // A caller's premultiplication switch (loadSpriteTexture by name) brackets this.
        pictureLoaded = loadInnerPicture(file.c_str(), nullptr, true);
    }
    loadTextureAfter(file.c_str());
}

void YKSpriteImageView::loadSpriteTexture(const char* file, bool async, bool premultipliedAlpha) {
    // As for every sprite: the stored colours are kept only when a synchronous
    // load was asked for; an asynchronous request premultiplies, even though a
    // view then loads at once.
    YKSprite::loadSpriteTexture(file, async, premultipliedAlpha);
}

void YKSpriteImageView::loadLazySpriteTexture() {
    if (scale9Sprite) {
        scale9Sprite->initWithFile(std::string(PLACEHOLDER_FILE), eng::Rect::ZERO, capInsets);
        scale9Sprite->setAnchorPoint(eng::Vec2(0, 0));
        eng::Sprite::setContentSize(scale9Sprite->getContentSize());
    }
    spriteLoaded = false;
}

void YKSpriteImageView::asyncLoadCallback(eng::Ref*, bool) {
    // Views load at once and never take the reference of a pending load, so
    // there is nothing to show and nothing to give back.
}

bool YKSpriteImageView::loadTextureAfter(const char* file) {
    setSpriteFileName(file);
    spriteLoaded = pictureLoaded;
    if (!pictureLoaded) eng::logPrint(eng::LOG_DEBUG, kTag, "cannot load picture %s", file ? file : "(null)");
    if (!keepSize || isZero(keptSize)) {
        eng::Sprite::setContentSize(scale9Sprite ? scale9Sprite->getContentSize() : eng::Size::ZERO);
    } else {
        setContentSize(keptSize);
    }
    if (scale9Sprite) {
        scale9Sprite->setColor(eng::Color3B(255, 255, 255));
        scale9Sprite->setOpacity(255);
    }
    return true;
}

void YKSpriteImageView::setContentSize(const eng::Size& size) {
    if (!keepSize || isZero(keptSize)) {
        keptSize = size;
        eng::Sprite::setContentSize(size);
    }
    refreshScale9Sprite();
}

void YKSpriteImageView::refreshScale9Sprite() {
    if (!scale9Sprite) return;
    const eng::Size& size = getContentSize();
    if (scale9Enabled) {
        scale9Sprite->setScaleX(1);
        scale9Sprite->setScaleY(1);
        scale9Sprite->setContentSize(size);
        return;
    }
    const eng::Size natural = scale9Sprite->getOriginalSize();
    scale9Sprite->setContentSize(natural);
    if (natural.width == 0 || natural.height == 0) return;
    scale9Sprite->setScaleX(size.width / natural.width);
    scale9Sprite->setScaleY(size.height / natural.height);
}

void YKSpriteImageView::setScale9Enabled(bool on) {
    scale9Enabled = on;
    if (scale9Sprite) scale9Sprite->setScale9Enabled(on);
    refreshScale9Sprite();
}

void YKSpriteImageView::setCapInsets(const eng::Rect& insets) {
    capInsets = insets;
    if (scale9Sprite) scale9Sprite->setCapInsets(insets);
}

void YKSpriteImageView::setBlendFunc(const eng::BlendFunc& blend) {
    if (scale9Sprite) scale9Sprite->setBlendFunc(blend);
}

void YKSpriteImageView::setGrayEnabled(bool gray, bool applyToChildren) {
    if (scale9Sprite) {
        if (gray) {
            // Nine-slice sprites grey with the library's grey program too.
            eng::GLProgram* program = YKSpriteShaderGray::getShader();
            eng::GLProgramCache* cache = eng::GLProgramCache::getInstance();
            if (program && cache->getGLProgram(eng::Scale9Sprite::GRAY_PROGRAM_NAME) != program)
                cache->addGLProgram(program, eng::Scale9Sprite::GRAY_PROGRAM_NAME);
        }
        scale9Sprite->setState(gray ? eng::Scale9Sprite::State::GRAY : eng::Scale9Sprite::State::NORMAL);
    }
    YKBase::setGrayEnabled(gray, applyToChildren);
}

YKBase* YKSpriteImageView::clone(bool withTouch, bool withPlainNodes) {
    YKSpriteImageView* copy = YKSpriteImageView::create();
    if (!copy) return nullptr;
    if (!spriteFileName.empty() && spriteLoaded) {
        copy->initWithFile(spriteFileName.c_str(), true);
        if (!isZero(keptSize)) copy->setContentSize(keptSize);
    } else if (!spriteFileName.empty()) {
        copy->setSpriteFileName(spriteFileName.c_str());
        if (!isZero(keptSize)) copy->setContentSize(keptSize);
        copy->spriteLoaded = false;
    } else if (!isZero(keptSize)) {
        copy->setContentSize(keptSize);
    }
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    if (scale9Sprite) copy->setBlendFunc(scale9Sprite->getBlendFunc());
    copy->keepSize = keepSize;
    copy->setCapInsets(capInsets);
    copy->setScale9Enabled(scale9Enabled);
    cloneSubNodes(this, copy, withTouch, withPlainNodes);
    return copy;
}
