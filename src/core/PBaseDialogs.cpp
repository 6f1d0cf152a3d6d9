// The game scene base's way into and out of a mini-game: the prepare dialog
// of an event on the town map with its three callbacks, and the end of a
// game with its star rating and the finish dialog.
#include <string>

#include "config/FinishTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P002.h"
#include "core/P003.h"
#include "core/PBase.h"
#include "core/TownMapHooks.h"
#include "core/WorldSeam.h"
#include "engine/base/Log.h"
#include "nodes/YKUtils.h"
#include "platform/YKPlatform.h"

namespace {
const char* const kTag = "YKUtils";
constexpr int kSceneEventShip = 3;
constexpr int kSceneEventTrain = 4;
constexpr float kUnhappyBurstDelay = 0.8f;
}  // namespace

void PBase::prepareGame(GameNumber number) {
    if (number < 1 || number > kMiniGameCount) return;
    P002* dialog = P002::create(this, number);
    if (!dialog) return;  // logged; the map keeps its buttons
    if (TownMapHooks* map = TownMapHooks::running()) map->buttonOutScreen();
    dialog->setOnPlayClick([this](eng::Node*, YKTouchEvent*) { onPreparePlayCallback(); });
    dialog->setOnLeaveClick([this](eng::Node*, YKTouchEvent*) { onPrepareLeaveCallback(); });
    dialog->setOnCloseClick([this](eng::Node*, YKTouchEvent*) { onPrepareCloseCallback(); });
    dialog->show();
}

void PBase::onPreparePlayCallback() {
    Common::sound().stop("P000:sfx_03");
    GameManager* progress = GameManager::getInstance();
    progress->gameEventComplete(progress->getCurrentGameNumber());
    // A ship or the train under way is over: the first of them only.
    for (SceneEvent* event : progress->getSceneEventList()) {
        if (!event->getState()) continue;
        if (event->getEventId() == kSceneEventShip) {
            progress->earseSceneEvent(kSceneEventShip, event->getPlace());
            break;
        }
        if (event->getEventId() == kSceneEventTrain) {
            progress->earseSceneEvent(kSceneEventTrain, 0);
            break;
        }
    }
    progress->createOneSceneEvent();
}

void PBase::onPrepareLeaveCallback() {
    TownMapHooks* map = TownMapHooks::running();
    if (map) {
        map->buttonInScreen();
        map->showAchievement();
    }
    GameManager* progress = GameManager::getInstance();
    progress->gameEventComplete(progress->getCurrentGameNumber());
    if (MapCharacter* freed = progress->getNewPatrolNpc()) {
        freed->playSkeletonAniUnhappy();
        playSmallStepFinishAni(freed->characterNode(), kUnhappyBurstDelay);
    }
    if (map) {
        map->zellySleepTips();
        map->resetAllComplete();
    }
}

void PBase::onPrepareCloseCallback() {
    if (TownMapHooks* map = TownMapHooks::running()) {
        map->buttonInScreen();
        map->showAchievement();
    }
}

// --- the end of a game ----------------------------------------------------------------------------

int PBase::starsForSeconds(long long seconds, int threeStarSeconds, int twoStarSeconds) {
    if (seconds <= threeStarSeconds) return 3;
    if (seconds <= twoStarSeconds) return 2;
    return 1;
}

void PBase::finishGame(int stars) {
    YKPlatform::hideAds();
    Common::sound().play("Effect:end02");
    GameManager* progress = GameManager::getInstance();
    progress->setGameCompleteCount(Common::addClamped(progress->getGameCompleteCount(), 1));
    P003* dialog = P003::create(this, stars, static_cast<GameNumber>(getGameNo()));
    if (!dialog) {
        // No dialog to choose in: the game still ends, as OK would end it.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "finishGame", "no finish dialog; back to the town map");
        progress->setGameEventCompleteHeartCount(P003::heartsInRange(stars));
        Loading::changeScene(kJumpTypeBack, kGameNumberMap);
        return;
    }
    dialog->setOnOKClick([this](eng::Node* node, YKTouchEvent* event) { onFinishOkCallback(node, event); });
    dialog->show();
}

void PBase::finishScreenByTime(long long startTime) {
    const long long seconds = (YKUtils::millisecond() - startTime) / 1000;
    FinishTemplate::InitData();
    const FinishTemplate* row = FinishTemplate::getRow(std::to_string(getGameNumber()));
    if (!row) {
        // Nothing to measure the play against: no limit was missed.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "finishScreenByTime", "no star row; three stars for game",
                      getGameNumber());
        finishGame(3);
        return;
    }
    finishGame(starsForSeconds(seconds, row->threeStarSeconds, row->twoStarSeconds));
}
