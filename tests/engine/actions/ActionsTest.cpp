#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

class ActionsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
        node = Node::create();
        scene->addChild(node);
    }
    // Frames of 1/60 s counted from 1; `frame` is the number of the frame being pumped.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            advance(kFrame);
        }
    }
    CallFunc* mark(std::vector<std::string>& log, const std::string& what) {
        return CallFunc::create([&log, what, this] { log.push_back(what + "@" + std::to_string(frame)); });
    }
    Scene* scene = nullptr;
    Node* node = nullptr;
    int frame = 0;
};

// --- easing curves -----------------------------------------------------------

struct EaseCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float atHalf;  // curve value at t = 0.5, worked out by hand
};

class EaseTable : public ActionsTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(EaseTable, CurveAtStartMiddleAndEnd) {
    const EaseCase& c = GetParam();
    // Progress is read off a 1000-point move, so the node's x is 1000 f(t).
    ActionInterval* a = c.wrap(MoveTo::create(1.0f, Vec2(1000, 0)));
    ASSERT_NE(a, nullptr);
    a->retain();
    a->startWithTarget(node);
    a->update(0);
    EXPECT_NEAR(node->getPositionX(), 0.0f, 1e-3f) << c.name;
    a->update(0.5f);
    EXPECT_NEAR(node->getPositionX() / 1000, c.atHalf, 2e-5f) << c.name;
    a->update(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 1000.0f) << c.name;
    a->stop();
    a->release();
}

template <typename E>
std::function<ActionInterval*(ActionInterval*)> plain() {
    return [](ActionInterval* a) { return E::create(a); };
}
template <typename E>
std::function<ActionInterval*(ActionInterval*)> rated(float r) {
    return [r](ActionInterval* a) { return E::create(a, r); };
}

INSTANTIATE_TEST_SUITE_P(
    Easings, EaseTable,
    ::testing::Values(
        EaseCase{"EaseIn 2", rated<EaseIn>(2), 0.25f},                // 0.5^2
        EaseCase{"EaseIn 3", rated<EaseIn>(3), 0.125f},               // 0.5^3
        EaseCase{"EaseOut 2", rated<EaseOut>(2), 0.70710678f},        // 0.5^(1/2)
        EaseCase{"EaseInOut 2", rated<EaseInOut>(2), 0.5f},
        EaseCase{"EaseSineIn", plain<EaseSineIn>(), 0.29289322f},     // 1 - cos(pi/4)
        EaseCase{"EaseSineOut", plain<EaseSineOut>(), 0.70710678f},   // sin(pi/4)
        EaseCase{"EaseSineInOut", plain<EaseSineInOut>(), 0.5f},
        EaseCase{"EaseQuadraticIn", plain<EaseQuadraticActionIn>(), 0.25f},
        EaseCase{"EaseQuadraticOut", plain<EaseQuadraticActionOut>(), 0.75f},
        EaseCase{"EaseQuadraticInOut", plain<EaseQuadraticActionInOut>(), 0.5f},
        EaseCase{"EaseCubicIn", plain<EaseCubicActionIn>(), 0.125f},
        EaseCase{"EaseCubicOut", plain<EaseCubicActionOut>(), 0.875f},
        EaseCase{"EaseCubicInOut", plain<EaseCubicActionInOut>(), 0.5f},
        EaseCase{"EaseQuarticIn", plain<EaseQuarticActionIn>(), 0.0625f},
        EaseCase{"EaseQuarticOut", plain<EaseQuarticActionOut>(), 0.9375f},
        EaseCase{"EaseQuarticInOut", plain<EaseQuarticActionInOut>(), 0.5f},
        EaseCase{"EaseQuinticIn", plain<EaseQuinticActionIn>(), 0.03125f},
        EaseCase{"EaseQuinticOut", plain<EaseQuinticActionOut>(), 0.96875f},
        EaseCase{"EaseQuinticInOut", plain<EaseQuinticActionInOut>(), 0.5f},
        EaseCase{"EaseExponentialIn", plain<EaseExponentialIn>(), 0.03125f},    // 2^-5
        EaseCase{"EaseExponentialOut", plain<EaseExponentialOut>(), 0.96875f},  // 1 - 2^-5
        EaseCase{"EaseExponentialInOut", plain<EaseExponentialInOut>(), 0.5f},
        EaseCase{"EaseCircleIn", plain<EaseCircleActionIn>(), 0.13397460f},     // 1 - sqrt(3/4)
        EaseCase{"EaseCircleOut", plain<EaseCircleActionOut>(), 0.86602540f},   // sqrt(3/4)
        EaseCase{"EaseCircleInOut", plain<EaseCircleActionInOut>(), 0.5f},
        // period 0.3: the sine's argument lands on pi/6 (in) and 5pi/6 (out), sin = 1/2
        EaseCase{"EaseElasticIn", rated<EaseElasticIn>(0.3f), -0.015625f},      // -2^-5 / 2
        EaseCase{"EaseElasticOut", rated<EaseElasticOut>(0.3f), 1.015625f},     // 1 + 2^-5 / 2
        EaseCase{"EaseElasticInOut", rated<EaseElasticInOut>(0.3f), 0.5f},      // 1 + sin(-pi/2) / 2
        EaseCase{"EaseBackIn", plain<EaseBackIn>(), -0.08769750f},              // (2.70158/2 - 1.70158)/4
        EaseCase{"EaseBackOut", plain<EaseBackOut>(), 1.08769750f},
        EaseCase{"EaseBackInOut", plain<EaseBackInOut>(), 0.5f},
        EaseCase{"EaseBounceIn", plain<EaseBounceIn>(), 0.234375f},             // 1 - 0.765625
        EaseCase{"EaseBounceOut", plain<EaseBounceOut>(), 0.765625f},           // 7.5625/484 + 0.75
        EaseCase{"EaseBounceInOut", plain<EaseBounceInOut>(), 0.5f}),
    [](const ::testing::TestParamInfo<EaseCase>& i) { return "case" + std::to_string(i.index); });

TEST(TweenFunctions, InOutCurvesAtAQuarter) {
    EXPECT_FLOAT_EQ(tweenfunc::easeInOut(0.25f, 2), 0.125f);
    EXPECT_FLOAT_EQ(tweenfunc::quadEaseInOut(0.75f), 0.875f);
    EXPECT_FLOAT_EQ(tweenfunc::cubicEaseInOut(0.25f), 0.0625f);
    EXPECT_FLOAT_EQ(tweenfunc::bounceEaseOut(1.0f), 1.0f);
    EXPECT_NEAR(tweenfunc::elasticEaseOut(0.5f, 0.3f), 1.015625f, 1e-6f);
}

TEST_F(ActionsTest, EasedActionTakesTheInnerDurationAndReverses) {
    auto* e = EaseSineOut::create(MoveBy::create(0.5f, Vec2(50, 0)));
    EXPECT_FLOAT_EQ(e->getDuration(), 0.5f);
    ActionEase* r = e->reverse();
    EXPECT_NE(dynamic_cast<EaseSineIn*>(r), nullptr);
    node->runAction(Sequence::create(e, r, nullptr));
    frames(31);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 0.0f, 1e-4f);
}

// --- timing of combinators ---------------------------------------------------

TEST_F(ActionsTest, SequenceRunsPartsBackToBackOnExactFrames) {
    std::vector<std::string> log;
    node->runAction(Sequence::create(DelayTime::create(0.5f), mark(log, "A"), MoveBy::create(0.5f, Vec2(60, 0)),
                                     mark(log, "B"), nullptr));
    // Frame 1 is the first tick (time 0); 0.5 s later is frame 31.
    frames(30);
    EXPECT_TRUE(log.empty());
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"A@31"});
    frames(15);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    frames(15);
    EXPECT_EQ(log, (std::vector<std::string>{"A@31", "B@61"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceOnOneLongFrameRunsEveryPartInOrder) {
    std::vector<std::string> log;
    node->runAction(Sequence::create(mark(log, "x"), DelayTime::create(0.1f), mark(log, "y"), MoveBy::create(0.1f, Vec2(5, 0)),
                                     mark(log, "z"), nullptr));
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"x@1"});
    advance(5.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"x@1", "y@1", "z@1"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f);
}

TEST_F(ActionsTest, SequenceFactoriesAgree) {
    Vector<FiniteTimeAction*> parts;
    parts.pushBack(DelayTime::create(0.25f));
    parts.pushBack(MoveBy::create(0.5f, Vec2(1, 0)));
    EXPECT_FLOAT_EQ(Sequence::create(parts)->getDuration(), 0.75f);
    EXPECT_FLOAT_EQ(Sequence::createWithTwoActions(parts.at(0), parts.at(1))->getDuration(), 0.75f);
    // The list ends at the first null.
    EXPECT_FLOAT_EQ(Sequence::create(parts.at(0), nullptr, parts.at(1), nullptr)->getDuration(), 0.25f);
    Sequence* empty = Sequence::create(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_FLOAT_EQ(empty->getDuration(), 0.0f);
    node->runAction(empty);
    frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SpawnRunsPartsTogetherAndLastsAsTheLongest) {
    std::vector<std::string> log;
    auto* spawn = Spawn::create(MoveBy::create(1.0f, Vec2(60, 0)), Sequence::create(DelayTime::create(0.25f), mark(log, "C"), nullptr),
                                ScaleTo::create(0.5f, 2.0f), mark(log, "now"), nullptr);
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.0f);
    node->runAction(spawn);
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"now@1"});
    frames(15);
    EXPECT_EQ(log, (std::vector<std::string>{"now@1", "C@16"}));
    frames(15);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
    frames(29);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(log.size(), 2u);  // instant parts act once
}

TEST_F(ActionsTest, RepeatCountsAndTimesEveryRun) {
    std::vector<std::string> log;
    auto* r = Repeat::create(Sequence::create(DelayTime::create(0.1f), mark(log, "r"), nullptr), 3);
    EXPECT_FLOAT_EQ(r->getDuration(), 0.3f);
    node->runAction(r);
    frames(30);
    EXPECT_EQ(log, (std::vector<std::string>{"r@7", "r@13", "r@19"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatOfAnInstantActionRunsItEveryTime) {
    int calls = 0;
    node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
    frames(2);
    EXPECT_EQ(calls, 4);
}

TEST_F(ActionsTest, RepeatForeverKeepsItsRhythm) {
    std::vector<std::string> log;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), mark(log, "f"), nullptr)));
    frames(600);  // ten seconds
    ASSERT_EQ(log.size(), 99u);  // the first run ends at frame 7, then every 6 frames
    EXPECT_EQ(log.front(), "f@7");
    EXPECT_EQ(log.back(), "f@595");
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatForeverOfAZeroLengthActionRunsOnceAFrame) {
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++calls; }), nullptr)));
    frames(5);
    EXPECT_EQ(calls, 5);
}

// A delay that picks a new length each time it starts (0.1 s, 0.2 s, 0.3 s, ...),
// like the game's random delay.
class GrowingDelay : public DelayTime {
public:
    static GrowingDelay* create() { return createWithInit<GrowingDelay>(0.1f); }
    void startWithTarget(Node* target) override {
        ++_starts;
        setDuration(0.1f * static_cast<float>(_starts));
        DelayTime::startWithTarget(target);
    }

private:
    int _starts = 0;
};

TEST_F(ActionsTest, PartsThatChooseTheirLengthOnStartingAreFollowed) {
    std::vector<std::string> log;
    node->runAction(RepeatForever::create(Sequence::create(GrowingDelay::create(), mark(log, "g"), nullptr)));
    frames(60);
    // Waits of 6, 12 and 18 frames after the first tick at frame 1 (then 24: frame 61).
    EXPECT_EQ(log, (std::vector<std::string>{"g@7", "g@19", "g@37"}));
}

TEST_F(ActionsTest, ButtonClickBounceTakesSixTenthsOfASecond) {
    // The button's click bounce: six 0.1 s scales then a call, tagged so it can be found.
    bool ended = false;
    auto* bounce = Sequence::create(ScaleTo::create(0.1f, 1.2f), ScaleTo::create(0.1f, 1.0f), ScaleTo::create(0.1f, 1.15f),
                                    ScaleTo::create(0.1f, 1.0f), ScaleTo::create(0.1f, 1.1f), ScaleTo::create(0.1f, 1.0f),
                                    CallFunc::create([&] { ended = true; }), nullptr);
    bounce->setTag(6387);
    node->runAction(bounce);
    frames(7);
    EXPECT_FLOAT_EQ(node->getScale(), 1.2f);
    frames(12);  // 0.3 s after the first frame
    EXPECT_NE(node->getActionByTag(6387), nullptr);
    frames(17);
    EXPECT_FALSE(ended);
    frames(1);  // 0.6 s after the first frame
    EXPECT_TRUE(ended);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getActionByTag(6387), nullptr);
}

TEST_F(ActionsTest, SpeedAndReverseTimeAndTargetedAction) {
    node->runAction(Speed::create(MoveBy::create(1.0f, Vec2(60, 0)), 2.0f));
    frames(31);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    node->runAction(ReverseTime::create(MoveTo::create(0.5f, Vec2(60, 100))));
    frames(1);  // progress 0 of the reverse is the end of the move
    EXPECT_FLOAT_EQ(node->getPositionY(), 100.0f);
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0.0f);

    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(TargetedAction::create(other, MoveTo::create(0.5f, Vec2(7, 8))));
    frames(31);
    EXPECT_EQ(other->getPosition(), Vec2(7, 8));
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
}

// --- values of the interval actions ------------------------------------------

TEST_F(ActionsTest, MovesScalesTurnsAndSkews) {
    struct Case {
        const char* name;
        std::function<void(Node*)> prepare;
        std::function<ActionInterval*()> make;
        std::function<void(Node*)> checkHalf, checkEnd;
    };
    const std::vector<Case> cases = {
        {"MoveTo", [](Node* n) { n->setPosition(10, 10); }, [] { return MoveTo::create(1, Vec2(110, -90)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(60, -40)); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(110, -90)); }},
        {"MoveBy", [](Node* n) { n->setPosition(10, 10); }, [] { return MoveBy::create(1, Vec2(100, 50)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(60, 35)); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(110, 60)); }},
        {"ScaleTo xy", [](Node* n) { n->setScale(2); }, [] { return ScaleTo::create(1, 1, 3); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 1.5f); EXPECT_FLOAT_EQ(n->getScaleY(), 2.5f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f); EXPECT_FLOAT_EQ(n->getScaleY(), 3.0f); }},
        {"ScaleBy", [](Node* n) { n->setScale(2); }, [] { return ScaleBy::create(1, 3); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 4.0f); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getScale(), 6.0f); }},
        {"RotateTo the short way", [](Node* n) { n->setRotation(350); }, [] { return RotateTo::create(1, 10); },
         [](Node* n) { EXPECT_NEAR(n->getRotation(), 0.0f, 1e-4f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 10.0f); }},
        {"RotateTo backwards", [](Node* n) { n->setRotation(10); }, [] { return RotateTo::create(1, 300); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 335.0f); },  // from 370, which is 10
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 300.0f); }},
        {"RotateBy", [](Node* n) { n->setRotation(30); }, [] { return RotateBy::create(1, 720); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 390.0f); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), 750.0f); }},
        {"SkewTo", [](Node* n) { n->setSkewX(10); }, [] { return SkewTo::create(1, 30, -20); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getSkewX(), 20.0f); EXPECT_FLOAT_EQ(n->getSkewY(), -10.0f); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getSkewX(), 30.0f); EXPECT_FLOAT_EQ(n->getSkewY(), -20.0f); }},
        {"SkewBy", [](Node* n) { n->setSkewX(10); }, [] { return SkewBy::create(1, 30, -20); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getSkewX(), 25.0f); }, [](Node* n) { EXPECT_FLOAT_EQ(n->getSkewX(), 40.0f); }},
        {"JumpBy", [](Node* n) { n->setPosition(0, 0); }, [] { return JumpBy::create(1, Vec2(100, 0), 40, 1); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(50, 40)); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(100, 0)); }},
        {"JumpTo two jumps", [](Node* n) { n->setPosition(20, 0); }, [] { return JumpTo::create(1, Vec2(120, 0), 40, 2); },
         [](Node* n) { EXPECT_NEAR(n->getPositionY(), 0.0f, 1e-4f); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(120, 0)); }},
        {"BezierBy", [](Node* n) { n->setPosition(10, 10); },
         [] { return BezierBy::create(1, ccBezierConfig{Vec2(100, 0), Vec2(0, 100), Vec2(100, 100)}); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(60, 85)); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(110, 10)); }},
        {"BezierTo", [](Node* n) { n->setPosition(10, 10); },
         [] { return BezierTo::create(1, ccBezierConfig{Vec2(110, 10), Vec2(10, 110), Vec2(110, 110)}); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(60, 85)); }, [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(110, 10)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare(node);
        node->runAction(c.make());
        frames(31);
        c.checkHalf(node);
        frames(30);
        c.checkEnd(node);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        node->setPosition(0, 0);
        node->setScale(1);
        node->setRotation(0);
        node->setSkewX(0);
        node->setSkewY(0);
    }
}

TEST_F(ActionsTest, MoveByStacksWithOtherMoves) {
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    node->runAction(MoveBy::create(1, Vec2(0, 60)));
    frames(31);
    EXPECT_EQ(node->getPosition(), Vec2(30, 30));
    node->setPosition(node->getPosition() + Vec2(100, 0));  // pushed by someone else
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(160, 60));
}

TEST_F(ActionsTest, FadesAndTintsGoThroughSetOpacityAndSetColor) {
    struct OpacityCase {
        const char* name;
        uint8_t start;
        std::function<ActionInterval*()> make;
        uint8_t half, end;
    };
    const std::vector<OpacityCase> cases = {
        {"FadeIn", 0, [] { return FadeIn::create(1); }, 128, 255},  // 127.5 rounds up
        {"FadeOut", 255, [] { return FadeOut::create(1); }, 128, 0},
        {"FadeTo up", 0, [] { return FadeTo::create(1, 128); }, 64, 128},
        {"FadeTo from the present opacity", 200, [] { return FadeTo::create(1, 100); }, 150, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        node->setOpacity(c.start);
        node->runAction(c.make());
        frames(31);
        EXPECT_EQ(node->getOpacity(), c.half);
        frames(30);
        EXPECT_EQ(node->getOpacity(), c.end);
    }
    node->setColor(Color3B(0, 100, 200));
    node->runAction(TintTo::create(1, Color3B(200, 100, 0)));
    frames(31);
    EXPECT_EQ(node->getColor(), Color3B(100, 100, 100));
    frames(30);
    EXPECT_EQ(node->getColor(), Color3B(200, 100, 0));
    node->runAction(TintBy::create(1, -200, 100, 255));  // clamps at the ends of the range
    frames(61);
    EXPECT_EQ(node->getColor(), Color3B(0, 200, 255));
}

TEST_F(ActionsTest, FadeReachesChildrenThroughCascadingOpacity) {
    Node* child = Node::create();
    node->addChild(child);
    node->setCascadeOpacityEnabled(true);
    node->runAction(FadeOut::create(0.5f));
    frames(31);
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
}

TEST_F(ActionsTest, BlinkTogglesAndRestoresVisibility) {
    node->runAction(Blink::create(1.0f, 2));
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        frames(i == 0 ? 9 : 15);  // frames 9, 24, 39, 54: a quarter slice into each half of each blink
        seen.push_back(node->isVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
    node->setVisible(true);
    frames(10);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, InstantActionsActWhenReached) {
    Node* seenByCallFuncN = nullptr;
    node->setVisible(false);
    node->runAction(Sequence::create(Show::create(), nullptr));
    frames(1);
    EXPECT_TRUE(node->isVisible());
    node->runAction(Sequence::create(ToggleVisibility::create(), Place::create(Vec2(3, 4)),
                                     CallFuncN::create([&](Node* n) { seenByCallFuncN = n; }), nullptr));
    frames(1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(seenByCallFuncN, node);
    node->runAction(Hide::create()->reverse());  // a Show
    frames(1);
    EXPECT_TRUE(node->isVisible());
    // FlipX/FlipY leave nodes that cannot mirror alone.
    node->runAction(Sequence::create(FlipX::create(true), FlipY::create(true), nullptr));
    frames(1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, InstantActionCopiesWithoutOwnCopyDoNothing) {
    struct Marker : ActionInstant {
        int* hits = nullptr;
        void update(float) override { ++*hits; }
    };
    int hits = 0;
    auto* m = new Marker();
    m->hits = &hits;
    m->autorelease();
    ActionInstant* copy = m->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<Marker*>(copy), nullptr);
    node->runAction(Sequence::create(copy, m->reverse(), nullptr));
    frames(1);
    EXPECT_EQ(hits, 0);
}

TEST_F(ActionsTest, ToActionsHaveNoReverseButKeepTheirLength) {
    LogCapture cap;
    auto* r = MoveTo::create(0.4f, Vec2(1, 1))->reverse();
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->getDuration(), 0.4f);
    EXPECT_TRUE(cap.contains("MoveTo has no reverse"));
    auto* seq = Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), ScaleBy::create(0.5f, 2.0f), nullptr)->reverse();
    node->setScale(2.0f);
    node->setPosition(10, 0);
    node->runAction(seq);
    frames(61);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(ActionsTest, ClonesRunIndependently) {
    auto* original = Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), RotateBy::create(0.5f, 90), nullptr);
    original->setTag(5);
    Node* other = Node::create();
    scene->addChild(other);
    node->runAction(original);
    frames(31);
    Sequence* copy = original->clone();
    EXPECT_EQ(copy->getTag(), 5);
    other->runAction(copy);
    frames(61);
    EXPECT_EQ(node->getPosition(), other->getPosition());
    EXPECT_FLOAT_EQ(node->getRotation(), other->getRotation());
}

// --- the action manager ------------------------------------------------------

TEST_F(ActionsTest, TagsFindAndStopActions) {
    auto tagged = [](int tag) {
        auto* a = MoveBy::create(1, Vec2(1, 0));
        a->setTag(tag);
        return a;
    };
    Action* first = node->runAction(tagged(1));
    Action* two_a = node->runAction(tagged(2));
    node->runAction(tagged(2));
    node->runAction(tagged(2));
    EXPECT_EQ(node->getNumberOfRunningActions(), 4u);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(2), 3u);
    EXPECT_EQ(node->getActionByTag(2), two_a);
    node->stopActionByTag(2);  // the first with the tag only
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(2), 2u);
    EXPECT_NE(node->getActionByTag(2), two_a);
    node->stopAllActionsByTag(2);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(2), 0u);
    EXPECT_EQ(node->getActionByTag(1), first);
    node->stopActionByTag(99);  // nothing with that tag: nothing happens
    node->stopAction(first);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
}

TEST_F(ActionsTest, ActionsMayStopEverythingFromInsideAStep) {
    int after = 0;
    node->runAction(Sequence::create(CallFunc::create([&] { node->stopAllActions(); }),
                                     CallFunc::create([&] { ++after; }), nullptr));
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    frames(3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);  // the second action was stopped before its step
}

TEST_F(ActionsTest, ActionsAddedDuringAPassStartWithTheNext) {
    std::vector<std::string> log;
    node->runAction(CallFunc::create([&] { node->runAction(mark(log, "added")); }));
    frames(1);
    EXPECT_TRUE(log.empty());
    frames(1);
    EXPECT_EQ(log, std::vector<std::string>{"added@2"});
}

TEST_F(ActionsTest, RemoveSelfInASequenceLeavesTheNodeAliveForThePass) {
    RefPtr<Node> watch(node);
    frames(1);  // drains the pool's reference
    const unsigned int before = node->getReferenceCount();
    int afterRemoval = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), RemoveSelf::create(), CallFunc::create([&] { ++afterRemoval; }),
                                     nullptr));
    frames(7);
    EXPECT_EQ(node->getParent(), nullptr);
    // With cleanup the rest of the sequence was stopped with the node's actions.
    EXPECT_EQ(afterRemoval, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getReferenceCount(), before - 1);  // the scene's reference is gone
}

TEST_F(ActionsTest, TheManagerRetainsANodeWhileItHasActions) {
    RefPtr<Node> hold(Node::create());
    Node* loose = hold.get();
    frames(1);  // drains the pool's reference
    const unsigned int base = loose->getReferenceCount();
    loose->runAction(MoveBy::create(0.1f, Vec2(1, 0)));
    EXPECT_EQ(loose->getReferenceCount(), base + 1);
    // Off stage its actions wait.
    frames(20);
    EXPECT_EQ(loose->getPositionX(), 0.0f);
    loose->stopAllActions();
    EXPECT_EQ(loose->getReferenceCount(), base);
}

TEST_F(ActionsTest, PausedNodesKeepTheirActionsWaiting) {
    node->runAction(MoveBy::create(1, Vec2(60, 0)));
    frames(16);
    node->pause();
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 15.0f, 1e-3f);
    node->resume();
    frames(45);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.0f);
}

TEST_F(ActionsTest, RunningTheSameActionTwiceIsRefused) {
    LogCapture cap;
    auto* a = MoveBy::create(1, Vec2(60, 0));
    node->runAction(a);
    node->runAction(a);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(cap.contains("already running"));
    EXPECT_EQ(node->runAction(nullptr), nullptr);
}

// Sequences of 1 to 9 parts (long ones keep their parts elsewhere): every
// part runs on its exact frame, also when a part chooses its length on
// starting, and again in the next run of a repeat.
TEST_F(ActionsTest, SequencesOfAnyLengthRunEveryPartOnItsFrame) {
    for (int parts : {1, 4, 5, 9}) {
        SCOPED_TRACE(parts);
        std::vector<std::string> log, want;
        Vector<FiniteTimeAction*> list;
        for (int i = 0; i < parts; ++i) {
            // Part i waits 0.1 s, or 0.1 s more on each start when it grows.
            if (i % 3 == 2) list.pushBack(GrowingDelay::create());
            else list.pushBack(DelayTime::create(0.1f));
            list.pushBack(mark(log, std::string(1, static_cast<char>('a' + i))));
        }
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(RepeatForever::create(Sequence::create(list)));
        // From the first tick, each wait is 6 frames, a growing one 6 * run.
        int at = frame + 1;
        for (int run = 1; run <= 2; ++run)
            for (int i = 0; i < parts; ++i) {
                at += i % 3 == 2 ? 6 * run : 6;
                want.push_back(std::string(1, static_cast<char>('a' + i)) + "@" + std::to_string(at));
            }
        while (frame < at) frames(1);
        EXPECT_EQ(log, want);
        n->removeFromParent();
    }
}

// Hundreds of nodes with one to five actions each, some of them removed and
// added from inside a pass, nodes freed with actions still running and new
// nodes given actions after them: every node runs exactly its own actions.
TEST_F(ActionsTest, ManyNodesRunExactlyTheirOwnActionsThroughRemovalsAndFreedNodes) {
    constexpr int kNodes = 600;
    constexpr int kMoveTag = 7, kDropTag = 8;
    struct Plan {
        Node* node;
        int moves;    // MoveBy of +1 in x over 0.5 s each, tagged kMoveTag
        bool drops;   // also a repeat, stopped on frame 10 by a sibling
    };
    const int64_t liveBefore = Node::liveCount();
    std::vector<Plan> plans;
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        plans.push_back({n, 1 + i % 5, i % 7 == 3});
    }
    for (Plan& p : plans) {
        for (int m = 0; m < p.moves; ++m) {
            Action* a = p.node->runAction(MoveBy::create(0.5f, Vec2(1, 0)));
            a->setTag(kMoveTag);
        }
        if (p.drops) {
            Action* spin = p.node->runAction(RepeatForever::create(RotateBy::create(1.0f, 60)));
            spin->setTag(kDropTag);
            Node* n = p.node;
            // Stops the spin and one move, and starts a late move, from inside a pass.
            p.node->runAction(Sequence::create(DelayTime::create(9 * kFrame), CallFunc::create([n] {
                n->stopActionByTag(kDropTag);
                n->stopActionByTag(kMoveTag);
                n->runAction(MoveBy::create(0.25f, Vec2(100, 0)));
            }), nullptr));
        }
    }
    // Every third node is taken out and freed on frame 5, its actions running.
    frames(4);
    std::vector<Plan> kept;
    for (size_t i = 0; i < plans.size(); ++i) {
        if (i % 3 == 1) plans[i].node->removeFromParent();
        else kept.push_back(plans[i]);
    }
    frames(1);
    EXPECT_EQ(Node::liveCount(), liveBefore + static_cast<int64_t>(kept.size()));
    // New nodes take the freed nodes' places in the manager.
    std::vector<Node*> late;
    for (int i = 0; i < kNodes / 3; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        n->runAction(MoveBy::create(0.5f, Vec2(0, 2)));
        n->runAction(MoveBy::create(0.5f, Vec2(0, 3)));
        n->runAction(MoveBy::create(0.5f, Vec2(0, 5)));
        late.push_back(n);
    }
    frames(60);
    for (const Plan& p : kept) {
        const int movesLeft = p.drops ? p.moves - 1 : p.moves;  // one move was stopped halfway
        // The stopped spin and move had stepped on frames 2 to 10 (they come
        // before the stopping sequence in the pass).
        const float want = static_cast<float>(movesLeft) + (p.drops ? 100.0f + 9 * kFrame / 0.5f : 0.0f);
        EXPECT_NEAR(p.node->getPositionX(), want, 1e-3f);
        EXPECT_EQ(p.node->getNumberOfRunningActions(), 0u);
        EXPECT_NEAR(p.node->getRotation(), p.drops ? 60.0f * 9 * kFrame : 0.0f, 1e-4f);
    }
    for (Node* n : late) {
        EXPECT_FLOAT_EQ(n->getPositionY(), 10.0f);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

// A pass asks for the memory of the actions a few nodes ahead along what each
// step goes on to: a repeat's, a speed's or an ease's inner action, a
// sequence's running part.
TEST_F(ActionsTest, StepsIntoNamesTheActionAStepGoesOnTo) {
    MoveBy* first = MoveBy::create(0.5f, Vec2(10, 0));
    RotateBy* second = RotateBy::create(0.5f, 90);
    Sequence* seq = Sequence::create(first, second, nullptr);
    RepeatForever* forever = RepeatForever::create(seq);
    Speed* speed = Speed::create(forever, 1.0f);
    node->runAction(speed);
    EXPECT_EQ(speed->stepsInto(), forever);
    EXPECT_EQ(forever->stepsInto(), seq);
    EXPECT_EQ(seq->stepsInto(), first);
    EXPECT_EQ(first->stepsInto(), nullptr);
    frames(40);  // into the second part
    EXPECT_EQ(seq->stepsInto(), second);

    MoveBy* inner = MoveBy::create(1.0f, Vec2(1, 1));
    Repeat* repeat = Repeat::create(inner, 2);
    EXPECT_EQ(repeat->stepsInto(), inner);
    ActionInterval* move = MoveBy::create(1.0f, Vec2(1, 1));
    EaseIn* ease = EaseIn::create(move, 2.0f);
    EXPECT_EQ(ease->stepsInto(), move);
    EXPECT_EQ(CallFunc::create([] {})->stepsInto(), nullptr);
}

// A step may free an action on the chain of a node later in the pass (a
// speed given another inner action): the look-ahead only follows what is
// held at the moment it looks, so nothing freed is read (the sanitizer build
// checks) and every node runs what it holds. (A pass as long as this one
// follows the chains; short ones do not.)
TEST_F(ActionsTest, InnerActionsReplacedDuringAPassAreNotReadAfterwards) {
    constexpr int kNodes = 1200;
    std::vector<Node*> nodes;
    std::vector<Speed*> speeds;
    for (int i = 0; i < kNodes; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        Speed* s = Speed::create(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(1, 0)),
                                                                      MoveBy::create(0.5f, Vec2(-1, 0)), nullptr)),
                                 1.0f);
        n->runAction(s);
        nodes.push_back(n);
        speeds.push_back(s);
    }
    // On frame 3 every eighth node gives the four nodes four to seven places
    // after it a plain move upwards in place of their repeats (the old chains
    // are freed at once, while the pass is looking ahead at them).
    auto replaced = [](int i) { return i % 8 >= 4; };
    for (int i = 0; i + 7 < kNodes; i += 8) {
        nodes[static_cast<size_t>(i)]->runAction(
            Sequence::create(DelayTime::create(2 * kFrame), CallFunc::create([&nodes, &speeds, i] {
                for (int k = i + 4; k <= i + 7; ++k) {
                    Speed* s = speeds[static_cast<size_t>(k)];
                    s->setInnerAction(MoveBy::create(0.25f, Vec2(0, 8)));
                    s->startWithTarget(nodes[static_cast<size_t>(k)]);
                }
            }),
                             nullptr));
    }
    frames(30);
    for (int i = 0; i < kNodes; ++i) {
        const Node* n = nodes[static_cast<size_t>(i)];
        EXPECT_NEAR(n->getPositionY(), replaced(i) ? 8.0f : 0.0f, 1e-4f) << i;
        EXPECT_EQ(n->getNumberOfRunningActions(), replaced(i) ? 0u : 1u) << i;
    }
}

// Nodes held only by their running actions are let go by the process reset,
// and a new director's manager runs actions again.
TEST_F(ActionsTest, TheProcessResetLetsGoOfNodesWithActions) {
    const int64_t before = Node::liveCount();
    for (int i = 0; i < 300; ++i) {
        Node* offStage = Node::create();
        for (int a = 0; a < 3; ++a) offStage->runAction(RepeatForever::create(RotateBy::create(1.0f, 90)));
        scene->addChild(Node::create());
        scene->getChildren().back()->runAction(MoveBy::create(1.0f, Vec2(1, 0)));
    }
    frames(2);  // the pool lets go: the off-stage nodes are held by their actions alone
    EXPECT_EQ(Node::liveCount(), before + 600);
    resetProcessState();
    EXPECT_EQ(Node::liveCount(), before - 2);  // the fixture's scene and node went too
    scene = runScene();
    node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(0.5f, Vec2(30, 0)));
    frames(31);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.0f);
}

} // namespace
} // namespace eng
