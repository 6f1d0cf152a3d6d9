// Canned animations on the virtual clock: tips (their tags, loops, pauses,
// delayed starts and what a stop restores), shows, hides, moves and rotations
// (their lengths, end states and callbacks).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EffectsFixture.h"
#include "core/SpriteAnimation.h"
#include "engine/actions/ActionInstant.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "support/NodesFixture.h"

namespace {

using eng::Vec2;
using SA = SpriteAnimation;

// Supplies nodes whose saved rest scale is 2, and a small stopwatch: counter() resets it, play()
// advances it, and playPastTheEnd() checks when the callback came. Time passed through runFor() or
// record() is not added to that stopwatch.
class SpriteAnimationTest : public EffectsFixture {
protected:
    // A star sprite in the scene at (100, 100), resting at scale 2.
    YKSprite* star() {
        YKSprite* s = YKSprite::create(kStar);
        // EXPECT because gtest's ASSERT macros return without a value and so cannot be used in a
        // function that returns one.
        EXPECT_NE(s, nullptr);
        s->setPosition(100, 100);
        s->setScale(2);
        // Saved after setScale(), so 2 becomes the rest scale. With a rest scale other than 1, a
        // return to the saved scale can be told from a plain reset to 1.
        s->saveCurrentScale();
        scene->addChild(s);
        return s;
    }
    YKLayer* layer() {
        YKLayer* l = YKLayer::create();
        l->setScale(2);
        l->saveCurrentScale();
        scene->addChild(l);
        return l;
    }
    YKSkeletonAnimation* skeleton() {
        YKSkeletonAnimation* k =
            YKSkeletonAnimation::createWithFile("game/skeleton/map/Decoration.json", "game/skeleton/map/Decoration.atlas");
        EXPECT_NE(k, nullptr);
        k->setScale(2);
        k->saveCurrentScale();
        scene->addChild(k);
        return k;
    }
    // Which tip tags run on the node, as a text ("99999 100000").
    static std::string tipTags(eng::Node* n) {
        std::string out;
        // Walks from the delay tag 100000 down to 99994, the tag of tip 6, so a waiting start is
        // listed ahead of running tips. An empty text means that no tip runs or waits.
        for (int tag = SA::kTagTipDelay; tag >= SA::tipTag(6); --tag)
            if (n->getActionByTag(tag)) out += (out.empty() ? "" : " ") + std::to_string(tag);
        return out;
    }
    // A call action that counts its runs and notes when the first came.
    eng::CallFunc* counter() {
        // The count and the times live in the fixture, so each new counter() starts them over and
        // only the latest one can be measured.
        _calls = 0;
        _firstCallAt = -1;
        _elapsed = 0;
        return eng::CallFunc::create([this] {
            // The post-increment is zero on the first run only, so later runs raise the count but
            // leave the noted time alone.
            if (_calls++ == 0) _firstCallAt = _elapsed;
        });
    }
    // Frames of 1/60 s, keeping the time for counter().
    void play(double seconds) {
        double t = 0;
        // The small slack absorbs rounding: six frames of 1/60 s may add up to just under 0.1 and
        // would otherwise draw a seventh. Zero or negative seconds play nothing.
        while (t < seconds - 1e-9) {
            frame(kFrame);
            t += kFrame;
            // Added after the frame, so a callback inside the frame notes the time at which that
            // frame began, up to one frame before the animation's real end.
            _elapsed += kFrame;
        }
    }

    // Plays until just past an animation of `length` s started with the
    // counter(); the counter ran once at its end, or never.
    void playPastTheEnd(float length, bool runsCallback) {
        // Takes off what was already played since counter(): with a length of 1.3 and 0.95 s gone,
        // 0.45 s remain, which ends 0.1 s past the finish.
        play(length + 0.1 - _elapsed);
        EXPECT_EQ(_calls, runsCallback ? 1 : 0);
        if (runsCallback) {
            EXPECT_NEAR(_firstCallAt, length, 0.05);
        }
    }

    // A first call time of -1 means that the callback has not run yet.
    int _calls = 0;
    double _firstCallAt = -1, _elapsed = 0;
};

// --- tips --------------------------------------------------------------------------------------

TEST_F(SpriteAnimationTest, EachTipRunsUnderItsTagAndReplacesEveryOther) {
    YKSprite* s = star();
    // No stop between the types: each start has to clear the tip before it, or tipTags() would
    // list two tags. Type 1 runs under 99999 and type 6 under 99994.
    for (int type = 1; type <= 6; ++type) {
        SCOPED_TRACE(type);
        SA::playAnimation(s, QMAniTypeTip(type), false, 0);
        EXPECT_EQ(tipTags(s), std::to_string(100000 - type));
        frame(kFrame);
    }
    SA::playAnimation(s, QMAniTypeTip(3), false, 2);
    // Only the delay tag is there: tip 6 is gone at once, and tip 3 does not get its own tag 99997
    // until the 2 s are over.
    EXPECT_EQ(tipTags(s), "100000");
    SA::playAnimation(s, QMAniTypeTip(7), false, 0);  // no such tip: the stop only
    SA::playAnimation(s, QMAniTypeTip(-1), false, 0);
    EXPECT_EQ(tipTags(s), "");
    // Counts every action, so it also catches a leftover under a tag that tipTags() does not look
    // at.
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

// Three pulses of 0.3 s, then a pause of 5 s for a sprite, 3 s for a layer or a skeleton.
TEST_F(SpriteAnimationTest, ALoopedPulsePausesFiveSecondsOnASpriteAndThreeOnALayerOrASkeleton) {
    struct Case {
        const char* kind;
        eng::Node* node;
        double pause;
    };
    YKSprite* s = star();
    YKLayer* l = layer();
    YKSkeletonAnimation* k = skeleton();
    // Called with the concrete pointer types, which choose the form for each kind of node. The
    // cases keep plain node pointers, enough for reading the scale.
    SA::playAnimation(s, QMAniTypeTipPulse, true, 0);
    SA::playAnimation(l, QMAniTypeTipPulse, true, 0);
    SA::playAnimation(k, QMAniTypeTipPulse, true, 0);
    const Case cases[] = {{"sprite", s, 5}, {"layer", l, 3}, {"skeleton", k, 3}};
    // One recording samples the three nodes on the same clock. 13 s covers two rounds of the
    // slowest, the sprite: 0.9 + 5 + 0.9 + 5 = 11.8 s.
    auto samples = record(13, [&] {
        std::vector<float> v;
        for (const Case& c : cases) v.push_back(c.node->getScaleX());
        return v;
    });
    for (size_t i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.kind);
        // Picks this node's column out of the rows sampled between two times. The column order is
        // that of the cases.
        auto scaleIn = [&](double from, double to) {
            std::vector<float> out;
            for (const auto& row : within(samples, from, to)) out.push_back(row[i]);
            return out;
        };
        // Each pulse tops at 2.2 after 0.15 s and is back at 2 after 0.3 s.
        for (int pulse = 0; pulse < 3; ++pulse) {
            // For the second pulse the windows are 0.4 to 0.52 s, around its top at 0.45, and 0.55
            // to 0.65 s, around its end at 0.6.
            EXPECT_NEAR(largest(scaleIn(pulse * 0.3 + 0.1, pulse * 0.3 + 0.22)), 2.2f, 0.01f);
            EXPECT_NEAR(smallest(scaleIn(pulse * 0.3 + 0.25, pulse * 0.3 + 0.35)), 2.0f, 0.01f);
        }
        // The pause, then the pulses again.
        EXPECT_FLOAT_EQ(largest(scaleIn(0.95, 0.9 + c.pause)), 2.0f);
        // The second round of the sprite starts at 5.9 s and tops at 6.05; for the layer and the
        // skeleton it starts at 3.9 s and tops at 4.05.
        EXPECT_GT(largest(scaleIn(0.9 + c.pause + 0.05, 0.9 + c.pause + 0.2)), 2.15f);
        // The second pause, 6.85 to 11.8 s for the sprite, shows that the loop keeps its rhythm
        // after the first repeat.
        EXPECT_FLOAT_EQ(largest(scaleIn(1.8 + c.pause + 0.05, 1.8 + 2 * c.pause)), 2.0f);
    }
}

TEST_F(SpriteAnimationTest, AGlowDropsTo76AtOnceGlowsThreeTimesAndEndsInvisible) {
    YKSprite* s = star();
    ASSERT_EQ(s->getOpacity(), 255);
    SA::playAnimation(s, QMAniTypeTipGlow, false, 0);
    // A frame of no length lets the actions take their first step, so the drop to 76 shows before
    // any glowing begins.
    frame(0);
    EXPECT_EQ(s->getOpacity(), 76);
    auto samples = record(3.5, [&] { return int(s->getOpacity()); });
    // Each glow lasts 1 s and peaks halfway, at 0.5, 1.5 and 2.5 s. Only the dips at 1 and 2 s are
    // checked in the next loop, because the third runs into the fade out.
    for (int glow = 0; glow < 3; ++glow) EXPECT_NEAR(largest(within(samples, glow + 0.4, glow + 0.6)), 204, 3);
    for (int glow = 0; glow < 2; ++glow) EXPECT_NEAR(smallest(within(samples, glow + 0.9, glow + 1.1)), 76, 3);
    EXPECT_NEAR(largest(within(samples, 2.98, 3.03)), 76, 5);  // then down to 0 in 0.3 s
    EXPECT_EQ(smallest(within(samples, 3.0, 3.4)), 0);
    EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_EQ(tipTags(s), "");
    // A glow rests invisible, so its own stop leaves the opacity at 0 instead of putting 255 back.
    SA::stopAnimation(s, QMAniTypeTipGlow);
    EXPECT_EQ(s->getOpacity(), 0);
    SA::stopAnimation(s, QMAniTypeTipBreathe);  // restored whether it ran or not
    EXPECT_EQ(s->getOpacity(), 255);
}

TEST_F(SpriteAnimationTest, ALoopedGlowComesBackAfterThreeSeconds) {
    YKLayer* l = layer();
    SA::playAnimation(l, QMAniTypeTipGlow, true, 0);
    // One round is 3 s of glows, 0.3 s of fading and 3 s of pause, so the second begins at 6.3 s
    // and its first peak comes at 6.8 s.
    auto samples = record(8, [&] { return int(l->getOpacity()); });
    EXPECT_EQ(largest(within(samples, 3.35, 6.3)), 0);  // invisible for the pause
    EXPECT_NEAR(smallest(within(samples, 6.31, 6.36)), 76, 5);  // then back at 76 and glowing
    EXPECT_NEAR(largest(within(samples, 6.7, 6.9)), 204, 3);
}

TEST_F(SpriteAnimationTest, ADelayedPopWaitsThenPopsOnceWhateverTheLoopFlag) {
    YKSprite* s = star();
    SA::playAnimation(s, QMAniTypeTipPop, true, 2);
    auto samples = record(5, [&] { return s->getScaleX(); });
    EXPECT_FLOAT_EQ(largest(within(samples, 0, 2.0)), 2.0f);
    // 2.6 is 1.3 times the rest scale of 2.
    EXPECT_NEAR(largest(within(samples, 2.0, 2.3)), 2.6f, 0.01f);
    EXPECT_FLOAT_EQ(largest(within(samples, 2.3, 5)), 2.0f);
    // The loop flag was set, yet nothing is left running after the single pop.
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(SpriteAnimationTest, BreatheLoopsForEverAndVanishEndsTransparentAtOneAndAHalfTimes) {
    YKSprite* s = star();
    SA::playAnimation(s, QMAniTypeTipBreathe, false, 0);
    // One breath takes 3 s: up to 204 at 1.5 s, down to 0 at 3 s and up again at 4.5 s. The tag is
    // still there after 6.5 s although the loop flag was false.
    auto breath = record(6.5, [&] { return int(s->getOpacity()); });
    EXPECT_NEAR(largest(within(breath, 1.4, 1.6)), 204, 3);
    EXPECT_NEAR(smallest(within(breath, 2.9, 3.1)), 0, 3);
    EXPECT_NEAR(largest(within(breath, 4.4, 4.6)), 204, 3);
    EXPECT_EQ(tipTags(s), "99996");

    SA::playAnimation(s, QMAniTypeTipVanish, false, 0);  // the stop puts 255 back first
    EXPECT_EQ(s->getOpacity(), 255);
    runFor(0.3);
    // One and a half times the rest scale of 2. The stop below brings the scale back but leaves
    // the sprite transparent.
    EXPECT_FLOAT_EQ(s->getScaleX(), 3.0f);
    EXPECT_EQ(s->getOpacity(), 0);
    SA::stopAnimation(s, QMAniTypeTipVanish);
    EXPECT_FLOAT_EQ(s->getScaleX(), 2.0f);
    EXPECT_EQ(s->getOpacity(), 0);
}

// Stopping every tip restores only those that ran; a named stop restores always.
TEST_F(SpriteAnimationTest, StoppingTipsRestoresWhatEachChanged) {
    struct Case {
        int type;
        float scale;
        int opacity;
    };
    // Types 2 and 6 are left invisible by a stop and the others fully opaque, while the scale
    // returns to 2 for each type.
    const Case cases[] = {{1, 2, 255}, {2, 2, 0}, {3, 2, 255}, {4, 2, 255}, {5, 2, 255}, {6, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        YKSprite* s = star();
        SA::playAnimation(s, QMAniTypeTip(c.type), true, 0);
        play(0.12);  // mid-change
        SA::stopAnimation(s, QMAniTypeTipAll);
        EXPECT_EQ(tipTags(s), "");
        EXPECT_FLOAT_EQ(s->getScaleX(), c.scale);
        EXPECT_EQ(s->getOpacity(), c.opacity);
        EXPECT_STREQ(s->getSpriteFileName(), kStar);
        // The tips were started as loops, so a further second would show a change if the stop had
        // left one running.
        play(1);
        EXPECT_FLOAT_EQ(s->getScaleX(), c.scale);
        s->removeFromParent();
    }
    // Nothing running: stopping every tip changes nothing.
    YKSprite* s = star();
    // 100 and 5 are neither the rest values nor what a stop puts back, so an unwanted restore
    // would show.
    s->setOpacity(100);
    s->setScale(5);
    SA::stopAnimation(s, QMAniTypeTipAll);
    EXPECT_EQ(s->getOpacity(), 100);
    EXPECT_FLOAT_EQ(s->getScaleX(), 5.0f);
    // A named stop does not ask whether the pulse ran: the scale goes from 5 back to the saved 2.
    SA::stopAnimation(s, QMAniTypeTipPulse);
    EXPECT_FLOAT_EQ(s->getScaleX(), 2.0f);
}

TEST_F(SpriteAnimationTest, ABlinkSwapsToTheBlinkPicturesAndAStopSwapsBack) {
    YKSprite* s = star();
    SA::playAnimation(s, QMAniTypeTipBlink, false, 0);
    auto names = record(3.1, [&] { return std::string(s->getSpriteFileName()); });
    int swaps = 0;
    // Samples are pairs of time and value. Counting the changes from frame to frame gives 6 for
    // three blinks, one swap out and one back each.
    for (size_t i = 1; i < names.size(); ++i) swaps += names[i].second != names[i - 1].second;
    EXPECT_EQ(swaps, 6);
    EXPECT_EQ(names.back().second, kStar);
    // Compared with as many copies of the blink picture as there are samples, so a single frame
    // with another picture in that window fails.
    EXPECT_EQ(within(names, 0.6, 0.95), std::vector<std::string>(within(names, 0.6, 0.95).size(), kStarBlink));

    // Stopped in the middle of a blink, for a sprite and a layer's pictures alike.
    SA::playAnimation(s, QMAniTypeTipBlink, true, 0);
    YKLayer* l = layer();
    // Logs the calls it receives, which shows that a layer passes the blink on to its children
    // instead of swapping a picture of its own.
    auto* inside = nodestest::RecordingNode::create(eng::Size(10, 10));
    l->addChild(inside);
    SA::playAnimation(l, QMAniTypeTipBlink, true, 0);
    // 0.75 s falls inside the 0.6 to 0.95 s window in which the blink picture is shown.
    play(0.75);
    EXPECT_STREQ(s->getSpriteFileName(), kStarBlink);
    EXPECT_EQ(inside->calls, (nodestest::Calls{"add:_:blink"}));
    // The sprite is stopped by type and the layer by the stop for every tip, so both ways of
    // stopping must undo the swap.
    SA::stopAnimation(s, QMAniTypeTipBlink);
    SA::stopAnimation(l, QMAniTypeTipAll);
    EXPECT_STREQ(s->getSpriteFileName(), kStar);
    EXPECT_EQ(inside->calls, (nodestest::Calls{"add:_:blink", "remove:_"}));
    // The skeleton form stops a blink without trouble (its pictures come with its atlas).
    YKSkeletonAnimation* k = skeleton();
    SA::playAnimation(k, QMAniTypeTipBlink, true, 0);
    play(0.75);
    SA::stopAnimation(k, QMAniTypeTipBlink);
    EXPECT_EQ(tipTags(k), "");
}

TEST_F(SpriteAnimationTest, TipsOnSpritesAndLayersStopARotationButNotOnSkeletons) {
    YKSprite* s = star();
    YKLayer* l = layer();
    YKSkeletonAnimation* k = skeleton();
    // The casts give the list one common element type, as a braced list of three different pointer
    // types has none.
    for (eng::Node* n : {static_cast<eng::Node*>(s), static_cast<eng::Node*>(l), static_cast<eng::Node*>(k)})
        SA::rotation(n, 90, 1, 0);
    // No frame has run since the rotations began, so the cancelled ones must stay at exactly 0,
    // while the skeleton completes its 1 s turn within the 1.2 s.
    SA::playAnimation(s, QMAniTypeTipPop, false, 0);
    SA::playAnimation(l, QMAniTypeTipPop, false, 0);
    SA::playAnimation(k, QMAniTypeTipPop, false, 0);
    play(1.2);
    EXPECT_FLOAT_EQ(s->getRotation(), 0);
    EXPECT_FLOAT_EQ(l->getRotation(), 0);
    EXPECT_FLOAT_EQ(k->getRotation(), 90);
    // Stops too.
    SA::rotation(s, 45, 1, 0);
    SA::rotation(k, 45, 1, 0);
    SA::stopAnimation(s, QMAniTypeTipAll);
    SA::stopAnimation(k, QMAniTypeTipAll);
    // Looked up by tag right after the stop, with no frame in between: the sprite's rotation is
    // removed at once and the skeleton's is still running.
    EXPECT_EQ(s->getActionByTag(SA::kTagRotation), nullptr);
    EXPECT_NE(k->getActionByTag(SA::kTagRotation), nullptr);
}

TEST_F(SpriteAnimationTest, ADelayedTipIsCancelledByAnyTipStartOrStop) {
    YKSprite* s = star();
    SA::playAnimation(s, QMAniTypeTipPulse, false, 1);
    play(0.5);
    SA::stopAnimation(s, QMAniTypeTipBlink);  // a stop of another type cancels it too
    // The pulse was due 0.5 s into this recording, so a scale that never leaves 2 over 2 s proves
    // that it was cancelled.
    auto scales = record(2, [&] { return s->getScaleX(); });
    EXPECT_FLOAT_EQ(largest(within(scales, 0, 2)), 2.0f);

    SA::playAnimation(s, QMAniTypeTipPulse, false, 1);
    play(0.5);
    // A glow changes only the opacity, so any change of scale could come only from the earlier
    // pulse.
    SA::playAnimation(s, QMAniTypeTipGlow, false, 0);
    scales = record(2, [&] { return s->getScaleX(); });
    EXPECT_FLOAT_EQ(largest(within(scales, 0, 2)), 2.0f);

    // A delayed tip that a scene leaves before it starts goes with the node.
    YKSprite* gone = star();
    SA::playAnimation(gone, QMAniTypeTipVanish, false, 1);
    gone->removeFromParent();
    // Runs past the moment the tip was due. The sprite is not touched again here, since the scene
    // no longer keeps it.
    play(1.5);
}

TEST_F(SpriteAnimationTest, NullNodesAndUnknownTypesStartNothing) {
    _log.clear();
    // The casts choose among the forms for sprite, layer and skeleton; a bare nullptr would fit
    // more than one.
    SA::playAnimation(static_cast<YKSprite*>(nullptr), QMAniTypeTipPulse, true, 0);
    SA::playAnimation(static_cast<YKLayer*>(nullptr), QMAniTypeTipPulse, true, 0);
    SA::playAnimation(static_cast<YKSkeletonAnimation*>(nullptr), QMAniTypeTipPulse, true, 0);
    SA::stopAnimation(static_cast<YKSprite*>(nullptr), QMAniTypeTipAll);
    EXPECT_EQ(SA::show(nullptr, QMAniTypeShowFadeIn, 0, nullptr), 0);
    EXPECT_EQ(SA::hide(nullptr, QMAniTypeHideFadeOut, SA::kNoTarget, true), 0);
    EXPECT_EQ(SA::moveTo(nullptr, QMAniTypeMoveQuick, Vec2(), 0, 0, nullptr), 0);
    EXPECT_EQ(SA::rotation(nullptr, 10, 1, 0), 0);
    // Three plays, one stop, and one each of show, hide, moveTo and rotation make eight log lines.
    EXPECT_EQ(_log.count(": no node"), 8u);

    YKSprite* s = star();
    EXPECT_EQ(SA::show(s, QMAniTypeShow(6), 1, counter()), 0);
    EXPECT_EQ(SA::show(s, QMAniTypeShow(-1), 1, nullptr), 0);
    // Asks for removal as well, so the parent check at the end shows that an unknown hide does not
    // take the node away.
    EXPECT_EQ(SA::hide(s, QMAniTypeHide(3), SA::kNoTarget, true), 0);
    EXPECT_EQ(SA::moveTo(s, QMAniTypeMove(6), Vec2(), 0, 0, nullptr), 0);
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    play(2);
    // The counter given to the unknown show is dropped, not run at once or later.
    EXPECT_EQ(_calls, 0);
    EXPECT_EQ(s->getParent(), scene);
}

// --- show --------------------------------------------------------------------------------------

TEST_F(SpriteAnimationTest, ShowsTakeTheirTimeAndEndWhereTheyShould) {
    struct Case {
        int type;
        float delay;
        float length;
        float endScale;  // times the rest scale
        int endOpacity;
        bool runsCallback;
    };
    // The length includes the delay: type 1 is 1.0 + 0.3 and type 2 is 0.5 + 0.2. Only type 1 runs
    // the callback, and type 4 ends at 0.9 of the rest scale, which is 1.8 here.
    const Case cases[] = {
        {0, 1.0f, 1.3f, 1.0f, 255, false}, {1, 1.0f, 1.3f, 1.0f, 255, true}, {2, 0.5f, 0.7f, 1.0f, 255, false},
        {3, 0, 1.5f, 1.0f, 255, false},    {4, 0, 0.3f, 0.9f, 255, false},   {5, 0.25f, 0.55f, 1.0f, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        YKSprite* s = star();
        // Types 0 to 3 begin with a hidden sprite and must reveal it only after the delay. Types 4
        // and 5 work on a visible sprite, which stays visible while they wait.
        const bool hidesFirst = c.type <= 3;
        if (hidesFirst) s->setVisible(false);
        EXPECT_FLOAT_EQ(SA::show(s, QMAniTypeShow(c.type), c.delay, counter()), c.length);
        EXPECT_NE(s->getActionByTag(SA::kTagShow), nullptr);
        if (c.delay > 0) {
            play(c.delay - 0.05);
            EXPECT_EQ(s->isVisible(), !hidesFirst);
        }
        playPastTheEnd(c.length, c.runsCallback);
        EXPECT_TRUE(s->isVisible());
        EXPECT_FLOAT_EQ(s->getScaleX(), 2 * c.endScale);
        EXPECT_EQ(s->getOpacity(), c.endOpacity);
        EXPECT_EQ(s->getActionByTag(SA::kTagShow), nullptr);
        s->removeFromParent();
    }
}

TEST_F(SpriteAnimationTest, AShowSetsItsStartAtOnceAndReplacesARunningShow) {
    YKSprite* s = star();
    SA::show(s, QMAniTypeShowPopIn, 1, nullptr);
    // The start scale is set in the call itself, although the show waits for a second.
    EXPECT_FLOAT_EQ(s->getScaleX(), 0);
    SA::show(s, QMAniTypeShowShrinkIn, 0, nullptr);
    // 3 is one and a half times the saved 2. The pop had just set the scale to 0, so a start taken
    // from the current scale would have stayed at 0.
    EXPECT_FLOAT_EQ(s->getScaleX(), 3);
    EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_EQ(s->getNumberOfRunningActionsByTag(SA::kTagShow), 1u);
    play(0.4);
    EXPECT_FLOAT_EQ(s->getScaleX(), 2);
    // A plain engine node scales around its own scale.
    eng::Node* plain = eng::Node::create();
    plain->setScale(3);
    scene->addChild(plain);
    EXPECT_FLOAT_EQ(SA::show(plain, QMAniTypeShowBounce, 0, nullptr), 0.3f);
    play(0.5);
    // 0.9 times the node's own 3, as a plain node has no saved rest scale.
    EXPECT_FLOAT_EQ(plain->getScaleX(), 2.7f);
}

// --- hide --------------------------------------------------------------------------------------

TEST_F(SpriteAnimationTest, AShrinkingHideStaysInPlaceWithoutATargetAndRemovesWhenAsked) {
    YKSprite* inPlace = star();
    YKSprite* moving = star();
    YKSprite* kept = star();
    // The hide removes this sprite from the scene, which gives up its reference. The extra one
    // keeps it alive for the checks until the release below.
    inPlace->retain();
    EXPECT_FLOAT_EQ(SA::hide(inPlace, QMAniTypeHideShrink, SA::kNoTarget, true), 0.5f);
    EXPECT_FLOAT_EQ(SA::hide(moving, QMAniTypeHideShrink, Vec2(300, 50), false), 0.5f);
    EXPECT_FLOAT_EQ(SA::hide(kept, QMAniTypeHideFadeOut, SA::kNoTarget, false), 0.5f);
    auto where = record(0.3, [&] { return inPlace->getPosition(); });
    // Checked in each frame, so kNoTarget must not be taken for a position to move towards.
    for (const auto& [t, p] : where) EXPECT_EQ(p, Vec2(100, 100)) << t;
    EXPECT_TRUE(inPlace->isVisible());
    play(0.3);
    EXPECT_EQ(inPlace->getParent(), nullptr);
    EXPECT_FALSE(inPlace->isVisible());
    EXPECT_FLOAT_EQ(inPlace->getScaleX(), 0);
    inPlace->release();
    EXPECT_EQ(moving->getPosition(), Vec2(300, 50));
    EXPECT_FALSE(moving->isVisible());
    EXPECT_EQ(moving->getParent(), scene);
    EXPECT_EQ(kept->getOpacity(), 0);
    EXPECT_FALSE(kept->isVisible());
    // A fade leaves the scale at rest, unlike the shrink, which ends at 0.
    EXPECT_FLOAT_EQ(kept->getScaleX(), 2);
}

TEST_F(SpriteAnimationTest, ABurstingHideGrowsQuicklyAndFadesSlowly) {
    YKSprite* s = star();
    EXPECT_FLOAT_EQ(SA::hide(s, QMAniTypeHideBurst, SA::kNoTarget, false), 0.5f);
    play(0.2);
    // At 0.2 s the growth to one and a half times the rest scale is already complete, while the
    // fade still has most of its 0.5 s to go.
    EXPECT_FLOAT_EQ(s->getScaleX(), 3);
    EXPECT_GT(s->getOpacity(), 100);
    EXPECT_TRUE(s->isVisible());
    play(0.4);
    EXPECT_EQ(s->getOpacity(), 0);
    EXPECT_FALSE(s->isVisible());
}

// --- move and rotation -------------------------------------------------------------------------

TEST_F(SpriteAnimationTest, MovesTakeTheirTimeAndEndAtTheTarget) {
    struct Case {
        int type;
        float delay, duration;
        float length;
        bool runsCallback;
    };
    // Types 0 to 2 ignore the duration of 9. Type 2 reports 0.1 s whatever the delay, and type 3
    // leaves the delay out: 0.5 s when the duration is 0, else the duration itself. Type 5 is 0.2
    // + 0.45.
    const Case cases[] = {
        {0, 0.5f, 9, 0.7f, true}, {1, 0.5f, 9, 1.0f, true}, {2, 0.5f, 9, 0.1f, true},  {3, 1.0f, 0, 0.5f, false},
        {3, 1.0f, 2, 2.0f, false}, {4, 0, 0, 0.55f, true},  {5, 0.2f, 0, 0.65f, true},
    };
    const Vec2 target(400, 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.duration));
        YKSprite* s = star();
        EXPECT_FLOAT_EQ(SA::moveTo(s, QMAniTypeMove(c.type), target, c.delay, c.duration, counter()), c.length);
        play(0.05);
        // The snap and the timed move start at once, whatever the delay.
        const bool started = s->getPosition() != Vec2(100, 100);
        // In this table types 0, 1 and 5 have a delay, so after 0.05 s they must still be at the
        // start.
        EXPECT_EQ(started, c.type == 2 || c.type == 3 || c.type == 4 || c.delay == 0);
        playPastTheEnd(c.length, c.runsCallback);
        EXPECT_EQ(s->getPosition(), target);
        s->removeFromParent();
    }
}

TEST_F(SpriteAnimationTest, ADropOvershootsBelowThenAboveAndADipGoesDownFirst) {
    YKSprite* drop = star();
    YKSprite* dip = star();
    SA::moveTo(drop, QMAniTypeMoveDrop, Vec2(150, 300), 0, 0, nullptr);
    SA::moveTo(dip, QMAniTypeMoveDip, Vec2(150, 300), 0, 0, nullptr);
    // Without this empty frame the steps below would not count from the start of the moves.
    frame(0);  // both start
    frame(0.2f);
    // 20 below its start at 100, before it heads up to the target.
    EXPECT_NEAR(dip->getPositionY(), 80, 1e-3);
    frame(0.04f);
    // After 0.24 s the drop is 20 past the target height of 300; at 0.42 s it has swung back to 10
    // above it. The four steps add up to 0.55 s.
    EXPECT_EQ(drop->getPosition(), Vec2(150, 280));
    frame(0.18f);
    EXPECT_NEAR(drop->getPositionY(), 310, 1e-3);
    frame(0.13f);
    EXPECT_EQ(drop->getPosition(), Vec2(150, 300));  // exactly at the target
    EXPECT_EQ(dip->getPosition(), Vec2(150, 300));
    EXPECT_EQ(drop->getNumberOfRunningActions() + dip->getNumberOfRunningActions(), 0u);
}

TEST_F(SpriteAnimationTest, ARotationWaitsThenTurnsAndReplacesARunningOne) {
    YKSprite* s = star();
    EXPECT_FLOAT_EQ(SA::rotation(s, 90, 1, 0.5f), 1.5f);
    play(0.5);
    EXPECT_FLOAT_EQ(s->getRotation(), 0);
    play(0.6);
    EXPECT_GT(s->getRotation(), 0);
    // Starts 0.6 s into the first turn. The angle is absolute, so the sprite ends at -30 and not
    // 30 less than where it was.
    EXPECT_FLOAT_EQ(SA::rotation(s, -30, 0.5f, 0), 0.5f);
    EXPECT_EQ(s->getNumberOfRunningActionsByTag(SA::kTagRotation), 1u);
    play(0.6);
    EXPECT_FLOAT_EQ(s->getRotation(), -30);
}

// Kinds of animation run side by side; each replaces only its own kind.
TEST_F(SpriteAnimationTest, KindsRunSideBySide) {
    YKSprite* s = star();
    SA::playAnimation(s, QMAniTypeTipBreathe, true, 0);
    SA::moveTo(s, QMAniTypeMoveSmooth, Vec2(10, 10), 0, 0, nullptr);
    SA::rotation(s, 30, 1, 0);
    SA::show(s, QMAniTypeShowBounceBack, 0, nullptr);
    // One action for each kind: tip, move, rotation and show. The second move takes the place of
    // the first, so the count stays at 4.
    EXPECT_EQ(s->getNumberOfRunningActions(), 4u);
    SA::moveTo(s, QMAniTypeMoveQuick, Vec2(20, 20), 0, 0, nullptr);
    EXPECT_EQ(s->getNumberOfRunningActions(), 4u);
    // Long enough for the longest finite one, the 1 s rotation. Ending at (20, 20) shows that the
    // replaced move no longer pulls towards (10, 10).
    play(1.1);
    EXPECT_EQ(s->getPosition(), Vec2(20, 20));
    EXPECT_FLOAT_EQ(s->getRotation(), 30);
    EXPECT_EQ(s->getNumberOfRunningActions(), 1u);  // breathing on
}

} // namespace
