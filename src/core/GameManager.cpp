/*
 * Creates the process-wide progress object on first use and keeps its stored half in step with the
 * key-value store. initCommon() prepares the store once: for each list it goes through
 * ensureList(), which creates, pads or rewrites the stored text. The list getters then go through
 * readList(), which pads just the copy it returns, and the update methods change one entry in the
 * store. Lists and counters are read from the store again at each call, while the heart count is
 * also held in memory and loaded by addHeart() when needed.
 */
#include "core/GameManager.h"

#include <string>

#include "config/GameControlTemplate.h"
#include "core/Common.h"
#include "core/WorldSeam.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";

std::vector<int> zeros(int n) { return std::vector<int>(static_cast<size_t>(n), 0); }

// Looks at no more than the first `first` entries, so a stored list longer than its set length
// cannot raise the count. Zero and negative entries do not count.
int countPositive(const std::vector<int>& list, size_t first) {
    int count = 0;
    for (size_t i = 0; i < list.size() && i < first; ++i)
        if (list[i] > 0) ++count;
    return count;
}

eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
} // namespace

GameManager* GameManager::s_instance = nullptr;
// Static, so destroying and remaking the instance alone does not run initCommon() again;
// resetForProcess() re-arms it.
bool GameManager::s_initCommonPending = true;

// --- life ------------------------------------------------------------------------------

GameManager* GameManager::getInstance() {
    if (!s_instance) {
        s_instance = new GameManager();
        s_instance->init();
    }
    return s_instance;
}

void GameManager::destroy() {
    if (s_instance) s_instance->release();
    s_instance = nullptr;
}

void GameManager::resetForProcess() {
    destroy();
    s_initCommonPending = true;
}

// Releases the Zelly character and the bird itself, since releaseDay() covers the events, the
// scene events and the patrolling townspeople but not these two.
GameManager::~GameManager() {
    if (_modelZelly) _modelZelly->characterNode()->release();
    if (_marlixBird) _marlixBird->release();
    releaseDay();
}

bool GameManager::init() {
    _lastRandomDressTime = 0;
    _lastClothVoiceTime = 0;
    YKUtils::randomize();
    return true;
}

void GameManager::initCommon() {
    if (!s_initCommonPending) return;
    // Cleared before the work starts, so a nested or later call returns at once.
    s_initCommonPending = false;
    worldServices().tileMap().initTmxData(kTileMapPath);
    initCurrentCd();
    _gameEventCompleteHeartCount = 0;
    _isBubbleTouched = false;
    initAchievementList();
    initAchievementShowList();
    initGameEventCompleteList();
    initSceneEventCompleteList();
    initBuildList();
    initMarlixBirdColor();
    _currentModelNo = -1;
    _havePop = false;
}

// --- stored lists ------------------------------------------------------------------------

std::vector<int> GameManager::initialCooldowns() {
    std::vector<int> cds;
    // Game n lands at index n - 1. A missing row still pushes a 0, because leaving it out would
    // shift the cooldown of every later game by one place.
    for (int n = 1; n <= kMiniGameCount; ++n) {
        const GameControlTemplate* row = ConfigDataTemplate<GameControlTemplate>::getRow(std::to_string(n));
        if (!row) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "initCurrentCd", "no control row for game", n);
        cds.push_back(row ? row->currentCd : 0);
    }
    return cds;
}

void GameManager::ensureList(const char* key, const std::vector<int>& defaults) {
    const std::string text = store()->getStringForKey(key, "");
    std::vector<int> list = Common::getListByKey(key);
    // An absent key and a text that yields no entries both end here, and the defaults are stored
    // whole.
    if (list.empty()) {
        Common::saveListByKey(key, defaults);
        return;
    }
    bool repaired = false;
    if (list.size() < defaults.size()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", key, "stored list too short; padded, length was",
                      static_cast<int>(list.size()));
        // Entries already stored keep their place and the defaults fill in behind them: an
        // achievement list of 10 gains defaults[10] and defaults[11] to reach 12. A list longer
        // than the defaults is not cut.
        list.insert(list.end(), defaults.begin() + static_cast<long>(list.size()), defaults.end());
        repaired = true;
    } else if (Common::formatList(list) != text) {
        // The length is enough, but formatting the parsed values gives a different text, so the
        // store is brought to the standard form.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", key, "stored list garbled; rewritten with the values read");
        repaired = true;
    }
    if (repaired) Common::saveListByKey(key, std::move(list));
}

// Pads the copy it returns and leaves the store as it was, so callers may index up to the full
// length even before initCommon() has run.
std::vector<int> GameManager::readList(const char* key, const std::vector<int>& defaults) {
    std::vector<int> list = Common::getListByKey(key);
    if (list.size() < defaults.size())
        list.insert(list.end(), defaults.begin() + static_cast<long>(list.size()), defaults.end());
    return list;
}

void GameManager::initCurrentCd() { ensureList(kCurrentCdKey, initialCooldowns()); }
void GameManager::initAchievementList() { ensureList(kAchievementKey, zeros(kAchievementCount)); }
void GameManager::initAchievementShowList() { ensureList(kAchievementShowKey, zeros(kAchievementCount)); }
void GameManager::initGameEventCompleteList() { ensureList(kGameEventCompleteKey, zeros(kMiniGameCount)); }
void GameManager::initSceneEventCompleteList() { ensureList(kSceneEventCompleteKey, zeros(kSceneEventKinds)); }
void GameManager::initBuildList() { ensureList(kBuildKey, zeros(kBuildPlots)); }
void GameManager::initMarlixBirdColor() { ensureList(kBirdColorKey, zeros(kBirdColors)); }

std::vector<int> GameManager::getCurrentCdList() { return readList(kCurrentCdKey, initialCooldowns()); }
std::vector<int> GameManager::getAchievementList() { return readList(kAchievementKey, zeros(kAchievementCount)); }
void GameManager::updateAchievement(int index) { Common::updateListByKey(kAchievementKey, index, 1, false); }
std::vector<int> GameManager::getAchievementShowList() {
    return readList(kAchievementShowKey, zeros(kAchievementCount));
}
void GameManager::updateAchievementShow(int index, int value) {
    Common::updateListByKey(kAchievementShowKey, index, value, false);
}
std::vector<int> GameManager::getGameEventCompleteList() {
    return readList(kGameEventCompleteKey, zeros(kMiniGameCount));
}
void GameManager::updateGameEventComplete(int index) { Common::updateListByKey(kGameEventCompleteKey, index, 1, true); }
std::vector<int> GameManager::getSceneEventCompleteList() {
    return readList(kSceneEventCompleteKey, zeros(kSceneEventKinds));
}
void GameManager::updateSceneEventComplete(int index) {
    Common::updateListByKey(kSceneEventCompleteKey, index, 1, true);
}
std::vector<int> GameManager::getBuildList() { return readList(kBuildKey, zeros(kBuildPlots)); }
void GameManager::updateBuild(int index, int buildingId) { Common::updateListByKey(kBuildKey, index, buildingId, false); }
int GameManager::getBuildCount() { return countPositive(getBuildList(), kBuildPlots); }
std::vector<int> GameManager::getMarlixBirdColor() { return readList(kBirdColorKey, zeros(kBirdColors)); }
void GameManager::updateMarlixBirdColor(int index) { Common::updateListByKey(kBirdColorKey, index, 1, false); }
int GameManager::getColorCount() { return countPositive(getMarlixBirdColor(), kBirdColors); }

// --- hearts and counters ---------------------------------------------------------------------

void GameManager::addHeart(int n) {
    // A negative count means not yet loaded. With -1 in memory and 12 stored, addHeart(-5) first
    // loads 12, then keeps and stores 7; without the load it would store -6 and lose the player's
    // hearts.
    if (_heartCount < 0) setHeartCount(store()->getIntegerForKey(kHeartCountKey, 0));
    _heartCount = Common::addClamped(_heartCount, n);
    store()->setIntegerForKey(kHeartCountKey, _heartCount);
}

int GameManager::getAllGameEventCompleteDay() { return store()->getIntegerForKey(kAllCompleteDayKey, 0); }
void GameManager::updateAllGameEventCompleteDay(int n) {
    store()->setIntegerForKey(kAllCompleteDayKey, n == 0 ? 0 : Common::addClamped(getAllGameEventCompleteDay(), n));
}
int GameManager::getThemeMusicCount() { return store()->getIntegerForKey(kThemeMusicKey, 0); }
void GameManager::updateThemeMusicCount() {
    store()->setIntegerForKey(kThemeMusicKey, Common::addClamped(getThemeMusicCount(), 1));
}
int GameManager::getMarlixBirdLastColor() { return store()->getIntegerForKey(kBirdLastColorKey, 0); }
void GameManager::setMarlixBirdLastColor(int colour) { store()->setIntegerForKey(kBirdLastColorKey, colour); }
