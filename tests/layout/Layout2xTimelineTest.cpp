// The timeline of 2.x layouts: reading, durations, the play operations, inner actions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Layout2xFixture.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "nodes/YKSprite.h"

namespace {

using namespace layout2x;

// Builds one Position track as JSON text. Keys are written in the order given and are not sorted
// here, so a test can hand in frames out of order. Y is fixed at 0, which leaves X as the value to
// follow. An empty key list gives an empty "Frames" array.
std::string positionTrack(int tag, const std::vector<std::pair<int, float>>& keys) {
    std::string frames;
    for (const auto& [index, x] : keys) {
        if (!frames.empty()) frames += ",";
        frames += "{\"FrameIndex\": " + std::to_string(index) + ", \"X\": " + std::to_string(x) + ", \"Y\": 0}";
    }
    return "{\"ActionTag\": " + std::to_string(tag) + ", \"Property\": \"Position\", \"Frames\": [" + frames + "]}";
}

// Wraps tracks into the animation object. The caller joins several tracks with commas, and an
// empty string gives a timeline without tracks. Named ranges are not part of this text: they go to
// layoutText as its third argument.
std::string animation(int duration, float speed, const std::string& tracks) {
    return "{\"Duration\": " + std::to_string(duration) + ", \"Speed\": " + std::to_string(speed) +
           ", \"Timelines\": [" + tracks + "]}";
}

// Two sprites: "a" (action tag 1) and "b" (action tag 2).
const std::string kTwoSprites = rootWith(R"({"ctype": "SpriteObjectData", "Name": "a", "ActionTag": 1},
                                            {"ctype": "SpriteObjectData", "Name": "b", "ActionTag": 2})");

// --- reading -------------------------------------------------------------------------------

struct DurationCase {
    // Length of the whole timeline in frames, not in seconds.
    int duration;
    float speed;
    // Range to measure. Both "" and nullptr ask for the whole timeline.
    const char* name;
    // Expected result: the frames of the range divided by 60 times the speed.
    float seconds;
};

// Joins the layout fixture with a parameter, so that each case builds its own layout.
class Layout2xDurations : public Layout2xTest, public ::testing::WithParamInterface<DurationCase> {};

// The range "walk" covers 40 - 10 = 30 frames. At speed 1 that is 30 / 60 = 0.5 seconds, at speed
// 2 it is 0.25.
TEST_P(Layout2xDurations, SecondsPerSpeedAndRange) {
    const DurationCase& c = GetParam();
    YKLayerJson2x* l = build("d.json", layoutText(kTwoSprites, animation(c.duration, c.speed, positionTrack(1, {{0, 0}})),
                                                 R"([{"Name": "walk", "StartIndex": 10, "EndIndex": 40}])"));
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->getAnimationDuration(c.name), c.seconds);
}

// The whole timeline gives 120 / 60 = 2 seconds at speed 1. The last two cases fix the results at
// the edges: an unknown range lasts 0, and so does speed 0, where a plain division would give
// infinity.
INSTANTIATE_TEST_SUITE_P(Cases, Layout2xDurations,
                         ::testing::Values(DurationCase{120, 1, "", 2}, DurationCase{120, 2, "", 1},
                                           DurationCase{120, 1, nullptr, 2}, DurationCase{120, 1, "walk", 0.5f},
                                           DurationCase{120, 2, "walk", 0.25f}, DurationCase{120, 1, "run", 0},
                                           DurationCase{120, 0, "", 0}));

TEST_F(Layout2xTest, NoAnimationMeansNoTimelineAndPlaysReturnNull) {
    // Two inputs must end the same way: no animation text at all, and an animation of duration 0,
    // which yields no timeline even though it holds a track with a frame.
    for (const std::string& anim : {std::string(), animation(0, 1, positionTrack(1, {{0, 5}}))}) {
        YKLayerJson2x* l = build("none.json", layoutText(kTwoSprites, anim));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getActionTimeline(), nullptr);
        // Shared by the five plays below. It is checked once after them, so a single call from any
        // of them fails the test.
        bool called = false;
        const auto cb = [&](YKActionTimeline*) { called = true; };
        EXPECT_EQ(l->playAllAnimation(true, false, nullptr, cb), nullptr);
        EXPECT_EQ(l->playAnimation("x", true, false, nullptr, cb), nullptr);
        EXPECT_EQ(l->playAnimationOnly("x", true, false, nullptr, cb), nullptr);
        EXPECT_EQ(l->playAnimationFramesOnly("x", true, false, nullptr, cb), nullptr);
        EXPECT_EQ(l->playAnimationRelative(l->getSubNode("a"), "x", true, false, cb), nullptr);
        EXPECT_FALSE(called);
        // The duration query and the stop must also work without a timeline, so callers need no
        // check before them.
        EXPECT_EQ(l->getAnimationDuration(""), 0);
        l->stopAllAnimation();
    }
}

// One track for each kind of frame, with fields left out or out of range to pin down what the
// reader puts in their place. The nodes show the results for "a"; the frames themselves are
// inspected for "b".
TEST_F(Layout2xTest, FrameKindsAreReadWithTheirDefaults) {
    const std::string tracks = R"(
        {"ActionTag": 1, "Property": "Scale", "Frames": [{"FrameIndex": 0}]},
        {"ActionTag": 1, "Property": "VisibleForFrame", "Frames": [{"FrameIndex": 0, "Value": false}]},
        {"ActionTag": 1, "Property": "CColor", "Frames": [{"FrameIndex": 0, "Color": {"R": 9, "G": 8, "B": 400}, "Alpha": 3}]},
        {"ActionTag": 1, "Property": "Alpha", "Frames": [{"FrameIndex": 0, "Value": 64}]},
        {"ActionTag": 1, "Property": "RotationSkew", "Frames": [{"FrameIndex": 0, "X": 10.129, "Y": -3}]},
        {"ActionTag": 1, "Property": "AnchorPoint", "Frames": [{"FrameIndex": 0, "X": 0.255}]},
        {"ActionTag": 1, "Property": "ZOrder", "Frames": [{"FrameIndex": 0, "Value": 77}]},
        {"ActionTag": 2, "Property": "FileData", "Frames": [{"FrameIndex": 0, "TextureFile": {"Type": "MarkedSubImage", "Path": "p.png", "Plist": "sheet.plist"}}]},
        {"ActionTag": 2, "Property": "FileData", "Frames": [{"FrameIndex": 0, "TextureFile": {"Type": "Normal", "Path": "red.png", "Plist": ""}}]},
        {"ActionTag": 2, "Property": "FrameEvent", "Frames": [{"FrameIndex": 3, "Value": "boom"}, {"FrameIndex": 1}]},
        {"ActionTag": 2, "Property": "ActionValue", "Frames": [{"FrameIndex": 0, "InnerActionType": "NoLoopAction", "SingleFrameIndex": 4}]},
        {"ActionTag": 2, "Property": "Skew", "Frames": [{"FrameIndex": 0}]})";
    YKLayerJson2x* l = build("kinds.json", layoutText(kTwoSprites, animation(10, 1, tracks)));
    ASSERT_NE(l, nullptr);
    YKActionTimeline* t = l->getActionTimeline();
    ASSERT_NE(t, nullptr);
    // Every entry becomes a track of its own, in file order, even when two share a tag and a
    // property as the FileData entries do. The indices 7 to 11 below rely on this.
    ASSERT_EQ(t->getTracks().size(), 12u);
    // Frame 0 is shown: a scale frame without "X" and "Y" scales to 0, not 1.
    eng::Node* a = l->getSubNode("a");
    EXPECT_EQ(a->getScaleX(), 0);
    EXPECT_EQ(a->getScaleY(), 0);
    EXPECT_FALSE(a->isVisible());
    // The blue value 400 is limited to 255, the most a color channel holds. A plain cast to a byte
    // would wrap it to 144.
    EXPECT_EQ(a->getColor(), eng::Color3B(9, 8, 255));
    // The opacity comes from the Alpha track's 64, not from the "Alpha": 3 inside the color frame.
    EXPECT_EQ(a->getOpacity(), 64);
    // Rotation is cut to two decimals, not rounded: 10.129 becomes 10.12 and not 10.13.
    EXPECT_FLOAT_EQ(a->getRotationSkewX(), 10.12f);
    EXPECT_FLOAT_EQ(a->getRotationSkewY(), -3);
    // The anchor is cut in the same way, 0.255 to 0.25, and the missing "Y" reads as 0.
    EXPECT_EQ(a->getAnchorPoint(), eng::Vec2(0.25f, 0));
    EXPECT_EQ(a->getLocalZOrder(), 77);
    // Texture names: "Plist" unless the type is "Normal", then the full path.
    auto* other = dynamic_cast<eng::TextureFrame*>(t->getTracks()[7]->getFrames()[0]);
    auto* normal = dynamic_cast<eng::TextureFrame*>(t->getTracks()[8]->getFrames()[0]);
    // The casts give null for a frame of another type, so this has to hold before the names are
    // read.
    ASSERT_TRUE(other && normal);
    EXPECT_EQ(other->getTextureName(), "sheet.plist");
    EXPECT_EQ(normal->getTextureName(), eng::FileUtils::getInstance()->fullPathForFilename("red.png"));
    // Events in order of their frames, the missing value "".
    const auto& events = t->getTracks()[9]->getFrames();
    // The file lists frame 3 before frame 1. The track sorts them, so "boom" comes second.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->getFrameIndex(), 1);
    // The static casts rest on this being the FrameEvent track. They check nothing themselves, so
    // reordering the JSON above means changing the index too.
    EXPECT_EQ(static_cast<eng::EventFrame*>(events[0])->getEvent(), "");
    EXPECT_EQ(static_cast<eng::EventFrame*>(events[1])->getEvent(), "boom");
    auto* inner = dynamic_cast<YKInnerActionFrame*>(t->getTracks()[10]->getFrames()[0]);
    ASSERT_NE(inner, nullptr);
    // The type and the single frame index come from the JSON. The animation name is absent there,
    // and its default "-- ALL --" stands for the full nested timeline.
    EXPECT_EQ(inner->getInnerActionType(), eng::InnerActionFrame::NoLoopAction);
    EXPECT_EQ(inner->getSingleFrameIndex(), 4);
    EXPECT_EQ(inner->getAnimationName(), "-- ALL --");
    EXPECT_TRUE(inner->isEnterWithName());
    EXPECT_TRUE(t->getTracks()[11]->getFrames().empty());  // a property outside the table: an empty track
    EXPECT_EQ(t->getTracks()[11]->getActionTag(), 2);
}

// Custom easing points count only when they are a sibling of "EasingData" in the same frame. The
// four frames cover points inside it, beside it, without it, and a frame with a type but no
// points.
TEST_F(Layout2xTest, PointsAreReadOnlyBesideEasingData) {
    const std::string tracks = R"(
        {"ActionTag": 1, "Property": "Position", "Frames": [
          {"FrameIndex": 0, "EasingData": {"Type": -1, "Points": [{"X": 0.9, "Y": 0.9}]}},
          {"FrameIndex": 1, "EasingData": {"Type": -1}, "Points": [{"X": 0, "Y": 0}, {"X": 0.42}, {"X": 0.58, "Y": 1}, {"X": 1, "Y": 1}]},
          {"FrameIndex": 2, "Points": [{"X": 0.5, "Y": 0.5}]},
          {"FrameIndex": 3, "EasingData": {"Type": 7}, "Tween": false}]})";
    YKLayerJson2x* l = build("points.json", layoutText(kTwoSprites, animation(10, 1, tracks)));
    ASSERT_NE(l, nullptr);
    const auto& f = l->getActionTimeline()->getTracks()[0]->getFrames();
    ASSERT_EQ(f.size(), 4u);
    EXPECT_TRUE(f[0]->getEasingParams().empty());  // inside "EasingData": not read
    // The type -1 selects custom easing even though no points were read for this frame.
    EXPECT_EQ(f[0]->getTweenType(), eng::tweenfunc::CUSTOM_EASING);
    // Points are flattened to x, y pairs, so four points give eight floats. The second point has
    // no "Y" and contributes 0.42 and 0.
    EXPECT_EQ(f[1]->getEasingParams(), (std::vector<float>{0, 0, 0.42f, 0, 0.58f, 1, 1, 1}));
    EXPECT_TRUE(f[2]->getEasingParams().empty());  // without "EasingData": not read
    // A frame without "EasingData" falls back to linear.
    EXPECT_EQ(f[2]->getTweenType(), eng::tweenfunc::Linear);
    EXPECT_EQ(f[3]->getTweenType(), eng::tweenfunc::Cubic_EaseIn);
    EXPECT_FALSE(f[3]->isTween());
    // Tweening is on unless the frame says "Tween": false, as the fourth one does.
    EXPECT_TRUE(f[2]->isTween());
}

TEST_F(Layout2xTest, FramesOutOfOrderAndOutOfRangeStillPlay) {
    YKLayerJson2x* l = build("order.json",
                             layoutText(kTwoSprites, animation(20, 1, positionTrack(1, {{20, 20}, {0, 0}, {500, 9}, {-5, 3}}))));
    ASSERT_NE(l, nullptr);
    const auto& f = l->getActionTimeline()->getTracks()[0]->getFrames();
    ASSERT_EQ(f.size(), 4u);
    // The frames are sorted to -5, 0, 20, 500. Those outside the duration of 20 are kept rather
    // than dropped or clamped.
    EXPECT_EQ(f[0]->getFrameIndex(), -5);
    EXPECT_EQ(f[3]->getFrameIndex(), 500);
    eng::RefPtr<YKActionTimeline> c = l->playAllAnimation(false, false);  // kept past its end
    ASSERT_TRUE(c);
    // The first step shows frame 0 and ten more reach frame 10. Halfway between x = 0 at frame 0
    // and x = 20 at frame 20 the sprite stands at 10.
    for (int i = 0; i < 11; ++i) frame();
    EXPECT_FLOAT_EQ(l->getSubNode("a")->getPositionX(), 10);
    // That makes 31 steps, well past the last frame 20. The key at 500 does not prolong the play.
    for (int i = 0; i < 20; ++i) frame();
    EXPECT_FALSE(c->isPlaying());
}

// --- plays --------------------------------------------------------------------------------

class Layout2xPlayTest : public Layout2xTest {
protected:
    // Builds the layout the play tests share. A failed assertion in SetUp makes the test framework
    // skip the test body, so the tests can use these pointers without checking them.
    void SetUp() override {
        Layout2xTest::SetUp();
        // Range "mid" [30, 60]; track of "a" with frames at 0 and 20, of "b" at 10, 45 and 90.
        layout = build("play.json",
                       layoutText(kTwoSprites,
                                  animation(120, 1, positionTrack(1, {{0, 0}, {20, 200}}) + "," +
                                                        positionTrack(2, {{10, 10}, {45, 450}, {90, 900}})),
                                  R"([{"Name": "mid", "StartIndex": 30, "EndIndex": 60}])"));
        ASSERT_NE(layout, nullptr);
        a = layout->getSubNode("a");
        b = layout->getSubNode("b");
    }
    // Plain pointers without a reference of their own. "a" and "b" belong to the layout and must
    // not be used after it is gone.
    YKLayerJson2x* layout = nullptr;
    eng::Node* a = nullptr;
    eng::Node* b = nullptr;
};

TEST_F(Layout2xPlayTest, TheLayoutShowsFrameZeroAndEveryPlayRunsAClone) {
    EXPECT_FLOAT_EQ(a->getPositionX(), 0);
    EXPECT_FLOAT_EQ(b->getPositionX(), 10);  // ahead of its first key frame: that frame's value
    YKActionTimeline* own = layout->getActionTimeline();
    EXPECT_EQ(own->getTag(), YKActionTimeline::kLayoutTimelineTag);
    YKActionTimeline* seen = nullptr;
    // Held by a RefPtr because a finished clone is removed from the layout, and isDone is still
    // asked of it afterwards.
    eng::RefPtr<YKActionTimeline> c = layout->playAllAnimation(false, false, nullptr, [&](YKActionTimeline* t) {
        seen = t;
        EXPECT_FALSE(t->isPlaying());  // called before the play starts
        EXPECT_EQ(t->getTracks()[0]->getNode(), a);  // and after the tracks are bound
    });
    ASSERT_TRUE(c);
    EXPECT_EQ(seen, c.get());
    EXPECT_NE(c.get(), own);
    // The clone carries the same tag as the layout's own timeline. That tag is how running plays
    // are counted here.
    EXPECT_EQ(c->getTag(), YKActionTimeline::kLayoutTimelineTag);
    EXPECT_TRUE(c->isPlaying());
    // Only the clone counts: the layout's own timeline has the tag too but does not run as an
    // action.
    EXPECT_EQ(layout->getNumberOfRunningActionsByTag(YKActionTimeline::kLayoutTimelineTag), 1u);
    // Eleven steps reach frame 10, because the first one shows frame 0. Between 0 and 200 over 20
    // frames that gives 100.
    for (int i = 0; i < 11; ++i) frame();
    EXPECT_FLOAT_EQ(a->getPositionX(), 100);
    // 122 steps in all. Frame 120 comes with step 121, after which the clone is done and no longer
    // running.
    for (int i = 0; i < 111; ++i) frame();
    EXPECT_TRUE(c->isDone());
    EXPECT_EQ(layout->getNumberOfRunningActionsByTag(YKActionTimeline::kLayoutTimelineTag), 0u);
}

TEST_F(Layout2xPlayTest, AnEmptyNameWithACallbackPlaysAllWithoutCallingIt) {
    bool called = false;
    // With an empty name the full timeline plays, from 0 to 120, and the loop flag still applies.
    // The callback is passed over, unlike in playAllAnimation.
    YKActionTimeline* c = layout->playAnimation("", false, true, nullptr, [&](YKActionTimeline*) { called = true; });
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(called);
    EXPECT_EQ(c->getStartFrame(), 0);
    EXPECT_EQ(c->getEndFrame(), 120);
    EXPECT_TRUE(c->isLooping());
    // A real range calls the callback and limits the play to its own start and end.
    YKActionTimeline* named = layout->playAnimation("mid", false, false, nullptr, [&](YKActionTimeline*) { called = true; });
    EXPECT_TRUE(called);
    EXPECT_EQ(named->getStartFrame(), 30);
    EXPECT_EQ(named->getEndFrame(), 60);
    // A name without a range: the clone is started and handed over, and plays nothing.
    called = false;
    eng::LogCapture log;
    YKActionTimeline* none = layout->playAnimation("nope", false, false, nullptr, [&](YKActionTimeline*) { called = true; });
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(called);
    // A caller therefore can't tell an unknown name from the result being null; only isPlaying
    // shows it.
    EXPECT_FALSE(none->isPlaying());
}

// Compares two ways of reducing a clone to a range. One drops whole tracks, the other also drops
// single frames from the tracks that remain.
TEST_F(Layout2xPlayTest, OnlyAndFramesOnlyKeepTheTracksOfTheRange) {
    YKActionTimeline* only = layout->playAnimationOnly("mid", false, false, nullptr, nullptr);
    ASSERT_NE(only, nullptr);
    ASSERT_EQ(only->getTracks().size(), 1u);  // track A (0..20) lies outside [30, 60]
    EXPECT_EQ(only->getTracks()[0]->getActionTag(), 2);
    // The track that remains is not trimmed: the frames at 10 and 90 stay beside 45, so values
    // inside the range are still interpolated towards them.
    EXPECT_EQ(only->getTracks()[0]->getFrames().size(), 3u);
    YKActionTimeline* framesOnly = layout->playAnimationFramesOnly("mid", false, false, nullptr, nullptr);
    ASSERT_NE(framesOnly, nullptr);
    ASSERT_EQ(framesOnly->getTracks().size(), 1u);
    // Here 10 and 90 are dropped as well, since they lie outside [30, 60].
    ASSERT_EQ(framesOnly->getTracks()[0]->getFrames().size(), 1u);
    EXPECT_EQ(framesOnly->getTracks()[0]->getFrames()[0]->getFrameIndex(), 45);
    // The layout's own timeline keeps everything.
    EXPECT_EQ(layout->getActionTimeline()->getTracks().size(), 2u);
    // "a" is not reset by these plays: it stays where frame 0 put it, even after moving it.
    a->setPositionX(-77);
    // The two clones above were started without stopping anything and would go on driving "b", so
    // they must go before the next play is measured.
    layout->stopAllAnimation();
    YKActionTimeline* c = layout->playAnimationFramesOnly("mid", false, false, nullptr, nullptr);
    // Ten steps reach frame 39, still ahead of the key at 45. With its neighbors kept, "b" would
    // be at about 375 there; with a single key it shows 450 throughout.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_FLOAT_EQ(a->getPositionX(), -77);
    EXPECT_FLOAT_EQ(b->getPositionX(), 450);  // its only frame
    EXPECT_TRUE(c->isPlaying());
}

TEST_F(Layout2xPlayTest, ATargetTakesEveryTrackAndStopAllAnimationLeavesIt) {
    // A sprite outside the layout, which none of the action tags refers to.
    YKSprite* target = YKSprite::create();
    scene->addChild(target);
    YKActionTimeline* c = layout->playAnimation("mid", false, true, target, nullptr);
    ASSERT_NE(c, nullptr);
    // Both tracks are bound to the target although their action tags differ. The tags play no part
    // once a target is given.
    EXPECT_EQ(c->getTracks()[0]->getNode(), target);
    EXPECT_EQ(c->getTracks()[1]->getNode(), target);
    // The clone runs as an action of the target, not of the layout, which is why the stop below
    // does not find it.
    EXPECT_EQ(target->getNumberOfRunningActionsByTag(YKActionTimeline::kLayoutTimelineTag), 1u);
    layout->stopAllAnimation();  // stops clones on the layout only
    EXPECT_EQ(target->getNumberOfRunningActionsByTag(YKActionTimeline::kLayoutTimelineTag), 1u);
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_TRUE(c->isPlaying());
    // 10 is the value "b" got when the layout was built.
    EXPECT_FLOAT_EQ(b->getPositionX(), 10);  // the layout's nodes are left alone
}

// The first argument of a play asks to stop what is running. It reaches further than earlier
// clones: other actions on the animated nodes end too.
TEST_F(Layout2xPlayTest, StopStopsTheOtherClonesAndTheAnimatedNodes) {
    YKActionTimeline* first = layout->playAllAnimation(false, true);
    a->runAction(eng::MoveBy::create(5, eng::Vec2(1, 1)));
    ASSERT_NE(first, nullptr);
    // The second play removes this clone from the layout. Without this reference it could be
    // destroyed before getTarget is read below.
    first->retain();
    YKActionTimeline* second = layout->playAllAnimation(true, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(layout->getNumberOfRunningActionsByTag(YKActionTimeline::kLayoutTimelineTag), 1u);
    // The MoveBy was started by the test and not by a timeline, yet it is stopped as well.
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    // A stopped action has lost its target.
    EXPECT_EQ(first->getTarget(), nullptr);
    first->release();
}

TEST_F(Layout2xPlayTest, RelativePlaysMoveTheTargetFromWhereItIs) {
    YKSprite* target = YKSprite::create();
    target->setPosition(1000, 50);
    scene->addChild(target);
    YKActionTimeline* c = layout->playAnimationRelative(target, "mid", false, false, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->getTracks().size(), 1u);  // the frames of the range only
    // The only key in the range is 45 with (450, 0), and it is added to the start: 1000 + 450 =
    // 1450 and 50 + 0 = 50. No step is needed, as the start of the range is applied by the play
    // call itself.
    EXPECT_FLOAT_EQ(target->getPositionX(), 1450);
    EXPECT_FLOAT_EQ(target->getPositionY(), 50);
    // Without a target there is nothing to move from, so no clone is started.
    EXPECT_EQ(layout->playAnimationRelative(nullptr, "mid", false, false, nullptr), nullptr);
}

TEST_F(Layout2xPlayTest, PositionFrameEdits) {
    // The edits change frames in place, so they are made on a clone and the layout's own timeline
    // stays as it was read.
    YKActionTimeline* t = layout->getActionTimeline()->clone();
    // Keeps the clone valid through stopAllActions below; the release at the end balances it.
    t->retain();
    // Has to come before setFirstKeyframePosition, which takes the position from the node each
    // track is bound to.
    layout->runAction(t);  // bound to a and b
    a->setPosition(5, 6);
    t->setFirstKeyframePosition();
    // Reads a key by track and by its place in the track, not by its frame number. The cast holds
    // because both tracks are Position tracks.
    const auto x = [&](size_t track, size_t frame) {
        return static_cast<eng::PositionFrame*>(t->getTracks()[track]->getFrames()[frame])->getPosition();
    };
    EXPECT_EQ(x(0, 0), eng::Vec2(5, 6));
    // The last key depends on the track: index 1 for "a" with two keys, index 2 for "b" with
    // three.
    t->setLastKeyframePosition(eng::Vec2(-1, -1));
    EXPECT_EQ(x(0, 1), eng::Vec2(-1, -1));
    EXPECT_EQ(x(1, 2), eng::Vec2(-1, -1));
    // The 1 is the key's place in the track. For "b" that is the key at frame 45.
    t->setKeyframePosition(1, eng::Vec2(3, 3));
    EXPECT_EQ(x(1, 1), eng::Vec2(3, 3));
    // Selects the track by node name and adds to the key instead of replacing it: 10 + 100 = 110.
    // The track of "a" is unchanged.
    t->setPositionFrameOffset("b", eng::Vec2(100, 0));
    EXPECT_EQ(x(1, 0), eng::Vec2(110, 0));
    EXPECT_EQ(x(0, 0), eng::Vec2(5, 6));
    // Without a name the offset reaches "a" too, moving (5, 6) to (5, 7).
    t->setPositionFrameOffset(eng::Vec2(0, 1));
    EXPECT_EQ(x(0, 0), eng::Vec2(5, 7));
    layout->stopAllActions();
    t->release();
}

// --- descendants and inner actions ------------------------------------------------------------

TEST_F(Layout2xTest, DescendantsAreVisitedInOrderButNotIntoNestedLayouts) {
    // Must be written first, because building walk.json loads it. Its sprite has action tag 5, the
    // same as the node that nests it.
    write("nested.json", layoutText(rootWith(R"({"ctype": "SpriteObjectData", "Name": "hidden", "ActionTag": 5})")));
    YKLayerJson2x* l = build("walk.json", layoutText(rootWith(R"(
        {"ctype": "PanelObjectData", "Name": "p", "Children": [{"ctype": "SpriteObjectData", "Name": "p1"}]},
        {"ctype": "ProjectNodeObjectData", "Name": "n", "ActionTag": 5, "FileData": {"Path": "nested.json"}},
        {"ctype": "SpriteObjectData", "Name": "s"})"),
                                                     animation(10, 1, positionTrack(5, {{0, 42}}))));
    ASSERT_NE(l, nullptr);
    std::vector<std::string> names;
    // The layout passed in is not visited itself. A parent comes before its children, and the
    // children before the next sibling.
    foreachNodeDescendant(l, [&](eng::Node* n) { names.push_back(n->getName()); });
    EXPECT_EQ(names, (std::vector<std::string>{"p", "p1", "n", "s"}));
    // The nested layout node itself is bound; the node inside it with the same tag is not.
    EXPECT_FLOAT_EQ(l->getSubNode("n")->getPositionX(), 42);
    // If binding went into the nested layout, the shared tag 5 would move this sprite to 42.
    EXPECT_FLOAT_EQ(l->getSubLayerJson("n")->getSubNode("hidden")->getPositionX(), 0);
}

class Layout2xInnerTest : public Layout2xTest {
protected:
    // An outer layout of 120 frames nesting a layout of 50 frames (range
    // "wave" [5, 15]) through an inner-action frame at frame 100.
    YKLayerJson2x* build(const std::string& innerType, const std::string& name) {
        // In the nested track x equals the frame number, so the position of "dot" tells which
        // nested frame is shown. The file has to exist before the outer layout is built.
        write("inner.json", layoutText(rootWith(R"({"ctype": "SpriteObjectData", "Name": "dot", "ActionTag": 1})"),
                                       animation(50, 1, positionTrack(1, {{0, 0}, {50, 50}})),
                                       R"([{"Name": "wave", "StartIndex": 5, "EndIndex": 15}])"));
        // The key "CurrentAniamtionName" must keep this spelling: the frame's animation name is
        // read under it.
        const std::string frame = R"({"ActionTag": 7, "Property": "ActionValue", "Frames": [{"FrameIndex": 100,
            "InnerActionType": ")" + innerType + R"(", "CurrentAniamtionName": ")" + name + R"(", "SingleFrameIndex": 9}]})";
        // The class name is required. This build also takes two strings and hides the base one, so
        // an unqualified call would call itself without end.
        return Layout2xTest::build(
            "outer.json", layoutText(rootWith(R"({"ctype": "ProjectNodeObjectData", "Name": "nest", "ActionTag": 7,
                                                 "FileData": {"Path": "inner.json"}})"),
                                     animation(120, 1, frame)));
    }
};

TEST_F(Layout2xInnerTest, AllFramesOfTheNestedTimelineStopWithTheOuterOne) {
    YKLayerJson2x* outer = build("LoopAction", "-- ALL --");
    ASSERT_NE(outer, nullptr);
    YKLayerJson* nest = outer->getSubLayerJson("nest");
    ASSERT_NE(nest, nullptr);
    eng::Node* dot = nest->getSubNode("dot");
    YKActionTimeline* c = outer->playAllAnimation(false, false);
    ASSERT_NE(c, nullptr);
    // The first step shows frame 0, so a hundred steps end on 99, one short of the inner-action
    // frame.
    for (int i = 0; i < 100; ++i) frame();
    EXPECT_EQ(c->getCurrentFrame(), 99);
    EXPECT_EQ(nest->getNumberOfRunningActions(), 0u);
    frame();  // outer frame 100: the nested clone starts, without the layout tag
    ASSERT_EQ(nest->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(nest->getNumberOfRunningActionsByTag(YKActionTimeline::kLayoutTimelineTag), 0u);
    // 20 frames of the nested timeline (120 - 100), looping: it comes back to 0 after frame 20.
    for (int i = 0; i < 1 + 19; ++i) frame();
    // One step starts the nested clone at frame 0 and nineteen more bring it to 19. The nested
    // timeline is 50 frames long, but only 20 are left in the outer one.
    EXPECT_FLOAT_EQ(dot->getPositionX(), 19);
    frame();
    EXPECT_FLOAT_EQ(dot->getPositionX(), 0);
    // The nested layout's stopAllAnimation leaves the clone; stopping all its actions does not.
    nest->stopAllAnimation();
    // stopAllAnimation goes by the layout tag, which this clone does not carry.
    EXPECT_EQ(nest->getNumberOfRunningActions(), 1u);
    nest->stopAllActions();
    EXPECT_EQ(nest->getNumberOfRunningActions(), 0u);
}

TEST_F(Layout2xInnerTest, ANamedRangePlaysOnceWhenTheFrameIsReachedExactly) {
    YKLayerJson2x* outer = build("NoLoopAction", "wave");
    ASSERT_NE(outer, nullptr);
    YKLayerJson* nest = outer->getSubLayerJson("nest");
    eng::Node* dot = nest->getSubNode("dot");
    // A jump past frame 100 starts nothing.
    YKActionTimeline* c = outer->playAnimation("", false, false);
    // Frame 100 is skipped over here, and an inner action fires only on its own frame.
    c->gotoFrameAndPause(105);
    EXPECT_EQ(nest->getNumberOfRunningActions(), 0u);
    c->gotoFrameAndPlay(95, 120, false);
    // The first step shows 95 and five more arrive at 100.
    for (int i = 0; i < 1 + 5; ++i) frame();
    ASSERT_EQ(nest->getNumberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(dot->getPositionX(), 5);  // the range's start
    // One step for the start at 5, then nine to 14, one frame before the end of "wave".
    for (int i = 0; i < 1 + 9; ++i) frame();
    EXPECT_FLOAT_EQ(dot->getPositionX(), 14);
    EXPECT_EQ(nest->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_FLOAT_EQ(dot->getPositionX(), 15);
    // The clone is removed in the same step that shows its last frame.
    EXPECT_EQ(nest->getNumberOfRunningActions(), 0u);  // played once, then gone
}

TEST_F(Layout2xInnerTest, SingleFrameShowsTheFrameAndPauses) {
    YKLayerJson2x* outer = build("SingleFrame", "-- ALL --");
    ASSERT_NE(outer, nullptr);
    YKLayerJson* nest = outer->getSubLayerJson("nest");
    YKActionTimeline* c = outer->playAllAnimation(false, false);
    // This jump lands exactly on frame 100, so the inner action fires at once, without a step.
    c->gotoFrameAndPause(100);
    // Frame 9 is the "SingleFrameIndex" set by build, and "dot" stands at x = 9 there.
    EXPECT_FLOAT_EQ(nest->getSubNode("dot")->getPositionX(), 9);
    for (int i = 0; i < 5; ++i) frame();
    // Five more steps leave it in place, because the nested timeline is paused on that frame.
    EXPECT_FLOAT_EQ(nest->getSubNode("dot")->getPositionX(), 9);
}

TEST_F(Layout2xTest, AnInnerFrameOnANodeThatIsNoLayoutDoesNothing) {
    // The key sits at frame 0 so that it is reached as soon as the timeline is shown. Its tag
    // belongs to a plain sprite, which has no timeline to start.
    const std::string frame = R"({"ActionTag": 1, "Property": "ActionValue", "Frames": [{"FrameIndex": 0, "InnerActionType": "LoopAction"}]})";
    YKLayerJson2x* l = build("noinner.json", layoutText(kTwoSprites, animation(10, 1, frame)));
    ASSERT_NE(l, nullptr);
    YKActionTimeline* c = l->playAllAnimation(false, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(l->getSubNode("a")->getNumberOfRunningActions(), 0u);
}

} // namespace
