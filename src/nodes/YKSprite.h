#pragma once
// YKSprite: the picture node of the library, the engine's sprite joined with
// YKBase. It remembers the file (or frame) name of its picture, can show the
// placeholder "base/none.png" and load the real picture later (at once or on
// the texture cache's loader thread), swaps pictures by file-name suffix when
// pressed or disabled, carries an optional protected node drawn above its own
// picture and below its children of z-order 0 and more, and clones itself.
//
// Loaded flag: true when the named picture is shown, or has been asked for
// asynchronously and not (yet) failed; false while the placeholder stands in
// and after a load that could not find or decode its picture (a log line
// tells which). While it is true loadSpriteTexture(bool) does nothing; a
// load by name (loadSpriteTexture(file, ...)) always loads.
//
// Asynchronous loads retain the sprite until their one callback has run, so
// a sprite removed meanwhile lives until then. Only the latest request by name
// changes the picture: a result that arrives after a newer load (synchronous
// or not) was asked for only gives back its reference.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "engine/render/Sprite.h"
#include "nodes/YKProtectedNodeOwner.h"

namespace eng {
class SpriteFrame;
class Texture2D;
} // namespace eng

class YKSprite : public YKProtectedNodeOwner<eng::Sprite> {
public:
    static constexpr const char* PLACEHOLDER_FILE = "base/none.png";

    // Each returns an autoreleased sprite, or null when its initialisation fails.
    static YKSprite* create();
    static YKSprite* create(const char* file, bool premultipliedAlpha = true);
    static YKSprite* spriteWithFile(const char* file) { return create(file, true); }
    // Shows the placeholder; the named picture comes with loadSpriteTexture(bool).
    static YKSprite* spriteWithoutLoad(const char* file);
    static YKSprite* createWithSpriteFrame(eng::SpriteFrame* frame);
    static YKSprite* createWithSpriteFrameName(const char* name);
    // An empty sprite that loads its picture from the frame cache by name later.
    static YKSprite* createWithSpriteFrame();
    static YKSprite* createWithTexture(eng::Texture2D* texture, const char* file = nullptr);

    YKSprite();

    // --- picture loading ------------------------------------------------------
    // The completion of a load: `texture` (a Texture2D, or null: ignored)
    // becomes the picture, keeping anchor, opacity, colour and flips; with
    // releaseSelf the reference taken by an asynchronous load is given back.
    virtual void asyncLoadCallback(eng::Ref* texture, bool releaseSelf);
    virtual void asyncLoadFailCallback();
    // Shows the placeholder and clears the loaded flag (the name stays).
    virtual void loadLazySpriteTexture();
    using eng::Sprite::initWithFile;
    using eng::Sprite::initWithSpriteFrameName;
    // Without premultipliedAlpha the picture's colours are kept as stored.
    [[nodiscard]] virtual bool initWithFile(const char* file, bool premultipliedAlpha);
    [[nodiscard]] virtual bool initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha);
    [[nodiscard]] virtual bool initWithSpriteFrameName(const char* name);
    // Loads the picture named by the sprite file name unless it is loaded.
    void loadSpriteTexture(bool async) override;
    // The way to change the picture by name: stores the name and loads it.
    virtual void loadSpriteTexture(const char* file, bool async, bool premultipliedAlpha);
    void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* separator, bool async) override;
    // Back to the placeholder (anchor, colour, opacity and flips kept); the
    // texture stays cached.
    void unloadSpriteTexture() override;

    // --- geometry ----------------------------------------------------------------
    // Content size times the X scale, both ways.
    eng::Size getContentScaleSize() override;
    // The content box through the node-to-world transform (bounding box).
    eng::Rect getContentRectInWorld() override;
    eng::Rect getContentRectInNode() override;
    bool isContentRectKeptByTransforms() override { return true; }

    // The YKBase enabled state, then the disabled picture when one is set.
    void setEnabled(bool enabled, bool applyToChildren) override;
    YKBase* clone(bool withTouch, bool withPlainNodes) override;

    bool isSpriteLoaded() const { return _spriteLoaded; }
    const char* getSpriteFileName() const { return _spriteFileName.c_str(); }
    void setSpriteFileName(const char* file) { _spriteFileName = file ? file : ""; }
    bool isSpriteFrame() const { return _spriteFrameFlag; }
    void setSpriteFrameFlag(bool on) { _spriteFrameFlag = on; }

    [[nodiscard]] bool initWithSpriteFrame(eng::SpriteFrame* frame) override;

    // Puts the library's picture hooks into YKBase (the grey program and the
    // copies of plain sprites and nine-slice sprites). Called by
    // registerNodesLibrary(); calling it again installs the same hooks again.
    static void installLibraryHooks();

protected:
    int ykInstanceKind() const override { return 1; }

    // Anchor, colour, opacity and flips, kept across a change of picture.
    struct Look {
        eng::Vec2 anchor;
        eng::Color3B color;
        uint8_t opacity = 255;
        bool flipX = false, flipY = false;
    };
    Look saveLook() const;
    void restoreLook(const Look& look);
    // A new load by name: results of older requests no longer change the picture.
    uint64_t beginLoad() { return ++_loadGeneration; }

    std::string _spriteFileName;
    bool _spriteLoaded = true;
    bool _spriteFrameFlag = false;
    uint64_t _loadGeneration = 0;
};
