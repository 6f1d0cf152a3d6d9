// The town map's scene events: the delivery (its tip in the corner, the bag
// thrown from the sender to Zelly and from Zelly to the receiver, the heart),
// the ships at the wharf (the horn, a new ship every 60 s, Zelly's walks past
// starting a waiting one) and the train (Zelly passing an open layer and then
// the trigger starts it). The runs themselves belong to the crossings (Phy).
#include <cstdio>

#include "core/Common.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Ref.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "map/Phy.h"
#include "nodes/YKActions.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "world/ModelSprite.h"

namespace {

// The two delivery ids double as picture numbers: id 1 loads "evnet01.png" for the tip and
// "throw_01.png" for the bag, so a new delivery id needs pictures of its own and a place in
// isDelivery.
constexpr int kDeliveryA = 1;
constexpr int kDeliveryB = 2;
const char* const kTipsNode = "eventTips";
const char* const kTipsHeadNode = "tipsHead";
const char* const kTipsLayerNode = "tipsLayer";
const char* const kThrowNode = "eventThrow";
const char* const kGreen = "green";
const eng::Vec2 kTipsPosition(60, 0);
const float kTurnedAway = -180;

// A null event counts as no delivery, so sendComplete, ReceiveComplete and throwBag need no null
// test of their own before reading the event.
bool isDelivery(const SceneEvent* event) {
    return event && (event->getEventId() == kDeliveryA || event->getEventId() == kDeliveryB);
}

// Pads to two digits, 7 giving "07"; 16 characters are enough for the longest int with its sign.
std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The format must hold exactly one int conversion, since n is the single argument. A result longer
// than 95 characters is cut short.
std::string numbered(const char* format, int n) {
    char text[96];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// A missing character gives (0, 0), which looks like a real place on the map, so callers test the
// character before they trust the distance.
eng::Vec2 positionOf(MapCharacter* character) {
    return character ? character->characterNode()->getPosition() : eng::Vec2(0, 0);
}

// The tips mark over a townsperson.
void showMark(MapCharacter* character, int kind, bool show, bool numberedVariant) {
    ModelSprite* model = P000::asModel(character);
    YKSprite* tips = model ? model->getTips() : nullptr;
    if (!tips) return;
    // The user tag takes the kind when the mark is shown; hiding leaves the old kind in it.
    if (show) tips->setUserTag(static_cast<float>(kind));
    tips->setVisible(show);
    // With numberedVariant the picture gets the kind as suffix, "_01" for kind 1. Without it,
    // showing leaves the picture as it is, and hiding takes the suffix off, so a receiver's
    // numbered mark is plain again after the hand-over.
    if (numberedVariant)
        tips->loadSpriteTextureAddSuffix("_", twoDigits(kind).c_str(), false);
    else if (!show)
        tips->loadSpriteTextureRemoveSuffix("_", false);
}

} // namespace

// --- set-up ------------------------------------------------------------------------------------------

static YKSprite* tipsHeadOf(YKSprite* tips) {
    // The cast gives null for a null child as well as for a child of another type, so callers test
    // one pointer for all three cases: no tip, no head, wrong node.
    return tips ? dynamic_cast<YKSprite*>(tips->getChildByName(kTipsHeadNode)) : nullptr;
}

static YKLayer* tipsLayerOf(YKSprite* tips) {
    return tips ? dynamic_cast<YKLayer*>(tips->getChildByName(kTipsLayerNode)) : nullptr;
}

// Has to run before initSceneEvent, which uses the tip and the bag found here to show the current
// delivery. Both flags are cleared even when there is no layout, so a walk or a throw from an
// earlier visit cannot block a new one.
void P000::initSceneEventTips(YKLayer* container) {
    _isGoingToSceneEvent = false;
    _isThrowingBag = false;
    YKLayerJson1x* layout = getSceneJson();
    if (!layout) return;
    _eventTips = layout->getSubSprite(kTipsNode);
    // Without a container the tip keeps its parent and place in the layout, but still gets its
    // touch handlers below.
    if (_eventTips && container) {
        layerChange(_eventTips, container);
        _eventTips->setPosition(kTipsPosition);
        // The tip's tag remembers what it shows: 0 while Zelly is away from the delivery's target,
        // 1 while she is near and the picture is green. checkSceneEvent compares it with her real
        // distance to find the moment of change.
        _eventTips->setTag(0);
    }
    if (YKLayer* area = tipsLayerOf(_eventTips)) {
        area->setClickAble(true);
        area->noClickMoveEffect();
        // The handlers capture this, so the tip's touch layer must not deliver touches after the
        // map is gone.
        area->setOnTouchAble([this](eng::Node* n, YKTouchEvent* e) { return onEventTipTouchAble(n, e); });
        area->setOnWillMoveTo([this](eng::Node* n, YKTouchEvent* e) { return onEventTipWillMoveTo(n, e); });
        area->setOnTouchEnded([this](eng::Node* n, YKTouchEvent* e) { onEventTipTouchEnded(n, e); });
    }
    _eventThrow = layout->getSubSprite(kThrowNode);
    if (_eventThrow) {
        _eventThrow->setLocalZOrder(kThrownBagZOrder);
        _eventThrow->setVisible(false);
    }
}

static void setTipTouchable(YKSprite* tips, bool on) {
    if (tips) tips->setEnabled(on, true);
}

// Rebuilds the scene from the progress's event list: train and ships are hidden first, then each
// event in the list shows its own piece again. What has no event therefore stays hidden.
void P000::initSceneEvent() {
    YKLayerJson1x* layout = getSceneJson();
    if (!layout) return;
    if (eng::Node* train = layout->getSubNode("trainLayer")) train->setVisible(false);
    YKSkeletonAnimation* ships[2] = {layout->getSubSkeleton("ship1"), layout->getSubSkeleton("ship2")};
    for (YKSkeletonAnimation* ship : ships) {
        if (!ship) continue;
        // The berth is kept here because checkAddShipEvent puts each new ship back at this saved
        // position.
        ship->saveCurrentPosition();
        ship->setVisible(false);
    }
    GameManager* progress = GameManager::getInstance();
    bool delivery = false;
    for (SceneEvent* event : progress->getSceneEventList()) {
        const int kind = event->getEventId();
        if (kind == Phy::kShipEvent) {
            const int place = event->getPlace();
            // Places run from 1 and the array from 0, so place 2 uses ships[1]; the range test
            // keeps any other place from reading outside the array.
            if ((place == 1 || place == 2) && ships[place - 1]) ships[place - 1]->setVisible(true);
        } else if (kind == Phy::kTrainEvent) {
            if (eng::Node* train = layout->getSubNode("trainLayer")) train->setVisible(true);
        } else if (isDelivery(event) && _eventTips) {
            delivery = true;
            _eventTips->loadSpriteTexture(numbered("game/p000_map/icon/evnet%02d.png", kind).c_str(), false, true);
            if (_eventThrow)
                _eventThrow->loadSpriteTexture(numbered("game/general/throw_%02d.png", kind).c_str(), false, true);
            if (YKSprite* head = tipsHeadOf(_eventTips)) {
                // A delivery without a receiver falls back to portrait number 1.
                const int receiverNo = event->getReceiverModel() ? event->getReceiverModel()->getModelNo() : 1;
                head->loadSpriteTexture(numbered("game/general/portrait/portait_%02d.png", receiverNo).c_str(), false,
                                        true);
            }
            // The tip finds its delivery by its user tag, after an entry as after a pick-up.
            _eventTips->setUserTag(static_cast<float>(kind));
            // The event's state tells where the bag is: false while it waits with the sender, true
            // once Zelly carries it. Her target is the receiver in the second case and the sender
            // in the first.
            MapCharacter* target = event->getState() ? event->getReceiverModel() : event->getSenderModel();
            if (event->getState()) {
                showMark(event->getReceiverModel(), kind, true, true);
                showMark(event->getSenderModel(), kind, false, false);
                _eventTips->setRotation(0);
                setTipTouchable(_eventTips, true);
            } else {
                showMark(event->getSenderModel(), kind, true, false);
                showMark(event->getReceiverModel(), kind, false, false);
            }
            // When Zelly already stands by the target on entry, the tip starts green with tag 1,
            // so checkSceneEvent does not play the turn for an approach that never happened.
            if (target && isZellyNearPoint(positionOf(target), false)) {
                _eventTips->setTag(1);
                _eventTips->loadSpriteTextureAddSuffix("_", kGreen, false);
                if (event->getState()) setTipTouchable(_eventTips, false);
            }
        }
    }
    // With no delivery under way the tip is turned away, as after a hand-over.
    if (!delivery && _eventTips) _eventTips->setRotation(kTurnedAway);
    // The ship timer starts from zero at each set-up, so time spent towards the next ship on an
    // earlier visit is not carried over.
    _shipHorn[0] = _shipHorn[1] = false;
    _shipTimer = 0;
    _trainArmed = false;
    // The counts of Zelly's walks past each wharf start anew.
    for (int place = 1; place <= 2; ++place)
        for (int layer = 1; layer <= 2; ++layer)
            if (YKLayer* area = layout->getSubLayer(numbered("shipConLayer_%d", place * 10 + layer).c_str())) {
                // The four areas are shipConLayer_11, 12, 21 and 22: wharf first, then layer. The
                // tag says whether Zelly is inside, the user tag counts her entries.
                area->setTag(0);
                area->setUserTag(0);
            }
}

// --- the delivery, each frame --------------------------------------------------------------------------

static SceneEvent* firstDelivery() {
    // List order decides which delivery is served when there are two. The list is searched anew at
    // each call because ReceiveComplete removes events from it.
    for (SceneEvent* event : GameManager::getInstance()->getSceneEventList())
        if (isDelivery(event)) return event;
    return nullptr;
}

// The tip turns its back, changes its picture and turns to the front again.
static void flipTip(YKSprite* tips, bool green, float seconds) {
    if (!tips) return;
    eng::FiniteTimeAction* change =
        green ? static_cast<eng::FiniteTimeAction*>(eng::CallFunc::create([tips] { tips->loadSpriteTextureAddSuffix("_", kGreen, false); }))
              : static_cast<eng::FiniteTimeAction*>(eng::CallFunc::create([tips] { tips->loadSpriteTextureRemoveSuffix("_", false); }));
    // Touches are off for both turns, twice the given seconds together, and the picture changes
    // halfway, at -180 degrees. The callback may hold the bare tip pointer because the action runs
    // on the tip itself.
    tips->runAction(eng::Sequence::create(YKActionSetEnabled::create(false, true),
                                          eng::EaseBackOut::create(eng::RotateTo::create(seconds, kTurnedAway)), change,
                                          eng::EaseBackOut::create(eng::RotateTo::create(seconds, 0)),
                                          YKActionSetEnabled::create(true, true)));
}

// Works in two steps: first the tip and the townsperson's wait mode follow Zelly's distance, then,
// if she was sent to the delivery, her walk ends in a throw or at the walk marker.
void P000::checkSceneEvent() {
    SceneEvent* delivery = firstDelivery();
    if (delivery && _eventTips) {
        if (delivery->getState()) {
            ModelSprite* receiver = asModel(delivery->getReceiverModel());
            const bool near = receiver && isZellyNearPoint(receiver->getPosition(), false);
            // Testing the tag along with the distance makes the turn start once per approach. If
            // she stays near for 100 frames, the first one flips the tip and sets the tag to 1,
            // and the other 99 do nothing here.
            if (near && _eventTips->getTag() == 0) {
                if (YKSprite* head = tipsHeadOf(_eventTips)) head->setOpacity(0);
                receiver->inWaitMode();
                _eventTips->setTag(1);
                flipTip(_eventTips, true, kTipTurnSeconds);
            } else if (!near && _eventTips->getTag() == 1) {
                if (receiver) receiver->outWaitMode();
                _eventTips->setTag(0);
                flipTip(_eventTips, false, kTipTurnSeconds);
            }
        } else if (ModelSprite* sender = asModel(delivery->getSenderModel())) {
            // The sender has no tag to mark the change, so one of these two calls is made on every
            // frame; both must bear being repeated.
            if (isZellyNearPoint(sender->getPosition(), false))
                sender->inWaitMode();
            else
                sender->outWaitMode();
        }
    }
    if (!_isGoingToSceneEvent) return;
    delivery = firstDelivery();
    if (!delivery) {
        // Nothing left to go to: the way to Zelly's next delivery stays open.
        _isGoingToSceneEvent = false;
        return;
    }
    MapCharacter* target = delivery->getState() ? delivery->getReceiverModel() : delivery->getSenderModel();
    ModelSprite* z = zelly();
    // Nearness to the target is tested before the walk marker, so if she reaches both in one frame
    // the bag is thrown rather than the walk simply ended.
    if (target && isZellyNearPoint(positionOf(target), false)) {
        throwBag(delivery);
        _isGoingToSceneEvent = false;
        _isWalking = false;
    } else if (z && _walkMarker && isZellyNearPoint(_walkMarker->getPosition(), true)) {
        // She has arrived at the marker without coming near the target, so the walk is ended by
        // hand: action stopped, idle pose, tips back and both flags cleared.
        z->stopActionByTag(kModelWalkActionTag);
        z->playSkeletonAniIdle();
        startZellyTips(false);
        _isGoingToSceneEvent = false;
        _isWalking = false;
    }
}

// --- throwing the bag ------------------------------------------------------------------------------------

void P000::throwBag(SceneEvent* event) {
    // One bag node serves all throws, so a second throw is refused while one is in the air. The
    // flag is raised after all the early returns, so a refused throw never leaves it set.
    if (_isThrowingBag || !isDelivery(event)) return;
    ModelSprite* z = zelly();
    ModelSprite* sender = asModel(event->getSenderModel());
    ModelSprite* receiver = asModel(event->getReceiverModel());
    // The direction is read once and kept for the landing, because sendComplete changes the
    // event's state. Not carried means sender to Zelly, carried means Zelly to receiver.
    const bool carried = event->getState();
    ModelSprite* other = carried ? receiver : sender;
    if (!z || !other || !_eventThrow) return;
    _isThrowingBag = true;
    z->stopActionByTag(kModelWalkActionTag);
    stopZellyTips();
    z->playSkeletonAniIdle();
    _eventThrow->loadSpriteTexture(numbered("game/general/throw_%02d.png", event->getEventId()).c_str(), false, true);
    other->playSkeletonAniHello(true);
    const eng::Vec2 lift(0, kBagLift);
    const eng::Vec2 from = (carried ? z->getPosition() : other->getPosition()) + lift;
    const eng::Vec2 to = (carried ? other->getPosition() : z->getPosition()) + lift;
    // The delivery and its townsperson are held until the bag lands.
    eng::RefPtr<SceneEvent> held(event);
    // ReceiveComplete takes the event off the progress's list while the landing code is still
    // running, so the callback owns its own references instead of leaning on the list.
    eng::RefPtr<eng::Node> heldOther(other);
    auto land = [this, held, heldOther, carried] {
        ModelSprite* party = static_cast<ModelSprite*>(heldOther.get());
        if (carried) {
            ReceiveComplete(held.get());
            party->playSkeletonSound("thank");
            playParticle(party, "particles/correct03.plist", eng::Vec2(0, 0));
        } else {
            sendComplete(held.get());
            party->playSkeletonSound("thank");
        }
        // The flag falls at the landing, so anything that stops the bag's action in flight must
        // clear it too, or throwBag goes on refusing until the next set-up.
        _isThrowingBag = false;
        party->outWaitMode();
        party->playSkeletonAniHello(false);
        startZellyTips(false);
    };
    _eventThrow->stopAllActions();
    // The bag is moved to its start while still hidden and shown after the wait, so it is not seen
    // jumping from the last landing place. The landing step runs last, once the bag is hidden
    // again.
    _eventThrow->runAction(eng::Sequence::create(eng::Place::create(from), eng::DelayTime::create(kBagWaitSeconds),
                                                 eng::Show::create(), eng::MoveTo::create(kBagFlightSeconds, to),
                                                 eng::Hide::create(), eng::CallFunc::create(land)));
}

// The pick-up: the mark passes from sender to receiver, and the tip turns to the front with tag 0
// and its plain picture, ready for checkSceneEvent to measure the way to the receiver.
void P000::sendComplete(SceneEvent* event) {
    if (!isDelivery(event)) return;
    const int kind = event->getEventId();
    if (_eventTips) {
        _eventTips->setTag(0);
        _eventTips->loadSpriteTextureRemoveSuffix("_", false);
        _eventTips->setUserTag(static_cast<float>(kind));
        _eventTips->runAction(eng::Sequence::create(YKActionSetEnabled::create(false, true),
                                                    eng::EaseBackOut::create(eng::RotateTo::create(kTipTurnSeconds, 0)),
                                                    YKActionSetEnabled::create(true, true)));
    }
    showMark(event->getSenderModel(), kind, false, false);
    showMark(event->getReceiverModel(), kind, true, true);
    // From here on checkSceneEvent and throwBag take the receiver as the target instead of the
    // sender.
    event->setState(true);
    if (YKSprite* head = tipsHeadOf(_eventTips)) {
        head->setOpacity(0);
        // The receiver's portrait comes up after 0.5 s, stays for 3 s between two fades of 0.2 s,
        // and is gone 3.9 s after the pick-up.
        head->runAction(eng::Sequence::create(eng::DelayTime::create(0.5f), eng::FadeIn::create(0.2f),
                                              eng::DelayTime::create(3), eng::FadeOut::create(0.2f)));
    }
}

// The hand-over: the tip turns away, the heart is given, and the event is recorded as complete
// before it leaves the list. The kind is copied first, so nothing reads the event after its
// removal.
void P000::ReceiveComplete(SceneEvent* event) {
    if (!isDelivery(event)) return;
    const int kind = event->getEventId();
    if (_eventTips) {
        _eventTips->setTag(0);
        _eventTips->loadSpriteTextureRemoveSuffix("_", false);
        _eventTips->runAction(eng::Sequence::create(
            YKActionSetEnabled::create(false, true), eng::EaseBackOut::create(eng::RotateTo::create(kTipTurnSeconds, kTurnedAway)),
            YKActionSetEnabled::create(true, true)));
    }
    showMark(event->getReceiverModel(), kind, false, false);
    ModelSprite* z = zelly();
    showSceneCompleteHeart(kind, z ? z->getPosition() : eng::Vec2(0, 0));
    GameManager* progress = GameManager::getInstance();
    // Completion is counted from 0, so delivery 1 is entry 0 and delivery 2 is entry 1, while the
    // removal below takes the id itself.
    progress->updateSceneEventComplete(kind - 1);
    progress->earseSceneEvent(kind, 0);
    if (z) {
        playSmallStepFinishAni2(z);
        z->playSkeletonAniHappy();
    }
    showMapAchievement();
}

// --- ships and the train, each frame -------------------------------------------------------------------

// A node's bounding box in the map layout's space.
static eng::Rect rectInLayout(eng::Node* node, eng::Node* layout) {
    // Two opposite corners go through world space into the layout's. In a mirrored node they can
    // arrive swapped, so the smaller value is the origin and the difference is made positive: x of
    // 300 and 100 gives origin 100 and width 200.
    const eng::Size size = node->getContentSize();
    const eng::Vec2 a = layout->convertToNodeSpace(node->convertToWorldSpace(eng::Vec2(0, 0)));
    const eng::Vec2 b = layout->convertToNodeSpace(node->convertToWorldSpace(eng::Vec2(size.width, size.height)));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// A layer absent from the layout counts as not containing the point, so its trigger simply never
// fires.
static bool isPointInLayer(YKLayerJson1x* layout, const char* name, const eng::Vec2& point) {
    eng::Node* layer = layout->getSubNode(name);
    return layer && rectInLayout(layer, layout).containsPoint(point);
}

// Three steps share the waiting array: the horn, the timer for new ships, and the counting of
// Zelly's walks. A ship made in the second step is marked there, so the third already counts for
// it in the same frame.
void P000::checkAddShipEvent(float dt) {
    YKLayerJson1x* layout = getSceneJson();
    ModelSprite* z = zelly();
    if (!layout || !z) return;
    const eng::Vec2 p = z->getPosition();
    GameManager* progress = GameManager::getInstance();
    bool waiting[2];
    for (int place = 1; place <= 2; ++place) {
        waiting[place - 1] = progress->isHaveSceneEvent(Phy::kShipEvent, place);
        YKSkeletonAnimation* ship = layout->getSubSkeleton(place == 1 ? "ship1" : "ship2");
        // A reference, so what is set here lasts to the next frame. It keeps the horn to one sound
        // per approach: it stays true while she is within range and falls when she leaves or the
        // ship is gone.
        bool& horn = _shipHorn[place - 1];
        if (!waiting[place - 1] || !ship || !ship->getParent()) {
            horn = false;
            continue;
        }
        const eng::Vec2 at = layout->convertToNodeSpace(ship->getParent()->convertToWorldSpace(ship->getPosition()));
        if (at.distanceSquared(p) <= kShipHornSquared) {
            if (!horn) {
                Common::sound().play("P000:sfx_02");
                horn = true;
            }
        } else {
            horn = false;
        }
    }
    // The timer runs while at least one wharf is empty and stands still when ships wait at both.
    if (!waiting[0] || !waiting[1]) {
        _shipTimer += dt;
        if (_shipTimer >= kShipSeconds) {
            // Reset before the result is known, so when no ship comes of it the next try is a full
            // interval away.
            _shipTimer = 0;
            const int place = progress->createShipEvent();
            if (place == 1 || place == 2) {
                waiting[place - 1] = true;
                if (YKSkeletonAnimation* ship = layout->getSubSkeleton(place == 1 ? "ship1" : "ship2")) {
                    // The ship goes back to its saved berth and any action left on it is stopped
                    // before the fade-in, so an old movement cannot carry the new ship off.
                    ship->setPosition(ship->getSavedPosition());
                    ship->stopAllActions();
                    ship->setOpacity(0);
                    ship->setVisible(true);
                    ship->runAction(eng::FadeIn::create(0.3f));
                }
            }
        }
    }
    for (int place = 1; place <= 2; ++place) {
        YKLayer* areas[2] = {layout->getSubLayer(numbered("shipConLayer_%d", place * 10 + 1).c_str()),
                             layout->getSubLayer(numbered("shipConLayer_%d", place * 10 + 2).c_str())};
        int count = 0;
        for (YKLayer* area : areas) {
            if (!area) continue;
            // Walks do not count while no ship waits; clearing both tags makes the next ship start
            // from zero.
            if (!waiting[place - 1]) {
                area->setTag(0);
                area->setUserTag(0);
                continue;
            }
            const bool inside = rectInLayout(area, layout).containsPoint(p);
            // Counts crossings of the edge, not frames: 30 frames inside make one entry, and
            // leaving and coming back makes the second.
            if (inside && area->getTag() == 0) {
                area->setTag(1);
                area->setUserTag(area->getUserTag() + 1);
            } else if (!inside && area->getTag() == 1) {
                area->setTag(0);
            }
            count += static_cast<int>(area->getUserTag());
        }
        // The entries of both areas are added up, and the ship starts when the sum is above
        // kShipStartEntries, not when it equals it.
        if (!waiting[place - 1] || count <= kShipStartEntries) continue;
        // The ships' crossings follow the first two numbers: wharf 1 uses crossing 3 and wharf 2
        // crossing 4.
        Phy* bridge = getPhy(place + 2);
        // The counts are cleared only when the run really starts. If it is refused they stay, and
        // the start is tried again on the next frame.
        if (bridge && bridge->runShipAni())
            for (YKLayer* area : areas)
                if (area) area->setUserTag(0);
    }
}

void P000::checkAddTrainEvent() {
    YKLayerJson1x* layout = getSceneJson();
    ModelSprite* z = zelly();
    if (!layout || !z) return;
    const eng::Vec2 p = z->getPosition();
    // The frame that arms the train returns at once, so the trigger is tested on the next call at
    // the earliest, even where the layers overlap.
    if (!_trainArmed) {
        if (isPointInLayer(layout, "trainOpenLayer_1", p) || isPointInLayer(layout, "trainOpenLayer_2", p))
            _trainArmed = true;
        return;
    }
    if (!isPointInLayer(layout, "trainTriggerLayer", p)) return;
    GameManager* progress = GameManager::getInstance();
    // An event already in the list is used again, so a train waiting since entry or since a
    // refused run is not added twice.
    if (!progress->isHaveSceneEvent(Phy::kTrainEvent, 0)) progress->createTrainEvent();
    Phy* crossing = getPhy(1);
    // A refused run leaves the train armed, so it is tried again on each frame while she stays in
    // the trigger layer.
    if (!crossing || !crossing->runTrainAni()) return;
    if (eng::Node* train = layout->getSubNode("trainLayer")) train->setVisible(true);
    // Once the train runs, Zelly has to pass an open layer again before the trigger can start
    // another.
    _trainArmed = false;
    Common::sound().play("Zelly:train");
    Common::sound().play("P000:sfx_03");
}
