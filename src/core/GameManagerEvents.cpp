// What the game progress does with the day's events after the draw: playing
// or leaving them, the townspeople who patrol, Zelly's map character and the
// bird, the small scene events (deliveries, ships, trains) and the lookups the
// town map and the dialogs find events by.
#include <algorithm>

#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Shuffle.h"
#include "core/WorldSeam.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKUtils.h"

namespace {
const char* const kTag = "YKUtils";
const char* const kBirdJson = "game/skeleton/map/bird.json";
const char* const kBirdAtlas = "game/skeleton/map/bird.atlas";

constexpr int kSceneEventShip = 3;
constexpr int kSceneEventTrain = 4;

// Accepts null, so a first call with nothing held needs no test. The reference counted is the one
// on the character's node, the same one taken with characterNode()->retain().
void releaseCharacter(MapCharacter* character) {
    if (character) character->characterNode()->release();
}

// Gives back the first match in list order, or null when nothing matches. The pointer is borrowed
// from the list: no reference is added, so it holds good only while the event stays listed.
template <typename Pred>
GameEvent* firstEvent(const std::vector<GameEvent*>& list, Pred pred) {
    auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : *it;
}
} // namespace

// --- completing events ---------------------------------------------------------------------

void GameManager::gameEventComplete(GameNumber n) {
    // Numbers outside 1 to 19, such as the map (20) or none (0), have no mini-game event and are
    // dropped here. The prop must be reset first: moveToPatrolNpcList takes the event off the
    // list, and getGameEvent would then find nothing to reset.
    if (n < 1 || n > kMiniGameCount) return;
    reseGametEventSkeleton(n);
    moveToPatrolNpcList(n);
}

// Puts the map prop of a finished game in its end state. Games 1 to 5 go back to their idle
// animation, while 6 to 11 and 14 to 17 fade out over one second and leave the map. The others
// (12, 13, 18 and 19) keep their prop as it is. An event without a prop node is left alone.
void GameManager::reseGametEventSkeleton(GameNumber n) {
    GameEvent* event = getGameEvent(n);
    if (!event || !event->getBingNode()) return;
    eng::Node* node = event->getBingNode();
    if (n >= kGameNumberP011 && n <= kGameNumberP041) {
        // The burning tree or building, the thief's house: back to rest.
        auto* skeleton = dynamic_cast<YKSkeletonAnimation*>(node);
        if (!skeleton) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "reseGametEventSkeleton", "prop is no skeleton; game",
                          static_cast<int>(n));
            return;
        }
        skeleton->setUserTag(0);
        skeleton->playAnimation("aniIdle", true, 0);
    } else if ((n >= kGameNumberP051 && n <= kGameNumberP063) || (n >= kGameNumberP081 && n <= kGameNumberP092)) {
        node->runAction(eng::Sequence::create(eng::FadeOut::create(1), eng::RemoveSelf::create()));
    }
}

// Takes the finished event out of the day's list and turns its townsperson into a patroller. The
// event is used until the last line, so its release has to stay there. A number with no listed
// event changes nothing, which also makes a second call for the same game harmless to the stored
// list.
void GameManager::moveToPatrolNpcList(GameNumber n) {
    auto it = std::find_if(_gameEventList.begin(), _gameEventList.end(),
                           [n](const GameEvent* e) { return e->getGameNumber() == n; });
    if (it == _gameEventList.end()) return;
    GameEvent* event = *it;
    // The stored list counts from 0 and the games from 1, so game 4 updates entry 3.
    Common::updateListByKey(kCurrentCdKey, n - 1, event->getAddCd(), true);
    _gameEventList.erase(it);
    // The event's reference to its townsperson becomes the patrol list's.
    if (MapCharacter* model = event->getModel()) {
        // The patrol starts from the point nearest to where the townsperson stood for the event,
        // so the walk begins there and not across the town.
        model->setCurrentPatrolPoint(
            worldServices().tileMap().getTiledNearPatrolPoint(model->characterNode()->getPosition()));
        _patrolNpcList.push_back(model);
    }
    event->release();
}

// --- townspeople -----------------------------------------------------------------------------

void GameManager::initZellyAndPatrolNpc() {
    // The previous character gives back its reference before the pointer is overwritten;
    // afterwards nothing here could reach it to release it.
    releaseCharacter(_modelZelly);
    _modelZelly = worldServices().createModelSprite(0);
    if (_modelZelly) _modelZelly->characterNode()->retain();
    else eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "initZellyAndPatrolNpc", "no map character for Zelly");

    // Same exchange as for Zelly: release the old bird, make a new one, and hold it with a
    // reference of its own. If creation fails the member is null, and the next call skips the
    // release.
    if (_marlixBird) _marlixBird->release();
    _marlixBird = YKSkeletonAnimation::createWithFile(kBirdJson, kBirdAtlas, 1.0f);
    if (_marlixBird) _marlixBird->retain();

    // Model 0 was Zelly; 1 to 7 are the townspeople. This has to run once the day's events are in
    // the list, because a townsperson selected by an event is passed over here and joins the
    // patrol later through moveToPatrolNpcList. Otherwise the same model could be in both places.
    for (int modelNo = 1; modelNo <= 7; ++modelNo) {
        const bool held = firstEvent(_gameEventList, [modelNo](const GameEvent* e) {
                              return e->getSelectId() == modelNo;
                          }) != nullptr;
        if (held) continue;
        MapCharacter* model = worldServices().createModelSprite(modelNo);
        if (!model) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "initZellyAndPatrolNpc", "no character for model",
                          modelNo);
            continue;
        }
        // The patrol list owns one reference to each entry's node, the same footing on which
        // moveToPatrolNpcList hands over an event's townsperson.
        model->characterNode()->retain();
        _patrolNpcList.push_back(model);
    }
}

// Finds the patroller whose model number is the current one. Null when that townsperson is not
// patrolling, for example while still tied to an event.
MapCharacter* GameManager::getNewPatrolNpc() {
    for (MapCharacter* model : _patrolNpcList)
        if (model->getModelNo() == _currentModelNo) return model;
    return nullptr;
}

// --- scene events ------------------------------------------------------------------------------

void GameManager::createOneSceneEvent() {
    // A draw of 0 means no delivery this time.
    if (YKUtils::randomInt(5) == 0) return;
    // Kinds 1 and 2 share one slot: while either is listed, no further one is made. The place is
    // ignored for both, so 0 is a filler.
    if (isHaveSceneEvent(1, 0) || isHaveSceneEvent(2, 0)) return;
    if (_patrolNpcList.size() < 2) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "createOneSceneEvent", "too few patrolling townspeople",
                      static_cast<int>(_patrolNpcList.size()));
        return;
    }
    const int kind = YKUtils::randomInt(2) + 1;
    SceneEvent* event = SceneEvent::create();
    if (!event) return;
    event->setEventId(kind);
    // The patrol list itself is reordered, so nothing may rely on its order. Taking entries 0 and
    // 1 afterwards gives a random pair who are two different list entries, which is why at least
    // two are needed.
    shuffleInPlace(_patrolNpcList);
    event->setSenderModel(_patrolNpcList[0]);
    event->setReceiverModel(_patrolNpcList[1]);
    event->retain();
    _sceneEventList.push_back(event);
}

// Adds a ship at a free place and returns that place, 1 or 2. With place 1 taken the new ship gets
// 2, with place 2 taken it gets 1, and with both free the draw decides. 0 means that no ship was
// added.
int GameManager::createShipEvent() {
    const bool first = isHaveSceneEvent(kSceneEventShip, 1);
    const bool second = isHaveSceneEvent(kSceneEventShip, 2);
    if (first && second) return 0;
    SceneEvent* event = SceneEvent::create();
    if (!event) return 0;
    event->setEventId(kSceneEventShip);
    event->setPlace(first ? 2 : second ? 1 : YKUtils::randomInt(2) + 1);
    event->retain();
    _sceneEventList.push_back(event);
    return event->getPlace();
}

void GameManager::createTrainEvent() {
    SceneEvent* event = SceneEvent::create();
    if (!event) return;
    event->setEventId(kSceneEventTrain);
    event->retain();
    _sceneEventList.push_back(event);
}

// The place counts for ships alone. For the other kinds the first event of that kind matches,
// whatever place is passed.
SceneEvent* GameManager::getSceneEvent(int kind, int place) {
    for (SceneEvent* event : _sceneEventList)
        if (event->getEventId() == kind && (kind != kSceneEventShip || event->getPlace() == place)) return event;
    return nullptr;
}

bool GameManager::isHaveSceneEvent(int kind, int place) { return getSceneEvent(kind, place) != nullptr; }

// Removes one matching event and gives up the list's reference. The entry is erased before the
// release so the list holds no pointer to a freed event. Nothing happens when there is no match.
void GameManager::earseSceneEvent(int kind, int place) {
    SceneEvent* event = getSceneEvent(kind, place);
    if (!event) return;
    _sceneEventList.erase(std::find(_sceneEventList.begin(), _sceneEventList.end(), event));
    event->release();
}

// --- lookups -------------------------------------------------------------------------------------

GameEvent* GameManager::getGameEvent(GameNumber n) {
    return firstEvent(_gameEventList, [n](const GameEvent* e) { return e->getGameNumber() == n; });
}

GameEvent* GameManager::getGameEvent(MapCharacter* townsperson) {
    // An event may have no townsperson, so a null argument would match such an event instead of
    // finding nothing.
    if (!townsperson) return nullptr;
    return firstEvent(_gameEventList, [townsperson](const GameEvent* e) { return e->getModel() == townsperson; });
}

GameEvent* GameManager::getGameEvent(eng::Node* node) {
    // The same guard as for townspeople: events without a prop would otherwise match null.
    if (!node) return nullptr;
    return firstEvent(_gameEventList, [node](const GameEvent* e) { return e->getBingNode() == node; });
}

// The wharf hosts games 18 and 19. If both were listed, the earlier entry would be returned.
GameEvent* GameManager::getWharfGameEvent() {
    return firstEvent(_gameEventList, [](const GameEvent* e) {
        return e->getGameNumber() == kGameNumberP101 || e->getGameNumber() == kGameNumberP102;
    });
}

// 0 is kGameNumberNone, so callers can tell a townsperson without an event from one with game 1 to
// 19.
int GameManager::getGameEventNumber(MapCharacter* townsperson) {
    GameEvent* event = getGameEvent(townsperson);
    return event ? event->getGameNumber() : 0;
}
