#pragma once
// QMSnapshotLayer: the photo the player just took of the scene. A flash
// picture covers the screen and fades like a camera flash, then the picture
// shows as a photo in a frame ("snapshotBg.png"), with a close button (tag
// 3104) in the frame's corner and a row of buttons under the photo. The layer
// only hides on close and reports every click to its owner's callback; what
// the other buttons do is the owner's business.
//
// Created hidden. BACK while shown hides it and reports a click of the close
// button with a null touch event; while hidden BACK does nothing here.
#include <vector>

#include "nodes/YKButton.h"
#include "nodes/YKLayer.h"

namespace eng {
class Sprite;
class Texture2D;
} // namespace eng

class QMSnapshotLayer : public YKLayer {
public:
    static constexpr int TAG_CLOSE = 3104;
    static constexpr int FLASH_Z_ORDER = 10010;
    static constexpr const char* FRAME_PICTURE = "snapshotBg.png";
    static constexpr const char* FLASH_PICTURE = "snapshotEffect.png";

    static QMSnapshotLayer* create(const YKTouchCallback& clickCallback);
    QMSnapshotLayer();
    ~QMSnapshotLayer() override;

    using YKLayer::init;
    virtual bool init(const YKTouchCallback& clickCallback);
    void onEnter() override;

    YKButton* addButton(const char* file, int tag, float scale, float x, float y, const char* separator,
                        const char* suffix, int touchPriority);
    void setOnButtonClick(const YKTouchCallback& callback) { _clickCallback = callback; }

    // Captures node (only rect when it is not empty; pixelSize: at device
    // pixels) as the current screenshot and shows it.
    void snapShow(eng::Node* node, const eng::Rect& rect, bool flash, bool pixelSize);
    void snapShow(eng::Node* node, bool flash, bool pixelSize);
    void snapShow(const char* file, bool flash);
    // Lays the frame, photo and buttons out for the texture and shows them
    // (after the flash when asked). A null texture shows the frame alone.
    void show(eng::Texture2D* texture, bool flash);
    void hide(bool notify);
    void setControlVisibleEnabled(bool on);
    void playCameraEffect();

    void setScaleToWidth(float s) { _scaleToWidth = s; }
    void setScaleToHeight(float s) { _scaleToHeight = s; }
    float getScaleToWidth() const { return _scaleToWidth; }
    float getScaleToHeight() const { return _scaleToHeight; }
    eng::Sprite* getSnapshotSprite() const { return _snapshotSprite; }
    eng::Sprite* getFrameSprite() const { return _bgSprite; }
    eng::Sprite* getFlashSprite() const { return _effectSprite; }
    YKButton* getCloseButton() const { return _closeButton; }
    const std::vector<YKButton*>& getButtons() const { return _buttons; }

protected:
    void onButtonClick(eng::Node* node, YKTouchEvent* event);
    void onCameraEffectEnded();

    float _scaleToWidth = 1;
    float _scaleToHeight = 1;
    bool _saveButtonVisible = true;
    eng::Sprite* _snapshotSprite = nullptr;
    eng::Sprite* _effectSprite = nullptr;
    eng::Sprite* _bgSprite = nullptr;
    YKButton* _closeButton = nullptr;
    std::vector<YKButton*> _buttons;
    YKTouchCallback _clickCallback;
};
