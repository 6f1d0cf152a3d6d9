/*
 * Routes the clicks of its buttons through onMenuButtonClick and turns BACK and MENU key releases
 * into such a click, a call of the back-key function or a Java request. A BACK release goes from
 * the keyboard listener through the visibility test in onKeyReleased to onBackKey, which picks a
 * target and spends the shared time stamp before it runs anything. The music button's picture
 * follows the mute state held by YKUtils and is refreshed on entering the scene and after each
 * music click.
 */
#include "platform/QMToolbar.h"

#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "nodes/YKUtils.h"

bool QMToolbar::s_backKeyEnabled = true;
int64_t QMToolbar::s_keyBackClickedTime = 0;
int64_t QMToolbar::s_keyMenuClickedTime = 0;

QMToolbar* QMToolbar::create(const YKTouchCallback& clickCallback) {
    return eng::createWithInit<QMToolbar>(clickCallback);
}

QMToolbar* QMToolbar::createBackKey(const std::function<void()>& fn) {
    QMToolbar* toolbar = create(YKTouchCallback());
    if (toolbar) toolbar->setOnBackKey(fn);
    return toolbar;
}

QMToolbar::QMToolbar() = default;

// The node's own teardown takes its keyboard listener off the dispatcher.
QMToolbar::~QMToolbar() = default;

bool QMToolbar::init(const YKTouchCallback& callback) {
    if (!YKLayer::init()) return false;
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event* event) { onKeyReleased(code, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    _clickCallback = callback;
    return true;
}

YKButton* QMToolbar::addButton(const char* file, float x, float y, int tag, float scale, const char* separator,
                               const char* suffix, int zOrder, int touchPriority) {
    YKButton* button = YKButton::create(file);
    if (!button) return nullptr;
    button->setPosition(x, y);
    button->setScale(scale);
    button->setTag(tag);
    button->setSelectedSpriteSuffix(separator, suffix, false);
    button->setTouchSwallowsTouches(true);
    button->setTouchPriority(touchPriority);
    // Virtual: a popup menu's override receives the click.
    button->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onMenuButtonClick(node, event); });
    addChild(button, zOrder);
    return button;
}

YKButton* QMToolbar::getButtonByTag(int tag) { return dynamic_cast<YKButton*>(getChildByTag(tag)); }

void QMToolbar::onMenuButtonClick(eng::Node* node, YKTouchEvent* event) {
    if (node && node->getTag() == TAG_MUSIC) {
        YKUtils::setIsBGMusicMute(!YKUtils::getIsBGMusicMute());
        // Effects copy the new music state instead of being toggled themselves, so the two cannot
        // stay apart: with music on and effects muted, one click mutes both.
        YKUtils::setIsEffectMute(YKUtils::getIsBGMusicMute());
        musicButtonStatus();
    }
    if (_clickCallback) _clickCallback(node, event);
}

// Null or an empty name selects the default picture for that state. Only the names are stored
// here; the button changes at the next musicButtonStatus.
void QMToolbar::setMusicButtonFile(const char* onFile, const char* offFile) {
    _musicOnFile = onFile ? onFile : "";
    _musicOffFile = offFile ? offFile : "";
}

void QMToolbar::musicButtonStatus() {
    YKButton* music = getButtonByTag(TAG_MUSIC);
    if (!music) return;
    const bool muted = YKUtils::getIsBGMusicMute();
    const std::string& chosen = muted ? _musicOffFile : _musicOnFile;
    const std::string file = !chosen.empty() ? chosen : (muted ? DEFAULT_MUSIC_OFF : DEFAULT_MUSIC_ON);
    music->loadSpriteTexture(file.c_str(), false, true);
}

void QMToolbar::onEnter() {
    YKLayer::onEnter();
    musicButtonStatus();
}

void QMToolbar::onKeyReleased(eng::EventKeyboard::KeyCode keyCode, eng::Event*) {
    // A hidden toolbar returns before a stamp is touched, so it does not use up a press that a
    // visible one could take.
    if (!YKUtils::isVisibleInParent(this)) return;
    if (keyCode == eng::EventKeyboard::KeyCode::KEY_BACK) {
        onBackKey();
    } else if (keyCode == eng::EventKeyboard::KeyCode::KEY_MENU) {
        const int64_t now = YKUtils::millisecond();
        // Strictly greater: after a press taken at 5000, one at 5800 is ignored and one at 5801
        // counts.
        if (now - s_keyMenuClickedTime > KEY_INTERVAL_MS) {
            s_keyMenuClickedTime = now;
            YKUtils::callaction_void(16, "");
        }
    }
}

void QMToolbar::onBackKey() {
    YKButton* target = getButtonByTag(TAG_BACK);
    if (!target) target = getButtonByTag(TAG_HOME);
    if (!target) target = getButtonByTag(TAG_CLOSE);
    if (!s_backKeyEnabled) return;
    const int64_t now = YKUtils::millisecond();
    // What the press runs may remove this toolbar (a dialog closing its owner).
    eng::RefPtr<QMToolbar> keep(this);
    if (!target) {
        if (!_backKeyCallback) return;  // the press is not consumed
        if (now - s_keyBackClickedTime > KEY_INTERVAL_MS) {
            s_keyBackClickedTime = now;
            // Running a copy keeps the function alive to its end, even if it replaces the stored
            // one through setOnBackKey.
            std::function<void()> fn = _backKeyCallback;
            fn();
        }
        return;
    }
    if (now - s_keyBackClickedTime <= KEY_INTERVAL_MS) return;
    // The press is spent here even when the target turns out disabled or hidden: its click is then
    // left out, but the back-key function below still runs.
    s_keyBackClickedTime = now;
    eng::RefPtr<YKButton> keepTarget(target);
    if (target->isEnabled() && (_invisibleBackKey || YKUtils::isVisibleInParent(target)))
        onMenuButtonClick(target, nullptr);
    if (_backKeyCallback) {
        std::function<void()> fn = _backKeyCallback;
        fn();
    }
}

void QMToolbar::resetForProcess() {
    s_backKeyEnabled = true;
    s_keyBackClickedTime = 0;
    s_keyMenuClickedTime = 0;
}
