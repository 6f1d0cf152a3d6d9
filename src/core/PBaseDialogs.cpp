// The game scene base's way into and out of a mini-game. Thin until the prepare
// and finish dialogs exist: preparing opens nothing and finishing shows nothing;
// each writes a log line.
#include "core/PBase.h"
#include "engine/base/Log.h"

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

void PBase::finishGame(int stars) {
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "finishGame", "no finish dialog yet; stars", stars);
}

void PBase::finishScreenByTime(long long startTime) {
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %lld", "finishScreenByTime", "no finish dialog yet; started at",
                  startTime);
}
