#pragma once
// P003: the finish dialog of a mini-game, the layout
// "game/json/p003_finish.json" in a modal dialog over the game's scene layer.
// Making it counts the game's completion in the stored progress, whatever
// the player then chooses. Its show, from show() on:
//   0 s                 the rays turn, the spots glow, the curtains open and
//                       the dressed Zelly rises onto the stage
//   1 s                 the title drops in ("words": "aniDrop", then "aniIdle")
//   2 s                 the heart group of the count pops in: slot i shows
//                       (i - 1) * 0.5 + 0.7 s later, a heart-rise burst 0.2 s
//                       after that; Zelly's voice "Zelly:win01" (three
//                       hearts) to "Zelly:win03" (one)
//   hearts * 0.5 + 3.2  the buttons come up ("Animation1"); restart is
//                       hidden and comes back only where the layout's
//                       animation shows it; Zelly cheers
//   1.5 s later         the buttons take touches
// OK stores the hearts for the town map to award and goes back to it (jump
// type 6); restart plays the same game again (jump type 7) and stores
// nothing. A choice is taken once, and only when the change can start. The
// dialog does not react to BACK.
//
// Hearts outside 1 .. 3 are taken as the nearest of them (logged).
//
// Main thread only.
#include <functional>

#include "core/GameNumber.h"
#include "layout/YKLayerJson1x.h"

class DressedCharacter;
class QMModalDialog;

class P003 : public YKLayerJson1x {
public:
    using Callback = std::function<void(eng::Node*, YKTouchEvent*)>;

    static constexpr const char* kLayout = "game/json/p003_finish.json";
    static constexpr int kDialogZOrder = 99999;
    static constexpr int kBurstZOrder = 9999;
    static constexpr float kZellyScale = 0.9f;
    // Seconds from show() to the heart group, and from it to the buttons.
    static constexpr float kHeartLayerAfter = 2.0f;
    static float buttonsAfterHeartLayer(int hearts) { return hearts * 0.5f + 1.2f; }
    // From the heart group to slot i's show (1-based).
    static float slotShowAfter(int slot) { return (slot - 1) * 0.5f + 0.7f; }
    static constexpr float kButtonsEnabledAfter = 1.5f;

    // A new autoreleased dialog added to `parent` (hidden until show());
    // null (and a log line) when the layout cannot be read or the parent is null.
    static P003* create(eng::Node* parent, int hearts, GameNumber game);
    P003();
    ~P003() override;

    using YKLayerJson1x::init;
    [[nodiscard]] virtual bool init(eng::Node* parent, int hearts, GameNumber game);
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void setOnOKClick(Callback callback) { _onOk = std::move(callback); }
    void show();

    void onOkButtonClick(eng::Node* node, YKTouchEvent* event);
    void onRestartButtonClick(eng::Node* node, YKTouchEvent* event);

    // The steps of the show.
    void showGlowAni();
    void showCurtainAni();
    void showWords();
    void showHeartLayer();
    void showButtonLayer();

    // 1 .. 3.
    static int heartsInRange(int hearts);

    int getHearts() const { return _hearts; }
    GameNumber getGame() const { return _game; }
    DressedCharacter* getZelly() const { return _zelly; }
    QMModalDialog* getDialog() const { return _dialog; }

private:
    void initZelly();
    // Sounds, closes the dialog and starts the change; false (nothing done)
    // when the change cannot start.
    bool leave(int jumpType, GameNumber target);

    eng::Node* _parent = nullptr;  // not owned
    QMModalDialog* _dialog = nullptr;
    GameNumber _game = kGameNumberNone;
    int _hearts = 1;
    DressedCharacter* _zelly = nullptr;  // a child of the layout
    Callback _onOk;
    bool _chosen = false;
};
