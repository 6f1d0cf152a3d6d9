/*
 * Shows a content node over a dimming mask and takes it through opening and closing. init() hides
 * the dialog and disables the content; show() gives the content its saved enabled state back,
 * fades the mask in and starts the opening animation. close() works only while the content is
 * enabled and disables it first, so a second close does nothing. The back key and clicks outside
 * the content both lead to invokeOrClose(). Animations scale relative to the values saved in
 * init(), and QMModalDialogEx replaces them with a larger set and adds button pop-ins.
 */
#include "platform/QMModalDialog.h"

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Layer.h"
#include "layout/YKLayerJson.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"
#include "platform/QMToolbar.h"

namespace {
eng::Rect windowRect() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    return eng::Rect(0, 0, win.width, win.height);
}

eng::ActionInterval* easeOut(eng::ActionInterval* a) { return eng::EaseOut::create(a, 1.0f); }
eng::ActionInterval* easeIn(eng::ActionInterval* a) { return eng::EaseIn::create(a, 1.0f); }
} // namespace

// --- QMModalDialog ---------------------------------------------------------------------------

QMModalDialog* QMModalDialog::create(YKBase* content, bool autoRemove) {
    return eng::createWithInit<QMModalDialog>(content, autoRemove);
}

QMModalDialog::QMModalDialog() = default;
QMModalDialog::~QMModalDialog() = default;

bool QMModalDialog::init(YKBase* dialogContent, bool remove) {
    if (!YKLayer::init()) return false;
    // Refusing missing content here lets show() and the animations use _content without checking
    // it.
    if (!dialogContent || !dialogContent->nodeInstance()) return false;
    _maskOpacity = 150;
    _maskDuration = 0.5f;
    _autoRemove = remove;
    _backKeyToolbar = nullptr;
    _closeCallback = nullptr;
    _shownCallback = nullptr;
    _shown = false;
    // show() returns at once for a visible dialog, so the dialog has to start hidden.
    setVisible(false);

    // The dialog's own touch side is the whole window.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(windowRect(), false);

    _maskLayer = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0));
    _maskLayer->setOpacity(0);
    addChild(_maskLayer, MASK_Z_ORDER);

    _content = dialogContent;
    // Saved before any animation changes them: the opening and closing steps compute their targets
    // from this scale.
    _content->saveCurrentScale();
    _content->saveCurrentPosition();
    _content->saveCurrentRotation();
    _content->setClickAble(true);
    _content->noClickMoveEffect();
    _content->setTouchSwallowsTouches(true);
    // The order matters: the enabled state is saved before the next call disables the content, so
    // that show() can restore it.
    _content->saveCurrentEnabled(true);
    _content->setEnabled(false, true);  // until shown
    addChild(_content->nodeInstance(), CONTENT_Z_ORDER);

    setKeyEscapeClose(true);
    return true;
}

eng::Node* QMModalDialog::getContentNode() const { return _content ? _content->nodeInstance() : nullptr; }

void QMModalDialog::onEnterTransitionDidFinish() { YKLayer::onEnterTransitionDidFinish(); }

// A touch on the content is declined here; one outside it goes to the layer, where it can become
// the click that setClickOutsideClose() handles.
bool QMModalDialog::touchBegan(eng::Touch* touch, eng::Event* event) {
    if (!isVisible() || !isEnabled()) return false;
    if (_content && _content->containsTouchLocation(touch)) return false;  // the content's own listeners take it
    return YKLayer::touchBegan(touch, event);
}

void QMModalDialog::setKeyEscapeClose(bool on) {
    if (on) {
        // Switching on twice keeps the one toolbar, so one key press does not run invokeOrClose()
        // twice.
        if (_backKeyToolbar) return;
        _backKeyToolbar = QMToolbar::createBackKey([this] { invokeOrClose(); });
        if (_backKeyToolbar) addChild(_backKeyToolbar, -1);
    } else if (_backKeyToolbar) {
        _backKeyToolbar->removeFromParent();
        _backKeyToolbar = nullptr;
    }
}

void QMModalDialog::setClickOutsideClose(bool on) {
    if (on)
        setOnClick([this](eng::Node*, YKTouchEvent*) { invokeOrClose(); });
    else
        setOnClick([](eng::Node*, YKTouchEvent*) {});  // still clickable: the click is swallowed
}

// --- show ----------------------------------------------------------------------------------------

void QMModalDialog::show(int type) {
    if (isVisible()) return;
    eng::RefPtr<QMModalDialog> keep(this);
    _animationType = type;
    _shown = false;
    // Hidden until the animation shows it; for a type the animation does not know it stays hidden.
    getContentNode()->setVisible(false);
    // From here on close() is accepted, even while the opening animation still runs.
    _content->restoreSavedEnabled(true);
    setVisible(true);

    // The window rectangle is converted to the mask's own space, so the mask covers the window
    // even when the dialog is moved or scaled. For an unscaled dialog at (100, 50) with its mask
    // at the origin, a 960 x 640 window gives origin (-100, -50) and size 960 x 640.
    const eng::Rect cover = _maskLayer->getWorldToNodeAffineTransform().applyRect(windowRect());
    _maskLayer->setContentSize(cover.size);
    _maskLayer->setPosition(cover.origin);
    doShowMaskLayer();
    doShowAnimation(type);
}

void QMModalDialog::doShowMaskLayer() {
    // A fade still running would pull the opacity the other way; the new one starts from the
    // opacity reached so far.
    _maskLayer->stopAllActions();
    _maskLayer->runAction(eng::FadeTo::create(_maskDuration, _maskOpacity));
}

eng::ActionInterval* QMModalDialog::scaleToSaved(float duration, float k) const {
    // k is a factor on the saved scale: a saved 0.8 with k = 1.2 gives a target of 0.96.
    return eng::ScaleTo::create(duration, _content->getSavedScaleX() * k, _content->getSavedScaleY() * k);
}

void QMModalDialog::doShowAnimation(int type) {
    eng::Node* node = getContentNode();
    node->stopAllActions();
    // Opens from half the saved scale; each known type ends at exactly the saved scale.
    node->setScaleX(_content->getSavedScaleX() * 0.5f);
    node->setScaleY(_content->getSavedScaleY() * 0.5f);
    // Placed last in the sequences below, so the dialog counts as shown only when the scaling has
    // ended.
    auto shownStep = eng::CallFunc::create([this] { onDialogShown(); });
    switch (type) {
    case QMModalDialogAnimationPop:
        _content->runActionFadeInSavedOpacity(0.3f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(eng::Show::create(), scaleToSaved(0.2f, 1.2f), scaleToSaved(0.1f, 0.8f),
                                              scaleToSaved(0.1f, 1.0f), shownStep));
        break;
    case QMModalDialogAnimationBack:
        _content->runActionFadeInSavedOpacity(0.3f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(
            eng::Show::create(), eng::EaseBackOut::create(scaleToSaved(0.5f, 1.0f)),
            shownStep));
        break;
    // No sequence runs here, so onDialogShown() is not called and _shown stays false.
    default:
        break;  // only the mask shows
    }
}

void QMModalDialog::onDialogShown() {
    _shown = true;
    if (_shownCallback) {
        // Called through a copy, so the callback may set another shown callback while it runs.
        // _shown is already true by then.
        DialogCallback callback = _shownCallback;
        callback(this);
    }
}

// --- close ---------------------------------------------------------------------------------------

void QMModalDialog::close(int type) {
    // The content is disabled from init() until show() and again after the first close, so a close
    // at those times is ignored.
    if (!_content || !_content->isEnabled()) return;
    eng::RefPtr<QMModalDialog> keep(this);  // the close callback may remove the dialog
    _content->setEnabled(false, true);
    // Clears the dialog's own actions and so has to come before doCloseHide(), which puts the hide
    // and remove timers on the same node.
    stopAllActions();
    doHideMaskLayer();
    // The close callback runs as closing begins, before the closing animation starts.
    doEventClosed();
    doCloseHide();
    // -1 closes with the type the dialog was shown with.
    doCloseAnimation(type == -1 ? _animationType : type);
}

void QMModalDialog::doHideMaskLayer() {
    _maskLayer->stopAllActions();
    _maskLayer->runAction(eng::FadeTo::create(_maskDuration, 0));
}

void QMModalDialog::doEventClosed() {
    if (_closeCallback) {
        DialogCallback callback = _closeCallback;
        callback(this);
    }
}

void QMModalDialog::doCloseHide() {
    // Both timers run on the dialog, not on the content, so the stopAllActions() in
    // doCloseAnimation() does not cancel them.
    runAction(eng::Sequence::create(eng::DelayTime::create(HIDE_AFTER), eng::Hide::create()));
    if (_autoRemove)
        runAction(eng::Sequence::create(eng::DelayTime::create(REMOVE_AFTER), eng::RemoveSelf::create(true)));
}

void QMModalDialog::doCloseAnimation(int type) {
    eng::Node* node = getContentNode();
    // Also drops an opening sequence that has not finished: a dialog closed while opening does not
    // get its shown callback afterwards.
    node->stopAllActions();
    switch (type) {
    // Swells to 1.3 times the saved scale, then shrinks to a tenth of it, 0.4 s in all, and hides
    // the content.
    case QMModalDialogAnimationPop:
        _content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        node->runAction(
            eng::Sequence::create(scaleToSaved(0.2f, 1.3f), scaleToSaved(0.2f, 0.1f), eng::Hide::create()));
        break;
    case QMModalDialogAnimationBack:
        _content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        node->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeOut::create(0.5f), eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0.5f))),
            eng::Hide::create()));
        break;
    default:
        break;
    }
}

// Lets the back key and outside clicks do what the content's own button does. TAG_CLOSE is looked
// up only when there is no TAG_BACK child; if the button found has no click handler, or there is
// no button, the dialog closes with its opening type.
void QMModalDialog::invokeOrClose() {
    // The button's handler or the close callback may remove the dialog while this method is still
    // running.
    eng::RefPtr<QMModalDialog> keep(this);
    eng::Node* root = getContentNode();
    eng::Node* button = root ? YKUtils::findChildByTag(root, TAG_BACK) : nullptr;
    if (!button && root) button = YKUtils::findChildByTag(root, TAG_CLOSE);
    YKBase* base = button ? YKBase::convertToYKBase(button) : nullptr;
    if (!base || !base->hasOnClick()) {
        close(-1);
        return;
    }
    // Exactly a click on that button, without a touch; a disabled or hidden one does nothing.
    if (base->isEnabled() && YKUtils::isVisibleInParent(button)) {
        // The handler may take the button out of the tree, so it is held until the click has
        // returned.
        eng::RefPtr<eng::Node> keepButton(button);
        base->doEventClick(button, nullptr);
    }
}

// --- QMModalDialogEx ------------------------------------------------------------------------------

QMModalDialogEx* QMModalDialogEx::create(YKBase* content, bool autoRemove) {
    QMModalDialogEx* dialog = eng::createWithInit<QMModalDialogEx>(content, autoRemove);
    if (dialog) dialog->setAddButtonInterval(0.2f);
    return dialog;
}

QMModalDialogEx::QMModalDialogEx() = default;
QMModalDialogEx::~QMModalDialogEx() = default;

void QMModalDialogEx::doCloseHide() { QMModalDialog::doCloseHide(); }

void QMModalDialogEx::doShowAnimation(int type) {
    eng::Node* node = getContentNode();
    const float sx = _content->getSavedScaleX(), sy = _content->getSavedScaleY();
    node->stopAllActions();
    node->setScaleX(sx * 0.5f);
    node->setScaleY(sy * 0.5f);
    // Sets a start scale in place of the half scale above and shows the node at once. The fade
    // type depends on this, as its sequence has no Show step after show() hid the content.
    auto at = [node, sx, sy](float k) {
        node->setScaleX(sx * k);
        node->setScaleY(sy * k);
        node->setVisible(true);
    };
    auto toSaved = [this](float duration, float k) { return scaleToSaved(duration, k); };
    switch (type) {
    case QMModalDialogAnimationPop:
        node->runAction(eng::Sequence::create(eng::Show::create(), toSaved(0.2f, 1.2f), toSaved(0.1f, 0.8f),
                                              toSaved(0.1f, 1.0f)));
        break;
    case QMModalDialogAnimationBack:
        node->runAction(eng::Sequence::create(eng::Show::create(), eng::EaseBackOut::create(toSaved(0.5f, 1.0f))));
        break;
    case QMModalDialogAnimationFade:
        at(1.0f);
        _content->runActionFadeOut(0, 0, false, 10, false);  // transparent at once
        _content->runActionFadeIn(0.3f, 0, false, 10, false);
        node->runAction(eng::Sequence::create(easeOut(toSaved(0.15f, 1.1f)), easeOut(toSaved(0.15f, 1.0f))));
        break;
    // Grows from nothing to 1.1 times the saved scale in 0.3 s, then settles to it in 0.15 s.
    case QMModalDialogAnimationZoom:
        at(0.0f);
        node->runAction(eng::Sequence::create(eng::Show::create(), easeOut(toSaved(0.3f, 1.1f)),
                                              easeOut(toSaved(0.15f, 1.0f))));
        break;
    // Starts at one and a half times the saved scale and shrinks to it while fading in.
    case QMModalDialogAnimationShrink:
        at(1.5f);
        _content->runActionFadeOut(0, 0, false, 10, false);
        _content->runActionFadeIn(0.15f, 0, false, 10, false);
        node->runAction(eng::Sequence::create(eng::Show::create(), toSaved(0.15f, 1.0f)));
        break;
    case QMModalDialogAnimationZoomSlow:
        at(0.0f);
        node->runAction(eng::Sequence::create(eng::Show::create(), easeOut(toSaved(0.3f, 1.1f)),
                                              easeOut(toSaved(0.3f, 1.0f))));
        break;
    // No action runs: at(1.0f) alone undoes the half scale and the hiding.
    case QMModalDialogAnimationAtOnce:
        at(1.0f);
        break;
    default:
        break;
    }
    // Runs for each type, so the buttons pop in on their own timing beside the content's
    // animation.
    playButtonShowAni();
}

void QMModalDialogEx::doCloseAnimation(int type) {
    eng::Node* node = getContentNode();
    node->stopAllActions();
    auto toSaved = [this](float duration, float k) { return scaleToSaved(duration, k); };
    switch (type) {
    case QMModalDialogAnimationPop:
        node->runAction(eng::Sequence::create(toSaved(0.2f, 1.3f), toSaved(0.2f, 0.1f), eng::Hide::create()));
        break;
    case QMModalDialogAnimationBack:
        node->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeOut::create(0.5f), eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0.5f))),
            eng::Hide::create()));
        break;
    case QMModalDialogAnimationFade:
        // The content stays visible; the whole dialog hides 0.6 s after the close began.
        _content->runActionFadeOut(0.3f, 0, false, 10, false);
        node->runAction(eng::Sequence::create(easeOut(toSaved(0.15f, 1.1f)), easeOut(toSaved(0.15f, 1.0f))));
        break;
    // The opening played backwards: 0.15 s up to 1.1, then 0.3 s down to nothing.
    case QMModalDialogAnimationZoom:
        node->runAction(eng::Sequence::create(easeIn(toSaved(0.15f, 1.1f)), easeIn(toSaved(0.3f, 0.0f)),
                                              eng::Hide::create()));
        break;
    case QMModalDialogAnimationShrink:
        _content->runActionFadeOut(0.15f, 0, false, 10, false);
        node->runAction(eng::Sequence::create(toSaved(0.15f, 1.5f), eng::Hide::create()));
        break;
    // Takes 0.6 s in all, as long as the dialog itself stays visible after the close began.
    case QMModalDialogAnimationZoomSlow:
        node->runAction(eng::Sequence::create(easeIn(toSaved(0.3f, 1.1f)), easeIn(toSaved(0.3f, 0.0f)),
                                              eng::Hide::create()));
        break;
    // Only the content vanishes at once; the mask still takes _maskDuration to fade out.
    case QMModalDialogAnimationAtOnce:
        node->setVisible(false);
        break;
    default:
        break;
    }
}

void QMModalDialogEx::playButtonShowAni() {
    // Buttons are looked up by name through the layout, so content of another type gets no pop-in.
    auto* layout = dynamic_cast<YKLayerJson*>(getContentNode());
    if (!layout) return;
    // The delay follows the position in the name list, so a name without a sprite leaves a gap in
    // the rhythm. With an interval of 0.2 the third button (i = 2) starts at 0.6 s and is at its
    // final size at 0.9 s.
    for (size_t i = 0; i < _aniButtonNames.size(); ++i) {
        YKSprite* sprite = layout->getSubSprite(_aniButtonNames[i].c_str());
        if (!sprite) continue;
        // The saved scale is the target because the current one is set to 0 next.
        const float bx = sprite->getSavedScaleX(), by = sprite->getSavedScaleY();
        sprite->setScale(0);
        sprite->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.2f + static_cast<float>(i) * _addButtonInterval),
            easeOut(eng::ScaleTo::create(0.15f, bx * 1.1f, by * 1.1f)), easeOut(eng::ScaleTo::create(0.15f, bx, by))));
    }
}
