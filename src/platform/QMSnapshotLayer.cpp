/*
 * Shows a picture, captured from a node or read from a file, in a frame with a close button and a
 * row of other buttons. The snapShow calls end in show, which replaces the last picture, lays
 * everything out again from the picture's proportions and reveals it, either at once or after a
 * white-out style flash. Buttons should be added before show, because the row is placed there.
 * setControlVisibleEnabled switches the frame, picture and buttons together, and hide ends the
 * display and can report it as a close click.
 */
#include "platform/QMSnapshotLayer.h"

#include <numeric>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "nodes/YKUtils.h"
#include "platform/QMToolbar.h"

namespace {
const char* const kTag = "YKUtils";

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }
} // namespace

QMSnapshotLayer* QMSnapshotLayer::create(const YKTouchCallback& clickCallback) {
    return eng::createWithInit<QMSnapshotLayer>(clickCallback);
}

QMSnapshotLayer::QMSnapshotLayer() = default;
QMSnapshotLayer::~QMSnapshotLayer() = default;

bool QMSnapshotLayer::init(const YKTouchCallback& callback) {
    if (!YKLayer::init()) return false;
    _effectSprite = nullptr;
    _closeButton = nullptr;
    _saveButtonVisible = true;
    _clickCallback = callback;

    // The touch area is the whole window and swallows touches, so what lies beneath gets none
    // while the layer is up.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    const eng::Size win = winSize();
    setCustomizeTouchRect(eng::Rect(0, 0, win.width, win.height), false);
    // Stays hidden and disabled until show makes it visible.
    setVisible(false);
    setEnabled(false, true);

    _bgSprite = eng::Sprite::create(FRAME_PICTURE);
    const eng::Size frame = _bgSprite ? _bgSprite->getContentSize() : eng::Size();
    // A frame without a size would make the scales below divide by zero. Failing here also lets
    // the other methods use _bgSprite without a null check.
    if (frame.width <= 0 || frame.height <= 0) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "QMSnapshotLayer", "no frame picture snapshotBg.png");
        return false;
    }
    addChild(_bgSprite, 0);
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    // The scales that stretch the frame to the full visible width or height; show uses one of them
    // as it is and derives the other from the picture.
    _scaleToWidth = visible.width / frame.width;
    _scaleToHeight = visible.height / frame.height;
    _snapshotSprite = nullptr;

    // BACK hides the layer and reports it as a click on the close button.
    if (QMToolbar* back = QMToolbar::createBackKey([this] { hide(true); })) addChild(back);
    return true;
}

void QMSnapshotLayer::onEnter() {
    YKLayer::onEnter();
    // Done once: the layer later hides these buttons itself, and saving again after that would
    // record them as hidden for good.
    if (_saveButtonVisible) {
        // What the owner hid before the first entry stays hidden on every show.
        for (YKButton* b : _buttons) b->saveCurrentVisible();
        _saveButtonVisible = false;
    }
}

YKButton* QMSnapshotLayer::addButton(const char* file, int tag, float scale, float x, float y,
                                     const char* separator, const char* suffix, int touchPriority) {
    YKButton* button = YKButton::create(file);
    if (!button) return nullptr;
    // Copied when the button is added; a later change of the layer's global order does not come
    // through here.
    button->setGlobalZOrder(getGlobalZOrder());
    button->setTag(tag);
    button->setScale(scale);
    button->setSelectedSpriteSuffix(separator, suffix, false);
    button->setTouchPriority(touchPriority);
    button->setTouchSwallowsTouches(true);
    button->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onButtonClick(node, event); });
    // With both parts of a selected suffix given, the move effect on a click is turned off.
    if (separator && suffix) button->noClickMoveEffect();
    // Disabled until show, or the end of the flash, turns the controls on.
    button->setEnabled(false, true);
    // The close button is kept out of the row and placed at the frame's corner. The rest stand
    // left to right in the order of adding.
    if (tag == TAG_CLOSE)
        _closeButton = button;
    else
        _buttons.push_back(button);
    if (x != 0 || y != 0) button->setPosition(x, y);
    addChild(button, 2);
    return button;
}

void QMSnapshotLayer::snapShow(eng::Node* node, const eng::Rect& rect, bool flash, bool pixelSize) {
    show(YKUtils::captureScreen(node, rect, pixelSize), flash);
}

void QMSnapshotLayer::snapShow(eng::Node* node, bool flash, bool pixelSize) {
    snapShow(node, eng::Rect(0, 0, 0, 0), flash, pixelSize);
}

void QMSnapshotLayer::snapShow(const char* file, bool flash) { show(YKUtils::captureScreenFromFile(file), flash); }

void QMSnapshotLayer::show(eng::Texture2D* texture, bool flash) {
    // Taken off first so that showing again does not stack pictures, and so that a failed capture
    // does not leave the old one in view.
    if (_snapshotSprite) {
        _snapshotSprite->removeFromParent();
        _snapshotSprite = nullptr;
    }
    // A null texture counts as size zero. The layer then still opens, with the frame and no
    // picture, and the buttons of the row keep the positions they had.
    const float tw = texture ? static_cast<float>(texture->getPixelsWide()) : 0.0f;
    const float th = texture ? static_cast<float>(texture->getPixelsHigh()) : 0.0f;
    if (tw > 0 && th > 0) {
        _snapshotSprite = eng::Sprite::createWithTexture(texture);
        if (_snapshotSprite) addChild(_snapshotSprite, 1);
    } else {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "QMSnapshotLayer", "no picture to show");
    }

    const eng::Size win = winSize();
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    const eng::Size frame = _bgSprite->getContentSize();
    const bool upright = win.height > win.width;

    // The frame fills the visible width (upright) or height (wide) and takes
    // the picture's proportions, 15 or 20 points short the other way.
    float fx = _scaleToWidth, fy = _scaleToHeight;
    // Upright example: visible width 640, frame 320 x 400, picture 640 x 960. _scaleToWidth is 2,
    // and the height is 320 * 2 * 960 / 640 - 15 = 945, so fy is 945 / 400 = 2.3625 while fx stays
    // 2.
    if (_snapshotSprite) {
        if (upright)
            fy = (frame.width * _scaleToWidth * th / tw - 15) / frame.height;
        else
            fx = (frame.height * _scaleToHeight * tw / th - 20) / frame.width;
    }
    _bgSprite->setScaleX(fx);
    _bgSprite->setScaleY(fy);
    _bgSprite->setPosition(win.width / 2, win.height / 2);
    // Read after scale and position are set, since everything below is placed from it. It is in
    // the layer's own coordinates, so a scale the layer got from an earlier show does not affect
    // it.
    const eng::Rect f = _bgSprite->getBoundingBox();

    if (_closeButton) {
        if (upright) {
            _closeButton->setAnchorPoint(eng::Vec2(1, 1));
            _closeButton->setPosition(f.getMaxX() - 5, f.getMaxY());
        } else {
            _closeButton->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            _closeButton->setPosition(f.getMaxX() - 66 * fx, f.getMaxY() - 42 * fy);
        }
    }

    if (_snapshotSprite) {
        const float k = upright ? visible.width / tw * 0.8f : visible.height / th * 0.775f;
        _snapshotSprite->setScale(k);
        // Anchored at the top middle, so y below is the picture's top edge.
        _snapshotSprite->setAnchorPoint(eng::Vec2(0.5f, 1));
        const float photoW = _snapshotSprite->getContentSize().width * k;
        const float photoH = _snapshotSprite->getContentSize().height * k;
        // Upright, the gap above equals the gap at the sides after 16 scaled points are taken off
        // the frame's width. With a frame 640 wide, fx 2 and a picture 512 wide it is (608 - 512)
        // / 2 = 48. Otherwise 40% of the spare height goes above and 60% below.
        const float y = upright ? f.getMaxY() - ((f.size.width - 16 * fx) - photoW) / 2
                                : f.getMaxY() - (f.size.height - photoH) * 0.4f;
        _snapshotSprite->setPosition(win.width / 2, y);
        const eng::Rect p = _snapshotSprite->getBoundingBox();

        // The buttons stand halfway between the photo's bottom and a line 34 scaled points above the frame's.
        const float lineY = p.getMinY() - (p.getMinY() - (f.getMinY() + 34 * fy)) / 2;
        std::vector<float> widths;
        // Buttons the owner has hidden are measured too, so they keep their place in the row.
        for (YKButton* b : _buttons) widths.push_back(b->getContentSize().width * b->getScaleX());
        if (_buttons.size() == 1) {
            // A single button has its right edge 20 points inside the picture's right edge.
            _buttons[0]->setPosition(p.getMaxX() - widths[0] / 2 - 20, lineY);
        } else if (_buttons.size() >= 2) {
            const float total = std::accumulate(widths.begin(), widths.end(), 0.0f);
            // Equal gaps between the buttons and at both ends. A picture 512 wide with two buttons
            // of 100 gives (512 - 200) / 3 = 104. In a frame from 0 to 640 the first left edge is
            // 64 + 104 = 168, so the centres are 218 and 422. Buttons wider in total than the
            // picture make the gap negative and overlap.
            const float gap = (p.size.width - total) / static_cast<float>(_buttons.size() + 1);
            float x = f.getMinX() + (f.size.width - p.size.width) / 2 + gap;  // the first button's left edge
            for (size_t i = 0; i < _buttons.size(); ++i) {
                _buttons[i]->setPosition(x + widths[i] / 2, lineY);
                x += widths[i] + gap;
            }
        }
    }

    // Fit: a frame larger than the visible area shrinks the whole layer, width first.
    if (f.size.width > visible.width)
        setScale(visible.width / f.size.width);
    else if (f.size.height > visible.height)
        setScale(visible.height / f.size.height);
    else
        setScale(1);

    setVisible(true);
    if (flash)
        playCameraEffect();
    else
        setControlVisibleEnabled(true);
}

void QMSnapshotLayer::playCameraEffect() {
    // The flash sprite is made once and reused. If its picture cannot be loaded, the controls come
    // on at once so the layer does not stay disabled.
    if (!_effectSprite) {
        _effectSprite = eng::Sprite::create(FLASH_PICTURE);
        if (!_effectSprite) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "QMSnapshotLayer", "no flash picture snapshotEffect.png");
            setControlVisibleEnabled(true);
            return;
        }
        _effectSprite->setScale(1000);
        addChild(_effectSprite, FLASH_Z_ORDER);
    }
    const eng::Size win = winSize();
    // The layer may be scaled to fit, so the window's centre is converted to its coordinates on
    // each flash.
    _effectSprite->setPosition(convertToNodeSpace(eng::Vec2(win.width / 2, win.height / 2)));
    setControlVisibleEnabled(false);
    // A flash still running from an earlier show would otherwise turn the controls on too early.
    // Opacity is reset as well, because the last fade left it at 0.
    _effectSprite->stopAllActions();
    _effectSprite->setVisible(true);
    _effectSprite->setOpacity(255);
    // The controls return 0.55 s after the start: 0.25 s of fading, then a 0.3 s pause.
    _effectSprite->runAction(eng::Sequence::create(eng::FadeOut::create(0.25f), eng::Hide::create(),
                                                  eng::DelayTime::create(0.3f),
                                                  eng::CallFunc::create([this] { onCameraEffectEnded(); })));
}

void QMSnapshotLayer::onCameraEffectEnded() { setControlVisibleEnabled(true); }

void QMSnapshotLayer::setControlVisibleEnabled(bool on) {
    setEnabled(on, true);
    if (_closeButton) {
        _closeButton->setEnabled(on, true);
        _closeButton->setVisible(on);
    }
    for (YKButton* b : _buttons) {
        b->setEnabled(on, true);
        // Turning on respects what was saved at first entry, so a button the owner hid stays
        // hidden though it is enabled.
        b->setVisible(on && b->getSavedVisible());
    }
    _bgSprite->setVisible(on);
    if (_snapshotSprite) _snapshotSprite->setVisible(on);
}

void QMSnapshotLayer::hide(bool notify) {
    // The callback may remove the layer, so it is held until the method returns.
    eng::RefPtr<QMSnapshotLayer> keep(this);
    setVisible(false);
    setControlVisibleEnabled(false);
    if (notify && _closeButton && _clickCallback) {
        // Works on a copy, so a callback that replaces or destroys _clickCallback does not destroy
        // the function being run. The event is null, as no touch belongs to this click.
        YKTouchCallback callback = _clickCallback;
        callback(_closeButton, nullptr);
    }
}

void QMSnapshotLayer::onButtonClick(eng::Node* node, YKTouchEvent* event) {
    eng::RefPtr<QMSnapshotLayer> keep(this);
    // Hides without notifying, since the call below reports the same click. Hiding comes first, so
    // a callback that shows a new picture is not undone.
    if (node && node->getTag() == TAG_CLOSE) hide(false);
    if (_clickCallback) {
        YKTouchCallback callback = _clickCallback;
        callback(node, event);
    }
}
