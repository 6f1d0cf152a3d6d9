/*
 * Runs one crossing of the town map, a road block or a bridge, which is open or closed to walkers.
 * A tap goes through onPhyClick() to changePhyState(), or starts a waiting train or ship. Closing
 * takes effect at once, opening only when its animation ends and onCrossingCompleted() calls
 * changeToCross(); both store the state and tell the tile map. A run is a timed sequence on the
 * layout, marked by _runKind, that ends in a completion method, or in settleRun() if the node
 * leaves the scene first. Parts must be added with addSubPhy() before loadCrossState() for the
 * loaded state to reach them.
 */
#include "map/Phy.h"

#include <cstdio>

#include "core/Common.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "layout/YKLayerJson1x.h"
#include "map/MapSkeletons.h"
#include "map/P000.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKUtils.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

namespace {

const char* const kTag = "YKUtils";
const char* const kLightSkeleton = "traffic_light";
const char* const kSpecificSuffix = "specific";
const char* const kTrainAnimation = "trainAnimation";
const char* const kTrainLayer = "trainLayer";
const char* const kTrainSound = "P000:sfx_03";

bool endsWith(const std::string& text, const std::string& tail) {
    // The sizes are compared first, since the subtraction would wrap round for a text shorter than
    // the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void touchSetUp(YKSkeletonAnimation* skeleton) {
    skeleton->setTouchPriority(Phy::kTouchPriority);
    skeleton->setClickAble(true);
    skeleton->noClickMoveEffect();
}

} // namespace

const char* Phy::skeletonNameOf(int number) {
    // The numbers in the skeleton names run the other way: crossing 1 uses roadblock02 and
    // crossing 3 uses bridge02.
    switch (number) {
    case 1: return "roadblock02";
    case 2: return "roadblock01";
    case 3: return "bridge02";
    case 4: return "bridge01";
    default: return "";
    }
}

std::string Phy::storeKeyOf(int number) {
    // Crossing 3 is stored under "is_phy_03_free". Changing the form of the key would lose the
    // states already stored.
    char key[32];
    std::snprintf(key, sizeof key, "is_phy_%02d_free", number);
    return key;
}

std::string Phy::areaOf(int number) {
    // Two digits, as in "03" for crossing 3; the walkers' test and the opening and closing of the
    // tile map must use the same name.
    char area[16];
    std::snprintf(area, sizeof area, "%02d", number);
    return area;
}

// A crossing with nothing stored yet counts as open.
bool Phy::isStoredOpen(int number) { return eng::UserDefault::getInstance()->getBoolForKey(storeKeyOf(number).c_str(), true); }

Phy* Phy::create(P000* scene, YKLayerJson1x* layout, const std::string& name, int number) {
    return eng::createInitialisedBy<Phy>([&](Phy* phy) { return phy->initCrossing(scene, layout, name, number); });
}

Phy::~Phy() = default;

bool Phy::initCrossing(P000* scene, YKLayerJson1x* layout, const std::string& name, int number) {
    if (!eng::Node::init()) return false;
    if (number < 1 || number > kCount) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "Phy", "no such crossing", number);
        return false;
    }
    _scene = scene;
    _layout = layout;
    _phyName = name;
    _number = number;
    // Numbers 1 and 2 are road blocks, 3 and 4 bridges; shipPlace() relies on this split.
    _kind = number <= 2 ? kRoadBlock : kBridge;
    _crossing = createMapSkeleton(name);
    // Failing here is what allows the other methods to use _crossing without a test.
    if (!_crossing) return false;
    addChild(_crossing);
    touchSetUp(_crossing);
    // An open bridge's skeleton is hidden but still takes taps.
    _crossing->setInvisibleTouchAble(true);
    _crossing->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onPhyClick(node, event); });
    _crossing->setCompleteListener([this](int track, int loops) { onCrossingCompleted(track, loops); });
    return true;
}

// Bridge 3 has ship place 1 and bridge 4 has place 2; a road block has no ship and gives 0.
int Phy::shipPlace() const { return _kind == kBridge ? _number - 2 : 0; }

// A bridge only notes the name, and showParts() looks the node up at each change. A road block
// puts a traffic light in place of a part whose name ends in "specific" and hides its other parts
// for good.
void Phy::addSubPhy(const std::string& partName) {
    if (_kind == kBridge) {
        _partNames.push_back(partName);
        return;
    }
    if (!_layout) return;
    if (!endsWith(partName, kSpecificSuffix)) {
        if (eng::Node* part = _layout->getSubNode(partName.c_str())) part->setVisible(false);
        return;
    }
    YKSkeletonAnimation* light = createMapSkeleton(kLightSkeleton);
    if (!light) return;
    touchSetUp(light);
    light->setOnClick([this](eng::Node* node, YKTouchEvent* event) { onSpecificClick(node, event); });
    light->setCompleteListener([this](int track, int loops) { onLightCompleted(track, loops); });
    _layout->replaceSubNode(partName.c_str(), light, true);
    _light = light;
}

void Phy::showParts(bool show) {
    if (!_layout) return;
    for (const std::string& name : _partNames)
        if (eng::Node* part = _layout->getSubNode(name.c_str())) part->setVisible(show);
}

// Goes straight to the resting loops, without the animations of a change. For a bridge the
// skeleton is the closed picture and the parts are the open one, so exactly one of the two is
// shown.
void Phy::loadCrossState() {
    _isOpen = isStoredOpen(_number);
    _crossing->playAnimation(_isOpen ? "aniIdle" : "aniIdle2", true);
    if (_kind == kRoadBlock) {
        if (_light) _light->playAnimation(_isOpen ? "aniIdle" : "aniRed", true);
        return;
    }
    _crossing->setVisible(!_isOpen);
    showParts(_isOpen);
}

void Phy::changePhyState(bool open) {
    if (open) {
        // Walkers are still kept out while this plays; the crossing counts as open only once the
        // completion listener runs. _openingPending records the gap, so that onExit() can finish
        // an opening cut short.
        _crossing->playAnimation("aniCross", false);
        if (_light) _light->playAnimation("aniRed2", true);
        _openingPending = true;
        return;
    }
    // The way is barred at once, before the animation has played, so that nobody sets out across a
    // crossing that is closing.
    _crossing->playAnimation("aniStop", false);
    if (_light) _light->playAnimation("aniRed2", true);
    _openingPending = false;
    changeToStop();
    // Whoever walks gets a new way from the patrol (round or through).
    for (MapCharacter* character : GameManager::getInstance()->getPatrolNpcList())
        if (ModelSprite* walker = P000::asModel(character)) walker->clearPath();
}

void Phy::onCrossingCompleted(int, int) {
    // A copy, taken before another animation is started, tells which one has ended. A finished
    // round of an idle loop also comes here and matches neither name.
    const std::string name = _crossing->getPlayingAnimationName(0);
    if (name == "aniCross") {
        _crossing->playAnimation("aniIdle", true);
        changeToCross();
        if (_light) _light->playAnimation("aniIdle", true);
    } else if (name == "aniStop") {
        _crossing->playAnimation("aniIdle2", true);
        // Only a road block has a sound for coming to rest and a light to turn red; a closed
        // bridge just goes on to its idle loop.
        if (_kind == kRoadBlock) {
            Common::sound().play("P000:sfx_09");
            if (_light) _light->playAnimation("aniRed", true);
        }
    }
}

void Phy::onLightCompleted(int, int) {
    // After a tap the light returns to the loop that fits the crossing's present state.
    if (_light && _light->getPlayingAnimationName(0) == "aniTap") _light->playAnimation(_isOpen ? "aniIdle" : "aniRed", true);
}

// The end of every opening, also called directly when the scene is left and there is no time for
// an animation. It swaps a bridge's pictures, stores the state and frees the tile area for
// walkers.
void Phy::changeToCross() {
    _isOpen = true;
    _openingPending = false;
    if (_kind == kBridge) {
        _crossing->setVisible(false);
        showParts(true);
    }
    eng::UserDefault::getInstance()->setBoolForKey(storeKeyOf(_number).c_str(), true);
    TiledMapHelper::getInstance()->changeAlterableMap(areaOf(_number), true);
}

void Phy::changeToStop() {
    _isOpen = false;
    if (_kind == kBridge) {
        _crossing->setVisible(true);
        showParts(false);
    }
    eng::UserDefault::getInstance()->setBoolForKey(storeKeyOf(_number).c_str(), false);
    TiledMapHelper::getInstance()->changeAlterableMap(areaOf(_number), false);
}

// Zelly and the patrol are both looked at. Callers ask this before they close a crossing or start
// a run, so that nobody is caught on it.
bool Phy::isModelInPhy(int number) {
    const TiledMapHelper* map = TiledMapHelper::getInstance();
    const std::string area = areaOf(number);
    GameManager* progress = GameManager::getInstance();
    if (MapCharacter* zelly = progress->getModelZelly())
        if (map->positionInAlterableMap(zelly->characterNode()->getPosition(), area)) return true;
    for (MapCharacter* character : progress->getPatrolNpcList())
        if (map->positionInAlterableMap(character->characterNode()->getPosition(), area)) return true;
    return false;
}

void Phy::cancelPendingReopen() {
    // The timed re-opening after a tap runs on this node, so this stops it. An opening animation
    // already playing is not stopped and will still open the crossing, so only then does the flag
    // remain set.
    stopAllActions();
    _openingPending = _crossing->getPlayingAnimationName(0) == "aniCross";
}

void Phy::setCrossingTouchable(bool on) { _crossing->setEnabled(on, false); }

void Phy::onSpecificClick(eng::Node*, YKTouchEvent* event) {
    // The key is the same for the lights of all crossings, so a tap on one also holds back a quick
    // tap on another.
    if (!YKUtils::canClick("specific", kDebounceMs) || !isTouchInSkeletonBox(_light, event)) return;
    _light->playAnimation("aniTap", false);
}

void Phy::onPhyClick(eng::Node*, YKTouchEvent* event) {
    if (!YKUtils::canClick(_phyName.c_str(), kDebounceMs)) return;
    GameManager* progress = GameManager::getInstance();
    if (progress->isBubbleTouched() || !isTouchInSkeletonBox(_crossing, event)) return;
    // A pending automatic re-opening goes first, whatever follows.
    cancelPendingReopen();
    if (isModelInPhy(_number)) return;
    if (_kind == kRoadBlock) {
        Common::sound().play("P000:sfx_08");
        SceneEvent* train = progress->getSceneEvent(kTrainEvent, 0);
        // An event whose state is not yet set is a train waiting to run, and a tap sends it off
        // instead of moving the block. The train passes both crossings of the team, so the partner
        // must be free of walkers too.
        if (train && !train->getState() && !(_team && isModelInPhy(_team->getNumber()))) {
            startTrainRun(false);
            return;
        }
        // A tap closes an open road block only for a while; the delayed step opens it again. A tap
        // before that finds it closed and opens it at once.
        if (_isOpen) {
            changePhyState(false);
            runAction(eng::Sequence::create(eng::DelayTime::create(kReopenSeconds),
                                            eng::CallFunc::create([this] { changePhyState(true); })));
            // Must follow changePhyState(false), which clears the flag. Leaving the town during
            // the wait then still leaves the crossing open.
            _openingPending = true;
        } else {
            changePhyState(true);
        }
        return;
    }
    Common::sound().play("P000:sfx_07");
    SceneEvent* ship = progress->getSceneEvent(kShipEvent, shipPlace());
    // As with the train, a ship that has not sailed goes first. Otherwise the bridge just changes
    // over and, unlike a road block, stays that way.
    if (ship && !ship->getState()) {
        startShipRun();
        return;
    }
    changePhyState(!_isOpen);
}

// Starts the train without a tap and reports whether it did. It refuses when no train waits or
// when someone stands on either crossing.
bool Phy::runTrainAni() {
    // A run already on its way (its start still delayed) is not started twice.
    if (isRunActive() || (_team && _team->isRunActive())) return false;
    SceneEvent* train = GameManager::getInstance()->getSceneEvent(kTrainEvent, 0);
    if (!train || train->getState() || isModelInPhy(_number) || (_team && isModelInPhy(_team->getNumber())))
        return false;
    startTrainRun(true);
    return true;
}

void Phy::startTrainRun(bool stopClosedActions) {
    // Taken before the loop, which closes the crossings and would make this false. If one was open
    // the train waits for the blocks to move; if both were closed it starts without delay.
    const bool anyOpen = _isOpen || (_team && _team->isOpen());
    for (Phy* crossing : {this, _team}) {
        if (!crossing) continue;
        // No taps until the run is over, as one could open a crossing in front of the train.
        crossing->setCrossingTouchable(false);
        if (crossing->isOpen())
            crossing->changePhyState(false);
        else if (stopClosedActions)
            crossing->cancelPendingReopen();
    }
    runOnLayout(anyOpen ? kRaiseDelay : 0, kTrainEvent, 0, kTrainAnimation);
}

bool Phy::runShipAni() {
    if (_kind != kBridge || isRunActive()) return false;
    SceneEvent* ship = GameManager::getInstance()->getSceneEvent(kShipEvent, shipPlace());
    if (!ship || ship->getState() || isModelInPhy(_number)) return false;
    startShipRun();
    return true;
}

void Phy::startShipRun() {
    Common::sound().play("Zelly:ship");
    setCrossingTouchable(false);
    // Remembered before closing, because the delay further down depends on it.
    const bool wasOpen = _isOpen;
    if (wasOpen) changePhyState(false);
    // Every ship that sails is counted, whether a tap or Zelly's walk started it.
    GameManager::getInstance()->updateSceneEventComplete(kShipEvent - 1);
    _runCounted = true;
    char animation[32];
    std::snprintf(animation, sizeof animation, "shipAnimation%d", shipPlace());
    runOnLayout(wasOpen ? kRaiseDelay : 0, kShipEvent, shipPlace(), animation);
}

void Phy::runOnLayout(float delay, int kind, int place, const char* animation) {
    _runKind = kind;
    // For a ship the caller has set the flag just before, so only a train clears it.
    if (kind == kTrainEvent) _runCounted = false;
    if (!_layout) return;
    // The callback runs after the delay, when startShipRun()'s local buffer no longer exists, so
    // the name is copied.
    const std::string name = animation;
    // The sequence runs on the layout and not on this node, because cancelPendingReopen() stops
    // all of this node's actions and would end the run with them. Setting the event's state marks
    // it as under way, so it is not started again.
    eng::Action* run = eng::Sequence::create(
        eng::DelayTime::create(delay), eng::CallFunc::create([this, kind, place, name] {
            // A run that was settled in the meantime has _runKind 0, and this step must then do
            // nothing.
            if (_runKind != kind) return;
            if (SceneEvent* event = GameManager::getInstance()->getSceneEvent(kind, place)) event->setState(true);
            _layout->playAnimation(name.c_str(), false, true);
        }),
        eng::DelayTime::create(kRunSeconds), eng::CallFunc::create([this, kind] {
            if (_runKind != kind) return;
            if (kind == kTrainEvent)
                onTrainAniComplete();
            else
                onShipAniComplete();
        }));
    // The crossing's number is part of the tag, so settleRun() stops its own run and not that of
    // another crossing on the same layout.
    run->setTag(kRunActionTag + _number);
    _layout->runAction(run);
}

void Phy::onTrainAniComplete() {
    _runKind = 0;
    // Both crossings end up open, even one that was closed before the train came.
    for (Phy* crossing : {this, _team}) {
        if (!crossing) continue;
        crossing->setCrossingTouchable(true);
        crossing->changePhyState(true);
    }
    if (_layout)
        if (eng::Node* layer = _layout->getSubNode(kTrainLayer)) layer->setVisible(false);
    Common::sound().stop(kTrainSound);
    GameManager* progress = GameManager::getInstance();
    progress->updateSceneEventComplete(kTrainEvent - 1);
    // With the event gone, the next tap on the road block opens or closes it again.
    progress->earseSceneEvent(kTrainEvent, 0);
    rewardRun();
}

void Phy::onShipAniComplete() {
    _runKind = 0;
    setCrossingTouchable(true);
    if (_layout)
        if (eng::Node* ship = _layout->getSubNode(shipPlace() == 1 ? "ship1" : "ship2")) ship->setVisible(false);
    // The bridge opens after the ship has passed, whether or not it was open before.
    changePhyState(true);
    GameManager::getInstance()->earseSceneEvent(kShipEvent, shipPlace());
    rewardRun();
}

void Phy::rewardRun() {
    // Reward animations need the scene; without one the run ends silently. Zelly may be absent,
    // and then only the crossing celebrates.
    if (!_scene) return;
    _scene->playSmallStepFinishAni2(_crossing);
    if (ModelSprite* zelly = P000::zelly()) {
        _scene->playSmallStepFinishAni2(zelly);
        zelly->playSkeletonAniHappy();
    }
    _scene->showMapAchievement();
}

void Phy::settleRun() {
    GameManager* progress = GameManager::getInstance();
    // Stopped first, because its later steps hold a pointer to this node and would otherwise go on
    // running on the layout.
    if (_layout) _layout->stopActionByTag(kRunActionTag + _number);
    if (_runKind == kTrainEvent) {
        Common::sound().stop(kTrainSound);
        if (!_runCounted) progress->updateSceneEventComplete(kTrainEvent - 1);
        progress->earseSceneEvent(kTrainEvent, 0);
        // Opened directly instead of through changePhyState(), whose animation would not get to
        // its end while the node is leaving. The pair is treated alike, as at the normal end of a
        // run.
        for (Phy* crossing : {this, _team})
            if (crossing && !crossing->isOpen()) crossing->changeToCross();
    } else if (_runKind == kShipEvent) {
        // The ship is used up although it did not arrive; it was counted at the start, so nothing
        // is added here, and no reward is played.
        progress->earseSceneEvent(kShipEvent, shipPlace());
        if (!_isOpen) changeToCross();
    }
    // Logged before _runKind is cleared, so that the line names the kind of run.
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "Phy", "run ended with the scene", _runKind);
    _runKind = 0;
    _runCounted = false;
}

void Phy::onExit() {
    // Comes before the test of a pending opening: settling may already have opened the crossing,
    // and then there is nothing left to do there.
    if (_runKind != 0) settleRun();
    // What was on its way to open is open when the town is next entered.
    if (_openingPending && !_isOpen) changeToCross();
    _openingPending = false;
    // Also drops a re-opening still waiting, whose result has just been applied.
    stopAllActions();
    eng::Node::onExit();
}
