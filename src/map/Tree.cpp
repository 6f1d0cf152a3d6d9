/*
 * Turns a tap on a tree into a sound and a one-shot animation chosen by the skeleton's user tag,
 * and passes a burning tree's tap on to the map scene. When the burning reaction ends, the
 * completion callback goes back to the looped fire, so the tree keeps burning between taps.
 */
#include "map/Tree.h"

#include "core/Common.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "map/P000.h"
#include "nodes/YKSkeletonAnimation.h"
#include "world/ModelSprite.h"

Tree* Tree::create(P000* scene, const std::string& key) { return eng::createInitialisedBy<Tree>([&](Tree* object) { return object->initWith(scene, key); }); }

bool Tree::initWith(P000* scene, const std::string& key) {
    if (!initObject(scene, key)) return false;
    skeleton()->setUserTag(kStatePlain);
    return true;
}

void Tree::onSkeletonCompleted(int track, int loopCount) {
    MapObject::onSkeletonCompleted(track, loopCount);
    if (track != 0 || GameManager::getInstance()->getThemeMode()) return;
    if (reactionEnded("aniFire_tap")) playLooped("aniFire");
}

void Tree::onTreeClick(eng::Node*, YKTouchEvent* event) {
    GameManager* progress = GameManager::getInstance();
    if (!canClick() || progress->getThemeMode() || !isTouchInBox(event)) return;
    Common::sound().play("AI:tree");
    if (skeleton()->getUserTag() != kStateBurning) {
        if (skeleton()->getUserTag() == kStatePlain) playOnce("aniTap");
        return;
    }
    playOnce("aniFire_tap");
    GameEvent* fire = progress->getGameEvent(static_cast<eng::Node*>(skeleton()));
    // Without a bound event the townsperson is null: the tap still plays its reaction, but no
    // event is opened.
    ModelSprite* townsperson = fire ? P000::asModel(fire->getModel()) : nullptr;
    ModelSprite* zelly = P000::zelly();
    if (!townsperson || !zelly || !getMapScene()) return;
    // Both sides are squared, which saves a square root: offsets of 120 and 160 give 14400 + 25600
    // = 40000, still within reach.
    if (townsperson->getPosition().distanceSquared(zelly->getPosition()) <= kEventReachSquared)
        getMapScene()->ckeckModelGameEvent(townsperson);
}
