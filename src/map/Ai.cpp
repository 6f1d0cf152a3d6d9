/*
 * Answers taps on a town prop with a sound and usually an animation, both chosen by the prop's
 * key. onAiClick() makes the common checks and picks the branch. The mailbox then joins the shared
 * "aniTap" at the end, while the phone booth returns early because its animation depends on where
 * Zelly stands.
 */
#include "map/Ai.h"

#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "map/P000.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "world/ModelSprite.h"

Ai* Ai::create(P000* scene, const std::string& key) { return eng::createInitialisedBy<Ai>([&](Ai* object) { return object->initWith(scene, key); }); }

bool Ai::initWith(P000* scene, const std::string& key) {
    if (!initObject(scene, key)) return false;
    skeleton()->setTouchSwallowsTouches(false);
    skeleton()->setUserTag(0);
    return true;
}

std::string Ai::soundKeyFor(const std::string& key) {
    // "bush03" gives "AI:bush", but "bush12" stays "AI:bush12". The length test comes first
    // because size() - 2 would wrap on a shorter key.
    const bool numbered = key.size() >= 2 && key[key.size() - 2] == '0';
    return "AI:" + (numbered ? key.substr(0, key.size() - 2) : key);
}

void Ai::onAiClick(eng::Node*, YKTouchEvent* event) {
    if (!canClick() || GameManager::getInstance()->getThemeMode() || !isTouchInBox(event)) return;
    const std::string& key = getKey();
    if (key == "police_car") {
        Common::sound().play("P000:sfx_04");
    } else if (key == "fire_truck") {
        Common::sound().play("P000:sfx_05");
    } else if (key == "mailbox") {
        onMailboxClick();
    } else if (key == kPhoneBoothKey) {
        onPhoneBoothClick();
        return;
    } else {
        Common::sound().play(soundKeyFor(key));
    }
    playOnce("aniTap");
}

void Ai::onMailboxClick() {
    Common::sound().play("AI:mailbox");
    ModelSprite* zelly = P000::zelly();
    if (!zelly || !zelly->getParent() || zelly->getPosition().distanceSquared(getPosition()) > kMailboxReachSquared) return;
    zelly->playSkeletonAniHappy();
    YKSprite* letter = YKSprite::create(kLetterPicture, false);
    if (!letter) return;
    letter->setScale(kLetterScale);
    // Zelly's position is in her parent's space and the letter is a child of the prop, so the
    // point goes through world space.
    letter->setPosition(convertToNodeSpace(zelly->getParent()->convertToWorldSpace(zelly->getPosition())) +
                        eng::Vec2(0, 25));
    addChild(letter, kLetterZOrder);
    letter->runAction(
        eng::Sequence::create(eng::MoveTo::create(kLetterSeconds, eng::Vec2(0, 100)), eng::RemoveSelf::create()));
}

void Ai::onPhoneBoothClick() {
    GameManager* progress = GameManager::getInstance();
    if (playingAnimation() == "aniTap2" || progress->getIsCall() != 0) return;
    Common::sound().play("AI:phone_booth");
    ModelSprite* zelly = P000::zelly();
    if (zelly && getMapScene() && zelly->getPosition().distanceSquared(getPosition()) <= kBoothReachSquared) {
        // Flagged before the scene starts the call, so a further tap stops at the check above.
        progress->setIsCall(1);
        getMapScene()->playZellyCall(this);
        return;
    }
    playOnce("aniTap");
}
