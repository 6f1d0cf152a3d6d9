#pragma once
// YKSpriteImageView: a YKSprite that draws its picture through an inner
// nine-slice sprite (held in the protected node, anchored at (0, 0)) instead
// of its own texture, so that the picture can be stretched to any content
// size: with fixed borders (scale-9 on, with cap insets) or by plain scaling
// (scale-9 off). Loads always go to the inner sprite, from files, at once.
//
// Content size: a plain view takes the size of each new picture; with
// keepContentSize(true) a size once given stays through every later picture,
// which is fitted to it.
//
// A picture that cannot be loaded leaves an inner sprite without picture, a
// zero content size (unless a kept size applies), the loaded flag clear and a
// log line; the view itself is still made.
#include "engine/render/Scale9Sprite.h"
#include "nodes/YKSprite.h"

class YKSpriteImageView : public YKSprite {
public:
    // Null only when the view cannot be initialised; a missing picture still
    // gives a view (with zero content size).
    static YKSpriteImageView* create(const char* file, bool premultipliedAlpha = true);
    // An empty view (constructor and init), as the layout loader makes them.
    static YKSpriteImageView* create();

    YKSpriteImageView() = default;
    ~YKSpriteImageView() override;

    [[nodiscard]] bool init() override;
    // A fresh inner sprite with the current scale-9 flag and cap insets.
    void initScale9Sprite();
    // init(), then the picture into the inner sprite; false when the view
    // cannot be initialised or the picture cannot be loaded.
    using YKSprite::initWithFile;
    [[nodiscard]] bool initWithFile(const char* file, bool premultipliedAlpha) override;
    [[nodiscard]] bool initWithFile(const char* file, const eng::Rect& rect, bool premultipliedAlpha) override;
    // init(), then the frame into the inner sprite (the view keeps the name
    // that initWithSpriteFrameName gave and reloads it as a frame).
    [[nodiscard]] bool initWithSpriteFrame(eng::SpriteFrame* frame) override;
    // Synchronous whatever `async` says; a view made from a sprite frame
    // loads its frame by name again.
    void loadSpriteTexture(bool async) override;
    void loadSpriteTexture(const char* file, bool async, bool premultipliedAlpha) override;
    void loadLazySpriteTexture() override;
    void asyncLoadCallback(eng::Ref* texture, bool releaseSelf) override;
    // The common end of every load: the loaded flag, the name, the content-size
    // rule, the inner sprite white and opaque. Always true.
    [[nodiscard]] virtual bool loadTextureAfter(const char* file);
    // The inner sprite's grey state, then the YKBase grey state.
    void setGrayEnabled(bool gray, bool applyToChildren) override;

    void setContentSize(const eng::Size& size) override;
    // Fits the inner sprite to the content size.
    void refreshScale9Sprite();
    void setScale9Enabled(bool on);
    bool isScale9Enabled() const { return _scale9Enabled; }
    void setCapInsets(const eng::Rect& insets);
    const eng::Rect& getCapInsets() const { return _capInsets; }
    void keepContentSize(bool keep) { _keepSize = keep; }
    const eng::Size& getKeptContentSize() const { return _keptSize; }
    // Passed to the inner sprite only.
    void setBlendFunc(const eng::BlendFunc& blend) override;
    eng::Scale9Sprite* getScale9Sprite() const { return _scale9Sprite; }

    YKBase* clone(bool withTouch, bool withPlainNodes) override;

protected:
    // Initialises the inner sprite from the file; false when it cannot.
    [[nodiscard]] bool loadInnerPicture(const char* file, const eng::Rect* rect, bool premultipliedAlpha);
    [[nodiscard]] bool loadInnerFrame(eng::SpriteFrame* frame);

    eng::Scale9Sprite* _scale9Sprite = nullptr;  // a child of the protected node
    bool _scale9Enabled = false;
    eng::Rect _capInsets;
    bool _keepSize = false;
    eng::Size _keptSize;
    bool _pictureLoaded = false;  // the last load found its picture
};
