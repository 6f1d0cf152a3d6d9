#pragma once
// Loading: every scene change after the splash goes through
// Loading::gotoNextScene(number, argument), after the caller has set the jump
// type in the game progress.
//
// A restart (jump type 7) fades 0.8 s through black into a new copy of the
// scene: no loading layer, nothing released or preloaded. Every other jump
// type plays a loading screen in three phases, each a Loading layer:
//   0 before  over the old scene, plays the screen's opening (1.9 s; 1.5 s for
//             a new day), then phase 1 replaces the scene;
//   1 load    a scene of its own: 0.1 s in, what nothing holds is released and
//             the target preloads in the background; the target is created
//             once its preloads are done and shown when the minimum time has
//             passed (500 ms; 8000 ms into a mini-game; 7000 ms for a new day);
//   2 after   over the new scene, plays the closing (0.8 s; about 1 s into a
//             mini-game; 0.5 s for a new day) and removes itself.
// The jump type picks the screen:
//   1, 2, 3, 6  "game/json/p201_loading1.json" (also for any other type)
//   4           "game/json/p202_loading2.json", with the dressed Zelly changing
//               into the job's clothes behind a puff of smoke
//   5           "game/json/p203_loading3.json"
// Every loading layer takes and swallows every touch of the window, so
// neither the old nor the new scene can be touched while it runs.
//
// One change at a time: from the call until the phase-2 layer removes itself
// (or the restart fade has handed over), a second change is refused with a
// log line, and so is a change to a number nobody registered (the running
// scene stays). The target is created exactly once, and a change always ends.
//
// Preloads: a target's preload function that returns true has queued
// background jobs through the layout preloader, whose start and completion
// notifications the load phase counts. Only completions of starts it counted
// are taken (by the notification's user data, compared, never read), so a
// stray completion cannot send the count below zero, and once the count is
// back to zero the target is made and nothing more is counted.
//
// Main thread only (the preloader posts both notifications there).
#include <cstdint>
#include <functional>
#include <set>

#include "core/GameNumber.h"
#include "nodes/YKLayer.h"

namespace eng {
class EventListenerCustom;
class Scene;
}
class DressedCharacter;
class YKLayerJson1x;

class Loading : public YKLayer {
public:
    enum Phase : int { kPhaseBefore = 0, kPhaseLoad = 1, kPhaseAfter = 2 };

    static constexpr int kLoadingTypeFade = 1;
    static constexpr int kLoadingTypeScreen = 3;
    static constexpr float kRestartFadeSeconds = 0.8f;
    // Where the phase-0 and phase-2 layers sit in their scene: above it all.
    static constexpr int kOverSceneZOrder = 1 << 20;

    // The one entry for a scene change. The phase-0 layer; null for the
    // restart fade and for a change that does not start (logged).
    static Loading* gotoNextScene(GameNumber target, void* argument);
    // A change to the target could start now: none is under way and the
    // number is registered (logged otherwise, naming `caller`).
    static bool canChangeTo(GameNumber target, const char* caller);
    // Sets the jump type and starts the change. While a change is under way it
    // is refused (logged) and the jump type stays as it was, since the running
    // change reads it. True when a change now runs (false also for a number
    // nobody registered).
    static bool changeScene(int jumpType, GameNumber target, void* argument = nullptr);
    // The loading layer of a phase: phase 0 is added over the running scene,
    // phase 1 replaces the scene, phase 2 is only returned (the caller adds it).
    // A phase-0 request while a change is under way gives null.
    static Loading* gotoScene(GameNumber target, void* argument, Phase phase);
    // The registered scene of the number; null (logged) when there is none or
    // its create function makes none.
    static eng::Scene* createNextScene(GameNumber target, void* argument);
    // From the jump type: the fade (7) or the screen (any other).
    static void setLoadingType();
    // From the jump type 1 to 6; any other leaves it as it is.
    static void setMinWaitTime();

    static bool isLoading() { return s_isLoading; }
    // A loading chain or the restart fade is under way.
    static bool isChanging();
    static int getLoadingType() { return s_loadingType; }
    static int64_t getMinWaitTime() { return s_min_wait_time; }
    // The layout of a jump type.
    static const char* layoutFor(int jumpType);
    // Back to the start: no change under way (process reset).
    static void resetForProcess();

    Loading();
    ~Loading() override;

    using YKLayer::init;
    [[nodiscard]] bool init(GameNumber target, void* argument, Phase phase);
    void initJson();
    void saveLoadData();
    void releaseResources();
    void loadNextScene();
    void createAndShowNextScene();
    void showNextScene(eng::Scene* scene);
    void onEnterForBefore();
    void onEnterForLoad();
    void onEnterForAfter();
    void onLoadSceneCompleted();

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Inspection.
    Phase getPhase() const { return _phase; }
    GameNumber getTarget() const { return _target; }
    int getPreloadCount() const { return _preloadCount; }
    int64_t getStartTime() const { return _startTime; }
    YKLayerJson1x* getLoadingJson() const { return _loadingJson; }
    DressedCharacter* getZelly() const { return _zelly; }

private:
    void onPreloadStarted(void* userData);
    void onPreloadCompleted(void* userData);
    void removePreloadListeners();
    // The node the screen's timed steps run on: the layout, or this layer
    // when the layout could not be read.
    eng::Node* stepper();
    void after(float seconds, const std::function<void()>& step);
    // Phase 0 hands over to phase 1; a change that cannot go on ends here.
    void goToLoadPhase();
    void abandon(const char* why);
    void rotateForever(const char* node, float seconds, float degrees);
    void setRotationOf(const char* node, float degrees);
    float rotationOf(const char* node);
    void showZelly();

    static bool s_isLoading;
    static bool s_isFading;
    static int s_loadingType;
    static int64_t s_min_wait_time;

    GameNumber _target = kGameNumberNone;
    void* _argument = nullptr;
    Phase _phase = kPhaseBefore;
    int64_t _startTime = 0;
    int _preloadCount = 0;
    eng::EventListenerCustom* _preloadStartListener = nullptr;
    eng::EventListenerCustom* _preloadCompleteListener = nullptr;
    YKLayerJson1x* _loadingJson = nullptr;

    // The user data of the counted starts whose completion has not come.
    std::multiset<const void*> _pendingPreloads;
    bool _insidePreloadCall = false;
    bool _nextSceneCreated = false;
    // This layer's part of the change is done (the next phase took over, or
    // the change ended); a layer that leaves the stage without it ends the change.
    bool _handedOver = false;
    eng::Scene* _nextScene = nullptr;  // retained until shown
    DressedCharacter* _zelly = nullptr;  // a child of the layout
};
