// Scroll layers driven by injected touches on the virtual clock: the fling
// with its whole-number speed factor, the overshoot and spring-back, the
// rubber band, the limit, paged releases, pausing, item clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "ScrollFixture.h"

namespace scrolltest {
namespace {

// Halfway through a sine ease the angle is half of a quarter turn. Ease-in has then covered 1 -
// cos of it, about 0.29 of the way, and ease-out sin of it, about 0.71.
constexpr float kQuarterPi = 3.14159265f / 4;

// Ten items of 200 in a rectangle of 400: ends at 0 (maximum) and -1600 (minimum).
class FreeScrollTest : public ScrollTest {
protected:
    void SetUp() override {
        ScrollTest::SetUp();
        // The strip is 2000 long and the view 400, so the far end is 400 - 2000 = -1600.
        layer = hStrip(std::vector<float>(10, 200), 400);
        countStops(layer);
    }
    YKHScrollLayer* layer = nullptr;
};

// One release from -400. The drag itself moves the layer first, and any fling is added to that:
// -150 in 100 ms gives -550 at release, then 2 x -150 more, which ends at -850.
struct FlingCase {
    int ms;           // from touch to release
    float drag;       // world points along x
    float end;        // where the layer comes to rest, starting from -400
    bool animated;    // a 0.3 s move runs
};
std::ostream& operator<<(std::ostream& os, const FlingCase& c) {
    return os << c.drag << " points in " << c.ms << " ms";
}

class FlingTest : public FreeScrollTest, public ::testing::WithParamInterface<FlingCase> {};

TEST_P(FlingTest, AReleaseFlingsByTheDragTimesTwoHundredDividedByTheMillisecondsInWholeNumbers) {
    const FlingCase c = GetParam();
    layer->setPositionX(-400);
    drag(Vec2(300, 100), Vec2(c.drag, 0), c.ms);
    // Without a fling the release is already the end: no move is running, the stop has been
    // reported, and the layer stays where the finger left it.
    if (!c.animated) {
        EXPECT_EQ(layer->getActionByTag(YKScrollLayer::SCROLL_ACTION_TAG), nullptr);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(layer->getPositionX(), -400 + c.drag);
        return;
    }
    // With a move running the stop is held back until that move has finished, even when the factor
    // is 0 and the layer goes nowhere.
    EXPECT_EQ(stops, 0);
    EXPECT_EQ(framesUntilStill(layer), framesFor(0.3));
    EXPECT_FLOAT_EQ(layer->getPositionX(), c.end);
    EXPECT_EQ(stops, 1);
}

// The rows sit on both sides of each threshold. A fling needs less than 300 ms and more than 30
// points, and the factor drops from 1 to 0 between 200 and 201 ms. In the last row -400 - 31 =
// -431, and twice -31 more gives -493.
INSTANTIATE_TEST_SUITE_P(
    Speeds, FlingTest,
    ::testing::Values(FlingCase{100, -150, -850, true},  // 200 / 100 = 2: 300 further
                      FlingCase{67, -40, -520, true},    // 200 / 67 = 2
                      FlingCase{150, -150, -700, true},  // 200 / 150 = 1
                      FlingCase{200, -150, -700, true},  // 200 / 200 = 1
                      FlingCase{201, 150, -250, true},   // 0: a 0.3 s move onto itself
                      FlingCase{299, -150, -550, true},  // the last millisecond of a fling
                      FlingCase{300, -150, -550, false}, // no fling: stays, stops at once
                      FlingCase{100, -30, -430, false},  // 30 points are no fling
                      FlingCase{100, -31, -493, true}));

TEST_F(FreeScrollTest, AFlingPastTheEndOvershootsByFiftyAndComesBack) {
    layer->setPositionX(-1300);
    drag(Vec2(300, 100), Vec2(-200, 0), 100);  // to -1500, aiming at -1900
    EXPECT_EQ(layer->getPositionX(), -1500);
    // The empty step starts the move, so that the two steps of 0.05 s after it cover exactly the
    // first 0.1 s.
    frame(0);
    frame(0.05f);  // sine ease-in halfway
    // The first leg runs from -1500 to -1650, 50 past the end and not to the -1900 aimed at.
    // Halfway in time it has covered about 44 of its 150 points.
    EXPECT_NEAR(layer->getPositionX(), -1500 - 150 * (1 - std::cos(kQuarterPi)), 0.01);
    frame(0.05f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -1650);
    frame(0.15f);  // sine ease-out halfway back
    // The way back takes 0.3 s for 50 points, so after 0.15 s about 35 of them are done and the
    // layer is near -1614.6.
    EXPECT_NEAR(layer->getPositionX(), -1650 + 50 * std::sin(kQuarterPi), 0.01);
    // The turning point between the two legs is not a stop; the listener hears of the scroll once,
    // when it rests on the end.
    EXPECT_EQ(stops, 0);
    frame(0.15f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -1600);
    EXPECT_EQ(stops, 1);
}

TEST_F(FreeScrollTest, AnyFastFlingEndsAtTheEndAfterTheSameOvershoot) {
    layer->setPositionX(-800);
    drag(Vec2(300, 100), Vec2(-280, 0), 10);  // 200 / 10 = 20 times: far beyond the window
    // The drag leaves the layer at -1080 and the fling aims 5600 further, yet the time stays at
    // 0.1 s out plus 0.3 s back.
    EXPECT_EQ(framesUntilStill(layer), framesFor(0.4));
    EXPECT_FLOAT_EQ(layer->getPositionX(), -1600);
    // The same to the other end.
    layer->setPositionX(-400);
    drag(Vec2(100, 100), Vec2(250, 0), 10);
    // The highest position is tracked frame by frame, because the final one is 0 and would not
    // show the 50 points of overshoot.
    float furthest = 0;
    for (int i = 0; i < framesFor(0.4); ++i) {
        frame();
        furthest = std::max(furthest, layer->getPositionX());
    }
    EXPECT_FLOAT_EQ(furthest, 50);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    EXPECT_EQ(stops, 2);
}

TEST_F(FreeScrollTest, WithTheLimitAFlingStopsAtTheEndWithoutOvershoot) {
    layer->setLimitScroll(true, 0, 0);
    // Along x the rectangle spans the scroll range from -1600 to 0. Across it the span of -10000
    // to 10000 leaves room far beyond the strip.
    EXPECT_EQ(layer->getMoveAbleRect(), Rect(-1600, -10000, 1600, 20000));
    layer->setPositionX(-1300);
    drag(Vec2(300, 100), Vec2(-200, 0), 100);
    float lowest = 0;
    int frames = 0;
    // The cap on frames ends the loop when a move fails to finish, so the test fails below and
    // does not hang.
    while (layer->getActionByTag(YKScrollLayer::SCROLL_ACTION_TAG) && frames < 100) {
        frame();
        ++frames;
        lowest = std::min(lowest, layer->getPositionX());
    }
    // There is no way back without an overshoot, so the whole scroll takes 0.3 s where an
    // unlimited one past the end takes 0.4 s.
    EXPECT_EQ(frames, framesFor(0.3));
    EXPECT_FLOAT_EQ(lowest, -1600);
    EXPECT_FLOAT_EQ(layer->getPositionX(), -1600);
    layer->setLimitScroll(false, 0, 0);
    EXPECT_EQ(layer->getMoveAbleRect(), Rect(0, 0, 0, 0));
}

TEST_F(FreeScrollTest, ASlowReleaseBeyondAnEndSpringsBackInAFifthOfASecond) {
    // At 400 ms this is too slow for a fling. The damping goes by where the layer stood before the
    // move, which is the end itself, so all 100 points count.
    drag(Vec2(100, 100), Vec2(100, 0), 400);
    EXPECT_EQ(layer->getPositionX(), 100);
    frame(0);
    frame(0.1f);
    // Half of the 0.2 s has passed and the ease-out has covered about 71 of the 100 points, which
    // leaves the layer near 29.3.
    EXPECT_NEAR(layer->getPositionX(), 100 - 100 * std::sin(kQuarterPi), 0.01);
    // This stops just short of 0.2 s, so the stop must still be outstanding; the tiny step after
    // it completes the move.
    frame(0.0999f);
    EXPECT_EQ(stops, 0);
    frame(0.0001f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    EXPECT_EQ(stops, 1);
}

TEST_F(FreeScrollTest, BeyondAnEndTheLayerFollowsTheFingerLessTheFurtherOutItIs) {
    // One finger movement from a given position. The share that counts depends on how far out the
    // layer is before it: 50 beyond turns 10 points into 5, and 100 beyond turns 12 into 4.
    struct Step {
        float from;      // the layer's position when the finger moves
        float finger;    // the finger's movement
        float expected;  // the layer's position after it
    };
    const Step steps[] = {
        {50, 10, 55},                 // 50 beyond: half
        {100, 12, 104},               // 100 beyond: a third
        {-1650, -10, -1655},          // 50 beyond the other end
        {-1700, 30, -1690},           // moving back in is damped as well
        {-800, 40, -760},             // within the range the layer follows fully
    };
    for (const Step& s : steps) {
        layer->setPositionX(s.from);
        down(1, Vec2(200, 100));
        move(1, Vec2(200 + s.finger, 100));
        EXPECT_FLOAT_EQ(layer->getPositionX(), s.expected) << s.from << " by " << s.finger;
        // The touch is cancelled, any spring-back it started is halted and a second passes, so
        // that one row cannot move the layer or hold a touch during the next.
        eng::TouchInput::cancelled(1, Vec2(200 + s.finger, 100));
        layer->stopAllActions();
        advanceMs(1000);
    }
}

TEST_F(FreeScrollTest, WithTheLimitThereIsNoRubberBandAndTheDragIsBounded) {
    // The 100 widens the range at the near end: the layer may now go up to 100 where it would
    // otherwise end at 0.
    layer->setLimitScroll(true, 100, 0);
    layer->setPositionX(50);
    down(1, Vec2(200, 100));
    move(1, Vec2(210, 100));
    // The layer is past 0 but within the widened range, so the 10 points count in full where the
    // rubber band would have halved them.
    EXPECT_EQ(layer->getPositionX(), 60);
    move(1, Vec2(290, 100));
    // Another 80 points would give 140, which is cut to the bound of 100.
    EXPECT_EQ(layer->getPositionX(), 100);
    up(1, Vec2(290, 100));
}

TEST_F(FreeScrollTest, AReleaseWithinTheRangeStopsAtOnce) {
    layer->setPositionX(-400);
    drag(Vec2(300, 100), Vec2(-100, 0), 500);
    EXPECT_EQ(layer->getPositionX(), -500);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(layer->getActionByTag(YKScrollLayer::SCROLL_ACTION_TAG), nullptr);
}

TEST_F(FreeScrollTest, ATouchStopsTheRunningScroll) {
    layer->setPositionX(-400);
    drag(Vec2(300, 100), Vec2(-150, 0), 100);
    frame(0);
    frame(0.1f);
    const float there = layer->getPositionX();
    down(1, Vec2(200, 100));
    // The rest of the 0.3 s move would fit into this step, so an unchanged position shows that the
    // touch ended it.
    frame(0.2f);
    EXPECT_EQ(layer->getPositionX(), there);
    // A scroll broken off by a finger is not reported as a stop, since the finger may go on
    // dragging.
    EXPECT_EQ(stops, 0);
    up(1, Vec2(200, 100));
}

TEST_F(FreeScrollTest, APausedLayerTakesNoTouchUntilATenthOfASecondAfterResuming) {
    layer->setPositionX(-400);
    layer->pauseScroll();
    EXPECT_TRUE(layer->isScrollPaused());
    EXPECT_FALSE(layer->isEnabled());
    drag(Vec2(300, 100), Vec2(-100, 0), 500);
    EXPECT_EQ(layer->getPositionX(), -400);
    layer->resumeScroll();
    // Resuming starts a delay and does not take effect at once. After 0.09 s the layer is still
    // paused, and after 0.11 s it is not.
    EXPECT_TRUE(layer->isScrollPaused());
    frame(0);
    frame(0.09f);
    EXPECT_TRUE(layer->isScrollPaused());
    frame(0.02f);
    EXPECT_FALSE(layer->isScrollPaused());
    EXPECT_TRUE(layer->isEnabled());
    // Resuming gives back the one direction a horizontal layer scrolls in and must not switch on
    // the other.
    EXPECT_TRUE(layer->getHorizontalMove());
    EXPECT_FALSE(layer->getVerticalMove());
    drag(Vec2(300, 100), Vec2(-100, 0), 500);
    EXPECT_EQ(layer->getPositionX(), -500);
}

TEST_F(FreeScrollTest, ScrollingOffMakesTheLayerStill) {
    layer->setIsPageScrollAni(false);
    drag(Vec2(300, 100), Vec2(-100, 0), 500);
    EXPECT_EQ(layer->getPositionX(), 0);
    EXPECT_EQ(stops, 0);
}

TEST_F(FreeScrollTest, LazyLoadingFollowsWhereAFlingWillEnd) {
    YKHScrollLayer* lazy = hStrip(std::vector<float>(10, 200), 400, 0, true);
    lazy->setPositionX(-400);
    drag(Vec2(300, 100), Vec2(-150, 0), 100);  // comes to rest at -850: page 2.125
    // The pages around the end are loaded at once, before the move ends.
    auto visible = [&] {
        std::vector<int> out;
        for (int i = 0; i < 10; ++i)
            if (lazy->getItem(i)->getContentNode()->isVisible()) out.push_back(i);
        return out;
    };
    // At rest the view shows 850 to 1250, which is items 4 to 6. One page more on each side, 450
    // to 1650, brings in items 2 to 8. Reckoned from the release at 550 it would have been items 0
    // to 6.
    EXPECT_EQ(visible(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(lazy->getCurrentPage(), 1.375f);  // still at -550
}

// --- paged releases ------------------------------------------------------------------------

struct PagedCase {
    // One slow drag between three pages of 400. Negative points go towards the next page, and the
    // expected page gives the resting position, such as -400 for page 1.
    int startPage;
    float drag;
    int expectedPage;
};
std::ostream& operator<<(std::ostream& os, const PagedCase& c) {
    return os << c.drag << " points from page " << c.startPage;
}

class PagedReleaseTest : public ScrollTest, public ::testing::WithParamInterface<PagedCase> {};

TEST_P(PagedReleaseTest, AReleaseTurnsThePageOnlyPastAHundredPoints) {
    const PagedCase c = GetParam();
    YKHScrollLayer* h = hStrip({400, 400, 400}, 400);
    h->setPaged(true);
    h->showPage(c.startPage, false, false);
    drag(Vec2(200, 100), Vec2(c.drag, 0), 500);
    // The layer takes 0.3 s to settle even when the page does not turn, because it has to travel
    // back from where the drag left it.
    EXPECT_EQ(framesUntilStill(h), framesFor(0.3));
    EXPECT_EQ(h->getCurrentPage(), c.expectedPage);
    EXPECT_EQ(h->getPositionX(), -400.0f * c.expectedPage);

    // Vertically a drag upwards shows the next page.
    YKVScrollLayer* v = vStrip({400, 400, 400}, 400);
    v->setPaged(true);
    v->showPage(c.startPage, false, false);
    // The sign is turned round because the vertical strip moves up to show later pages: page 1
    // rests at +400, where the horizontal one rests at -400.
    drag(Vec2(100, 200), Vec2(0, -c.drag), 500);
    EXPECT_EQ(framesUntilStill(v), framesFor(0.3));
    EXPECT_EQ(v->getCurrentPage(), c.expectedPage);
    EXPECT_EQ(v->getPositionY(), 400.0f * c.expectedPage);
    v->removeFromParent();
}

// Exactly 100 points do not turn the page. Past that the first and last pages hold: -110 from page
// 2 and 150 from page 0 both come back.
INSTANTIATE_TEST_SUITE_P(Drags, PagedReleaseTest,
                         ::testing::Values(PagedCase{0, -90, 0}, PagedCase{0, -110, 1}, PagedCase{1, 110, 0},
                                           PagedCase{1, -100, 1}, PagedCase{2, -110, 2}, PagedCase{0, 150, 0}));

// --- item clicks and selection ---------------------------------------------------------------

TEST_F(ScrollTest, AnItemClickCountsOnlyInsideTheTouchRectangle) {
    YKHScrollLayer* layer = YKHScrollLayer::create();
    auto items = recordingItems({200, 200, 200}, true, &nodes);
    layer->initWithItems(items, Rect(0, 0, 300, 200), nullptr, false, 120, eng::Color3B(10, 20, 30), true, false,
                         false, 0, 0);
    scene->addChild(layer);
    std::vector<int> clicked;
    layer->setOnItemClick([&](eng::Node* n, YKTouchEvent*) { clicked.push_back(layer->getItemIndex(n)); });
    EXPECT_TRUE(nodes[1]->isClickAble());
    // The press opacity and colour given to the layer are handed on to its items, so they are read
    // back from an item here.
    EXPECT_EQ(nodes[1]->getEffectOpacity(), 120);
    EXPECT_EQ(nodes[1]->getEffectColor(), eng::Color3B(10, 20, 30));
    tap(1, Vec2(250, 100));  // item 1, inside the rectangle
    advanceMs(500);
    tap(1, Vec2(350, 100));  // item 1 too, but scrolled out of view
    EXPECT_EQ(clicked, (std::vector<int>{1}));
}

TEST_F(ScrollTest, ItemTouchRectanglesAreTheirStripsOfTheTouchRectangle) {
    YKHScrollLayer* layer = YKHScrollLayer::create();
    eng::Vector<YKScrollItem*> items;
    std::vector<YKLayer*> layers;
    for (int i = 0; i < 2; ++i) {
        YKLayer* item = YKLayer::create();
        item->setContentSize(Size(150, 150));
        item->setPositionY(20);
        layers.push_back(item);
        items.pushBack(YKScrollItem::create(item, 150, 150));
    }
    const Rect touch(0, 10, 300, 100);
    layer->initWithItems(items, Rect(0, 0, 300, 200), &touch, false, 255, eng::Color3B(255, 255, 255), true, true,
                         false, 0, 0);
    EXPECT_EQ(layer->getTouchRect(), touch);
    EXPECT_FALSE(layers[0]->getClickEffect());  // opacity 255 and white: no press effect
    // A layer's position is offset by half its width (its anchor); its strip starts at the slot.
    EXPECT_EQ(layers[1]->getPosition(), Vec2(150 + 75, 20));
    EXPECT_TRUE(layers[1]->isCustomizeTouchRectEnabled());
    // The rectangle is relative to the item's position of (225, 20): the strip starts at 150, so x
    // is 150 - 225 = -75, and the touch rectangle starts at 10, so y is 10 - 20 = -10.
    EXPECT_EQ(layers[1]->getCustomizeTouchRect(), Rect(-75, -10, 150, 100));
}

TEST_F(ScrollTest, TheSelectionMovesAndForgetsAStaleIndex) {
    YKHScrollLayer* layer = hStrip({100, 100, 100}, 400);
    // -1 stands for no selection and -2 for no earlier one, so the two states can be told apart
    // before anything is selected.
    EXPECT_EQ(layer->getSelectedItem(), -1);
    EXPECT_EQ(layer->getPreSelectedItem(), -2);
    layer->setSelectedItem(2);
    EXPECT_TRUE(nodes[2]->isSelected());
    layer->setSelectedItem(1);
    EXPECT_FALSE(nodes[2]->isSelected());
    EXPECT_TRUE(nodes[1]->isSelected());
    EXPECT_EQ(layer->getPreSelectedItem(), 2);
    // -1 clears the selection: the old item is told to drop its mark, and its index still becomes
    // the previous one.
    layer->setSelectedItem(-1);
    EXPECT_FALSE(nodes[1]->isSelected());
    EXPECT_EQ(layer->getSelectedItem(), -1);
    EXPECT_EQ(layer->getPreSelectedItem(), 1);

    // The selected index made stale by removals points past the end.
    layer->setSelectedItem(2);
    layer->removeItem(2, 0, true, nullptr);
    layer->removeItem(1, 0, true, nullptr);
    // One item is left while the stored index is still 2. The change must not reach for an item
    // there, yet it still reports 2 as the previous index.
    layer->setSelectedItem(0);
    EXPECT_EQ(layer->getPreSelectedItem(), 2);
    EXPECT_TRUE(nodes[0]->isSelected());
}

TEST_F(ScrollTest, ItemsGetThePressedPictureOfTheLayer) {
    std::string separator = "_";
    YKHScrollLayer* layer = YKHScrollLayer::create();
    layer->setSpriteItemSelectedSuffix(separator.c_str(), "on");
    separator = "changed";  // the layer keeps its own copy
    auto items = recordingItems({100, 100}, true, &nodes);
    layer->initWithItems(items, Rect(0, 0, 300, 200), nullptr, false, 255, eng::Color3B(255, 255, 255), true, false,
                         false, 0, 0);
    ASSERT_NE(nodes[0]->getSelectedSpriteSeparator(), nullptr);
    EXPECT_STREQ(nodes[0]->getSelectedSpriteSeparator(), "_");
    EXPECT_EQ(nodes[0]->getSelectedSpriteSuffix(), "on");
}

TEST_F(ScrollTest, TheLayerTakesTouchesInItsTouchRectangleInTheParentsSpace) {
    YKHScrollLayer* layer = hStrip(std::vector<float>(4, 200), 400);
    eng::Node* holder = eng::Node::create();
    holder->setPosition(Vec2(100, 50));
    scene->addChild(holder);
    // The layer changes parents here. Without this reference the removal could free it before the
    // new parent takes hold.
    layer->retain();
    layer->removeFromParent();
    holder->addChild(layer);
    layer->release();
    layer->setPositionX(-200);  // the rectangle stays where it is while the layer scrolls
    drag(Vec2(150, 100), Vec2(-30, 0), 500);
    EXPECT_EQ(layer->getPositionX(), -230);
    // With the layer at -230 a rectangle that scrolled along would cover x = 90, so the ignored
    // drag shows that it stays put.
    drag(Vec2(90, 100), Vec2(-30, 0), 500);  // left of the rectangle (100 in the world)
    EXPECT_EQ(layer->getPositionX(), -230);
}

} // namespace
} // namespace scrolltest
