// Animations of the skeleton node on the virtual clock: reverse play, the
// names last started on each track, completion, loops, event times, mixes.
#include "support/SkeletonNodesFixture.h"

#include <cmath>
#include <vector>

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonData.h"

using namespace skeletonnodes;

namespace {

class SkeletonAnimationPlayTest : public SkeletonNodesTest {
protected:
    // The value is the bone's current local rotation. The lookup result is used unchecked, so the
    // node must have loaded its skeleton.
    float armRotation(YKSkeletonAnimation* n) { return n->getSkeleton()->findBone("arm")->rotation; }
};

// walk turns the arm from its setup 90 degrees by 0 .. 90 over one second.
TEST_F(SkeletonAnimationPlayTest, ReversePlayRunsBackwardsFromTheEnd) {
    YKSkeletonAnimation* node = addPuppet();
    node->playAnimationReverse("walk", false);
    eng::skel::TrackEntry* e = node->getCurrent(0);
    ASSERT_TRUE(e);
    // Reverse play is a negative time scale on the whole node combined with a start near the end
    // of the animation.
    EXPECT_EQ(node->getTimeScale(), -1);
    // The start is 0.01 s before the end of the one-second walk, so the arm stands at 0.99 x 90 =
    // 89.1 beyond its setup. No frame has run since the play, which means that the pose is applied
    // at once.
    EXPECT_NEAR(e->time(), 0.99f, 1e-5);
    EXPECT_NEAR(armRotation(node), 90 + 89.1f, 1e-3);

    advanceFrames(30);  // half a second backwards
    EXPECT_NEAR(e->time(), 0.49f, 1e-4);
    // Half a second back from 0.99 is 0.49, and 0.49 x 90 = 44.1.
    EXPECT_NEAR(armRotation(node), 90 + 44.1f, 1e-2);
    // Although it began next to the animation's end, a reverse play isn't reported as completed
    // while it runs.
    EXPECT_FALSE(node->isSkeletonAniCompleted(0));
}

TEST_F(SkeletonAnimationPlayTest, LoopingReversePlayStartsAtTheEndOfAPass) {
    YKSkeletonAnimation* node = addPuppet();
    node->playAnimationReverse("walk", true);
    eng::skel::TrackEntry* e = node->getCurrent(0);
    ASSERT_TRUE(e);
    // The position within the pass is checked, not the elapsed time. Starting many passes in lets
    // a backward loop run for long without the elapsed time dropping below zero.
    EXPECT_NEAR(e->animationTime(), 0.99f, 2e-3);
    advanceFrames(60);  // a whole pass backwards, wrapping through the start
    // The elapsed time sits near 10000 passes, where float steps are coarse.
    EXPECT_NEAR(e->animationTime(), 0.99f, 1e-2);
    EXPECT_EQ(node->getTimeScale(), -1);
}

TEST_F(SkeletonAnimationPlayTest, PlayAfterReverseRunsForwardAtTheSameSpeed) {
    struct Case {
        float before, after;
    };
    // A forward play removes the sign of the time scale and keeps its size. Zero stays zero, so
    // playing does not wake a node that is stopped.
    const Case cases[] = {{-1, 1}, {-2.5f, 2.5f}, {1.5f, 1.5f}, {0, 0}};
    for (const Case& c : cases) {
        YKSkeletonAnimation* node = addPuppet();
        node->setTimeScale(c.before);
        ASSERT_TRUE(node->playAnimation("idle", false));
        EXPECT_EQ(node->getTimeScale(), c.after) << c.before;
        node->removeFromParent();
    }
    // Paused after a reverse play: a new play stays paused.
    YKSkeletonAnimation* node = addPuppet();
    // This is the awkward mix of both states: the scale was negative and the node is then paused,
    // and the new play must undo the reversal without ending the pause.
    node->playAnimationReverse("walk", false);
    node->pauseAllAnimation();
    eng::skel::TrackEntry* e = node->playAnimation("idle", false);
    ASSERT_TRUE(e);
    advanceFrames(10);
    EXPECT_EQ(e->time(), 0);
    // Six frames are 0.1 s, doubled by the resume speed to 0.2. The entry made during the pause
    // runs on from 0.
    node->resumeAllAnimation(2);
    advanceFrames(6);
    EXPECT_NEAR(e->time(), 0.2f, 1e-5);
}

TEST_F(SkeletonAnimationPlayTest, LastStartedNameFollowsStartNotifications) {
    YKSkeletonAnimation* node = addPuppet();
    std::vector<std::string> seenByStartListener;
    // The name is read from inside the notification, which reveals the order: the listener runs
    // first and the stored name changes afterwards. Code in a start listener therefore sees the
    // previous animation's name.
    node->setStartListener([&](int track) { seenByStartListener.push_back(node->getAnimationName(track)); });

    EXPECT_EQ(node->getAnimationName(0), "");
    node->playAnimation("walk", false);
    EXPECT_EQ(node->getAnimationName(0), "walk");
    node->addAnimation("idle", false, 0, 0);
    EXPECT_EQ(node->getAnimationName(0), "walk");  // queued, not started
    EXPECT_EQ(node->getPlayingAnimationName(0), "walk");

    // Walk lasts one second, so 1.05 s is just enough for the queued idle to take over.
    runFor(1.05);  // walk ends, idle starts
    EXPECT_EQ(node->getAnimationName(0), "idle");
    EXPECT_EQ(node->getPlayingAnimationName(0), "idle");
    // Each start listener saw the name before its own start.
    EXPECT_EQ(seenByStartListener, (std::vector<std::string>{"", "walk"}));

    // The two getters part here: the playing name is read from what is on the track now, while the
    // other remembers the last start.
    node->stopAnimation(0);
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
    EXPECT_EQ(node->getAnimationName(0), "idle");  // kept after the track is cleared

    // Names are remembered per track, so a start on track 1 leaves track 0 alone. A track that was
    // never used answers with an empty name.
    node->playAnimation("wave", true, 1);
    EXPECT_EQ(node->getAnimationName(1), "wave");
    EXPECT_EQ(node->getAnimationName(0), "idle");
    EXPECT_EQ(node->getAnimationName(4), "");
    // An unknown animation gives a null entry and starts nothing, so the remembered name must
    // survive the failed play.
    EXPECT_EQ(node->playAnimation("no-such", false), nullptr);
    EXPECT_EQ(node->getAnimationName(0), "idle");
}

TEST_F(SkeletonAnimationPlayTest, CompletionOnEmptyTracksSinglePassesAndAfterTheFirstLoop) {
    YKSkeletonAnimation* once = addPuppet();
    YKSkeletonAnimation* looping = addPuppet();
    // An empty track counts as completed, so code that waits for completion doesn't hang on a
    // track without an animation.
    EXPECT_TRUE(once->isSkeletonAniCompleted(0));  // nothing played yet
    EXPECT_TRUE(once->isSkeletonAniCompleted(3));
    once->playAnimation("walk", false);
    looping->playAnimation("walk", true);

    struct Step {
        double until;  // seconds since the plays
        bool onceDone, loopDone;
    };
    // The steps at 0.98 and 1.02 enclose the end of the one-second walk. For the looping node,
    // done means that at least one pass has ended: it stays true at 2.5, in the middle of the
    // third pass.
    const Step steps[] = {{0.5, false, false}, {0.98, false, false}, {1.02, true, true}, {2.5, true, true}};
    double t = 0;
    for (const Step& s : steps) {
        // The table holds absolute times and runFor takes a duration, so the difference to the
        // previous step is run.
        runFor(s.until - t);
        t = s.until;
        EXPECT_EQ(once->isSkeletonAniCompleted(0), s.onceDone) << s.until;
        EXPECT_EQ(looping->isSkeletonAniCompleted(0), s.loopDone) << s.until;
    }
    EXPECT_TRUE(looping->isAnimationLoop(0));
    EXPECT_FALSE(once->isAnimationLoop(0));
    EXPECT_FALSE(looping->isAnimationLoop(1));
    // A negative track is answered like an empty one instead of being used as an index.
    EXPECT_FALSE(looping->isAnimationLoop(-1));
    looping->stopAllAnimation();
    // Clearing the tracks brings back the empty-track answers, completed and not looping.
    EXPECT_TRUE(looping->isSkeletonAniCompleted(0));
    EXPECT_FALSE(looping->isAnimationLoop(0));
}

TEST_F(SkeletonAnimationPlayTest, EntryPauseResumeAndSeek) {
    YKSkeletonAnimation* node = addPuppet();
    eng::skel::TrackEntry* e = node->playAnimation("jump", false);
    advanceFrames(30);
    node->pauseAnimation(e);
    advanceFrames(30);
    EXPECT_NEAR(e->time(), 0.5f, 1e-4);
    // The speed belongs to the entry: sixty frames at half speed advance it by 0.5, from 0.5 to
    // 1.0. The thirty paused frames before it added nothing.
    node->resumeAnimation(e, 0.5f);
    advanceFrames(60);
    EXPECT_NEAR(e->time(), 1.0f, 1e-4);
    node->seekAnimation(e, 1.9f);
    // Thirteen frames are about 0.217 s, or 0.108 at half speed, which carries the time from 1.9
    // just past jump's length of 2. The speed survives the seek.
    advanceFrames(13);  // 0.1 s and a little at half speed
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));
    EXPECT_NEAR(node->getBonePosition("body").y, 12 + 10, 1e-3);
    node->pauseAnimation(nullptr);  // no entry: nothing
    node->seekAnimation(nullptr, 1);
}

TEST_F(SkeletonAnimationPlayTest, EventTimesByNameTextAndTimeline) {
    YKSkeletonAnimation* node = addPuppet();
    // walk's timelines: 0 the arm's rotation, 1 the events.
    struct Case {
        const char* animation;
        const char* event;
        const char* text;
        int timeline;
        float time;
    };
    // A null text accepts any step event, so the earliest, at 0.25, is returned. Timeline -1
    // searches every timeline, whereas 0 holds no events and 2 and -5 don't exist. The answer for
    // no match is -1, which can't be mistaken for an event time.
    const Case cases[] = {
        {"walk", "step", nullptr, -1, 0.25f}, {"walk", "step", "right", -1, 0.75f}, {"walk", "step", "left", 1, 0.25f},
        {"walk", "step", "none", -1, -1},     {"walk", "hit", nullptr, -1, 0.5f},   {"walk", "hit", "", -1, -1},
        {"walk", "step", nullptr, 0, -1},     {"walk", "step", nullptr, 2, -1},     {"walk", "step", nullptr, -5, -1},
        {"walk", "jump", nullptr, -1, -1},    {"idle", "step", nullptr, -1, -1},    {"nope", "step", nullptr, -1, -1},
    };
    // The message replaces a null text by a word, since streaming a null character pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(node->getAnimationEventTime(c.animation, c.event, c.text, c.timeline), c.time)
            << c.animation << " " << c.event << " " << (c.text ? c.text : "(null)") << " " << c.timeline;
    EXPECT_TRUE(node->getEvent("hit"));
    EXPECT_EQ(node->getEvent("hit")->intValue, 3);
    EXPECT_FALSE(node->getEvent("jump"));
    ASSERT_TRUE(node->getAnimation("jump"));
    EXPECT_FLOAT_EQ(node->getAnimation("jump")->duration, 2);
    EXPECT_FALSE(node->getAnimation("fly"));
}

TEST_F(SkeletonAnimationPlayTest, MixGroupsSetEveryOrderedPairOfDifferentNames) {
    YKSkeletonAnimation* node = addPuppet();
    // The last name has no animation. It must be skipped without spoiling the pairs formed by the
    // other three.
    const char* group[] = {"walk", "idle", "jump", "missing"};
    node->setAnimationMix(group, 4, 0.2f, 99);
    // The form with two names sets one direction only: wave to walk gets 0.4, and walk to wave
    // keeps the default of 0.
    node->setAnimationMix("wave", "walk", 0.4f, 5);
    eng::skel::AnimationStateData* d = node->getStateData();
    auto mix = [&](const char* a, const char* b) { return d->getMix(node->getAnimation(a), node->getAnimation(b)); };
    for (const char* a : {"walk", "idle", "jump"})
        for (const char* b : {"walk", "idle", "jump"}) EXPECT_EQ(mix(a, b), std::string(a) == b ? 0 : 0.2f) << a << b;
    EXPECT_EQ(mix("wave", "walk"), 0.4f);
    EXPECT_EQ(mix("walk", "wave"), 0);

    // The mix shows: idle takes over from walk gradually.
    node->playAnimation("walk", true);
    // Playing on a track that is still busy makes the old entry the source of the mix, and it
    // remains attached as mixingFrom until the 0.2 s have passed.
    node->playAnimation("idle", true);
    advanceFrames(6);  // 0.1 s of the 0.2 s mix
    const eng::skel::TrackEntry* e = node->getCurrent(0);
    ASSERT_TRUE(e->mixingFrom());
    EXPECT_NEAR(e->mixTime(), 0.1f, 1e-4);
}

TEST_F(SkeletonAnimationPlayTest, ANodeWithoutDataAnswersEmpty) {
    // A file that can't be loaded still yields a node, just without a skeleton. Callers must
    // therefore test getSkeleton, as a non-null node says nothing about the data.
    YKSkeletonAnimation* node = YKSkeletonAnimation::createWithFile(fixture("missing.json"), puppetAtlas());
    ASSERT_TRUE(node);
    scene->addChild(node);
    EXPECT_FALSE(node->getSkeleton());
    EXPECT_FALSE(node->getSkeletonDataHolder());
    EXPECT_EQ(node->playAnimation("walk", true), nullptr);
    EXPECT_EQ(node->addAnimation("walk", true), nullptr);
    node->playAnimationReverse("walk", true);
    // With no skeleton there are no tracks, so the answer is the same as for an empty track.
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));
    EXPECT_EQ(node->getAnimationEventTime("walk", "step"), -1);
    // Reads fall back to neutral values: full opacity here, the origin for a bone position, and a
    // zero size for the content rectangle.
    EXPECT_EQ(node->getSlotOpacity("body"), 255);
    node->setSlotOpacity("body", 3);
    node->slotFadeOut("body", 1);
    node->setSlotTexture("body", fixture("updown.png"));
    // The cast gives the null a type, which selects the form that takes an image pointer. The call
    // reports failure through its result.
    EXPECT_FALSE(node->setSlotAttachmentTexture("body", "red", static_cast<eng::Image*>(nullptr)));
    EXPECT_EQ(node->getBonePosition("body"), eng::Vec2(0, 0));
    EXPECT_FALSE(node->bindNodeToBone(eng::Node::create(), "body"));
    EXPECT_EQ(node->getContentRectInNode().size, eng::Size(0, 0));
    // Updating and drawing have to cope with the absent skeleton as well, which the direct calls
    // above don't show.
    advanceFrames(3);
    // Cloning works without data too, and the copy is equally empty.
    YKBase* copy = node->clone(true, true);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(static_cast<YKSkeletonAnimation*>(copy)->getSkeleton());
}

} // namespace
