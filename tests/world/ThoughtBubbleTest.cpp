// Thought bubbles as a player meets them: injected taps on the click area, the
// debounce shared by every bubble, show-only bubbles, the bubble-touch flag of
// the game progress (which must always clear), the appear, float and vanish
// animations and the two picture slots.
#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "engine/events/TouchInput.h"
#include "engine/skeleton/AnimationState.h"
#include "nodes/YKSprite.h"
#include "world/ThoughtBubble.h"
#include "ZellyFixture.h"

namespace {

using eng::Vec2;

class ThoughtBubbleTest : public ZellyFixture {
protected:
    // A floating bubble in the scene at `at`, counting its callbacks.
    ThoughtBubble* makeBubble(const Vec2& at, int* clicks) {
        ThoughtBubble* bubble = ThoughtBubble::create();
        EXPECT_NE(bubble, nullptr);
        if (!bubble) return nullptr;
        bubble->setPosition(at);
        scene->addChild(bubble);
        if (clicks) bubble->setOnBubbleClick([clicks](eng::Node*, YKTouchEvent*) { ++*clicks; });
        bubble->showDirect();
        return bubble;
    }
    // A point given in the bubble skeleton's own space, in world space.
    static Vec2 at(ThoughtBubble* bubble, const Vec2& local) { return bubble->getBubble()->convertToWorldSpace(local); }
    static Vec2 inside(ThoughtBubble* bubble) { return at(bubble, Vec2(0, 60)); }
    // On the bubble's picture, below its click area.
    static Vec2 belowClickArea(ThoughtBubble* bubble) { return at(bubble, Vec2(0, 5)); }
    static bool flag() { return GameManager::getInstance()->isBubbleTouched(); }
    static std::string track0(ThoughtBubble* bubble) { return bubble->getBubble()->getPlayingAnimationName(0); }
    static float length(ThoughtBubble* bubble, const char* animation) {
        return bubble->getBubble()->getAnimation(animation)->duration;
    }
};

TEST_F(ThoughtBubbleTest, ABubbleIsMadeHiddenWithItsSkinAndSlots) {
    ThoughtBubble* bubble = ThoughtBubble::create();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_FALSE(bubble->isShown());
    ASSERT_NE(bubble->getBubble(), nullptr);
    EXPECT_EQ(bubble->getLayout()->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(bubble->getLayout()->getSubSprite("thought")->isVisible());
    EXPECT_EQ(bubble->getBubble()->getSkeleton()->skin()->name(), "pao01");
    bubble->setBubbleSkin("pao02");
    EXPECT_EQ(bubble->getBubble()->getSkeleton()->skin()->name(), "pao02");
    bubble->setBubbleSkin("no-such-skin");
    EXPECT_EQ(bubble->getBubble()->getSkeleton()->skin()->name(), "pao02");
}

// The flag is up from the touch's start until 0.05 s after it ends; the
// bubble starts vanishing and the callback runs at the end of the tap.
TEST_F(ThoughtBubbleTest, ATapOnTheClickAreaHidesTheBubbleAndRunsTheCallback) {
    int clicks = 0;
    ThoughtBubble* bubble = makeBubble(Vec2(300, 300), &clicks);
    down(1, inside(bubble));
    EXPECT_TRUE(flag());
    frame();
    up(1, inside(bubble));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(bubble->isShown());
    EXPECT_EQ(track0(bubble), "aniEnd");
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(flag());
    runFor(0.03);
    EXPECT_TRUE(flag());
    runFor(0.05);
    EXPECT_FALSE(flag());
    runFor(length(bubble, "aniEnd"));
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(ThoughtBubbleTest, ATapEndingOutsideTheClickAreaRunsNothing) {
    int clicks = 0;
    ThoughtBubble* bubble = makeBubble(Vec2(300, 300), &clicks);
    down(1, inside(bubble));
    move(1, inside(bubble) + Vec2(0, -150));
    up(1, inside(bubble) + Vec2(0, -150));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(bubble->isShown());
    EXPECT_EQ(bubble->getPosition(), Vec2(300, 300));  // it never follows the finger
    runFor(0.1);
    EXPECT_FALSE(flag());
}

// Touches the bubble refuses leave the flag down at once: outside the click
// area, on a show-only bubble, within the shared debounce.
TEST_F(ThoughtBubbleTest, RefusedTouchesLeaveTheFlagDown) {
    int clicks = 0;
    ThoughtBubble* bubble = makeBubble(Vec2(300, 300), &clicks);
    down(1, belowClickArea(bubble));
    EXPECT_FALSE(flag());
    up(1, belowClickArea(bubble));
    EXPECT_EQ(clicks, 0);

    advanceMs(ThoughtBubble::kDebounceMs + 1);
    bubble->setShowOnly();
    down(2, inside(bubble));
    EXPECT_FALSE(flag());
    up(2, inside(bubble));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(bubble->isShown());
}

TEST_F(ThoughtBubbleTest, TwoBubblesTappedWithinHalfASecondCountAsOneTap) {
    int first = 0, second = 0;
    ThoughtBubble* a = makeBubble(Vec2(300, 300), &first);
    ThoughtBubble* b = makeBubble(Vec2(800, 300), &second);
    tap(1, inside(a));
    advanceMs(ThoughtBubble::kDebounceMs - 1);
    down(2, inside(b));
    EXPECT_FALSE(flag());
    up(2, inside(b));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(b->isShown());
    advanceMs(2);
    tap(3, inside(b));
    EXPECT_EQ(second, 1);
}

TEST_F(ThoughtBubbleTest, ABubbleWithoutCallbackStillHides) {
    ThoughtBubble* bubble = makeBubble(Vec2(300, 300), nullptr);
    tap(1, inside(bubble));
    EXPECT_FALSE(bubble->isShown());
    EXPECT_EQ(track0(bubble), "aniEnd");
}

// Whatever becomes of the bubble after a touch, the flag comes down, and the
// next touch of another bubble (standing for the map's touchable things) works.
TEST_F(ThoughtBubbleTest, TheFlagAlwaysClears) {
    const struct {
        const char* what;
        bool removeInCallback, stopAfterTap, removeWhileDown;
    } cases[] = {
        {"removed by its callback", true, false, false},
        {"actions stopped after the tap", false, true, false},
        {"removed while the finger is down", false, false, true},
    };
    for (const auto& c : cases) {
        ThoughtBubble* bubble = makeBubble(Vec2(300, 300), nullptr);
        bubble->retain();
        if (c.removeInCallback)
            bubble->setOnBubbleClick([bubble](eng::Node*, YKTouchEvent*) { bubble->removeFromParent(); });
        down(1, inside(bubble));
        EXPECT_TRUE(flag()) << c.what;
        if (c.removeWhileDown) {
            bubble->removeFromParent();
            EXPECT_FALSE(flag()) << c.what;
        }
        up(1, inside(bubble));
        if (c.stopAfterTap) {
            bubble->stopAllActions();
            bubble->getBubble()->stopAllActions();
        }
        runFor(0.1);
        EXPECT_FALSE(flag()) << c.what;
        bubble->removeFromParent();
        bubble->release();

        advanceMs(ThoughtBubble::kDebounceMs + 1);
        int clicks = 0;
        ThoughtBubble* next = makeBubble(Vec2(800, 300), &clicks);
        tap(2, inside(next));
        EXPECT_EQ(clicks, 1) << c.what;
        runFor(0.1);
        EXPECT_FALSE(flag()) << c.what;
        next->removeFromParent();
        advanceMs(ThoughtBubble::kDebounceMs + 1);
    }
}

// An earlier tap's pending clear does not end the flag of a touch that is still down.
TEST_F(ThoughtBubbleTest, AnEarlierClearDoesNotEndAHeldTouch) {
    ThoughtBubble* a = makeBubble(Vec2(300, 300), nullptr);
    ThoughtBubble* b = makeBubble(Vec2(800, 300), nullptr);
    down(1, inside(a));
    advanceMs(ThoughtBubble::kDebounceMs + 1);
    up(1, inside(a));
    down(2, inside(b));
    runFor(0.1);
    EXPECT_TRUE(flag());
    up(2, inside(b));
    runFor(0.1);
    EXPECT_FALSE(flag());
}

TEST_F(ThoughtBubbleTest, ShowAndHideChangeNothingTwice) {
    ThoughtBubble* bubble = ThoughtBubble::create();
    scene->addChild(bubble);
    bubble->hide();
    bubble->hideDirect();
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(track0(bubble), "");

    bubble->show();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(track0(bubble), "aniStart");
    eng::skel::TrackEntry* appear = bubble->getBubble()->getCurrent(0);
    frame();
    bubble->show();
    bubble->showDirect();
    EXPECT_EQ(bubble->getBubble()->getCurrent(0), appear);
    runFor(length(bubble, "aniStart") + 0.02);
    EXPECT_EQ(track0(bubble), "aniIdle");
    EXPECT_TRUE(bubble->getBubble()->isAnimationLoop(0));
}

TEST_F(ThoughtBubbleTest, ShowDuringTheVanishMakesItAppearAgain) {
    ThoughtBubble* bubble = makeBubble(Vec2(300, 300), nullptr);
    bubble->hide();
    frame();
    bubble->show();
    EXPECT_TRUE(bubble->isShown());
    EXPECT_EQ(track0(bubble), "aniStart");
    runFor(length(bubble, "aniEnd") + 0.02);
    EXPECT_TRUE(bubble->isVisible());
}

TEST_F(ThoughtBubbleTest, HideDirectDuringTheAppearStillFloatsInvisibly) {
    ThoughtBubble* bubble = ThoughtBubble::create();
    scene->addChild(bubble);
    bubble->show();
    frame();
    bubble->hideDirect();
    EXPECT_FALSE(bubble->isVisible());
    runFor(length(bubble, "aniStart") + 0.02);
    EXPECT_EQ(track0(bubble), "aniIdle");
    EXPECT_FALSE(bubble->isVisible());
    bubble->show();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(track0(bubble), "aniStart");
}

TEST_F(ThoughtBubbleTest, AFlippedBubblePlaysTheFlippedAnimations) {
    ThoughtBubble* bubble = ThoughtBubble::create();
    scene->addChild(bubble);
    bubble->setFlipX();
    bubble->show();
    EXPECT_EQ(track0(bubble), "aniStartF");
    runFor(length(bubble, "aniStartF") + 0.02);
    EXPECT_EQ(track0(bubble), "aniIdleF");
    bubble->hide();
    EXPECT_EQ(track0(bubble), "aniEndF");
    runFor(length(bubble, "aniEndF") + 0.02);
    EXPECT_FALSE(bubble->isVisible());
    bubble->showDirect();
    EXPECT_EQ(track0(bubble), "aniIdleF");
}

// The sleep picture has its own slot, so it stays when another picture comes.
TEST_F(ThoughtBubbleTest, TheSleepPictureKeepsItsOwnSlot) {
    ThoughtBubble* bubble = makeBubble(Vec2(300, 300), nullptr);
    const char* other = "game/p000_map/icon/cloth.png";
    bubble->setToughtContent(other);
    EXPECT_EQ(shown(bubble->getBubble(), "icon"), other);
    bubble->setToughtContent(ThoughtBubble::kSleepPicture);
    EXPECT_EQ(shown(bubble->getBubble(), "icon"), "");
    EXPECT_EQ(shown(bubble->getBubble(), "zzz"), ThoughtBubble::kSleepPicture);
    bubble->setToughtContent(other);
    EXPECT_EQ(shown(bubble->getBubble(), "icon"), other);
    EXPECT_EQ(shown(bubble->getBubble(), "zzz"), ThoughtBubble::kSleepPicture);
}

TEST_F(ThoughtBubbleTest, WithoutItsLayoutThereIsNoBubble) {
    testsupport::TempFolder empty("no-assets");
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir()});
    EXPECT_EQ(ThoughtBubble::create(), nullptr);
}

} // namespace
