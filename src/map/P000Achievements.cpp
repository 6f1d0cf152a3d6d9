// Achievements on the town map: the board standing on the map with a gem for
// every reached achievement, the gem of a newly reached one fading in while
// the heart bar's banner announces it, and a touch on the board opening the
// achievements dialog with the heads-up buttons away.
#include <cstdio>

#include "core/GameManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "map/P008.h"
#include "nodes/YKLayer.h"
#include "nodes/YKTouchEvent.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";
} // namespace

void P000::initAchievementLayer() {
    _achievementBoard = _sceneJson ? _sceneJson->getSubLayer(kAchievementBoardName) : nullptr;
    if (!_achievementBoard) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "initAchievementLayer", "the layout has no achievement board");
        return;
    }
    setZOrderWithMap(_achievementBoard);
    const std::vector<int> reached = GameManager::getInstance()->getAchievementList();
    for (int slot = 0; slot < GameManager::kAchievementCount; ++slot) {
        const bool isReached = slot < static_cast<int>(reached.size()) && reached[slot] != 0;
        if (eng::Node* gem = getAchievementGem(slot); gem && !isReached) gem->setOpacity(0);
    }
    if (YKLayer* area = _sceneJson->getSubLayer(kAchievementTouchName)) {
        area->setTouchPriority(3);
        area->noClickMoveEffect();
        area->setOnTouchAble(whileAlive(&P000::onAchievementTouchAble));
        area->setOnWillMoveTo(whileAlive(&P000::onAchievementWillMoveTo));
        area->setOnTouchEnded(whileAlive(&P000::onAchievementTouchEnded));
    }
}

eng::Node* P000::getAchievementGem(int slot) const {
    if (!_achievementBoard || slot < 0 || slot >= GameManager::kAchievementCount) return nullptr;
    char name[16];
    std::snprintf(name, sizeof name, "gem_%02d", slot + 1);
    return _achievementBoard->getChildByName(name);
}

void P000::getAchievement(int slot) {
    eng::Node* gem = getAchievementGem(slot);
    if (!gem) return;
    playSmallStepFinishAni2(gem);
    gem->runAction(eng::FadeIn::create(kGemFadeSeconds));
}

bool P000::onAchievementTouchAble(eng::Node*, YKTouchEvent*) {
    // The debounce is taken first, also for a touch refused below.
    if (!YKUtils::canClick(kAchievementBoardName, 150)) return false;
    GameManager* progress = GameManager::getInstance();
    if (progress->isBubbleTouched() || progress->getThemeMode() || progress->getIsSleep() != 0 ||
        progress->getIsCall() != 0)
        return false;
    if (_achievementBoard)
        _achievementBoard->runAction(eng::Sequence::create(eng::ScaleTo::create(kBoardPulseSeconds, kBoardPulseScale),
                                                           eng::ScaleTo::create(kBoardPulseSeconds, 1.0f)));
    return true;
}

bool P000::onAchievementWillMoveTo(eng::Node*, YKTouchEvent*) { return false; }

void P000::onAchievementTouchEnded(eng::Node*, YKTouchEvent*) {
    if (GameManager::getInstance()->getHavePop()) return;
    buttonOutScreen();
    if (!openAchievementsBoard()) {
        // Nothing opened that would bring the buttons back when it closes.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "onAchievementTouchEnded", "no achievements board");
        buttonInScreen();
    }
}

bool P000::openAchievementsBoard() {
    P008* board = P008::create(this);
    if (!board) return false;
    board->show();
    return true;
}
