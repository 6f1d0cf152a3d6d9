// The hint arrow on the virtual clock: hidden at rest, its cycles along the
// way it faces, loops with pauses, delayed starts and stops, always back to
// its rest state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EffectsFixture.h"
#include "core/TipArrowSprite.h"

namespace {

using eng::Vec2;

// Helpers that drive an arrow and sample it over time. The rest position (300, 200) and rest scale
// 1.5 are built into the checks, so they fit arrows made by `arrow`; one placed elsewhere has to
// be shifted first.
class TipArrowSpriteTest : public EffectsFixture {
protected:
    // An arrow turned to `rotation`, entered at (300, 200) with scale 1.5.
    TipArrowSprite* arrow(float rotation) {
        TipArrowSprite* a = TipArrowSprite::create(kArrow, rotation);
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
        // void.
        EXPECT_NE(a, nullptr);
        a->setPosition(300, 200);
        a->setScale(1.5f);
        // Added last: entering the scene saves the position and scale as the rest state, so both
        // must be set by then.
        scene->addChild(a);
        return a;
    }
    // What the arrow shows at one sampled moment. The defaults let a sample be built from a
    // position alone when nothing else is checked.
    struct State {
        Vec2 position;
        float rotation = 0, scale = 0;
        bool visible = false;
        int opacity = 0;
    };
    static State stateOf(TipArrowSprite* a) {
        return {a->getPosition(), a->getRotation(), a->getScaleX(), a->isVisible(), a->getOpacity()};
    }
    // Opacity is not part of this check; tests that need it compare it themselves.
    static void expectAtRest(TipArrowSprite* a, float rotation) {
        EXPECT_NEAR(a->getPositionX(), 300, 1e-3);
        EXPECT_NEAR(a->getPositionY(), 200, 1e-3);
        EXPECT_FLOAT_EQ(a->getRotation(), rotation);
        EXPECT_FLOAT_EQ(a->getScaleX(), 1.5f);
        EXPECT_FALSE(a->isVisible());
    }
    // The farthest the arrow got from its rest position, as an offset.
    static Vec2 farthest(const std::vector<std::pair<double, State>>& samples) {
        // Starts as a zero offset, so an arrow that never leaves its rest position gives (0, 0).
        // The sign is kept, which lets the callers check the direction as well as the distance.
        Vec2 best;
        for (const auto& [t, s] : samples) {
            const Vec2 d = s.position - Vec2(300, 200);
            if (d.length() > best.length()) best = d;
        }
        return best;
    }
    // Both ends count. A window without samples also gives false, so a false result only means
    // "hidden" when the window lies inside the recorded time.
    static bool visibleIn(const std::vector<std::pair<double, State>>& samples, double from, double to) {
        for (const auto& [t, s] : samples)
            if (t >= from && t <= to && s.visible) return true;
        return false;
    }
};

TEST_F(TipArrowSpriteTest, AnArrowIsMadeHiddenAndTurnedToItsRestRotation) {
    TipArrowSprite* a = TipArrowSprite::create(kArrow, 90);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_FLOAT_EQ(a->getRotation(), 90);
    EXPECT_FLOAT_EQ(a->getSavedRotation(), 90);
    EXPECT_STREQ(a->getSpriteFileName(), kArrow);

    // Cleared so that the messages checked below can only come from the three failing calls.
    _log.clear();
    EXPECT_EQ(TipArrowSprite::create("game/general/no_such_arrow.png", 0), nullptr);
    EXPECT_EQ(TipArrowSprite::create(static_cast<const char*>(nullptr), 0), nullptr);
    EXPECT_EQ(TipArrowSprite::create(static_cast<YKSprite*>(nullptr)), nullptr);
    EXPECT_TRUE(_log.contains("cannot load picture game/general/no_such_arrow.png"));
    EXPECT_TRUE(_log.contains("TipArrowSprite::create: no sprite to copy"));
}

TEST_F(TipArrowSpriteTest, AnArrowFromASpriteTakesItsPictureAndProperties) {
    YKSprite* source = YKSprite::create(kArrow);
    ASSERT_NE(source, nullptr);
    // Values unlike one another and mostly unlike a new sprite's, so that a property left out of
    // the copy shows up.
    source->setPosition(40, 50);
    source->setScale(0.5f);
    source->setRotation(180);
    source->setName("arrow_r");
    source->setUserTag(7);
    source->setAnchorPoint(Vec2(0, 1));
    scene->addChild(source);
    TipArrowSprite* a = TipArrowSprite::create(source);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->getSpriteFileName(), kArrow);
    EXPECT_EQ(a->getPosition(), Vec2(40, 50));
    EXPECT_FLOAT_EQ(a->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(a->getSavedRotation(), 180);
    EXPECT_EQ(a->getName(), "arrow_r");
    EXPECT_FLOAT_EQ(a->getUserTag(), 7);
    EXPECT_EQ(a->getAnchorPoint(), Vec2(0, 1));
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(a->getOpacity(), 0);
    // The source of a sprite that cannot be loaded gives no arrow.
    YKSprite* broken = YKSprite::create();
    broken->setSpriteFileName("game/general/no_such_arrow.png");
    EXPECT_EQ(TipArrowSprite::create(broken), nullptr);
}

// Entering keeps position, scale, z-order and enabled state as rest, and turns back.
TEST_F(TipArrowSpriteTest, EnteringTheSceneSavesTheRestState) {
    TipArrowSprite* a = TipArrowSprite::create(kArrow, 30);
    a->setPosition(10, 20);
    a->setScale(3);
    // Not the rest rotation: that is the 30 given to `create`, and entering must discard this 75.
    a->setRotation(75);
    a->setLocalZOrder(12);
    a->setEnabled(false, true);
    scene->addChild(a, 12);
    EXPECT_EQ(a->getSavedPosition(), Vec2(10, 20));
    EXPECT_FLOAT_EQ(a->getSavedScale(), 3);
    EXPECT_FLOAT_EQ(a->getRotation(), 30);
    EXPECT_EQ(a->getSavedZOrder(), 12);
    EXPECT_FALSE(a->getSavedEnabled());
}

// Scenes set their arrows up before they enter: the arrow plays from where it stands.
TEST_F(TipArrowSpriteTest, AnArrowPlayedBeforeItEntersStartsWhereItStands) {
    TipArrowSprite* a = TipArrowSprite::create(kArrow, 90);
    a->setPosition(300, 200);
    a->setScale(1.5f);
    a->playTipAni(QMAniTypeArrowPulse, true, 1);
    EXPECT_EQ(a->getPosition(), Vec2(300, 200));
    scene->addChild(a);
    EXPECT_EQ(a->getSavedPosition(), Vec2(300, 200));
    auto samples = record(1.6, [&] { return stateOf(a); });
    EXPECT_TRUE(visibleIn(samples, 0.1, 1.4));
    float top = 0;
    for (const auto& [t, s] : samples) {
        EXPECT_EQ(s.position, Vec2(300, 200)) << t;
        top = std::max(top, s.scale);
    }
    // 1.65 is the rest scale 1.5 times 1.1, so the pulse grows in proportion to the arrow's own
    // scale.
    EXPECT_NEAR(top, 1.65f, 0.01f);

    TipArrowSprite* b = TipArrowSprite::create(kArrow, 0);
    b->setPosition(50, 60);
    b->playTipAniDelay(QMAniTypeArrowShortSlide, false, 0.5f, 0);
    scene->addChild(b);
    // Adding (250, 140) moves the rest position (50, 60) onto the (300, 200) that `farthest`
    // measures from. The first slide runs from 0.5 s to 1.5 s, and the recording ends at 1.7 s in
    // the gap before the second one, which is why the arrow is back in place below.
    EXPECT_NEAR(farthest(record(1.7, [&] { return State{b->getPosition() + Vec2(250, 140)}; })).x, -20, 0.5f);
    EXPECT_EQ(b->getPosition(), Vec2(50, 60));
}

// One nudge cycle: 0.15 s fade in, three nudges of 0.4 s, 0.15 s fade out.
TEST_F(TipArrowSpriteTest, ANudgeGoesTenAlongTheWayTheArrowFacesAndBack) {
    struct Case {
        float rotation;
        Vec2 way;
    };
    // Rotation turns clockwise from an arrow facing left, with y up: the way is (-cos r, sin r).
    // For 90 that gives (0, 1), and for 45 it gives (-0.7071, 0.7071).
    const Case cases[] = {{0, Vec2(-1, 0)}, {90, Vec2(0, 1)}, {180, Vec2(1, 0)}, {270, Vec2(0, -1)}, {45, Vec2(-0.7071f, 0.7071f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        TipArrowSprite* a = arrow(c.rotation);
        const Vec2 d = TipArrowSprite::direction(c.rotation);
        EXPECT_NEAR(d.x, c.way.x, 1e-4);
        EXPECT_NEAR(d.y, c.way.y, 1e-4);
        a->playTipAni(QMAniTypeArrowNudge, false, 0);
        auto samples = record(1.7, [&] { return stateOf(a); });
        const Vec2 far = farthest(samples);
        EXPECT_NEAR(far.x, 10 * c.way.x, 0.3f);
        EXPECT_NEAR(far.y, 10 * c.way.y, 0.3f);
        EXPECT_TRUE(visibleIn(samples, 0.1, 1.45));
        // The first sample from 0.3 s on lies well past the 0.15 s fade in, so the arrow must be
        // fully opaque.
        EXPECT_EQ(within(samples, 0.3, 1.3).front().opacity, 255);
        expectAtRest(a, c.rotation);
        EXPECT_EQ(a->getOpacity(), 0);
        EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
        a->removeFromParent();
    }
}

TEST_F(TipArrowSpriteTest, APulseIsPlayedUnrotated) {
    TipArrowSprite* a = arrow(90);
    a->playTipAni(QMAniTypeArrowPulse, false, 0);
    auto samples = record(1.7, [&] { return stateOf(a); });
    float top = 0;
    for (const auto& [t, s] : samples) {
        if (t < 0.05 || t > 1.6) continue;
        EXPECT_FLOAT_EQ(s.rotation, 0) << t;
        EXPECT_EQ(s.position, Vec2(300, 200)) << t;
        top = std::max(top, s.scale);
    }
    EXPECT_NEAR(top, 1.65f, 0.01f);
    // `expectAtRest` would not fit here, as it wants the rest rotation 90 while a finished pulse
    // may still stand at 0.
    EXPECT_FALSE(a->isVisible());
    EXPECT_FLOAT_EQ(a->getScaleX(), 1.5f);
    // The next start turns it back to rest first.
    a->playTipAni(QMAniTypeArrowNudge, false, 0);
    EXPECT_FLOAT_EQ(a->getRotation(), 90);
}

// Three slides of 1 s with 0.5 s after each: 4.5 s, hidden at rest at the end.
TEST_F(TipArrowSpriteTest, ASlideTakesFourAndAHalfSecondsAndEndsHiddenAtRest) {
    TipArrowSprite* a = arrow(90);
    a->playTipAni(QMAniTypeArrowSlide, false, 0);
    auto samples = record(4.7, [&] { return stateOf(a); });
    for (int slide = 0; slide < 3; ++slide) {
        SCOPED_TRACE(slide);
        // The slides start at 0, 1.5 and 3 s. The windows below keep a little away from these
        // edges, so a frame falling on either side of a change does not matter.
        const double t0 = slide * 1.5;
        EXPECT_TRUE(visibleIn(samples, t0 + 0.1, t0 + 0.95));
        EXPECT_FALSE(visibleIn(samples, t0 + 1.05, t0 + 1.48));
        auto during = within(samples, t0 + 0.02, t0 + 1.02);
        float highest = 0;
        for (const State& s : during) highest = std::max(highest, s.position.y);
        // Rotation 90 faces up, so the full slide of 50 shows in y alone: 200 + 50.
        EXPECT_NEAR(highest, 250, 1);
    }
    EXPECT_FALSE(visibleIn(samples, 4.52, 4.7));
    expectAtRest(a, 90);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);

    a->playTipAni(QMAniTypeArrowShortSlide, false, 0);
    EXPECT_NEAR(farthest(record(1.1, [&] { return stateOf(a); })).y, 20, 0.5f);
}

// A turn goes 45 degrees clockwise, or 45 the other way on a mirrored arrow,
// and snaps back after each of its three turns.
TEST_F(TipArrowSpriteTest, ATurnGoesTheOtherWayOnAMirroredArrow) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        TipArrowSprite* a = arrow(10);
        a->setFlippedX(mirrored);
        a->playTipAni(QMAniTypeArrowTurn, false, 0);
        auto samples = record(4.6, [&] { return stateOf(a); });
        // Start values beyond any angle reached here, so the first sample replaces both.
        float lowest = 1e9f, highest = -1e9f;
        for (const auto& [t, s] : samples) {
            lowest = std::min(lowest, s.rotation);
            highest = std::max(highest, s.rotation);
        }
        // From the rest rotation 10 the turn reaches 10 + 45 = 55, or 10 - 45 = -35 when mirrored.
        // The opposite extreme has to stay at 10, which rules out a swing to both sides.
        EXPECT_NEAR(mirrored ? lowest : highest, mirrored ? -35 : 55, 1);
        EXPECT_FLOAT_EQ(mirrored ? highest : lowest, 10);
        for (int turn = 0; turn < 3; ++turn)
            for (const State& s : within(samples, turn * 1.5 + 1.05, turn * 1.5 + 1.45))
                EXPECT_NEAR(s.rotation, 10, 1e-3);
        expectAtRest(a, 10);
        a->removeFromParent();
    }
}

// 5 s of nothing, then cycles of 4.5 s with a 5 s pause after each.
TEST_F(TipArrowSpriteTest, ADelayedLoopWaitsThenRepeatsItsCycleWithPauses) {
    TipArrowSprite* a = arrow(0);
    a->playTipAniDelay(QMAniTypeArrowShortSlide, true, 5, 5);
    auto samples = record(20, [&] { return stateOf(a); });
    EXPECT_FALSE(visibleIn(samples, 0, 5.0));
    // The second cycle starts at 5 + 4.5 + 5 = 14.5 s: the wait, one whole cycle and the pause.
    for (double start : {5.0, 14.5}) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(visibleIn(samples, start + 0.1, start + 0.3));
        EXPECT_TRUE(visibleIn(samples, start + 3.1, start + 3.3));  // the third slide
        EXPECT_FALSE(visibleIn(samples, start + 4.05, start + 9.48));
    }
    float leftmost = 300;
    for (const State& s : within(samples, 5, 9.5)) leftmost = std::min(leftmost, s.position.x);
    EXPECT_NEAR(leftmost, 280, 0.5f);

    // A stop during the wait cancels the start.
    a->playTipAniDelay(QMAniTypeArrowShortSlide, true, 5, 5);
    // Recorded only to move the clock on; the samples are dropped.
    record(2, [&] { return 0; });
    a->stopTipAni();
    // Three seconds of the wait were left, so 8 s would show a start that had survived the stop.
    EXPECT_FALSE(visibleIn(record(8, [&] { return stateOf(a); }), 0, 8));
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
}

TEST_F(TipArrowSpriteTest, ALaterStartReplacesAPendingOneWhicheverWaitsLonger) {
    // An earlier start that would fire first does not cancel the later one.
    TipArrowSprite* a = arrow(90);
    // The slide would be due at 2 s and the pulse at 5 s, so anything visible before 5 s would be
    // the replaced slide.
    a->playTipAniDelay(QMAniTypeArrowSlide, false, 2, 0);
    a->playTipAniDelay(QMAniTypeArrowPulse, false, 5, 0);
    auto samples = record(6, [&] { return stateOf(a); });
    EXPECT_FALSE(visibleIn(samples, 0, 5.0));
    EXPECT_TRUE(visibleIn(samples, 5.1, 6));
    EXPECT_FLOAT_EQ(a->getRotation(), 0);  // the pulse, unrotated

    // A start at once cancels a pending one too.
    a->playTipAniDelay(QMAniTypeArrowSlide, false, 1, 0);
    a->playTipAni(QMAniTypeArrowNudge, false, 0);
    samples = record(3, [&] { return stateOf(a); });
    // The nudge is over at 1.5 s. A surviving slide due at 1 s would still be seen after 1.6 s.
    EXPECT_FALSE(visibleIn(samples, 1.6, 3));
    float highest = 0;
    for (const auto& [t, s] : samples) highest = std::max(highest, s.position.y);
    // A nudge rises 10 from 200, while a slide would have reached 250.
    EXPECT_NEAR(highest, 210, 0.5f);
}

TEST_F(TipArrowSpriteTest, AFrontDelayStartsOnTheNextFrameAndLoopsWithoutAPause) {
    TipArrowSprite* a = arrow(90);
    a->playTipAniFrontDelay(QMAniTypeArrowNudge, true, 3);
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    // Lets the start take place first, so the sample times below count from the beginning of the
    // nudge. The 3 passed above does not hold it back for seconds.
    frame(kFrame);
    auto samples = record(3.2, [&] { return stateOf(a); });
    EXPECT_TRUE(visibleIn(samples, 0.05, 1.4));
    EXPECT_TRUE(visibleIn(samples, 1.55, 1.7));  // the next cycle right after the first
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);

    a->playTipAniFrontDelay(QMAniTypeArrowSlide, false, 0);  // at once
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    // 1.2 s covers the whole first slide, whose reach of 50 tells it from the nudge it replaced.
    EXPECT_NEAR(farthest(record(1.2, [&] { return stateOf(a); })).y, 50, 1);
}

TEST_F(TipArrowSpriteTest, AStopInTheMiddleOfASlidePutsTheArrowBackHidden) {
    TipArrowSprite* a = arrow(180);
    a->playTipAni(QMAniTypeArrowSlide, true, 2);
    // 0.6 s falls inside the first slide of 1 s. The two assertions after it make sure the arrow
    // is really shown and away from rest, or the stop would prove nothing.
    record(0.6, [&] { return 0; });
    ASSERT_TRUE(a->isVisible());
    ASSERT_GT(a->getPositionX(), 310);
    a->stopTipAni();
    expectAtRest(a, 180);
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);

    // Restarting in the middle of a cycle starts from rest: no drift.
    a->playTipAni(QMAniTypeArrowSlide, true, 0);
    // Each restart comes 0.37 s into a slide or 0.41 s into a turn, both before the movement is
    // done. If a start took the current place or angle as rest, the error would add up over these
    // ten restarts and show at the end.
    for (int i = 0; i < 5; ++i) {
        record(0.37, [&] { return 0; });
        a->playTipAni(QMAniTypeArrowTurn, true, 0);
        record(0.41, [&] { return 0; });
        a->playTipAni(QMAniTypeArrowSlide, true, 0);
    }
    a->stopTipAni();
    expectAtRest(a, 180);
}

TEST_F(TipArrowSpriteTest, AnUnknownTypeLeavesTheArrowHiddenAtRest) {
    TipArrowSprite* a = arrow(90);
    // A running loop gives the unknown type something to end: it must stop the old animation, not
    // just refuse the new one.
    a->playTipAni(QMAniTypeArrowSlide, true, 0);
    record(0.5, [&] { return 0; });
    _log.clear();
    a->playTipAni(QMAniTypeArrow(5), true, 0);
    EXPECT_TRUE(_log.contains("no arrow animation of type 5"));
    expectAtRest(a, 90);
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    // The same holds when the start is delayed: 2 s of samples reach past the 1 s wait, and
    // nothing may appear.
    a->playTipAniDelay(QMAniTypeArrow(-1), true, 1, 0);
    EXPECT_FALSE(visibleIn(record(2, [&] { return stateOf(a); }), 0, 2));
}

} // namespace
