// The library's small actions inside the engine's sequences, on the virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/NodesFixture.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "nodes/YKActions.h"
#include "nodes/YKUtils.h"

namespace nodestest {
namespace {

// Runs the library's actions through the engine's sequences and repeats, or by hand, and checks
// the nodes they should and should not touch. Instant actions are judged by node state after a few
// frames, delays by the virtual clock or by the length the action reports. Tests that expect
// differing random lengths call std::srand with a fixed seed first. Nodes made by add() go under
// the scene unless a parent is given, and pairs of nodes serve to show that an effect reaches one
// and spares the other.
class YKActionsTest : public NodesFixture {
protected:
    RecordingNode* add(eng::Node* parent = nullptr) {
        RecordingNode* n = RecordingNode::create(Size(10, 10));
        (parent ? parent : scene)->addChild(n);
        return n;
    }
};

TEST_F(YKActionsTest, SetEnabledAfterAMoveEnablesExactlyWhenTheMoveEnds) {
    RecordingNode* n = add();
    RecordingNode* child = add(n);
    // Disables the child too, so its state at the end tells whether the action's false second
    // argument kept it from recursing.
    n->setEnabled(false, true);
    n->runAction(eng::Sequence::create(eng::MoveTo::create(0.5f, Vec2(100, 0)),
                                       YKActionSetEnabled::create(true, false), nullptr));
    bool enabledBeforeArrival = false;
    // 60 frames are a second, twice the length of the move. Should the node never arrive, the
    // position check after the loop fails.
    for (int i = 0; i < 60; ++i) {
        frame();
        if (n->getPosition().x < 100 && n->isEnabled()) enabledBeforeArrival = true;
        if (n->getPosition().x >= 100) {
            EXPECT_TRUE(n->isEnabled());  // the same frame the move arrives
            break;
        }
    }
    EXPECT_FALSE(enabledBeforeArrival);
    EXPECT_EQ(n->getPosition(), Vec2(100, 0));
    EXPECT_FALSE(child->isEnabled());  // not recursive
}

TEST_F(YKActionsTest, SetEnabledRecursiveAndSetUserTag) {
    RecordingNode* n = add();
    RecordingNode* child = add(n);
    // The enabled flag is passed down to the child, but the tag is not: the child keeps its -1.
    n->runAction(eng::Sequence::create(YKActionSetEnabled::create(false, true), YKActionSetUserTag::create(2.5f),
                                       nullptr));
    frame();
    frame();
    EXPECT_FALSE(n->isEnabled());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FLOAT_EQ(n->getUserTag(), 2.5f);
    EXPECT_FLOAT_EQ(child->getUserTag(), -1);
}

TEST_F(YKActionsTest, ActionsForYKBaseDoNothingOnPlainNodes) {
    eng::Node* plain = eng::Node::create();
    scene->addChild(plain);
    plain->runAction(eng::Sequence::create(YKActionSetEnabled::create(false, true), YKActionSetUserTag::create(3),
                                           YKActionStopEffect::create(7), nullptr));
    runFor(0.1);
    // Doing nothing must still count as finishing, or the sequence would hang at its first action
    // and stay on the node.
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
    EXPECT_TRUE(plain->isVisible());
}

TEST_F(YKActionsTest, ShowAndHideActOnTheNodeGivenAtCreation) {
    RecordingNode* a = add();
    RecordingNode* other = add();
    other->setVisible(false);
    a->runAction(YKActionShow::create(other));
    // Hiding the node that runs the action shows which one is affected: if the action worked on
    // its own target, this node would be visible again after the frame. The second half mirrors
    // this for hiding.
    a->setVisible(false);
    frame();
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(a->isVisible());
    a->setVisible(true);
    a->runAction(YKActionHide::create(other));
    frame();
    EXPECT_FALSE(other->isVisible());
    EXPECT_TRUE(a->isVisible());
}

TEST_F(YKActionsTest, SetZOrderReordersTheTarget) {
    RecordingNode* a = add();
    RecordingNode* b = add();
    a->runAction(eng::Sequence::create(eng::DelayTime::create(0.1f), YKActionSetZOrder::create(5), nullptr));
    runFor(0.2);
    EXPECT_EQ(a->getLocalZOrder(), 5);
    scene->sortAllChildren();
    // This node was added first, so only its z order of 5 can put it last once the children are
    // sorted.
    EXPECT_EQ(scene->getChildren().back(), a);
    (void)b;
}

TEST_F(YKActionsTest, CopiesAreThePlainBaseActions) {
    RecordingNode* a = add();
    RecordingNode* other = add();
    other->setVisible(false);
    YKActionShow* show = YKActionShow::create(other);
    eng::Action* copy = show->clone();
    // The copy loses both the type and the effect: it runs, yet the other node stays hidden. Code
    // that clones such an action cannot rely on it.
    EXPECT_EQ(dynamic_cast<YKActionShow*>(copy), nullptr);
    a->runAction(copy);
    frame();
    EXPECT_FALSE(other->isVisible());
}

TEST_F(YKActionsTest, RandomDelayInsideARepeatWaitsAtLeastMinAndLessThanMax) {
    std::srand(7);
    RecordingNode* n = add();
    std::vector<int64_t> times;
    n->runAction(eng::RepeatForever::create(eng::Sequence::create(
        YKActionDelayTimeRandom::create(1, 2), eng::CallFunc::create([&] { times.push_back(YKUtils::millisecond()); }),
        nullptr)));
    const int64_t start = YKUtils::millisecond();
    runFor(12);
    ASSERT_GE(times.size(), 6u);
    // The first gap is counted from the start of the action, so the first delay is checked like
    // the later ones.
    int64_t last = start;
    std::vector<int64_t> gaps;
    for (int64_t t : times) {
        EXPECT_GE(t - last, 1000);
        EXPECT_LT(t - last, 2000 + 20);  // plus at most one frame of dispatch
        gaps.push_back(t - last);
        last = t;
    }
    // Every pass draws its own length.
    std::sort(gaps.begin(), gaps.end());
    // A frame is only about 17 ms, so a spread of more than 100 ms must come from the lengths
    // drawn and not from dispatch.
    EXPECT_GT(gaps.back() - gaps.front(), 100);
}

TEST_F(YKActionsTest, RandomDelayDrawsANewLengthAtEveryStart) {
    std::srand(11);
    RecordingNode* n = add();
    YKActionDelayTimeRandom* d = YKActionDelayTimeRandom::create(1, 2);
    // The action is started and stopped by hand, without runAction, so the test holds its own
    // reference until the release below.
    d->retain();
    // The length drawn at creation comes first: it must lie within the bounds too, and the later
    // ones are compared with it.
    std::vector<float> lengths{d->getDuration()};
    for (int i = 0; i < 20; ++i) {
        d->startWithTarget(n);
        lengths.push_back(d->getDuration());
        d->stop();
    }
    bool varied = false;
    for (float l : lengths) {
        EXPECT_GE(l, 1.0f);
        EXPECT_LT(l, 2.0f);
        varied = varied || l != lengths[0];
    }
    EXPECT_TRUE(varied);
    d->release();

    // A bare random delay repeated forever runs a pass of a new length each time.
    YKActionDelayTimeRandom* bare = YKActionDelayTimeRandom::create(0.5f, 1.5f);
    n->runAction(eng::RepeatForever::create(bare));
    std::vector<float> seen;
    for (int i = 0; i < 600 && seen.size() < 4; ++i) {
        frame();
        // Two equal draws in a row would count as one, so the test asks for three lengths only.
        // The 600 frames last 10 s, room for at least six passes of under 1.5 s.
        if (seen.empty() || seen.back() != bare->getDuration()) seen.push_back(bare->getDuration());
    }
    EXPECT_GE(seen.size(), 3u);
}

TEST_F(YKActionsTest, EqualBoundsAlwaysWaitTheMinimum) {
    YKActionDelayTimeRandom* d = YKActionDelayTimeRandom::create(2, 2);
    EXPECT_FLOAT_EQ(d->getDuration(), 2.0f);
    EXPECT_FLOAT_EQ(d->getNewDuration(), 2.0f);
    RecordingNode* n = add();
    int calls = 0;
    n->runAction(eng::Sequence::create(d, eng::CallFunc::create([&] { ++calls; }), nullptr));
    // The two runs bracket the 2 s: no call after 1.95 s, exactly one after 2.05 s.
    runFor(1.95);
    EXPECT_EQ(calls, 0);
    runFor(0.1);
    EXPECT_EQ(calls, 1);
}

TEST_F(YKActionsTest, RandomLengthIsInStepsOfATenThousandth) {
    std::srand(3);
    // The bounds lie three steps apart and the upper one is excluded, which leaves 0.5, 0.5001 and
    // 0.5002.
    YKActionDelayTimeRandom* d = YKActionDelayTimeRandom::create(0.5f, 0.5003f);
    for (int i = 0; i < 50; ++i) {
        const float l = d->getNewDuration();
        const float steps = (l - 0.5f) * 10000.0f;
        // The tolerance absorbs float rounding, which the factor of 10000 enlarges as well.
        EXPECT_NEAR(steps, std::round(steps), 1e-2);
        EXPECT_GE(l, 0.5f);
        EXPECT_LT(l, 0.5003f);
    }
}

} // namespace
} // namespace nodestest
