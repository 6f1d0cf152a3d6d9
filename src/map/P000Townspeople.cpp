// Townspeople and the day's game events on the town map: the characters put
// on the map, the props of the events, the patrols, the event townsperson
// nearest Zelly calling for help, and the taps that open the prepare dialog.
//
// Patrols. A townsperson that is not busy (no action of the walking tag: no
// walk, no hold of a greeting or a reaction, no wait) is sent on. One that
// does not stand on its current patrol point first walks there: a townsperson
// freed at its event, or one whose walk a greeting or a closed crossing cut
// short. One that stands on it draws a neighbour other than the point it came
// from (the tile model's redraw, bounded) and walks there; the point it leaves
// becomes its last patrol point. A townsperson that finds no way (its search
// gives up after 20 steps) waits a second before it searches again, and one
// whose own point is out of reach takes the patrol point nearest to where it
// stands instead; so no townsperson searches every frame and every freed one
// has a point within reach when the map has one.
#include <string>

#include "core/Common.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/Touch.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKTouchEvent.h"
#include "nodes/YKUtils.h"
#include "world/ModelSprite.h"
#include "world/ThoughtBubble.h"
#include "world/TiledMapHelper.h"

namespace {

// Both ends count, and the test rests on the order of the GameNumber values: a number added
// between P051 and P063 joins the group. isInPain in P000ThemeMusic.cpp tests the same range when
// the show ends, so the two must change together, or a townsperson would rest in one pose here and
// another after the show.
bool isHospitalGame(GameNumber n) { return n >= kGameNumberP051 && n <= kGameNumberP063; }

// The picture prop of an event, placed beside its point.
YKSprite* pictureProp(GameNumber n) {
    // A game number without a picture gives nullptr, and initGameEventSkeleton then places no prop
    // for that event.
    switch (n) {
    case kGameNumberP091: return YKSprite::create("game/p000_map/garbage.png", true);
    case kGameNumberP092: return YKSprite::create("game/p000_map/leaf.png", true);
    default: return isHospitalGame(n) ? YKSprite::create("game/p000_map/Bicycle.png", true) : nullptr;
    }
}

} // namespace

// --- the characters on the map -----------------------------------------------------------------------

void P000::initModel(bool newDay) {
    // With newDay false the characters keep the positions they already hold and are just put back
    // into the layout, so a return to the map in mid-day does not send anyone back to a starting
    // place.
    GameManager* progress = GameManager::getInstance();
    TiledMapHelper* tiles = TiledMapHelper::getInstance();
    if (ModelSprite* z = zelly()) {
        if (newDay) z->setPosition(tiles->getZellyHomePoint(3));
        // Undoes whatever fade her skeleton may still carry, so that she starts fully visible.
        if (YKSkeletonAnimation* skeleton = z->getModelSkeleton()) skeleton->setOpacity(255);
        z->playSkeletonAniIdle();
        addCharacterToLayout(z);
        z->setSavedPosition(eng::Vec2(_winSize.width / 2, _winSize.height / 2));
        z->loadClothes(-1);
        setZOrderWithMap(z);
        // Set after setZOrderWithMap, so this fixed order is the one she begins with.
        z->setLocalZOrder(kZellyBuildZOrder);
    }
    for (GameEvent* event : progress->getGameEventList()) {
        ModelSprite* m = event ? asModel(event->getModel()) : nullptr;
        if (!m) continue;
        if (newDay) m->setPosition(event->getEventPoint());
        // The same choice of pose is made in themeModeOver, so an event townsperson looks alike on
        // arrival and after the show.
        if (isHospitalGame(event->getGameNumber())) {
            m->playSkeletonAniPain();
        } else {
            m->playSkeletonAniIdle();
        }
        addCharacterToLayout(m);
        setZOrderWithMap(m);
    }
    for (MapCharacter* character : progress->getPatrolNpcList()) {
        ModelSprite* m = asModel(character);
        if (!m) continue;
        if (newDay) {
            const eng::Vec2 point = tiles->getRandomPatrolPoint();
            // The patrol point is a tile coordinate, while the node's position is in map space.
            // Both have to describe the same tile: autoPatrol converts the position back to a tile
            // and compares it with this point to tell whether the townsperson has arrived.
            m->setCurrentPatrolPoint(point);
            m->setPosition(tiles->positionForTileCoord(point));
        }
        addCharacterToLayout(m);
        setZOrderWithMap(m);
    }
    _idleTime = 0;
}

// Wires up touches and bubbles for characters that initModel has already placed: a bubble's
// position is worked out from its character's place in the scene layout, so calling this first
// would put the bubbles in the wrong spot.
void P000::initModelControl() {
    GameManager* progress = GameManager::getInstance();
    if (ModelSprite* z = zelly()) {
        z->setpSpeed(kZellyMapSpeed);
        if (YKSkeletonAnimation* skeleton = z->getModelSkeleton()) {
            skeleton->setName(kZellySkeletonName);
            skeleton->setTouchPriority(1);
            skeleton->setClickAble(true);
            skeleton->noClickMoveEffect();
            // These three handlers, in P000Walking.cpp, form one gesture: the first accepts or
            // refuses the touch, the second moves the marker while the finger drags, and the last
            // ends the walk or treats the touch as a tap.
            skeleton->setOnTouchAble(whileAlive(&P000::onZellyTouchAble));
            skeleton->setOnWillMoveTo(whileAlive(&P000::onZellyWillMoveTo));
            skeleton->setOnTouchEnded(whileAlive(&P000::onZellyTouchEnded));
        }
    }
    if (ModelSprite* z = zelly()) {
        ThoughtBubble* bubble = attachBubble(z, "pao02");
        if (bubble) {
            // The callback holds a weak reference to the map instead of a bare pointer, so a click
            // that arrives after the map has let go of _alive does nothing.
            std::weak_ptr<P000*> alive = _alive;
            bubble->setOnBubbleClick([alive](eng::Node*, YKTouchEvent*) {
                if (std::shared_ptr<P000*> map = alive.lock()) (*map)->onZellyBubbleClick();
            });
            z->loadModelThought(ThoughtBubble::kSleepPicture);
        }
    }
    _lastTapTime = 0;
    if (_sceneJson) {
        _walkMarker = YKSprite::create(kWalkMarkerPicture, true);
        if (_walkMarker) {
            // Starting on Zelly's own tile gives the marker a sensible target before any drag.
            // Without a marker, zellyMove skips its whole path check and she cannot be sent
            // anywhere.
            if (ModelSprite* z = zelly()) _walkMarker->setPosition(z->getPosition());
            _walkMarker->setVisible(false);
            _sceneJson->addChild(_walkMarker, kWalkMarkerZOrder);
        }
    }
    // Event and patrolling townspeople share one click handler; onModelClick sorts them out by
    // delivery, animation and event. A character without a skeleton gets no handler.
    auto bindTaps = [this](ModelSprite* m) {
        YKSkeletonAnimation* skeleton = m ? m->getModelSkeleton() : nullptr;
        if (!skeleton) return;
        skeleton->setTouchPriority(2);
        skeleton->setClickAble(true);
        skeleton->noClickMoveEffect();
        skeleton->setOnClick(whileAlive(&P000::onModelClick));
    };
    for (GameEvent* event : progress->getGameEventList()) {
        ModelSprite* m = event ? asModel(event->getModel()) : nullptr;
        if (!m) continue;
        bindTaps(m);
        if (ThoughtBubble* bubble = attachBubble(m, nullptr)) {
            std::weak_ptr<P000*> alive = _alive;
            // The townsperson is captured as a plain pointer, so it has to outlive its bubble's
            // click handler; just the map is checked for being alive.
            bubble->setOnBubbleClick([alive, m](eng::Node*, YKTouchEvent*) {
                if (std::shared_ptr<P000*> map = alive.lock()) (*map)->onEventBubbleClick(m);
            });
            m->loadModelThought(event->getJobId(), event->getGameNumber());
        }
    }
    for (MapCharacter* character : progress->getPatrolNpcList()) bindTaps(asModel(character));
}

// The bubble becomes a child of the scene layout, not of the character, so it does not move along
// by itself and has to be placed again when its owner moves. Returns nullptr without a layout or
// when no bubble can be made, which callers check. The character itself must not be null. A null
// skin leaves the bubble's own skin in place.
ThoughtBubble* P000::attachBubble(ModelSprite* character, const char* skin) {
    if (!_sceneJson) return nullptr;
    ThoughtBubble* bubble = ThoughtBubble::create();
    if (!bubble) return nullptr;
    if (YKSkeletonAnimation* skeleton = bubble->getBubble()) skeleton->defaultClickMoveEffect();
    if (skin) bubble->setBubbleSkin(skin);
    _sceneJson->addChild(bubble, kThoughtBubbleZOrder);
    // Has to come before placeBubbleOf, which finds the bubble through the character.
    character->setThoughtBubble(bubble);
    placeBubbleOf(character);
    return bubble;
}

void P000::placeBubbleOf(ModelSprite* character) {
    ThoughtBubble* bubble = character ? character->getThoughtBubble() : nullptr;
    YKLayer* place = character ? character->getBubbleLayer() : nullptr;
    // The character's bubble layer marks where the bubble belongs. Its position is converted into
    // the scene layout's space because the layout is the bubble's parent. If any of the three is
    // absent, the bubble stays where it is.
    if (bubble && place && _sceneJson) bubble->setPosition(place->getPositionInNode(_sceneJson));
}

// Gives each event its visible sign on the map, by one of three ways: a tree or house that already
// stands there changes its animation, a car skeleton is added, or a still picture is added.
// setBingNode ties the node to the event. Where the tree, house, layout or picture is lacking, the
// event simply gets no node here.
void P000::initGameEventSkeleton() {
    for (GameEvent* event : GameManager::getInstance()->getGameEventList()) {
        if (!event) continue;
        const GameNumber n = event->getGameNumber();
        const eng::Vec2 point = event->getEventPoint();
        switch (n) {
        case kGameNumberP011:
            if (YKSkeletonAnimation* tree = treeSkeletonOf(event->getEventPlace())) {
                // playObjectsInShow reads this user tag back from the tree to decide which
                // animation it plays during and after the theme show, so tag and animation must be
                // set as a pair.
                tree->setUserTag(1);
                tree->playAnimation("aniFire", true);
                event->setBingNode(tree);
            }
            break;
        case kGameNumberP021:
        case kGameNumberP022:
        case kGameNumberP031:
        case kGameNumberP041:
            if (YKSkeletonAnimation* building = plotBuildingSkeletonOf(event->getEventPlace())) {
                // P021 and P022 give fire, with tag 1 and "aniFire"; P031 and P041 give a thief,
                // with tag 2 and "aniThief". As with trees, the show reads the tag back to keep
                // the house's look.
                const bool fire = n == kGameNumberP021 || n == kGameNumberP022;
                building->setUserTag(fire ? 1 : 2);
                building->playAnimation(fire ? "aniFire" : "aniThief", true);
                event->setBingNode(building);
            }
            break;
        case kGameNumberP081:
        case kGameNumberP082: {
            if (!_sceneJson) break;
            const int car = YKUtils::randomInt(3) + 1;
            // One draw names both the .json and the .atlas file, which must belong together, and
            // is kept as the user tag, so the tag tells which car was put there.
            const std::string base = YKUtils::stringAddInt(
                n == kGameNumberP081 ? "game/skeleton/map/car_wash" : "game/skeleton/map/car_broken", car, 2);
            YKSkeletonAnimation* skeleton = YKSkeletonAnimation::createWithFile(base + ".json", base + ".atlas", 1);
            if (!skeleton) break;
            skeleton->setUserTag(static_cast<float>(car));
            // Cars stand down and to the left of the event point, pictures up and to the right:
            // for an event at (400, 300) a car goes to (350, 250) and a picture to (450, 350).
            // That leaves the point itself to the townsperson.
            skeleton->setPosition(point - eng::Vec2(50, 50));
            _sceneJson->addChild(skeleton);
            setZOrderWithMap(skeleton);
            event->setBingNode(skeleton);
            break;
        }
        default:
            if (YKSprite* prop = _sceneJson ? pictureProp(n) : nullptr) {
                prop->setPosition(point + eng::Vec2(50, 50));
                _sceneJson->addChild(prop);
                setZOrderWithMap(prop);
                event->setBingNode(prop);
            }
            break;
        }
    }
}

// --- patrols ------------------------------------------------------------------------------------------------

void P000::autoPatrol() {
    // Each free townsperson goes through the same steps: make sure its current point is a real
    // patrol point, choose a target, search a path, then either set off or wait. Every way out of
    // the loop body for a free townsperson leaves it with a walk or a wait under the walking tag,
    // which is what keeps the next frame from searching again.
    TiledMapHelper* tiles = TiledMapHelper::getInstance();
    for (MapCharacter* character : GameManager::getInstance()->getPatrolNpcList()) {
        ModelSprite* m = asModel(character);
        if (!m || m->getActionByTag(kModelWalkActionTag)) continue;

        eng::Vec2 current = m->getCurrentPatrolPoint();
        // A point that is not in the graph has no neighbours to draw from, so it is replaced
        // before anything else uses it. The helper writes the nearest point into current when it
        // finds one.
        if (!tiles->getPatrolGraph().count(current)) {
            // Freed where no patrol point lay near: the nearest from here, if any.
            if (!tiles->findTiledNearPatrolPoint(m->getPosition(), &current)) {
                waitBeforePatrol(m);
                continue;
            }
            m->setCurrentPatrolPoint(current);
        }
        // Compared by tile, so standing anywhere within the point's tile counts as having arrived.
        const bool onItsPoint = tiles->tileCoordForPosition(m->getPosition()) == current;
        // For example, a townsperson on (10, 4) that came from (10, 9) may draw (16, 4) and walk
        // there. Were it stopped halfway, its tile would differ from its current point and the
        // target would be that point again, with no new draw.
        const eng::Vec2 next = onItsPoint ? tiles->drawNextPatrolPoint(current, m->getLastPatrolPoint()) : current;
        if (onItsPoint && next == current) {  // a patrol point without neighbours
            waitBeforePatrol(m);
            continue;
        }
        if (m->findPath(tiles->positionForTileCoord(next)) == 1) {
            // The points move on at departure, not on arrival: leaving (10, 4) for (16, 4) makes
            // (10, 4) the last point and (16, 4) the current one at once. That is how an
            // interrupted walk is later resumed. A walk back to the current point changes neither,
            // since no new leg of the patrol has begun.
            if (onItsPoint) {
                m->setLastPatrolPoint(current);
                m->setCurrentPatrolPoint(next);
            }
            m->playModelAnimation();
            // Takes the first step of the path findPath has just stored, so it must follow a
            // search that returned 1.
            m->popStepAndAnimate();
            continue;
        }
        // The search failed. A townsperson on its point keeps both points and draws afresh after
        // the wait; one away from it switches to the nearest point, unless that is the one it
        // could not reach.
        eng::Vec2 nearHere;
        if (!onItsPoint && tiles->findTiledNearPatrolPoint(m->getPosition(), &nearHere) && nearHere != current)
            m->setCurrentPatrolPoint(nearHere);
        waitBeforePatrol(m);
    }
}

void P000::waitBeforePatrol(ModelSprite* townsperson) {
    townsperson->playSkeletonAniToIdle();
    // The delay does nothing but occupy the walking tag: while it runs, autoPatrol finds an action
    // with that tag and passes the townsperson over. Anything that stops actions by this tag, or
    // all actions as themeModeTime does, ends the wait early.
    eng::Action* wait = eng::DelayTime::create(kPatrolRetrySeconds);
    wait->setTag(kModelWalkActionTag);
    townsperson->runAction(wait);
}

// --- the event townsperson nearest Zelly ----------------------------------------------------------------

void P000::checkGameEvent() {
    // Works in two passes: the first finds the nearest event townsperson within reach, the second
    // silences all the others, so at most one calls at a time.
    ModelSprite* z = zelly();
    if (!z) return;
    GameManager* progress = GameManager::getInstance();
    std::vector<GameEvent*>& events = progress->getGameEventList();
    GameEvent* nearest = nullptr;
    float nearestDistance = 0;
    for (GameEvent* event : events) {
        ModelSprite* m = event ? asModel(event->getModel()) : nullptr;
        if (!m) continue;
        const float d = z->getPosition().distanceSquared(m->getPosition());
        // Squared distances are enough for comparing and spare the square root. Offsets of (30,
        // 40) and (60, 0) give 2500 and 3600, so the first wins if both are in reach. On a tie the
        // one earlier in the list stays.
        if (d <= kEventReachSquared && (!nearest || d < nearestDistance)) {
            nearest = event;
            nearestDistance = d;
        }
    }
    for (GameEvent* event : events) {
        ModelSprite* m = event ? asModel(event->getModel()) : nullptr;
        if (!m || event == nearest) continue;
        // Clearing the flag lets this townsperson call again the next time it becomes the nearest.
        m->setNearZelly(false);
        hideEventBubble(m);
    }
    if (nearest) {
        ModelSprite* m = asModel(nearest->getModel());
        // The flag makes the call happen once per approach instead of on every frame. An event
        // already in preparation does not call at all. Either way the idle chatter below is
        // skipped while someone is in reach.
        if (m->getNearZelly() || nearest->getIsPrepare()) return;
        m->setNearZelly(true);
        showEventBubble(m);
        if (isHospitalGame(nearest->getGameNumber())) {
            m->playSkeletonSound("pain_help");
            m->playSkeletonAniPainHelp();
        } else {
            m->playSkeletonHelpSound();
            m->playSkeletonAniHelp();
        }
        return;
    }
    if (_isNearHome || progress->getHavePop()) return;
    if (_idleTime >= kIdleChatterSeconds && z->getCurrentAnimation() == "aniIdle") {
        // Reset before the draw, so when the draw keeps her silent she still waits a full period
        // before the next chance.
        _idleTime = 0;
        if (YKUtils::randomInt(2) != 0) Common::sound().play("Zelly:idle");
    }
}

// --- taps on townspeople --------------------------------------------------------------------------------------

void P000::onModelClick(eng::Node* node, YKTouchEvent* event) {
    auto* skeleton = dynamic_cast<YKSkeletonAnimation*>(node);
    // The lookup relies on the nesting skeleton, layout, ModelSprite. If a node were put between
    // them, the cast would give null and taps would be ignored.
    eng::Node* layout = skeleton ? skeleton->getParent() : nullptr;
    ModelSprite* m = layout ? dynamic_cast<ModelSprite*>(layout->getParent()) : nullptr;
    if (!m || !event || !event->touch) return;
    // The touch has to fall within the skeleton's "box", not merely somewhere on the node.
    if (!isClickInSkeleton(skeleton, skeleton->convertTouchToNodeSpace(event->touch), "box")) return;
    GameManager* progress = GameManager::getInstance();
    if (progress->getThemeMode() || progress->getIsSleep() != 0 || progress->getIsCall() != 0) return;

    // A townsperson of the delivery under way: Zelly goes to it, or throws the bag.
    YKSprite* tips = m->getTips();
    // The user tag of the tips sprite holds the delivery's id, and so links the townsperson to its
    // delivery.
    SceneEvent* delivery = tips ? progress->getSceneEvent(static_cast<int>(tips->getUserTag()), 0) : nullptr;
    // State false means the sender is due, state true the receiver. A tap on the other party is
    // handled as an ordinary tap below.
    if (delivery && (delivery->getState() ? delivery->getReceiverModel() : delivery->getSenderModel()) == m) {
        if (!_isGoingToSceneEvent) {
            _isGoingToSceneEvent = true;
            if (isZellyNearPoint(m->getPosition(), false)) {
                throwBag(delivery);
                _isGoingToSceneEvent = false;
                return;
            }
            // Zelly is sent by the same means as a drag: with the marker on the townsperson and
            // _isWalking set, zellyMove searches the path in the frames that follow.
            _isWalking = true;
            if (_walkMarker) _walkMarker->setPosition(m->getPosition());
            stopZellyTips();
            return;
        }
        // A repeated tap while she is on her way falls through to the ordinary reactions, except
        // during a throw, when it is dropped.
        if (_isThrowingBag) return;
    }

    ModelSprite* z = zelly();
    // The same reach as in checkGameEvent, so a tap opens the dialog from the distance at which
    // the townsperson may call.
    const bool inReach = z && z->getPosition().distanceSquared(m->getPosition()) <= kEventReachSquared;
    // What the townsperson is playing decides the answer: a walker greets, one at rest or calling
    // opens its event if Zelly is in reach, and otherwise starts to call. One that calls already
    // is not restarted, and an animation not listed here ignores the tap.
    const std::string animation = m->getCurrentAnimation();
    if (animation == "aniWalk") {
        m->playSkeletonAniHello(true);
    } else if (animation == "aniIdle" || animation == "aniSpecial01" || animation == "aniSpecial02" ||
               animation == "aniHelp") {
        if (inReach) {
            ckeckModelGameEvent(m);
        } else if (animation != "aniHelp") {
            m->playSkeletonHelpSound();
            m->playSkeletonAniHelp();
        }
    } else if (animation == "aniPain" || animation == "aniPainhelp") {
        if (inReach) {
            ckeckModelGameEvent(m);
        } else if (animation != "aniPainhelp") {
            m->playSkeletonSound("pain_help");
            m->playSkeletonAniPainHelp();
        }
    }
}

// Unlike a tap on the townsperson, a tap on its bubble is accepted without a distance check.
void P000::onEventBubbleClick(ModelSprite* townsperson) {
    GameManager* progress = GameManager::getInstance();
    if (!townsperson || progress->getIsCall() != 0 || progress->getIsSleep() != 0) return;
    GameEvent* event = progress->getGameEvent(static_cast<MapCharacter*>(townsperson));
    if (!event || event->getIsPrepare()) return;
    // Cleared so that checkGameEvent may let this townsperson call again if its event is still
    // open later.
    townsperson->setNearZelly(false);
    prepareGame(event->getGameNumber());
}

void P000::ckeckModelGameEvent(ModelSprite* townsperson) {
    if (!townsperson) return;
    GameManager* progress = GameManager::getInstance();
    GameEvent* event = progress->getGameEvent(static_cast<MapCharacter*>(townsperson));
    if (!event) return;
    // The bubble goes even when a call, sleep or a running preparation then keeps the dialog shut.
    // A townsperson without an event, such as one on patrol, has already returned above.
    hideEventBubble(townsperson);
    if (progress->getIsCall() != 0) return;
    if (progress->getIsSleep() == 0 && !event->getIsPrepare()) {
        townsperson->setNearZelly(false);
        prepareGame(event->getGameNumber());
    }
}

// --- the delivery tip -----------------------------------------------------------------------------------------

bool P000::onEventTipTouchAble(eng::Node*, YKTouchEvent*) {
    GameManager* progress = GameManager::getInstance();
    // Refuses the touch in the same states in which onModelClick ignores a tap.
    if (progress->getThemeMode() || progress->getIsSleep() != 0 || progress->getIsCall() != 0) return false;
    if (!_eventTips) return false;
    _eventTips->runAction(eng::Sequence::create(eng::ScaleTo::create(0.15f, 1.1f), eng::ScaleTo::create(0.15f, 1.0f)));
    // With tag 0 the head shows for as long as the tip is held: it fades in here and
    // onEventTipTouchEnded fades it out. With any other tag, lifting the finger tries to throw the
    // bag instead.
    if (_eventTips->getTag() == 0)
        if (auto* head = dynamic_cast<YKBase*>(_eventTips->getChildByName("tipsHead")))
            head->runActionFadeIn(0.1f, 0, true, 0, true);
    return true;
}

bool P000::onEventTipWillMoveTo(eng::Node* node, YKTouchEvent* event) {
    auto* area = dynamic_cast<YKBase*>(node);
    if (_eventTips && area && event && event->touch && _eventTips->getParent()) {
        // The bounding box is given in the parent's space, so the touch is converted to that space
        // too. Sliding off the tip ends the touch early.
        const eng::Vec2 point = _eventTips->getParent()->convertTouchToNodeSpace(event->touch);
        if (!_eventTips->getBoundingBox().containsPoint(point)) area->endThisTouch(event->touch);
    }
    return false;  // the tip never moves
}

void P000::onEventTipTouchEnded(eng::Node*, YKTouchEvent*) {
    if (!_eventTips) return;
    if (_eventTips->getTag() != 0) {
        SceneEvent* delivery = GameManager::getInstance()->getSceneEvent(static_cast<int>(_eventTips->getUserTag()), 0);
        MapCharacter* receiver = delivery ? delivery->getReceiverModel() : nullptr;
        // The throw needs a delivery whose state is set and Zelly within reach of the receiver;
        // otherwise lifting the finger does nothing.
        if (delivery && delivery->getState() && receiver &&
            isZellyNearPoint(receiver->characterNode()->getPosition(), false)) {
            throwBag(delivery);
            _isGoingToSceneEvent = false;
        }
        return;
    }
    if (auto* head = dynamic_cast<YKBase*>(_eventTips->getChildByName("tipsHead")))
        head->runActionFadeOut(0.1f, 0, false, 0, true);
}

// --- thought bubbles ------------------------------------------------------------------------------------------

void P000::showEventBubble(ModelSprite* townsperson) {
    if (ThoughtBubble* bubble = townsperson ? townsperson->getThoughtBubble() : nullptr) bubble->show();
}

void P000::hideEventBubble(ModelSprite* townsperson) {
    if (ThoughtBubble* bubble = townsperson ? townsperson->getThoughtBubble() : nullptr) bubble->hide();
}

// zellyMove calls this on each frame of a walk, as the bubble does not follow her by itself.
void P000::placeZellyBubble() { placeBubbleOf(zelly()); }
