// The phone-booth call: Zelly walks into the booth, calls and walks out.
//
// The call takes 3 s and the length of her "aniCall": 1.5 s in (she shrinks
// to 0.7 of her size, facing the way she walks), the call (facing left), 1.5 s
// out (growing back). The heads-up buttons are off screen meanwhile and her
// touches are refused (call state 2). The call state is 0 again at its end,
// and at every build of the map.
#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "map/Ai.h"
#include "map/P000.h"
#include "nodes/YKSkeletonAnimation.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

namespace {
constexpr float kBoothWalkSeconds = 1.5f;
constexpr float kBoothScale = 0.7f;
// The booth's door lies this far below the booth.
constexpr float kBoothDoorBelow = 128;
} // namespace

void P000::playZellyCall(Ai* booth) {
    _phoneBooth = booth;
    GameManager::getInstance()->setIsCall(2);
    zellyDoCall();
}

void P000::checkZellyCall() {
    GameManager* progress = GameManager::getInstance();
    ModelSprite* z = zelly();
    if (progress->getIsCall() != 1 || !_phoneBooth || !z) return;
    TiledMapHelper* tiles = TiledMapHelper::getInstance();
    const eng::Vec2 door = _phoneBooth->getPosition() - eng::Vec2(0, kBoothDoorBelow);
    if (tiles->tileCoordForPosition(z->getPosition()) != tiles->tileCoordForPosition(door)) return;
    progress->setIsCall(2);
    z->stopAllActionsByTag(kModelWalkActionTag);
    _isWalking = false;
    zellyDoCall();
}

void P000::zellyDoCall() {
    ModelSprite* z = zelly();
    if (!z || !_phoneBooth) {
        GameManager::getInstance()->setIsCall(0);
        return;
    }
    z->stopAllActionsByTag(kModelWalkActionTag);
    _isWalking = false;
    const eng::Vec2 from = z->getPosition();
    const eng::Vec2 booth = _phoneBooth->getPosition() + eng::Vec2(0, -1);
    YKSkeletonAnimation* skeleton = z->getModelSkeleton();
    const float rest = skeleton ? skeleton->getSavedScale() : 1;
    eng::skel::Animation* call = skeleton ? skeleton->getAnimation("aniCall") : nullptr;
    const float d = call ? call->duration : 0;

    buttonOutScreen();
    stopZellyTips();
    z->playSkeletonAniWalk();
    z->setModelDirection(from, booth);

    z->runAction(eng::Sequence::create(eng::MoveTo::create(kBoothWalkSeconds, booth), eng::DelayTime::create(d),
                                       eng::MoveTo::create(kBoothWalkSeconds, from), eng::CallFunc::create([this] {
                                           if (ModelSprite* caller = zelly()) caller->playSkeletonAniIdle();
                                           GameManager::getInstance()->setIsCall(0);
                                           startZellyTips(false);
                                           buttonInScreen();
                                       })));
    if (skeleton) {
        const float small = kBoothScale * rest;
        const float inX = from.x > booth.x ? small : -small;
        const float outX = from.x < booth.x ? rest : -rest;
        const bool boothLeft = booth.x < from.x;
        skeleton->runAction(eng::Sequence::create(
            eng::ScaleTo::create(kBoothWalkSeconds, inX, small), eng::CallFunc::create([z, skeleton, small] {
                skeleton->setScaleX(small);
                z->playSkeletonAniCall();
            }),
            eng::DelayTime::create(d), eng::CallFunc::create([z, skeleton, small, boothLeft] {
                if (boothLeft) skeleton->setScaleX(-small);
                z->playSkeletonAniWalk();
            }),
            eng::ScaleTo::create(kBoothWalkSeconds, outX, rest)));
    }

    if (YKSkeletonAnimation* boothSkeleton = _phoneBooth->getSkAi()) {
        boothSkeleton->playAnimation("aniTap2", false, 0);
        eng::skel::Animation* tap = boothSkeleton->getAnimation("aniTap2");
        boothSkeleton->addAnimation("aniIdle", true, 0, tap ? tap->duration : 0);
    }
    Common::sound().play("AI:phone_booth2");
}
