// The twelve achievements: the rule of each, tested against the stored
// progress. A reached achievement stays reached; the show list marks the
// newly reached ones until the heart bar has shown them.
#include <climits>

#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/platform/UserDefault.h"

namespace {
// The stored clothes choice of Zelly, one key per category.
const char* const kClothesKeys[] = {"zelly_select_hat", "zelly_select_head", "zelly_select_cloth",
                                    "zelly_select_item"};

// Adds entries first to last, both included, and stops at the list's end. The total is built in a
// long long, so large counters cannot overflow on the way, and is then cut to the int range.
int sum(const std::vector<int>& list, size_t first, size_t last) {
    long long total = 0;
    for (size_t i = first; i <= last && i < list.size(); ++i) total += list[i];
    return total > INT_MAX ? INT_MAX : total < INT_MIN ? INT_MIN : static_cast<int>(total);
}

// One category at 0, or never stored, is enough to fail.
bool wearsEveryCategory() {
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    for (const char* key : kClothesKeys)
        if (ud->getIntegerForKey(key, 0) == 0) return false;
    return true;
}
} // namespace

bool GameManager::isAllGameComplete() {
    const std::vector<int> done = getGameEventCompleteList();
    for (int n = 0; n < kMiniGameCount; ++n)
        if (done[static_cast<size_t>(n)] <= 0) return false;
    return true;
}

// Indexes are one below the game numbers, so 0 to 10 covers games 1 to 11, and 11 to 18 in the
// next rule covers games 12 to 19.
bool GameManager::isPoliceGameComplete(int k) { return sum(getGameEventCompleteList(), 0, 10) >= k; }
bool GameManager::isRoadGameComplete(int k) { return sum(getGameEventCompleteList(), 11, 18) >= k; }
bool GameManager::isSendGameComplete(int k) { return sum(getSceneEventCompleteList(), 0, 1) >= k; }
// Index 2 is kind 3, the ships; the getter pads the list to four entries, so the access stays in
// range.
bool GameManager::isShipGameComplete(int k) { return getSceneEventCompleteList()[2] >= k; }

bool GameManager::achievementReached(int number) {
    switch (number) {
    case 0: return true;
    case 1: return isAllGameComplete();
    // Holds with exactly one plot built, not with more.
    case 2: return getBuildCount() == 1;
    case 3: return getBuildCount() == kBuildPlots;
    case 4: return isSendGameComplete(5);
    case 5: return isShipGameComplete(5);
    case 6: return wearsEveryCategory();
    case 7: return getAllGameEventCompleteDay() > 2;
    case 8: return isPoliceGameComplete(20);
    case 9: return isRoadGameComplete(20);
    case 10: return getThemeMusicCount() > 0;
    case 11: return getColorCount() > 2;
    default: return false;
    }
}

void GameManager::checkAchievementComplete() {
    std::vector<int> reached = getAchievementList();
    std::vector<int> show = getAchievementShowList();
    for (int n = 0; n < kAchievementCount; ++n) {
        const size_t i = static_cast<size_t>(n);
        // A reached entry is skipped before its rule is tested, so a rule that stops holding later
        // takes nothing back, and an achievement already shown is not marked for showing again.
        if (reached[i] != 0 || !achievementReached(n)) continue;
        reached[i] = 1;
        show[i] = 1;
    }
    Common::saveListByKey(kAchievementKey, std::move(reached));
    Common::saveListByKey(kAchievementShowKey, std::move(show));
}
