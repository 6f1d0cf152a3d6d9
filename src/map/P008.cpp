/*
 * Builds a board of twelve gems set in a stone and moves the stone and a text panel as gems are
 * touched. init() reads the layout, then places the stone, the panel, the closing taps and the
 * slide area in an order where later steps use nodes found by earlier ones. A touch runs from
 * onGemTouchAble() through getMoveType(), which updates the choice at once, to moveStone(), whose
 * panel sequence calls changeText() while the panel is out of view. _ready gates all this: a gem
 * touch clears it and the last step of the panel's sequence sets it again. hide() ends in
 * finishHide(), at once or after the panel has slid out.
 */
#include "map/P008.h"

#include <cstdio>
#include <string>
#include <vector>

#include "config/ConfigLanguageSetting.h"
#include "config/MessageTemplate.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/ParticleSystemQuadEx.h"
#include "core/TownMapHooks.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Label.h"
#include "nodes/YKSprite.h"
#include "nodes/YKSpriteShader.h"
#include "platform/QMModalDialog.h"

namespace {
const char* const kTag = "YKUtils";
constexpr int kArabic = 12;
constexpr int kGlowZOrder = 9999;

// The format must take exactly one int. Text beyond 95 characters is cut off; "gem_%02d" with 3
// gives "gem_03".
std::string numbered(const char* format, int n) {
    char text[96];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The format and number make the row's key, so "achievement:name%02d" with 5 asks for
// "achievement:name05". A missing row gives an empty text, not an error.
std::string message(const char* format, int n) {
    const MessageTemplate* row = MessageTemplate::getRow(numbered(format, n));
    return row ? row->Text : std::string();
}

// A move to a way point, eased out.
eng::FiniteTimeAction* moveTo(float seconds, const eng::Vec2& to) {
    return eng::EaseOut::create(eng::MoveTo::create(seconds, to), 1.0f);
}

// A glow of the board: it stays with the board (a list that ends would
// otherwise take it away while the board still shows and hides it) and
// starts again when shown after its list has run out.
ParticleSystemQuadEx* makeGlow(const char* file, const eng::Vec2& at) {
    ParticleSystemQuadEx* glow = ParticleSystemQuadEx::create(file);
    if (!glow) return nullptr;
    glow->setPosition(at);
    glow->setPositionType(eng::ParticleSystemQuad::PositionType::RELATIVE);
    glow->setAutoRemoveOnFinish(false);
    glow->setVisible(false);
    return glow;
}

// A glow that is already running is only shown, not restarted, so going from one reached gem to
// another does not make it begin again. A glow that could not be created is skipped.
void showGlow(ParticleSystemQuadEx* glow, bool visible) {
    if (!glow) return;
    if (visible && !glow->isActive()) glow->resetSystem();
    glow->setVisible(visible);
}

void centreHorizontally(eng::Label* label) {
    if (label) label->setHorizontalAlignment(eng::TextHAlignment::CENTER);
}
} // namespace

P008* P008::create(eng::Node* owner) {
    return eng::createInitialisedBy<P008>([owner](P008* board) { return board->init(owner); });
}

P008::P008() = default;
P008::~P008() = default;

// Fails when the layout cannot be read or when no modal dialog could be made; everything else that
// is missing from the layout is tolerated and tested for null where it is used.
bool P008::init(eng::Node* owner) {
    if (!mapdialog::readDialogLayout(this, kLayout, owner, true)) return false;
    _owner = owner;
    // Without a stored banner the value is -1, meaning no new gem. Valid slots are 0 to 11, so a
    // stored 12 or -2 is logged and treated as -1. It has to be known before initStone(), which
    // keeps that gem hidden.
    _newSlot = eng::UserDefault::getInstance()->getIntegerForKey(kLastAchievementKey, -1);
    if (_newSlot < -1 || _newSlot >= kSlots) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "P008", "stored banner slot out of range, ignored:", _newSlot);
        _newSlot = -1;
    }
    mapdialog::placeAtWindowCentre(this);
    saveCurrentPosition();

    // The order matters: initStone() puts the stone at a way point, and initClose() hooks up the
    // stone and the picture that initStone() and initText() have stored.
    initWayPoint();
    initStone();
    initText();
    initClose();
    if (!_dialog) return false;
    initSlide();
    return true;
}

void P008::onEnter() { YKLayerJson1x::onEnter(); }
void P008::onEnterTransitionDidFinish() { YKLayerJson1x::onEnterTransitionDidFinish(); }

// --- set-up ------------------------------------------------------------------------------------------

void P008::initWayPoint() {
    auto at = [this](const char* name) { return mapdialog::anchorPointInParent(getSubNode(name)); };
    _way.stoneCentre = at("waypoint_bg_center");
    _way.stoneLeft = at("waypoint_bg_left");
    _way.stoneRight = at("waypoint_bg_right");
    // The names ending in 1 are where the panel rests while it is read, those ending in 2 are
    // where it waits out of view on the same side.
    _way.panelLeftIn = at("waypoint_text_left_1");
    _way.panelLeftOut = at("waypoint_text_left_2");
    _way.panelRightIn = at("waypoint_text_right_1");
    _way.panelRightOut = at("waypoint_text_right_2");
}

void P008::initStone() {
    _stone = getSubSprite("stoneLayer");
    if (_stone) _stone->setPosition(_way.stoneCentre);
    // The list is indexed by slot and a non-zero entry means reached. It may be shorter than
    // twelve: with the entries 1, 0, 1 the gems of slots 0 and 2 are shown and slots 1 and 3 to 11
    // stay empty.
    const std::vector<int> reached = GameManager::getInstance()->getAchievementList();
    for (int n = 0; n < kSlots; ++n) {
        YKSprite* gem = getSubSprite(numbered("gem_%02d", n + 1).c_str());
        // Stored even when null, so users of getGem() must test the result.
        _gems[n] = gem;
        _marks[n] = getSubSprite(numbered("q%02d", n + 1).c_str());
        if (!gem) continue;
        gem->setClickAble(true);
        // The gem of an unreached achievement is hidden, yet touching its empty slot must still
        // bring up the panel.
        gem->setInvisibleTouchAble(true);
        gem->setTouchPriority(-1);
        gem->noClickMoveEffect();
        gem->setOnTouchAble([this](eng::Node* g, YKTouchEvent* e) { return onGemTouchAble(g, e); });
        gem->setOnWillMoveTo([this](eng::Node* g, YKTouchEvent* e) { return onGemWillMoveTo(g, e); });
        gem->setOnTouchEnded([this](eng::Node* g, YKTouchEvent* e) { onGemTouchEnded(g, e); });
        // The tag carries the slot; getMoveType() and the marks rely on it, so it must not be used
        // for anything else.
        gem->setTag(n);
        const bool isReached = static_cast<size_t>(n) < reached.size() && reached[n] != 0;
        // From here on a gem's visibility also serves as the reached flag: the glow, the panel and
        // the notes of the slide all read it. Hiding a gem for another purpose would make its
        // achievement look unreached. The new gem stays hidden until show() sets it in.
        gem->setVisible(isReached && n != _newSlot);
    }
    // The position is only a start value; onGemTouchAble() moves the glow to the touched gem
    // before showing it.
    _gemGlow = makeGlow(kGemGlowFile, eng::Vec2(0, -100));
    if (_gemGlow && _stone) _stone->addChild(_gemGlow, kGlowZOrder);
}

void P008::initText() {
    _panel = getSubLayer("textLayer");
    if (_panel) {
        // The panel moves by its middle, as the way points mark it.
        mapdialog::anchorAtCentreInPlace(_panel);
        // Stays hidden through the opening, until becomeReady().
        _panel->setVisible(false);
    }
    _nameLabel = getSubLabel("name");
    _textLabel = getSubLabel("text");
    // For Arabic the bitmap font labels are exchanged for system font ones. If a conversion gives
    // nothing the old label stays in use. This comes before the centring, so that the label
    // finally shown is the one centred.
    if (ConfigLanguageSetting::instance()->getCurLanguage() == kArabic) {
        if (eng::Label* name = Common::convertBMFontLabelToSystemFontLabel(_nameLabel)) _nameLabel = name;
        if (eng::Label* text = Common::convertBMFontLabelToSystemFontLabel(_textLabel)) _textLabel = text;
    }
    centreHorizontally(_nameLabel);
    centreHorizontally(_textLabel);

    // The first achievement's picture, in gray, is only a filler: changeText() loads the right one
    // before the panel comes in. The new sprite takes the place of the layout's "icon" node.
    _picture = YKSpriteShaderGray::create(numbered(kPictureFormat, 1).c_str());
    if (_picture) {
        _picture->setGrayEnabled(true, false);
        replaceSubNode("icon", _picture, true);
    }
    // If the gray picture could not be made, the layout's own icon still tells where the glow and
    // the mark belong.
    eng::Node* picture = _picture ? static_cast<eng::Node*>(_picture) : getSubNode("icon");
    if (!picture) return;
    _panelGlow = makeGlow(kPanelGlowFile, picture->getPosition());
    if (_panelGlow && _panel) _panel->addChild(_panelGlow, kGlowZOrder);
    _unreachedMark = YKSprite::create(kUnreachedPicture);
    if (_unreachedMark && picture->getParent()) {
        // The mark shares the picture's parent and position and lies one step above it, so it
        // covers the picture of an unreached achievement.
        _unreachedMark->setPosition(picture->getPosition());
        _unreachedMark->setVisible(false);
        picture->getParent()->addChild(_unreachedMark, picture->getLocalZOrder() + 1);
    }
}

void P008::initClose() {
    struct Closer {
        YKSprite* sprite;
        mapdialog::HitPicture* picture;
        void (P008::*click)(eng::Node*, YKTouchEvent*);
    };
    // Each row joins a sprite, the copy of its picture used to tell transparent parts from opaque
    // ones, and the handler for a tap. The stone and the picture can be null here; such rows are
    // skipped.
    const Closer closers[] = {{_stone, &_stonePicture, &P008::onStoneClick},
                              {getSubSprite("text_bg"), &_panelPicture, &P008::onTextBgClick},
                              {_picture, &_iconPicture, &P008::onIconClick}};
    for (const Closer& c : closers) {
        if (!c.sprite) continue;
        c.sprite->noClickMoveEffect();
        // The handler is copied into the lambda because the table is gone when this method
        // returns.
        c.sprite->setOnClick([this, click = c.click](eng::Node* n, YKTouchEvent* e) { (this->*click)(n, e); });
        (void)c.picture->copyFrom(c.sprite);  // without one every tap on it closes the board
    }
    if (YKBase* bg = getSubBase("bg")) bg->setOnClick([this](eng::Node* n, YKTouchEvent* e) { onBgClick(n, e); });
    // The dialog is handed the same hide() that the taps use, so whichever way the board is
    // closed, the guard against closing twice holds.
    _dialog = mapdialog::wrapInModalDialog(this, _owner, mapdialog::kDialogZOrder, [this] { hide(); });
}

void P008::initSlide() {
    YKLayer* area = getSubLayer("touch");
    if (!area) return;
    if (area->getParent()) area->getParent()->reorderChild(area, 10);
    // The area lies over the gems, so it must let touches through; otherwise no gem could be
    // chosen.
    area->setTouchSwallowsTouches(false);
    area->setOnTouchAble([this](eng::Node* n, YKTouchEvent* e) { return onSlideTouchAble(n, e); });
    area->setOnWillMoveTo([this](eng::Node* n, YKTouchEvent* e) { return onSlideWillMoveTo(n, e); });
    area->setOnTouchEnded([this](eng::Node* n, YKTouchEvent* e) { onSlideTouchEnd(n, e); });
    _sliding = false;
    _slideSlot = -1;
}

// --- open and close ------------------------------------------------------------------------------

void P008::show() {
    if (!_dialog) return;
    Common::sound().play("Common:popup");
    _dialog->show(QMModalDialogAnimationFade);
    // Used in one of the two branches below. Both must end with it, since nothing else makes the
    // board take its first touch.
    auto ready = eng::CallFunc::create([this] { becomeReady(); });
    // A slot of -1 gives no gem, and the board then simply waits for the opening to pass.
    YKSprite* gem = getGem(_newSlot);
    if (!gem) {
        runAction(eng::Sequence::create(eng::DelayTime::create(kOpenSeconds), ready));
    } else {
        // The burst is added next to the gem rather than to it, so the gem's own scaling and
        // fading do not affect it. It removes itself when it has run out.
        auto sparkle = eng::CallFunc::create([gem] {
            ParticleSystemQuadEx* burst = ParticleSystemQuadEx::create(kNewGemSparkleFile);
            if (!burst || !gem->getParent()) return;
            burst->setPosition(gem->getPosition());
            burst->setAutoRemoveOnFinish(true);
            gem->getParent()->addChild(burst, kGlowZOrder);
        });
        // After 0.5 s the still hidden gem is set to one and a half times its size and made
        // transparent, then shown, so no full-size frame flashes up. It shrinks and fades in over
        // 0.2 s, which makes the board ready after 0.7 s instead of 0.5 s.
        gem->runAction(eng::Sequence::create(
            eng::DelayTime::create(kOpenSeconds), sparkle, eng::ScaleTo::create(0, 1.5f), eng::FadeOut::create(0),
            eng::Show::create(),
            eng::Spawn::create(eng::EaseIn::create(eng::ScaleTo::create(0.2f, 1.0f), 1.0f), eng::FadeIn::create(0.2f)),
            ready));
    }
    GameManager::getInstance()->setHavePop(true);
}

void P008::becomeReady() {
    // hide() stops the actions of the stone and the panel, but not the opening timer, which runs
    // on the board or on the new gem. Without this test a board closed during its opening would
    // take touches again.
    if (_hiding) return;
    if (_panel) _panel->setVisible(true);
    _ready = true;
}

void P008::hide() {
    if (_hiding) return;
    // Not reset anywhere here, so a board that has been closed cannot be reused.
    _hiding = true;
    _ready = false;
    Common::sound().play("Common:close");
    // The copies can go now: with _ready cleared, closesOn() returns before it looks at them.
    _stonePicture.free();
    _panelPicture.free();
    _iconPicture.free();
    // A move still running would end by taking touches again.
    if (_stone) _stone->stopAllActions();
    if (_panel) _panel->stopAllActions();

    auto finish = eng::CallFunc::create([this] { finishHide(); });
    // With no gem chosen there is no panel to slide out, so the board closes without waiting.
    if (_moveState == kNoneChosen || !_stone || !_panel) {
        finishHide();
    } else {
        // The panel leaves on the side it came in from: right for slots 0 to 5, left for 6 to 11.
        // Both nodes take 0.35 s from wherever they were stopped, the stone 0.15 + 0.2 and the
        // panel 0.3 + 0.05, so the dialog closes when both are at rest.
        const eng::Vec2 out = _moveState == kFirstHalfChosen ? _way.panelRightOut : _way.panelLeftOut;
        _stone->runAction(eng::Sequence::create(eng::DelayTime::create(0.15f), moveTo(0.2f, _way.stoneCentre)));
        _panel->runAction(eng::Sequence::create(moveTo(0.3f, out), eng::DelayTime::create(0.05f), finish));
    }
    GameManager::getInstance()->setHavePop(false);
}

void P008::finishHide() {
    // Closing the dialog may drop the last other reference to the board; this one keeps it alive
    // until the method returns.
    eng::RefPtr<P008> keep(this);
    // Any other owner is left alone and only the dialog is closed.
    if (auto* map = dynamic_cast<TownMapHooks*>(_owner)) {
        map->buttonInScreen();
        map->showAchievement();
    }
    if (_panel) _panel->setVisible(false);
    if (_dialog) _dialog->close(-1);
}

// --- gems ------------------------------------------------------------------------------------------

int P008::getMoveType(YKSprite* gem) {
    // A missing gem counts as slot 0.
    const int t = gem ? gem->getTag() : 0;
    const bool firstHalf = t <= 5;
    int type = 0;
    // For example, from nothing chosen, slot 3 gives kMoveFirstHalfChosen; slot 8 after it gives
    // kMoveFirstToSecondHalf; slot 8 again gives kMoveSecondHalfClosed and leaves nothing chosen.
    switch (_moveState) {
    case kNoneChosen: type = firstHalf ? kMoveFirstHalfChosen : kMoveSecondHalfChosen; break;
    case kFirstHalfChosen:
        type = t == _chosenSlot ? kMoveFirstHalfClosed : firstHalf ? kMoveAnotherInFirstHalf : kMoveFirstToSecondHalf;
        break;
    default:
        type = t == _chosenSlot ? kMoveSecondHalfClosed : firstHalf ? kMoveSecondToFirstHalf : kMoveAnotherInSecondHalf;
        break;
    }
    // The new choice is stored before anything moves. Calling this twice for one touch would
    // therefore choose a gem and close it again.
    if (type == kMoveFirstHalfClosed || type == kMoveSecondHalfClosed) {
        _moveState = kNoneChosen;
        _chosenSlot = -1;
    } else {
        _moveState = firstHalf ? kFirstHalfChosen : kSecondHalfChosen;
        _chosenSlot = t;
    }
    return type;
}

void P008::moveStone(int type) {
    Common::sound().play("P008:sfx_03");
    // With nothing to move, no sequence would set _ready again and the board would stay deaf to
    // touches.
    if (!_stone || !_panel) {
        _ready = true;
        return;
    }
    // These are makers, not actions, so that each sequence gets actions of its own.
    auto ready = [this] { return eng::CallFunc::create([this] { _ready = true; }); };
    auto change = [this] { return eng::CallFunc::create([this] { changeText(); }); };
    auto place = [](const eng::Vec2& at) { return eng::Place::create(at); };
    auto later = [](float seconds) { return eng::DelayTime::create(seconds); };
    const WayPoints& w = _way;
    switch (type) {
    // The panel jumps to its waiting place and gets its text there, unseen. It starts 0.15 s after
    // the stone so that the stone clears the way, and the board is ready after 0.45 s.
    case kMoveFirstHalfChosen:
        _stone->runAction(moveTo(0.3f, w.stoneLeft));
        _panel->runAction(
            eng::Sequence::create(place(w.panelRightOut), change(), later(0.15f), moveTo(0.3f, w.panelRightIn), ready()));
        break;
    case kMoveSecondHalfChosen:
        _stone->runAction(moveTo(0.3f, w.stoneRight));
        _panel->runAction(
            eng::Sequence::create(place(w.panelLeftOut), change(), later(0.15f), moveTo(0.3f, w.panelLeftIn), ready()));
        break;
    // The panel has to leave on one side and return on the other, so it is moved across and given
    // its new text between the two slides. The stone sets off after 0.15 s, once the panel is
    // partly gone. Ready after 0.6 s.
    case kMoveSecondToFirstHalf:
        _stone->runAction(eng::Sequence::create(later(0.15f), moveTo(0.2f, w.stoneLeft)));
        _panel->runAction(eng::Sequence::create(moveTo(0.3f, w.panelLeftOut), place(w.panelRightOut), change(),
                                                moveTo(0.3f, w.panelRightIn), ready()));
        break;
    case kMoveFirstToSecondHalf:
        _stone->runAction(eng::Sequence::create(later(0.15f), moveTo(0.2f, w.stoneRight)));
        _panel->runAction(eng::Sequence::create(moveTo(0.3f, w.panelRightOut), place(w.panelLeftOut), change(),
                                                moveTo(0.3f, w.panelLeftIn), ready()));
        break;
    // The text is not changed, since nothing is chosen any more. The extra 0.05 s lets the stone,
    // which needs 0.35 s, arrive before the next touch is taken.
    case kMoveSecondHalfClosed:
        _stone->runAction(eng::Sequence::create(later(0.15f), moveTo(0.2f, w.stoneCentre)));
        _panel->runAction(eng::Sequence::create(moveTo(0.3f, w.panelLeftOut), later(0.05f), ready()));
        break;
    case kMoveFirstHalfClosed:
        _stone->runAction(eng::Sequence::create(later(0.15f), moveTo(0.2f, w.stoneCentre)));
        _panel->runAction(eng::Sequence::create(moveTo(0.3f, w.panelRightOut), later(0.05f), ready()));
        break;
    // Both gems belong to the same half, so the stone stays where it is and only the panel goes
    // out, changes and returns, in 0.6 s.
    case kMoveAnotherInFirstHalf:
        _panel->runAction(
            eng::Sequence::create(moveTo(0.3f, w.panelRightOut), change(), moveTo(0.3f, w.panelRightIn), ready()));
        break;
    case kMoveAnotherInSecondHalf:
        _panel->runAction(
            eng::Sequence::create(moveTo(0.3f, w.panelLeftOut), change(), moveTo(0.3f, w.panelLeftIn), ready()));
        break;
    default:
        _ready = true;
        break;
    }
}

void P008::changeText() {
    // Read when the panel is out, not when the gem was touched. It is still the same choice,
    // because no other gem is accepted while _ready is false.
    const int slot = _chosenSlot;
    YKSprite* gem = getGem(slot);
    if (!gem) return;
    // Slots count from 0 but the message keys and the picture files count from 1.
    if (_nameLabel) _nameLabel->setString(message("achievement:name%02d", slot + 1));
    if (_textLabel) _textLabel->setString(message("achievement:detail%02d", slot + 1));
    const bool isReached = gem->isVisible();
    if (_picture) {
        _picture->loadSpriteTexture(numbered(kPictureFormat, slot + 1).c_str(), false, true);
        _picture->setGrayEnabled(!isReached, false);
    }
    showGlow(_panelGlow, isReached);
    if (_unreachedMark) _unreachedMark->setVisible(!isReached);
}

bool P008::onGemTouchAble(eng::Node* node, YKTouchEvent*) {
    // A finger already sliding over the stone does not choose the gems it meets.
    if (!_ready || _sliding) return false;
    auto* gem = dynamic_cast<YKSprite*>(node);
    if (!gem) return false;
    // Cleared before the move starts; moveStone() sees to it that it is set again, whatever the
    // type.
    _ready = false;
    // Until the finger is lifted this keeps the same touch from also counting as a closing tap.
    _gemTouch = true;
    Common::sound().play("Common:button");
    const int type = getMoveType(gem);
    for (YKSprite* mark : _marks)
        if (mark) mark->setVisible(false);
    // getMoveType() has already run, so -1 here means that the chosen gem was touched a second
    // time. Its mark is off by now and the glow goes too.
    if (_chosenSlot == -1) {
        showGlow(_gemGlow, false);
    } else {
        // An empty slot gets its mark but no glow, so the glow is left where it was and hidden.
        if (_gemGlow && gem->isVisible()) _gemGlow->setPosition(gem->getPosition());
        showGlow(_gemGlow, gem->isVisible());
        if (YKSprite* mark = getMark(gem->getTag())) mark->setVisible(true);
    }
    moveStone(type);
    return true;
}

bool P008::onGemWillMoveTo(eng::Node*, YKTouchEvent*) { return false; }

void P008::onGemTouchEnded(eng::Node*, YKTouchEvent*) { _gemTouch = false; }

// --- the slide over the stone ----------------------------------------------------------------------

bool P008::onSlideTouchAble(eng::Node*, YKTouchEvent*) { return true; }

eng::Vec2 P008::gemCentre(int slot) const {
    YKSprite* gem = getGem(slot);
    // A point so far off that a missing gem is out of reach of every finger on the board.
    if (!gem || !gem->getParent()) return eng::Vec2(-1e6f, -1e6f);
    // The gems lie in another node's space and move along with the stone, so the centre is worked
    // out afresh on each call.
    return convertToNodeSpace(gem->getParent()->convertToWorldSpace(gem->getPosition()));
}

bool P008::onSlideWillMoveTo(eng::Node*, YKTouchEvent* event) {
    // Set on the first movement, not when the finger comes down, so a plain touch can still choose
    // a gem.
    _sliding = true;
    if (!event || !event->touch) return false;
    const eng::Vec2 p = convertTouchToNodeSpace(event->touch);
    int candidate = -1;
    // Squares are compared, 1600 for a reach of 40, which saves the root. If two gems are in reach
    // the higher slot wins.
    for (int n = 0; n < kSlots; ++n)
        if (p.distanceSquared(gemCentre(n)) <= kSlideReach * kSlideReach) candidate = n;
    // Leaving all gems forgets the last one, so coming back to it sounds its note again, while
    // staying on a gem sounds it once.
    if (candidate == -1) {
        _slideSlot = -1;
    } else if (candidate != _slideSlot) {
        _slideSlot = candidate;
        // The gem cannot be null: a missing one is not in reach. Reached gems and empty slots have
        // different notes.
        Common::sound().play(getGem(candidate)->isVisible() ? "P008:sfx_01" : "P008:sfx_02");
    }
    return false;
}

void P008::onSlideTouchEnd(eng::Node*, YKTouchEvent*) { _sliding = false; }

// --- closing taps ------------------------------------------------------------------------------------

bool P008::closesOn(const mapdialog::HitPicture& picture, eng::Node* node, YKTouchEvent* event) const {
    // The tap that chose a gem must not close the board as well, and a board in motion is not
    // closed by taps.
    if (!_ready || _gemTouch || !event || !event->touch) return false;
    return !picture.isOpaqueAt(node, event->touch);
}

void P008::onStoneClick(eng::Node* sender, YKTouchEvent* event) {
    if (closesOn(_stonePicture, sender ? sender : _stone, event)) hide();
}

void P008::onTextBgClick(eng::Node* sender, YKTouchEvent* event) {
    if (closesOn(_panelPicture, sender ? sender : getSubNode("text_bg"), event)) hide();
}

void P008::onIconClick(eng::Node* sender, YKTouchEvent* event) {
    if (closesOn(_iconPicture, sender ? sender : static_cast<eng::Node*>(_picture), event)) hide();
}

void P008::onBgClick(eng::Node*, YKTouchEvent*) {
    // The background has no picture to test, so any tap on it closes the board, under the same two
    // conditions as the others.
    if (!_ready || _gemTouch) return;
    hide();
}
