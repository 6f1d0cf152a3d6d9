/*
 * Runs the start page: an intro made of timed actions and animation completions, then an idle page
 * whose start button leads to the town map. init builds the pieces and hides or lowers them; once
 * the scene's transition is over, earthMoveInScene starts a chain through titleIn, titleTIn and
 * zellyWalksIn to startButtonIn. A tap on the page during the intro jumps to its end through
 * onSkipStep. _introDone separates the two phases, _startPressed lets one start through at a time,
 * and _titleTapAllowed holds back taps while the second title is moving. Where a chained animation
 * is missing, its completion is called directly, so the chain goes on.
 */
#include "core/P301.h"

#include "config/ConfigLanguageSetting.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/GameSceneFactory.h"
#include "core/Loading.h"
#include "core/StoreFacts.h"
#include "core/ToolBarAndDialog.h"
#include "core/WorldSeam.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Animation.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"

namespace {
const char* const kTag = "YKUtils";
constexpr int kLanguageChinese = 1;
constexpr int kLanguageArabic = 12;
constexpr int kTrack = 0;

bool refuseMove(eng::Node*, YKTouchEvent*) { return false; }
// The page and the second title do their work when the touch begins, so its end has nothing left
// to do.
void ignoreTouchEnded(eng::Node*, YKTouchEvent*) {}

// Scale steps of the start button: pressed, then released.
struct ScaleStep {
    float scale, seconds;
};
// The press takes 0.35 s and rests at 0.9, so a held button stays small; the release takes 0.37 s
// and ends at 1. The scales are absolute, so a release can start from wherever a press was
// stopped.
constexpr ScaleStep kPressSteps[] = {{0.85f, 0.15f}, {0.95f, 0.1f}, {0.87f, 0.05f}, {0.9f, 0.05f}};
constexpr ScaleStep kReleaseSteps[] = {{1.05f, 0.15f}, {0.95f, 0.1f}, {1.03f, 0.07f}, {1.0f, 0.05f}};

eng::Vector<eng::FiniteTimeAction*> scaleSteps(std::initializer_list<ScaleStep> steps) {
    eng::Vector<eng::FiniteTimeAction*> out;
    // The table holds the scale first and the seconds second, while ScaleTo takes them the other
    // way round.
    for (const ScaleStep& step : steps) out.pushBack(eng::ScaleTo::create(step.seconds, step.scale));
    return out;
}
} // namespace

// --- creation --------------------------------------------------------------------------------

eng::Scene* P301::createScene(void* argument) { return createGameScene<P301>(argument); }

bool P301::asyncLoadSceneResource() { return preloadSceneLayout(kLayout); }

P301::P301() = default;

P301::~P301() {
    if (!_zelly) return;
    // The listener captures this page, so it is cleared before the page goes, in case something
    // else still holds the character.
    if (YKSkeletonAnimation* skeleton = _zelly->getModelSkeleton()) skeleton->setCompleteListener(nullptr);
    // Gives back the retain taken in initSkeletonAnimation.
    _zelly->characterNode()->release();
}

bool P301::init() {
    if (!PBase::init()) return false;
    // The order counts: the pieces are looked up in the loaded layout, and initDefaultStatus then
    // places and hides the pieces that were found.
    initSceneJson(kLayout);
    initToolBarAndDialog();
    initSkeletonAnimation();
    initZelly();
    initDefaultStatus();

    setOnTouchAble([this](eng::Node* node, YKTouchEvent* event) { return onSceneTouchAble(node, event); });
    setOnWillMoveTo(refuseMove);
    setOnTouchEnded(ignoreTouchEnded);
    if (_titleT) {
        _titleT->setOnTouchAble([this](eng::Node* node, YKTouchEvent* event) { return onTitleTTouchAble(node, event); });
        _titleT->setOnWillMoveTo(refuseMove);
        _titleT->setOnTouchEnded(ignoreTouchEnded);
        // Stays disabled until titleTIn or onSkipStep enables it.
        _titleT->setEnabled(false, false);
    }
    return true;
}

void P301::initSceneJson(const char* file) {
    PBase::initSceneJson(file);
    // Without a layout the piece pointers are not filled from it, and the rest of the page checks
    // them for null.
    if (!_sceneJson) return;
    if (eng::Node* notice = _sceneJson->getSubNode("HealthNotice"))
        notice->setVisible(StoreFacts::channel() == "AUDIT");
}

void P301::initToolBarAndDialog() {
    _toolBarAndDialog = ToolBarAndDialog::create(this);
    _toolBarAndDialog->initToolbar();
    _toolBarAndDialog->restoreToolBarPosition();
}

void P301::initSkeletonAnimation() {
    if (_sceneJson) {
        _earth = _sceneJson->getSubSkeleton("earth");
        _title = _sceneJson->getSubSkeleton("title");
        _titleT = _sceneJson->getSubSkeleton("title_T");
        _start = _sceneJson->getSubSkeleton("start");
        _clouds = _sceneJson->getSubSkeleton("clouds");
        _rollingLayer = _sceneJson->getSubNode("rollingLayer");
    }
    // Kept before the first shake, so that stopShaking has a place to return to.
    if (_rollingLayer) _rollingLayerHome = _rollingLayer->getPosition();
    if (!_start) eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", kLayout, "no start button; a tap on the page starts");

    _zelly = worldServices().createModel(0);
    if (_zelly) {
        eng::Node* node = _zelly->characterNode();
        // Keeps the character alive for as long as _zelly points to it, even if its node is taken
        // off its parent; the destructor releases it.
        node->retain();
        node->setPosition(kZellyStartX, kZellyStartY);
        _zelly->loadClothes(-1);
        if (YKSkeletonAnimation* skeleton = _zelly->getModelSkeleton()) {
            const char* const mixed[] = {"aniHappy", "aniWalk"};
            // The 2 is the length of mixed. Changes between the two animations are blended over
            // 0.2 s.
            skeleton->setAnimationMix(mixed, 2, 0.2f);
            // The page's own listener takes the place of the character's.
            skeleton->setCompleteListener(
                [this, skeleton](int track, int) { setZellyCompleteListener(skeleton->getAnimationName(track)); });
        }
        (_rollingLayer ? _rollingLayer : this)->addChild(node, kZellyZOrder);
    } else {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "P301", "Zelly could not be made; the page runs without her");
    }

    // The Arabic page shows a picture in place of both titles. The title skeletons are kept, only
    // hidden, because the intro still moves on through their animations.
    if (isArabic()) {
        if (_title) _title->setVisible(false);
        if (_titleT) _titleT->setVisible(false);
        _arabicLogo = YKSprite::create(kArabicLogo);
        if (_arabicLogo) {
            _arabicLogo->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            _arabicLogo->setScale(0.7f);
            _arabicLogo->setPosition(eng::Vec2(0.5f * _winSize.width, 0.825f * _winSize.height));
            // Takes the title's z-order, so the logo lies at the same depth.
            addChild(_arabicLogo, _title ? _title->getLocalZOrder() : 0);
            _arabicLogo->saveCurrentPosition();
        }
    }
}

void P301::initDefaultStatus() {
    for (YKSkeletonAnimation* piece : {_earth, _clouds}) {
        if (!piece) continue;
        playLooped(piece, "aniIdle");
        piece->saveCurrentPosition();
        // Lowered by the same kRiseBy that earthMoveInScene lifts them by, so they end at the
        // layout's place.
        piece->setPosition(piece->getPosition() - eng::Vec2(0, kRiseBy));
    }
    for (YKSkeletonAnimation* piece : {_title, _titleT, _start})
        if (piece) piece->setVisible(false);
    if (_zelly) {
        _zelly->characterNode()->setVisible(true);
        // Visible but fully transparent: the fade in zellyWalksIn brings her up.
        if (YKBase* yk = YKBase::convertToYKBase(_zelly->characterNode())) yk->setOpacityAndChildren(0);
        if (YKSkeletonAnimation* skeleton = _zelly->getModelSkeleton()) {
            // The negative x scale mirrors the model.
            skeleton->setScaleX(-kZellyScale);
            skeleton->setScaleY(kZellyScale);
        }
    }
    if (_title) _title->setEventListener([](int, const eng::skel::Event*) {});
    if (_titleT)
        _titleT->setEventListener([this](int, const eng::skel::Event* event) {
            if (!event || !event->data) return;
            // A string carried by the event itself goes before the default one in its data.
            setTitleTEventListener(event->data->name, event->hasString ? event->stringValue : event->data->stringValue);
        });
    if (_start) {
        _start->noClickMoveEffect();
        _start->setOnTouchAble([this](eng::Node* node, YKTouchEvent* event) { return onStartTouchAble(node, event); });
        _start->setOnWillMoveTo(refuseMove);
        _start->setOnTouchEnded([this](eng::Node* node, YKTouchEvent* event) { onStartTouchEnded(node, event); });
        // Enabled again when its appearing animation ends, or by a skip.
        _start->setEnabled(false, false);
    }
}

// --- life on stage -----------------------------------------------------------------------------

void P301::onEnter() { PBase::onEnter(); }

void P301::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    // Started here and not in onEnter, so that the intro does not begin while the scene change is
    // still being drawn.
    earthMoveInScene();
    Common::showHuaweiSignInButton();
}

void P301::onExit() {
    Common::hideHuaweiSignInButton();
    PBase::onExit();
}

// --- the intro -----------------------------------------------------------------------------------

eng::Node* P301::introHost(eng::Node* node) { return node ? node : this; }

void P301::earthMoveInScene() {
    const int language = ConfigLanguageSetting::instance()->getCurLanguage();
    Common::sound().play(language == kLanguageChinese ? "Intro:sfx_02_1" : "Intro:sfx_02");

    // This sequence carries the intro's timing: the title comes at 1 s, the second title at 1.2 s,
    // the second shake at 2.2 s. Without an earth it runs on the page itself, and the move is then
    // 0, so the times hold and the page does not shift.
    eng::Action* earthRuns = eng::Sequence::create(
        eng::EaseSineOut::create(eng::MoveBy::create(1, eng::Vec2(0, _earth ? kRiseBy : 0))),
        eng::CallFunc::create([this] { titleIn(); }), eng::DelayTime::create(0.2f),
        eng::CallFunc::create([this] { titleTIn(); }), eng::DelayTime::create(1),
        eng::CallFunc::create([this] { shakeRollingLayer(2, animationSeconds(_titleT, "aniIn") / 15); }), nullptr);
    // The tag lets onSkipStep stop the chain when it runs on the page; on the earth it is stopped
    // with all the earth's actions.
    earthRuns->setTag(kIntroActionTag);
    introHost(_earth)->runAction(earthRuns);

    // The clouds only move; no later step hangs on them.
    if (_clouds) _clouds->runAction(eng::EaseSineOut::create(eng::MoveBy::create(1, eng::Vec2(0, kRiseBy))));
    Common::sound().play("Intro:sfx_01");
}

void P301::titleIn() {
    if (_title && !isArabic()) _title->setVisible(true);
    playOnce(_title, "aniIn", &P301::setTitleCompleteListener);
    // Seven shakes are 14 moves of a fifteenth of the animation each, so the ground is still again
    // just before the title has come in. A 1.5 s animation gives moves of 0.1 s, 1.4 s in all.
    shakeRollingLayer(7, animationSeconds(_title, "aniIn") / 15);
}

void P301::titleTIn() {
    if (_titleT) {
        // In Arabic the title stays hidden, but its animation is still played below, because its
        // completion is what sends Zelly in.
        if (!isArabic()) _titleT->setVisible(true);
        // Enabled already, though a tap has no effect until _titleTapAllowed is set.
        _titleT->setEnabled(true, false);
    }
    playOnce(_titleT, "aniIn", &P301::setTitleTCompleteListener);
}

void P301::shakeRollingLayer(int times, float moveSeconds) {
    if (!_rollingLayer) return;
    // Each pair of moves adds up to zero, so a shake that runs to its end leaves the layer where
    // it was.
    eng::Action* shake = eng::Repeat::create(
        eng::Sequence::create(eng::MoveBy::create(moveSeconds, eng::Vec2(10, 5)),
                              eng::MoveBy::create(moveSeconds, eng::Vec2(-10, -5)), nullptr),
        static_cast<unsigned int>(times));
    // A tag of its own, so that stopShaking ends the shakes without touching other actions of the
    // layer.
    shake->setTag(kShakeActionTag);
    _rollingLayer->runAction(shake);
}

void P301::stopShaking() {
    if (!_rollingLayer) return;
    _rollingLayer->stopAllActionsByTag(kShakeActionTag);
    // A shake stopped half-way would leave the ground (and Zelly on it) off its place.
    _rollingLayer->setPosition(_rollingLayerHome);
}

// Times from this call: the fade in runs from 0.5 s to 1 s, the walk from 1 s to 3 s, then
// aniHappy starts, and the start button comes at 3.5 s. Without a character the page runs the
// chain with a plain 2 s wait in place of the walk, so the button comes at the same time.
void P301::zellyWalksIn() {
    eng::Node* node = _zelly ? _zelly->characterNode() : nullptr;
    eng::Action* walk = eng::Sequence::create(
        eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
            if (!_zelly) return;
            if (YKBase* yk = YKBase::convertToYKBase(_zelly->characterNode())) yk->runActionFadeIn(0.5f, 0, true, 8, false);
        }),
        eng::DelayTime::create(0.5f), eng::CallFunc::create([this] {
            if (_zelly) _zelly->playSkeletonAniWalk();
        }),
        eng::EaseSineOut::create(node ? static_cast<eng::ActionInterval*>(eng::MoveTo::create(
                                            2, eng::Vec2(kZellyStartX, kZellyEndY)))
                                      : eng::DelayTime::create(2)),
        eng::CallFunc::create([this] {
            YKSkeletonAnimation* skeleton = _zelly ? _zelly->getModelSkeleton() : nullptr;
            // The end of aniHappy is what sets _introDone. When it cannot be played the completion
            // is called by hand; otherwise the start button would appear but refuse its touches.
            if (!skeleton || !skeleton->playAnimation("aniHappy", false, kTrack)) {
                eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "P301", "Zelly has no aniHappy; the intro ends at once");
                setZellyCompleteListener("aniHappy");
            }
        }),
        eng::DelayTime::create(0.5f), eng::CallFunc::create([this] { startButtonIn(); }), nullptr);
    walk->setTag(kIntroActionTag);
    introHost(node)->runAction(walk);
}

void P301::startButtonIn() {
    if (_start) _start->setVisible(true);
    if (_toolBarAndDialog) _toolBarAndDialog->playBottomAni();
    // The button takes touches only from this animation's completion on.
    playOnce(_start, "aniApp", &P301::setStartCompleteListener);
    if (_zelly) _zelly->playSkeletonSound("happy");
}

void P301::turnForever(eng::Node* node, float secondsPerDegree) {
    if (!node) return;
    // The first value is the time for one degree, so a smaller one turns faster: 0.08 s makes a
    // full turn in 28.8 s, 0.4 s in 144 s.
    eng::Action* turn = eng::RepeatForever::create(eng::RotateBy::create(secondsPerDegree, -1));
    turn->setTag(kTurnActionTag);
    node->runAction(turn);
}

void P301::requestHomeMusic() { Common::sound().playBackgroundMusic(kMusic, -1); }

// --- animation completions -----------------------------------------------------------------------

void P301::setTitleCompleteListener(const std::string& animation) {
    if (animation != "aniIn") return;
    Common::sound().play("Zelly:intro");
    playLooped(_title, "aniIdle");
}

void P301::setTitleTCompleteListener(const std::string& animation) {
    // In the intro the second title goes from aniIn to aniFix01 to the loop aniIdle01. After a tap
    // it comes in again at aniFix02 or aniFix01, and ends in the loop of the same number.
    if (animation == "aniIn") {
        Common::sound().play("Intro:sfx_04");
        playOnce(_titleT, "aniFix01", &P301::setTitleTCompleteListener);
        if (_earth) _earth->playAnimation("aniOpen", false, kTrack);
        // Zelly sets out as the earth opens, not when the title has settled.
        zellyWalksIn();
    } else if (animation == "aniFix01") {
        playLooped(_titleT, "aniIdle01");
        // Variant 0 means the title has not been tapped yet, so this aniFix01 belongs to the
        // intro. Taps are then opened by the start button's or Zelly's completion instead.
        if (_titleTapVariant != 0) _titleTapAllowed = true;
    } else if (animation == "aniFix02" && _titleTapVariant != 0) {
        playLooped(_titleT, "aniIdle02");
        _titleTapAllowed = true;
    }
}

void P301::setTitleTEventListener(const std::string& name, const std::string& text) {
    if (name == "event" && text == "Vertical") Common::sound().play("Intro:sfx_05");
}

void P301::setStartCompleteListener(const std::string& animation) {
    if (animation != "aniApp") return;
    // Enabled here, but onStartTouchAble still refuses until _introDone is set by Zelly's
    // completion or a skip.
    if (_start) _start->setEnabled(true, false);
    _titleTapAllowed = true;
    playLooped(_start, "aniIdle");
}

void P301::setZellyCompleteListener(const std::string& animation) {
    // Other animations of the character end here too and are ignored. The flag keeps an aniHappy
    // that ends after the intro is over from starting the turning and the music again.
    if (animation != "aniHappy" || _introDone) return;
    _introDone = true;
    playLooped(_earth, "aniAction");
    if (_zelly) {
        _zelly->characterNode()->setVisible(true);
        _zelly->playSkeletonAniRun();
    }
    turnForever(_earth, 0.08f);
    turnForever(_clouds, 0.4f);
    requestHomeMusic();
    _titleTapAllowed = true;
}

// --- touches ---------------------------------------------------------------------------------------

bool P301::onSceneTouchAble(eng::Node*, YKTouchEvent*) {
    // During the intro a tap means skip. Afterwards the page starts the game only when the layout
    // has no start button; with one, the tap does nothing here.
    if (!_introDone) {
        onSkipStep();
    } else if (!_start && !_startPressed) {
        // Set before the call, because goToTownMap clears it again when the change does not start.
        _startPressed = true;
        goToTownMap();
    }
    return false;
}

// Brings the page to the state the intro would have ended in, from whatever point it has reached.
// Running actions are stopped before positions, opacity and animations are set, since a leftover
// step would change them again or bring the start button in a second time.
void P301::onSkipStep() {
    stopShaking();
    // Reaches the parts of the chain that run on the page because the earth or Zelly is missing;
    // those on the pieces are stopped below.
    stopAllActionsByTag(kIntroActionTag);
    for (YKSkeletonAnimation* piece : {_earth, _title, _titleT, _start, _clouds})
        if (piece) piece->setVisible(false);
    for (YKSkeletonAnimation* piece : {_earth, _clouds}) {
        if (!piece) continue;
        piece->stopAllActions();
        piece->stopAllAnimation();
        // An absolute place, as the earth and the clouds may be anywhere on their way up.
        piece->setPosition(kSkipX, kSkipY);
        piece->setVisible(true);
    }
    if (_start) {
        _start->stopAllActions();
        _start->setVisible(true);
        _start->setEnabled(true, false);
    }
    if (_zelly) {
        eng::Node* node = _zelly->characterNode();
        node->stopAllActions();
        if (YKSkeletonAnimation* skeleton = _zelly->getModelSkeleton()) skeleton->stopAllAnimation();
        node->setVisible(true);
        // The fade may not have begun or may have been stopped half-way, so full opacity is set
        // directly.
        if (YKBase* yk = YKBase::convertToYKBase(node)) yk->setOpacityAndChildren(255);
        // The same point at which the walk in zellyWalksIn ends.
        node->setPosition(kZellyStartX, kZellyEndY);
        _zelly->playSkeletonAniRun();
    }
    if (!isArabic()) {
        if (_title) _title->setVisible(true);
        if (_titleT) _titleT->setVisible(true);
    }
    if (_titleT) _titleT->setEnabled(true, false);
    _titleTapAllowed = true;
    if (_toolBarAndDialog) {
        // The bar and its buttons may already be moving if startButtonIn has run, so they are
        // stopped before the bottom animation is started over.
        if (QMToolbar* toolbar = _toolBarAndDialog->getToolbar()) toolbar->stopAllActions();
        for (int tag : {ToolBarAndDialog::kTagMusic, ToolBarAndDialog::kTagParents, ToolBarAndDialog::kTagInfo})
            if (YKButton* button = _toolBarAndDialog->getButton(tag)) button->stopAllActions();
        _toolBarAndDialog->playBottomAni();
    }

    playLooped(_start, "aniIdle");
    playLooped(_title, "aniIdle");
    playLooped(_titleT, "aniIdle01");
    playLooped(_earth, "aniAction");
    turnForever(_earth, 0.08f);
    turnForever(_clouds, 0.08f);

    requestHomeMusic();
    // From now on taps on the page no longer skip, and the start button accepts its touch.
    _introDone = true;
}

bool P301::onTitleTTouchAble(eng::Node*, YKTouchEvent*) {
    if (!_titleTapAllowed || !_titleT) return false;
    // Closed until the completion of the fix animation opens it again, so a tap cannot cut into a
    // running one.
    _titleTapAllowed = false;
    // Goes 0, 1, 2, 1, 2 and so on. The first tap plays aniTap01, then aniFix02 and the loop
    // aniIdle02; the second plays aniTap02, then aniFix01, and is back at aniIdle01.
    _titleTapVariant = _titleTapVariant % 2 + 1;
    Common::sound().play("Intro:sfx_03");
    Common::sound().play("Intro:sfx_04");
    const char* tap = _titleTapVariant == 1 ? "aniTap01" : "aniTap02";
    const char* fix = _titleTapVariant == 1 ? "aniFix02" : "aniFix01";
    if (!_titleT->playAnimation(tap, false, kTrack)) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %s", "title_T", "no animation", tap);
        // Without the tap animation the completion is called at once, as otherwise taps would stay
        // closed for good.
        setTitleTCompleteListener(fix);
        return false;
    }
    // Queued with the tap's length as its delay, so it follows when the tap has played.
    eng::skel::TrackEntry* queued = _titleT->addAnimation(fix, false, kTrack, animationSeconds(_titleT, tap));
    if (queued) {
        const std::string name = fix;
        _titleT->setTrackCompleteListener(queued, [this, name](int, int) { setTitleTCompleteListener(name); });
    } else {
        setTitleTCompleteListener(fix);
    }
    return false;
}

bool P301::onStartTouchAble(eng::Node*, YKTouchEvent*) {
    if (!_introDone || _startPressed || !_start) return false;
    Common::sound().play("Common:sfx_09");
    // A scaling still running from the last touch would pull against the new one.
    _start->stopAllActionsByTag(kStartScaleActionTag);
    // The steps are named one by one because scaleSteps takes an initializer list, not an array; a
    // step added to the table must be added here too.
    eng::Action* press = eng::Sequence::create(scaleSteps({kPressSteps[0], kPressSteps[1], kPressSteps[2], kPressSteps[3]}));
    press->setTag(kStartScaleActionTag);
    _start->runAction(press);
    return true;
}

void P301::onStartTouchEnded(eng::Node*, YKTouchEvent* event) {
    if (!_start) return;
    Common::sound().play("Common:sfx_05");
    _start->stopAllActionsByTag(kStartScaleActionTag);
    eng::Vector<eng::FiniteTimeAction*> steps =
        scaleSteps({kReleaseSteps[0], kReleaseSteps[1], kReleaseSteps[2], kReleaseSteps[3]});
    // Only a release over the button starts the game; one elsewhere, or one without a touch, just
    // brings the button back to its size.
    bool inside = false;
    if (!_startPressed && event && event->touch && _start->getParent()) {
        // Measured in the space of the button's parent, so the button's own shrinking does not
        // shift the point.
        const eng::Vec2 at = _start->getParent()->convertToNodeSpace(event->touch->getLocation());
        inside = getContentRectInJson(_start, 1.2f, 1.2f).containsPoint(at);
    }
    if (inside) {
        // Set at the release, although the map is opened only after the 0.37 s of scaling, so a
        // second press in between is refused.
        _startPressed = true;
        steps.pushBack(eng::CallFunc::create([this] { goToTownMap(); }));
    }
    eng::Action* release = eng::Sequence::create(steps);
    release->setTag(kStartScaleActionTag);
    _start->runAction(release);
}

void P301::goToTownMap() {
    YKPlatform::hideMoreGameButton();
    YKPlatform::showChartboostOnPlayButton(true, true, true, 1);
    // Set before the change is asked for, so it is in place while the next scene is being made.
    GameManager::getInstance()->setJumpType(kJumpTypeStart);
    if (!Loading::gotoNextScene(kGameNumberMap, nullptr)) {
        // The change did not start (the map is not there): the page stays and
        // its start button works again.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "P301", "the town map did not load; start works again");
        _startPressed = false;
    }
}

// --- helpers -----------------------------------------------------------------------------------------

void P301::playOnce(YKSkeletonAnimation* skeleton, const char* animation, Completion done) {
    eng::skel::TrackEntry* entry = skeleton ? skeleton->playAnimation(animation, false, kTrack) : nullptr;
    // A copy of the name, since the listener may run long after the caller's pointer has gone.
    const std::string name = animation;
    // Going on at once keeps the intro moving. Without a second title, for example, titleTIn
    // passes through aniIn and aniFix01 in the same call, and Zelly sets out straight away.
    if (!entry) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %s", "P301", "no skeleton or animation; going on without", animation);
        (this->*done)(name);
        return;
    }
    // Set on this one track entry, not on the skeleton, so it belongs to this playing of the
    // animation only.
    skeleton->setTrackCompleteListener(entry, [this, done, name](int, int) { (this->*done)(name); });
}

void P301::playLooped(YKSkeletonAnimation* skeleton, const char* animation) {
    if (skeleton) skeleton->playAnimation(animation, true, kTrack);
}

float P301::animationSeconds(YKSkeletonAnimation* skeleton, const char* animation) {
    eng::skel::Animation* found = skeleton ? skeleton->getAnimation(animation) : nullptr;
    // 0 for a missing skeleton or animation, which turns the shakes and waits built on it into
    // steps without length.
    return found ? found->duration : 0;
}

bool P301::isArabic() const { return ConfigLanguageSetting::instance()->getCurLanguage() == kLanguageArabic; }
