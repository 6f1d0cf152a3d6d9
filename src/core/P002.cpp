/*
 * Runs the dialog shown before a game starts: create() builds it for a game that has an event
 * today and records that game in the game progress, and show() opens it. Play starts the scene
 * change, leave first asks a question, and the close button, BACK or a tap on a see-through part
 * of the picture go back to the map. Each way out sets _closed before it calls its callback, so
 * just one of them runs, and then ends in close(). Play and the way back read the game from the
 * progress, so the current game number has to stay the same while the dialog is open.
 */
#include "core/P002.h"

#include <cstdio>

#include "config/MessageTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P006.h"
#include "core/PBase.h"
#include "core/ScreenScale.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/render/Image.h"
#include "engine/scene/Director.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"

namespace {

const char* const kTag = "YKUtils";

bool isCarGame(GameNumber n) { return n == kGameNumberP081 || n == kGameNumberP082; }

GameManager* progress() { return GameManager::getInstance(); }

void setEnabledOf(YKBase* node, bool enabled) {
    if (node) node->setEnabled(enabled, true);
}

}  // namespace

// The event is checked before anything is built, because init() already adds the dialog to the
// parent. initCurrentGame() comes last, since it needs the loaded layout to find the picture.
P002* P002::create(eng::Node* parent, GameNumber n) {
    if (!progress()->getGameEvent(n)) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "P002", "no event of the game today; no prepare dialog", n);
        return nullptr;
    }
    P002* dialog = eng::createInitialisedBy<P002>([parent](P002* p) { return p->init(parent); });
    if (!dialog) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", kLayout, "no prepare dialog for game", n);
        return nullptr;
    }
    // The event was found above, and nothing between could take it away.
    (void)dialog->initCurrentGame(n);
    return dialog;
}

P002::P002() = default;
P002::~P002() { releasePicture(); }

bool P002::init(eng::Node* parent) {
    if (!parent) return false;
    YKUtils::randomize();
    if (!initFromJsonFile(kLayout)) return false;
    _parent = parent;
    setScale(TO_SCALE_HEIGHT);
    // The anchor has to count for the position, so that the middle of the layout lands on the
    // middle of the window.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setPosition(eng::Vec2(win.width / 2, win.height / 2));
    setSubNodeOnClick("close", [this](eng::Node* node, YKTouchEvent* event) { onCloseButtonClick(node, event); }, -1, 0,
                      true);
    setSubNodeOnClick("playbutton", [this](eng::Node* node, YKTouchEvent* event) { onPlayButtonClick(node, event); },
                      -1, 0, true);
    setSubNodeOnClick("leavebutton", [this](eng::Node* node, YKTouchEvent* event) { onLeaveButtonClick(node, event); },
                      -1, 0, true);
    // The parent receives the modal dialog made around this layout, not the layout itself.
    _dialog = QMModalDialogEx::create(this, true);
    if (!_dialog) return false;
    parent->addChild(_dialog, kDialogZOrder);
    return true;
}

void P002::onEnter() { YKLayerJson1x::onEnter(); }
void P002::onEnterTransitionDidFinish() { YKLayerJson1x::onEnterTransitionDidFinish(); }

// Copies the event's data into the progress and marks the event as being prepared. False means no
// event and nothing changed; a layout without the picture still gives true.
bool P002::initCurrentGame(GameNumber n) {
    GameEvent* event = progress()->getGameEvent(n);
    if (!event) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "initCurrentGame", "no event of the game today", n);
        return false;
    }
    progress()->setCurrentGameNumber(n);
    progress()->setCurrentModelNo(event->getSelectId());
    progress()->setCurrentJobId(event->getJobId());
    if (isCarGame(n)) {
        // The car on the map carries its number as user tag.
        if (auto* car = dynamic_cast<YKBase*>(event->getBingNode()))
            progress()->setCurrentCarId(static_cast<int>(car->getUserTag()));
        else
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "initCurrentGame", "no car node; the car stays",
                          progress()->getCurrentCarId());
    }
    event->setIsPrepare(true);

    YKSprite* picture = getSubSprite("gameNo");
    if (!picture) return true;
    picture->setClickAble(true);
    picture->noClickMoveEffect();
    char file[64];
    // The number is padded to two digits: 7 gives icon_07.png.
    std::snprintf(file, sizeof file, "game/p002_prepare/icon/icon_%02d.png", n);
    picture->loadSpriteTexture(file, false, true);
    // Drops the picture of an earlier call, which would leak when the pointer is overwritten.
    releasePicture();
    _picture = createImageFromSprite(picture);
    picture->setOnClick([this](eng::Node* node, YKTouchEvent* touch) { onGameNoClick(node, touch); });
    return true;
}

// Works on a clone, so the shown sprite keeps its scale and rotation. The caller owns the image
// and gives it back through releasePicture().
eng::Image* P002::createImageFromSprite(YKSprite* sprite) {
    if (!sprite) return nullptr;
    auto* copy = dynamic_cast<YKSprite*>(sprite->clone(false, true));
    if (!copy) return nullptr;
    // Its own picture, so that a pixel is a point of the sprite's space.
    copy->setScale(1);
    copy->setRotation(0);
    return PBase::createImageFromSprite(copy);
}

bool P002::isPictureOpaqueAt(const eng::Vec2& point) const {
    if (!_picture || !_picture->getData()) return false;
    // Tested before the casts, which cut towards zero: -0.5 would otherwise count as column 0.
    if (point.x < 0 || point.y < 0) return false;
    const int width = _picture->getWidth(), height = _picture->getHeight();
    const int column = static_cast<int>(point.x);
    const int fromBottom = static_cast<int>(point.y);
    if (column >= width || fromBottom >= height) return false;
    // The point counts from the bottom, the rows from the top. In a 100 x 50 picture, point (10.6,
    // 0.2) is column 10, row 49, and its alpha byte is (49 * 100 + 10) * 4 + 3 = 19643.
    const int row = height - 1 - fromBottom;
    const size_t alpha = (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)) * 4 + 3;
    if (alpha >= _picture->getDataLen()) return false;
    return _picture->getData()[alpha] > kOutsideAlpha;
}

// Clears the pointer too, so close() and the destructor can both call it.
void P002::releasePicture() {
    if (_picture) _picture->release();
    _picture = nullptr;
}

// --- showing and the ways out ------------------------------------------------------------------

void P002::show() {
    Common::sound().play("Common:popup");
    if (_dialog) {
        _dialog->show(QMModalDialogAnimationFade);
        _dialog->setKeyEscapeClose(false);
    }
    setEnabledOf(getSubBase("close"), true);
    // While the leave question is open its own catcher answers BACK.
    QMToolbar* back = QMToolbar::createBackKey([this] {
        YKBase* leave = getSubBase("leavebutton");
        if (leave && leave->isEnabled()) onCloseButtonClick(nullptr, nullptr);
    });
    if (back) addChild(back);
    progress()->setHavePop(true);
}

void P002::close() {
    releasePicture();
    if (_dialog) _dialog->close(-1);
    progress()->setHavePop(false);
}

void P002::onPlayButtonClick(eng::Node* node, YKTouchEvent* event) {
    if (_closed || !YKUtils::canClick("play", kDebounceMs)) return;
    Common::sound().play("Common:button");
    const GameNumber game = progress()->getCurrentGameNumber();
    // Asked before _closed is set, so a refused change leaves the dialog open and usable.
    if (!Loading::canChangeTo(game, "P002")) return;
    _closed = true;
    Common::sound().play("Common:close");
    if (_onPlay) {
        // Runs a copy, so the callback may replace or clear _onPlay meanwhile.
        const Callback run = _onPlay;
        run(node, event);
    }
    Loading::changeScene(kJumpTypePlay, game);
    close();
}

void P002::onLeaveButtonClick(eng::Node*, YKTouchEvent*) {
    if (_closed || _question || !YKUtils::canClick("leave", kDebounceMs)) return;
    Common::sound().play("Common:button");
    if (!Common::sound().isPlaying("Zelly:skip")) Common::sound().play("Zelly:skip");
    YKBase* leave = getSubBase("leavebutton");
    // Also silences BACK, whose handler looks at this button; each failure below must enable it
    // again.
    setEnabledOf(leave, false);
    P006* question = P006::create();
    if (!question) {
        setEnabledOf(leave, true);
        return;
    }
    question->setOnYesClick([this](eng::Node* node, YKTouchEvent* event) { onYesClick(node, event); });
    question->setOnNoClick([this](eng::Node* node, YKTouchEvent* event) { onNoClick(node, event); });
    MessageTemplate::InitData();
    if (const MessageTemplate* row = MessageTemplate::getRow("zelly:help")) question->setText(row->Text.c_str());
    else eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "zelly:help", "no message; the question has no text");
    if (!question->show(this, kQuestionZOrder)) {
        setEnabledOf(leave, true);
        return;
    }
    // Set only once the question is showing, so a failed attempt does not block the next one.
    _question = question;
}

void P002::onYesClick(eng::Node* node, YKTouchEvent* event) {
    _question = nullptr;
    if (_closed) return;
    _closed = true;
    if (_onLeave) {
        const Callback run = _onLeave;
        run(node, event);
    }
    close();
    YKPlatform::umengEvent0("skip");
}

// Enabling the button also brings BACK to life again.
void P002::onNoClick(eng::Node*, YKTouchEvent*) {
    _question = nullptr;
    setEnabledOf(getSubBase("leavebutton"), true);
}

// BACK calls this with a null node and event, and both reach _onClose unchanged.
void P002::onCloseButtonClick(eng::Node* node, YKTouchEvent* event) { closeToMap(node, event, true); }

void P002::onGameNoClick(eng::Node* node, YKTouchEvent* event) {
    if (!node || !event || !event->touch || !_picture) return;
    // Opaque pixels swallow the tap; see-through ones, and points outside the picture, close the
    // dialog.
    if (isPictureOpaqueAt(node->convertTouchToNodeSpace(event->touch))) return;
    closeToMap(node, event, false);
}

void P002::closeToMap(eng::Node* node, YKTouchEvent* event, bool disableClose) {
    if (_closed) return;
    _closed = true;
    if (_onClose) {
        const Callback run = _onClose;
        run(node, event);
    }
    if (disableClose) setEnabledOf(getSubBase("close"), false);
    Common::sound().play("Common:button");
    Common::sound().play("Common:close");
    close();
    // Undoes the mark set by initCurrentGame(). Play and leave do not clear it here.
    if (GameEvent* e = progress()->getGameEvent(progress()->getCurrentGameNumber())) e->setIsPrepare(false);
}
