/*
 * Shows the town's minimap as a modal dialog, with marks for Zelly, the two deliveries and each of
 * the day's events. Creation reads the layout, wraps it in the dialog and places the marks; show
 * then slides it in and starts a timer that keeps the moving marks up to date. The _updating flag
 * is set once the slide-in is over and cleared when hiding begins, and taps are ignored while it
 * is off. Hiding slides the map out, tells the hide callback whether the player chose to skip, and
 * then closes the dialog.
 */
#include "map/P004.h"

#include "core/Common.h"
#include "core/GameManager.h"
#include "core/SpriteAnimation.h"
#include "core/WorldSeam.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"

namespace {
const char* const kTipsKey = "updateTips";
constexpr float kDesignWidth = 1363;
constexpr unsigned int kTipsRepeats = 1000;
constexpr float kTipsDelay = 1.0f;

// The map position of a character; false for none.
bool positionOf(MapCharacter* character, eng::Vec2& position) {
    // On false the position is left untouched, and the callers then leave their mark where it was.
    eng::Node* node = character ? character->characterNode() : nullptr;
    if (!node) return false;
    position = node->getPosition();
    return true;
}
} // namespace

P004* P004::create(eng::Node* scene) {
    return eng::createInitialisedBy<P004>([scene](P004* minimap) { return minimap->init(scene); });
}

P004::P004() = default;
P004::~P004() = default;

bool P004::init(eng::Node* scene) {
    if (!mapdialog::readDialogLayout(this, kLayout, scene, true)) return false;
    _scene = scene;
    mapdialog::placeAtWindowCentre(this);
    saveCurrentPosition();

    if (YKSprite* town = getSubSprite("mini_bg")) {
        town->noClickMoveEffect();
        town->setOnClick([this](eng::Node* n, YKTouchEvent* e) { onMiniBgClick(n, e); });
        (void)_townPicture.copyFrom(town);  // without it every tap on the town closes the minimap
    }
    if (YKBase* bg = getSubBase("bg")) bg->setOnClick([this](eng::Node* n, YKTouchEvent* e) { onBgClick(n, e); });

    // The dialog's own callback shares onBgClick, which may be given null arguments because it
    // looks at neither.
    _dialog = mapdialog::wrapInModalDialog(this, scene, mapdialog::kDialogZOrder, [this] { onBgClick(nullptr, nullptr); });
    if (!_dialog) return false;
    initTips();
    return true;
}

void P004::onEnter() { YKLayerJson1x::onEnter(); }
void P004::onEnterTransitionDidFinish() { YKLayerJson1x::onEnterTransitionDidFinish(); }

void P004::initTips() {
    _zellyMark = getSubSprite("zelly");
    _mailMark = getSubSprite("mail");
    _bagMark = getSubSprite("bag");
    // Places the marks once right away, since the timer does not start until the map has slid in.
    updateTips(0);

    GameManager* progress = GameManager::getInstance();
    if (YKSprite* eventMark = getSubSprite("events")) {
        eng::Node* parent = eventMark->getParent();
        for (GameEvent* event : progress->getGameEventList()) {
            if (!event || !parent) continue;
            auto* copy = dynamic_cast<YKSprite*>(eventMark->clone(false, true));
            if (!copy) continue;
            // Event marks are set once from the event's point and are not refreshed by updateTips,
            // unlike the marks for Zelly and the deliveries.
            copy->setPosition(toMinimap(event->getEventPoint()));
            parent->addChild(copy, eventMark->getLocalZOrder());
            _eventMarks.push_back(copy);
        }
    }
    // Hidden at once, so that the fade-in after the slide has something to reveal.
    if (YKBase* legend = getSubBase("icon")) legend->runActionFadeOut(0, 0, false, 1, true);

    const bool eventsLeft = !progress->getGameEventList().empty();
    // On the first day the skip button is taken away while events are left; on other days, or once
    // the list is empty, it stays and gets its handler.
    if (progress->getIsFirstDay() && eventsLeft) {
        removeSubNode("skip", true);
    } else if (YKSprite* skip = getSubSprite("skip")) {
        skip->setOnClick([this](eng::Node* n, YKTouchEvent* e) { onSkipClick(n, e); });
    }
}

void P004::setZellyTipsPosition() {
    eng::Vec2 position;
    if (_zellyMark && positionOf(GameManager::getInstance()->getModelZelly(), position))
        _zellyMark->setPosition(toMinimap(position));
}

void P004::setDeliveryTipsPosition(int kind, YKSprite* mark) {
    SceneEvent* delivery = GameManager::getInstance()->getSceneEvent(kind, 0);
    if (!mark || !delivery) return;
    eng::Vec2 position;
    // The mark stands at whoever Zelly has to visit next: the sender until the state is set, then
    // the receiver. Without such a delivery it keeps its place.
    MapCharacter* holder = delivery->getState() ? delivery->getReceiverModel() : delivery->getSenderModel();
    if (positionOf(holder, position)) mark->setPosition(toMinimap(position));
}

void P004::setMailTipsPosition() { setDeliveryTipsPosition(1, _mailMark); }
void P004::setBagTipsPosition() { setDeliveryTipsPosition(2, _bagMark); }

void P004::updateTips(float) {
    setZellyTipsPosition();
    setMailTipsPosition();
    setBagTipsPosition();
}

void P004::show() {
    if (!_dialog) return;
    Common::sound().play("Common:popup");
    _dialog->show(QMModalDialogAnimationAtOnce);

    // The map starts one design width to the right, overshoots by 100 and comes back: from a rest
    // of x = 681 it starts at 2044, slides to 581 and settles at 681.
    const eng::Vec2 rest = getPosition();
    auto startUpdating = eng::CallFunc::create([this] {
        if (YKBase* legend = getSubBase("icon")) legend->runActionFadeIn(0.5f, 0, false, 1, false);
        // Taps count from here on, so the map cannot be closed while it is still sliding in.
        _updating = true;
        schedule([this](float dt) { updateTips(dt); }, kTipsInterval, kTipsRepeats - 1, kTipsDelay, kTipsKey);
    });
    auto nudgeSkip = eng::CallFunc::create([this] {
        // The skip button pulses just when no events are left to play.
        if (!GameManager::getInstance()->getGameEventList().empty()) return;
        if (YKSprite* skip = getSubSprite("skip")) SpriteAnimation::playAnimation(skip, QMAniTypeTipPulse, true, 0);
    });
    runAction(eng::Sequence::create(
        eng::Place::create(eng::Vec2(rest.x + kDesignWidth, rest.y)),
        eng::EaseQuadraticActionInOut::create(eng::MoveBy::create(0.7f, eng::Vec2(-kDesignWidth - 100, 0))),
        eng::EaseQuadraticActionIn::create(eng::MoveBy::create(0.2f, eng::Vec2(100, 0))), startUpdating,
        eng::DelayTime::create(0.5f), nudgeSkip));
    // Set at once; checkGameEvent holds back Zelly's idle chatter while it is on.
    GameManager::getInstance()->setHavePop(true);
}

void P004::hide(bool skip) {
    // Cleared first, so a second tap during the slide-out cannot start another hide, and
    // onMiniBgClick returns before it would read the picture freed below.
    _updating = false;
    Common::sound().play("Common:close");
    _townPicture.free();
    unschedule(kTipsKey);

    auto finish = eng::CallFunc::create([this, skip] {
        eng::RefPtr<P004> keep(this);  // the callback may open the next question on the scene
        // The callback runs before the dialog closes, and the reference held above keeps this
        // object valid until close has returned.
        if (_hideCallback) _hideCallback(skip);
        if (_dialog) _dialog->close(-1);
    });
    runAction(eng::Sequence::create(
        eng::EaseSineIn::create(eng::MoveBy::create(kSlideOutSeconds, eng::Vec2(-kDesignWidth, 0))), finish));
    // Cleared now and not in finish, so a popup opened by the hide callback can set the flag
    // without having it wiped afterwards.
    GameManager::getInstance()->setHavePop(false);
}

void P004::onMiniBgClick(eng::Node* sender, YKTouchEvent* event) {
    if (!_updating || !event || !event->touch) return;
    // A tap on an opaque pixel of the town keeps the map open; one on a transparent part of the
    // picture closes it, like a tap on the background.
    if (_townPicture.isOpaqueAt(sender ? sender : getSubNode("mini_bg"), event->touch)) return;  // on the town
    Common::sound().play("Common:button");
    hide(false);
}

void P004::onBgClick(eng::Node*, YKTouchEvent*) {
    if (!_updating) return;
    Common::sound().play("Common:button");
    hide(false);
}

void P004::onSkipClick(eng::Node*, YKTouchEvent*) {
    if (!_updating) return;
    Common::sound().play("Common:button");
    hide(true);
}
