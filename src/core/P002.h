#pragma once
// P002: the prepare dialog of a day's event on the town map, the layout
// "game/json/p002_prepare.json" in a modal dialog. It shows the game's
// picture ("gameNo", "game/p002_prepare/icon/icon_%02d.png") and three ways
// out, each reported to the callback its opener set:
//   play  ("playbutton", debounced by the key "play", 500 ms): the mini-game
//         through the loading screen (jump type 4);
//   leave ("leavebutton", debounced by "leave", 500 ms): the question
//         "zelly:help"; yes leaves the event, no gives the button back;
//   close ("close", the BACK key while the question is not open, or a tap on
//         a transparent pixel of the picture: alpha 49 or less): back to the map.
// Opening it records the game, its townsperson and job, for the car games
// also the car (the number its car node on the map carries as user tag),
// and marks the event as being prepared; close clears the mark.
//
// The picture is copied into an image once, drawn as its own picture (no
// scale or rotation), so that its pixels are the sprite's own points: the
// point (x, y) of the sprite's space, y upward, is the pixel at column x and
// row height - 1 - y from the top. A point off the picture counts as outside.
//
// Every way out runs once: the first one taken closes the dialog (which then
// removes itself) and the others do nothing more. Play is taken only when
// the game's scene can be changed to; otherwise the press only sounds and
// the dialog stays.
//
// Main thread only.
#include <cstdint>
#include <functional>

#include "core/GameNumber.h"
#include "layout/YKLayerJson1x.h"

namespace eng {
class Image;
}
class P006;
class QMModalDialog;
class YKSprite;

class P002 : public YKLayerJson1x {
public:
    using Callback = std::function<void(eng::Node*, YKTouchEvent*)>;

    static constexpr const char* kLayout = "game/json/p002_prepare.json";
    static constexpr int kDialogZOrder = 99999;
    static constexpr int kQuestionZOrder = 1000;
    static constexpr long kDebounceMs = 500;
    // Pixels of the picture with this alpha or less are outside it.
    static constexpr uint8_t kOutsideAlpha = 49;

    // A new autoreleased dialog for today's event of game n, added to
    // `parent` (hidden until show()). Null (and a log line) for a null
    // parent, a game without an event in today's list, or a layout that
    // cannot be read.
    static P002* create(eng::Node* parent, GameNumber n);
    P002();
    ~P002() override;

    using YKLayerJson1x::init;
    [[nodiscard]] virtual bool init(eng::Node* parent);
    void onEnter() override;
    void onEnterTransitionDidFinish() override;

    void setOnPlayClick(Callback callback) { _onPlay = std::move(callback); }
    void setOnLeaveClick(Callback callback) { _onLeave = std::move(callback); }
    void setOnCloseClick(Callback callback) { _onClose = std::move(callback); }

    void show();

    void onPlayButtonClick(eng::Node* node, YKTouchEvent* event);
    void onLeaveButtonClick(eng::Node* node, YKTouchEvent* event);
    void onCloseButtonClick(eng::Node* node, YKTouchEvent* event);
    void onGameNoClick(eng::Node* node, YKTouchEvent* event);
    // The leave question's answers.
    void onYesClick(eng::Node* node, YKTouchEvent* event);
    void onNoClick(eng::Node* node, YKTouchEvent* event);

    // Records game n's event in the game progress and shows its picture;
    // false (logged) when today's list has no event of the game.
    [[nodiscard]] bool initCurrentGame(GameNumber n);
    // The sprite's own picture (untransformed) in a new image the caller
    // releases; null for a null sprite or one that cannot be drawn.
    static eng::Image* createImageFromSprite(YKSprite* sprite);
    // True where the picture is opaque (alpha above 49) at a point of the
    // picture sprite's space; false off the picture and without a picture.
    bool isPictureOpaqueAt(const eng::Vec2& point) const;

    QMModalDialog* getDialog() const { return _dialog; }
    const eng::Image* getPicture() const { return _picture; }
    P006* getQuestion() const { return _question; }

private:
    // The common end of every way out: the picture freed, the dialog closed,
    // the popup-open flag cleared.
    void close();
    void releasePicture();
    // Close and the transparent tap: the close callback, the sounds, the end,
    // and the event no longer being prepared.
    void closeToMap(eng::Node* node, YKTouchEvent* event, bool disableClose);

    eng::Node* _parent = nullptr;  // not owned
    QMModalDialog* _dialog = nullptr;
    Callback _onPlay;
    Callback _onLeave;
    Callback _onClose;
    P006* _question = nullptr;    // while it is open
    eng::Image* _picture = nullptr;
    bool _closed = false;
};
