/*
 * Steps the director frame by frame on a clock the tests control, and checks screen scaling, scene
 * changes, the frame pump, teardown and the fade transition. Scenes append their lifecycle calls
 * to a journal owned by the fixture; a test usually clears it after setup and compares the whole
 * list, so a missing, extra or misplaced call fails. Replacing, pushing and popping are requests
 * carried out in the next frame, hence the pattern of request, advance, then look. Because time
 * moves only when a test moves it, tick counts and fade values can be compared with exact frame
 * numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/render/TransitionFade.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

// A scene that writes its lifecycle calls into a shared journal.
class JournalScene : public Scene {
public:
    // The label and the journal are set after `createWithInit`, so calls made during init are not
    // recorded: `_journal` is still null then.
    static JournalScene* create(const std::string& name, std::vector<std::string>* journal) {
        auto* s = createWithInit<JournalScene>();
        s->_label = name;
        s->_journal = journal;
        return s;
    }
    // The base class runs first and the entry is written afterwards, so an entry stands for a step
    // that has completed. The overrides below keep the same order.
    void onEnter() override {
        Scene::onEnter();
        add("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        add("entered");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        add("leaving");
    }
    void onExit() override {
        Scene::onExit();
        add("exit");
    }
    void cleanup() override {
        Scene::cleanup();
        add("cleanup");
    }

private:
    // Entries look like "A:enter", which lets several scenes share one journal and still be told
    // apart. Without a journal nothing is written.
    void add(const char* what) {
        if (_journal) _journal->push_back(_label + ":" + what);
    }
    std::string _label;
    // Not owned. It must outlive the scene, since exit and cleanup are written while the scene is
    // being torn down.
    std::vector<std::string>* _journal = nullptr;
};

using Journal = std::vector<std::string>;

class DirectorTest : public EngineTest {
protected:
    Journal j;  // outlives the scenes, which the fixture tears down after the test body
};

// --- design resolution -------------------------------------------------------

struct PolicyCase {
    // Shown in failure messages. The test itself is named by its index, as gtest does not accept
    // the spaces and punctuation used here.
    const char* name;
    Size frame;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    // `win` is the size of the design space after the policy was applied, `visible` the part of it
    // that fits the frame, and `origin` the lower left corner of that part.
    Size win, visible;
    Vec2 origin;
};

class PolicyTable : public DirectorTest, public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyTable, ScalesVisibleAreaAndOrigin) {
    const PolicyCase& c = GetParam();
    Director* d = director();
    d->setFrameSize(c.frame.width, c.frame.height);
    d->setDesignResolutionSize(1363, 768, c.policy);
    EXPECT_NEAR(d->getScaleX(), c.scaleX, 1e-5f) << c.name;
    EXPECT_NEAR(d->getScaleY(), c.scaleY, 1e-5f) << c.name;
    EXPECT_NEAR(d->getWinSize().width, c.win.width, 1e-2f) << c.name;
    EXPECT_NEAR(d->getWinSize().height, c.win.height, 1e-2f) << c.name;
    EXPECT_NEAR(d->getVisibleSize().width, c.visible.width, 1e-2f) << c.name;
    EXPECT_NEAR(d->getVisibleSize().height, c.visible.height, 1e-2f) << c.name;
    EXPECT_NEAR(d->getVisibleOrigin().x, c.origin.x, 1e-2f) << c.name;
    EXPECT_NEAR(d->getVisibleOrigin().y, c.origin.y, 1e-2f) << c.name;
}

// Frame 2000 x 1000 against 1363 x 768: width ratio 1.467351, height ratio 1.302083.
INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyTable,
    ::testing::Values(
        PolicyCase{"no border, wide", {2000, 1000}, ResolutionPolicy::NO_BORDER, 1.467351f, 1.467351f, {1363, 768},
                   {1363, 681.5f}, {0, 43.25f}},
        PolicyCase{"no border, 4:3", {1024, 768}, ResolutionPolicy::NO_BORDER, 1, 1, {1363, 768}, {1024, 768},
                   {169.5f, 0}},
        PolicyCase{"no border, same size", {1363, 768}, ResolutionPolicy::NO_BORDER, 1, 1, {1363, 768}, {1363, 768},
                   {0, 0}},
        PolicyCase{"show all", {2000, 1000}, ResolutionPolicy::SHOW_ALL, 1.302083f, 1.302083f, {1363, 768}, {1363, 768},
                   {0, 0}},
        PolicyCase{"exact fit", {2000, 1000}, ResolutionPolicy::EXACT_FIT, 1.467351f, 1.302083f, {1363, 768},
                   {1363, 768}, {0, 0}},
        PolicyCase{"fixed height", {2000, 1000}, ResolutionPolicy::FIXED_HEIGHT, 1.302083f, 1.302083f, {1536, 768},
                   {1536, 768}, {0, 0}},
        PolicyCase{"fixed width", {2000, 1000}, ResolutionPolicy::FIXED_WIDTH, 1.467351f, 1.467351f, {1363, 681.5f},
                   {1363, 681.5f}, {0, 0}}),
    [](const ::testing::TestParamInfo<PolicyCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(DirectorTest, ScreenAndWorldConversionsMeetAtTheVisibleCorners) {
    Director* d = director();
    d->setFrameSize(2000, 1000);
    d->setDesignResolutionSize(1363, 768, ResolutionPolicy::NO_BORDER);
    const Vec2 origin = d->getVisibleOrigin();
    const Size vis = d->getVisibleSize();
    // Screen top left is the visible area's top left; screen y runs down.
    Vec2 topLeft = d->convertToGL(Vec2(0, 0));
    // With an origin of (0, 43.25) and a visible size of 1363 x 681.5, the top left is (0, 724.75)
    // and the bottom right (1363, 43.25).
    EXPECT_NEAR(topLeft.x, origin.x, 1e-3f);
    EXPECT_NEAR(topLeft.y, origin.y + vis.height, 1e-3f);
    Vec2 bottomRight = d->convertToGL(Vec2(2000, 1000));
    EXPECT_NEAR(bottomRight.x, origin.x + vis.width, 1e-3f);
    EXPECT_NEAR(bottomRight.y, origin.y, 1e-3f);
    for (Vec2 p : {Vec2(0, 0), Vec2(123, 456), Vec2(2000, 1000)}) {
        Vec2 back = d->convertToUI(d->convertToGL(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // The scaled design is about 1126.9 pixels high in a frame of 1000, so the viewport starts
    // below the frame, at about -63.5.
    EXPECT_NEAR(d->getViewportRect().origin.y, (1000 - 768 * 1.467351f) / 2, 1e-2f);
}

// A new scene or layer takes its size from the window size, not from the design size passed in:
// FIXED_HEIGHT widens 1363 to 1536 here.
TEST_F(DirectorTest, ScenesTakeTheWindowSize) {
    director()->setFrameSize(2000, 1000);
    director()->setDesignResolutionSize(1363, 768, ResolutionPolicy::FIXED_HEIGHT);
    Scene* s = Scene::create();
    EXPECT_NEAR(s->getContentSize().width, 1536.0f, 1e-2f);
    EXPECT_FLOAT_EQ(s->getContentSize().height, 768.0f);
    EXPECT_EQ(Layer::create()->getContentSize(), s->getContentSize());
}

// One size has a zero and the other a negative side. Each call logs one line and leaves the
// previous value in place.
TEST_F(DirectorTest, BadSizesAreIgnored) {
    LogCapture cap;
    director()->setFrameSize(0, 100);
    director()->setDesignResolutionSize(-5, 10, ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(director()->getFrameSize(), Size(1363, 768));
    EXPECT_EQ(director()->getDesignResolutionSize(), Size(1363, 768));
    EXPECT_EQ(cap.count("ignoring"), 2u);
}

// --- scene changes -----------------------------------------------------------

TEST_F(DirectorTest, ReplaceSceneTakesEffectNextFrameInLifecycleOrder) {
    auto* a = JournalScene::create("A", &j);
    runScene(a);
    EXPECT_EQ(j, (Journal{"A:enter", "A:entered"}));
    EXPECT_EQ(director()->getRunningScene(), a);

    j.clear();
    auto* b = JournalScene::create("B", &j);
    // This only queues B. A stays the running scene and hears nothing until the frame comes; the
    // cleanup flag is already set because A will not be returned to.
    director()->replaceScene(b);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_TRUE(director()->isSendCleanupToScene());
    EXPECT_TRUE(j.empty());
    advanceFrames(1);
    // The old scene is gone completely, cleanup included, before the new one enters.
    EXPECT_EQ(j, (Journal{"A:leaving", "A:exit", "A:cleanup", "B:enter", "B:entered"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    EXPECT_FALSE(director()->isSendCleanupToScene());
}

// B is overwritten while still waiting, so it never enters and leaves no entry at all.
TEST_F(DirectorTest, TwoReplacementsInOneFrameShowOnlyTheLast) {
    runScene(JournalScene::create("A", &j));
    j.clear();
    director()->replaceScene(JournalScene::create("B", &j));
    director()->replaceScene(JournalScene::create("C", &j));
    advanceFrames(1);
    EXPECT_EQ(j, (Journal{"A:leaving", "A:exit", "A:cleanup", "C:enter", "C:entered"}));
}

TEST_F(DirectorTest, PushKeepsTheSceneBelowAndPopReturnsToIt) {
    auto* a = JournalScene::create("A", &j);
    runScene(a);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    j.clear();
    director()->pushScene(JournalScene::create("B", &j));
    advanceFrames(1);
    // A exits without "A:cleanup": it stays on the stack and keeps its timer for its return. The
    // pop further down does clean up B, which is dropped for good.
    EXPECT_EQ(j, (Journal{"A:leaving", "A:exit", "B:enter", "B:entered"}));
    EXPECT_EQ(director()->getSceneCount(), 2u);
    // Read after the frame that switched scenes, so a tick in that frame does not disturb the
    // comparison.
    const int ticksWhenPushed = ticks;
    advanceFrames(10);
    EXPECT_EQ(ticks, ticksWhenPushed);  // the scene below is paused

    j.clear();
    director()->popScene();
    advanceFrames(1);
    EXPECT_EQ(j, (Journal{"B:leaving", "B:exit", "B:cleanup", "A:enter", "A:entered"}));
    EXPECT_EQ(director()->getRunningScene(), a);
    advanceFrames(5);
    EXPECT_EQ(ticks, ticksWhenPushed + 5);
}

TEST_F(DirectorTest, PopToRootAndPopOfTheLastSceneEnds) {
    auto* root = JournalScene::create("R", &j);
    runScene(root);
    director()->pushScene(JournalScene::create("B", &j));
    advanceFrames(1);
    director()->pushScene(JournalScene::create("C", &j));
    advanceFrames(1);
    j.clear();
    director()->popToRootScene();
    advanceFrames(1);
    EXPECT_EQ(director()->getRunningScene(), root);
    EXPECT_EQ(director()->getSceneCount(), 1u);
    // B had already left when C was pushed over it, so it gets only its cleanup, and gets it
    // before the running C starts to leave.
    EXPECT_EQ(j, (Journal{"B:cleanup", "C:leaving", "C:exit", "C:cleanup", "R:enter", "R:entered"}));

    j.clear();
    // With one scene left, a pop means the end. `hasEnded()` turns true at once, while the root
    // scene leaves in the next frame and no scene runs after it.
    director()->popScene();
    EXPECT_TRUE(director()->hasEnded());
    advanceFrames(1);
    EXPECT_EQ(j, (Journal{"R:leaving", "R:exit", "R:cleanup"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, EndStopsTheLoopAtTheNextFrame) {
    auto* a = JournalScene::create("A", &j);
    runScene(a);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    j.clear();
    director()->end();
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_TRUE(j.empty());
    // The first of these frames tears the scene down before its timer can tick, and the other two
    // add nothing to the journal.
    advanceFrames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(j, (Journal{"A:leaving", "A:exit", "A:cleanup"}));
}

TEST_F(DirectorTest, RunWithSceneTwiceReplaces) {
    LogCapture cap;
    runScene(JournalScene::create("A", &j));
    // A second run call acts like a replacement: it logs the fact, and B takes over in the next
    // frame.
    director()->runWithScene(JournalScene::create("B", &j));
    advanceFrames(1);
    EXPECT_TRUE(cap.contains("replacing"));
    EXPECT_EQ(j.back(), "B:entered");
    director()->replaceScene(nullptr);  // ignored, logged
    EXPECT_TRUE(cap.contains("no scene"));
}

// --- the frame pump ----------------------------------------------------------

TEST_F(DirectorTest, StopAnimationFreezesTimersActionsAndSceneChanges) {
    Scene* a = runScene(JournalScene::create("A", &j));
    // Counts both the half-second timer and the queued function, so a zero proves that neither
    // ran.
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, 0.5f, "half");
    Node* n = Node::create();
    a->addChild(n);
    n->runAction(MoveBy::create(1, Vec2(60, 0)));
    director()->getScheduler()->performFunctionInMainThread([&] { ++ticks; });
    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimationRunning());
    director()->replaceScene(JournalScene::create("B", &j));
    const unsigned int frames = director()->getTotalFrames();
    // Long enough for the timer to fire four times and for the one-second move to finish, had they
    // not been frozen.
    runFor(2.0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(n->getPositionX(), 0.0f);
    EXPECT_EQ(director()->getRunningScene(), a);
    EXPECT_EQ(director()->getTotalFrames(), frames);
    EXPECT_NEAR(Clock::now(), 2.0, 1e-6);  // the clock itself goes on
    EXPECT_EQ(Clock::epochMillis(), kEpochMillis + 2000);

    director()->startAnimation();
    // The frozen two seconds are not caught up. This frame is far shorter than the timer's half
    // second, so only the queued function can raise the count; the waiting scene change goes
    // through as well.
    advanceFrames(1);
    EXPECT_EQ(ticks, 1);  // the queued function, no timer yet
    EXPECT_EQ(j.back(), "B:entered");
}

TEST_F(DirectorTest, PauseFreezesTheSchedulerButNotSceneChanges) {
    Scene* a = runScene(JournalScene::create("A", &j));
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    advanceFrames(5);
    EXPECT_EQ(ticks, 0);
    // Asked for and carried out while still paused: unlike `stopAnimation()`, a pause leaves the
    // scene change in the frame working.
    director()->replaceScene(JournalScene::create("B", &j));
    advanceFrames(1);
    EXPECT_EQ(j.back(), "B:entered");
    director()->resume();
    int bTicks = 0;
    director()->getRunningScene()->schedule([&](float) { ++bTicks; }, "tick");
    advanceFrames(2);
    EXPECT_EQ(bTicks, 2);
}

TEST_F(DirectorTest, RunForStepsTheAnimationIntervalAndMainLoopOneFrame) {
    runScene();
    const unsigned int f0 = director()->getTotalFrames();
    // At the default interval of 1/60 s, one second is 60 frames.
    runFor(1.0);
    EXPECT_EQ(director()->getTotalFrames() - f0, 60u);
    EXPECT_NEAR(Clock::now(), 1.0, 1e-6);
    runFor(0.01);  // shorter than a frame: one short step
    EXPECT_EQ(director()->getTotalFrames() - f0, 61u);
    EXPECT_NEAR(director()->getDeltaTime(), 0.01f, 1e-6f);
    director()->setAnimationInterval(0.1);
    // One call moves the clock by one interval, whatever its length: 1.0 + 0.01 + 0.1 = 1.11.
    director()->mainLoop();
    EXPECT_NEAR(Clock::now(), 1.11, 1e-6);
}

TEST_F(DirectorTest, ObjectsAutoreleasedInAFrameAreGoneAtItsEnd) {
    Scene* s = runScene();
    struct Probe : Ref {
        bool* gone;
        explicit Probe(bool* g) : gone(g) {}
        ~Probe() override { *gone = true; }
    };
    bool gone = false;
    // The probe is made inside a timer callback so that it enters the autorelease pool during the
    // frame; its destructor then reports whether the end of that frame released it.
    s->scheduleOnce([&](float) { (new Probe(&gone))->autorelease(); }, 0, "make");
    advanceFrames(1);
    EXPECT_TRUE(gone);
}

TEST_F(DirectorTest, DrawsOnlyWithARendererThroughTheHook) {
    runScene();
    int draws = 0;
    Scene* drawn = nullptr;
    director()->setDrawHook([&](Renderer*, Scene* s) {
        ++draws;
        drawn = s;
    });
    advanceFrames(2);
    EXPECT_EQ(draws, 0);
    int fakeRenderer = 0;
    // The director only draws when its renderer is not null. The hook ignores the pointer it is
    // given, so the address of an int will do.
    director()->setRenderer(reinterpret_cast<Renderer*>(&fakeRenderer));
    advanceFrames(2);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(drawn, director()->getRunningScene());
    // Cleared before `fakeRenderer` goes out of scope, so the director keeps no pointer to a dead
    // local.
    director()->setRenderer(nullptr);
}

TEST_F(DirectorTest, DestroyInstanceStartsAfresh) {
    Scene* a = runScene(JournalScene::create("A", &j));
    Node* n = Node::create();
    a->addChild(n);
    n->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    a->schedule([](float) {}, "tick");
    RefPtr<Node> keep(n);  // outlives the director: must not keep the old one's machinery busy
    j.clear();
    // Destroying the director takes the running scene through its full exit at once, with no frame
    // needed. It must also stop the endless action on `n`, which would never finish by itself and
    // whose node is still held by `keep`.
    Director::destroyInstance();
    EXPECT_EQ(j, (Journal{"A:leaving", "A:exit", "A:cleanup"}));
    EXPECT_EQ(keep->getNumberOfRunningActions(), 0u);
    Director* fresh = Director::getInstance();
    EXPECT_EQ(fresh->getRunningScene(), nullptr);
    EXPECT_EQ(fresh->getTotalFrames(), 0u);
    EXPECT_EQ(fresh->getSceneCount(), 0u);
}

// --- the fade transition -----------------------------------------------------

TEST_F(DirectorTest, FadeTransitionFadesThroughTheColourAndHandsOver) {
    auto* a = JournalScene::create("A", &j);
    runScene(a);
    auto* b = JournalScene::create("B", &j);
    // Keeps B alive independently of the director and the transition; `holdFade` does the same for
    // the fade, so its reference count can be read at the end.
    RefPtr<Scene> holdB(b);
    auto* fade = TransitionFade::create(1.0f, b, Color3B::WHITE);
    ASSERT_NE(fade, nullptr);
    RefPtr<TransitionScene> holdFade(fade);
    j.clear();
    director()->replaceScene(fade);
    advanceFrames(1);  // the transition starts
    // Both scenes are live during the fade: B has entered, but A has not exited. "A:exit" and
    // "B:entered" wait for the hand-over.
    EXPECT_EQ(j, (Journal{"A:leaving", "B:enter"}));
    EXPECT_EQ(director()->getRunningScene(), fade);
    EXPECT_TRUE(director()->isSendCleanupToScene());
    // Input is off while the transition runs; custom events still arrive.
    EXPECT_FALSE(director()->getEventDispatcher()->isInputEnabled());
    int customHeard = 0;
    auto* custom = director()->getEventDispatcher()->addCustomEventListener(
        "DirectorTest.during", [&](EventCustom*) { ++customHeard; });
    director()->getEventDispatcher()->dispatchCustomEvent("DirectorTest.during");
    EXPECT_EQ(customHeard, 1);
    director()->getEventDispatcher()->removeEventListener(custom);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(b->isVisible());

    Node* layer = fade->getChildByTag(TransitionFade::kFadeLayerTag);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(static_cast<LayerColor*>(layer)->getColor(), Color3B::WHITE);
    // The action spends its first frame at time zero, so 16 frames make 15 / 60 = 0.25 s. Fading
    // to full colour takes half of the one second, so the layer is at half of 255, about 128.
    advanceFrames(16);  // a quarter: half way to full colour
    EXPECT_NEAR(layer->getOpacity(), 128, 1);
    advanceFrames(15);  // half: full colour, the scenes swap
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(b->isVisible());
    // The swap at half time changes visibility only and makes no lifecycle calls.
    EXPECT_EQ(j, (Journal{"A:leaving", "B:enter"}));

    advanceFrames(29);
    // The action now stands at 59 / 60 s, one frame short of its end, so the fade must still be
    // running.
    EXPECT_EQ(director()->getRunningScene(), fade);
    advanceFrames(1);  // one second after the first frame of the fade
    EXPECT_EQ(j, (Journal{"A:leaving", "B:enter", "A:exit", "A:cleanup", "B:entered"}));
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_FALSE(director()->isSendCleanupToScene());
    EXPECT_TRUE(director()->getEventDispatcher()->isInputEnabled());
    EXPECT_TRUE(b->isRunning());
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(holdFade->getReferenceCount(), 1u);  // the director let go of the transition
}

// With no scene to fade out, the journal holds B's calls alone. 0.6 s leaves some frames to spare
// beyond the 0.5 s fade.
TEST_F(DirectorTest, FadeTransitionAsTheFirstSceneComesInFromNothing) {
    auto* b = JournalScene::create("B", &j);
    director()->runWithScene(TransitionFade::create(0.5f, b));
    runFor(0.6);
    EXPECT_EQ(director()->getRunningScene(), b);
    EXPECT_EQ(j, (Journal{"B:enter", "B:entered"}));
}

// A refused `create` returns null, so callers have to check its result before handing it to the
// director.
TEST_F(DirectorTest, TransitionIntoTheRunningSceneIsRefused) {
    LogCapture cap;
    Scene* a = runScene();
    EXPECT_EQ(TransitionFade::create(1.0f, a), nullptr);
    EXPECT_EQ(TransitionFade::create(1.0f, nullptr), nullptr);
    EXPECT_TRUE(cap.contains("already running"));
}

TEST_F(DirectorTest, ScenesUnderATransitionKeepTheirTimers) {
    Scene* a = runScene();
    int aTicks = 0, bTicks = 0;
    a->schedule([&](float) { ++aTicks; }, "tick");
    Scene* b = Scene::create();
    b->schedule([&](float) { ++bTicks; }, "tick");
    director()->replaceScene(TransitionFade::create(0.5f, b));
    // In a frame the timers run before the scene change. A therefore ticks in all ten frames,
    // while B, which enters at the end of the first, ticks in nine.
    advanceFrames(10);
    EXPECT_EQ(aTicks, 10);  // the outgoing scene still plays while it fades out
    EXPECT_EQ(bTicks, 9);   // the incoming one from the frame after it entered
    runFor(1.0);
    EXPECT_EQ(aTicks, 32);  // until the hand-over: the fade's first frame is the second, it lasts 30
}

TEST_F(DirectorTest, ReplacingTheSceneWhileATransitionRunsEndsItAndEntersTheNewScene) {
    auto* a = JournalScene::create("A", &j);
    runScene(a);
    auto* b = JournalScene::create("B", &j);
    RefPtr<Scene> holdB(b);
    int bTicks = 0;
    b->schedule([&](float) { ++bTicks; }, "tick");
    // Held so that the transition object outlives its replacement. The later checks then show that
    // its timeline was really stopped, not just that the object was freed.
    RefPtr<TransitionScene> fade(TransitionFade::create(1.0f, b));
    director()->replaceScene(fade.get());
    // Well before the half-way swap and the hand-over, so A and B are both entered at this point
    // and both have to be taken out.
    advanceFrames(5);  // half way into the fade-out
    auto* c = JournalScene::create("C", &j);
    j.clear();
    director()->replaceScene(c);
    advanceFrames(1);
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_TRUE(c->isRunning());
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning()) << "the scene that was coming in goes too";
    // The fade had switched input off and will never reach its own end, so being replaced must
    // switch input back on.
    EXPECT_TRUE(director()->getEventDispatcher()->isInputEnabled());
    EXPECT_FALSE(director()->isSendCleanupToScene());
    // Every scene entered is exited; the new one is entered once.
    auto count = [&](const std::string& line) { return std::count(j.begin(), j.end(), line); };
    EXPECT_EQ(count("A:exit"), 1);
    EXPECT_EQ(count("B:exit"), 1);
    EXPECT_EQ(count("B:cleanup"), 1);
    EXPECT_EQ(count("C:enter"), 1);
    EXPECT_EQ(count("C:entered"), 1);
    EXPECT_EQ(j.back(), "C:entered");
    // Read once C runs. Two seconds are more than the rest of the fade needed, so a timeline still
    // alive would have brought B in, and a timer of B still scheduled would have raised the count.
    const int ticks = bTicks;
    runFor(2.0);  // the transition's own timeline is gone: nothing hands over to B
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(bTicks, ticks);
    EXPECT_EQ(director()->getSceneCount(), 1u);
}

} // namespace
} // namespace eng
