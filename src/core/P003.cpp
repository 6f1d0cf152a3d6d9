/*
 * Builds the finish dialog of a mini-game, plays its staged show and carries out the player's one
 * choice. init loads the layout, counts the completion, hides what the show will reveal and wraps
 * the layer in a modal dialog; show then runs one action sequence on the layer that calls the
 * steps in turn. The clamped heart count picks the heart group, the voice and the wait before the
 * buttons. Both buttons end in leave, where _chosen lets only the first accepted choice through.
 * The show steps check the layout nodes they look up, so a missing one costs only its own part.
 */
#include "core/P003.h"

#include <cstdio>
#include <string>

#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/ParticleSystemQuadEx.h"
#include "core/ScreenScale.h"
#include "core/SpriteAnimation.h"
#include "core/WorldSeam.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "nodes/YKActions.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"
#include "platform/QMModalDialog.h"
#include "platform/YKPlatform.h"

namespace {

const char* const kTag = "YKUtils";
constexpr int kMinHearts = 1;
constexpr int kMaxHearts = 3;
constexpr int kFadeDepth = 3;
constexpr int kGlowSpots = 8;
constexpr float kGlowTurnSeconds = 6;
constexpr float kGlowPulseSeconds = 0.6f;
constexpr float kGlowPulseScale = 0.8f;
constexpr float kCurtainTopRise = 200;
constexpr float kCurtainTopSeconds = 0.8f;
constexpr float kCurtainSideOpen = 300;
constexpr float kCurtainSideWait = 0.3f;
constexpr float kCurtainSideSeconds = 1.2f;
constexpr float kZellyRise = 450;
// The side curtains are back in place after 0.3 + 1.2 = 1.5 s and the stage after 1 + 1 = 2 s, the
// moment the heart group starts; changing one of these times shifts that meeting point.
constexpr float kZellyRiseWait = 1;
constexpr float kZellyRiseSeconds = 1;
constexpr float kWordsShowAfter = 0.2f;
constexpr float kWordsMix = 0.2f;
constexpr float kHeartLayerSeconds = 0.5f;
constexpr int kFinishBursts = 5;
constexpr const char* kCurtainSound = "P082:sfx_01";

// The format must hold exactly one int conversion. Text longer than 63 characters is cut, not
// overrun.
std::string numbered(const char* format, int n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

eng::CallFunc* call(const std::function<void()>& fn) { return eng::CallFunc::create(fn); }

}  // namespace

P003* P003::create(eng::Node* parent, int hearts, GameNumber game) {
    P003* dialog = eng::createInitialisedBy<P003>([&](P003* p) { return p->init(parent, hearts, game); });
    if (!dialog) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", kLayout, "no finish dialog for game", game);
    return dialog;
}

P003::P003() = default;
P003::~P003() = default;

// 0 gives 1 and 5 gives 3. The heart group's name and the voice key are built from the result, so
// it must stay within the numbers the layout and the sounds have.
int P003::heartsInRange(int hearts) {
    if (hearts < kMinHearts) return kMinHearts;
    if (hearts > kMaxHearts) return kMaxHearts;
    return hearts;
}

bool P003::init(eng::Node* parent, int hearts, GameNumber game) {
    // This return and the one for an unreadable layout come before the completion is counted, so
    // neither changes the stored progress.
    if (!parent) return false;
    YKUtils::randomize();
    if (!initFromJsonFile(kLayout)) return false;
    for (const char* key : {"Common:sfx_05", "Common:close", "Common:popup", kCurtainSound, "Effect:end01",
                            "Zelly:win01", "Zelly:win02", "Zelly:win03"})
        Common::sound().preloadOne(key);

    _parent = parent;
    _game = game;
    _hearts = heartsInRange(hearts);
    if (_hearts != hearts)
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "P003", "hearts out of 1 to 3; shown as the nearest", hearts);
    // Counted as the dialog is made, whatever the player then chooses.
    GameManager::getInstance()->updateGameEventComplete(game - 1);

    setScale(TO_SCALE_HEIGHT);
    // With the anchor in the middle and used for positioning, the window's centre becomes the
    // layer's centre and the scale works evenly around it.
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setPosition(eng::Vec2(win.width / 2, win.height / 2));

    // All three groups are hidden here, as showHeartLayer brings up only the one that matches the
    // count.
    for (int n = kMinHearts; n <= kMaxHearts; ++n)
        if (eng::Node* layer = getSubNode(numbered("heartLayer%02d", n).c_str())) layer->setVisible(false);
    if (YKSkeletonAnimation* words = getSubSkeleton("words")) {
        const char* names[] = {"aniDrop", "aniIdle"};
        // The 2 is the length of names and has to change with it. The mix blends the drop into the
        // idle loop over 0.2 s.
        words->setAnimationMix(names, 2, kWordsMix);
        words->setVisible(false);
    }
    initZelly();
    // Disabled until showButtonLayer's delayed action enables them again; otherwise a tap during
    // the show could already leave the game.
    if (YKBase* buttons = getSubBase("buttonLayer")) buttons->setEnabled(false, true);
    setSubNodeOnClick("restart", [this](eng::Node* node, YKTouchEvent* event) { onRestartButtonClick(node, event); },
                      -1, 0, true);
    setSubNodeOnClick("ok", [this](eng::Node* node, YKTouchEvent* event) { onOkButtonClick(node, event); }, -1, 0,
                      true);

    _dialog = QMModalDialogEx::create(this, true);
    if (!_dialog) return false;
    _dialog->setKeyEscapeClose(false);
    // From here on the parent holds the dialog; _dialog is a plain pointer to it.
    parent->addChild(_dialog, kDialogZOrder);
    return true;
}

// Puts the dressed character where the layout has its marker node. The marker itself is hidden and
// only lends its position, z-order and parent. Without a marker, a parent for it or a character,
// _zelly stays null and the show runs without the cheer.
void P003::initZelly() {
    eng::Node* place = getSubNode("Zelly");
    if (!place) return;
    place->setVisible(false);
    if (!place->getParent()) return;
    DressedCharacter* zelly = worldServices().createZelly();
    eng::Node* node = zelly ? zelly->characterNode() : nullptr;
    if (!node) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "P003", "no dressed Zelly; the stage stays empty");
        return;
    }
    node->setScale(kZellyScale);
    // The marker's position can be copied as it is because the character is added to the same
    // parent, so both use one coordinate space.
    node->setPosition(place->getPosition());
    zelly->setInWardrobe(false);
    place->getParent()->addChild(node, place->getLocalZOrder());
    zelly->playIdleAni();
    // Set last, so a non-null _zelly means a character that is already on the stage.
    _zelly = zelly;
}

void P003::onEnter() { YKLayerJson1x::onEnter(); }
void P003::onEnterTransitionDidFinish() { YKLayerJson1x::onEnterTransitionDidFinish(); }

// --- the show ----------------------------------------------------------------------------------

void P003::show() {
    // The waits add up along the one sequence. With 2 hearts the words come at 1 s, the hearts at
    // 2 s, and the buttons 2 * 0.5 + 1.2 = 2.2 s later, at 4.2 s. The last slot shows at 0.5 + 0.7
    // = 1.2 s into the heart group, so the buttons follow it by 1 s, and the same holds for 1 and
    // 3 hearts.
    Common::sound().play("Common:popup");
    if (_dialog) _dialog->show(QMModalDialogAnimationAtOnce);
    runAction(eng::Sequence::create(call([this] { showGlowAni(); }), call([this] { showCurtainAni(); }),
                                    eng::DelayTime::create(1), call([this] { showWords(); }),
                                    eng::DelayTime::create(1), call([this] { showHeartLayer(); }),
                                    eng::DelayTime::create(buttonsAfterHeartLayer(_hearts)),
                                    call([this] { showButtonLayer(); }), nullptr));
}

void P003::showGlowAni() {
    if (eng::Node* glow = getSubNode("glowLayer"))
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(kGlowTurnSeconds, 360)));
    for (int n = 1; n <= kGlowSpots; ++n) {
        eng::Node* spot = getSubNode(YKUtils::stringAddInt("glow", n, 2).c_str());
        if (!spot) continue;
        // One beat lasts 1.2 s. ScaleTo sets an absolute scale, so each beat ends at 1 whatever
        // scale the layout gave the spot.
        spot->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::ScaleTo::create(kGlowPulseSeconds, kGlowPulseScale),
                                  eng::ScaleTo::create(kGlowPulseSeconds, 1), nullptr)));
    }
}

void P003::showCurtainAni() {
    const float originX = eng::Director::getInstance()->getVisibleOrigin().x;
    if (eng::Node* top = getSubNode("curtain_1")) {
        // Lifted by 200 and then moved down by the same 200, so the curtain ends where the layout
        // put it.
        top->setPositionY(top->getPositionY() + kCurtainTopRise);
        top->runAction(eng::EaseExponentialOut::create(eng::MoveBy::create(kCurtainTopSeconds, eng::Vec2(0, -kCurtainTopRise))));
    }
    Common::sound().play(kCurtainSound);
    // The side curtains start apart (by the visible origin, then 300 more)
    // and swing back in.
    auto side = [&](const char* name, float inward, bool sounds) {
        YKSprite* curtain = getSubSprite(name);
        if (!curtain) return;
        // Two shifts with the save between them, since the saved place is the goal of the move
        // back. With a visible origin of 40 the left curtain's goal is x + 40 and it starts at x -
        // 260; for the right one, inward is -1, giving x - 40 and x + 260.
        curtain->setPositionX(curtain->getPositionX() + inward * originX);
        curtain->saveCurrentPosition();
        curtain->setPositionX(curtain->getPositionX() - inward * kCurtainSideOpen);
        eng::FiniteTimeAction* back =
            eng::EaseBackInOut::create(eng::MoveTo::create(kCurtainSideSeconds, curtain->getSavedPosition()));
        // Only one side sounds, as both swing at the same moment.
        if (sounds)
            curtain->runAction(eng::Sequence::create(eng::DelayTime::create(kCurtainSideWait),
                                                     call([] { Common::sound().play(kCurtainSound); }), back, nullptr));
        else
            curtain->runAction(eng::Sequence::create(eng::DelayTime::create(kCurtainSideWait), back, nullptr));
    };
    side("curtain_2L", 1, true);
    side("curtain_2R", -1, false);
    Common::sound().play(kCurtainSound);
    if (eng::Node* stage = getSubNode("ZellyLayer")) {
        // The stage drops out of place at once and the relative move later brings it back by the
        // same amount, so the layout's position is kept.
        stage->setPositionY(stage->getPositionY() - kZellyRise);
        stage->runAction(eng::Sequence::create(
            eng::DelayTime::create(kZellyRiseWait),
            eng::EaseBackInOut::create(eng::MoveBy::create(kZellyRiseSeconds, eng::Vec2(0, kZellyRise))), nullptr));
    }
}

void P003::showWords() {
    YKSkeletonAnimation* words = getSubSkeleton("words");
    if (!words) return;
    // The drop animation starts at once while the title is still hidden, so its first 0.2 s are
    // not seen.
    words->runAction(eng::Sequence::create(eng::DelayTime::create(kWordsShowAfter), eng::Show::create(), nullptr));
    words->playAnimation("aniDrop", false, 0);
    // The idle loop is queued with the drop's length as its delay; when there is no such animation
    // the delay is 0.
    const eng::skel::Animation* drop = words->getAnimation("aniDrop");
    words->addAnimation("aniIdle", true, 0, drop ? drop->duration : 0);
}

void P003::showHeartLayer() {
    // The voices count down as the hearts go up: 4 - hearts, so 2 hearts play "Zelly:win02". The
    // clamp in init keeps the key among the three preloaded ones.
    Common::sound().play(numbered("Zelly:win%02d", kMaxHearts + 1 - _hearts));
    // Game 7 with 2 hearts is reported as "game07" with the value "2".
    YKPlatform::umengEvent1(numbered("game%02d", _game).c_str(), std::to_string(_hearts).c_str());

    if (YKLayer* layer = getSubLayer(numbered("heartLayer%02d", _hearts).c_str())) {
        // Faded out in no time first, so that the fade in starts from nothing. The slots are
        // hidden because each is popped in on its own below.
        layer->runActionFadeOut(0, 0, false, kFadeDepth, false);
        for (int i = 1; i <= _hearts; ++i)
            if (eng::Node* slot = layer->getChildByName(numbered("slot%02d", i))) slot->setVisible(false);
        layer->runActionFadeIn(kHeartLayerSeconds, 0, true, kFadeDepth, false);
        // The group grows to full size in 0.5 s, before the first slot shows at 0.7 s.
        layer->setScale(0);
        layer->runAction(eng::ScaleTo::create(kHeartLayerSeconds, 1));
        for (int i = 1; i <= _hearts; ++i) {
            eng::Node* slot = layer->getChildByName(numbered("slot%02d", i));
            if (!slot) continue;
            const float shown = SpriteAnimation::show(slot, QMAniTypeShowShrinkIn, slotShowAfter(i), nullptr);
            // The burst waits for the time that the show call returned. It is added to the slot's
            // parent, not to the slot, because the slot's position is given in the parent's space
            // and the slot's own scaling must not reach the burst.
            slot->runAction(eng::Sequence::create(eng::DelayTime::create(shown), eng::CallFuncN::create([](eng::Node* s) {
                ParticleSystemQuadEx* rise = ParticleSystemQuadEx::create("particles/heartrise.plist");
                if (!rise || !s->getParent()) return;
                rise->setPosition(s->getPosition());
                rise->setAutoRemoveOnFinish(true);
                s->getParent()->addChild(rise, kBurstZOrder);
            }),
                                                  nullptr));
        }
    }
    Common::sound().play("Effect:end01");
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    for (int n = 1; n <= kFinishBursts; ++n) {
        // The 2 before the number is part of the name: the first file is "finish201.plist", the
        // last "finish205.plist".
        ParticleSystemQuadEx* burst = ParticleSystemQuadEx::create(numbered("particles/finish2%02d.plist", n).c_str());
        if (!burst) continue;
        burst->setPosition(eng::Vec2(win.width / 2, 768));
        burst->setAutoRemoveOnFinish(true);
        addChild(burst);
    }
}

void P003::showButtonLayer() {
    if (eng::Node* restart = getSubNode("restart")) restart->setVisible(false);
    playAnimation("Animation1", false, false);
    // Undoes the disabling done in init, but only 1.5 s after the buttons start to come up.
    if (eng::Node* buttons = getSubNode("buttonLayer"))
        buttons->runAction(eng::Sequence::create(eng::DelayTime::create(kButtonsEnabledAfter),
                                                 YKActionSetEnabled::create(true, true), nullptr));
    if (_zelly) _zelly->playYeahAni();
}

// --- the choices -------------------------------------------------------------------------------

bool P003::leave(int jumpType, GameNumber target) {
    // The check comes before _chosen is set, so a refused change leaves the dialog open and its
    // buttons working.
    if (_chosen || !Loading::canChangeTo(target, "P003")) return false;
    _chosen = true;
    Common::sound().play("Common:sfx_05");
    Common::sound().play("Common:close");
    if (_dialog) _dialog->close(-1);
    Loading::changeScene(jumpType, target);
    return true;
}

void P003::onOkButtonClick(eng::Node* node, YKTouchEvent* event) {
    // Asked here as well as in leave, so that neither the callback nor the stored hearts happen
    // for a change that cannot start.
    if (_chosen || !Loading::canChangeTo(kGameNumberMap, "P003")) return;
    if (_onOk) {
        // Run from a copy, so a callback that sets a new one does not replace the function while
        // it is running.
        const Callback run = _onOk;
        run(node, event);
    }
    // Stored before the change starts, so the count is in place when the map opens.
    GameManager::getInstance()->setGameEventCompleteHeartCount(_hearts);
    (void)leave(kJumpTypeBack, kGameNumberMap);  // checked above
}

void P003::onRestartButtonClick(eng::Node*, YKTouchEvent*) { (void)leave(kJumpTypeRestart, _game); }
