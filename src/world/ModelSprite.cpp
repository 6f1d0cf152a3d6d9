/*
 * Walks a map character over the town's tiles. findPath stops the walk under way and queues the
 * tiles of the new one, playModelAnimation chooses speed and skeleton animation for it, and
 * popStepAndAnimate takes one tile from the queue and runs a timed move whose callback takes the
 * next. The queue and the speed are the state these methods share; the speed is read anew at each
 * step.
 */
#include "world/ModelSprite.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "nodes/YKSkeletonAnimation.h"
#include "world/ShortestPath.h"
#include "world/TiledMapHelper.h"

namespace {
const char* const kTag = "YKUtils";
} // namespace

ModelSprite::ModelSprite() = default;
ModelSprite::~ModelSprite() = default;

ModelSprite* ModelSprite::createWithModelNo(int n) {
    if (!isCreatableModelNo(n, "ModelSprite")) return nullptr;
    return eng::createInitialisedBy<ModelSprite>([n](ModelSprite* m) { return m->initWithModelNo(n); });
}

bool ModelSprite::initWithModelNo(int n) {
    if (!Model::initWithModelNo(n)) return false;
    _speed = walkingSpeed(n);
    return true;
}

TiledMapHelper& ModelSprite::map() { return *TiledMapHelper::getInstance(); }

int ModelSprite::findPath(const eng::Vec2& targetPosition) {
    // Every action of the tag: a hold started beside a walk may stand before
    // the walk's current step, and a walk left running would pop the new path
    // beside the new walk.
    stopAllActionsByTag(kModelWalkActionTag);
    const PathWalker walker = isZelly() ? PathWalker::Zelly : PathWalker::Townsperson;
    PathSearchResult found = findShortestPath(map(), getPosition(), targetPosition, walker);
    _targetPosition = found.targetPosition;
    if (found.result == 1) _path.assign(found.tiles.begin(), found.tiles.end());
    return found.result;
}

void ModelSprite::playModelAnimation() {
    if (!isZelly()) {
        _speed = kTownspersonSpeed;
        playSkeletonAniWalk();
        return;
    }
    if (getCurrentAnimation() == "aniRun") return;
    // Compares squares to spare the root: a target 120 across and 160 up gives 14400 + 25600 =
    // 40000, which just counts as far enough to run.
    if (getPosition().distanceSquared(_targetPosition) >= kRunDistanceSquared) {
        _speed = kZellyRunSpeed;
        playSkeletonAniRun();
    } else {
        _speed = kZellyWalkSpeed;
        playSkeletonAniWalk();
    }
}

void ModelSprite::popStepAndAnimate() {
    if (_path.empty()) return;
    const eng::Vec2 tile = _path.front();
    if (!isZelly() && !map().isFreeAtTileCoord(tile)) {
        _path.clear();  // a crossing closed in front of the townsperson
        return;
    }
    float speed = _speed;
    if (!(speed > 0)) {
        speed = walkingSpeed(getModelNo());
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "ModelSprite", "no walking speed set; walking at", static_cast<int>(speed));
    }
    const eng::Vec2 from = getPosition();
    const eng::Vec2 destination = map().positionForTileCoord(tile);
    // The time follows the length of the step, so the pace stays even: 60 points at speed 120 take
    // 0.5 s.
    const float duration = from.distance(destination) / speed;
    setModelDirection(from, destination);
    _path.pop_front();
    // The callback runs once the move has arrived; if the queue is empty by then, it returns at
    // once and no further action starts.
    eng::Action* step = eng::Sequence::create(eng::MoveTo::create(duration, destination),
                                              eng::CallFunc::create([this] { popStepAndAnimate(); }));
    step->setTag(kModelWalkActionTag);
    runAction(step);
}

void ModelSprite::setModelDirection(const eng::Vec2& from, const eng::Vec2& to) {
    YKSkeletonAnimation* skeleton = getModelSkeleton();
    if (!skeleton) return;
    if (to.x > from.x) {
        // Works from the saved scale, not the current one, so a second step to the right gives the
        // same negative value instead of flipping back.
        skeleton->setScaleX(-skeleton->getSavedScale());
    } else if (to.x < from.x) {
        skeleton->setScaleX(skeleton->getSavedScale());
    }
}

void ModelSprite::clearPath() {
    stopAllActions();
    _path.clear();
}
