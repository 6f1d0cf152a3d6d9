/*
 * Runs a scene change as three phases, each with its own layer: an opening over the old scene, a
 * loading scene that frees and preloads, and a closing over the new scene. The jump type held by
 * GameManager picks the screen and the timings, and target and argument are passed from layer to
 * layer. A restart skips the phases and uses a plain fade. Two static flags mark a change under
 * way and refuse a second one, so each way out of a change has to clear them. Rotation angles are
 * parked in GameManager so that the turning parts do not jump between layers.
 */
#include "core/Loading.h"

#include "core/Common.h"
#include "core/GameManager.h"
#include "core/PLoader.h"
#include "core/StoreFacts.h"
#include "core/WorldSeam.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSkeletonData.h"
#include "nodes/YKUtils.h"
#include "platform/YKPlatform.h"

namespace {

const char* const kTag = "YKUtils";

// The screens' timings, in seconds.
constexpr float kBeforeSeconds = 1.9f;
// Counted from the moment the load phase enters.
constexpr float kReleaseAfter = 0.1f;
constexpr float kAfterSeconds = 0.8f;
constexpr float kAfterPlaySeconds = 1.0f;      // jump type 4: after the closing starts
constexpr float kSuitChangeAfter = 0.2f;       // jump type 4: behind the smoke
constexpr float kNewDayFade = 0.5f;            // jump type 5
constexpr float kNewDayDrop = 1.0f;
constexpr float kNewDayRise = 156;
constexpr float kNewDaySecondPart = 3.0f;
constexpr float kZellyScale = 0.8f;
constexpr int kZellyZOrder = 1000;
constexpr int kFadeDepth = 64;

const char* const kLayoutPlain = "game/json/p201_loading1.json";
const char* const kLayoutGame = "game/json/p202_loading2.json";
const char* const kLayoutNewDay = "game/json/p203_loading3.json";

// The screens: 1, 2, 3, 6 and any other jump type the plain one.
enum class Screen { Plain, Game, NewDay };
// The one place that maps a jump type to a screen. Layout, animation, saved angles and closing all
// go through it, so a type with a new screen needs its case here and in each switch on Screen.
Screen screenFor(int jumpType) {
    if (jumpType == kJumpTypePlay) return Screen::Game;
    if (jumpType == kJumpTypeNewDay) return Screen::NewDay;
    return Screen::Plain;
}

// Read anew in each phase, not stored in the layer. The jump type must therefore stay the same
// from the opening to the closing, or the phases would show different screens.
int jumpType() { return GameManager::getInstance()->getJumpType(); }

void logChangeUnderWay(const char* caller, GameNumber target) {
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", caller, "a scene change is under way; refused",
                  static_cast<int>(target));
}

// Ends the restart fade's change when it hands over to the new scene (or is
// replaced itself).
class RestartFade : public eng::TransitionFade {
public:
    static RestartFade* create(float duration, eng::Scene* scene, bool* fading) {
        return eng::createInitialisedBy<RestartFade>([&](RestartFade* fade) {
            // Only the address is kept here. The caller raises the flag once the fade exists, and
            // onExit lowers it.
            fade->_fading = fading;
            return fade->initWithDuration(duration, scene, eng::Color3B::BLACK);
        });
    }
    // Runs both when the fade has finished and when another scene pushes it out, so the flag
    // cannot outlast the fade on stage.
    void onExit() override {
        eng::TransitionFade::onExit();
        if (_fading) *_fading = false;
    }

private:
    bool* _fading = nullptr;
};

}  // namespace

// Static because a change outlives the single layer: three layers and two scene switches share
// these values.
bool Loading::s_isLoading = false;
bool Loading::s_isFading = false;
int Loading::s_loadingType = Loading::kLoadingTypeScreen;
// In milliseconds, unlike the timings above, to compare directly with YKUtils::millisecond().
int64_t Loading::s_min_wait_time = 0;

Loading::Loading() = default;

// The preload listeners went with onExit (a layer only listens while it runs).
Loading::~Loading() {
    // Still set only if the layer goes before showNextScene ran, for instance during the wait for
    // the minimum time. The reference taken in createAndShowNextScene is then given back here.
    if (_nextScene) _nextScene->release();
}

// --- the change -------------------------------------------------------------------------------

bool Loading::isChanging() { return s_isLoading || s_isFading; }

// Puts the statics back to their starting values. It does not touch layers or scenes on stage.
void Loading::resetForProcess() {
    s_isLoading = false;
    s_isFading = false;
    s_loadingType = kLoadingTypeScreen;
    s_min_wait_time = 0;
}

const char* Loading::layoutFor(int type) {
    switch (screenFor(type)) {
    case Screen::Game: return kLayoutGame;
    case Screen::NewDay: return kLayoutNewDay;
    case Screen::Plain: break;
    }
    return kLayoutPlain;
}

void Loading::setLoadingType() {
    s_loadingType = jumpType() == kJumpTypeRestart ? kLoadingTypeFade : kLoadingTypeScreen;
}

// The shortest time the load phase stays up, so that its animation is seen even when loading is
// quick: half a second for the plain screen's listed types, 8 seconds for a game, 7 for a new day.
// A type without a case leaves the value as it was.
void Loading::setMinWaitTime() {
    switch (jumpType()) {
    case kJumpTypeStart:
    case kJumpTypeHome:
    case kJumpTypeCloth:
    case kJumpTypeBack: s_min_wait_time = 500; break;
    case kJumpTypePlay: s_min_wait_time = 8000; break;
    case kJumpTypeNewDay: s_min_wait_time = 7000; break;
    default: break;
    }
}

// Starts a change using the jump type already set in GameManager. A null result does not by itself
// mean refusal: the restart fade and a first scene without a running one also return null. Ask
// isChanging() to learn whether a change is under way.
Loading* Loading::gotoNextScene(GameNumber target, void* argument) {
    // Both refusals come before the sounds are stopped, so a refused request leaves the current
    // scene playing undisturbed.
    if (!PLoader::loaderForChange(target, "gotoNextScene")) return nullptr;
    if (isChanging()) {
        logChangeUnderWay("gotoNextScene", target);
        return nullptr;
    }
    // No delayed start and no timed stop of a sound key outlives the scene.
    Common::sound().finishAll();
    YKUtils::stopAllEffect();
    YKUtils::stopBackgroundMusic();
    setLoadingType();
    if (s_loadingType == kLoadingTypeScreen) return gotoScene(target, argument, kPhaseBefore);

    // A restart builds the new scene at once, with no release or preload phase before it. If that
    // fails, the old scene simply stays.
    eng::Scene* next = createNextScene(target, argument);
    if (!next) return nullptr;
    eng::Director* director = eng::Director::getInstance();
    // Without a running scene there is nothing to fade from.
    if (!director->getRunningScene()) {
        director->runWithScene(next);
        return nullptr;
    }
    // If the fade cannot be made, the scene is swapped outright. The flag stays down in that case,
    // since no onExit would come to clear it.
    RestartFade* fade = RestartFade::create(kRestartFadeSeconds, next, &s_isFading);
    if (!fade) {
        director->replaceScene(next);
        return nullptr;
    }
    s_isFading = true;
    director->replaceScene(fade);
    return nullptr;
}

// Asks the same two questions as gotoNextScene but changes nothing, so a caller can test before it
// starts work that belongs to leaving the scene.
bool Loading::canChangeTo(GameNumber target, const char* caller) {
    if (isChanging()) {
        logChangeUnderWay(caller, target);
        return false;
    }
    return PLoader::loaderForChange(target, caller) != nullptr;
}

// Sets the jump type and starts the change. The answer comes from isChanging(), because
// gotoNextScene returns null for a fade that did start.
bool Loading::changeScene(int type, GameNumber target, void* argument) {
    if (isChanging()) {
        logChangeUnderWay("changeScene", target);
        return false;
    }
    // Must follow the test above: a running change reads the jump type in its later phases, and a
    // refused request would otherwise switch its screen halfway.
    GameManager::getInstance()->setJumpType(static_cast<JumpType>(type));
    gotoNextScene(target, argument);
    return isChanging();
}

// Makes the layer for one phase and puts it where it belongs. The opening goes over the running
// scene and the load phase gets a scene of its own. The closing layer is returned unattached, for
// showNextScene to add to the new scene.
Loading* Loading::gotoScene(GameNumber target, void* argument, Phase phase) {
    // Applies to the opening alone. The load and closing phases belong to the change that raised
    // the flag and must get through while it is up.
    if (phase == kPhaseBefore && s_isLoading) return nullptr;
    setLoadingType();
    s_isLoading = true;
    Loading* layer = eng::createInitialisedBy<Loading>(
        [&](Loading* loading) { return loading->init(target, argument, phase); });
    if (!layer) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "gotoScene", "no loading layer; the change ends", phase);
        // For the later phases the flag is left to the caller: goToLoadPhase abandons the change,
        // and showNextScene lowers the flag but still shows the new scene.
        if (phase == kPhaseBefore) s_isLoading = false;
        return nullptr;
    }
    eng::Director* director = eng::Director::getInstance();
    if (phase == kPhaseBefore) {
        eng::Scene* running = director->getRunningScene();
        if (!running) {
            // Nothing to play the opening over: straight to the load phase.
            layer->_handedOver = true;
            return gotoScene(target, argument, kPhaseLoad) ? layer : nullptr;
        }
        // A high order keeps the opening above the old scene's own content, which stays on stage
        // underneath.
        running->addChild(layer, kOverSceneZOrder);
    } else if (phase == kPhaseLoad) {
        // Replacing the old scene lets it go before the new one is built, so the two need not be
        // in memory together and releaseResources finds more that is unused.
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(layer);
        if (director->getRunningScene()) director->replaceScene(scene);
        else director->runWithScene(scene);
    }
    return layer;
}

// The loader's function builds the scene and receives the argument untouched; its meaning is
// between the caller and the target scene. Null means an unknown target or a failed build. The
// scene comes back without an extra reference, so whoever keeps it for later must retain it.
eng::Scene* Loading::createNextScene(GameNumber target, void* argument) {
    const PLoader* loader = PLoader::loaderForChange(target, "createNextScene");
    if (!loader) return nullptr;
    eng::Scene* scene = loader->getCreateSceneSelector()(argument);
    if (!scene)
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "createNextScene", "the scene could not be made",
                      static_cast<int>(target));
    return scene;
}

// --- the layer ----------------------------------------------------------------------------------

bool Loading::init(GameNumber target, void* argument, Phase phase) {
    if (!YKLayer::init()) return false;
    // Fetched with each layer, so that the phases' sounds are at hand when their animation starts.
    for (const char* key : {"P203:sfx_01", "P031:sfx_06", "P203:sfx_03", "P203:sfx_02"}) Common::sound().preloadOne(key);
    _phase = phase;
    _target = target;
    _argument = argument;
    _startTime = 0;
    _preloadStartListener = nullptr;
    _preloadCompleteListener = nullptr;
    // The whole window is this layer's: every touch stops here.
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setCustomizeTouchRect(eng::Rect(0, 0, win.width, win.height), false);
    // Has to come after _phase is set, because the health notice depends on it.
    initJson();
    return true;
}

// The layout is optional. If it is missing, _loadingJson stays null, the helpers below turn into
// no-ops and the timed steps run on the layer itself, so the change still completes.
void Loading::initJson() {
    const char* file = layoutFor(jumpType());
    _loadingJson = YKLayerJson1x::create(file);
    if (!_loadingJson) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", file, "loading layout missing; the change goes on without it");
        return;
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    _loadingJson->setIgnoreAnchorPointForPosition(false);
    _loadingJson->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    _loadingJson->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    addChild(_loadingJson);
    if (eng::Node* notice = _loadingJson->getSubNode("HealthNotice_0")) {
        // The notice shows in the load phase on the AUDIT channel and is hidden in the other
        // cases, since the layout is shared by the three phases.
        if (!(_phase == kPhaseLoad && StoreFacts::channel() == "AUDIT")) notice->setVisible(false);
    }
}

// The node that carries the timed steps: the layout if there is one, otherwise this layer.
eng::Node* Loading::stepper() { return _loadingJson ? static_cast<eng::Node*>(_loadingJson) : this; }

// Runs a step once after a delay. The action sits on this layer or on its child, so it goes when
// the layer goes, and the steps may capture this.
void Loading::after(float seconds, const std::function<void()>& step) {
    stepper()->runAction(eng::Sequence::create(eng::DelayTime::create(seconds), eng::CallFunc::create(step), nullptr));
}

// One turn of the given degrees in the given seconds, repeated: 360 in 6 seconds is 60 degrees a
// second. The turn is relative, so it continues from the angle the node has, which is why
// setRotationOf is called before it.
void Loading::rotateForever(const char* node, float seconds, float degrees) {
    if (!_loadingJson) return;
    if (eng::Node* n = _loadingJson->getSubNode(node))
        n->runAction(eng::RepeatForever::create(eng::RotateBy::create(seconds, degrees)));
}

void Loading::setRotationOf(const char* node, float degrees) {
    if (!_loadingJson) return;
    if (eng::Node* n = _loadingJson->getSubNode(node)) n->setRotation(degrees);
}

// A missing layout or node counts as angle 0, which is then what saveLoadData stores.
float Loading::rotationOf(const char* node) {
    eng::Node* n = _loadingJson ? _loadingJson->getSubNode(node) : nullptr;
    return n ? n->getRotation() : 0;
}

// Places a dressed Zelly where the layout has its "zellyLayer". If the place or the character is
// missing, _zelly stays as it was, so its users test it for null. The pointer is not retained; the
// node lives as a child inside the layout.
void Loading::showZelly() {
    eng::Node* place = _loadingJson ? _loadingJson->getSubNode("zellyLayer") : nullptr;
    if (!place || !place->getParent()) return;
    DressedCharacter* zelly = worldServices().createZelly();
    if (!zelly || !zelly->characterNode()) return;
    eng::Node* node = zelly->characterNode();
    node->setScale(kZellyScale);
    const eng::Size size = node->getContentSize();
    // The character becomes a sibling of the placeholder, so both share one coordinate system.
    // Half the content size moves it from corner to centre: a place at (100, 50) and a size of 200
    // by 300 give (200, 200).
    node->setPosition(place->getPosition() + eng::Vec2(size.width / 2, size.height / 2));
    place->getParent()->addChild(node, kZellyZOrder);
    _zelly = zelly;
}

// Waits for the end of the entering transition, so the phase's timers start once the layer is
// fully on stage.
void Loading::onEnterTransitionDidFinish() {
    YKLayer::onEnterTransitionDidFinish();
    switch (_phase) {
    case kPhaseBefore: onEnterForBefore(); break;
    case kPhaseLoad: onEnterForLoad(); break;
    case kPhaseAfter: onEnterForAfter(); break;
    }
}

// --- phase 0: the opening over the old scene -------------------------------------------------------

void Loading::onEnterForBefore() {
    switch (screenFor(jumpType())) {
    case Screen::Plain:
        Common::sound().play("P203:sfx_01");
        if (_loadingJson) _loadingJson->playAnimation("Animation0", false, false);
        // The timer, not the end of the animation, leads on to the load phase. A missing or
        // shorter animation therefore cannot hold up the change.
        after(kBeforeSeconds, [this] { goToLoadPhase(); });
        break;
    case Screen::Game:
        Common::sound().play("P203:sfx_01");
        rotateForever("lightLayer", 6, -360);
        // Held at half size for 0.8 seconds, then grown for 1.0, so it is full size at 1.8, just
        // before the handover at 1.9.
        if (eng::Node* laser = _loadingJson ? _loadingJson->getSubNode("laserLayer") : nullptr) {
            laser->setScale(0.5f);
            laser->runAction(
                eng::Sequence::create(eng::DelayTime::create(0.8f), eng::ScaleTo::create(1.0f, 1.0f), nullptr));
        }
        showZelly();
        if (_loadingJson) _loadingJson->playAnimation("Animation0", false, false);
        after(kBeforeSeconds, [this] {
            // The light's angle must be stored before the load layer enters, because that layer
            // starts its own light from it. The plain screen has no such step: its load phase
            // begins without stored angles.
            saveLoadData();
            goToLoadPhase();
        });
        break;
    case Screen::NewDay:
        if (_loadingJson) {
            // Starts 156 above its place, fades in there for 0.5 seconds and then drops back by
            // the same 156 in one second. The handover follows at 1.5 seconds, as it does in the
            // branch without a layout.
            _loadingJson->setPositionY(_loadingJson->getPositionY() + kNewDayRise);
            _loadingJson->runActionFadeIn(kNewDayFade, 0, true, kFadeDepth, false);
            _loadingJson->runAction(eng::Sequence::create(eng::DelayTime::create(kNewDayFade),
                                                          eng::MoveBy::create(kNewDayDrop, eng::Vec2(0, -kNewDayRise)),
                                                          eng::CallFunc::create([this] { goToLoadPhase(); }),
                                                          nullptr));
        } else {
            after(kNewDayFade + kNewDayDrop, [this] { goToLoadPhase(); });
        }
        YKPlatform::umengEvent0("daypast");
        break;
    }
}

// The flag makes the handover happen once and tells onExit, which runs when the load scene
// replaces this one, that the change goes on.
void Loading::goToLoadPhase() {
    if (_handedOver) return;
    _handedOver = true;
    if (!gotoScene(_target, _argument, kPhaseLoad)) abandon("no load phase");
}

void Loading::abandon(const char* why) {
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "Loading", why);
    // Set before the removal, or onExit would report the change as broken off a second time. The
    // removal comes last because it may delete this layer.
    _handedOver = true;
    s_isLoading = false;
    removeFromParent();
}

// --- phase 1: release, preload, create ---------------------------------------------------------------

void Loading::onEnterForLoad() {
    // The minimum time counts from here, so release, preload and scene building are part of it and
    // not added to it.
    _startTime = YKUtils::millisecond();
    setMinWaitTime();
    switch (screenFor(jumpType())) {
    case Screen::Plain:
        rotateForever("plant", 6, 360);
        rotateForever("plant_shadow", 6, 360);
        rotateForever("cloudLayer", 8, 360);
        rotateForever("cloudLayer_0", 4, 360);
        break;
    case Screen::Game: {
        // Takes up the angle the opening stored, so the light turns on without a jump.
        setRotationOf("lightLayer", GameManager::getInstance()->getLoadingPlantRotation());
        rotateForever("lightLayer", 6, -360);
        showZelly();
        // Read once and copied into the steps below, so the suit and its animation belong to the
        // same job.
        const int job = GameManager::getInstance()->getCurrentJobId();
        after(kSuitChangeAfter, [this, job] {
            if (_zelly) _zelly->changeSuit(job);
        });
        Common::sound().play("P031:sfx_06");
        YKSkeletonAnimation* smoke = _loadingJson ? _loadingJson->getSubSkeleton("smoke") : nullptr;
        // Shared by two paths: the end of the smoke animation, and the case where that animation
        // could not start. Either way the smoke is hidden and Zelly plays the suit's animation.
        auto smokeGone = [this, smoke, job] {
            if (smoke) smoke->setVisible(false);
            if (_zelly) _zelly->playSuitAni(job);
        };
        if (smoke) {
            smoke->setVisible(true);
            // Without a track entry there would be no completion to wait for, so the ending is run
            // directly.
            if (eng::skel::TrackEntry* entry = smoke->playAnimation("aniSmoke", false, 0))
                smoke->setTrackCompleteListener(entry, [smokeGone](int, int) { smokeGone(); });
            else
                smokeGone();
        }
        break;
    }
    case Screen::NewDay:
        Common::sound().play("P203:sfx_03");
        if (_loadingJson) _loadingJson->playAnimation("Animation3", false, false);
        // The second half of the new day: three seconds in, the next sound and animation start
        // together.
        after(kNewDaySecondPart, [this] {
            Common::sound().play("P203:sfx_02");
            if (_loadingJson) _loadingJson->playAnimation("Animation4", false, false);
        });
        break;
    }
    // On this layer, not the layout: it must run whatever the layout does.
    runAction(eng::Sequence::create(eng::DelayTime::create(kReleaseAfter), eng::CallFunc::create([this] {
                                        // The release must come before the load. Run the other way
                                        // round, it could throw out data that was just preloaded
                                        // and is not yet used by a scene.
                                        releaseResources();
                                        loadNextScene();
                                    }),
                                    nullptr));
}

void Loading::releaseResources() {
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "releaseResources",
                  "------------- LOADING: release unused resources. ------------- ");
    // Skeleton data goes first, so that textures held by it alone can count as unused when the
    // director purges its caches.
    YKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    YKUtils::releaseLastScreenShot();
    eng::Director::getInstance()->purgeCachedData();
    // On these devices the sounds go as well. Playback is stopped before the sounds are forgotten
    // and cleared, and the common effects are loaded again because the clearing took them too.
    if (YKPlatform::isIosLowPerformanceDevice()) {
        QMAudioController& sound = Common::sound();
        sound.finishAll();
        YKUtils::stopAllEffect();
        sound.forgetAll();
        YKUtils::clearAllEffect();
        Common::loadCommonEffect();
    }
}

// Starts the target's preload and creates the scene when the last preload has completed. A target
// without a preload function goes straight to creation.
void Loading::loadNextScene() {
    const PLoader* loader = PLoader::getLoader(_target);
    PLoader::AsyncLoadFn preload = loader ? loader->getAsyncLoadSceneSelector() : nullptr;
    if (!preload) {
        createAndShowNextScene();
        return;
    }
    _preloadCount = 0;
    _pendingPreloads.clear();
    // The listeners must be in place before preload() runs, because its start notifications may
    // come during the call and would be missed.
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    _preloadStartListener = events->addCustomEventListener(
        YKLayerJsonPreload::START_NOTIFICATION, [this](eng::EventCustom* e) { onPreloadStarted(e->getUserData()); });
    _preloadCompleteListener = events->addCustomEventListener(
        YKLayerJsonPreload::COMPLETE_NOTIFICATION, [this](eng::EventCustom* e) { onPreloadCompleted(e->getUserData()); });
    // Guards against preloads that complete during the call. Say two layouts are queued and the
    // first completes at once: the count goes 1, 0, 1, and without this flag the scene would be
    // created at the 0, before the second was loaded.
    _insidePreloadCall = true;
    const bool wait = preload();
    _insidePreloadCall = false;
    // With something pending, the last completion creates the scene. If everything completed
    // inside the call, or the function says not to wait, no later event is relied on and creation
    // happens below.
    if (wait && _preloadCount > 0) return;
    if (wait)
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "loadNextScene", "nothing to wait for after all",
                      static_cast<int>(_target));
    createAndShowNextScene();
}

// The user data identifies a preload, so its completion can be matched with its start.
void Loading::onPreloadStarted(void* userData) {
    if (_nextSceneCreated) return;
    _pendingPreloads.insert(userData);
    ++_preloadCount;
}

void Loading::onPreloadCompleted(void* userData) {
    if (_nextSceneCreated) return;
    // Completions are heard from the whole program, including preloads begun before this phase.
    // Counting one of those would bring the count to 0 too early.
    auto it = _pendingPreloads.find(userData);
    if (it == _pendingPreloads.end()) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "loadNextScene", "a preload completed that did not start here; ignored");
        return;
    }
    _pendingPreloads.erase(it);
    --_preloadCount;
    if (_preloadCount == 0 && !_insidePreloadCall) createAndShowNextScene();
}

// May be called twice, from createAndShowNextScene and again from onExit. The pointers are cleared
// so the second call finds nothing to remove.
void Loading::removePreloadListeners() {
    if (!_preloadStartListener && !_preloadCompleteListener) return;
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    if (events) {
        if (_preloadStartListener) events->removeEventListener(_preloadStartListener);
        if (_preloadCompleteListener) events->removeEventListener(_preloadCompleteListener);
    }
    _preloadStartListener = nullptr;
    _preloadCompleteListener = nullptr;
}

// Runs once, whichever path arrives first. The listeners come off before the scene is built, since
// building it may start preloads of its own that do not concern this change.
void Loading::createAndShowNextScene() {
    if (_nextSceneCreated) return;
    _nextSceneCreated = true;
    removePreloadListeners();
    _pendingPreloads.clear();
    eng::Scene* scene = createNextScene(_target, _argument);
    if (!scene && _target != kGameNumberHomePage) {
        // Better the home page than a loading screen for ever.
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "createAndShowNextScene", "no scene; going to the home page");
        // The target itself is changed, so that the closing layer is made for the scene really
        // shown.
        _target = kGameNumberHomePage;
        scene = createNextScene(_target, _argument);
    }
    if (!scene) {
        abandon("no scene to show; the change ends");
        return;
    }
    _nextScene = scene;
    // The scene may wait several seconds before it is shown. Without this reference it could be
    // freed at the end of the frame.
    _nextScene->retain();
    const int64_t waited = YKUtils::millisecond() - _startTime;
    if (waited >= s_min_wait_time) {
        showNextScene(_nextScene);
        return;
    }
    // Waits out what is left of the minimum. For a game with 8000 and a scene ready after 3000
    // milliseconds, the rest is 5000, which is 5.0 seconds for the delay.
    const float rest = static_cast<float>(s_min_wait_time - waited) / 1000.0f;
    runAction(eng::Sequence::create(eng::DelayTime::create(rest),
                                    eng::CallFunc::create([this] { showNextScene(_nextScene); }), nullptr));
}

// Swaps the loading scene for the new one. The angles are saved first because the closing layer
// reads them, and the closing is added before the swap so that it covers the new scene from the
// start. If no closing can be made, the change ends here and the scene appears without it.
void Loading::showNextScene(eng::Scene* scene) {
    if (!scene || _handedOver) return;
    _handedOver = true;
    saveLoadData();
    if (Loading* closing = gotoScene(_target, _argument, kPhaseAfter)) scene->addChild(closing, kOverSceneZOrder);
    else s_isLoading = false;
    eng::Director::getInstance()->replaceScene(scene);
    // The reference is given up only after replaceScene, when the director holds the scene itself.
    if (scene == _nextScene) {
        _nextScene->release();
        _nextScene = nullptr;
    }
}

// Stores the angles of the turning parts for the next layer. The plant's shadow is not stored, as
// it turns in step with the plant. The game screen keeps its light in the plant's slot, so the two
// screens share one value.
void Loading::saveLoadData() {
    GameManager* progress = GameManager::getInstance();
    switch (screenFor(jumpType())) {
    case Screen::Plain:
        progress->setLoadingPlantRotation(rotationOf("plant"));
        progress->setLoadingCloudRotation(rotationOf("cloudLayer"));
        progress->setLoadingCloud0Rotation(rotationOf("cloudLayer_0"));
        break;
    case Screen::Game: progress->setLoadingPlantRotation(rotationOf("lightLayer")); break;
    case Screen::NewDay: break;
    }
}

// --- phase 2: the closing over the new scene ---------------------------------------------------------

void Loading::onEnterForAfter() {
    GameManager* progress = GameManager::getInstance();
    const int type = jumpType();
    switch (screenFor(type)) {
    case Screen::Plain:
        // Angles first, then the endless turns, so each part goes on from where the load phase
        // left it. Plant and shadow take the same stored value.
        setRotationOf("plant", progress->getLoadingPlantRotation());
        setRotationOf("plant_shadow", progress->getLoadingPlantRotation());
        setRotationOf("cloudLayer", progress->getLoadingCloudRotation());
        setRotationOf("cloudLayer_0", progress->getLoadingCloud0Rotation());
        rotateForever("plant", 6, 360);
        rotateForever("plant_shadow", 6, 360);
        rotateForever("cloudLayer", 8, 360);
        rotateForever("cloudLayer_0", 4, 360);
        if (_loadingJson) _loadingJson->playAnimation("Animation1", false, false);
        after(kAfterSeconds, [this] { onLoadSceneCompleted(); });
        break;
    case Screen::Game:
        setRotationOf("lightLayer", progress->getLoadingPlantRotation());
        rotateForever("lightLayer", 6, -360);
        showZelly();
        // The suit is set at once, without the smoke, because the change was already shown in the
        // load phase.
        if (_zelly) _zelly->changeSuit(progress->getCurrentJobId());
        stepper()->runAction(eng::Sequence::create(eng::CallFunc::create([this] {
                                                       if (_loadingJson)
                                                           _loadingJson->playAnimation("Animation1", false, false);
                                                   }),
                                                   eng::DelayTime::create(kAfterPlaySeconds),
                                                   eng::CallFunc::create([this] { onLoadSceneCompleted(); }), nullptr));
        break;
    case Screen::NewDay:
        if (_loadingJson) _loadingJson->runActionFadeOut(kNewDayFade, 0, false, kFadeDepth, false);
        // The same half second as the fade above, so the layer goes when it has become invisible.
        after(kNewDayFade, [this] { onLoadSceneCompleted(); });
        break;
    }
    if (type == kJumpTypePlay || type == kJumpTypeBack) Common::showChartBoost(false, false, YKChartboostLocationDefault);
}

// The regular end of a change. The flags are set before the removal, so that onExit finds the work
// done and new changes are accepted again. The removal stays last because it may delete this
// layer.
void Loading::onLoadSceneCompleted() {
    if (_handedOver) return;
    _handedOver = true;
    s_isLoading = false;
    removeFromParent();
}

// Catches a layer that is taken away early, for example when another scene replaces its own.
// Without this, s_isLoading would stay up and later changes would be refused. After a normal
// handover _handedOver is set and the flag is left to the next phase.
void Loading::onExit() {
    YKLayer::onExit();
    removePreloadListeners();
    if (!_handedOver) {
        // Taken off the stage before its part was done: the change is over.
        _handedOver = true;
        if (s_isLoading) {
            eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s %d", "Loading", "left the stage mid-change; the change ends",
                          _phase);
            s_isLoading = false;
        }
    }
}
