// Walking Zelly on the town map.
//
// The player touches Zelly and drags: an invisible marker follows the finger
// (in layout space) and, at most every 0.1 s and only when the marker has
// reached another tile, Zelly is sent there along an A* path. Lifting the
// finger stops her where she is; standing on the marker's tile for 0.15 s
// (counted over the frames that compare the tiles) ends the walk too. A
// short tap makes her happy, with a sparkle at most every 600 ms. Her
// footsteps follow the animation she plays: walking, running or none.
#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/events/Touch.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKTouchEvent.h"
#include "nodes/YKUtils.h"
#include "platform/QMPopupMenu.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

bool P000::onZellyTouchAble(eng::Node* node, YKTouchEvent* event) {
    if (_popupMenu && _popupMenu->isOpened()) _popupMenu->closeMenu(true, false);
    GameManager* progress = GameManager::getInstance();
    if (_isThrowingBag || progress->getIsSleep() != 0 || progress->getIsCall() == 2) return false;
    if (progress->getIsCall() == 1) progress->setIsCall(0);  // the walk to the booth is called off

    ModelSprite* z = zelly();
    auto* skeleton = dynamic_cast<YKSkeletonAnimation*>(node);
    if (!z || !skeleton || !event || !event->touch) return false;
    if (!isClickInSkeleton(skeleton, skeleton->convertTouchToNodeSpace(event->touch), "box")) return false;

    _isGoingToSceneEvent = false;
    _repathTimer = kRepathSeconds;  // the first marker check comes at once
    stopZellyTips();
    z->setStartPoint(z->getPosition());
    return true;
}

bool P000::onZellyWillMoveTo(eng::Node*, YKTouchEvent* event) {
    _isWalking = true;
    stopZellyTips();
    if (_walkMarker && event && event->touch) {
        eng::Node* space = TiledMapHelper::getInstance()->getTmxMap();
        if (!space || space->getParent() != _sceneJson) space = _sceneJson;
        if (space) _walkMarker->setPosition(space->convertTouchToNodeSpace(event->touch));
    }
    return false;  // the skeleton itself never follows the finger
}

void P000::onZellyTouchEnded(eng::Node*, YKTouchEvent* event) {
    if (GameManager::getInstance()->getIsSleep() != 0) return;
    ModelSprite* z = zelly();
    if (!z) return;
    if (_isWalking) {
        _isWalking = false;
        z->stopAllActionsByTag(kModelWalkActionTag);
        z->playSkeletonAniIdle();
        startZellyTips(false);
        _arriveTimer = 0;
        return;
    }
    if (!event || event->maxOffset.x >= kTapMaxDrag || event->maxOffset.y >= kTapMaxDrag) return;
    z->playSkeletonAniHappy();
    const int64_t now = YKUtils::millisecond();
    if ((now - _lastTapTime) / 100 > 5) {
        _lastTapTime = now;
        playParticle(z, kTapParticle, eng::Vec2(0, 0));
    }
}

void P000::zellyMove(float dt) {
    ModelSprite* z = zelly();
    if (!z) return;
    TiledMapHelper* tiles = TiledMapHelper::getInstance();
    if (_isWalking) {
        _repathTimer += dt;
        if (_repathTimer >= kRepathSeconds && _walkMarker) {
            const eng::Vec2 lastTile = tiles->tileCoordForPosition(_lastPathTarget);
            const eng::Vec2 markerTile = tiles->tileCoordForPosition(_walkMarker->getPosition());
            const eng::Vec2 zellyTile = tiles->tileCoordForPosition(z->getPosition());
            if (zellyTile == markerTile) {
                _arriveTimer += dt;
                if (_arriveTimer >= kArriveSeconds) {
                    _isWalking = false;
                    _arriveTimer = 0;
                    z->stopAllActionsByTag(kModelWalkActionTag);
                    z->playSkeletonAniToIdle();
                    startZellyTips(false);
                    z->setStartPoint(z->getPosition());
                }
            } else {
                _arriveTimer = 0;
                if (lastTile != markerTile) {
                    _repathTimer = 0;
                    _lastPathTarget = _walkMarker->getPosition();
                    switch (z->findPath(_lastPathTarget)) {
                    case 0:
                        // The marker lies on ground she cannot walk and the
                        // nearest walkable tile is her own: she is there, so
                        // she stands rather than walking on the spot.
                        z->playSkeletonAniToIdle();
                        break;
                    case 1:
                        z->playModelAnimation();
                        z->popStepAndAnimate();
                        break;
                    case 2:
                        z->playSkeletonAniToIdle();
                        break;
                    default:
                        break;
                    }
                }
            }
        }
        placeZellyBubble();
    }

    if (GameManager::getInstance()->getIsSleep() != 0) return;
    const std::string animation = z->getCurrentAnimation();
    QMAudioController& sound = Common::sound();
    if (animation == "aniRun") {
        if (_footstepState != 2) {
            _footstepState = 2;
            sound.stop(kFootstepWalkKey);
            sound.play(kFootstepRunKey);
        }
    } else if (animation == "aniWalk") {
        if (_footstepState != 1) {
            _footstepState = 1;
            sound.stop(kFootstepRunKey);
            sound.play(kFootstepWalkKey);
        }
    } else if (_footstepState != 0) {
        _footstepState = 0;
        sound.stop(kFootstepRunKey);
        sound.stop(kFootstepWalkKey);
    }
}

bool P000::isZellyNearPoint(eng::Vec2 point, bool near) {
    ModelSprite* z = zelly();
    if (!z) return false;
    return z->getPosition().distanceSquared(point) <= (near ? kNearPointSquared : kReachPointSquared);
}
