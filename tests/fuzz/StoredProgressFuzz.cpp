// The stored game progress: each line of the input becomes the text of one
// stored list (in key order), then the progress starts, is read and updated,
// a day is drawn, its events are played and the achievements checked.
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/base/Ref.h"
#include "engine/platform/UserDefault.h"

// Fills the stored lists from the input, restarts the game manager so that it starts from them,
// and then calls its updates, day draw and events in sequence. List sizes are checked along the
// way, as garbled text must not leave lists shorter than the game needs. The store stays in place
// between inputs, so each key is either overwritten or deleted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static const bool once = [] {
        eng::UserDefault::setStorePath(fuzz::scratch());
        eng::UserDefault::getInstance()->setWriteThrough(false);
        return true;
    }();
    (void)once;
    static const char* const keys[] = {GameManager::kCurrentCdKey,         GameManager::kAchievementKey,
                                       GameManager::kAchievementShowKey,   GameManager::kGameEventCompleteKey,
                                       GameManager::kSceneEventCompleteKey, GameManager::kBuildKey,
                                       GameManager::kBirdColorKey};
    const std::string_view input = fuzz::text(data, size);
    eng::UserDefault* store = eng::UserDefault::getInstance();
    size_t start = 0;
    for (const char* key : keys) {
        // Being past the end means the lines have run out, while being exactly at it means a last
        // empty line. "5\n7" fills two keys and deletes the other five; "5\n" stores an empty text
        // for the second.
        if (start > input.size()) {
            store->deleteValueForKey(key);
            continue;
        }
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        store->setStringForKey(key, std::string(input.substr(start, end - start)));
        start = end + 1;
    }
    (void)Common::getGameNumber(std::string(input.substr(0, 32)));
    // Must come after the store is filled and before getInstance, or the manager would not start
    // from this input's text.
    GameManager::resetForProcess();
    GameManager* gm = GameManager::getInstance();
    gm->initCommon();
    (void)gm->getBuildCount();
    (void)gm->getColorCount();
    // Goes from below the first index to past the 19 and 9 entries required below, so out-of-range
    // numbers must be tolerated.
    for (int i = -1; i <= 20; ++i) {
        gm->updateGameEventComplete(i);
        gm->updateBuild(i, i);
        gm->updateAchievementShow(i, 0);
    }
    if (gm->getGameEventCompleteList().size() < 19 || gm->getBuildList().size() < 9) abort();
    // Seeding from the length makes the random draws repeatable for the same input.
    std::srand(static_cast<unsigned>(size));
    store->setBoolForKey(GameManager::kFirstDayKey, size % 2 == 0);
    gm->initNewDay();
    if (gm->getGameEventList().size() > 5 || gm->getPatrolNpcList().size() > 7) abort();
    for (int n = 0; n <= 20; ++n) gm->gameEventComplete(static_cast<GameNumber>(n));
    gm->createOneSceneEvent();
    gm->createShipEvent();
    gm->checkAchievementComplete();
    if (gm->getAchievementList().size() < 12 || gm->getCurrentCdList().size() < 19) abort();
    eng::AutoreleasePool::current()->clear();
    return 0;
}
