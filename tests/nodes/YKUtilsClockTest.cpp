// YKUtils services that read the engine clock or the scene graph: the
// millisecond clock, random numbers, click debouncing, delayed execution,
// scene replacement, world boxes, anchors and node queries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/NodesFixture.h"
#include "engine/scene/Scheduler.h"
#include "engine/render/TransitionFade.h"
#include "nodes/YKUtils.h"

namespace nodestest {
namespace {

// Checks the YKUtils helpers that depend on time or on nodes in a scene. Tests never wait: they
// move the engine clock with advanceMs, or run ticks with frame and runFor, and then look at the
// effect. The click times and the number in the delayed-call keys outlive a single test, so tests
// use click keys of their own and count timer keys from the last number used. The later tests
// build small node trees whose boxes, scales and angles can be worked out by hand.
class YKUtilsClockTest : public NodesFixture {};

TEST_F(YKUtilsClockTest, MillisecondReadsTheEngineClock) {
    const int64_t start = YKUtils::millisecond();
    EXPECT_EQ(start, eng::EngineTest::kEpochMillis);
    advanceMs(123);
    EXPECT_EQ(YKUtils::millisecond(), start + 123);
    frame(0.5f);
    // The 123 ms from advanceMs and the 500 ms of the frame add up to 623.
    EXPECT_EQ(YKUtils::millisecond(), start + 623);
}

TEST_F(YKUtilsClockTest, RandomIntUsesTheOneGeneratorAndZeroDrawsNothing) {
    // Seeding twice with the same number gives the same first draw. If randomInt(0) consumed a
    // value, the next rand() would return the second one instead.
    std::srand(42);
    const int first = std::rand();
    std::srand(42);
    EXPECT_EQ(YKUtils::randomInt(0), 0);
    EXPECT_EQ(std::rand(), first);  // randomInt(0) did not draw
    // The upper bound is exclusive, so 0 is the one possible result for 1.
    EXPECT_EQ(YKUtils::randomInt(1), 0);
    for (int i = 0; i < 200; ++i) {
        int r = YKUtils::randomInt(7);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 7);
    }
    // randomize seeds with the clock's whole seconds.
    YKUtils::randomize();
    // The draw after randomize must equal the draw after seeding by hand. The clock does not move
    // between the two, so both use the same second.
    const int a = std::rand();
    std::srand(static_cast<unsigned int>(eng::Clock::epochSeconds()));
    EXPECT_EQ(std::rand(), a);
}

// The two vectors run in parallel: accepted[i] is the expected answer to the call made at
// callsAtMs[i]. The times must not decrease, because the test advances the clock by their
// differences.
struct CanClickCase {
    // Used as the test's name suffix and as part of the process-wide click key, so it must be
    // unique and made of characters that are valid in a test name.
    const char* name;
    long ms;
    std::vector<int> callsAtMs;  // call times relative to the first call
    std::vector<bool> accepted;
};

class CanClickTest : public YKUtilsClockTest, public ::testing::WithParamInterface<CanClickCase> {};

TEST_P(CanClickTest, AcceptedOnlyWhenStrictlyMoreThanMsHavePassedSinceTheLastAcceptedCall) {
    const CanClickCase& c = GetParam();
    // Keys live for the whole process: one per case.
    const std::string key = std::string("canClick-") + c.name;
    int now = 0;
    std::vector<bool> got;
    for (int at : c.callsAtMs) {
        // Turns times counted from the first call into clock steps: {0, 400, 600} advances by 0,
        // 400 and 200.
        advanceMs(at - now);
        now = at;
        got.push_back(YKUtils::canClick(key.c_str(), c.ms));
    }
    EXPECT_EQ(got, c.accepted);
}

// In the last case 301 is accepted since 301 > 300, 600 is refused as only 299 ms after 301, and
// 602 is accepted as 301 ms after it. The refused call at 600 does not become the new starting
// point.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanClickTest,
    ::testing::Values(
        // a refused call in between does not extend the wait
        CanClickCase{"refusedDoesNotExtend", 500, {0, 400, 600}, {true, false, true}},
        CanClickCase{"boundary", 500, {0, 500, 501}, {true, false, true}},
        CanClickCase{"zeroNeedsOneMs", 0, {0, 0, 1, 1}, {true, false, true, false}},
        CanClickCase{"restartsFromAccepted", 300, {0, 301, 600, 602}, {true, true, false, true}}),
    [](const ::testing::TestParamInfo<CanClickCase>& p) { return std::string(p.param.name); });

TEST_F(YKUtilsClockTest, CanClickKeysAreIndependent) {
    EXPECT_TRUE(YKUtils::canClick("independent-a", 1000));
    EXPECT_TRUE(YKUtils::canClick("independent-b", 1000));
    // The clock has not moved, so this is refused because of the first call under the same key;
    // the call under the other key had no effect on it.
    EXPECT_FALSE(YKUtils::canClick("independent-a", 1000));
    EXPECT_EQ(YKUtils::s_canClickLastTimeMap.count("independent-a"), 1u);
}

TEST_F(YKUtilsClockTest, DelayedCallsRunOnceEachUnderTheirOwnKey) {
    // The key number goes on rising across tests in one process, so the expected keys are counted
    // from the last one used and not from 1.
    const int32_t before = YKUtilsTimer::lastKeyNumber();
    int a = 0, b = 0;
    float step = -1;
    YKUtils::delayExecute(0.5f, [&](float dt) {
        ++a;
        step = dt;
    });
    YKUtils::delayExecute(0.5f, [&](float) { ++b; });
    const std::string keyA = "_utilsTimer" + std::to_string(before + 1);
    const std::string keyB = "_utilsTimer" + std::to_string(before + 2);
    if (before == 0) {
        // The first delayed calls of the process.
        EXPECT_EQ(keyA, "_utilsTimer1");
        EXPECT_EQ(keyB, "_utilsTimer2");
    }
    eng::Scheduler* scheduler = director->getScheduler();
    ASSERT_NE(YKUtilsTimer::current(), nullptr);
    EXPECT_TRUE(scheduler->isScheduled(keyA, YKUtilsTimer::current()));
    EXPECT_TRUE(scheduler->isScheduled(keyB, YKUtilsTimer::current()));
    // 0.45 s is still short of the 0.5 s delay. The next 0.1 s brings the total to 0.55 s, past
    // it.
    runFor(0.45);
    EXPECT_EQ(a + b, 0);
    runFor(0.1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_GT(step, 0);
    // Running on for two more seconds would expose a timer that repeats instead of firing once.
    runFor(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Once the call has run, its key is gone from the scheduler.
    EXPECT_FALSE(scheduler->isScheduled(keyA, YKUtilsTimer::current()));
}

TEST_F(YKUtilsClockTest, ZeroDelayRunsOnTheNextTick) {
    int ran = 0;
    YKUtils::delayExecute(0, [&](float) { ++ran; });
    // Even with no delay the callback is not run inside delayExecute, so a caller can finish its
    // own work first.
    EXPECT_EQ(ran, 0);
    frame();
    EXPECT_EQ(ran, 1);
    frame();
    EXPECT_EQ(ran, 1);
}

TEST_F(YKUtilsClockTest, ANewTimerInstanceKeepsTheOldOnesCallsWaiting) {
    int ran = 0;
    YKUtils::delayExecute(0.1f, [&](float) { ++ran; });
    YKUtilsTimer* old = YKUtilsTimer::current();
    // Replaces the current timer while a call is still waiting on the old one. Both calls must
    // run, so losing the current role must not cancel what the old instance scheduled.
    YKUtilsTimer* fresh = YKUtilsTimer::makeNewCurrent();
    EXPECT_NE(old, fresh);
    YKUtils::delayExecute(0.1f, [&](float) { ++ran; });
    runFor(0.3);
    EXPECT_EQ(ran, 2);
}

// No YKUtils function is called first, so this test holds only while nothing that ran earlier in
// the process has left one of these statics changed.
TEST_F(YKUtilsClockTest, StaticStateStartValues) {
    EXPECT_FALSE(YKUtils::s_adsDisabled);
    EXPECT_EQ(YKUtils::s_adsLastPosY, -1);
    EXPECT_EQ(YKUtils::s_isLowPerformanceDevice, -2);
    EXPECT_EQ(YKUtils::s_isIPhone5, -2);
    EXPECT_FALSE(YKUtils::s_isCaptureScreen);
    EXPECT_EQ(YKUtils::last_screenshot_image, nullptr);
    EXPECT_EQ(YKUtils::s_bgMusicMute, -1);
    EXPECT_EQ(YKUtils::s_effectMute, -1);
    EXPECT_FLOAT_EQ(YKUtils::s_bgMusicVolume, 1.0f);
    EXPECT_TRUE(YKUtils::s_bgMusicChanged);
    EXPECT_TRUE(YKUtils::s_volume0Mute);
    EXPECT_FALSE(YKUtils::s_bgMusicIsPlaying);
    EXPECT_EQ(YKUtils::s_bgMusicEffectId, -1);
    EXPECT_TRUE(YKUtils::s_effectVector.empty());
    EXPECT_TRUE(YKUtils::s_effectKeyVector.empty());
    EXPECT_TRUE(YKUtils::s_currentBGMusic.empty());
    EXPECT_TRUE(YKUtils::s_deviceType.empty());
    EXPECT_TRUE(YKUtils::permissionListCache.empty());
    EXPECT_FALSE(YKUtils::s_isCaptureScreenFrameSize);
    EXPECT_EQ(YKUtils::s_isCaptureScreenOffset, Vec2(0, 0));
    EXPECT_TRUE(YKUtils::last_screenshot_fromfilename.empty());
}

// --- scenes ------------------------------------------------------------------------------

TEST_F(YKUtilsClockTest, ShowSceneDirectlyOrThroughAFade) {
    eng::Scene* next = eng::Scene::create();
    YKUtils::showScene(next, 0);
    // The new scene is not looked at until a frame has run, which gives the director its chance to
    // make the switch.
    frame();
    EXPECT_EQ(director->getRunningScene(), next);

    eng::Scene* faded = eng::Scene::create();
    YKUtils::showScene(faded, 0.5f);
    frame();
    // While the fade lasts, the running scene is the transition and not the target, so code that
    // compares scenes must allow for this.
    EXPECT_NE(dynamic_cast<eng::TransitionFade*>(director->getRunningScene()), nullptr);
    runFor(0.7);
    EXPECT_EQ(director->getRunningScene(), faded);

    eng::Scene* last = eng::Scene::create();
    // A caller may also build the transition itself and pass it without a duration.
    YKUtils::showScene(eng::TransitionFade::create(0.2f, last));
    runFor(0.5);
    EXPECT_EQ(director->getRunningScene(), last);
}

// --- world boxes, anchors, queries --------------------------------------------------------------

TEST_F(YKUtilsClockTest, WorldBoxesAndTheirUnion) {
    eng::Node* parent = eng::Node::create();
    parent->setPosition(Vec2(100, 100));
    parent->setScale(2);
    scene->addChild(parent);
    eng::Node* a = eng::Node::create();
    a->setContentSize(eng::Size(10, 10));
    a->setPosition(Vec2(5, 5));
    parent->addChild(a);
    eng::Node* b = eng::Node::create();
    b->setContentSize(eng::Size(10, 20));
    b->setPosition(Vec2(300, 0));
    scene->addChild(b);
    // The parent's position and scale both apply: the origin is 100 + 2 * 5 = 110 and the size 2 *
    // 10 = 20.
    EXPECT_EQ(YKUtils::calculateAABBInWorld(a), Rect(110, 110, 20, 20));
    Rect r = YKUtils::calculateAABBInWorld(a);
    // The union spans x from 110 to 310 and y from 0 to 130, which gives 200 x 130.
    EXPECT_EQ(YKUtils::combineAABBInWorld(r, b), Rect(110, 0, 200, 130));
    // The cast gives the null a node type for the call. A null node is skipped and does not pull
    // the box towards the origin.
    EXPECT_EQ(YKUtils::combineAABBInWorld(a, b, static_cast<eng::Node*>(nullptr)), Rect(110, 0, 200, 130));
    EXPECT_EQ(YKUtils::combineAABBInWorld(static_cast<eng::Node*>(nullptr)), Rect(0, 0, 0, 0));
    eng::Node* loose = eng::Node::create();
    loose->setContentSize(eng::Size(3, 4));
    loose->setPosition(Vec2(1, 2));
    // Without a parent the node's own position and size are already the result.
    EXPECT_EQ(YKUtils::calculateAABBInWorld(loose), Rect(1, 2, 3, 4));
}

TEST_F(YKUtilsClockTest, AnchorChangesKeepTheNodeInPlace) {
    eng::Node* n = eng::Node::create();
    n->setContentSize(eng::Size(100, 50));
    n->setPosition(Vec2(10, 20));
    n->setScaleX(2);
    scene->addChild(n);
    const Rect before = n->getBoundingBox();
    YKUtils::setNodeAnchorPoint(n, Vec2(0.5f, 0.5f));
    EXPECT_EQ(n->getBoundingBox(), before);
    // The anchor moves by half the size, so the position must follow by 0.5 * 100 * 2 = 100 in x
    // and 0.5 * 50 = 25 in y. Leaving out the x scale would give 60 instead of 110.
    EXPECT_EQ(n->getPosition(), Vec2(110, 45));

    // The second form is exact also for a rotated and skewed node.
    n->setRotation(33);
    n->setSkewX(10);
    // A bounding box is too coarse for a turned and skewed node, so one fixed corner is followed
    // in world space instead.
    const Vec2 corner = n->convertToWorldSpace(Vec2(0, 0));
    YKUtils::setNodeAnchorPoint2(n, Vec2(1, 0));
    const Vec2 after = n->convertToWorldSpace(Vec2(0, 0));
    EXPECT_NEAR(after.x, corner.x, 1e-3);
    EXPECT_NEAR(after.y, corner.y, 1e-3);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(1, 0));

    // With this flag set the anchor has no part in placing the node, so changing the anchor must
    // leave the position alone.
    n->setIgnoreAnchorPointForPosition(true);
    const Vec2 pos = n->getPosition();
    YKUtils::setNodeAnchorPoint2(n, Vec2(0, 1));
    EXPECT_EQ(n->getPosition(), pos);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0, 1));
}

TEST_F(YKUtilsClockTest, VisibilityUpTheParents) {
    eng::Node* parent = eng::Node::create();
    eng::Node* child = eng::Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_TRUE(YKUtils::isVisibleInParent(child));
    // Hiding the scene, two levels up, is enough: the child's own flag is still true.
    scene->setVisible(false);
    EXPECT_FALSE(YKUtils::isVisibleInParent(child));
    scene->setVisible(true);
    child->setVisible(false);
    EXPECT_FALSE(YKUtils::isVisibleInParent(child));
    // Null counts as visible, so a true result does not prove that there is a node.
    EXPECT_TRUE(YKUtils::isVisibleInParent(nullptr));
}

TEST_F(YKUtilsClockTest, FindByTagAndNamePrefixPreferDirectChildren) {
    eng::Node* first = eng::Node::create();
    first->setName("panel");
    scene->addChild(first);
    eng::Node* deep = eng::Node::create();
    deep->setTag(9);
    deep->setName("button_deep");
    first->addChild(deep);
    eng::Node* direct = eng::Node::create();
    direct->setTag(9);
    direct->setName("button_direct");
    scene->addChild(direct);
    // The panel was added first and holds a node with the same tag. A plain depth-first walk would
    // return that one; here the direct child wins although it comes later.
    EXPECT_EQ(YKUtils::findChildByTag(scene, 9), direct);
    EXPECT_EQ(YKUtils::findChildByNameStartWith(scene, "button"), direct);
    EXPECT_EQ(YKUtils::findChildByNameStartWith(scene, "button_d"), direct);
    // This longer prefix rules out the direct child, so the search goes on into the panel.
    EXPECT_EQ(YKUtils::findChildByNameStartWith(scene, "button_de"), deep);
    EXPECT_EQ(YKUtils::findChildByTag(first, 9), deep);
    EXPECT_EQ(YKUtils::findChildByTag(scene, 10), nullptr);
    EXPECT_EQ(YKUtils::findChildByNameStartWith(scene, "nothing"), nullptr);
}

TEST_F(YKUtilsClockTest, WorldScaleAndRotationAccumulate) {
    eng::Node* parent = eng::Node::create();
    parent->setScale(0.5f);
    parent->setRotationSkewX(10);
    parent->setRotationSkewY(20);
    scene->addChild(parent);
    eng::Node* child = eng::Node::create();
    child->setScaleX(2);
    child->setScaleY(4);
    child->setRotation(5);
    parent->addChild(child);
    scene->setScale(3);
    // Scales multiply up to and including the scene: 2 * 0.5 * 3 = 3 in x and 4 * 0.5 * 3 = 6 in
    // y.
    EXPECT_EQ(YKUtils::getNodeToWorldScale(child), Vec2(3, 6));
    // Angles add up: 5 + 10 = 15 for x and 5 + 20 = 25 for y. The single-value form gives the x
    // sum.
    EXPECT_FLOAT_EQ(YKUtils::getNodeToWorldRotation(child), 15);
    EXPECT_EQ(YKUtils::getNodeToWorldRotationXY(child), Vec2(15, 25));
}

} // namespace
} // namespace nodestest
