// Animation state on the virtual clock: tracks, queues with delays, mixes,
// reverse play, completion and the order of notifications.
#include "support/SkelTestUtil.h"

#include <sstream>

using namespace eng::skel;
using skeltest::step;

namespace {

std::string describe(const Notification& n) {
    std::ostringstream os;
    const char* kind[] = {"start", "end", "complete", "event"};
    os << kind[static_cast<int>(n.type)] << " " << n.entry->animation()->name;
    if (n.type == EventType::Complete) os << " " << n.loopCount;
    if (n.type == EventType::Event) {
        os << " " << n.event->data->name << " " << n.event->intValue;
        if (n.event->hasString) os << " " << n.event->stringValue;
    }
    return os.str();
}

class AnimationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        loaded = skeltest::load(skeltest::fixture("puppet.json"));
        ASSERT_TRUE(loaded.data) << loaded.error;
        skeleton = std::make_unique<Skeleton>(*loaded.data);
        stateData = std::make_unique<AnimationStateData>(*loaded.data);
        state = std::make_unique<AnimationState>(*stateData);
        state->setListener([this](const Notification& n) { log.push_back(describe(n)); });
    }
    // Applies the state and reads the body bone's rotation relative to its setup (90).
    float bodyTurn() {
        skeleton->setToSetupPose();
        state->apply(*skeleton);
        return skeleton->findBone("body")->rotation - 90;
    }
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    skeltest::Loaded loaded;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(AnimationStateTest, LoopingEntryReportsEventsAndCompletesEveryLoop) {
    TrackEntry* walk = state->setAnimation(0, "walk", true);
    ASSERT_TRUE(walk);
    EXPECT_EQ(take(), Log{"start walk"});
    EXPECT_FLOAT_EQ(walk->endTime(), 1);
    EXPECT_TRUE(walk->loop);

    struct Frame {
        float time;
        Log log;
    };
    // Steps of 0.25 s. A key at 0 fires on the first step; at the end of a
    // loop the key at 1 comes before the completion, the key at 0 of the next
    // loop after it.
    const Frame frames[] = {
        {0.25f, {"event walk step 1"}},
        {0.5f, {"event walk sound 0 thud"}},
        {0.75f, {}},
        {1.0f, {"event walk step 2", "complete walk 1", "event walk step 1"}},
        {1.25f, {}},
        {1.5f, {"event walk sound 0 thud"}},
        {2.0f, {"event walk step 2", "complete walk 2", "event walk step 1"}},
    };
    float now = 0;
    for (const Frame& f : frames) {
        while (now < f.time - 1e-6f) {
            step(*state, 0.25f);
            now += 0.25f;
            if (now < f.time - 1e-6f) {
                EXPECT_EQ(take(), Log{}) << now;
            }
        }
        EXPECT_EQ(take(), f.log) << "at " << f.time;
        EXPECT_NEAR(walk->time(), f.time, 1e-5f);
    }
    EXPECT_TRUE(walk->isComplete());  // completed after its first loop already
    EXPECT_NEAR(walk->animationTime(), 0, 1e-5f);
}

TEST_F(AnimationStateTest, SinglePassCompletesOnceAndHoldsItsLastPose) {
    TrackEntry* walk = state->setAnimation(0, "walk", false);
    take();
    step(*state, 0.6f);
    EXPECT_EQ(take(), (Log{"event walk step 1", "event walk sound 0 thud"}));
    EXPECT_FALSE(walk->isComplete());
    step(*state, 0.6f);
    EXPECT_EQ(take(), (Log{"event walk step 2", "complete walk 1"}));
    EXPECT_TRUE(walk->isComplete());
    step(*state, 5.0f);
    EXPECT_EQ(take(), Log{});
    EXPECT_EQ(state->getCurrent(0), walk);  // stays current, holding its end
    EXPECT_NEAR(bodyTurn(), 90, 1e-3f);
}

TEST_F(AnimationStateTest, OneLongStepReportsOneCompletionAndOnePassOfKeys) {
    TrackEntry* walk = state->setAnimation(0, "walk", true);
    take();
    // 10000 loops less 0.01 s in one step, as a reverse play positions itself.
    step(*state, 1.0f * 10000 - 0.01f);
    Log got = take();
    // The keys of the last second: the end of loop 9999, then loop 10000 up to 0.99.
    EXPECT_EQ(got, (Log{"event walk step 2", "complete walk 9999", "event walk step 1", "event walk sound 0 thud"}));
    EXPECT_NEAR(walk->animationTime(), 0.99f, 2e-3f);
}

TEST_F(AnimationStateTest, ReversePlayRunsBackwardsAndCompletesAtEachStart) {
    TrackEntry* walk = state->setAnimation(0, "walk", true);
    step(*state, 1.0f * 10000 - 0.01f);
    take();
    state->timeScale = -1;
    EXPECT_NEAR(bodyTurn(), 89.1f, 0.2f);
    // Backwards keys come in descending time order; at the start of a loop the
    // key at 0 comes before the completion, the key at 1 of the loop before after it.
    struct Frame {
        float turn;
        Log log;
    };
    const Frame frames[] = {
        {0.74f * 90, {}},
        {0.49f * 90, {"event walk sound 0 thud"}},
        {0.24f * 90, {}},
        {0.99f * 90, {"event walk step 1", "complete walk 9999", "event walk step 2"}},
        {0.74f * 90, {}},
    };
    for (const Frame& f : frames) {
        step(*state, 0.25f);
        EXPECT_EQ(take(), f.log) << f.turn;
        EXPECT_NEAR(bodyTurn(), f.turn, 0.2f);
    }
    // Playing forward again from where the reverse play stands.
    state->timeScale = 1;
    float before = walk->time();
    step(*state, 0.1f);
    EXPECT_NEAR(walk->time(), before + 0.1f, 2e-3f);
}

TEST_F(AnimationStateTest, SinglePassReversePlayCompletesAtTheStart) {
    TrackEntry* jump = state->setAnimation(0, "jump", false);
    step(*state, 0.5f - 0.01f);
    take();
    state->timeScale = -1;
    step(*state, 0.2f);  // 0.49 -> 0.29
    EXPECT_EQ(take(), Log{});
    step(*state, 0.2f);  // 0.29 -> 0.09: passes the key at 0.25
    EXPECT_EQ(take(), Log{"event jump sound 0 boom"});
    step(*state, 0.2f);  // -> -0.11: the start is reached
    EXPECT_EQ(take(), Log{"complete jump 0"});
    step(*state, 0.2f);
    EXPECT_EQ(take(), Log{});
    EXPECT_LT(jump->time(), 0);
    EXPECT_FLOAT_EQ(jump->animationTime(), 0);
}

TEST_F(AnimationStateTest, QueuedEntryStartsAfterItsDelayFromThePreviousStart) {
    state->setAnimation(0, "jump", false);
    TrackEntry* walk = state->addAnimation(0, "walk", true, 0.3f);
    ASSERT_TRUE(walk);
    EXPECT_FLOAT_EQ(walk->delay, 0.3f);
    EXPECT_EQ(state->queued(0), std::vector<TrackEntry*>{walk});
    take();
    step(*state, 0.2f);
    EXPECT_EQ(take(), Log{});
    EXPECT_EQ(state->getCurrent(0)->animation()->name, "jump");
    // 0.2 -> 0.4: jump plays to 0.3 (its key at 0.25 fires), then walk takes
    // over and plays the remaining 0.1 s.
    step(*state, 0.2f);
    EXPECT_EQ(take(), (Log{"event jump sound 0 boom", "end jump", "start walk", "event walk step 1"}));
    EXPECT_EQ(state->getCurrent(0), walk);
    EXPECT_NEAR(walk->time(), 0.1f, 1e-5f);
    EXPECT_TRUE(state->queued(0).empty());
}

TEST_F(AnimationStateTest, EndOfOneEntryAndStartOfTheNextInTheSameFrame) {
    // Delay 0: right after the jump's single pass (0.5 s).
    state->setAnimation(0, "jump", false);
    TrackEntry* walk = state->addAnimation(0, "walk", true, 0);
    EXPECT_FLOAT_EQ(walk->delay, 0.5f);
    take();
    step(*state, 0.6f);
    EXPECT_EQ(take(), (Log{"event jump sound 0 boom", "event jump mark 0", "complete jump 1", "end jump", "start walk",
                           "event walk step 1"}));
    EXPECT_NEAR(walk->time(), 0.1f, 1e-5f);
}

TEST_F(AnimationStateTest, ChainedQueueMovesOnSeveralEntriesInOneStep) {
    state->setAnimation(0, "jump", false);
    state->addAnimation(0, "pose", false, 0.1f);
    state->addAnimation(0, "walk", false, 0.1f);  // counted from the start of "pose"
    take();
    step(*state, 0.25f);
    EXPECT_EQ(take(), (Log{"end jump", "start pose", "complete pose 1", "end pose", "start walk", "event walk step 1"}));
    EXPECT_NEAR(state->getCurrent(0)->time(), 0.05f, 1e-5f);
    // Negative delay: before the end of the entry before.
    TrackEntry* again = state->addAnimation(0, "jump", false, -0.25f);
    EXPECT_FLOAT_EQ(again->delay, 0.75f);
}

TEST_F(AnimationStateTest, EmptyTrackCountsTheDelayFromTheCall) {
    TrackEntry* walk = state->addAnimation(2, "walk", false, 0.5f);
    EXPECT_EQ(state->trackCount(), 3);
    EXPECT_EQ(state->getCurrent(2), nullptr);
    step(*state, 0.3f);
    EXPECT_EQ(take(), Log{});
    EXPECT_EQ(state->getCurrent(2), nullptr);
    step(*state, 0.3f);
    EXPECT_EQ(take(), (Log{"start walk", "event walk step 1"}));
    EXPECT_EQ(state->getCurrent(2), walk);
    EXPECT_NEAR(walk->time(), 0.1f, 1e-5f);
    // Without a delay an entry on an empty track starts at once.
    state->addAnimation(3, "pose", true, 0);
    EXPECT_EQ(take(), Log{"start pose"});
}

TEST_F(AnimationStateTest, SetReplacesTheCurrentEntryAndDropsTheQueue) {
    state->setAnimation(0, "walk", true);
    TrackEntry* queued = state->addAnimation(0, "jump", false, 0.2f);
    ASSERT_TRUE(queued);
    take();
    state->setAnimation(0, "pose", true);
    // The queued entry never started: no notification for it.
    EXPECT_EQ(take(), (Log{"end walk", "start pose"}));
    EXPECT_TRUE(state->queued(0).empty());
    step(*state, 0.5f);
    EXPECT_EQ(state->getCurrent(0)->animation()->name, "pose");
}

TEST_F(AnimationStateTest, ClearOneTrackOrAll) {
    state->setAnimation(0, "walk", true);
    state->setAnimation(1, "pose", true);
    state->addAnimation(1, "jump", false, 1);
    take();
    state->clearTrack(1);
    EXPECT_EQ(take(), Log{"end pose"});
    EXPECT_EQ(state->getCurrent(1), nullptr);
    EXPECT_TRUE(state->queued(1).empty());
    state->clearTrack(7);  // never used: nothing
    state->setAnimation(2, "jump", false);
    take();
    state->clearTracks();
    EXPECT_EQ(take(), (Log{"end walk", "end jump"}));
    for (int i = 0; i < state->trackCount(); ++i) EXPECT_EQ(state->getCurrent(i), nullptr);
    step(*state, 1);
    EXPECT_EQ(take(), Log{});
}

TEST_F(AnimationStateTest, MixFadesFromTheOldEntryToTheNew) {
    ASSERT_TRUE(stateData->setMix("pose", "walk", 0.5f));
    EXPECT_FALSE(stateData->setMix("pose", "fly", 0.5f));
    EXPECT_FLOAT_EQ(stateData->getMix(loaded.data->findAnimation("walk"), loaded.data->findAnimation("pose")), 0);
    state->setAnimation(0, "pose", true);
    step(*state, 0.1f);
    EXPECT_NEAR(bodyTurn(), 30, 1e-3f);
    take();
    TrackEntry* walk = state->setAnimation(0, "walk", true);
    EXPECT_FLOAT_EQ(walk->mixDuration, 0.5f);
    EXPECT_EQ(take(), (Log{"end pose", "start walk"}));
    ASSERT_TRUE(walk->mixingFrom());
    EXPECT_EQ(walk->mixingFrom()->animation()->name, "pose");
    struct Case {
        float dt, turn;
    };
    // walk turns 90 per second; the weight of walk grows over 0.5 s:
    // at 0.25 s: 30 + (22.5 - 30) x 0.5 = 26.25; at 0.5 s the mix is over.
    const Case cases[] = {{0.25f, 26.25f}, {0.25f, 45}, {0.25f, 67.5f}};
    for (const Case& c : cases) {
        step(*state, c.dt);
        EXPECT_NEAR(bodyTurn(), c.turn, 1e-3f);
    }
    EXPECT_EQ(walk->mixingFrom(), nullptr);
    // The ended entry made no notifications while it faded out.
    EXPECT_EQ(take(), (Log{"event walk step 1", "event walk sound 0 thud"}));
}

TEST_F(AnimationStateTest, DefaultMixAndNamedPairs) {
    stateData->defaultMix = 0.2f;
    stateData->setMix("walk", "jump", 0.4f);
    state->setAnimation(0, "walk", true);
    EXPECT_FLOAT_EQ(state->getCurrent(0)->mixDuration, 0);  // nothing to mix from
    EXPECT_FLOAT_EQ(state->setAnimation(0, "jump", false)->mixDuration, 0.4f);
    EXPECT_FLOAT_EQ(state->setAnimation(0, "walk", true)->mixDuration, 0.2f);
    EXPECT_FLOAT_EQ(state->addAnimation(0, "jump", false, 0)->mixDuration, 0.4f);
}

TEST_F(AnimationStateTest, EntryTimeScaleAndSettableTime) {
    TrackEntry* walk = state->setAnimation(0, "walk", true);
    walk->timeScale = 2;
    step(*state, 0.125f);
    EXPECT_NEAR(walk->time(), 0.25f, 1e-6f);
    take();
    // A jump in time fires nothing for the keys passed over.
    walk->setTime(0.9f);
    step(*state, 0.1f);  // 0.9 -> 1.1
    EXPECT_EQ(take(), (Log{"event walk step 2", "complete walk 1", "event walk step 1"}));
    walk->timeScale = 0;  // paused
    step(*state, 1);
    EXPECT_NEAR(walk->time(), 1.1f, 1e-5f);
    EXPECT_EQ(take(), Log{});
    state->timeScale = 0;  // the whole state paused
    walk->timeScale = 1;
    step(*state, 1);
    EXPECT_NEAR(walk->time(), 1.1f, 1e-5f);
}

TEST_F(AnimationStateTest, HigherTracksOverrideLowerOnes) {
    state->setAnimation(0, "walk", true);
    state->setAnimation(1, "pose", true);
    step(*state, 0.5f);
    EXPECT_NEAR(bodyTurn(), 30, 1e-3f);
    state->clearTrack(1);
    EXPECT_NEAR(bodyTurn(), 45, 1e-3f);
}

TEST_F(AnimationStateTest, EntryListenerComesBeforeTheStateListener) {
    Log order;
    state->setListener([&](const Notification& n) { order.push_back("state " + describe(n)); });
    TrackEntry* jump = state->setAnimation(0, "jump", false);
    jump->listener = [&](const Notification& n) { order.push_back("entry " + describe(n)); };
    step(*state, 0.3f);
    EXPECT_EQ(order, (Log{"state start jump", "entry event jump sound 0 boom", "state event jump sound 0 boom"}));
}

TEST_F(AnimationStateTest, HooksCanBeOverridden) {
    struct Counting : AnimationState {
        using AnimationState::AnimationState;
        Log seen;
        void onAnimationStateEvent(const Notification& n) override {
            seen.push_back("hook " + describe(n));
            AnimationState::onAnimationStateEvent(n);
        }
        void onTrackEntryEvent(const Notification& n) override {
            if (n.type == EventType::Complete) seen.push_back("entry hook complete");
            AnimationState::onTrackEntryEvent(n);
        }
    };
    Counting counting(*stateData);
    Log listened;
    counting.setListener([&](const Notification& n) { listened.push_back(describe(n)); });
    counting.setAnimation(0, "pose", false);
    step(counting, 0.1f);
    EXPECT_EQ(counting.seen, (Log{"hook start pose", "entry hook complete", "hook complete pose 1"}));
    EXPECT_EQ(listened, (Log{"start pose", "complete pose 1"}));
}

TEST_F(AnimationStateTest, ListenersMayChangeTheStateWhileBeingNotified) {
    // On every completion of the looping walk: play jump, queue walk again.
    state->setListener([this](const Notification& n) {
        log.push_back(describe(n));
        if (n.type == EventType::Complete && n.entry->animation()->name == "walk") {
            state->setAnimation(0, "jump", false);
            state->addAnimation(0, "walk", true, 0.5f);
        }
    });
    state->setAnimation(0, "walk", true);
    step(*state, 0.9f);
    take();
    step(*state, 0.2f);  // crosses the end of the first loop
    // What was collected comes first; the listener's own end and start follow.
    EXPECT_EQ(take(), (Log{"event walk step 2", "complete walk 1", "event walk step 1", "end walk", "start jump"}));
    EXPECT_EQ(state->getCurrent(0)->animation()->name, "jump");
    EXPECT_NEAR(state->getCurrent(0)->time(), 0, 1e-6f);
    step(*state, 0.6f);
    EXPECT_EQ(take(), (Log{"event jump sound 0 boom", "event jump mark 0", "complete jump 1", "end jump", "start walk",
                           "event walk step 1"}));
    // Clearing from inside a listener is safe too.
    state->setListener([this](const Notification& n) {
        log.push_back(describe(n));
        if (n.type == EventType::Event) state->clearTracks();
    });
    step(*state, 0.5f);
    EXPECT_EQ(take(), (Log{"event walk sound 0 thud", "end walk"}));
    step(*state, 0.5f);
    EXPECT_EQ(take(), Log{});
}

TEST_F(AnimationStateTest, MissingAnimationsGiveNoEntry) {
    EXPECT_EQ(state->setAnimation(0, "fly", true), nullptr);
    EXPECT_EQ(state->addAnimation(0, "fly", true, 0), nullptr);
    EXPECT_EQ(state->setAnimation(-1, "walk", true), nullptr);
    EXPECT_EQ(state->getCurrent(0), nullptr);
    EXPECT_EQ(state->getCurrent(-3), nullptr);
    EXPECT_EQ(take(), Log{});
}

TEST_F(AnimationStateTest, RealExportPlaysWithoutNotificationsButItsCompletions) {
    ZELLY_REQUIRE_REALDATA();
    auto l = skeltest::load(skeltest::realdata("skeleton-3x/powerup-ess.json"));
    ASSERT_TRUE(l.data) << l.error;
    Skeleton sk(*l.data);
    AnimationStateData data(*l.data);
    AnimationState s(data);
    Log got;
    s.setListener([&](const Notification& n) { got.push_back(describe(n)); });
    s.setAnimation(0, "bounce", true);
    for (int i = 0; i < 90; ++i) {  // 1.5 s at 60 frames a second
        step(s, 1.0f / 60);
        s.apply(sk);
        sk.updateWorldTransform();
    }
    EXPECT_EQ(got, (Log{"start bounce", "complete bounce 1"}));
    // At 1.5 s the loop is 0.1 s into its second pass: the token's root is on
    // its way down from 53.3 (t 0) towards -102.27 (t 0.4).
    float y = sk.findBone("token-root")->y;
    EXPECT_LT(y, 56.14f + 53.3f);
    EXPECT_GT(y, 56.14f - 102.27f);
}
