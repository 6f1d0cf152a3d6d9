// The frame timeline: timing, binding, tweens, frame kinds, ranges, handlers, clones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/base/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/timeline/ActionTimeline.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

// Gives the tests a running scene, a root node and short makers for tagged nodes, tracks and
// frames. The usual order is to tag nodes and fill tracks, then call runAction on root, which
// binds the tracks to nodes by key, then place the playhead with gotoFrameAndPlay or
// gotoFrameAndPause and move time with the advance calls.
class TimelineTest : public EngineTest {
protected:
    // gtest calls just this override, so the base fixture has to be set up by hand, and before the
    // scene is run.
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        root = Node::create();
        scene->addChild(root);
    }
    // A child of `parent` carrying the binding key `tag`.
    Node* tagged(int tag, Node* parent = nullptr) {
        Node* n = Node::create();
        // The key has to be on the node before runAction, since that is when the tracks look for
        // their nodes.
        ActionTimeline::setNodeActionTag(n, tag);
        (parent ? parent : root)->addChild(n);
        return n;
    }
    // The track is returned empty. Frames can still be added to it afterwards, because the
    // timeline holds the same object.
    static TimelineTrack* track(ActionTimeline* t, int tag) {
        TimelineTrack* tr = TimelineTrack::create();
        tr->setActionTag(tag);
        t->addTrack(tr);
        return tr;
    }
    // The tween type shapes the stretch from this frame to the next one, so on the last frame of a
    // track it has no effect.
    static PositionFrame* position(TimelineTrack* tr, int index, Vec2 p, int tween = tweenfunc::Linear) {
        PositionFrame* f = PositionFrame::create();
        // The index is set before the frame goes into the track, which keeps its frames in index
        // order.
        f->setFrameIndex(index);
        f->setPosition(p);
        f->setTweenType(tween);
        tr->addFrame(f);
        return f;
    }
    // A node with key `tag` whose x goes from x0 at frame f0 to x1 at frame f1 (linear).
    Node* mover(ActionTimeline* t, int tag, int f0, float x0, int f1, float x1) {
        // The node's x then tells which frame is shown. Many tests choose the values so that x
        // equals the frame number.
        Node* n = tagged(tag);
        TimelineTrack* tr = track(t, tag);
        position(tr, f0, Vec2(x0, 0));
        position(tr, f1, Vec2(x1, 0));
        return n;
    }
    static EventFrame* event(TimelineTrack* tr, int index, const std::string& name) {
        EventFrame* f = EventFrame::create();
        f->setFrameIndex(index);
        f->setEvent(name);
        tr->addFrame(f);
        return f;
    }
    // At speed 1 a timeline plays 60 frames a second, at speed 2 it plays 120.
    ActionTimeline* timeline(int duration, float speed = 1) {
        ActionTimeline* t = ActionTimeline::create();
        t->setDuration(duration);
        t->setTimeSpeed(speed);
        return t;
    }
    Scene* scene = nullptr;
    // A plain pointer: root is kept alive by the scene it was added to.
    Node* root = nullptr;
};

// --- timing -------------------------------------------------------------------

struct TimingCase {
    int duration;
    float speed;
    // The end frame belongs to the range: from 10 to 40 there are 30 frames of movement after the
    // start is shown.
    int start, end;
    int framesToEnd;  // frames pumped until the play ends: one to show the start, then the range
};

// TimelineTest has no parameter of its own, so the parameter interface is mixed in here to make
// TEST_P possible.
class TimelineTiming : public TimelineTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(TimelineTiming, RangeLastsItsFramesAtSixtyTimesSpeed) {
    const TimingCase& c = GetParam();
    ActionTimeline* t = timeline(c.duration, c.speed);
    // x runs from 0 to the duration over as many frames, so it can be compared with frame numbers
    // directly.
    Node* n = mover(t, 7, 0, 0, c.duration, float(c.duration));
    int lastFrameCalls = 0;
    t->setLastFrameCallFunc([&] { ++lastFrameCalls; });
    root->runAction(t);
    t->gotoFrameAndPlay(c.start, c.end, false);
    // gotoFrameAndPlay puts the node on the start frame at once, before any time has passed.
    EXPECT_FLOAT_EQ(n->getPositionX(), float(c.start));
    // For 10 to 40 at speed 0.5 this is 30 / (60 * 0.5) = 1 second.
    EXPECT_FLOAT_EQ(t->secondsForFrames(c.end - c.start), (c.end - c.start) / (60.0f * c.speed));

    // Checked one frame before the end and again on it, so a play that is one frame too short or
    // too long fails.
    advanceFrames(c.framesToEnd - 1);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_EQ(lastFrameCalls, 0);
    advanceFrames(1);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(t->getCurrentFrame(), c.end);
    EXPECT_FLOAT_EQ(n->getPositionX(), float(c.end));
    EXPECT_EQ(lastFrameCalls, 1);
    // Time goes on after the end, but the handler is not called again and the playhead stays.
    advanceFrames(5);
    EXPECT_EQ(lastFrameCalls, 1);
    EXPECT_EQ(t->getCurrentFrame(), c.end);
}

// The last number is 1 + (end - start) / speed: 1 + 120 / 2 = 61 and 1 + 30 / 0.5 = 61. A new case
// should divide evenly, or the play ends between two steps.
INSTANTIATE_TEST_SUITE_P(SpeedsAndRanges, TimelineTiming,
                         ::testing::Values(TimingCase{120, 1, 0, 120, 121},   // 2 s
                                           TimingCase{120, 2, 0, 120, 61},    // 1 s
                                           TimingCase{120, 1, 10, 40, 31},    // 0.5 s
                                           TimingCase{120, 0.5f, 10, 40, 61}));

TEST_F(TimelineTest, PlayheadStandsOnWholeFramesOfElapsedTime) {
    ActionTimeline* t = timeline(60);
    Node* n = mover(t, 1, 0, 0, 60, 600);
    root->runAction(t);
    t->gotoFrameAndPlay(0, false);
    advance(0);  // the first step shows the start and takes no time
    // Half a frame is left over here and is kept for the next step: 2.5 + 0.5 makes frame 3. If
    // the fraction were dropped, the playhead would still stand on 2.
    advance(2.5f / 60);
    EXPECT_EQ(t->getCurrentFrame(), 2);
    EXPECT_FLOAT_EQ(n->getPositionX(), 20);
    advance(0.5f / 60);
    EXPECT_EQ(t->getCurrentFrame(), 3);
    EXPECT_FLOAT_EQ(n->getPositionX(), 30);
}

TEST_F(TimelineTest, LoopGoesOnFromTheStartAndCallsTheEndHandlerEachLap) {
    ActionTimeline* t = timeline(30);
    Node* n = mover(t, 1, 0, 0, 30, 30);
    int laps = 0;
    t->setLastFrameCallFunc([&] { ++laps; });
    root->runAction(t);
    t->gotoFrameAndPlay(10, 20, true);
    advanceFrames(1 + 10);  // start shown, then 10 frames: the end is reached and the next lap begins
    EXPECT_EQ(laps, 1);
    // On reaching 20 the loop calls the handler and goes on to 10 in the same step, so frame 20 is
    // not what a caller reads after it.
    EXPECT_EQ(t->getCurrentFrame(), 10);
    EXPECT_FLOAT_EQ(n->getPositionX(), 10);
    advanceFrames(3);
    EXPECT_EQ(t->getCurrentFrame(), 13);
    // 13 + 7 = 20 ends the second lap. Later laps need no extra step to show the start, as the
    // first one did.
    advanceFrames(7);
    EXPECT_EQ(laps, 2);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_FALSE(t->isDone());
}

TEST_F(TimelineTest, OneLongStepSkipsWholeLapsButNotTheEndHandler) {
    ActionTimeline* t = timeline(10);
    int laps = 0;
    t->setLastFrameCallFunc([&] { ++laps; });
    root->runAction(t);
    t->gotoFrameAndPlay(0, 10, true);
    advance(0);
    // 35 frames on a range of 10 are three laps and 5 frames, hence frame 5. The handler is called
    // once for the step and not once per lap, so it cannot be used to count laps when steps are
    // long.
    advance(35.0f / 60);  // three and a half laps in one step
    EXPECT_EQ(laps, 1);
    EXPECT_EQ(t->getCurrentFrame(), 5);
}

TEST_F(TimelineTest, PauseStopsThePlayheadAndResumeGoesOn) {
    ActionTimeline* t = timeline(60);
    root->runAction(t);
    t->gotoFrameAndPlay(0, false);
    advanceFrames(11);
    EXPECT_EQ(t->getCurrentFrame(), 10);
    t->pause();
    advanceFrames(10);
    EXPECT_EQ(t->getCurrentFrame(), 10);
    t->resume();
    // As after a goto, the first step after resume takes no time, so 5 frames of movement need 6
    // steps.
    advanceFrames(1 + 5);
    EXPECT_EQ(t->getCurrentFrame(), 15);
}

TEST_F(TimelineTest, GotoFrameAndPauseShowsTheTweenedFrame) {
    ActionTimeline* t = timeline(100);
    Node* n = tagged(3);
    TimelineTrack* tr = track(t, 3);
    position(tr, 20, Vec2(100, 200));
    position(tr, 60, Vec2(300, -200));
    root->runAction(t);
    // x is 100 + 0.25 * 200 = 150 and y is 200 - 0.25 * 400 = 100.
    t->gotoFrameAndPause(30);  // a quarter of the way from 20 to 60
    EXPECT_FALSE(t->isPlaying());
    EXPECT_FLOAT_EQ(n->getPositionX(), 150);
    EXPECT_FLOAT_EQ(n->getPositionY(), 100);
    t->gotoFrameAndPause(5);  // ahead of the first key frame: its values
    EXPECT_EQ(n->getPosition(), Vec2(100, 200));
    t->gotoFrameAndPause(90);  // after the last: the last
    EXPECT_EQ(n->getPosition(), Vec2(300, -200));
    // After gotoFrameAndPause time passes without moving the playhead.
    advanceFrames(10);
    EXPECT_EQ(t->getCurrentFrame(), 90);
}

TEST_F(TimelineTest, FramesAndRangesAreClampedToTheTimeline) {
    ActionTimeline* t = timeline(50);
    root->runAction(t);
    t->gotoFrameAndPlay(-20, 900, false);
    EXPECT_EQ(t->getStartFrame(), 0);
    EXPECT_EQ(t->getEndFrame(), 50);
    t->gotoFrameAndPlay(40, 10, false);  // end before start: an empty range
    // The end is raised to the start; the two are not swapped.
    EXPECT_EQ(t->getStartFrame(), 40);
    EXPECT_EQ(t->getEndFrame(), 40);
    int ends = 0;
    t->setLastFrameCallFunc([&] { ++ends; });
    // An empty range still counts as a play: it ends by itself and calls the handler once, so code
    // that waits for the handler is not left waiting. The handler is set after the goto and is
    // still called, because the end is reported by a step and not by the jump.
    advanceFrames(3);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(ends, 1);
    t->gotoFrameAndPause(-5);
    EXPECT_EQ(t->getCurrentFrame(), 0);
}

TEST_F(TimelineTest, SpeedMustBeAFiniteNumberNotBelowZero) {
    LogCapture log;
    ActionTimeline* t = timeline(10, 2);
    // A bad speed is logged and ignored, and the earlier 2 stays. A plain test for less than 0
    // would let NaN and infinity pass, which is why both are tried.
    for (float bad : {-1.0f, std::nanf(""), std::numeric_limits<float>::infinity()}) t->setTimeSpeed(bad);
    EXPECT_EQ(t->getTimeSpeed(), 2);
    EXPECT_EQ(log.count("time speed"), 3u);
    t->setTimeSpeed(0);
    // Zero is a valid speed that means standing still. Dividing by 60 * 0 would give infinity, so
    // the length is set to 0 instead.
    EXPECT_EQ(t->secondsForFrames(30), 0);
    root->runAction(t);
    t->gotoFrameAndPlay(0, false);
    advanceFrames(20);
    EXPECT_EQ(t->getCurrentFrame(), 0);  // standing still
    // Unlike a bad speed, a negative duration is not ignored but raised to 0.
    t->setDuration(-3);
    EXPECT_EQ(t->getDuration(), 0);
}

// --- binding -------------------------------------------------------------------------

TEST_F(TimelineTest, TracksBindToDescendantsByActionTag) {
    ActionTimeline* t = timeline(10);
    ActionTimeline::setNodeActionTag(root, 5);  // the node the timeline runs on is never bound
    Node* a = tagged(5);
    // Two levels below root, under a node with key 0: the search has to go on through nodes that
    // bind nothing themselves.
    Node* deep = tagged(6, tagged(0, a));
    Node* shared1 = tagged(8);
    Node* shared2 = tagged(8);
    TimelineTrack* t5 = track(t, 5);
    // Two tracks with the same key both bind, which lets one node be driven by several tracks at
    // once.
    TimelineTrack* t5b = track(t, 5);
    TimelineTrack* t6 = track(t, 6);
    TimelineTrack* t8 = track(t, 8);
    TimelineTrack* t9 = track(t, 9);
    TimelineTrack* t0 = track(t, 0);
    // Binding happens here, so nodes, keys and tracks have to be in place before this call.
    root->runAction(t);
    EXPECT_EQ(t5->getNode(), a);
    EXPECT_EQ(t5b->getNode(), a);
    EXPECT_EQ(t6->getNode(), deep);
    EXPECT_EQ(t8->getNode(), shared2);  // the one visited last
    (void)shared1;
    // No node carries key 9. The track stays unbound, so users of getNode have to expect null.
    EXPECT_EQ(t9->getNode(), nullptr);
    EXPECT_EQ(t0->getNode(), nullptr);  // key 0 binds nothing
}

TEST_F(TimelineTest, ABoundNodeRemovedDuringThePlayIsKeptUntilTheTrackLetsGo) {
    ActionTimeline* t = timeline(20);
    Node* n = mover(t, 1, 0, 0, 20, 20);
    root->runAction(t);
    t->gotoFrameAndPlay(0, false);
    // Taken after binding, so the count includes the track's hold on the node as well as the
    // parent's.
    const unsigned before = n->getReferenceCount();
    n->removeFromParent();
    // Leaving the tree gives up the parent's reference and no other; the track's keeps the node
    // alive.
    EXPECT_EQ(n->getReferenceCount(), before - 1);
    advanceFrames(10);  // still moves the (detached) node, no dangling pointer
    // The first of the 10 frames shows the start, which leaves 9 of movement.
    EXPECT_FLOAT_EQ(n->getPositionX(), 9);
    // n must not be read from here on, since the track's reference may have been the last one. The
    // extra frame lets the engine run once more after the release.
    root->stopAllActions();
    advanceFrames(1);
}

// --- frame kinds ------------------------------------------------------------------------

TEST_F(TimelineTest, EveryValueKindSetsItsPropertyAndTweens) {
    ActionTimeline* t = timeline(10);
    Node* parent = tagged(0);
    Node* n = tagged(4, parent);
    Node* sibling = Node::create();
    // The sibling's z-order of 5 lies between the 1 and the 9 that the timeline gives n.
    parent->addChild(sibling, 5);

    // Puts the pair at frames 0 and 10 of a track of its own. The seven tracks share key 4, so
    // they drive one node side by side without touching each other's property.
    auto add = [&](Frame* a, Frame* b) {
        TimelineTrack* tr = track(t, 4);
        a->setFrameIndex(0);
        b->setFrameIndex(10);
        tr->addFrame(a);
        tr->addFrame(b);
    };
    // These makers leave the frame index to add, which sets it before the frame goes into its
    // track.
    auto scale = [](float x, float y) { ScaleFrame* f = ScaleFrame::create(); f->setScale(x, y); return f; };
    auto skew = [](float x, float y) { RotationSkewFrame* f = RotationSkewFrame::create(); f->setSkew(x, y); return f; };
    auto anchor = [](Vec2 p) { AnchorPointFrame* f = AnchorPointFrame::create(); f->setAnchorPoint(p); return f; };
    auto colour = [](Color3B c) { ColorFrame* f = ColorFrame::create(); f->setColor(c); return f; };
    auto alpha = [](uint8_t a) { AlphaFrame* f = AlphaFrame::create(); f->setAlpha(a); return f; };
    auto visible = [](bool v) { VisibleFrame* f = VisibleFrame::create(); f->setVisible(v); return f; };
    auto zorder = [](int z) { ZOrderFrame* f = ZOrderFrame::create(); f->setZOrder(z); return f; };
    // Frame 5 is halfway, so a linear tween gives the mean of the pair: (1, 2) and (3, 0) make (2,
    // 1).
    add(scale(1, 2), scale(3, 0));
    add(skew(0, 10), skew(90, 30));
    add(anchor(Vec2(0, 0)), anchor(Vec2(1, 0.5f)));
    add(colour(Color3B(0, 100, 255)), colour(Color3B(200, 0, 255)));
    add(alpha(0), alpha(101));
    add(visible(false), visible(true));
    add(zorder(1), zorder(9));

    root->runAction(t);
    t->gotoFrameAndPause(0);
    EXPECT_FLOAT_EQ(n->getScaleX(), 1);
    EXPECT_FLOAT_EQ(n->getScaleY(), 2);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->getLocalZOrder(), 1);

    t->gotoFrameAndPause(5);
    EXPECT_FLOAT_EQ(n->getScaleX(), 2);
    EXPECT_FLOAT_EQ(n->getScaleY(), 1);
    EXPECT_FLOAT_EQ(n->getRotationSkewX(), 45);
    EXPECT_FLOAT_EQ(n->getRotationSkewY(), 20);
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.25f));
    // The channels are tweened separately: 0 and 200 give 100, 100 and 0 give 50, and 255 stays.
    EXPECT_EQ(n->getColor(), Color3B(100, 50, 255));
    EXPECT_EQ(n->getOpacity(), 51);  // 50.5 rounds up
    EXPECT_FALSE(n->isVisible());    // discrete kinds hold until the next key frame
    EXPECT_EQ(n->getLocalZOrder(), 1);

    t->gotoFrameAndPause(10);
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->getLocalZOrder(), 9);
    // The list is sorted explicitly, so the check does not depend on when the engine would next do
    // it.
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildren().back(), n);  // z-order 9 now sorts after the sibling's 5
}

TEST_F(TimelineTest, TweenTypesAndCustomPointsShapeTheInBetweens) {
    ActionTimeline* t = timeline(10);
    Node* quad = tagged(1);
    Node* custom = tagged(2);
    Node* still = tagged(3);
    TimelineTrack* q = track(t, 1);
    // The type sits on the frame that opens the stretch. Quadratic ease-in at one half gives 0.5 *
    // 0.5 = 0.25, so x is 25.
    position(q, 0, Vec2(0, 0), tweenfunc::Quad_EaseIn);
    position(q, 10, Vec2(100, 0));
    TimelineTrack* c = track(t, 2);
    PositionFrame* f = position(c, 0, Vec2(0, 0), tweenfunc::CUSTOM_EASING);
    // Eight numbers make four points. The first and last pin the curve to (0, 0) and (1, 1); the
    // middle two are the control points that bezierEase takes below.
    f->setEasingParams({0, 0, 0.42f, 0, 0.58f, 1, 1, 1});
    position(c, 10, Vec2(100, 0));
    TimelineTrack* s = track(t, 3);
    // Like the type, the tween switch is read from the frame that opens the stretch.
    position(s, 0, Vec2(0, 0))->setTween(false);
    position(s, 10, Vec2(100, 0));
    root->runAction(t);
    t->gotoFrameAndPause(5);
    EXPECT_FLOAT_EQ(quad->getPositionX(), 25);
    // This curve is symmetric about its middle, so one half maps to one half, just as a straight
    // line would.
    EXPECT_NEAR(custom->getPositionX(), 50, 1e-3);
    EXPECT_FLOAT_EQ(still->getPositionX(), 0);  // no tween: holds until frame 10
    // A second look at progress 0.2, where curve and straight line differ; frame 5 alone could not
    // tell the custom points from a linear tween.
    t->gotoFrameAndPause(2);
    EXPECT_FLOAT_EQ(custom->getPositionX(), 100 * tweenfunc::bezierEase(0.42f, 0, 0.58f, 1, 0.2f));
}

TEST_F(TimelineTest, ColourAndAlphaStayInRangeWhenTheEasingOvershoots) {
    ActionTimeline* t = timeline(10);
    Node* n = tagged(1);
    TimelineTrack* tr = track(t, 1);
    AlphaFrame* a = AlphaFrame::create();
    a->setAlpha(10);
    a->setTweenType(tweenfunc::Back_EaseIn);
    tr->addFrame(a);
    AlphaFrame* b = AlphaFrame::create();
    b->setFrameIndex(10);
    b->setAlpha(250);
    tr->addFrame(b);
    root->runAction(t);
    // Progress 0.2 eases to 0.04 * (2.70158 * 0.2 - 1.70158), about -0.046. The alpha would be 10
    // - 0.046 * 240, about -1.1, which a uint8_t cannot hold, so it has to be limited to 0 before
    // the conversion.
    t->gotoFrameAndPause(2);  // Back_EaseIn dips below 0 here
    EXPECT_EQ(n->getOpacity(), 0);
}

TEST_F(TimelineTest, TextureFramesChangeTheSpritesPicture) {
    ActionTimeline* t = timeline(10);
    Sprite* sprite = Sprite::create();
    ActionTimeline::setNodeActionTag(sprite, 1);
    root->addChild(sprite);
    // Added after the sprite and with the same key, so it takes both tracks. It is no Sprite, and
    // a texture frame has to notice that before using it as one.
    Node* plain = tagged(1);
    TimelineTrack* tr = track(t, 1);
    TextureFrame* f = TextureFrame::create();
    // There is no such file, so the test needs no picture and covers the failing load.
    f->setTextureName("no/such/picture.png");
    tr->addFrame(f);
    TimelineTrack* tr2 = track(t, 1);
    TextureFrame* g = TextureFrame::create();
    g->setTextureName("no/such/picture.png");
    tr2->addFrame(g);
    LogCapture log;
    root->runAction(t);
    // Both tracks end on the node visited last (the plain node): nothing happens to it.
    t->gotoFrameAndPause(0);
    EXPECT_EQ(tr->getNode(), plain);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    // Bound to the sprite, a missing picture leaves it as it was, with the texture cache's log line.
    tr->setNode(sprite);
    // Going to the frame that is already shown still applies its values, which is how the newly
    // bound sprite gets to see them.
    t->gotoFrameAndPause(0);
    EXPECT_EQ(sprite->getTexture(), nullptr);
    EXPECT_TRUE(log.contains("no/such/picture.png"));
}

// --- events -------------------------------------------------------------------------------

TEST_F(TimelineTest, EventsFireOnTheirFrameEvenWhenAStepCoversSeveral) {
    ActionTimeline* t = timeline(30);
    TimelineTrack* tr = track(t, 1);
    tagged(1);
    event(tr, 0, "start");
    event(tr, 3, "a");
    event(tr, 4, "b");
    event(tr, 30, "end");
    std::vector<std::string> got;
    // Notes the event's name and the frame the timeline reports at that moment. The cast holds
    // because the tracks of this test contain nothing but EventFrames.
    t->setFrameEventCallFunc([&](Frame* f) {
        got.push_back(static_cast<EventFrame*>(f)->getEvent() + "@" + std::to_string(t->getCurrentFrame()));
    });
    root->runAction(t);
    t->gotoFrameAndPlay(0, false);
    // The jump itself reports the event on the frame it lands on; the step that shows the start
    // does not report it again, as the next list proves.
    EXPECT_EQ(got, (std::vector<std::string>{"start@0"}));
    advance(0);
    advance(6.0f / 60);  // frames 1 to 6 in one step
    // The playhead has already moved to 6 when the handler runs, so the events on 3 and 4 both see
    // 6. They still arrive in frame order.
    EXPECT_EQ(got, (std::vector<std::string>{"start@0", "a@6", "b@6"}));
    // 24 frames are left, so the play ends within these 30. An event on the very last frame must
    // not be lost when it does.
    advanceFrames(30);
    EXPECT_EQ(got.back(), "end@30");
}

TEST_F(TimelineTest, AJumpPastAnEventDoesNotReportIt) {
    ActionTimeline* t = timeline(30);
    TimelineTrack* tr = track(t, 1);
    tagged(1);
    event(tr, 10, "hit");
    int events = 0;
    t->setFrameEventCallFunc([&](Frame*) { ++events; });
    root->runAction(t);
    t->gotoFrameAndPause(12);
    EXPECT_EQ(events, 0);
    // Landing exactly on the event's frame reports it, even in a jump that pauses there.
    t->gotoFrameAndPause(10);
    EXPECT_EQ(events, 1);
    // Going back to 0 makes the event due again: it fires a second time after one step for the
    // start and ten of movement.
    t->gotoFrameAndPlay(0, 30, false);  // ahead of the frame: waits until it is reached
    EXPECT_EQ(events, 1);
    advanceFrames(1 + 10);
    EXPECT_EQ(events, 2);
}

TEST_F(TimelineTest, AHandlerMayStopTheTimelineAndRemoveItsNodes) {
    ActionTimeline* t = timeline(20);
    Node* n = tagged(1);
    RefPtr<Node> keep(n);  // the timeline lets go of it once stopped
    TimelineTrack* tr = track(t, 1);
    // This track comes first, so when the handler runs, the position track of the same timeline
    // still has its frame 5 ahead of it.
    event(tr, 5, "stop");
    TimelineTrack* moves = track(t, 1);
    position(moves, 0, Vec2(0, 0));
    position(moves, 20, Vec2(20, 0));
    // The handler changes everything in the middle of a step: the node leaves the tree, the action
    // is stopped and the playhead jumps. It still uses t after stopAllActions, so the timeline has
    // to outlive its own removal until the step is over.
    t->setFrameEventCallFunc([&](Frame*) {
        n->removeFromParent();
        root->stopAllActions();
        t->gotoFrameAndPause(0);
    });
    root->runAction(t);
    t->gotoFrameAndPlay(0, false);
    advanceFrames(10);
    EXPECT_EQ(root->getNumberOfRunningActions(), 0u);
    // If the interrupted step carried on with its own frame, the second track would put x at 5.
    EXPECT_EQ(n->getPositionX(), 0);  // the jump to 0 inside the handler is what stays
}

// --- inner actions -------------------------------------------------------------------------

class InnerActionTest : public TimelineTest {
protected:
    // An outer timeline of 120 frames whose track 1 holds `frame` at index 100,
    // driving a nested node that runs a 50-frame timeline with a range [5, 15].
    void build(InnerActionFrame* frame) {
        outer = timeline(120);
        nested = tagged(1);
        inner = timeline(50);
        // The outer frame reaches nested through key 1. Beyond that, this tag on the action that
        // nested runs is what marks the inner timeline.
        inner->setTag(ActionTimeline::kInnerTimelineTag);
        inner->addAnimationInfo({"wave", 5, 15});
        nested->runAction(inner);
        frame->setFrameIndex(100);
        track(outer, 1)->addFrame(frame);
        // The playhead is not placed here; the tests do that, since some play up to frame 100 and
        // some jump.
        root->runAction(outer);
    }
    ActionTimeline* outer = nullptr;
    ActionTimeline* inner = nullptr;
    Node* nested = nullptr;
};

TEST_F(InnerActionTest, AllFramesStopAtTheOuterTimelinesEnd) {
    InnerActionFrame* f = InnerActionFrame::create();
    f->setInnerActionType(InnerActionFrame::LoopAction);
    f->setEnterWithName(true);
    f->setAnimationName(InnerActionFrame::kAllFrames);
    build(f);
    // Starting at 90 means that frame 100 is reached by playing: one step for the start, then ten.
    outer->gotoFrameAndPlay(90, 120, false);
    advanceFrames(1 + 10);
    EXPECT_EQ(outer->getCurrentFrame(), 100);
    EXPECT_TRUE(inner->isPlaying());
    EXPECT_EQ(inner->getStartFrame(), 0);
    EXPECT_EQ(inner->getEndFrame(), 20);  // 120 - 100 frames left, not 50
    EXPECT_TRUE(inner->isLooping());
}

TEST_F(InnerActionTest, ANamedRangePlaysOnceWhenTheFrameIsReached) {
    InnerActionFrame* f = InnerActionFrame::create();
    f->setInnerActionType(InnerActionFrame::NoLoopAction);
    f->setEnterWithName(true);
    f->setAnimationName("wave");
    build(f);
    outer->gotoFrameAndPlay(99, 120, false);
    // The first step shows frame 99, where the inner timeline is not started yet. The second
    // reaches 100 and starts it.
    advanceFrames(1);
    EXPECT_FALSE(inner->isPlaying());
    advanceFrames(1);
    ASSERT_TRUE(inner->isPlaying());
    EXPECT_EQ(inner->getStartFrame(), 5);
    EXPECT_EQ(inner->getEndFrame(), 15);
    EXPECT_FALSE(inner->isLooping());
}

TEST_F(InnerActionTest, SingleFrameShowsOneFrameAndAJumpPastDoesNothing) {
    InnerActionFrame* f = InnerActionFrame::create();
    // No type is set: by default the frame shows a single inner frame and does not play.
    f->setSingleFrameIndex(7);
    build(f);
    // A jump over frame 100 leaves the inner timeline alone; the jump onto it below applies it.
    outer->gotoFrameAndPause(110);
    EXPECT_EQ(inner->getCurrentFrame(), 0);
    outer->gotoFrameAndPause(100);
    EXPECT_EQ(inner->getCurrentFrame(), 7);
    EXPECT_FALSE(inner->isPlaying());
    // By index instead of by name, and a clone keeps every field.
    InnerActionFrame* g = InnerActionFrame::create();
    g->setInnerActionType(InnerActionFrame::LoopAction);
    g->setStartFrameIndex(3);
    g->setEndFrameIndex(9);
    g->setFrameIndex(4);
    // clone returns a base pointer, so the cast also proves that the copy is of the same kind and
    // not a plain Frame without these fields.
    auto* copy = dynamic_cast<InnerActionFrame*>(g->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getInnerActionType(), InnerActionFrame::LoopAction);
    EXPECT_EQ(copy->getStartFrameIndex(), 3);
    EXPECT_EQ(copy->getEndFrameIndex(), 9);
    EXPECT_EQ(copy->getFrameIndex(), 4);
    // Not set on g, so the default of false has to come through the copy as well.
    EXPECT_FALSE(copy->isEnterWithName());
}

// --- named ranges and clones ------------------------------------------------------------------

TEST_F(TimelineTest, NamedRangesPlayByName) {
    ActionTimeline* t = timeline(100);
    Node* n = mover(t, 1, 0, 0, 100, 100);
    t->addAnimationInfo({"walk", 40, 80});
    t->addAnimationInfo({"stand", 0, 40});
    t->addAnimationInfo({"walk", 50, 60});  // the same name replaces the range
    ASSERT_NE(t->getAnimationInfo("walk"), nullptr);
    EXPECT_EQ(t->getAnimationInfo("walk")->startIndex, 50);
    EXPECT_EQ(t->getAnimationInfos().size(), 2u);
    root->runAction(t);
    EXPECT_TRUE(t->play("walk", false));
    // play jumps to the start of the range at once, before the first step.
    EXPECT_FLOAT_EQ(n->getPositionX(), 50);
    // The new range, 50 to 60, is over after these steps; the replaced one, 40 to 80, would still
    // be playing.
    advanceFrames(1 + 10);
    EXPECT_FALSE(t->isPlaying());
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);

    LogCapture log;
    // An unknown name is reported by the return value and a log line, so callers that build names
    // at run time should check the result.
    EXPECT_FALSE(t->play("run", true));
    EXPECT_TRUE(log.contains("no animation named 'run'"));
    t->removeAnimationInfo("stand");
    EXPECT_FALSE(t->isAnimationInfoExists("stand"));
}

TEST_F(TimelineTest, CloneCopiesLengthSpeedTracksAndRangesButNotHandlersOrBinding) {
    ActionTimeline* t = timeline(40, 2);
    Node* n = tagged(1);
    TimelineTrack* tr = track(t, 1);
    PositionFrame* f = position(tr, 0, Vec2(1, 2), tweenfunc::CUSTOM_EASING);
    f->setEasingParams({0, 0, 0.1f, 0.2f, 0.3f, 0.4f, 1, 1});
    event(track(t, 1), 10, "e");
    t->addAnimationInfo({"r", 5, 15});
    int events = 0;
    t->setFrameEventCallFunc([&](Frame*) { ++events; });
    // The original is running and bound when it is cloned, so a node pointer copied along would
    // show up in the check of getNode below.
    root->runAction(t);
    ActionTimeline* c = t->clone();
    EXPECT_EQ(c->getDuration(), 40);
    EXPECT_EQ(c->getTimeSpeed(), 2);
    ASSERT_EQ(c->getTracks().size(), 2u);
    TimelineTrack* ct = c->getTracks()[0];
    EXPECT_EQ(ct->getActionTag(), 1);
    EXPECT_EQ(ct->getNode(), nullptr);
    ASSERT_EQ(ct->getFrames().size(), 1u);
    auto* cf = dynamic_cast<PositionFrame*>(ct->getFrames()[0]);
    ASSERT_NE(cf, nullptr);
    EXPECT_NE(cf, f);
    EXPECT_EQ(cf->getPosition(), Vec2(1, 2));
    EXPECT_EQ(cf->getTweenType(), tweenfunc::CUSTOM_EASING);
    EXPECT_EQ(cf->getEasingParams(), f->getEasingParams());
    // The copied frames have to point to the copied track and timeline. A pointer left to the
    // original would tie the clone's frames to the wrong handler.
    EXPECT_EQ(cf->getTrack(), ct);
    EXPECT_EQ(cf->getTimeline(), c);
    ASSERT_NE(c->getAnimationInfo("r"), nullptr);
    EXPECT_EQ(c->getAnimationInfo("r")->endIndex, 15);

    // The clone plays on its own; the original's handler does not hear it.
    Node* other = Node::create();
    scene->addChild(other);
    // m has the same key as n but stands under another root, so the node that moves tells which
    // timeline moved it.
    Node* m = tagged(1, other);
    other->runAction(c);
    // Frame 10 is where the event sits, so a handler copied by mistake would count 1 here.
    c->gotoFrameAndPause(10);
    EXPECT_EQ(events, 0);
    // A track with one key frame holds its values on the frames after it too.
    EXPECT_EQ(m->getPosition(), Vec2(1, 2));
    // The original was run but its playhead was not placed: binding alone writes nothing to the
    // node.
    EXPECT_EQ(n->getPosition(), Vec2(0, 0));
}

TEST_F(TimelineTest, FramesAddedOutOfOrderAreSortedIntoPlace) {
    ActionTimeline* t = timeline(30);
    // The frames are passed in reverse, 20 before 0, and 10 follows below, so the order of adding
    // is 20, 0, 10.
    Node* n = mover(t, 1, 20, 20, 0, 0);
    TimelineTrack* tr = t->getTracks()[0];
    position(tr, 10, Vec2(100, 0));
    ASSERT_EQ(tr->getFrames().size(), 3u);
    EXPECT_EQ(tr->getFrames()[0]->getFrameIndex(), 0);
    EXPECT_EQ(tr->getFrames()[1]->getFrameIndex(), 10);
    EXPECT_EQ(tr->getFrames()[2]->getFrameIndex(), 20);
    root->runAction(t);
    t->gotoFrameAndPause(15);
    // Halfway between frame 10 at x 100 and frame 20 at x 20: 100 - 0.5 * 80 = 60. With the frames
    // in the order they were added, the wrong neighbours would be tweened.
    EXPECT_FLOAT_EQ(n->getPositionX(), 60);
}

TEST_F(TimelineTest, ExtremeFrameIndicesDoNotOverflow) {
    ActionTimeline* t = timeline(std::numeric_limits<int>::max());
    Node* n = tagged(1);
    TimelineTrack* tr = track(t, 1);
    // The two frames are 2^32 - 1 apart, more than an int can hold, so their distance has to be
    // worked out in a wider type.
    position(tr, std::numeric_limits<int>::min(), Vec2(0, 0));
    position(tr, std::numeric_limits<int>::max(), Vec2(1, 0));
    root->runAction(t);
    t->gotoFrameAndPlay(0, false);
    // Frame 0 lies 2^31 frames after the first key, which is half of the distance.
    EXPECT_NEAR(n->getPositionX(), 0.5f, 1e-6f);
    t->step(0);
    // 1e30 seconds are 6e31 frames. Converting such a float to int is undefined, so the step has
    // to be limited to the range before the frame number is formed.
    t->step(1e30f);  // one enormous step ends the play
    EXPECT_FALSE(t->isPlaying());
    EXPECT_FLOAT_EQ(n->getPositionX(), 1);
}

} // namespace
} // namespace eng
