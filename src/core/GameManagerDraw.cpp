// The day's draw: which games are played today, by which townspeople, where.
//
// Every random choice is one rand() of the C library, through
// YKUtils::randomInt or shuffleInPlace; their number and order are part of
// what a day is, so a generator seeded the same way gives the same day.
#include <algorithm>
#include <string>

#include "config/GameControlTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Shuffle.h"
#include "core/WorldSeam.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Node.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";

const GameControlTemplate* controlRow(int game) {
    return ConfigDataTemplate<GameControlTemplate>::getRow(std::to_string(game));
}

bool isBuildingGame(int game) { return game >= kGameNumberP021 && game <= kGameNumberP041; }
bool isFarmGame(int game) { return game == kGameNumberP071 || game == kGameNumberP072; }
bool isWharfGame(int game) { return game == kGameNumberP101 || game == kGameNumberP102; }

// Each list holds one reference per entry; this gives them back before emptying the list. An event
// also held by today's list lives on.
void releaseAll(std::vector<GameEvent*>& list) {
    for (GameEvent* event : list) event->release();
    list.clear();
}

bool contains(const std::vector<GameEvent*>& list, const GameEvent* event) {
    return std::find(list.begin(), list.end(), event) != list.end();
}

// A candidate event for game n with the stored cooldown `cd`, its townspeople
// shuffled (the one random step of a candidate).
GameEvent* makeCandidate(int n, int cd) {
    GameEvent* event = GameEvent::create();
    if (!event) return nullptr;
    const GameControlTemplate* row = controlRow(n);
    if (!row) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "getAllGameList", "no control row for game", n);
    event->setGameNumber(static_cast<GameNumber>(n));
    event->setAddCd(row ? row->addCd : 0);
    event->setCurrentCd(cd);
    std::vector<int> models;
    if (row) YKUtils::parseIntString(row->modelList.c_str(), models);
    // randomModelForGame() later walks this order from the front, so this shuffle is what makes
    // the choice of townsperson random.
    shuffleInPlace(models);
    event->setModelList(models);
    event->setSelectId(0);
    // The search adds 1 before it reads, so -1 makes index 0 the first candidate tried.
    event->setSelectCounter(-1);
    event->setJobId(row ? row->jobId : 0);
    return event;
}
} // namespace

const std::vector<int>& GameManager::firstDayGames() {
    static const std::vector<int> games{1, 2, 3, 4, 6, 11, 18};
    return games;
}

// --- the day -----------------------------------------------------------------------------

void GameManager::initNewDay() {
    worldServices().tileMap().resetBuidingList();
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    const bool firstDay = ud->getBoolForKey(kFirstDayKey, true);
    _isFirstDay = firstDay ? 1 : 0;
    // Stored before the draw, so the next call of initNewDay() already counts as a later day.
    if (firstDay) ud->setBoolForKey(kFirstDayKey, false);
    _isCall = 0;
    _gameCompleteCount = 0;
    setHeartCount(ud->getIntegerForKey(kHeartCountKey, 0));
    initCurrentCd();

    for (int attempt = 1;; ++attempt) {
        releaseDay();
        std::vector<GameEvent*> candidates;
        if (_isFirstDay) {
            getFirstDayGameList(candidates);
            getRandomGame(candidates, 4);
        } else {
            getAllGameList(candidates);
            getRandomGame(candidates, 4 + YKUtils::randomInt(2));
        }
        // Games already drawn have left the candidates, so the replacement cannot be the game just
        // dropped.
        if (tooMuchWharfGame()) getRandomGame(candidates, 1);
        releaseAll(candidates);
        // A rejected day has raised the stored cooldowns of its building games, so the next
        // attempt sorts them further back and tends to draw others.
        if (!buildIsNotEnough()) break;
        if (attempt < kMaxDrawAttempts) continue;
        // Only cooldowns that cannot grow any more (a garbled store) get here:
        // keep the day, without the building games it has no building for.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "initNewDay",
                      "building games still outnumber the buildings; dropped the excess after attempts", attempt);
        int room = getBuildCount();
        for (size_t i = 0; i < _gameEventList.size();) {
            // With 2 buildings and 4 building games, room is 2 and 1 for the two that stay; the
            // other two meet 0 and -1 and are dropped. A drop moves the next event into slot i, so
            // i stands still then.
            if (isBuildingGame(_gameEventList[i]->getGameNumber()) && room-- <= 0) dropGameEvent(i);
            else ++i;
        }
        break;
    }
    // Runs before the next two steps, which may drop events: a game dropped there still counts as
    // drawn, and its cooldown is not lowered. initZellyAndPatrolNpc() comes last because the
    // patrol is made of the kinds no event holds.
    reduceCdForNoSleected();
    randomModelForGame();
    randomPointForGame();
    initZellyAndPatrolNpc();
}

// --- candidates --------------------------------------------------------------------------

void GameManager::getAllGameList(std::vector<GameEvent*>& list) {
    const std::vector<int> cds = getCurrentCdList();
    for (int n = 1; n <= kMiniGameCount; ++n)
        if (GameEvent* event = makeCandidate(n, cds[static_cast<size_t>(n - 1)])) insertGameEvent(event, list, true);
}

void GameManager::getFirstDayGameList(std::vector<GameEvent*>& list) {
    const std::vector<int> cds = getCurrentCdList();
    for (int n : firstDayGames())
        if (GameEvent* event = makeCandidate(n, cds[static_cast<size_t>(n - 1)])) insertGameEvent(event, list, true);
}

void GameManager::insertGameEvent(GameEvent* event, std::vector<GameEvent*>& list, bool byCooldown) {
    if (!event) return;
    auto key = [byCooldown](const GameEvent* e) {
        return byCooldown ? e->getCurrentCd() : static_cast<int>(e->getModelList().size());
    };
    const int own = key(event);
    // The list stays in ascending order and a new event goes in front of its equals: key 3 put
    // into 1, 3, 3 lands at index 1. In today's list the key is the number of candidate
    // townspeople, so the events with the least choice come first, which tends to shorten the
    // search in randomModelForGame().
    auto at = std::find_if(list.begin(), list.end(), [&](const GameEvent* e) { return key(e) >= own; });
    list.insert(at, event);
    // The list's own reference; without it the autoreleased event would be freed while still
    // listed.
    event->retain();
}

// Expects candidates sorted by rising cooldown, as the list builders leave them. Cooldowns 0, 1,
// 2, 2, 2, 5 with count 4 give d = 2: the 0 and the 1 are taken outright, the three 2s are
// shuffled, and the first two of them fill the day. When the cut falls between two different
// cooldowns, or no more candidates remain than are wanted, nothing is shuffled and no random
// number is used.
void GameManager::getRandomGame(std::vector<GameEvent*>& candidates, int count) {
    if (count <= 0 || candidates.empty()) return;
    const size_t want = static_cast<size_t>(count);
    if (candidates.size() <= want) {
        for (GameEvent* event : candidates) insertGameEvent(event, _gameEventList, false);
    } else {
        const int d = candidates[want - 1]->getCurrentCd();
        if (candidates[want]->getCurrentCd() > d) {
            for (size_t i = 0; i < want; ++i) insertGameEvent(candidates[i], _gameEventList, false);
        } else {
            size_t taken = 0;
            std::vector<GameEvent*> ties;
            for (GameEvent* event : candidates) {
                const int cd = event->getCurrentCd();
                if (cd > d) break;
                if (cd < d) {
                    insertGameEvent(event, _gameEventList, false);
                    ++taken;
                } else {
                    event->retain();
                    ties.push_back(event);
                }
            }
            shuffleInPlace(ties);
            // The candidate at want - 1 is itself one of the ties, so taken is below want and the
            // unsigned subtraction cannot wrap.
            for (size_t i = 0; i < want - taken && i < ties.size(); ++i)
                insertGameEvent(ties[i], _gameEventList, false);
            releaseAll(ties);
        }
    }
    for (size_t i = 0; i < candidates.size();) {
        if (contains(_gameEventList, candidates[i])) {
            candidates[i]->release();
            candidates.erase(candidates.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

// --- the rules of a day ------------------------------------------------------------------

bool GameManager::tooMuchWharfGame() {
    // At most one event goes per call, and it is the later of the pair in today's order, the one
    // with as many candidate townspeople or more.
    int farms = 0, wharves = 0;
    for (size_t i = 0; i < _gameEventList.size(); ++i) {
        const int game = _gameEventList[i]->getGameNumber();
        if (isFarmGame(game)) ++farms;
        if (isWharfGame(game)) ++wharves;
        if (farms == 2 || wharves == 2) {
            dropGameEvent(i);
            return true;
        }
    }
    return false;
}

bool GameManager::buildIsNotEnough() {
    int k = 0;
    for (GameEvent* event : _gameEventList)
        if (isBuildingGame(event->getGameNumber())) ++k;
    if (getBuildCount() >= k) return false;
    std::vector<int> cds = getCurrentCdList();
    for (GameEvent* event : _gameEventList) {
        const int game = event->getGameNumber();
        if (!isBuildingGame(game)) continue;
        int& cd = cds[static_cast<size_t>(game - 1)];
        cd = Common::addClamped(cd, event->getAddCd());
    }
    Common::saveListByKey(kCurrentCdKey, std::move(cds));
    return true;
}

void GameManager::reduceCdForNoSleected() {
    std::vector<int> cds = getCurrentCdList();
    for (int n = 1; n <= kMiniGameCount; ++n) {
        // A drawn game keeps its cooldown here; the others count down by one and stop at 0, and a
        // negative stored value is raised to 0.
        if (getGameEvent(static_cast<GameNumber>(n))) continue;
        int& cd = cds[static_cast<size_t>(n - 1)];
        cd = cd > 0 ? cd - 1 : 0;
    }
    Common::saveListByKey(kCurrentCdKey, std::move(cds));
}

// --- townspeople ---------------------------------------------------------------------------

void GameManager::randomModelForGame() {
    // An event no townsperson may carry cannot stay (only a broken control row
    // gives one); the search below needs a candidate for every event.
    for (size_t i = 0; i < _gameEventList.size();) {
        if (_gameEventList[i]->getModelList().empty()) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "randomModelForGame", "no townsperson may carry game",
                          static_cast<int>(_gameEventList[i]->getGameNumber()));
            dropGameEvent(i);
        } else {
            ++i;
        }
    }
    for (;;) {
        const size_t count = _gameEventList.size();
        std::vector<std::vector<int>> lists;
        lists.reserve(count);
        for (GameEvent* event : _gameEventList) {
            event->setSelectCounter(-1);
            lists.push_back(event->getModelList());
        }
        // Depth-first: each event's counter walks its shuffled candidates; an
        // event that runs out starts over and the one before it moves on.
        size_t i = 0;
        bool exhausted = false;
        // i counts the events settled so far. With candidates {3, 5} and {3}, the first event
        // takes 3 and the second runs out, so control goes back and the first moves on to 5; the
        // second then starts over and takes 3. An empty day skips the loop and ends the search.
        while (i < count) {
            GameEvent* event = _gameEventList[i];
            const int counter = event->getSelectCounter() + 1;
            event->setSelectCounter(counter);
            const std::vector<int>& models = lists[i];
            if (static_cast<size_t>(counter) >= models.size()) {
                event->setSelectCounter(-1);
                // The first event has none before it to move on, so every combination has been
                // tried.
                if (i == 0) {
                    exhausted = true;
                    break;
                }
                --i;
                continue;
            }
            event->setSelectId(models[static_cast<size_t>(counter)]);
            bool taken = false;
            // Compares just with the events before i, as later ones may still hold an id from an
            // abandoned try. A taken id leaves i where it is, so the next round tries this event's
            // next candidate.
            for (size_t j = 0; j < i && !taken; ++j) taken = _gameEventList[j]->getSelectId() == event->getSelectId();
            if (!taken) ++i;
        }
        if (!exhausted) break;
        // The events' candidates cannot all be different (not with the game's
        // own table): the last event leaves the day and the search starts again.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "randomModelForGame",
                      "no different townsperson for every event; dropped game",
                      static_cast<int>(_gameEventList.back()->getGameNumber()));
        // Each failed search shortens the day by one event, so the outer loop must end.
        dropGameEvent(count - 1);
    }
    for (size_t i = 0; i < _gameEventList.size();) {
        GameEvent* event = _gameEventList[i];
        MapCharacter* model = worldServices().createModelSprite(event->getSelectId());
        if (!model) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "randomModelForGame", "no character for model",
                          event->getSelectId());
            dropGameEvent(i);
            continue;
        }
        // This reference belongs to the event and is given back by dropGameEvent(); setModel()
        // itself retains nothing.
        model->characterNode()->retain();
        event->setModel(model);
        ++i;
    }
}

// --- places ----------------------------------------------------------------------------------

void GameManager::randomPointForGame() {
    TownTileMap& map = worldServices().tileMap();
    bool again = true;
    while (again) {
        again = false;
        for (size_t i = 0; i < _gameEventList.size(); ++i) {
            GameEvent* event = _gameEventList[i];
            const GameControlTemplate* row = controlRow(event->getGameNumber());
            const std::string type = row ? row->eventPointType : std::string();
            GameEventPoint chosen;
            for (int tries = 0;;) {
                // The points are fetched and shuffled anew for each try. After 500 tries the last
                // point is accepted even if another event stands there, so a type with fewer
                // points than events cannot hang the draw.
                std::vector<GameEventPoint> points = map.getGameEventPointList(type);
                if (points.empty()) break;
                shuffleInPlace(points);
                chosen = points.front();
                ++tries;
                if (!isSamePointGameEventList(chosen.position) || tries >= kPointTries) break;
            }
            // When the type has no point, chosen is still as constructed, so number 0 at (0, 0) is
            // the mark for nothing found.
            if (chosen.number == 0 && chosen.position == eng::Vec2(0, 0)) {
                // No point of that type on the map: the game sits out the day,
                // and the others are placed again.
                dropGameEvent(i);
                again = true;
                break;
            }
            event->setEventPlace(chosen.number);
            event->setEventPoint(chosen.position);
        }
    }
}

bool GameManager::isSamePointGameEventList(const eng::Vec2& point) const {
    for (const GameEvent* event : _gameEventList)
        if (event->getEventPoint() == point) return true;
    return false;
}

// --- releasing ---------------------------------------------------------------------------------

void GameManager::dropGameEvent(size_t index) {
    if (index >= _gameEventList.size()) return;
    GameEvent* event = _gameEventList[index];
    _gameEventList.erase(_gameEventList.begin() + static_cast<long>(index));
    // An event dropped while the games are still being drawn has no model yet; once
    // randomModelForGame() has given it one, the character's reference goes with the event.
    if (MapCharacter* model = event->getModel()) {
        event->setModel(nullptr);
        model->characterNode()->release();
    }
    event->release();
}

// Takes events from the back, so no erase has to move the rest. The lists end up empty, so a
// repeated call, as on each draw attempt, finds nothing left to release twice.
void GameManager::releaseDay() {
    while (!_gameEventList.empty()) dropGameEvent(_gameEventList.size() - 1);
    for (SceneEvent* event : _sceneEventList) event->release();
    _sceneEventList.clear();
    for (MapCharacter* model : _patrolNpcList) model->characterNode()->release();
    _patrolNpcList.clear();
}
