// The loading scene as a scene change meets it, on the virtual clock: the three
// phases and their screens, the minimum waits by jump type, the preload count,
// the releases between the scenes, the restart fade, and the faults of a
// change: a second change while one runs, stray preload notifications and
// numbers nobody registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "FakeJavaSide.h"
#include "GameScenes.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/PLoader.h"
#include "core/WorldStandIns.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/TransitionFade.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSkeletonData.h"
#include "platform/YKPlatform.h"

namespace {

using coretest::TestGameScene;

constexpr int kInterstitialAction = 31;
constexpr int kDeviceTypeAction = 33;

// What the registered test scenes saw, by game number.
struct Seen {
    int created = 0;
    double createdAt = -1;  // engine clock seconds
    int preloads = 0;
    void* argument = nullptr;
};
std::array<Seen, 23> s_seen;

double now() { return eng::Clock::now(); }

template <int N>
eng::Scene* createTarget(void* argument) {
    Seen& seen = s_seen[N];
    ++seen.created;
    seen.createdAt = now();
    seen.argument = argument;
    return coretest::sceneOf(TestGameScene::create(static_cast<GameNumber>(N)));
}
template <int N>
bool preloadNothing() {
    ++s_seen[N].preloads;
    return false;
}
// Two jobs of its own, finished by the test (the notifications carry these).
int s_jobA = 0, s_jobB = 0;
template <int N>
bool preloadTwoJobs() {
    ++s_seen[N].preloads;
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    events->dispatchCustomEvent(YKLayerJsonPreload::START_NOTIFICATION, &s_jobA);
    events->dispatchCustomEvent(YKLayerJsonPreload::START_NOTIFICATION, &s_jobB);
    return true;
}
// Says there is something to wait for, and queues nothing.
template <int N>
bool preloadClaimsWithoutJobs() {
    ++s_seen[N].preloads;
    return true;
}
// Two of the pack's layouts through the real preloader.
template <int N>
bool preloadPackLayouts() {
    ++s_seen[N].preloads;
    YKLayerJsonPreload::getInstance()->asyncPreload("game/json/p000_map.json", nullptr, {});
    YKLayerJsonPreload::getInstance()->asyncPreload("game/json/p001_cloth.json", nullptr, {});
    return true;
}
eng::Scene* createNothing(void*) { return nullptr; }

class LoadingSceneTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        s_seen = {};
        java.install();
        YKPlatform::start("", 0);
        eng::AudioEngine::lazyInit();
        // Only the test's own scenes (the core registers its home page).
        PLoader::resetForProcess();
        PLoader::add(kGameNumberMap, createTarget<20>, preloadNothing<20>);
        PLoader::add(kGameNumberCloth, createTarget<21>, preloadNothing<21>);
        PLoader::add(kGameNumberHomePage, createTarget<22>, preloadNothing<22>);
        PLoader::add(kGameNumberP011, createTarget<1>, preloadTwoJobs<1>);
        PLoader::add(kGameNumberP031, createTarget<4>, preloadTwoJobs<4>);
        PLoader::add(kGameNumberP051, createTarget<6>, preloadClaimsWithoutJobs<6>);
        PLoader::add(kGameNumberP071, createTarget<12>, preloadPackLayouts<12>);
        PLoader::add(kGameNumberP102, createTarget<19>, nullptr);
        PLoader::add(kGameNumberP092, createNothing, preloadNothing<17>);
        // The player is somewhere: the home page.
        runScene(coretest::sceneOf(TestGameScene::create(kGameNumberHomePage)));
    }
    static void jump(JumpType type) { GameManager::getInstance()->setJumpType(type); }
    static void complete(void* job) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            YKLayerJsonPreload::COMPLETE_NOTIFICATION, job);
    }
    static void start(void* job) {
        eng::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(YKLayerJsonPreload::START_NOTIFICATION,
                                                                                job);
    }
    // The loading layer in the running scene, or null.
    static Loading* loadingLayer() {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (!running) return nullptr;
        for (eng::Node* child : running->getChildren())
            if (auto* loading = dynamic_cast<Loading*>(child)) return loading;
        return nullptr;
    }
    // The game scene layer in the running scene, or null.
    static TestGameScene* runningGame() {
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (!running) return nullptr;
        for (eng::Node* child : running->getChildren())
            if (auto* game = dynamic_cast<TestGameScene*>(child)) return game;
        return nullptr;
    }
    static int runningNumber() {
        TestGameScene* game = runningGame();
        return game ? game->getGameNumber() : -1;
    }
    // Frames until `done` holds (at most `limit` seconds); the clock then.
    template <class Done>
    double until(Done done, double limit = 30) {
        const double end = now() + limit;
        while (!done() && now() < end) frame();
        return now();
    }
    // Frames until a loading layer of the phase runs.
    void untilPhase(Loading::Phase phase) {
        until([phase] {
            Loading* l = loadingLayer();
            return l && l->getPhase() == phase;
        });
    }
    // Runs a whole change; the clock when phase 1 started and when the target appeared.
    struct Timeline {
        double loadStart = -1, shown = -1, ended = -1;
    };
    Timeline follow(int target) {
        Timeline t;
        untilPhase(Loading::kPhaseLoad);
        t.loadStart = now();
        until([target] { return runningNumber() == target; });
        t.shown = now();
        until([] { return !Loading::isLoading(); });
        t.ended = now();
        return t;
    }

    FakeJavaSide java;
};

constexpr double kFrameSlack = 1.0 / 60 + 1e-6;

// The plain screen: phase 0 over the old scene for 1.9 s, the load phase for
// at least 500 ms, phase 2 over the new scene for 0.8 s; the loading layers
// swallow every touch meanwhile.
TEST_F(LoadingSceneTest, APlainChangeRunsItsThreePhases) {
    jump(kJumpTypeStart);
    TestGameScene* home = runningGame();
    eng::Scene* old = eng::Director::getInstance()->getRunningScene();
    const double t0 = now();
    int argument = 0;
    Loading* before = Loading::gotoNextScene(kGameNumberMap, &argument);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->getParent(), old);
    EXPECT_EQ(before->getLocalZOrder(), Loading::kOverSceneZOrder);
    EXPECT_EQ(before->getPhase(), Loading::kPhaseBefore);
    EXPECT_TRUE(Loading::isLoading());
    ASSERT_NE(before->getLoadingJson(), nullptr);
    EXPECT_EQ(Loading::getLoadingType(), Loading::kLoadingTypeScreen);

    // A button of the old scene under the loading layer takes nothing now.
    int clicks = 0;
    YKLayer* button = addLayer(eng::Vec2(0, 0), eng::Size(kDesignWidth, kDesignHeight), home, 100);
    button->setOnClick([&clicks](eng::Node*, YKTouchEvent*) { ++clicks; });
    tap(1, eng::Vec2(300, 300));
    frame();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(runningGame(), home);

    const Timeline t = follow(kGameNumberMap);
    EXPECT_NEAR(t.loadStart - t0, 1.9, kFrameSlack);
    EXPECT_EQ(s_seen[20].created, 1);
    EXPECT_EQ(s_seen[20].preloads, 1);
    EXPECT_EQ(s_seen[20].argument, &argument);
    EXPECT_NEAR(s_seen[20].createdAt - t.loadStart, 0.1, kFrameSlack);
    EXPECT_NEAR(t.shown - t.loadStart, 0.5, kFrameSlack);
    EXPECT_NEAR(t.ended - t.shown, 0.8, 2 * kFrameSlack);
    EXPECT_EQ(loadingLayer(), nullptr);
    EXPECT_EQ(Loading::getMinWaitTime(), 500);
    // Once the closing is gone the new scene is the player's.
    YKLayer* mapButton = addLayer(eng::Vec2(0, 0), eng::Size(kDesignWidth, kDesignHeight), runningGame(), 100);
    mapButton->setOnClick([&clicks](eng::Node*, YKTouchEvent*) { ++clicks; });
    advanceMs(300);
    tap(2, eng::Vec2(300, 300));
    frame();
    EXPECT_EQ(clicks, 1);
}

// While the closing plays over the new scene, its buttons take nothing either.
TEST_F(LoadingSceneTest, TheClosingSwallowsTheNewScenesTouches) {
    jump(kJumpTypeStart);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    until([] { return runningNumber() == kGameNumberMap; });
    ASSERT_NE(loadingLayer(), nullptr);
    int clicks = 0;
    YKLayer* button = addLayer(eng::Vec2(0, 0), eng::Size(kDesignWidth, kDesignHeight), runningGame(), 100);
    button->setOnClick([&clicks](eng::Node*, YKTouchEvent*) { ++clicks; });
    tap(1, eng::Vec2(600, 400));
    frame();
    EXPECT_EQ(clicks, 0);
}

// The load phase lasts at least the minimum of the jump type; each screen has
// its layout, and the closing its own length.
TEST_F(LoadingSceneTest, MinimumWaitsAndScreensByJumpType) {
    struct Case {
        JumpType type;
        const char* layout;
        double before, minimum, closing;
    };
    const Case cases[] = {
        {kJumpTypeStart, "game/json/p201_loading1.json", 1.9, 0.5, 0.8},
        {kJumpTypeHome, "game/json/p201_loading1.json", 1.9, 0.5, 0.8},
        {kJumpTypeCloth, "game/json/p201_loading1.json", 1.9, 0.5, 0.8},
        {kJumpTypePlay, "game/json/p202_loading2.json", 1.9, 8.0, 1.0},
        {kJumpTypeNewDay, "game/json/p203_loading3.json", 1.5, 7.0, 0.5},
        {kJumpTypeBack, "game/json/p201_loading1.json", 1.9, 0.5, 0.8},
    };
    int target = kGameNumberMap;
    for (const Case& c : cases) {
        jump(c.type);
        EXPECT_STREQ(Loading::layoutFor(c.type), c.layout);
        target = target == kGameNumberMap ? kGameNumberCloth : kGameNumberMap;
        const int createdBefore = s_seen[target].created;
        const double t0 = now();
        ASSERT_NE(Loading::gotoNextScene(static_cast<GameNumber>(target), nullptr), nullptr) << c.type;
        const Timeline t = follow(target);
        EXPECT_NEAR(t.loadStart - t0, c.before, kFrameSlack) << c.type;
        EXPECT_NEAR(t.shown - t.loadStart, c.minimum, kFrameSlack) << c.type;
        EXPECT_NEAR(t.ended - t.shown, c.closing, 2 * kFrameSlack) << c.type;
        EXPECT_EQ(s_seen[target].created, createdBefore + 1) << c.type;
    }
}

TEST_F(LoadingSceneTest, AJumpTypeOutsideTheTableShowsThePlainScreenAndEnds) {
    jump(kJumpTypeNone);
    Loading::setMinWaitTime();
    EXPECT_EQ(Loading::getMinWaitTime(), 0);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    const Timeline t = follow(kGameNumberMap);
    EXPECT_GT(t.ended, t.shown);
    EXPECT_EQ(s_seen[20].created, 1);
}

// Into a mini-game: preloads done after 3 s, the scene still waits for the
// 8000 ms; done after 9 s, it is shown at once after the last completion.
TEST_F(LoadingSceneTest, PreloadsAndTheMinimumWaitIntoAMiniGame) {
    for (double doneAfter : {3.0, 9.0}) {
        s_seen[4] = {};
        jump(kJumpTypePlay);
        ASSERT_NE(Loading::gotoNextScene(kGameNumberP031, nullptr), nullptr);
        untilPhase(Loading::kPhaseLoad);
        const double loadStart = now();
        until([] { return s_seen[4].preloads > 0; });
        EXPECT_EQ(loadingLayer()->getPreloadCount(), 2);
        until([&] { return now() - loadStart >= doneAfter - 1e-9; });
        complete(&s_jobA);
        EXPECT_EQ(s_seen[4].created, 0) << "one preload still runs";
        complete(&s_jobB);
        EXPECT_EQ(s_seen[4].created, 1) << doneAfter;
        const double completedAt = now();
        const double shown = until([] { return runningNumber() == kGameNumberP031; });
        if (doneAfter < 8) EXPECT_NEAR(shown - loadStart, 8.0, kFrameSlack);
        else EXPECT_NEAR(shown - completedAt, 0, kFrameSlack);
        until([] { return !Loading::isLoading(); });
        // Back to the map for the next round.
        jump(kJumpTypeBack);
        ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
        until([] { return !Loading::isLoading() && runningNumber() == kGameNumberMap; });
    }
}

// A completion whose start the load phase never counted is ignored (it would
// take the count below zero and hang the change), and notifications after the
// target was made make nothing more.
TEST_F(LoadingSceneTest, StrayPreloadNotificationsNeitherHangNorCreateTwice) {
    eng::LogCapture log;
    int stray = 0;
    jump(kJumpTypeStart);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberP011, nullptr), nullptr);
    until([] { return s_seen[1].preloads > 0; });
    complete(&stray);  // a job of someone else that started before
    EXPECT_EQ(loadingLayer()->getPreloadCount(), 2);
    EXPECT_TRUE(log.contains("a preload completed that did not start here; ignored"));
    start(&stray);  // a pair of someone else's during the wait: only delays
    complete(&s_jobA);
    complete(&s_jobB);
    EXPECT_EQ(s_seen[1].created, 0);
    complete(&stray);
    EXPECT_EQ(s_seen[1].created, 1);
    start(&stray);
    complete(&stray);
    complete(&s_jobA);
    EXPECT_EQ(s_seen[1].created, 1);
    until([] { return !Loading::isLoading(); });
    EXPECT_EQ(runningNumber(), kGameNumberP011);
    EXPECT_EQ(s_seen[1].created, 1);
}

// A preload function that says "wait" and queues nothing does not hang the change.
TEST_F(LoadingSceneTest, APreloadThatQueuedNothingDoesNotHang) {
    jump(kJumpTypeStart);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberP051, nullptr), nullptr);
    const Timeline t = follow(kGameNumberP051);
    EXPECT_NEAR(t.shown - t.loadStart, 0.5, kFrameSlack);
    EXPECT_EQ(s_seen[6].created, 1);
}

// The pack's layouts through the real preloader: the scene comes after the
// last completion, once.
TEST_F(LoadingSceneTest, TheRealPreloaderIsWaitedFor) {
    jump(kJumpTypeStart);
    int completions = 0;
    eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        YKLayerJsonPreload::COMPLETE_NOTIFICATION, [&](eng::EventCustom*) {
            ++completions;
            EXPECT_EQ(s_seen[12].created, 0);
        });
    ASSERT_NE(Loading::gotoNextScene(kGameNumberP071, nullptr), nullptr);
    // The workers parse in real time: frames give way to them as a phone's do.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (runningNumber() != kGameNumberP071 && std::chrono::steady_clock::now() < giveUp) {
        frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(runningNumber(), kGameNumberP071);
    EXPECT_EQ(s_seen[12].created, 1);
    EXPECT_GE(completions, 2);
    EXPECT_EQ(YKLayerJsonPreload::getInstance()->getTaskCount(), 0u);
}

// BACK on the home page while its change runs, or any second call: refused,
// one chain, one target; afterwards changes work again.
TEST_F(LoadingSceneTest, ASecondChangeWhileOneRunsIsRefused) {
    eng::LogCapture log;
    jump(kJumpTypeStart);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    runFor(0.5);
    jump(kJumpTypeCloth);
    EXPECT_EQ(Loading::gotoNextScene(kGameNumberCloth, nullptr), nullptr);
    EXPECT_TRUE(log.contains("gotoNextScene: a scene change is under way; refused 21"));
    EXPECT_EQ(Loading::gotoScene(kGameNumberCloth, nullptr, Loading::kPhaseBefore), nullptr);
    jump(kJumpTypeStart);
    runFor(2.0);  // in the load phase now
    EXPECT_EQ(Loading::gotoNextScene(kGameNumberHomePage, nullptr), nullptr);
    until([] { return !Loading::isLoading(); });
    EXPECT_EQ(runningNumber(), kGameNumberMap);
    EXPECT_EQ(s_seen[20].created, 1);
    EXPECT_EQ(s_seen[21].created, 0);
    EXPECT_EQ(s_seen[22].created, 0);
    // During the closing too (the new scene's BACK): refused.
    jump(kJumpTypeHome);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberHomePage, nullptr), nullptr);
    until([] { return runningNumber() == kGameNumberHomePage; });
    ASSERT_TRUE(Loading::isLoading());
    EXPECT_EQ(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    until([] { return !Loading::isLoading(); });
    EXPECT_EQ(s_seen[22].created, 1);
    EXPECT_EQ(s_seen[20].created, 1);
}

// A number nobody registered: null, a log line, and nothing changes (the
// music plays on).
TEST_F(LoadingSceneTest, AChangeToAnUnregisteredNumberStays) {
    eng::LogCapture log;
    Common::sound().playBackgroundMusic("BGM:p301_homepage", -1);
    const int music = YKUtils::getBackgroundMusicId();
    ASSERT_GE(music, 0);
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    jump(kJumpTypePlay);
    EXPECT_EQ(Loading::gotoNextScene(static_cast<GameNumber>(23), nullptr), nullptr);
    EXPECT_TRUE(log.contains("gotoNextScene: no scene registered for game number; staying 23"));
    EXPECT_FALSE(Loading::isChanging());
    runFor(1);
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), running);
    EXPECT_EQ(loadingLayer(), nullptr);
    EXPECT_TRUE(eng::AudioEngine::getState(music) == eng::AudioEngine::AudioState::PLAYING);
}

// A registered scene that cannot be made: the home page instead, never a
// loading screen for ever.
TEST_F(LoadingSceneTest, ATargetThatCannotBeMadeEndsAtTheHomePage) {
    jump(kJumpTypeBack);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberP092, nullptr), nullptr);
    until([] { return !Loading::isLoading(); });
    EXPECT_EQ(runningNumber(), kGameNumberHomePage);
    EXPECT_EQ(s_seen[22].created, 1);
}

// A restart fades 0.8 s through black into a new copy: no loading layer, no
// preload, the copy made at once.
TEST_F(LoadingSceneTest, ARestartFadesStraightIntoANewCopy) {
    jump(kJumpTypeRestart);
    const double t0 = now();
    EXPECT_EQ(Loading::gotoNextScene(kGameNumberP011, nullptr), nullptr);
    EXPECT_EQ(Loading::getLoadingType(), Loading::kLoadingTypeFade);
    EXPECT_EQ(s_seen[1].created, 1);
    EXPECT_EQ(s_seen[1].preloads, 0);
    EXPECT_FALSE(Loading::isLoading());
    EXPECT_TRUE(Loading::isChanging());
    frame();
    EXPECT_NE(dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_EQ(loadingLayer(), nullptr);
    EXPECT_EQ(Loading::gotoNextScene(kGameNumberP011, nullptr), nullptr);  // one restart at a time
    EXPECT_EQ(s_seen[1].created, 1);
    const double shown = until([] { return runningNumber() == kGameNumberP011; });
    EXPECT_NEAR(shown - t0, 0.8, 3 * kFrameSlack);
    EXPECT_FALSE(Loading::isChanging());
    EXPECT_EQ(s_seen[1].created, 1);
}

// Between the scenes: the skeleton data nothing holds, the last screenshot and
// the engine's caches go; the sound records stay (a normal device).
TEST_F(LoadingSceneTest, ResourcesNothingHoldsAreReleasedInTheLoadPhase) {
    eng::LogCapture log;
    java.answer(kDeviceTypeAction, "Android");
    YKSkeletonDataCache* cache = YKSkeletonDataCache::getInstance();
    ASSERT_NE(cache->addSkeletonData("game/skeleton/bubble/bubble.json", "game/skeleton/bubble/bubble.atlas"),
              nullptr);
    ASSERT_EQ(cache->count(), 1u);
    Common::sound().preload("P011");
    const size_t records = Common::sound().recordKeys().size();
    jump(kJumpTypeStart);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    until([] { return s_seen[20].created > 0; });
    EXPECT_TRUE(log.contains("releaseResources: ------------- LOADING: release unused resources. ------------- "));
    EXPECT_EQ(cache->count(), 0u);
    // The records stay: what was preloaded before is still there.
    const std::vector<std::string> keys = Common::sound().recordKeys();
    EXPECT_GE(keys.size(), records);
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("P011"))
        EXPECT_NE(std::find(keys.begin(), keys.end(), row->key), keys.end()) << row->key;
}

// A low-performance device also empties the sound controller and the effect
// registry, then preloads the group "Common" again.
TEST_F(LoadingSceneTest, ALowPerformanceDeviceStartsItsSoundsAfresh) {
    java.answer(kDeviceTypeAction, "iPhone");
    Common::sound().preload("P011");
    jump(kJumpTypeStart);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    until([] { return s_seen[20].created > 0; });
    std::vector<std::string> common;
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common")) common.push_back(row->key);
    // The map's own preloads come after the release.
    Common::sound().releaseAll();
    for (const std::string& key : common) Common::sound().preloadOne(key);
    EXPECT_EQ(Common::sound().recordKeys(), common);
}

// The change itself lets no sound of the old scene go on: timed and delayed
// keys are finished, the effects and the music stopped.
TEST_F(LoadingSceneTest, AChangeStopsTheOldScenesSounds) {
    QMAudioController& sound = Common::sound();
    sound.playBackgroundMusic("BGM:p301_homepage", -1);
    const int music = YKUtils::getBackgroundMusicId();
    const int timed = sound.play("Zelly:suit01");
    sound.play("P011:sfx_07");
    ASSERT_EQ(sound.findConParam("P011:sfx_07")->phase, ConParam::WAITING);
    jump(kJumpTypeStart);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    EXPECT_EQ(sound.findConParam("Zelly:suit01")->phase, ConParam::DONE);
    EXPECT_EQ(sound.findConParam("P011:sfx_07")->phase, ConParam::DONE);
    EXPECT_FALSE(YKUtils::isEffectPlaying(timed));
    EXPECT_NE(eng::AudioEngine::getState(music), eng::AudioEngine::AudioState::PLAYING);
}

// Into a mini-game the dressed Zelly stands in her own clothes, changes into
// the job's behind the smoke 0.2 s into the load phase, and wears them in the
// closing; the rotation of the light goes on from one layer to the next.
TEST_F(LoadingSceneTest, ZellyChangesIntoTheJobsClothesBehindTheSmoke) {
    GameManager::getInstance()->setCurrentJobId(3);
    jump(kJumpTypePlay);
    Loading* before = Loading::gotoNextScene(kGameNumberP031, nullptr);
    ASSERT_NE(before, nullptr);
    auto* zelly = dynamic_cast<StandInCharacter*>(before->getZelly());
    ASSERT_NE(zelly, nullptr);
    EXPECT_EQ(zelly->getClothes(), -1);
    EXPECT_FLOAT_EQ(zelly->getScale(), 0.8f);
    eng::Node* place = before->getLoadingJson()->getSubNode("zellyLayer");
    EXPECT_EQ(zelly->getParent(), place->getParent());
    EXPECT_EQ(zelly->getLocalZOrder(), 1000);

    untilPhase(Loading::kPhaseLoad);
    Loading* load = loadingLayer();
    const double loadStart = now();
    auto* changing = dynamic_cast<StandInCharacter*>(load->getZelly());
    ASSERT_NE(changing, nullptr);
    YKSkeletonAnimation* smoke = load->getLoadingJson()->getSubSkeleton("smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->isVisible());
    EXPECT_EQ(changing->getClothes(), -1);
    runFor(0.2 - kFrame / 2);
    EXPECT_EQ(changing->getClothes(), -1);
    runFor(2 * kFrame);  // an action's first step comes a frame after it starts
    EXPECT_EQ(changing->getClothes(), 3 + 3);
    eng::Node* light = load->getLoadingJson()->getSubNode("lightLayer");
    until([&] { return !smoke->isVisible(); }, 5);
    EXPECT_LT(now() - loadStart, 5.0);
    complete(&s_jobA);
    complete(&s_jobB);
    float lightAtEnd = 0;
    until([&] {
        if (loadingLayer() == load) lightAtEnd = light->getRotation();
        return runningNumber() == kGameNumberP031;
    });
    Loading* closing = loadingLayer();
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->getPhase(), Loading::kPhaseAfter);
    auto* dressed = dynamic_cast<StandInCharacter*>(closing->getZelly());
    ASSERT_NE(dressed, nullptr);
    EXPECT_EQ(dressed->getClothes(), 3 + 3);
    const float carried = GameManager::getInstance()->getLoadingPlantRotation();
    EXPECT_NEAR(carried, lightAtEnd, 360.0f / 6 / 60 + 0.01f);
    EXPECT_NEAR(std::fmod(closing->getLoadingJson()->getSubNode("lightLayer")->getRotation() - carried, 360.0f), 0,
                360.0f / 6 / 60 + 0.01f);
}

// Only the load phase on the channel "AUDIT" shows the health notice.
TEST_F(LoadingSceneTest, TheHealthNoticeShowsOnlyInTheAuditLoadPhase) {
    java.answer(FakeJavaSide::kChannel, "AUDIT");
    jump(kJumpTypeStart);
    Loading* before = Loading::gotoNextScene(kGameNumberMap, nullptr);
    ASSERT_NE(before, nullptr);
    eng::Node* notice = before->getLoadingJson()->getSubNode("HealthNotice_0");
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    untilPhase(Loading::kPhaseLoad);
    EXPECT_TRUE(loadingLayer()->getLoadingJson()->getSubNode("HealthNotice_0")->isVisible());
    untilPhase(Loading::kPhaseAfter);
    EXPECT_FALSE(loadingLayer()->getLoadingJson()->getSubNode("HealthNotice_0")->isVisible());
}

TEST_F(LoadingSceneTest, NoPhaseShowsTheHealthNoticeOnOtherChannels) {
    java.answer(FakeJavaSide::kChannel, "GOOGLE_PLAY");
    jump(kJumpTypeStart);
    ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
    int shown = 0;
    until([&] {
        if (Loading* l = loadingLayer())
            if (eng::Node* notice = l->getLoadingJson()->getSubNode("HealthNotice_0")) shown += notice->isVisible();
        return !Loading::isLoading();
    });
    EXPECT_EQ(shown, 0);
}

// After a change into a mini-game or back to the map the full-screen advert is
// asked for when the closing starts; after the others it is not.
TEST_F(LoadingSceneTest, TheInterstitialFollowsOnlyChangesIntoAGameAndBackToTheMap) {
    struct Case {
        JumpType type;
        GameNumber target;
        size_t asked;
    };
    const Case cases[] = {{kJumpTypeStart, kGameNumberMap, 0}, {kJumpTypePlay, kGameNumberP102, 1},
                          {kJumpTypeBack, kGameNumberMap, 1},  {kJumpTypeHome, kGameNumberHomePage, 0},
                          {kJumpTypeCloth, kGameNumberCloth, 0}, {kJumpTypeNewDay, kGameNumberMap, 0}};
    for (const Case& c : cases) {
        jump(c.type);
        java.clear();
        ASSERT_NE(Loading::gotoNextScene(c.target, nullptr), nullptr) << c.type;
        until([&] { return runningNumber() == c.target && loadingLayer(); });
        EXPECT_EQ(java.sent(kInterstitialAction).size(), c.asked) << c.type;
        until([] { return !Loading::isLoading(); });
    }
}

// The new day: analytics "daypast" and the layout raised, faded in and dropped
// back over 1.5 s.
TEST_F(LoadingSceneTest, TheNewDayScreenDropsIn) {
    jump(kJumpTypeNewDay);
    Loading* before = Loading::gotoNextScene(kGameNumberMap, nullptr);
    ASSERT_NE(before, nullptr);
    YKLayerJson1x* layout = before->getLoadingJson();
    const float rest = kDesignHeight / 2;
    EXPECT_FLOAT_EQ(layout->getPositionY(), rest + 156);
    runFor(0.5 + kFrame);
    EXPECT_GT(layout->getPositionY(), rest + 150);
    runFor(0.5);
    EXPECT_LT(layout->getPositionY(), rest + 156);
    EXPECT_GT(layout->getPositionY(), rest);
    bool daypast = false;
    for (const auto& r : java.requests()) daypast |= r.data.find("daypast") != std::string::npos;
    EXPECT_TRUE(daypast);
}

} // namespace
