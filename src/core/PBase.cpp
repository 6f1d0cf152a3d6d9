/*
 * Runs the shared frame of a scene: it builds the way out, counts entries, starts banner, music
 * and voice line, and asks before a game is left. init() branches on getGameNumber(), so a
 * subclass's number decides which parts exist. The back button and the BACK key meet in
 * onBackButtonClick(), which disables the button and then either changes scene or opens the
 * question whose answers return to onYesClick() and onNoClick(). _gameFinished, set by
 * setGameFinish(), closes that route and keeps the button from being enabled again by a failed
 * change.
 */
#include "core/PBase.h"

#include <climits>
#include <cstdio>

#include "config/MessageTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P006.h"
#include "core/ScreenScale.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "nodes/YKActions.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"

namespace {
const char* const kTag = "YKUtils";
constexpr int kQuitAction = 16;
constexpr long kBackDebounceMs = 100;
constexpr float kBackFadeSeconds = 0.1f;
constexpr float kBackButtonInset = 10;

// True for 1 to kMiniGameCount, so the map, the wardrobe and the home page fall outside.
bool isMiniGame(int number) { return number >= 1 && number <= kMiniGameCount; }

}  // namespace

PBase::PBase() = default;
PBase::~PBase() = default;

// --- lifecycle ---------------------------------------------------------------------------------

bool PBase::init() {
    if (!Base::init()) return false;
    preloadEffect();
    YKUtils::randomize();
    const int number = getGameNumber();
    if (number == kGameNumberHomePage) {
        if (QMToolbar* quit = QMToolbar::createBackKey([] { YKUtils::callaction_void(kQuitAction, ""); })) addChild(quit);
    } else if (number == kGameNumberMap) {
        initPopupMenu();
        initSnapshot();
        initAdsBanner();
    } else {
        _gameFinished = false;
        initBackButton();
        initAndroidBackButton();
        initSnapshot();
        initAdsBanner();
        // Counted in init(), not in onEnter(), so a scene object adds one entry however often it
        // is entered, and none when the base init fails.
        countEntry();
    }
    return true;
}

void PBase::countEntry() {
    const char* key = getGameNumber() == kGameNumberCloth ? kClothIntoCountKey : kGameIntoCountKey;
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // A key not stored yet reads as 0 and becomes 1.
    store->setIntegerForKey(key, Common::addClamped(store->getIntegerForKey(key, 0), 1));
    store->flush();
}

void PBase::onEnter() { Base::onEnter(); }

void PBase::onEnterTransitionDidFinish() {
    Base::onEnterTransitionDidFinish();
    showGameAds();
    playGameBgMusic();
    const int number = getGameNumber();
    if (number != kGameNumberP031 && number != kGameNumberP041) {
        char key[32];
        // Two digits with a leading zero: number 7 gives "Zelly:game_07", number 20 gives
        // "Zelly:game_20".
        std::snprintf(key, sizeof key, "Zelly:game_%02d", number);
        Common::sound().play(key);
    }
}

void PBase::onExit() {
    Base::onExit();
    YKPlatform::hideAds();
}

// --- identity ------------------------------------------------------------------------------------

std::string PBase::getGameName() { return Common::getGameName(getGameNumber()); }

int PBase::getCurrentModelNo() { return GameManager::getInstance()->getCurrentModelNo(); }

void PBase::showGameAds() {
    if (getGameNumber() != kGameNumberHomePage) Common::showAds();
}

// --- back button and the leave question -------------------------------------------------------------

void PBase::initBackButton() {
    _backButton = YKSprite::create("button/back.png");
    if (!_backButton) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "button/back.png", "back button picture missing; no back button");
        return;
    }
    _backButton->setScale(TO_SCALE_HEIGHT);
    _backButton->setAnchorPoint(eng::Vec2(0, 1));
    // The anchor is the top left corner, so the inset is measured from the visible corner: with a
    // window height of 640 and an origin of (0, 20) the button's top left lands at (10, 610).
    _backButton->setPosition(eng::Vec2(_visibleOrigin.x + kBackButtonInset,
                                       _winSize.height - kBackButtonInset - _visibleOrigin.y));
    _backButton->setOnClick([this](eng::Node* sender, YKTouchEvent* event) { onBackButtonClick(sender, event); });
    _backButton->defaultClickMoveEffect();
    _menuLayer->addChild(_backButton, kBackButtonZOrder);
}

void PBase::initAndroidBackButton() {
    // The button's enabled state also gates the key: while the question is open the button is
    // disabled, so BACK cannot open a second one. Without a button picture BACK does nothing here.
    QMToolbar* catcher = QMToolbar::createBackKey([this] {
        // A finished game is left by its finish dialog only.
        if (_backButton && _backButton->isEnabled() && !_gameFinished) onBackButtonClick(nullptr, nullptr);
    });
    if (catcher) addChild(catcher);
}

void PBase::onBackButtonClick(eng::Node* sender, YKTouchEvent*) {
    // While a scene change runs this scene is on its way out.
    if (Loading::isChanging()) return;
    if (!YKUtils::canClick("", kBackDebounceMs)) return;
    Common::sound().play("Common:button");
    // Disabled before anything below can fail, so each path that stays in the scene has to enable
    // it again: backButtonBackIfStaying() for a failed step, onNoClick() for a refusal.
    if (_backButton) _backButton->setEnabled(false, true);
    // The wardrobe goes straight back to the map without a question.
    if (getGameNumber() == kGameNumberCloth) {
        if (!Loading::changeScene(kJumpTypeBack, kGameNumberMap)) backButtonBackIfStaying();
        return;
    }
    P006* question = P006::create();
    if (!question) {
        backButtonBackIfStaying();
        return;
    }
    question->setUserObject(sender);
    question->setOnYesClick([this](eng::Node* node, YKTouchEvent* event) { onYesClick(node, event); });
    question->setOnNoClick([this](eng::Node* node, YKTouchEvent* event) { onNoClick(node, event); });
    Common::sound().play("Zelly:return");
    MessageTemplate::InitData();
    if (const MessageTemplate* row = MessageTemplate::getRow("zelly:return")) {
        question->setText(row->Text.c_str());
    } else {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "zelly:return", "no message; the question shows its own text");
    }
    if (!question->show(this, kQuestionZOrder)) backButtonBackIfStaying();
}

void PBase::onYesClick(eng::Node*, YKTouchEvent*) {
    if (!isMiniGame(getGameNumber())) return;
    if (!Loading::changeScene(kJumpTypeBack, kGameNumberMap)) backButtonBackIfStaying();
}

void PBase::onNoClick(eng::Node*, YKTouchEvent*) {
    if (_backButton) _backButton->setEnabled(true, true);
}

void PBase::backButtonBackIfStaying() {
    // No change started (none registered, or one already running): the
    // player must still be able to leave.
    if (_backButton && !_gameFinished) _backButton->setEnabled(true, true);
}

// --- mini-game state ------------------------------------------------------------------------------

void PBase::setGameFinish() {
    // Set before the button test, so the finished state holds without a button too, and BACK is
    // refused at once rather than when the action below gets to run.
    _gameFinished = true;
    if (!_backButton) return;
    _backButton->runAction(
        eng::Sequence::create(YKActionSetEnabled::create(false, true), eng::FadeOut::create(kBackFadeSeconds), nullptr));
}
