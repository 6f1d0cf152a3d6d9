#pragma once
// QMModalDialog: any touchable node (the content, usually a layout layer)
// shown as a modal dialog: a full-window layer with a dimming mask behind the
// content, which swallows every touch outside the content, animates the
// content in and out, closes on BACK by pressing the content's own back
// (3103) or close (3104) button, and reports when it has closed and when it
// is fully shown. QMModalDialogEx adds five more animation types and named
// buttons of a layout content that pop in one after another.
//
// Life: hidden (content disabled) -> show -> showing (visible, content
// enabled) -> shown -> close -> closing (content disabled, close callback run
// at once) -> hidden 0.6 s after the close began -> with autoRemove, removed
// from its parent 0.7 s after it began. A show while visible and a close while
// the content is disabled do nothing.
//
// The content's click callbacks that BACK runs get a null touch event.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nodes/YKLayer.h"

namespace eng {
class ActionInterval;
class LayerColor;
} // namespace eng
class QMToolbar;

// The show and close animations: QMModalDialog knows 1 and 2, QMModalDialogEx 1 to 7.
enum QMModalDialogAnimationType : int {
    QMModalDialogAnimationNone = 0,
    QMModalDialogAnimationPop = 1,       // grow past, shrink back, settle
    QMModalDialogAnimationBack = 2,      // back-out easing
    QMModalDialogAnimationFade = 3,      // Ex: a fade with a small pulse
    QMModalDialogAnimationZoom = 4,      // Ex: from nothing, a quick overshoot
    QMModalDialogAnimationShrink = 5,    // Ex: from 1.5 times with a fade
    QMModalDialogAnimationZoomSlow = 6,  // Ex: from nothing, a slow overshoot
    QMModalDialogAnimationAtOnce = 7,    // Ex: no animation
};

class QMModalDialog : public YKLayer {
public:
    static constexpr int CONTENT_Z_ORDER = 100;
    static constexpr int MASK_Z_ORDER = 1;
    static constexpr int TAG_BACK = 3103;
    static constexpr int TAG_CLOSE = 3104;
    static constexpr float HIDE_AFTER = 0.6f;
    static constexpr float REMOVE_AFTER = 0.7f;
    using DialogCallback = std::function<void(QMModalDialog*)>;

    // Null when init fails (no content, or the layer cannot be made).
    static QMModalDialog* create(YKBase* content, bool autoRemove);
    QMModalDialog();
    ~QMModalDialog() override;

    virtual void doEventClosed();
    // BACK and (when set) a click outside: press the content's back or close
    // button when it has a click callback, else close.
    virtual void invokeOrClose();
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();
    using YKLayer::init;
    virtual bool init(YKBase* content, bool autoRemove);
    virtual void show(QMModalDialogAnimationType type) { show(static_cast<int>(type)); }
    virtual void show(int type);
    // -1: the type of the last show.
    virtual void close(int type);

    void onEnterTransitionDidFinish() override;
    // Claims only touches outside the content, while visible and enabled.
    bool touchBegan(eng::Touch* touch, eng::Event* event) override;

    bool isShowing() const { return isVisible(); }
    bool isShown() const { return isVisible() && _shown; }
    eng::Node* getContentNode() const;
    YKBase* getContent() const { return _content; }

    void setKeyEscapeClose(bool on);
    void setClickOutsideClose(bool on);
    void setOnClickOutside(const YKTouchCallback& callback) { setOnClick(callback); }
    void setOnDialogClose(const DialogCallback& callback) { _closeCallback = callback; }
    void setOnDialogShown(const DialogCallback& callback) { _shownCallback = callback; }
    void setMaskOpacity(uint8_t opacity) { _maskOpacity = opacity; }
    void setMaskDuration(float seconds) { _maskDuration = seconds; }
    uint8_t getMaskOpacity() const { return _maskOpacity; }
    float getMaskDuration() const { return _maskDuration; }
    eng::LayerColor* getMaskLayer() const { return _maskLayer; }
    QMToolbar* getBackKeyToolbar() const { return _backKeyToolbar; }
    int getAnimationType() const { return _animationType; }

protected:
    // The content's saved scale times k, as a scale action.
    eng::ActionInterval* scaleToSaved(float duration, float k) const;

    YKBase* _content = nullptr;
    uint8_t _maskOpacity = 150;
    float _maskDuration = 0.5f;
    bool _autoRemove = false;
    bool _shown = false;
    QMToolbar* _backKeyToolbar = nullptr;
    eng::LayerColor* _maskLayer = nullptr;
    int _animationType = 0;
    DialogCallback _closeCallback;
    DialogCallback _shownCallback;
};

class QMModalDialogEx : public QMModalDialog {
public:
    static QMModalDialogEx* create(YKBase* content, bool autoRemove);
    QMModalDialogEx();
    ~QMModalDialogEx() override;

    void doCloseHide() override;
    void doShowAnimation(int type) override;
    void doCloseAnimation(int type) override;

    // A layout sprite of the content that pops in after the show, in order of adding.
    void addAniButton(const std::string& name) { _aniButtonNames.push_back(name); }
    void setAddButtonInterval(float seconds) { _addButtonInterval = seconds; }
    float getAddButtonInterval() const { return _addButtonInterval; }

protected:
    void playButtonShowAni();

    std::vector<std::string> _aniButtonNames;
    float _addButtonInterval = 0.2f;
};
