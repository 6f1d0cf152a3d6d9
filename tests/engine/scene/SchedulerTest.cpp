/*
 * Drives the scheduler frame by frame through the engine fixture and checks which callbacks run,
 * in which frame and in what order. The callbacks only write to locals of the test body, such as
 * counters, a list of frame numbers or a log of names, and the assertions read those once the
 * frames have been pumped. Together the cases pin down the order within one pass: updates by
 * priority, then timers, then functions queued for the main thread. Several cases change the
 * schedule from inside a callback, or queue work from other threads, to fix whether the change
 * counts in the current pass or the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

class SchedulerTest : public EngineTest {
protected:
    Scheduler* sched() { return director()->getScheduler(); }
    // Pumps n frames of 1/60 s, counting them from 1.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // Incremented before the clock advances, so a callback that reads it sees the number
            // of the frame it is running in.
            ++frame;
            advance(kFrame);
        }
    }
    // Moves only through frames(); a direct advance() leaves it as it is.
    int frame = 0;
    // Only the addresses matter, as keys that tell the targets apart; the values are never read.
    int a = 0, b = 0, c = 0;  // targets
};

TEST_F(SchedulerTest, UpdatesRunByPriorityThenInSchedulingOrder) {
    std::vector<std::string> order;
    int d = 0;
    sched()->scheduleUpdate(&a, 5, false, [&](float) { order.push_back("a5"); });
    sched()->scheduleUpdate(&b, -1, false, [&](float) { order.push_back("b-1"); });
    sched()->scheduleUpdate(&c, 0, false, [&](float) { order.push_back("c0"); });
    sched()->scheduleUpdate(&d, 0, false, [&](float) { order.push_back("d0"); });
    frames(1);
    // Lower numbers run first, although a5 was scheduled before the others. c0 and d0 share
    // priority 0 and keep the order in which they were scheduled.
    EXPECT_EQ(order, (std::vector<std::string>{"b-1", "c0", "d0", "a5"}));

    // A new priority moves the entry.
    order.clear();
    // Same target as a5, so this replaces the callback along with the priority: a5 does not appear
    // in the next frame.
    sched()->scheduleUpdate(&a, -10, false, [&](float) { order.push_back("a-10"); });
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a-10", "b-1", "c0", "d0"}));
}

TEST_F(SchedulerTest, UpdatesGetTheFrameTimeAndTimeScale) {
    float got = 0;
    sched()->scheduleUpdate(&a, 0, false, [&](float dt) { got = dt; });
    advance(0.25f);
    EXPECT_FLOAT_EQ(got, 0.25f);
    sched()->setTimeScale(0.5f);
    advance(0.25f);
    EXPECT_FLOAT_EQ(got, 0.125f);
}

struct TimerCase {
    // Printed when a case fails, because the generated test names carry only an index.
    const char* name;
    float interval;
    // Counts the calls after the first: 2 repeats give three calls.
    unsigned int repeat;
    // When set, it takes the place of the first interval: a delay of 1 s with an interval of 0.5 s
    // fires at frames 60 and 90, not first at 90.
    float delay;
    std::vector<int> firingFrames;  // within the first 120 frames
};

class TimerTable : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTable, FiresOnExactFrames) {
    const TimerCase& tc = GetParam();
    std::vector<int> fired;
    sched()->schedule([&](float) { fired.push_back(frame); }, &a, tc.interval, tc.repeat, tc.delay, false, "t");
    frames(120);
    EXPECT_EQ(fired, tc.firingFrames) << tc.name;
    const bool forever = tc.repeat == Scheduler::REPEAT_FOREVER;
    // Every finite case has made its last call by frame 90, so after 120 frames its key must be
    // gone without an explicit unschedule.
    EXPECT_EQ(sched()->isScheduled("t", &a), forever) << tc.name;
}

// The upper bound is included: (6, 6, 120) gives 6, 12 and so on up to 120.
std::vector<int> everyNthFrame(int n, int first, int upTo) {
    std::vector<int> v;
    for (int f = first; f <= upTo; f += n) v.push_back(f);
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Timers, TimerTable,
    ::testing::Values(
        TimerCase{"once, no delay: next update", 0, 0, 0, {1}},
        TimerCase{"every frame", 0, Scheduler::REPEAT_FOREVER, 0, everyNthFrame(1, 1, 120)},
        TimerCase{"every frame, 2 repeats", 0, 2, 0, {1, 2, 3}},
        TimerCase{"0.1 s, 2 repeats", 0.1f, 2, 0, {6, 12, 18}},
        TimerCase{"0.1 s forever", 0.1f, Scheduler::REPEAT_FOREVER, 0, everyNthFrame(6, 6, 120)},
        TimerCase{"once after 0.25 s", 0, 0, 0.25f, {15}},
        TimerCase{"delay 1 s then every 0.5 s, 1 repeat", 0.5f, 1, 1.0f, {60, 90}},
        TimerCase{"delay 0.5 s then every frame, 2 repeats", 0, 2, 0.5f, {30, 31, 32}},
        TimerCase{"interval 1 s, once", 1.0f, 0, 0, {60}}),
    [](const ::testing::TestParamInfo<TimerCase>& i) { return "case" + std::to_string(i.index); });

TEST_F(SchedulerTest, LongFrameFiresOnceAndKeepsThePhase) {
    std::vector<float> given;
    sched()->schedule([&](float dt) { given.push_back(dt); }, &a, 0.1f, false, "t");
    advance(0.35f);  // three and a half intervals: one call, not a burst
    ASSERT_EQ(given.size(), 1u);
    EXPECT_FLOAT_EQ(given[0], 0.35f);  // the time since it was scheduled
    // 0.05 left over + 0.04 = 0.09, still short of the interval.
    advance(0.04f);
    EXPECT_EQ(given.size(), 1u);
    advance(0.01f);  // 0.05 left over + 0.05 = one interval
    EXPECT_EQ(given.size(), 2u);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainChangesOnlyItsInterval) {
    int calls = 0, other = 0;
    sched()->schedule([&](float) { ++calls; }, &a, 0.5f, false, "t");
    // The key "t" already exists on this target, so this callback is dropped and the first one
    // carries on at the new interval.
    sched()->schedule([&](float) { ++other; }, &a, 0.1f, false, "t");
    runFor(1.0);
    EXPECT_EQ(other, 0);
    // 1 s at 0.1 s makes 10 calls; the old 0.5 s interval would have made 2.
    EXPECT_EQ(calls, 10);
}

TEST_F(SchedulerTest, PausedTargetsStandStillAndDoNotCountTime) {
    int updates = 0;
    std::vector<int> fired;
    sched()->scheduleUpdate(&a, 0, false, [&](float) { ++updates; });
    sched()->schedule([&](float) { fired.push_back(frame); }, &a, 0.5f, false, "t");
    frames(15);
    sched()->pauseTarget(&a);
    EXPECT_TRUE(sched()->isTargetPaused(&a));
    frames(60);
    EXPECT_EQ(updates, 15);
    EXPECT_TRUE(fired.empty());
    sched()->resumeTarget(&a);
    frames(15);  // 15 + 15 frames of counted time = 0.5 s
    EXPECT_EQ(updates, 30);
    // The frame counter runs on during the pause: 15 + 60 + 15 = 90.
    EXPECT_EQ(fired, std::vector<int>{90});
}

TEST_F(SchedulerTest, ScheduledPausedWaitsForResume) {
    int calls = 0;
    sched()->schedule([&](float) { ++calls; }, &a, 0, true, "t");
    frames(5);
    EXPECT_EQ(calls, 0);
    sched()->resumeTarget(&a);
    frames(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    int self = 0, victimUpdate = 0, victimTimer = 0;
    // Scheduled first, so it runs before the victims in every pass.
    sched()->schedule(
        [&](float) {
            ++self;
            if (self == 3) {
                sched()->unschedule("self", &a);
                sched()->unscheduleUpdate(&b);
                sched()->unschedule("victim", &b);
            }
        },
        &a, 0, false, "self");
    sched()->scheduleUpdate(&b, 10, false, [&](float) { ++victimUpdate; });
    sched()->schedule([&](float) { ++victimTimer; }, &b, 0, false, "victim");
    frames(10);
    EXPECT_EQ(self, 3);
    // The update ran before the timers in passes 1 to 3; the victim timer only in passes 1 and 2.
    EXPECT_EQ(victimUpdate, 3);
    EXPECT_EQ(victimTimer, 2);
    EXPECT_FALSE(sched()->isScheduled("self", &a));
}

TEST_F(SchedulerTest, UpdateMayRemoveAndReaddItself) {
    int first = 0, second = 0;
    sched()->scheduleUpdate(&a, 0, false, [&](float) {
        ++first;
        sched()->unscheduleUpdate(&a);
        // Added while the update pass is still running, so it misses frame 1 and runs in frames 2
        // and 3.
        sched()->scheduleUpdate(&a, 0, false, [&](float) { ++second; });
    });
    frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);  // the replacement starts with the next pass
}

TEST_F(SchedulerTest, TimersScheduledDuringAPassStartWithTheNext) {
    std::vector<int> fired;
    sched()->schedule(
        [&](float) {
            fired.push_back(frame);
            // The offset of 100 marks calls of the inner timer: 102 is the inner one in frame 2.
            sched()->schedule([&](float) { fired.push_back(100 + frame); }, &b, 0, 0, 0, false, "inner");
        },
        &a, 0, 0, 0, false, "outer");
    frames(3);
    EXPECT_EQ(fired, (std::vector<int>{1, 102}));
}

TEST_F(SchedulerTest, OnceTimerIsNoLongerScheduledDuringItsCall) {
    // Starts as true so that the check below fails if the callback never runs.
    bool scheduledInside = true;
    int rescheduledCalls = 0;
    sched()->schedule(
        [&](float) {
            scheduledInside = sched()->isScheduled("t", &a);
            // Scheduling the same key again from its last call works.
            sched()->schedule([&](float) { ++rescheduledCalls; }, &a, 0, 0, 0, false, "t");
        },
        &a, 0, 0, 0.1f, false, "t");
    // The delay of 0.1 s ends at frame 6 and the replacement is due one frame later, so ten frames
    // leave room for both.
    frames(10);
    EXPECT_FALSE(scheduledInside);
    EXPECT_EQ(rescheduledCalls, 1);
}

TEST_F(SchedulerTest, UnscheduleAllForTargetAndAllKeepTheActionManager) {
    Scene* scene = runScene();
    int ua = 0, ta = 0, ub = 0;
    sched()->scheduleUpdate(&a, 0, false, [&](float) { ++ua; });
    sched()->schedule([&](float) { ++ta; }, &a, 0, false, "t");
    sched()->scheduleUpdate(&b, 0, false, [&](float) { ++ub; });
    // Takes away both the update and the timer of a before any frame has run, and leaves b alone.
    sched()->unscheduleAllForTarget(&a);
    frames(1);
    EXPECT_EQ(ua + ta, 0);
    EXPECT_EQ(ub, 1);

    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    // The action is already running here; it must go on while the update of b stops.
    sched()->unscheduleAll();
    frames(31);  // first tick plus 30 frames
    EXPECT_EQ(ub, 1);
    // 30 counted frames are 0.5 s, half of the 1 s move by 60.
    EXPECT_NEAR(n->getPositionX(), 30.0f, 1e-3f);
}

TEST_F(SchedulerTest, MainThreadFunctionsRunAfterTimersInTheNextPass) {
    std::vector<std::string> order;
    sched()->schedule([&](float) { order.push_back("timer"); }, &a, 0, 0, 0, false, "t");
    std::thread worker([&] {
        sched()->performFunctionInMainThread([&] {
            order.push_back("fn");
            // Queued while the queue is being worked off, so it waits for the following pass.
            sched()->performFunctionInMainThread([&] { order.push_back("queued by fn"); });
        });
    });
    worker.join();
    // Queueing runs nothing by itself, neither on the worker nor at the join; the function waits
    // for a frame.
    EXPECT_TRUE(order.empty());
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "fn"}));
    frames(1);
    EXPECT_EQ(order.back(), "queued by fn");
}

TEST_F(SchedulerTest, ManyThreadsQueueSafely) {
    int count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The increments run inside frames() on the test's own thread, after the joins, so a
            // plain int is enough for the count.
            for (int i = 0; i < 250; ++i) sched()->performFunctionInMainThread([&] { ++count; });
        });
    for (auto& t : threads) t.join();
    frames(1);
    // 4 threads x 250 functions, all run in a single pass.
    EXPECT_EQ(count, 1000);
}

TEST_F(SchedulerTest, NodeTimersFollowTheNodesLifecycle) {
    Scene* scene = runScene();
    RefPtr<Node> held(Node::create());  // survives the frames it spends outside the scene
    Node* n = held.get();
    int calls = 0;
    n->schedule([&](float) { ++calls; }, "tick");  // not running yet: paused
    frames(3);
    EXPECT_EQ(calls, 0);
    scene->addChild(n);
    frames(3);
    // Entering the running scene resumes the timer. The three frames spent outside are not made up
    // for, so the count is 3 and not 6.
    EXPECT_EQ(calls, 3);
    n->removeFromParentAndCleanup(true);  // cleanup unschedules
    frames(3);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(n->isScheduled("tick"));
}

} // namespace
} // namespace eng
