#include "platform/QMModalDialog.h"

#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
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
    if (!dialogContent || !dialogContent->nodeInstance()) return false;
    maskOpacity = 150;
    maskDuration = 0.5f;
    autoRemove = remove;
    backKeyToolbar = nullptr;
    closeCallback = nullptr;
    shownCallback = nullptr;
    shown = false;
    setVisible(false);

    // The dialog's own touch side is the whole window.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(windowRect(), false);

    maskLayer = eng::LayerColor::create(eng::Color4B(0, 0, 0, 0));
    maskLayer->setOpacity(0);
    addChild(maskLayer, MASK_Z_ORDER);

    content = dialogContent;
    content->saveCurrentScale();
    content->saveCurrentPosition();
    content->saveCurrentRotation();
    content->setClickAble(true);
    content->noClickMoveEffect();
    content->setTouchSwallowsTouches(true);
    content->saveCurrentEnabled(true);
    content->setEnabled(false, true);  // until shown
    addChild(content->nodeInstance(), CONTENT_Z_ORDER);

    setKeyEscapeClose(true);
    return true;
}

eng::Node* QMModalDialog::getContentNode() const { return content ? content->nodeInstance() : nullptr; }

void QMModalDialog::onEnterTransitionDidFinish() { YKLayer::onEnterTransitionDidFinish(); }

bool QMModalDialog::touchBegan(eng::Touch* touch, eng::Event* event) {
    if (!isVisible() || !isEnabled()) return false;
    if (content && content->containsTouchLocation(touch)) return false;  // the content's own listeners take it
    return YKLayer::touchBegan(touch, event);
}

void QMModalDialog::setKeyEscapeClose(bool on) {
    if (on) {
        if (backKeyToolbar) return;
        backKeyToolbar = QMToolbar::createBackKey([this] { invokeOrClose(); });
        if (backKeyToolbar) addChild(backKeyToolbar, -1);
    } else if (backKeyToolbar) {
        backKeyToolbar->removeFromParent();
        backKeyToolbar = nullptr;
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
    animationType = type;
    shown = false;
    getContentNode()->setVisible(false);
    content->restoreSavedEnabled(true);
    setVisible(true);

    const eng::Rect cover = maskLayer->getWorldToNodeAffineTransform().applyRect(windowRect());
    maskLayer->setContentSize(cover.size);
    maskLayer->setPosition(cover.origin);
    doShowMaskLayer();
    doShowAnimation(type);
}

void QMModalDialog::doShowMaskLayer() {
    maskLayer->stopAllActions();
    maskLayer->runAction(eng::FadeTo::create(maskDuration, maskOpacity));
}

eng::ActionInterval* QMModalDialog::scaleToSaved(float duration, float k) const {
    return eng::ScaleTo::create(duration, content->getSavedScaleX() * k, content->getSavedScaleY() * k);
}

void QMModalDialog::doShowAnimation(int type) {
    eng::Node* node = getContentNode();
    node->stopAllActions();
    node->setScaleX(content->getSavedScaleX() * 0.5f);
    node->setScaleY(content->getSavedScaleY() * 0.5f);
    auto shownStep = eng::CallFunc::create([this] { onDialogShown(); });
    switch (type) {
    case QMModalDialogAnimationPop:
        content->runActionFadeInSavedOpacity(0.3f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(eng::Show::create(), scaleToSaved(0.2f, 1.2f), scaleToSaved(0.1f, 0.8f),
                                              scaleToSaved(0.1f, 1.0f), shownStep));
        break;
    case QMModalDialogAnimationBack:
        content->runActionFadeInSavedOpacity(0.3f, 0, true, 0, false);
        node->runAction(eng::Sequence::create(
            eng::Show::create(), eng::EaseBackOut::create(scaleToSaved(0.5f, 1.0f)),
            shownStep));
        break;
    default:
        break;  // only the mask shows
    }
}

void QMModalDialog::onDialogShown() {
    shown = true;
    if (shownCallback) {
        DialogCallback callback = shownCallback;
        callback(this);
    }
}

// --- close ---------------------------------------------------------------------------------------

void QMModalDialog::close(int type) {
    if (!content || !content->isEnabled()) return;
    eng::RefPtr<QMModalDialog> keep(this);  // the close callback may remove the dialog
    content->setEnabled(false, true);
    stopAllActions();
    doHideMaskLayer();
    doEventClosed();
    doCloseHide();
    doCloseAnimation(type == -1 ? animationType : type);
}

void QMModalDialog::doHideMaskLayer() {
    maskLayer->stopAllActions();
    maskLayer->runAction(eng::FadeTo::create(maskDuration, 0));
}

void QMModalDialog::doEventClosed() {
    if (closeCallback) {
        DialogCallback callback = closeCallback;
        callback(this);
    }
}

void QMModalDialog::doCloseHide() {
    runAction(eng::Sequence::create(eng::DelayTime::create(HIDE_AFTER), eng::Hide::create()));
    if (autoRemove)
        runAction(eng::Sequence::create(eng::DelayTime::create(REMOVE_AFTER), eng::RemoveSelf::create(true)));
}

void QMModalDialog::doCloseAnimation(int type) {
    eng::Node* node = getContentNode();
    node->stopAllActions();
    switch (type) {
    case QMModalDialogAnimationPop:
        content->runActionFadeOut(0.2f, 0.2f, false, 0, false);
        node->runAction(
            eng::Sequence::create(scaleToSaved(0.2f, 1.3f), scaleToSaved(0.2f, 0.1f), eng::Hide::create()));
        break;
    case QMModalDialogAnimationBack:
        content->runActionFadeOut(0.2f, 0.3f, false, 0, false);
        node->runAction(eng::Sequence::create(
            eng::Spawn::create(eng::FadeOut::create(0.5f), eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0.5f))),
            eng::Hide::create()));
        break;
    default:
        break;
    }
}

void QMModalDialog::invokeOrClose() {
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
    const float sx = content->getSavedScaleX(), sy = content->getSavedScaleY();
    node->stopAllActions();
    node->setScaleX(sx * 0.5f);
    node->setScaleY(sy * 0.5f);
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
        content->runActionFadeOut(0, 0, false, 10, false);  // transparent at once
        content->runActionFadeIn(0.3f, 0, false, 10, false);
        node->runAction(eng::Sequence::create(easeOut(toSaved(0.15f, 1.1f)), easeOut(toSaved(0.15f, 1.0f))));
        break;
    case QMModalDialogAnimationZoom:
        at(0.0f);
        node->runAction(eng::Sequence::create(eng::Show::create(), easeOut(toSaved(0.3f, 1.1f)),
                                              easeOut(toSaved(0.15f, 1.0f))));
        break;
    case QMModalDialogAnimationShrink:
        at(1.5f);
        content->runActionFadeOut(0, 0, false, 10, false);
        content->runActionFadeIn(0.15f, 0, false, 10, false);
        node->runAction(eng::Sequence::create(eng::Show::create(), toSaved(0.15f, 1.0f)));
        break;
    case QMModalDialogAnimationZoomSlow:
        at(0.0f);
        node->runAction(eng::Sequence::create(eng::Show::create(), easeOut(toSaved(0.3f, 1.1f)),
                                              easeOut(toSaved(0.3f, 1.0f))));
        break;
    case QMModalDialogAnimationAtOnce:
        at(1.0f);
        break;
    default:
        break;
    }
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
        content->runActionFadeOut(0.3f, 0, false, 10, false);
        node->runAction(eng::Sequence::create(easeOut(toSaved(0.15f, 1.1f)), easeOut(toSaved(0.15f, 1.0f))));
        break;
    case QMModalDialogAnimationZoom:
        node->runAction(eng::Sequence::create(easeIn(toSaved(0.15f, 1.1f)), easeIn(toSaved(0.3f, 0.0f)),
                                              eng::Hide::create()));
        break;
    case QMModalDialogAnimationShrink:
        content->runActionFadeOut(0.15f, 0, false, 10, false);
        node->runAction(eng::Sequence::create(toSaved(0.15f, 1.5f), eng::Hide::create()));
        break;
    case QMModalDialogAnimationZoomSlow:
        node->runAction(eng::Sequence::create(easeIn(toSaved(0.3f, 1.1f)), easeIn(toSaved(0.3f, 0.0f)),
                                              eng::Hide::create()));
        break;
    case QMModalDialogAnimationAtOnce:
        node->setVisible(false);
        break;
    default:
        break;
    }
}

void QMModalDialogEx::playButtonShowAni() {
    auto* layout = dynamic_cast<YKLayerJson*>(getContentNode());
    if (!layout) return;
    for (size_t i = 0; i < aniButtonNames.size(); ++i) {
        YKSprite* sprite = layout->getSubSprite(aniButtonNames[i].c_str());
        if (!sprite) continue;
        const float bx = sprite->getSavedScaleX(), by = sprite->getSavedScaleY();
        sprite->setScale(0);
        sprite->runAction(eng::Sequence::create(
            eng::DelayTime::create(0.2f + static_cast<float>(i) * addButtonInterval),
            easeOut(eng::ScaleTo::create(0.15f, bx * 1.1f, by * 1.1f)), easeOut(eng::ScaleTo::create(0.15f, bx, by))));
    }
}
