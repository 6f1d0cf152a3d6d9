// The theme-music show, started by a tap on the stage: the theme music
// plays, the town's objects play their tap animations over and over and the
// townspeople dance, while the town's own logic holds still (the frame skips
// the patrols, the house, the event check and the deliveries), the heads-up
// buttons are away and the heart bar's music button can end the show.
//
// When the show ends every event townsperson is made to call again: the one
// nearest Zelly shows its bubble on the next frame, as if she had just come
// near.
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "core/Common.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "map/Ai.h"
#include "map/Build.h"
#include "map/Building.h"
#include "map/P000.h"
#include "map/Tree.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "world/ModelSprite.h"
#include "world/ThoughtBubble.h"

namespace {
bool isDelivery(const SceneEvent* event) { return event && (event->getEventId() == 1 || event->getEventId() == 2); }

// The game numbers whose townsperson is in pain rather than waiting.
bool isInPain(GameNumber n) { return n >= kGameNumberP051 && n <= kGameNumberP063; }

void setTipsVisible(MapCharacter* character, bool visible) {
    ModelSprite* m = P000::asModel(character);
    if (YKSprite* tips = m ? m->getTips() : nullptr) tips->setVisible(visible);
}
} // namespace

void P000::themeModeTime() {
    GameManager* progress = GameManager::getInstance();
    progress->setThemeMode(true);
    if (ModelSprite* z = zelly())
        if (ThoughtBubble* bubble = z->getThoughtBubble()) bubble->hide();
    Common::sound().playBackgroundMusic(kThemeMusicKey, -1);
    buttonOutScreen();
    playObjectsInShow(true);

    for (MapCharacter* character : progress->getPatrolNpcList()) {
        ModelSprite* m = asModel(character);
        if (!m) continue;
        m->stopAllActions();
        m->playSkeletonAniDance();
    }
    for (SceneEvent* delivery : progress->getSceneEventList()) {
        if (!isDelivery(delivery)) continue;
        if (delivery->getState()) {
            setTipsVisible(delivery->getReceiverModel(), false);
            if (_eventTips)
                _eventTips->runAction(eng::EaseBackOut::create(eng::RotateTo::create(kDeliveryTipTurnSeconds, -180)));
        } else {
            setTipsVisible(delivery->getSenderModel(), false);
        }
    }
    for (GameEvent* event : progress->getGameEventList()) {
        ModelSprite* m = event ? asModel(event->getModel()) : nullptr;
        if (!m) continue;
        hideEventBubble(m);
        m->playSkeletonAniDance();
    }
}

void P000::themeModeOver() {
    GameManager* progress = GameManager::getInstance();
    progress->setThemeMode(false);
    Common::sound().playBackgroundMusic(kMapMusicKey, -1);
    buttonInScreen();
    playObjectsInShow(false);

    for (SceneEvent* delivery : progress->getSceneEventList()) {
        if (!isDelivery(delivery)) continue;
        if (delivery->getState()) {
            setTipsVisible(delivery->getReceiverModel(), true);
            if (_eventTips)
                _eventTips->runAction(eng::EaseBackOut::create(eng::RotateTo::create(kDeliveryTipTurnSeconds, 0)));
        } else {
            setTipsVisible(delivery->getSenderModel(), true);
        }
    }
    for (GameEvent* event : progress->getGameEventList()) {
        ModelSprite* m = event ? asModel(event->getModel()) : nullptr;
        if (!m) continue;
        if (isInPain(event->getGameNumber())) {
            m->playSkeletonAniPain();
        } else {
            m->playSkeletonAniIdle();
        }
        // Its bubble went during the show: it calls again when nearest Zelly.
        m->setNearZelly(false);
    }
    // The patrolling townspeople have no walking action left: the next frame
    // sends them on.
}

// Props and buildings tap over and over during the show and rest after it;
// a tree or a built house keeps its event's look (burning, a thief) through
// both, in its tap variant while the show runs. A plot still waiting for its
// building keeps its construction animation.
void P000::playObjectsInShow(bool on) {
    const char* plain = on ? "aniTap" : "aniIdle";
    const char* burning = on ? "aniFire_tap" : "aniFire";
    const char* thief = on ? "aniThief_tap" : "aniThief";
    auto loop = [](YKSkeletonAnimation* sk, const char* animation) {
        if (sk && animation) sk->playAnimation(animation, true, 0);
    };
    auto treeAnimation = [&](YKSkeletonAnimation* sk) -> const char* {
        const float tag = sk ? sk->getUserTag() : -1;
        if (tag == Tree::kStatePlain) return plain;
        if (tag == Tree::kStateBurning) return burning;
        return nullptr;  // any other state stays as it is
    };
    auto houseAnimation = [&](YKSkeletonAnimation* sk) -> const char* {
        switch (sk ? static_cast<int>(sk->getUserTag()) : -1) {
        case Build::kNoEvent: return plain;
        case Build::kFireEvent: return burning;
        case Build::kThiefEvent: return thief;
        default: return nullptr;
        }
    };
    for (Ai* prop : _aiList)
        if (prop) loop(prop->getSkAi(), plain);
    for (Building* building : _buildingList)
        if (building) loop(building->getSkBuilding(), plain);
    for (Tree* tree : _treeList)
        if (tree) loop(tree->getSkTree(), treeAnimation(tree->getSkTree()));
    for (Build* plot : _buildList)
        if (plot && plot->isBuild()) loop(plot->getBuild(), houseAnimation(plot->getBuild()));
}
