/*
 * Implements a sprite whose picture can be loaded, swapped and unloaded by name, from a file or
 * from the sprite frame cache. The loaded flag decides whether a load is needed, and the frame
 * flag decides which cache is asked. Each new load or placeholder raises a generation number, and
 * an asynchronous result is used only if its number is still the current one. Engine initialisers
 * reset the sprite's look, so changes of picture by name save it before and restore it after.
 * Suffix swaps and the enabled state work out a name and go through the same load.
 */
#include "nodes/YKSprite.h"

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKUtils.h"

namespace {
constexpr const char* kTag = "YKSprite";

// The premultiplication switch held off for one synchronous load.
class KeepStoredColours {
public:
    // The switch is global to eng::Image, so an inactive guard must not touch it. The destructor
    // turns it on without regard to its earlier value, so such guards must not be nested.
    explicit KeepStoredColours(bool active) : _active(active) {
        if (_active) eng::Image::setPremultipliedAlphaEnabled(false);
    }
    ~KeepStoredColours() {
        if (_active) eng::Image::setPremultipliedAlphaEnabled(true);
    }
    KeepStoredColours(const KeepStoredColours&) = delete;
    KeepStoredColours& operator=(const KeepStoredColours&) = delete;

private:
    bool _active;
};
} // namespace

// --- creation -------------------------------------------------------------------

YKSprite* YKSprite::create() {
    return eng::createWithInit<YKSprite>();
}

YKSprite* YKSprite::create(const char* file, bool premultipliedAlpha) {
    return eng::createInitialisedBy<YKSprite>([&](YKSprite* s) { return s->initWithFile(file, premultipliedAlpha); });
}

YKSprite* YKSprite::spriteWithoutLoad(const char* file) {
    return eng::createInitialisedBy<YKSprite>([&](YKSprite* s) {
        if (!s->init()) return false;
        // Clears the loaded flag, without which a later loadSpriteTexture(bool) would return at
        // once.
        s->loadLazySpriteTexture();
        s->setSpriteFileName(file);
        return true;
    });
}

YKSprite* YKSprite::createWithSpriteFrame(eng::SpriteFrame* frame) {
    if (!frame) return nullptr;
    return eng::createInitialisedBy<YKSprite>([&](YKSprite* s) { return s->initWithSpriteFrame(frame); });
}

YKSprite* YKSprite::createWithSpriteFrameName(const char* name) {
    // Looked up here first so that a missing frame costs no sprite; initWithSpriteFrameName()
    // looks it up again.
    if (!name || !eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "no sprite frame named %s", name ? name : "(null)");
        return nullptr;
    }
    return eng::createInitialisedBy<YKSprite>([&](YKSprite* s) { return s->initWithSpriteFrameName(name); });
}

YKSprite* YKSprite::createWithSpriteFrame() {
    return eng::createInitialisedBy<YKSprite>([](YKSprite* s) {
        if (!s->init()) return false;
        // The loaded flag keeps its initial true, so loadSpriteTexture(bool) does nothing yet. The
        // overload that takes a name clears it and then, because of this flag, asks the frame
        // cache instead of reading a file.
        s->_spriteFrameFlag = true;
        return true;
    });
}

YKSprite* YKSprite::createWithTexture(eng::Texture2D* texture, const char* file) {
    return eng::createInitialisedBy<YKSprite>([&](YKSprite* s) {
        if (!s->initWithTexture(texture)) return false;
        // Only remembers the name, for example for suffix swaps; nothing is read from it here.
        if (file) s->setSpriteFileName(file);
        return true;
    });
}

YKSprite::YKSprite() {
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

// --- look kept across pictures ----------------------------------------------------

YKSprite::Look YKSprite::saveLook() const {
    Look l;
    l.anchor = getAnchorPoint();
    l.color = getColor();
    l.opacity = getOpacity();
    l.flipX = isFlippedX();
    l.flipY = isFlippedY();
    return l;
}

void YKSprite::restoreLook(const Look& l) {
    setAnchorPoint(l.anchor);
    setOpacity(l.opacity);
    setColor(l.color);
    setFlippedX(l.flipX);
    setFlippedY(l.flipY);
}

// --- initialisation -------------------------------------------------------------------

bool YKSprite::initWithFile(const char* file, bool premultipliedAlpha) {
    // Makes pending asynchronous results stale, so they cannot replace the picture set here.
    beginLoad();
    setSpriteFileName(file);
    bool ok;
    {
        KeepStoredColours keep(!premultipliedAlpha);
        // A null file fails here without reaching the engine. The name is stored either way, as an
        // empty string for null.
        ok = file && eng::Sprite::initWithFile(std::string(file));
    }
    _spriteLoaded = ok;
    if (!ok) eng::logPrint(eng::LOG_DEBUG, kTag, "cannot load picture %s", file ? file : "(null)");
    return ok;
}

bool YKSprite::initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha) {
    beginLoad();
    setSpriteFileName(file);
    bool ok;
    {
        KeepStoredColours keep(!premultipliedAlpha);
        ok = file && eng::Sprite::initWithFile(std::string(file), rect);
    }
    _spriteLoaded = ok;
    if (!ok) eng::logPrint(eng::LOG_DEBUG, kTag, "cannot load picture %s", file ? file : "(null)");
    return ok;
}

bool YKSprite::initWithSpriteFrameName(const char* name) {
    setSpriteFileName(name);
    eng::SpriteFrame* frame = name ? eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) : nullptr;
    // Returns before beginLoad(), so a missing frame changes the stored name but neither the
    // picture nor the generation.
    if (!frame) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "no sprite frame named %s", name ? name : "(null)");
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool YKSprite::initWithSpriteFrame(eng::SpriteFrame* frame) {
    beginLoad();
    _spriteLoaded = true;
    // Stays set even if the engine's init fails, so later loads by name keep going to the frame
    // cache.
    _spriteFrameFlag = true;
    if (eng::Sprite::initWithSpriteFrame(frame)) return true;
    _spriteLoaded = false;
    return false;
}

// --- loading by name ----------------------------------------------------------------------

void YKSprite::loadSpriteTexture(bool async) {
    if (_spriteLoaded) return;

    if (_spriteFrameFlag) {
        Look look = saveLook();
        // Frames come from the cache at once, so async makes no difference on this path. The init
        // resets the look, hence the save and restore around it.
        bool ok = initWithSpriteFrameName(_spriteFileName.c_str());
        restoreLook(look);
        _spriteLoaded = ok;
        return;
    }

    const uint64_t generation = beginLoad();
    if (async) {
        // Keeps the sprite alive until the callback. Each path through the two callbacks gives
        // back exactly this one reference, and an override of asyncLoadCallback() or
        // asyncLoadFailCallback() must do so too.
        retain();
        // Set before the request, so that repeated calls ask only once and a failure callback's
        // false is not overwritten here.
        _spriteLoaded = true;
        // A copy, because _spriteFileName may name another picture by the time the callbacks run.
        const std::string file = _spriteFileName;
        eng::TextureCache::getInstance()->addImageAsync(
            file,
            [this, generation](eng::Texture2D* texture) {
                // If this request got generation 4 and a newer load raised the counter to 5, 4 no
                // longer matches and the texture is ignored.
                if (generation == _loadGeneration) {
                    asyncLoadCallback(texture, true);
                } else {
                    release();  // a newer load decides the picture
                }
            },
            [this, generation, file] {
                // A stale failure leaves the flag alone, since it now describes the newer load.
                // The reference is given back in both cases, and last, as that may destroy the
                // sprite.
                if (generation == _loadGeneration) {
                    _spriteLoaded = false;
                    eng::logPrint(eng::LOG_DEBUG, kTag, "cannot load picture %s", file.c_str());
                }
                asyncLoadFailCallback();
            });
        return;
    }

    eng::Texture2D* texture =
        _spriteFileName.empty() ? nullptr : eng::TextureCache::getInstance()->addImage(_spriteFileName);
    // Uses the same virtual completion as the asynchronous path, but with no reference to release.
    // A null texture leaves the present picture in place while the flag becomes false, so the load
    // can be tried again.
    asyncLoadCallback(texture, false);
    _spriteLoaded = texture != nullptr;
    if (!texture) eng::logPrint(eng::LOG_DEBUG, kTag, "cannot load picture %s", _spriteFileName.c_str());
}

void YKSprite::loadSpriteTexture(const char* file, bool async, bool premultipliedAlpha) {
    setSpriteFileName(file);
    // Otherwise the call below would return early for a sprite that already shows a picture.
    _spriteLoaded = false;
    // premultipliedAlpha counts only for synchronous loads: the guard ends with this function and
    // could not cover a decode that runs later.
    KeepStoredColours keep(!async && !premultipliedAlpha);
    loadSpriteTexture(async);
}

void YKSprite::asyncLoadCallback(eng::Ref* texture, bool releaseSelf) {
    // The cast gives null for a null or foreign object, and the picture then stays as it is.
    if (auto* t = dynamic_cast<eng::Texture2D*>(texture)) {
        Look look = saveLook();
        (void)initWithTexture(t);  // with a texture in hand it cannot fail
        restoreLook(look);
    }
    if (releaseSelf) release();  // may destroy this sprite: nothing after it
}

void YKSprite::asyncLoadFailCallback() { release(); }

void YKSprite::loadLazySpriteTexture() {
    // Without this, a picture still being loaded would replace the placeholder when it arrives.
    beginLoad();
    eng::Texture2D* placeholder = eng::TextureCache::getInstance()->addImage(PLACEHOLDER_FILE);
    if (placeholder)
        (void)initWithTexture(placeholder);  // with a texture in hand it cannot fail
    else
        eng::logPrint(eng::LOG_DEBUG, kTag, "placeholder picture %s is missing", PLACEHOLDER_FILE);
    _spriteLoaded = false;
}

void YKSprite::unloadSpriteTexture() {
    // The flag is also true while an asynchronous load is pending, so unloading then cancels that
    // load's effect on the picture.
    if (!_spriteLoaded) return;
    // The placeholder's init would reset the flips too; the sprite keeps its look.
    Look look = saveLook();
    loadLazySpriteTexture();
    restoreLook(look);
}

// --- suffix swaps ------------------------------------------------------------------------------

void YKSprite::loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) {
    if (!separator) return;
    // With '|' the suffix is not appended but is itself the whole name: "|" and "b.png" load
    // "b.png", whatever is shown now.
    if (separator[0] == '|') {
        loadSpriteTexture(suffix ? suffix : "", async, true);
        return;
    }
    if (_spriteFileName.empty()) return;
    std::string name = YKUtils::addFileSuffix(_spriteFileName.c_str(), separator, suffix);
    // An unchanged name means nothing to swap, which spares a reload, as the overload with a name
    // always loads.
    if (name != _spriteFileName) loadSpriteTexture(name.c_str(), async, true);
}

void YKSprite::loadSpriteTextureRemoveSuffix(const char* separator, bool async) {
    if (!separator) return;
    if (separator[0] == '|') {
        // The temporary string lives until the call returns, by which time the name has been
        // copied into the sprite.
        loadSpriteTexture(getNormalFileName().c_str(), async, true);
        return;
    }
    if (_spriteFileName.empty()) return;
    std::string name = YKUtils::removeFileSuffix(_spriteFileName.c_str(), separator);
    if (name != _spriteFileName) loadSpriteTexture(name.c_str(), async, true);
}

void YKSprite::setEnabled(bool on, bool applyToChildren) {
    YKBase::setEnabled(on, applyToChildren);
    const char* separator = getDisabledSpriteSeparator();
    // Without a separator only the enabled state changes. Otherwise the picture is swapped
    // synchronously, so it matches the state when this returns.
    if (!separator) return;
    if (on)
        loadSpriteTextureRemoveSuffix(separator, false);
    else
        loadSpriteTextureAddSuffix(separator, getDisabledSpriteSuffix().c_str(), false);
}

// --- geometry ---------------------------------------------------------------------------------------

eng::Size YKSprite::getContentScaleSize() {
    const eng::Size& s = getContentSize();
    const float k = getScaleX();
    // The Y scale is not used: 100 by 50 with scales 2 and 3 gives 200 by 100, not 200 by 150.
    return eng::Size(s.width * k, s.height * k);
}

eng::Rect YKSprite::getContentRectInNode() {
    const eng::Size& s = getContentSize();
    return eng::Rect(0, 0, s.width, s.height);
}

eng::Rect YKSprite::getContentRectInWorld() {
    return getNodeToWorldAffineTransform().applyRect(getContentRectInNode());
}

// --- cloning ----------------------------------------------------------------------------------------------

YKBase* YKSprite::clone(bool withTouch, bool withPlainNodes) {
    YKSprite* copy = YKSprite::create();
    if (!copy) return nullptr;
    if (getTexture()) {
        // The same picture: texture, rectangle, rotation and trim of what is shown.
        if (eng::SpriteFrame* frame = getSpriteFrame()) (void)copy->eng::Sprite::initWithSpriteFrame(frame);
    }
    // The qualified call above bypasses YKSprite's own override, so the name and flags are not set
    // by it and are copied here.
    copy->_spriteFileName = _spriteFileName;
    copy->_spriteLoaded = _spriteLoaded;
    copy->_spriteFrameFlag = _spriteFrameFlag;
    // Comes after the picture, since initialising with a frame would reset properties such as the
    // anchor.
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    copy->setBlendFunc(getBlendFunc());
    copy->setFlippedX(isFlippedX());
    copy->setFlippedY(isFlippedY());
    if (_protectedNode) cloneSubNodes(_protectedNode, copy->getProtectedNode(), withTouch, withPlainNodes);
    cloneSubNodes(this, copy, withTouch, withPlainNodes);
    return copy;
}
