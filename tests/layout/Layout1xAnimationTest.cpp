// The 1.x animations on the virtual clock: keyframe segments and durations,
// the easing table, the stop rules of playAnimation and the order of
// playAllAnimation.
#include <functional>
#include <string>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "layout/YKLayerJson1x.h"
#include "LayoutFixture.h"

namespace {

using eng::Vec2;
using layouttest::LayoutTest;

class Layout1xAnimationTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        layout = YKLayerJson1x::create("animations.json");
        ASSERT_NE(layout, nullptr);
        scene->addChild(layout);
        a = layout->getSubNode("a");
        b = layout->getSubNode("b");
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
    }

    // The keyframe segments of an animation's track.
    const eng::Sequence* segments(const char* name, size_t track = 0) {
        const YKJsonAnimation* anim = layout->getJsonAnimation(name);
        if (!anim || track >= anim->getTracks().size()) return nullptr;
        return dynamic_cast<const eng::Sequence*>(anim->getTracks()[track].action);
    }

    static ::testing::AssertionResult near(const Vec2& got, const Vec2& want) {
        if (std::abs(got.x - want.x) < 0.01f && std::abs(got.y - want.y) < 0.01f)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ") want (" << want.x << ", "
                                             << want.y << ")";
    }

    YKLayerJson1x* layout = nullptr;
    eng::Node* a = nullptr;
    eng::Node* b = nullptr;
};

TEST_F(Layout1xAnimationTest, EntriesWithoutNameOrTracksAreSkipped) {
    // "empty" has no tracks and the nameless entry no name; "nothing" names
    // no registered node but is kept, empty.
    EXPECT_EQ(layout->getJsonAnimationCount(), 9u);
    EXPECT_EQ(layout->getJsonAnimation("empty"), nullptr);
    ASSERT_NE(layout->getJsonAnimation("nothing"), nullptr);
    EXPECT_TRUE(layout->getJsonAnimation("nothing")->getTracks().empty());
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("nothing"), 0);
    // Tracks of unknown or nameless nodes and tracks without keyframes yield no action.
    EXPECT_EQ(layout->getJsonAnimation("move")->getTracks().size(), 2u);
}

TEST_F(Layout1xAnimationTest, KeyframeSegmentsAndDurations) {
    // Frames 0, 10, 25 at 0.1 s per frame (given, and by default).
    for (const char* name : {"move", "defaultunit"}) {
        SCOPED_TRACE(name);
        const eng::Sequence* seq = segments(name);
        ASSERT_NE(seq, nullptr);
        ASSERT_EQ(seq->getActions().size(), 3u);
        EXPECT_FLOAT_EQ(seq->getActions().at(0)->getDuration(), 0);
        EXPECT_FLOAT_EQ(seq->getActions().at(1)->getDuration(), 1.0f);
        EXPECT_FLOAT_EQ(seq->getActions().at(2)->getDuration(), 1.5f);
        EXPECT_EQ(layout->getJsonAnimation(name)->getTracks()[0].action->getTag(), 11);
    }
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("defaultunit"), 2.5f);
    // Two tracks ending at 2.5 s and 4.0 s.
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("move"), 4.0f);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("unknown"), 0);
}

TEST_F(Layout1xAnimationTest, APlayMovesThroughTheKeyframesOnTheClock) {
    // Targets are offsets from the parent's anchor point, (100, 50) in a 200 x 100 root.
    a->setPosition(0, 0);
    layout->playAnimation("move");
    EXPECT_TRUE(layout->isAnimationPlaying("move"));
    frame();  // the first step: the 0 s segment jumps to the first keyframe
    EXPECT_TRUE(near(a->getPosition(), Vec2(100, 50)));
    runFor(0.5);
    EXPECT_TRUE(near(a->getPosition(), Vec2(150, 50)));
    runFor(0.5);
    EXPECT_TRUE(near(a->getPosition(), Vec2(200, 50)));
    runFor(1.5);
    EXPECT_TRUE(near(a->getPosition(), Vec2(200, 100)));
    EXPECT_TRUE(layout->isAnimationPlaying("move"));  // b's track lasts 4 s
    runFor(1.5);
    EXPECT_FLOAT_EQ(b->getRotation(), 90);
    EXPECT_FLOAT_EQ(b->getScaleX(), 2);
    EXPECT_FLOAT_EQ(b->getScaleY(), 3);
    EXPECT_EQ(b->getOpacity(), 0);
    frame();
    // A finished animation has left its nodes.
    EXPECT_FALSE(layout->isAnimationPlaying("move"));
    EXPECT_FALSE(layout->isAnimationLoop("move"));
}

TEST_F(Layout1xAnimationTest, LoopingAnimationsRepeat) {
    EXPECT_TRUE(layout->isAnimationLoop("spin"));
    EXPECT_FALSE(layout->isAnimationLoop("unknown"));
    layout->playAnimation("spin");
    frame();
    runFor(1.5);  // one turn of 1 s, then half of the next
    EXPECT_NEAR(b->getRotation(), 90, 0.5);
    runFor(3);
    EXPECT_TRUE(layout->isAnimationPlaying("spin"));
    layout->stopAnimation("spin");
    EXPECT_FALSE(layout->isAnimationPlaying("spin"));
}

TEST_F(Layout1xAnimationTest, TheTweenTypeTable) {
    using Is = std::function<bool(const eng::FiniteTimeAction*)>;
    auto is = [](auto* typed) -> Is {
        using T = std::remove_pointer_t<decltype(typed)>;
        return [](const eng::FiniteTimeAction* x) { return dynamic_cast<const T*>(x) != nullptr; };
    };
    const Is linear = is(static_cast<eng::Spawn*>(nullptr));
    // Segment i ends at keyframe i, whose tweenType is listed here.
    const struct {
        int tweenType;
        Is check;
    } cases[] = {
        {0, linear},
        {1, is(static_cast<eng::EaseSineIn*>(nullptr))},
        {2, is(static_cast<eng::EaseSineOut*>(nullptr))},
        {3, is(static_cast<eng::EaseSineInOut*>(nullptr))},
        {4, is(static_cast<eng::EaseQuadraticActionIn*>(nullptr))},
        {5, is(static_cast<eng::EaseQuadraticActionOut*>(nullptr))},
        {6, is(static_cast<eng::EaseQuadraticActionInOut*>(nullptr))},
        {7, is(static_cast<eng::EaseCubicActionIn*>(nullptr))},
        {8, is(static_cast<eng::EaseCubicActionOut*>(nullptr))},
        {9, is(static_cast<eng::EaseCubicActionInOut*>(nullptr))},
        {10, is(static_cast<eng::EaseQuarticActionIn*>(nullptr))},
        {11, is(static_cast<eng::EaseQuarticActionOut*>(nullptr))},
        {12, is(static_cast<eng::EaseQuarticActionInOut*>(nullptr))},
        {13, is(static_cast<eng::EaseQuinticActionIn*>(nullptr))},
        {14, is(static_cast<eng::EaseQuinticActionOut*>(nullptr))},
        {15, is(static_cast<eng::EaseQuinticActionInOut*>(nullptr))},
        {16, is(static_cast<eng::EaseExponentialIn*>(nullptr))},
        {17, is(static_cast<eng::EaseExponentialOut*>(nullptr))},
        {18, is(static_cast<eng::EaseExponentialInOut*>(nullptr))},
        {19, is(static_cast<eng::EaseCircleActionIn*>(nullptr))},
        {20, is(static_cast<eng::EaseCircleActionOut*>(nullptr))},
        {21, is(static_cast<eng::EaseCircleActionInOut*>(nullptr))},
        {22, is(static_cast<eng::EaseElasticIn*>(nullptr))},
        {23, is(static_cast<eng::EaseBackOut*>(nullptr))},
        {24, is(static_cast<eng::EaseBackInOut*>(nullptr))},
        {25, is(static_cast<eng::EaseBounceIn*>(nullptr))},
        {26, is(static_cast<eng::EaseBounceOut*>(nullptr))},
        {27, is(static_cast<eng::EaseBounceInOut*>(nullptr))},
        {28, linear},
        {29, linear},
        {-1, linear},
    };
    const eng::Sequence* seq = segments("tweens");
    ASSERT_NE(seq, nullptr);
    ASSERT_EQ(seq->getActions().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(cases[i].check(seq->getActions().at(i))) << "tweenType " << cases[i].tweenType;
}

TEST_F(Layout1xAnimationTest, PlayStopsTheSameTagOrEverything) {
    // "apart" turns a under tag 99, "alpha" moves it under tag 11.
    layout->playAnimation("apart");
    layout->playAnimation("alpha", false);
    EXPECT_EQ(a->getNumberOfRunningActions(), 2u);
    layout->playAnimation("alpha", false);  // the same action starts again
    EXPECT_EQ(a->getNumberOfRunningActions(), 2u);
    layout->playAnimation("alpha", true);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(layout->isAnimationPlaying("alpha"));
    EXPECT_FALSE(layout->isAnimationPlaying("apart"));
    // Animations that move the same node under the same tag count as playing together.
    EXPECT_TRUE(layout->isAnimationPlaying("zeta"));
    layout->stopAllAnimation();
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    // A name the layout does not define plays nothing.
    EXPECT_EQ(layout->playAnimation("unknown"), nullptr);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

TEST_F(Layout1xAnimationTest, PlayAllGoesInAscendingNameOrder) {
    // Tag 11 on a: alpha, defaultunit, move, zeta in name order; zeta comes
    // last and replaces the others. apart's tag 99 runs beside it.
    layout->playAllAnimation(false);
    EXPECT_EQ(a->getNumberOfRunningActions(), 2u);
    EXPECT_NE(a->getActionByTag(99), nullptr);
    frame();
    runFor(1.1);
    EXPECT_TRUE(near(a->getPosition(), Vec2(70, 20)));

    // With stop, each play stops every action of its nodes first: apart is gone.
    a->setPosition(0, 0);
    layout->playAllAnimation(true);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(a->getActionByTag(99), nullptr);
    frame();
    runFor(1.1);
    EXPECT_TRUE(near(a->getPosition(), Vec2(70, 20)));
}

TEST_F(Layout1xAnimationTest, ALaterEntryOfTheSameNameReplacesTheEarlier) {
    const YKJsonAnimation* twice = layout->getJsonAnimation("twice");
    ASSERT_NE(twice, nullptr);
    ASSERT_EQ(twice->getTracks().size(), 1u);
    EXPECT_EQ(twice->getTracks()[0].node, b);
    EXPECT_EQ(twice->getTracks()[0].action->getTag(), 32);
    EXPECT_FLOAT_EQ(layout->getAnimationDuration("twice"), 2.0f);
}

TEST_F(Layout1xAnimationTest, AnimatedNodesStayValidAfterTheyLeaveTheRegistry) {
    layout->removeSubNode("a", true);
    frame();  // drains the autorelease pool
    EXPECT_EQ(layout->getSubNode("a"), nullptr);
    scene->addChild(a);
    layout->playAnimation("move");
    frame();
    runFor(3);
    // The targets were fixed when the layout was read.
    EXPECT_TRUE(near(a->getPosition(), Vec2(200, 100)));
}

} // namespace
