#pragma once
// QMToolbar: a layer of buttons sharing one click callback, and the way every
// scene handles the device keys:
//  - BACK clicks the toolbar's back button (3103), else its home (3105), else
//    its close button (3104), or calls the back-key function when there is
//    none;
//  - MENU sends the Java side the quit request (action 16);
// both at most once per 800 ms, measured across all toolbars (one shared time
// stamp each), so that the first toolbar to take a press (the topmost, in the
// engine's dispatch order) swallows it for the others. A toolbar acts on keys
// only while it and all its parents are visible.
// The music button (3102) switches background music and effects together and
// shows the matching picture. createBackKey makes a button-less toolbar that
// only catches BACK: the standard way for dialogs and layers to do so.
//
// Callbacks that BACK triggers get a null touch event.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/events/Event.h"
#include "nodes/YKButton.h"
#include "nodes/YKLayer.h"

class QMToolbar : public YKLayer {
public:
    static constexpr int TAG_MENU = 3101;
    static constexpr int TAG_MUSIC = 3102;
    static constexpr int TAG_BACK = 3103;
    static constexpr int TAG_CLOSE = 3104;
    static constexpr int TAG_HOME = 3105;
    static constexpr int64_t KEY_INTERVAL_MS = 800;
    static constexpr const char* DEFAULT_MUSIC_ON = "button/music_def_on.png";
    static constexpr const char* DEFAULT_MUSIC_OFF = "button/music_def_off.png";

    static QMToolbar* create(const YKTouchCallback& clickCallback);
    // A toolbar without buttons whose BACK calls fn.
    static QMToolbar* createBackKey(const std::function<void()>& fn);

    QMToolbar();
    ~QMToolbar() override;

    // Every button's click: the music button switches the sound first; then
    // the click callback (also for the music button). event is null for BACK.
    virtual void onMenuButtonClick(eng::Node* node, YKTouchEvent* event);
    using YKLayer::init;
    virtual bool init(const YKTouchCallback& clickCallback);

    YKButton* addButton(const char* file, float x, float y, int tag, float scale, const char* separator,
                        const char* suffix, int zOrder, int touchPriority);
    // The direct child with the tag when it is a YKButton, else null.
    YKButton* getButtonByTag(int tag);

    void setMusicButtonFile(const char* onFile, const char* offFile);
    // The music button shows the picture of the present music state.
    void musicButtonStatus();
    void resetMusicButtonStatus() { musicButtonStatus(); }
    void onEnter() override;

    // The keyboard listener's key release (BACK 6, MENU 18; others ignored).
    virtual void onKeyReleased(eng::EventKeyboard::KeyCode keyCode, eng::Event* event);

    void setOnBackKey(const std::function<void()>& fn) { _backKeyCallback = fn; }
    // BACK clicks its target button even while that button (or a parent) is hidden.
    void setInvisibleBackKey(bool on) { _invisibleBackKey = on; }
    bool isInvisibleBackKey() const { return _invisibleBackKey; }
    // False turns BACK off for every toolbar (MENU still works).
    static void setBackKeyEnabled(bool on) { s_backKeyEnabled = on; }
    static bool isBackKeyEnabled() { return s_backKeyEnabled; }

    // The shared key time stamps and the BACK switch back at their start values.
    static void resetForProcess();

protected:
    std::string _musicOnFile;
    std::string _musicOffFile;
    YKTouchCallback _clickCallback;
    std::function<void()> _backKeyCallback;
    bool _invisibleBackKey = false;

    static bool s_backKeyEnabled;
    static int64_t s_keyBackClickedTime;
    static int64_t s_keyMenuClickedTime;

private:
    void onBackKey();
};
