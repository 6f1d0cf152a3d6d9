/*
 * Lets the player pick a building by sliding cards under a fixed mark, then confirms and reports
 * the purchase. The touch handlers do not pick cards during a drag: update() tests every frame
 * which card covers the mark, while the handlers move the strip, open the confirmation or close
 * the shop. _touchEnabled gates those handlers and BACK, and update() is unscheduled during the
 * automatic slides so that passing cards are not picked. init() has to succeed before show(), as
 * it finds the strip and makes the dialog. A purchase goes from showConfirmDialog() through
 * onYesClick() to hide(), whose last action reports it and closes the dialog.
 */
#include "map/P005.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "config/BuildTemplate.h"
#include "config/MessageTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/P006.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Label.h"
#include "engine/scene/Director.h"
#include "map/MapDialog.h"
#include "nodes/YKActions.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"
#include "platform/YKPlatform.h"

namespace {
const char* const kTag = "YKUtils";
constexpr float kCardGrowSeconds = 0.1f;
constexpr float kChosenScale = 1.1f;
// Strip speeds in points per second: bringing a card under the mark, the
// opening slide and the closing slide.
constexpr float kSnapSpeed = 1200;
constexpr float kOpenSpeed = 4000;
constexpr float kCloseSpeed = 3000;
// How far the opening slide runs past the rest position before it falls back.
constexpr float kOvershoot = 250;
// The action tag of a card growing or shrinking.
constexpr int kCardScaleTag = 5001;

// Any earlier scaling is stopped first, so a card has one target size at a time. The tag also lets
// update() see that a scaling is still running.
void scaleCard(eng::Node* card, float scale) {
    card->stopActionByTag(kCardScaleTag);
    eng::Action* grow = eng::ScaleTo::create(kCardGrowSeconds, scale);
    grow->setTag(kCardScaleTag);
    card->runAction(grow);
}

void plainBackground(eng::Node* card) {
    if (auto* back = card->getChildByName<YKSprite*>("bg")) back->loadSpriteTextureRemoveSuffix("_", false);
}

// The format has to take exactly one int; snprintf cuts the result to 63 characters.
std::string text(const char* format, int n) {
    char out[64];
    std::snprintf(out, sizeof out, format, n);
    return out;
}

// A key without a row gives an empty text, so callers need no null check.
std::string message(const char* key) {
    const MessageTemplate* row = MessageTemplate::getRow(key);
    return row ? row->Text : std::string();
}

float windowWidth() { return eng::Director::getInstance()->getWinSize().width; }
} // namespace

P005* P005::create(eng::Node* owner, int place) {
    return eng::createInitialisedBy<P005>([owner, place](P005* shop) { return shop->init(owner, place); });
}

P005::P005() = default;
P005::~P005() {
    // Balances the retain in showConfirmDialog().
    if (_popup) _popup->release();
}

int P005::priceOf(int buildingId) {
    // Rows are keyed by the id in decimal without padding: building 3 is row "3", while its card
    // is "item_03".
    const BuildTemplate* row = BuildTemplate::getRow(text("%d", buildingId));
    return row ? row->price : 0;
}

YKLayer* P005::getCard(int n) const {
    // Numbers start at 1. Callers also check the result, so a layout lacking a card is tolerated.
    if (n < 1 || n > kCards) return nullptr;
    return getSubLayer(text("item_%02d", n).c_str());
}

bool P005::init(eng::Node* owner, int place) {
    if (!mapdialog::readDialogLayout(this, kLayout, owner, true)) return false;
    _place = place;
    _owner = owner;
    _hearts = GameManager::getInstance()->getHeartCount();
    mapdialog::placeAtWindowCentre(this);

    _centreMark = getSubLayer("centerPoint");
    _strip = getSubScrollLayer("scrollView_build");
    if (!_strip || !_centreMark) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayout, "build shop without its strip or centre mark");
        return false;
    }
    // This is the rest position that show() slides to and hide() measures from, so it has to be
    // saved before anything moves the strip.
    _strip->saveCurrentPosition();
    _strip->noClickMoveEffect();
    _strip->setOnTouchAble([this](eng::Node* n, YKTouchEvent* e) { return onCloseTouchAble(n, e); });
    _strip->setOnWillMoveTo([this](eng::Node* n, YKTouchEvent* e) { return onCloseWillMoveTo(n, e); });
    _strip->setOnTouchEnded([this](eng::Node* n, YKTouchEvent* e) { onCloseTouchEnd(n, e); });
    // The strip stays disabled until the last step of the opening sequence in show() enables it.
    _strip->setEnabled(false, true);

    for (int n = 1; n <= kCards; ++n) {
        YKLayer* card = getCard(n);
        if (!card) continue;
        // Cards grow about their middle and are brought under the mark by it.
        mapdialog::anchorAtCentreInPlace(card);
        card->setOnTouchAble([this](eng::Node* c, YKTouchEvent* e) { return onSubItemTouchAble(c, e); });
        card->setOnWillMoveTo([this](eng::Node* c, YKTouchEvent* e) { return onSubItemWillMoveTo(c, e); });
        card->setOnTouchEnded([this](eng::Node* c, YKTouchEvent* e) { onSubItemTouchEnd(c, e); });
        card->noClickMoveEffect();
        // The tag doubles as the building id: showConfirmDialog(), onYesClick() and hide() read it
        // back, and onCloseTouchEnd() uses it to recognise the first and last cards.
        card->setTag(n);
        const int price = priceOf(n);
        if (auto* number = card->getChildByName<eng::Label*>("num")) {
            number->setString(text("%d", price));
            // A price equal to the hearts is still affordable, as in showConfirmDialog(): with 50
            // hearts, 50 keeps its digits and 51 turns red.
            if (price > _hearts) (void)number->setBMFontFilePath(kRedDigits);  // the old digits stay if it fails
        }
        if (eng::Node* lock = card->getChildByName("lock")) lock->setVisible(false);
    }
    _strip->setEnabled(false, true);
    _strip->setFirstPageLoaded(true);

    // BACK has no tapped node, hence the null sender. The flag makes it do nothing during the
    // opening slide and once closing has begun.
    _dialog = mapdialog::wrapInModalDialog(this, owner, mapdialog::kDialogZOrder, [this] {
        if (_touchEnabled) hide(nullptr, false);
    });
    if (!_dialog) return false;
    initHeartLayer();
    return true;
}

void P005::initHeartLayer() {
    // The counter is optional: without its layout _heartCopy stays null, which show() and hide()
    // check, and the shop still opens.
    _heartCopy = YKLayerJson1x::create(kHeartBarLayout);
    if (!_heartCopy) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kHeartBarLayout, "no heart counter in the build shop");
        return;
    }
    _heartCopy->setPosition(eng::Vec2(0, 0));
    YKLayer* tips = _heartCopy->getSubLayer("mapTips");
    if (tips) tips->setPositionX(tips->getPositionX() - eng::Director::getInstance()->getVisibleOrigin().x);
    for (const char* name : {"minimap", "achieveTip"})
        if (eng::Node* n = _heartCopy->getSubNode(name)) n->setVisible(false);
    if (YKPlatform::isAdsReallyVisible()) _heartCopy->setPositionY(_heartCopy->getPositionY() - 100);
    _heartCopy->saveCurrentPosition();
    // Starts the copy 150 points right of its place. show() and hide() move it by relative steps
    // of -150 and +150, so this shift and theirs have to stay equal.
    _heartCopy->setPositionX(_heartCopy->getPositionX() + kHeartCopyShift);
    addChild(_heartCopy, kHeartCopyZOrder);
    if (eng::Label* count = tips ? tips->getChildByName<eng::Label*>("num") : nullptr)
        count->setString(text("%d", GameManager::getInstance()->getHeartCount()));
    for (const char* name : {"sceneComplete", "gameComplete", "marlixbird", "musicButton"})
        if (eng::Node* n = _heartCopy->getSubNode(name)) n->setVisible(false);
}

// --- opening and closing ---------------------------------------------------------------------------

void P005::show() {
    if (!_dialog) return;
    _touchEnabled = false;
    Common::sound().play("Common:popup");
    _dialog->show(QMModalDialogAnimationAtOnce);

    const eng::Vec2 rest = _strip->getSavedPosition();
    // The slide begins at the far end of the strip, half a window further left, so the cards run
    // past before the first one settles.
    _strip->showLast(false, false);
    _strip->setPositionX(_strip->getPositionX() - windowWidth() / 2);
    // The time follows from the distance to the rest position: 2000 points take 0.5 s. The
    // overshoot is not counted in it.
    const float seconds = std::fabs(_strip->getPositionX() - rest.x) / kOpenSpeed;
    // The strip runs 250 points past its rest position and falls back in 0.25 s. Only then does
    // update() start, so no passing card is chosen; touches are accepted another 0.5 s later, when
    // the first pick has been made.
    _strip->runAction(eng::Sequence::create(
        eng::EaseQuadraticActionInOut::create(eng::MoveTo::create(seconds, rest + eng::Vec2(kOvershoot, 0))),
        eng::EaseQuadraticActionIn::create(eng::MoveBy::create(0.25f, eng::Vec2(-kOvershoot, 0))),
        eng::CallFunc::create([this] { scheduleUpdate(); }), eng::DelayTime::create(0.5f),
        eng::CallFunc::create([this] { _touchEnabled = true; }), YKActionSetEnabled::create(true, true)));
    // Waits as long as the strip's main slide, so the counter comes in while the strip falls back.
    if (_heartCopy)
        _heartCopy->runAction(eng::Sequence::create(
            eng::DelayTime::create(seconds),
            eng::EaseBackOut::create(eng::MoveBy::create(0.3f, eng::Vec2(-kHeartCopyShift, 0)))));
    GameManager::getInstance()->setHavePop(true);
}

void P005::hide(eng::Node* sender, bool bought) {
    // A second call would queue a second report and close, so only the first one counts.
    if (_hiding) return;
    _hiding = true;
    _touchEnabled = false;
    Common::sound().play("Common:close");
    unscheduleUpdate();
    if (_heartCopy) _heartCopy->runAction(eng::EaseBackOut::create(eng::MoveBy::create(0.3f, eng::Vec2(kHeartCopyShift, 0))));
    if (_chosen) scaleCard(_chosen, 1.0f);

    const eng::Vec2 target = _strip->getSavedPosition() + eng::Vec2(windowWidth() / 2, 0);
    // At 3000 points per second, 1500 points take 0.5 s, after the 0.2 s delay below.
    const float seconds = std::fabs(_strip->getPositionX() - target.x) / kCloseSpeed;
    // Plot and building are fixed now, before the slide, and passed by value to the report.
    // Without a chosen card a purchase is reported as none, with -1 for both.
    const int place = bought && _chosen ? _place : -1;
    const int building = bought && _chosen ? _chosen->getTag() : -1;
    // The sender (the popup's button, the strip) is held until it is reported.
    eng::RefPtr<eng::Node> from(sender);
    auto report = eng::CallFunc::create([this, from, place, building] {
        // The callback or the close may drop the last other reference to the shop; this one keeps
        // _dialog readable until the end.
        eng::RefPtr<P005> keep(this);
        if (_buyCallback) _buyCallback(from.get(), place, building);
        if (_dialog) _dialog->close(-1);
    });
    _strip->runAction(eng::Sequence::create(eng::DelayTime::create(0.2f),
                                            eng::EaseSineIn::create(eng::MoveTo::create(seconds, target)), report));
    GameManager::getInstance()->setHavePop(false);
}

// --- the card under the mark -----------------------------------------------------------------------

eng::Vec2 P005::markInStrip() const {
    // Converts through world space because the mark does not travel with the strip. The result
    // therefore changes with every scroll and has to be asked for afresh: an unscaled strip moved
    // 100 points left gives an x greater by 100.
    eng::Node* parent = _centreMark ? _centreMark->getParent() : nullptr;
    if (!parent || !_strip) return eng::Vec2(0, 0);
    return _strip->convertToNodeSpace(parent->convertToWorldSpace(mapdialog::anchorPointInParent(_centreMark)));
}

void P005::choose(YKLayer* card) {
    // The card chosen before is not reset here. Once it is no longer _chosen, the next update()
    // gives it back its plain background and size.
    _chosen = card;
    Common::sound().play("Common:sfx_05");
    if (auto* back = card->getChildByName<YKSprite*>("bg")) back->loadSpriteTextureAddSuffix("_", "select", false);
    scaleCard(card, kChosenScale);
}

void P005::update(float) {
    if (!_strip || !_centreMark) return;
    const eng::Vec2 mark = markInStrip();
    for (int n = 1; n <= kCards; ++n) {
        YKLayer* card = getCard(n);
        // Skipping the chosen card keeps its sound and growth from starting again every frame.
        if (!card || card == _chosen) continue;
        if (card->getBoundingBox().containsPoint(mark)) {
            choose(card);
        } else {
            // Back to plain; the chosen card stays chosen until another one covers the mark.
            plainBackground(card);
            // A running scaling is left to finish; restarting it each frame would keep it from
            // getting anywhere. A card that loses the mark while growing thus grows to the end
            // first and shrinks afterwards.
            if (card->getScale() != 1.0f && !card->getActionByTag(kCardScaleTag)) scaleCard(card, 1.0f);
        }
    }
}

void P005::scrollUnderMark(YKLayer* card, YKLayer* chosen) {
    // The card's position is its middle, thanks to the anchor set in init(). With the mark at 500
    // and the card at 800 the strip moves by -300, which takes 0.25 s.
    const float by = markInStrip().x - card->getPositionX();
    // The strip's own fling or rubber band would carry it elsewhere.
    _strip->stopActionByTag(YKScrollLayer::SCROLL_ACTION_TAG);
    // Cards that pass the mark on the way must not be chosen; the sequence schedules update()
    // again after the move.
    unscheduleUpdate();
    eng::Vector<eng::FiniteTimeAction*> steps;
    steps.pushBack(YKActionSetEnabled::create(false, true));
    steps.pushBack(eng::MoveBy::create(std::fabs(by) / kSnapSpeed, eng::Vec2(by, 0)));
    steps.pushBack(eng::CallFunc::create([this] { scheduleUpdate(); }));
    // update() normally picks the card during this 0.2 s wait. The check below covers the case
    // where it has not, without playing the sound twice.
    if (chosen) {
        steps.pushBack(eng::DelayTime::create(0.2f));
        steps.pushBack(eng::CallFunc::create([this, chosen] {
            if (_chosen != chosen) choose(chosen);
        }));
    }
    steps.pushBack(YKActionSetEnabled::create(true, true));
    _strip->runAction(eng::Sequence::create(steps));
}

// --- card touches --------------------------------------------------------------------------------------

bool P005::onSubItemTouchAble(eng::Node*, YKTouchEvent*) {
    if (!_touchEnabled) return false;
    // Every touch starts as a tap; onSubItemWillMoveTo() withdraws that once the finger has moved
    // far enough.
    _cardTap = true;
    return true;
}

bool P005::onSubItemWillMoveTo(eng::Node*, YKTouchEvent* event) {
    // The limit is a squared length: an offset of (3, 0) gives 9 and is still a tap, (3, 1) gives
    // 10 and ends it until the next touch.
    if (event && event->offsetInWorld.lengthSquared() >= kTapDragSquared) _cardTap = false;
    return false;
}

void P005::onSubItemTouchEnd(eng::Node* node, YKTouchEvent*) {
    auto* card = dynamic_cast<YKLayer*>(node);
    // _touchEnabled is tested again because closing may have begun between touch and release.
    if (!_cardTap || !card || !_touchEnabled) return;
    Common::sound().play("Common:button");
    if (card == _chosen)
        showConfirmDialog(card);
    else
        scrollUnderMark(card, card);
}

// --- strip touches -------------------------------------------------------------------------------------

bool P005::onCloseTouchAble(eng::Node*, YKTouchEvent* event) {
    if (!_touchEnabled) return false;
    // _stripTap says the finger stayed put, _backgroundTap that it also missed every card. A still
    // touch on a card leaves only _stripTap set, and a drag clears both.
    _backgroundTap = true;
    _stripTap = true;
    if (event && event->touch)
        for (int n = 1; n <= kCards; ++n)
            if (YKLayer* card = getCard(n); card && card->containsTouchLocation(event->touch)) _backgroundTap = false;
    return true;
}

bool P005::onCloseWillMoveTo(eng::Node*, YKTouchEvent* event) {
    if (event && event->offsetInWorld.lengthSquared() >= kTapDragSquared) _backgroundTap = _stripTap = false;
    return true;
}

void P005::onCloseTouchEnd(eng::Node* strip, YKTouchEvent*) {
    if (!_touchEnabled) return;
    if (_backgroundTap) {
        Common::sound().play("Common:button");
        hide(strip, false);
        return;
    }
    // A tap on a card is the card's own (it scrolls that card under the
    // mark or asks to buy it): only a drag brings the chosen card back.
    if (_stripTap || !_chosen) return;
    // With card 1 at 300 and the mark at 250 nothing is done here; with card 1 at 200 the strip is
    // moved right by 50. Card 9 is the mirror case.
    const float a = _chosen->getPositionX(), c = markInStrip().x;
    // At the ends the strip's own rubber band brings it back.
    if (_chosen->getTag() == 1 && a >= c) return;
    if (_chosen->getTag() == kCards && a <= c) return;
    scrollUnderMark(_chosen, nullptr);
}

// --- the confirmation ----------------------------------------------------------------------------------

void P005::showConfirmDialog(YKLayer* card) {
    if (!card) return;
    const int building = card->getTag();
    const int price = priceOf(building);
    P006* popup = P006::create();
    if (!popup) return;  // logged by the popup
    // Only the latest popup is held, until the next confirmation or the destructor, so getPopup()
    // never returns a freed one.
    if (_popup) _popup->release();
    _popup = popup;
    _popup->retain();
    if (_hearts < price) {
        popup->setPopupType(P006::kPopupTypeOk);
        popup->setOnOKClick([this](eng::Node* n, YKTouchEvent* e) { onOkClick(n, e); });
        Common::sound().play("Zelly:more");
        popup->setText(message("zelly:more").c_str());
    } else {
        popup->setOnYesClick([this](eng::Node* n, YKTouchEvent* e) { onYesClick(n, e); });
        popup->setOnNoClick([this](eng::Node* n, YKTouchEvent* e) { onNoClick(n, e); });
        Common::sound().play("Zelly:buy");
        popup->setBuild(message("zelly:buy").c_str(), building, price);
    }
    (void)popup->show(this, kConfirmZOrder);  // a popup that cannot show leaves the shop as it is
}

void P005::onYesClick(eng::Node* sender, YKTouchEvent*) {
    // hide() clears _touchEnabled, so a repeated Yes cannot take the price twice.
    if (!_chosen || !_touchEnabled) return;
    if (Common::sound().isPlaying("Zelly:buy")) Common::sound().stop("Zelly:buy");
    // The hearts go at once, while the buy callback hears of the purchase only after the strip has
    // slid out.
    GameManager::getInstance()->addHeart(-priceOf(_chosen->getTag()));
    hide(sender, true);
}

// Neither answer changes the shop: no hearts are taken and the card stays chosen.
void P005::onOkClick(eng::Node*, YKTouchEvent*) {}
void P005::onNoClick(eng::Node*, YKTouchEvent*) {}
