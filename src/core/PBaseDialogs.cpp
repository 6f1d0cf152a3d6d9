// The game scene base's way into and out of a mini-game: the prepare dialog
// of an event on the town map with its three callbacks, and the end of a
// game with its star rating and the finish dialog.
#include <string>

#include "config/FinishTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P003.h"
#include "core/PBase.h"
#include "engine/base/Log.h"
#include "nodes/YKUtils.h"
#include "platform/YKPlatform.h"

namespace {
const char* const kTag = "YKUtils";
}  // namespace

void PBase::prepareGame(GameNumber number) {
    if (number < 1 || number > kMiniGameCount) return;
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "prepareGame", "no prepare dialog yet; asked for", number);
}

void PBase::onPreparePlayCallback() {}
void PBase::onPrepareLeaveCallback() {}
void PBase::onPrepareCloseCallback() {}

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
