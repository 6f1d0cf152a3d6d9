// The day on the town map: waking up, the return from a game, Zelly's house
// with its two bubbles, going home, the new-day question and the sleep hints.
#include "core/GameManager.h"
#include "map/P000.h"

void P000::wakeUpAni() {}
void P000::gameCompleteAni() {}

void P000::initZellyHome() {
    _isNewDayAsked = false;
    _isNearHome = true;
    GameManager::getInstance()->setIsSleep(0);
    _goHomePhase = 0;
    _isDayCountPending = true;
}

void P000::closeToHome() {}
void P000::getGohomePhase() {}
void P000::zellyGoHome() {}
void P000::zellySleepTips() {}

void P000::resetAllComplete() {
    _isDayCountPending = false;
    GameManager::getInstance()->updateAllGameEventCompleteDay(0);
}

void P000::onClothBubbleClick() {}
void P000::onSleepBubbleClick() {}
void P000::onZellyBubbleClick() {}
void P000::showNewDayQuestion(NewDayAsker) {}
