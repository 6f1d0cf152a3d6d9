// The touch model of YKBase driven through injected touches on the virtual clock.
#include <gtest/gtest.h>

#include "support/NodesFixture.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scheduler.h"
#include "nodes/YKUtils.h"

namespace nodestest {
namespace {

// Presses, moves and lifts injected fingers over small layers in a scene and checks the callbacks,
// look and position that result. SetUp puts one layer at a known place, and a test then attaches a
// CallLog, whose callbacks append short names to a list, so the order of calls can be compared as
// a whole. Time moves only when a test asks for it, which makes the double-click window exact to
// the millisecond, and work deferred by the nodes shows up after the next frame(). The nodes also
// share one global moving touch id, which reads -1 when no touch holds it, so several tests check
// that it is given back.
class YKBaseTouchTest : public NodesFixture {
protected:
    void SetUp() override {
        NodesFixture::SetUp();
        // A 100 x 100 layer whose lower left corner is at (100, 100).
        node = addLayer(Vec2(100, 100), Size(100, 100));
        frame();  // the scene holds the only reference from here on
    }
    // Not an owning pointer. A test that takes the layer out of the scene and still needs it must
    // retain it first, or the removal destroys it; one that lets it die sets this to null.
    YKLayer* node = nullptr;
    // Callbacks set on a node after attach() replace the logging ones, so a replacement that
    // should still show up in the order has to push its own name.
    CallLog log;
};

// --- click and press feedback ------------------------------------------------------

TEST_F(YKBaseTouchTest, TapGivesTouchAbleClickAndTouchEndedWithPressFeedbackBetween) {
    // With no further arguments attach() makes the node clickable but not movable. The two flags
    // used elsewhere stand for click and drag, in that order.
    log.attach(node);
    down(1, Vec2(150, 150));
    EXPECT_EQ(node->getColor(), Color3B(166, 166, 166));
    EXPECT_EQ(node->getOpacity(), 200);
    up(1, Vec2(150, 150));
    // The click is reported on release, not on press, and before the closing "ended".
    EXPECT_EQ(log.calls, (Calls{"touchable", "click", "ended"}));
    EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(YKBaseTouchTest, DefaultClickMoveEffectPressesTo180AndNoEffectLeavesTheNodeAlone) {
    log.attach(node);
    node->defaultClickMoveEffect();
    down(1, Vec2(150, 150));
    EXPECT_EQ(node->getColor(), Color3B(166, 166, 166));
    EXPECT_EQ(node->getOpacity(), 180);
    up(1, Vec2(150, 150));

    node->setOpacity(90);  // feedback off always goes back to white and 255; without it nothing changes
    node->noClickMoveEffect();
    // 300 ms lies outside the default 250 ms double-click window. Without the pause the second tap
    // would be logged as "dblclick" and the count of two clicks below would fail.
    advanceMs(300);
    down(2, Vec2(150, 150));
    EXPECT_EQ(node->getOpacity(), 90);
    up(2, Vec2(150, 150));
    EXPECT_EQ(node->getOpacity(), 90);
    EXPECT_EQ(log.count("click"), 2u);
}

TEST_F(YKBaseTouchTest, PressFeedbackOffReturnsToWhiteAndFullOpacityWhateverTheNodeHad) {
    log.attach(node);
    node->setColor(Color3B(10, 20, 30));
    node->setOpacity(50);
    // The look from before the press is not saved: color (10, 20, 30) and opacity 50 are gone
    // after one tap. Code that wants its own tint has to set it again after the touch, or turn the
    // effect off.
    tap(1, Vec2(150, 150));
    EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(YKBaseTouchTest, SelectedKeepsTheFeedbackAfterTheFingerLifts) {
    log.attach(node);
    std::vector<bool> selections;
    node->setOnSelected([&](eng::Node*, bool s) { selections.push_back(s); });
    node->setIsSelected(true);
    // The selection callback runs inside setIsSelected, and the pressed look appears with it,
    // before any finger is down.
    EXPECT_EQ(selections, (std::vector<bool>{true}));
    EXPECT_EQ(node->getOpacity(), 200);
    tap(1, Vec2(150, 150));
    // While the node is selected, the release skips the return to white and 255 that an ordinary
    // tap ends with.
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_EQ(node->getColor(), Color3B(166, 166, 166));
}

TEST_F(YKBaseTouchTest, PressedPictureIsSwappedInAndOut) {
    auto* pic = RecordingNode::create(Size(50, 50));
    pic->setPosition(Vec2(400, 400));
    scene->addChild(pic);
    pic->setOnClick([](eng::Node*, YKTouchEvent*) {});
    pic->noClickMoveEffect();  // no tint, no opacity: the pressed picture alone still gives feedback
    // The last argument selects asynchronous loading. It is passed to both the add and the remove
    // call, which is why "async" appears in both records.
    pic->setSelectedSpriteSuffix("_", "on", true);
    tap(1, Vec2(410, 410));
    EXPECT_EQ(pic->calls, (Calls{"add:_:on:async", "remove:_:async"}));
    pic->calls.clear();
    {
        std::string temporary = "~";  // the node keeps its own copy of the separator
        pic->setSelectedSpriteSuffix(temporary.c_str(), "hd", false);
    }
    // The string that supplied "~" has been destroyed by now, so a stored pointer instead of a
    // copy would be read after its end, both when the picture is added and when it is removed.
    tap(2, Vec2(410, 410));
    EXPECT_EQ(pic->calls, (Calls{"add:~:hd", "remove:~"}));
    pic->calls.clear();
    advanceMs(300);
    // A whole file name goes through the same pair of calls as a suffix, with "|" as the separator
    // that marks it.
    pic->setSelectedFileName("btn_down.png");
    tap(3, Vec2(410, 410));
    EXPECT_EQ(pic->calls, (Calls{"add:|:btn_down.png", "remove:|"}));
    // Null arguments switch the picture off but leave the stored suffix alone, so the getter still
    // answers with the old name. The getter therefore can't be used to tell whether a pressed
    // picture is active.
    pic->setSelectedSpriteSuffix(nullptr, nullptr, false);  // no pressed picture any more
    EXPECT_EQ(pic->getSelectedSpriteSuffix(), "btn_down.png");
    pic->calls.clear();
    advanceMs(300);
    tap(4, Vec2(410, 410));
    EXPECT_TRUE(pic->calls.empty());
}

TEST_F(YKBaseTouchTest, TapOutsideOrOnADisabledOrHiddenNodeIsRefused) {
    log.attach(node);
    // One unit left of the left edge at x = 100. The three refused taps use different reasons, and
    // the single check after them shows that not even "touchable" was asked.
    tap(1, Vec2(99, 150));
    node->setEnabled(false, false);
    tap(2, Vec2(150, 150));
    node->setEnabled(true, false);
    node->setVisible(false);
    tap(3, Vec2(150, 150));
    EXPECT_TRUE(log.calls.empty());
    // Edges of the content rectangle count as inside.
    node->setVisible(true);
    // The far corner: 100 + 100 on both axes. The node is enabled and visible again, so this tap
    // shows that the earlier refusals left nothing behind.
    tap(4, Vec2(200, 200));
    EXPECT_EQ(log.count("click"), 1u);
}

TEST_F(YKBaseTouchTest, InvisibleTouchAbleTakesTouchesUnderAHiddenAncestor) {
    YKLayer* parent = addLayer(Vec2(0, 0), Size(10, 10));
    // The child lies well outside its parent's 10 x 10 area. Touches are tested against the
    // child's own rectangle, so the parent's size does not clip them.
    YKLayer* child = addLayer(Vec2(300, 300), Size(50, 50), parent);
    log.attach(child);
    parent->setVisible(false);
    tap(1, Vec2(320, 320));
    EXPECT_TRUE(log.calls.empty());
    // Only the ancestor is hidden; the child's own visible flag is still set. The flag lifts the
    // check on ancestors for this child.
    child->setInvisibleTouchAble(true);
    tap(2, Vec2(320, 320));
    EXPECT_EQ(log.count("click"), 1u);
}

TEST_F(YKBaseTouchTest, TouchAbleCallbackCanRefuse) {
    log.attach(node);
    // This replaces the logging callback, so an empty log means that neither a click nor an end
    // followed the refusal.
    node->setOnTouchAble([](eng::Node*, YKTouchEvent*) { return false; });
    tap(1, Vec2(150, 150));
    EXPECT_TRUE(log.calls.empty());
    // A refused touch must not hold the global id, or other nodes would be kept from taking
    // touches until something cleared it.
    EXPECT_EQ(YKBase::getGlobalMovingTouchId(), -1);
    EXPECT_EQ(node->getOpacity(), 255);
}

struct ToleranceCase {
    Vec2 offset;
    bool click;
};

// GoogleTest finds this by argument lookup and prints the offset in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const ToleranceCase& c, std::ostream* os) { *os << c.offset.x << "," << c.offset.y; }

class ClickToleranceTest : public YKBaseTouchTest, public ::testing::WithParamInterface<ToleranceCase> {};

// The limit applies to each axis by itself, not to the distance. An offset of (14.9, 14.9) is
// about 21.1 long and still a click, while (15, 0) is shorter and is not. Reaching 15 exactly
// already ends the click, in either direction.
TEST_P(ClickToleranceTest, FifteenWorldPointsInEitherAxisEndTheClick) {
    log.attach(node);
    const Vec2 start(150, 150);
    down(1, start);
    move(1, start + GetParam().offset);
    // A click-only node drops its feedback as soon as the touch is no click any more.
    EXPECT_EQ(node->getOpacity(), GetParam().click ? 200 : 255);
    up(1, start + GetParam().offset);
    EXPECT_EQ(log.count("click"), GetParam().click ? 1u : 0u);
    EXPECT_EQ(log.calls.back(), "ended");
    // Losing the click does not turn the touch into a drag: a node that can't be moved gets only
    // the closing "ended".
    EXPECT_EQ(log.count("moveended"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Offsets, ClickToleranceTest,
                         ::testing::Values(ToleranceCase{{14.9f, 14.9f}, true}, ToleranceCase{{-14.9f, -14.9f}, true},
                                           ToleranceCase{{15, 0}, false}, ToleranceCase{{0, 15}, false},
                                           ToleranceCase{{0, -15}, false}));

TEST_F(YKBaseTouchTest, TheClickCannotComeBackOnceLost) {
    log.attach(node);
    down(1, Vec2(150, 150));
    // 20 points is past the limit of 15. The next move brings the offset back to zero, so a check
    // of the current offset alone would wrongly find a click again at the release.
    move(1, Vec2(170, 150));
    move(1, Vec2(150, 150));
    up(1, Vec2(150, 150));
    EXPECT_EQ(log.count("click"), 0u);
}

TEST_F(YKBaseTouchTest, IsClickCanBeSetByACallback) {
    log.attach(node);
    node->setOnTouchAble([](eng::Node*, YKTouchEvent* e) {
        EXPECT_TRUE(e->isClick());
        // The touch never moves, so this call is the only thing that takes the click away. The
        // rest of the touch runs on and still closes with "ended".
        e->setIsClick(false);
        return true;
    });
    tap(1, Vec2(150, 150));
    EXPECT_EQ(log.count("click"), 0u);
    EXPECT_EQ(log.count("ended"), 1u);
}

// --- double click ---------------------------------------------------------------------

struct DoubleClickCase {
    // Virtual time between the two taps. The taps themselves take none, so this is also the time
    // from release to release.
    int gapMs;
    // Without a double-click callback the second tap has to arrive as an ordinary click instead of
    // being lost, whatever the gap.
    bool withDoubleClick;
    Calls expected;
};

void PrintTo(const DoubleClickCase& c, std::ostream* os) {
    *os << c.gapMs << "ms" << (c.withDoubleClick ? "" : " without double click");
}

class DoubleClickTest : public YKBaseTouchTest, public ::testing::WithParamInterface<DoubleClickCase> {};

// The window is 250 ms and includes its end: a gap of 250 gives "dblclick", 251 gives a second
// "click". The first tap reports its click at once; it is not held back to see whether another
// follows.
TEST_P(DoubleClickTest, SecondReleaseWithinTheWindowIsADoubleClick) {
    Calls got;
    node->setOnClick([&](eng::Node*, YKTouchEvent*) { got.push_back("click"); });
    if (GetParam().withDoubleClick)
        node->setOnDoubleClick([&](eng::Node*, YKTouchEvent*) { got.push_back("dblclick"); });
    tap(1, Vec2(150, 150));
    advanceMs(GetParam().gapMs);
    tap(2, Vec2(150, 150));
    EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Gaps, DoubleClickTest,
                         ::testing::Values(DoubleClickCase{250, true, {"click", "dblclick"}},
                                           DoubleClickCase{251, true, {"click", "click"}},
                                           DoubleClickCase{0, true, {"click", "dblclick"}},
                                           DoubleClickCase{100, false, {"click", "click"}}));

// Releases come at 0, 200 and 400 ms. The third is 400 ms after the first but 200 ms after the
// second, and the second counts although it was itself a double click. A run of quick taps thus
// gives one click and then double clicks only.
TEST_F(YKBaseTouchTest, EveryDeliveredTapRestartsTheWindow) {
    log.attach(node);
    for (int i = 0; i < 3; ++i) {
        tap(i + 1, Vec2(150, 150));
        advanceMs(200);
    }
    EXPECT_EQ(log.count("click"), 1u);
    EXPECT_EQ(log.count("dblclick"), 2u);
}

TEST_F(YKBaseTouchTest, DoubleClickSpeedIsTheWindow) {
    log.attach(node);
    node->setDoubleClickSpeed(400);
    EXPECT_EQ(node->getDoubleClickSpeed(), 400);
    tap(1, Vec2(150, 150));
    // Far beyond the default of 250 ms but exactly on the new limit, so this checks both that the
    // setting is used and that its end still belongs to the window.
    advanceMs(400);
    tap(2, Vec2(150, 150));
    EXPECT_EQ(log.count("dblclick"), 1u);
}

TEST_F(YKBaseTouchTest, ReleaseTimeCountsNotPressTime) {
    log.attach(node);
    tap(1, Vec2(150, 150));
    advanceMs(100);
    // The press falls inside the window of 250 ms, so measuring at the press would make this a
    // double click.
    down(2, Vec2(150, 150));
    advanceMs(151);  // pressed 100 ms after the first release, released 251 ms after it
    up(2, Vec2(150, 150));
    EXPECT_EQ(log.count("dblclick"), 0u);
    EXPECT_EQ(log.count("click"), 2u);
}

// --- dragging --------------------------------------------------------------------------

TEST_F(YKBaseTouchTest, DragFollowsTheFingerWithCallbacksInOrder) {
    // Movable but not clickable: no "click" can appear, and even the first move of 10 points,
    // which is below the click limit, is applied to the node.
    log.attach(node, false, true);
    std::vector<Vec2> positions;
    node->setOnMoving([&](eng::Node* n, YKTouchEvent*) {
        log.calls.push_back("moving");
        positions.push_back(n->getPosition());
    });
    down(1, Vec2(150, 150));
    move(1, Vec2(160, 150));
    move(1, Vec2(180, 170));
    up(1, Vec2(180, 170));
    EXPECT_EQ(log.calls, (Calls{"touchable", "willmove", "moving", "willmove", "moving", "moveended", "ended"}));
    // The callback sees the node after the step has been applied: the finger's 10 points to the
    // right turn (100, 100) into (110, 100), and the next (20, 20) gives (130, 120). The release
    // at the same spot adds no further step.
    EXPECT_EQ(positions, (std::vector<Vec2>{Vec2(110, 100), Vec2(130, 120)}));
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(YKBaseTouchTest, MovableNodeKeepsItsFeedbackUntilTheEnd) {
    log.attach(node, false, true);
    down(1, Vec2(150, 150));
    // 40 points ends the click, and a node that can only be clicked would lose its pressed look
    // here. A movable one is still being held, so the look stays.
    move(1, Vec2(190, 150));
    EXPECT_EQ(node->getOpacity(), 200);
    up(1, Vec2(190, 150));
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(YKBaseTouchTest, ClickableAndMovableNodeDragsInsideTheToleranceAndStillClicks) {
    log.attach(node, true, true);
    down(1, Vec2(150, 150));
    move(1, Vec2(155, 150));
    EXPECT_EQ(node->getPosition(), Vec2(105, 100));
    up(1, Vec2(155, 150));
    // 5 points is within the click limit, so the touch counts as a click although the node has
    // moved. "moveended" is tied to the click being lost and is absent here.
    EXPECT_EQ(log.calls, (Calls{"touchable", "willmove", "moving", "click", "ended"}));
}

struct AxisCase {
    // Becomes part of the test name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    bool horizontal, vertical, relative;
    // Limits for the node's position, not for its area. A rectangle of four zeros means no limit,
    // while zero width alone pins x.
    Rect rect;
    Vec2 start;   // node position
    Vec2 finger;  // finger offset from the touch start, in one move
    Vec2 expected;
};

class AxisTest : public YKBaseTouchTest, public ::testing::WithParamInterface<AxisCase> {};

// Each step first drops the locked axis and then clamps the result to the rectangle. The order
// matters when the node starts outside: with vertical movement locked, y = 100 and a range of 200
// to 300, the clamp still moves y to 200.
TEST_P(AxisTest, LocksActBeforeTheRectangle) {
    const AxisCase& c = GetParam();
    node->setPosition(c.start);
    log.attach(node, false, true);
    node->setHorizontalMove(c.horizontal);
    node->setVerticalMove(c.vertical);
    node->setRelativeMove(c.relative);
    node->setMoveAbleRect(c.rect);
    // 50 points in from the lower left corner, so the press hits the 100 x 100 node wherever the
    // case puts it.
    const Vec2 touch = c.start + Vec2(50, 50);
    down(1, touch);
    move(1, touch + c.finger);
    EXPECT_EQ(node->getPosition(), c.expected);
    up(1, touch + c.finger);
}

// In "slotUp" the finger asks for (160, 650), and the clamp gives (100, 300). "boundsIncluded"
// ends exactly on the far corner of its range, which is allowed. The absolute cases expect the
// same kind of result as the relative ones, since with one unvetoed step the two modes agree.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisTest,
    ::testing::Values(
        AxisCase{"free", true, true, true, Rect(0, 0, 0, 0), Vec2(100, 100), Vec2(37, -12), Vec2(137, 88)},
        AxisCase{"freeAbsolute", true, true, false, Rect(0, 0, 0, 0), Vec2(100, 100), Vec2(37, -12), Vec2(137, 88)},
        AxisCase{"horizontalOnly", true, false, true, Rect(0, 0, 0, 0), Vec2(100, 100), Vec2(30, 40), Vec2(130, 100)},
        AxisCase{"verticalOnlyAbsolute", false, true, false, Rect(0, 0, 0, 0), Vec2(100, 100), Vec2(30, 40),
                 Vec2(100, 140)},
        // x pinned to 100, y between 100 and 300
        AxisCase{"slotUp", true, true, true, Rect(100, 100, 0, 200), Vec2(100, 150), Vec2(60, 500), Vec2(100, 300)},
        AxisCase{"slotDown", true, true, true, Rect(100, 100, 0, 200), Vec2(100, 150), Vec2(-60, -500),
                 Vec2(100, 100)},
        AxisCase{"slotInside", true, true, true, Rect(100, 100, 0, 200), Vec2(100, 150), Vec2(20, 30),
                 Vec2(100, 180)},
        // vertical locked, y outside the range: the first step moves y onto the nearer edge
        AxisCase{"lockedYOutsideRange", true, false, true, Rect(0, 200, 500, 100), Vec2(100, 100), Vec2(10, 0),
                 Vec2(110, 200)},
        AxisCase{"boundsIncluded", true, true, true, Rect(0, 0, 150, 150), Vec2(100, 100), Vec2(50, 50),
                 Vec2(150, 150)}),
    [](const ::testing::TestParamInfo<AxisCase>& p) { return std::string(p.param.name); });

TEST_F(YKBaseTouchTest, NoAxisAllowedReportsTheTouchAndDoesNotMove) {
    log.attach(node, false, true);
    node->setHorizontalMove(false);
    node->setVerticalMove(false);
    std::vector<Vec2> reported;
    node->setOnMoving([&](eng::Node*, YKTouchEvent* e) {
        // This callback replaces the logging one, so it adds the name itself.
        log.calls.push_back("moving");
        reported.push_back(e->position);
    });
    down(1, Vec2(150, 150));
    move(1, Vec2(170, 160));
    up(1, Vec2(170, 160));
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    // With both axes locked there is no new node position to offer, so the event carries the
    // location of the finger instead, and no will-move-to question is asked.
    EXPECT_EQ(reported, (std::vector<Vec2>{Vec2(170, 160)}));
    EXPECT_EQ(log.count("willmove"), 0u);
}

TEST_F(YKBaseTouchTest, WillMoveToCanVetoOrCorrectEachStep) {
    log.attach(node, false, true);
    int step = 0;
    node->setOnWillMoveTo([&](eng::Node*, YKTouchEvent* e) {
        log.calls.push_back("willmove");
        ++step;
        if (step == 1) return false;          // veto: stays in place, no moving
        // The step is read back from the event after the callback returns, so writing to position
        // changes where the node goes.
        if (step == 2) e->position.x = 42;    // correction
        return true;
    });
    down(1, Vec2(150, 150));
    move(1, Vec2(160, 160));
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    move(1, Vec2(170, 170));
    // In relative mode a vetoed step is lost for good. The second step adds its own (10, 10) to
    // the unchanged (100, 100), giving (110, 110), and the correction then replaces x with 42.
    EXPECT_EQ(node->getPosition(), Vec2(42, 110));
    up(1, Vec2(170, 170));
    EXPECT_EQ(log.calls, (Calls{"touchable", "willmove", "willmove", "moving", "moveended", "ended"}));
}

TEST_F(YKBaseTouchTest, AbsoluteModePlacesTheNodeAtStartPlusOffset) {
    log.attach(node, false, true);
    node->setRelativeMove(false);
    int step = 0;
    // Refuses the first step and allows the later ones, the case in which absolute and relative
    // mode differ: relative movement would end at x = 110.
    node->setOnWillMoveTo([&](eng::Node*, YKTouchEvent*) { return ++step != 1; });
    down(1, Vec2(150, 150));
    move(1, Vec2(160, 150));  // vetoed
    move(1, Vec2(170, 150));
    // Absolute: the start position plus the whole offset, the vetoed step included.
    EXPECT_EQ(node->getPosition(), Vec2(120, 100));
    up(1, Vec2(170, 150));
}

TEST_F(YKBaseTouchTest, EventRecordCarriesOffsetsDeltaMaximumAndElapsedTime) {
    YKTouchEvent seen;
    // Copies the record, so its values can be checked after the callback has returned. No log is
    // attached: this callback alone is enough for the node to take the touch and be dragged.
    node->setOnMoving([&](eng::Node*, YKTouchEvent* e) { seen = *e; });
    down(1, Vec2(150, 150));
    advanceMs(120);
    move(1, Vec2(130, 190));
    move(1, Vec2(160, 170));
    EXPECT_EQ(seen.offsetInWorld, Vec2(10, 20));
    // The largest distance per axis over the whole touch, without sign. Both values come from the
    // first move, (-20, 40); the second one ends closer to the start and does not lower them.
    EXPECT_EQ(seen.maxOffset, Vec2(20, 40));
    // Measured from the previous move, not from the start: (160, 170) minus (130, 190).
    EXPECT_EQ(seen.delta, Vec2(30, -20));
    // The clock was advanced only between the press and the first move, so the time counts from
    // the press.
    EXPECT_EQ(seen.elapsed, 120);
    EXPECT_EQ(seen.sender, static_cast<YKBase*>(node));
    // A drag step hands moving the same record as will-move-to: the node's new position.
    EXPECT_EQ(seen.position, Vec2(110, 120));
    EXPECT_EQ(seen.offsetInParent, Vec2(10, 20));
    up(1, Vec2(160, 170));
}

TEST_F(YKBaseTouchTest, DragOffsetRestartsWhenTheDirectionTurns) {
    std::vector<Vec2> drags;
    node->setOnMoving([&](eng::Node*, YKTouchEvent* e) { drags.push_back(e->dragOffset); });
    down(1, Vec2(150, 150));
    move(1, Vec2(180, 150));  // right (first move: no restart)
    move(1, Vec2(210, 150));  // right
    move(1, Vec2(180, 150));  // left: origin becomes (210, 150) for the next events
    move(1, Vec2(150, 150));
    up(1, Vec2(150, 150));
    // Stops the test here on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(drags.size(), 4u);
    EXPECT_EQ(drags[1], Vec2(60, 0));
    EXPECT_EQ(drags[2], Vec2(30, 0));    // built before the turn was seen
    // The finger is back at its start, x = 150, but the offset is measured from the turning point
    // at 210: 150 - 210 = -60. Without the restart it would be 0.
    EXPECT_EQ(drags[3], Vec2(-60, 0));
}

TEST_F(YKBaseTouchTest, DisabledDuringADragStillMovesAndEndsButNeverClicks) {
    log.attach(node, true, true);
    down(1, Vec2(150, 150));
    // Being enabled is checked when a touch begins and again before a click is delivered, but not
    // for the steps of a drag in progress. The 2 points of movement are therefore still applied.
    node->setEnabled(false, false);
    move(1, Vec2(152, 150));
    up(1, Vec2(152, 150));
    EXPECT_EQ(node->getPosition(), Vec2(102, 100));
    EXPECT_EQ(log.count("click"), 0u);
    // Still a click candidate: no move-ended either, only touch-ended.
    EXPECT_EQ(log.calls.back(), "ended");
    down(2, Vec2(152, 150));
    move(2, Vec2(190, 150));
    up(2, Vec2(190, 150));
    EXPECT_EQ(log.count("touchable"), 1u);  // refused while disabled
}

TEST_F(YKBaseTouchTest, StoppingToBeMovableDuringATouchStillEndsIt) {
    log.attach(node, false, true);
    down(1, Vec2(150, 150));
    // Once this is off, the move of 40 points is ignored. The touch is also no click, so "ended"
    // is the only callback left to deliver, without "moveended".
    node->setMoveAble(false);
    move(1, Vec2(190, 150));
    up(1, Vec2(190, 150));
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    EXPECT_EQ(log.calls, (Calls{"touchable", "ended"}));
    // The press look switched on at the start is taken off again.
    EXPECT_EQ(node->getOpacity(), 255);
}

// --- swallowing, one node per touch, priorities ----------------------------------------

TEST_F(YKBaseTouchTest, FrontNodeSwallowsTheTouchUnlessToldNotTo) {
    // The last argument is the drawing order; 5 puts this layer over the fixture's node, which
    // covers the same area.
    YKLayer* front = addLayer(Vec2(100, 100), Size(100, 100), nullptr, 5);
    CallLog frontLog;
    frontLog.attach(front);
    log.attach(node);
    tap(1, Vec2(150, 150));
    EXPECT_EQ(frontLog.count("click"), 1u);
    EXPECT_EQ(log.count("click"), 0u);

    // The flag belongs to the node in front, the one asked first. Its own handling is unchanged:
    // it still gets its click and the touch merely goes on to the node behind.
    front->setTouchSwallowsTouches(false);
    EXPECT_FALSE(front->isTouchSwallowsTouches());
    advanceMs(300);
    tap(2, Vec2(150, 150));
    EXPECT_EQ(frontLog.count("click"), 2u);
    EXPECT_EQ(log.count("click"), 1u);  // both nodes share the one touch
}

TEST_F(YKBaseTouchTest, TouchOneNodeOnceRefusesASecondFingerElsewhere) {
    YKLayer* other = addLayer(Vec2(400, 100), Size(100, 100));
    CallLog otherLog;
    otherLog.attach(other);
    log.attach(node);
    // This finger stays down during both taps that follow, so its node holds the global touch id
    // all the while.
    down(1, Vec2(150, 150));
    tap(2, Vec2(450, 150));
    EXPECT_TRUE(otherLog.calls.empty());
    // The setting is read from the node that is asked to take a new touch, not from the one
    // holding the current touch. The node under finger 1 keeps its default.
    other->setTouchOneNodeOnce(false);
    tap(3, Vec2(450, 150));
    EXPECT_EQ(otherLog.count("click"), 1u);
    up(1, Vec2(150, 150));
    EXPECT_EQ(log.count("click"), 1u);
    EXPECT_EQ(YKBase::getGlobalMovingTouchId(), -1);
}

TEST_F(YKBaseTouchTest, OneTouchAtATimePerNode) {
    log.attach(node);
    // Takes the global id out of play, so that the second finger can be refused only because this
    // node already has a touch in progress.
    node->setTouchOneNodeOnce(false);
    down(1, Vec2(150, 150));
    down(2, Vec2(160, 160));
    up(2, Vec2(160, 160));
    up(1, Vec2(150, 150));
    EXPECT_EQ(log.calls, (Calls{"touchable", "click", "ended"}));
}

TEST_F(YKBaseTouchTest, FixedPriorityOnlyBeforeRegistration) {
    // `late` is drawn in front of `node`; both swallow.
    CallLog lateLog;
    YKLayer* late = YKLayer::create();
    late->setContentSize(Size(100, 100));
    late->setPosition(Vec2(100, 100));
    // Has to come before the node enters the scene. Afterwards the node would be registered in
    // scene-graph order and the call would have no effect, as the second half of the test shows.
    late->setTouchPriority(5);  // not registered yet: becomes a fixed priority after the scene graph
    lateLog.attach(late);
    scene->addChild(late, 10);
    log.attach(node);
    tap(1, Vec2(150, 150));
    // The node drawn behind wins: scene-graph listeners are asked before a positive fixed
    // priority, and it swallows the touch.
    EXPECT_EQ(log.count("click"), 1u);
    EXPECT_EQ(lateLog.count("click"), 0u);

    // A registered scene-graph node keeps its priority.
    YKLayer* front = addLayer(Vec2(100, 100), Size(100, 100), nullptr, 20);
    CallLog frontLog;
    frontLog.attach(front);
    front->setTouchPriority(5);
    EXPECT_EQ(front->getTouchPriority(), 0);
    advanceMs(300);
    tap(2, Vec2(150, 150));
    // Had the call taken effect, this layer would now come after the node behind it and the click
    // would have gone there.
    EXPECT_EQ(frontLog.count("click"), 1u);
    EXPECT_EQ(log.count("click"), 1u);
}

TEST_F(YKBaseTouchTest, AFixedPriorityCanBeChangedToZeroWhileRegistered) {
    // Two fixed-priority nodes over each other: the lower number is asked first.
    CallLog otherLog;
    YKLayer* other = YKLayer::create();
    other->setContentSize(Size(100, 100));
    other->setPosition(Vec2(100, 100));
    other->setTouchPriority(3);
    otherLog.attach(other);
    scene->addChild(other);
    // The scene holds the only reference, so without this the removal on the next line would
    // destroy the node. The removal itself is needed to drop its scene-graph registration, so that
    // the priority set next is accepted.
    node->retain();
    node->removeFromParentAndCleanup(false);
    node->setTouchPriority(5);
    scene->addChild(node);
    node->release();
    log.attach(node);
    // 3 is asked before 5, whatever the drawing order.
    tap(1, Vec2(150, 150));
    EXPECT_EQ(otherLog.count("click"), 1u);
    EXPECT_EQ(log.count("click"), 0u);

    // 0 is a priority like any other for listeners that are already fixed.
    node->setTouchPriority(0);
    EXPECT_EQ(node->getTouchPriority(), 0);
    advanceMs(300);
    tap(2, Vec2(150, 150));
    EXPECT_EQ(log.count("click"), 1u);
    EXPECT_EQ(otherLog.count("click"), 1u);
}

TEST_F(YKBaseTouchTest, PressLookOfALostTouchIsNotSwitchedOffByALaterTouch) {
    log.attach(node);
    node->retain();
    down(1, Vec2(150, 150));
    node->removeFromParentAndCleanup(false);  // the touch is forgotten, its press look stays
    up(1, Vec2(150, 150));
    scene->addChild(node);
    node->release();
    // Without press feedback a tap leaves the node's look alone.
    node->setClickEffect(false);
    node->setOpacity(100);
    advanceMs(300);
    tap(2, Vec2(150, 150));
    EXPECT_EQ(log.count("click"), 1u);
    EXPECT_EQ(node->getOpacity(), 100);
}

TEST_F(YKBaseTouchTest, ANodeWithoutAParentKeepsItsLastParentLocation) {
    // Taking touches through a fixed priority, outside any scene.
    YKLayer* loose = YKLayer::create();
    // No parent ever holds this node, so the test keeps its own reference until the release at the
    // end.
    loose->retain();
    loose->setContentSize(Size(100, 100));
    loose->setPosition(Vec2(600, 100));
    // A negative fixed priority is asked before the scene graph.
    loose->setTouchPriority(-1);
    std::vector<Vec2> reported;
    loose->setOnMoving([&](eng::Node*, YKTouchEvent* e) { reported.push_back(e->position); });
    // With both axes locked, the moving callback reports the touch location in the parent's space,
    // which is the value under test.
    loose->setHorizontalMove(false);
    loose->setVerticalMove(false);
    // Automatic registration happens on entering a scene, which this node never does, so the
    // listener is added by hand and removed by hand below.
    loose->addTouchEventListener(true, false);
    down(1, Vec2(650, 150));
    move(1, Vec2(670, 160));
    move(1, Vec2(690, 170));
    up(1, Vec2(690, 170));
    // Without a parent space the record falls back to the location of the touch start.
    EXPECT_EQ(reported, (std::vector<Vec2>{Vec2(650, 150), Vec2(650, 150)}));
    loose->setHorizontalMove(true);
    loose->setVerticalMove(true);
    down(2, Vec2(650, 150));
    move(2, Vec2(680, 170));
    up(2, Vec2(680, 170));
    // The parent location stays the same for the whole touch, so the steps come out as zero and
    // the node stays put even with both axes free.
    EXPECT_EQ(loose->getPosition(), Vec2(600, 100));
    loose->removeTouchEventListener();
    loose->release();
}

TEST_F(YKBaseTouchTest, ListenersFollowTheSceneAndTheCapabilities) {
    YKLayer* loose = YKLayer::create();
    loose->setContentSize(Size(100, 100));
    loose->setPosition(Vec2(500, 500));
    log.attach(loose);  // not running: nothing registered yet
    scene->addChild(loose);
    tap(1, Vec2(550, 550));
    EXPECT_EQ(log.count("click"), 1u);
    loose->retain();
    // Leaving the scene takes the listener away, so the tap that follows finds nobody. Adding the
    // node again registers it without another attach().
    loose->removeFromParentAndCleanup(false);
    tap(2, Vec2(550, 550));
    EXPECT_EQ(log.count("click"), 1u);
    scene->addChild(loose);
    loose->release();
    advanceMs(300);
    tap(3, Vec2(550, 550));
    EXPECT_EQ(log.count("click"), 2u);

    // Auto registration off: leaving and entering changes nothing.
    loose->setAutoRegisterTouchEventListener(false, false);
    EXPECT_FALSE(loose->isAutoRegisterTouchEventListener());
    loose->retain();
    loose->removeFromParentAndCleanup(false);
    scene->addChild(loose);
    loose->release();
    advanceMs(300);
    tap(4, Vec2(550, 550));
    EXPECT_EQ(log.count("click"), 3u);
    loose->removeTouchEventListener();
    advanceMs(300);
    tap(5, Vec2(550, 550));
    EXPECT_EQ(log.count("click"), 3u);
}

TEST_F(YKBaseTouchTest, RecursiveAutoRegistrationSkipsPlainSubtrees) {
    eng::Node* plain = eng::Node::create();
    node->addChild(plain);
    YKLayer* underPlain = YKLayer::create();
    plain->addChild(underPlain);
    YKLayer* direct = YKLayer::create();
    node->addChild(direct);
    // The second argument passes the setting on to children, but only through nodes that have it
    // themselves. A plain node in between ends the walk, and what lies beneath keeps its own
    // value.
    node->setAutoRegisterTouchEventListener(false, true);
    EXPECT_FALSE(direct->isAutoRegisterTouchEventListener());
    EXPECT_TRUE(underPlain->isAutoRegisterTouchEventListener());
}

// --- hit rectangles ----------------------------------------------------------------------

struct HitCase {
    const char* name;
    // Chooses whether the rectangle is given in the node's space or in world space. Both variants
    // describe the same area, so the cases can use the same kind of touch points.
    bool inNode;
    bool hollow;
    Vec2 touch;
    bool hit;
};

class HitRectTest : public YKBaseTouchTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitRectTest, CustomRectangleWithOptionalHole) {
    const HitCase& c = GetParam();
    log.attach(node);
    // Node space: (0,0)-(50,50) of the node at (100,100); world: the same area.
    node->setCustomizeTouchRect(c.inNode ? Rect(0, 0, 50, 50) : Rect(100, 100, 50, 50), c.inNode);
    // The hole has no space flag of its own: it is read in the same space as the custom rectangle.
    if (c.hollow) node->setCustomizeHollowTouchRect(c.inNode ? Rect(10, 10, 20, 20) : Rect(110, 110, 20, 20));
    tap(1, c.touch);
    EXPECT_EQ(log.count("click"), c.hit ? 1u : 0u);
}

// The edge belongs to whichever shape it bounds: (150, 150) on the outer edge of the rectangle is
// a hit, while (110, 110) on the edge of the hole is a miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, HitRectTest,
    ::testing::Values(HitCase{"nodeInside", true, false, Vec2(140, 140), true},
                      HitCase{"nodeOutside", true, false, Vec2(160, 160), false},
                      HitCase{"worldInside", false, false, Vec2(150, 150), true},
                      HitCase{"worldOutside", false, false, Vec2(151, 120), false},
                      HitCase{"inHole", true, true, Vec2(120, 120), false},
                      HitCase{"holeEdge", true, true, Vec2(110, 110), false},
                      HitCase{"beyondHole", true, true, Vec2(145, 145), true},
                      HitCase{"worldHole", false, true, Vec2(120, 120), false}),
    [](const ::testing::TestParamInfo<HitCase>& p) { return std::string(p.param.name); });

TEST_F(YKBaseTouchTest, CancelledCustomRectFallsBackToTheContentAndTheHoleNeedsIt) {
    log.attach(node);
    node->setCustomizeTouchRect(Rect(0, 0, 10, 10), true);
    node->setCustomizeHollowTouchRect(Rect(0, 0, 100, 100));
    node->cancelCustomizeTouchRect();
    tap(1, Vec2(150, 150));  // inside the stored hole, but the hole only cuts a custom rectangle
    EXPECT_EQ(log.count("click"), 1u);
    // Cancelling switches the rectangle off but does not erase it.
    EXPECT_EQ(node->getCustomizeTouchRect(), Rect(0, 0, 10, 10));
}

// --- cancellation and ending from code ---------------------------------------------------

TEST_F(YKBaseTouchTest, EngineCancelLogsThenRunsTheEndedHandling) {
    // Has to exist before the touch is cancelled, since it can only hold what is logged during its
    // lifetime.
    eng::LogCapture capture;
    log.attach(node);
    down(1, Vec2(150, 150));
    eng::TouchInput::cancelled(1, Vec2(150, 150));
    // A cancelled touch that is still a click delivers that click. A handler that must tell the
    // two apart has to note the "cancelled" call that comes first.
    EXPECT_EQ(log.calls, (Calls{"touchable", "cancelled", "click", "ended"}));
    EXPECT_TRUE(capture.contains("touchCancelled: touch cancelled"));
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(YKBaseTouchTest, EndThisTouchInsideWillMoveToDropsTheDragOnTheNextFrame) {
    log.attach(node, false, true);
    node->setOnWillMoveTo([&](eng::Node*, YKTouchEvent* e) {
        log.calls.push_back("willmove");
        // The event's position is the one proposed for the node. The first move proposes x = 110
        // and passes; the second proposes 140 and ends the touch, although the callback goes on to
        // return true.
        if (e->position.x > 120) node->endThisTouch(e->touch);
        return true;
    });
    down(1, Vec2(150, 150));
    move(1, Vec2(160, 150));
    move(1, Vec2(190, 150));  // ends the touch: this step is not applied
    EXPECT_EQ(node->getPosition(), Vec2(110, 100));
    // The flag is set at once, while the closing callbacks wait for the next frame. In between,
    // the touch accepts no further steps.
    EXPECT_TRUE(node->isEndedByCode());
    EXPECT_EQ(log.count("moveended"), 0u);
    frame();
    EXPECT_EQ(log.count("moveended"), 1u);
    EXPECT_EQ(log.count("ended"), 1u);
    EXPECT_EQ(node->getOpacity(), 255);
    // Later engine events of that finger are ignored.
    move(1, Vec2(250, 150));
    up(1, Vec2(250, 150));
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(110, 100));
    EXPECT_EQ(log.count("ended"), 1u);
    EXPECT_EQ(log.calls.back(), "ended");
    // The next touch starts afresh.
    down(2, Vec2(150, 150));
    EXPECT_FALSE(node->isEndedByCode());
    up(2, Vec2(150, 150));
    EXPECT_EQ(log.count("ended"), 2u);
}

TEST_F(YKBaseTouchTest, EndThisTouchOnATapDeliversTheClickNextFrame) {
    log.attach(node);
    down(1, Vec2(150, 150));
    node->endThisTouch(eng::TouchInput::getAllTouches().front());
    // One one-shot call waits under "EndTouchId<n>", with the YKBase object as target.
    void* target = static_cast<YKBase*>(node);
    std::vector<std::string> keys;
    // The number in the key is not known here, so a range is tried. Exactly one match also shows
    // that the end was not scheduled twice.
    for (int n = 1; n < 1000; ++n) {
        std::string key = "EndTouchId" + std::to_string(n);
        if (director->getScheduler()->isScheduled(key, target)) keys.push_back(key);
    }
    EXPECT_EQ(keys.size(), 1u);
    // The real release arrives before the deferred one and is ignored, so the click is delivered
    // once, by the frame below.
    up(1, Vec2(150, 150));
    EXPECT_EQ(log.count("click"), 0u);
    frame();
    EXPECT_EQ(log.calls, (Calls{"touchable", "click", "ended"}));
}

TEST_F(YKBaseTouchTest, EndThisTouchInTouchAbleRefusesButClaims) {
    log.attach(node);
    node->setOnTouchAble([&](eng::Node*, YKTouchEvent* e) {
        node->endThisTouch(e->touch);
        return true;
    });
    down(1, Vec2(150, 150));
    // The callback returned true, but having ended the touch counts for more: the node is left
    // without a touch and the global id is free.
    EXPECT_EQ(YKBase::getGlobalMovingTouchId(), -1);
    up(1, Vec2(150, 150));
    frame();
    EXPECT_TRUE(log.calls.empty());  // the deferred end finds no touch in progress
}

TEST_F(YKBaseTouchTest, FreeStartedEventEndsTheDragOnTheNextFrame) {
    log.attach(node, false, true);
    YKLayer* idle = addLayer(Vec2(500, 500), Size(50, 50));
    CallLog idleLog;
    idleLog.attach(idle);
    down(1, Vec2(150, 150));
    move(1, Vec2(170, 150));
    // A node with a touch in progress reacts by scheduling its own end, as endThisTouch does;
    // nothing is delivered inside the dispatch. The idle layer hears the event too but has no
    // touch to end.
    director->getEventDispatcher()->dispatchCustomEvent("_qmGetFreeStartedYKBase");
    EXPECT_EQ(log.count("ended"), 0u);
    frame();
    EXPECT_EQ(log.calls.back(), "ended");
    EXPECT_EQ(log.count("moveended"), 1u);
    EXPECT_TRUE(idleLog.calls.empty());
    move(1, Vec2(300, 150));
    // 100 plus the 20 points moved before the event. The later move of the same finger is not
    // applied.
    EXPECT_EQ(node->getPosition(), Vec2(120, 100));
    up(1, Vec2(300, 150));
}

TEST_F(YKBaseTouchTest, FreeStartedEventWithoutFingersDoesNothing) {
    log.attach(node);
    down(1, Vec2(150, 150));
    eng::TouchInput::reset();  // the view reports no touches any more
    director->getEventDispatcher()->dispatchCustomEvent(YKBase::FREE_STARTED_EVENT);
    frame();
    // Ending needs a finger reported by the view. With none there, the node schedules nothing and
    // keeps its state, so the touch still counts as started.
    EXPECT_FALSE(node->isEndedByCode());
    EXPECT_TRUE(node->isTouchStarted());
}

TEST_F(YKBaseTouchTest, CancelThisTouchForgetsTheTouchSilently) {
    log.attach(node);
    down(1, Vec2(150, 150));
    // Unlike endThisTouch, this works at once and calls nobody: the look is restored, the global
    // id is freed, and neither the real release nor the next frame delivers anything more.
    node->cancelThisTouch(nullptr);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(YKBase::getGlobalMovingTouchId(), -1);
    up(1, Vec2(150, 150));
    frame();
    EXPECT_EQ(log.calls, (Calls{"touchable"}));
}

TEST_F(YKBaseTouchTest, DeferredEndNeverReachesANodeRemovedBeforeTheNextPass) {
    log.attach(node, false, true);
    down(1, Vec2(150, 150));
    move(1, Vec2(170, 150));
    node->endThisTouch(eng::TouchInput::getAllTouches().front());
    node->removeFromParent();  // the scene held the last reference
    // The layer is gone after the removal, so the pointer must not be used again. The log belongs
    // to the fixture and can still be read.
    node = nullptr;
    frame();
    EXPECT_EQ(log.count("moveended"), 0u);
    EXPECT_EQ(log.count("ended"), 0u);
}

TEST_F(YKBaseTouchTest, DeferredEndNeverReachesADestroyedNodeEvenWithoutAutoRegistration) {
    auto* manual = RecordingNode::create(Size(50, 50));
    manual->setPosition(Vec2(600, 100));
    // Set before the node enters the scene, so that neither entering nor leaving touches its
    // listeners and the one added by hand below is the only one.
    manual->setAutoRegisterTouchEventListener(false, false);
    scene->addChild(manual);
    // As in SetUp, this leaves the scene with the only reference, so that the later removal really
    // destroys the node.
    frame();
    log.attach(manual, false, true);
    manual->addTouchEventListener(true, false);
    down(1, Vec2(610, 110));
    move(1, Vec2(640, 110));
    manual->endThisTouch(eng::TouchInput::getAllTouches().front());
    // Its owner forgets to remove the listeners before it goes: the object cleans up.
    manual->removeFromParent();
    frame();
    // The release, the custom event and another frame each try a path by which a leftover listener
    // or scheduled call could still reach the destroyed object.
    up(1, Vec2(640, 110));
    director->getEventDispatcher()->dispatchCustomEvent(YKBase::FREE_STARTED_EVENT);
    frame();
    EXPECT_EQ(log.count("ended"), 0u);
}

TEST_F(YKBaseTouchTest, LeavingTheSceneDuringATouchForgetsIt) {
    log.attach(node);
    node->retain();
    down(1, Vec2(150, 150));
    node->removeFromParentAndCleanup(false);
    // Leaving the scene drops the touch on the spot and without an "ended" callback, so code that
    // waits for that call to tidy up will not get it in this case.
    EXPECT_FALSE(node->isTouchStarted());
    EXPECT_EQ(YKBase::getGlobalMovingTouchId(), -1);
    up(1, Vec2(150, 150));
    EXPECT_EQ(log.calls, (Calls{"touchable"}));
    node->release();
}

// --- swipes ---------------------------------------------------------------------------------

TEST(YKTouchEventSwipe, TestsReadOffsetAndLargestCrossOffset) {
    YKTouchEvent e;
    e.offsetInWorld = Vec2(-60, 5);
    e.maxOffset = Vec2(60, 8);
    // Negative x is left. The ratio of the two offsets is 60 / 5 = 12, well above 20 / 50 = 0.4,
    // and the largest cross offset of 8 is below the limit of 50.
    EXPECT_TRUE(e.isDragOutLeft(20, 50, 10));
    EXPECT_FALSE(e.isDragOutRight(20, 50, 10));
    EXPECT_TRUE(e.isDragOutLeftRight(20, 50, 10));
    EXPECT_TRUE(e.isDragOut(20, 50, 10));
    e.maxOffset.y = 50;  // the cross limit is strict
    EXPECT_FALSE(e.isDragOutLeft(20, 50, 10));
    // A fresh record, so that the largest cross offset of 50 set above doesn't refuse the vertical
    // cases as well.
    e = YKTouchEvent();
    e.offsetInWorld = Vec2(0, -30);  // a zero cross offset gives an infinite ratio, which passes
    // Negative y is down, and an offset of exactly 30 passes with a first argument of 30.
    EXPECT_TRUE(e.isDragOutDown(30, 50, 10));
    EXPECT_TRUE(e.isDragOutUpDown(30, 50, 10));
    EXPECT_FALSE(e.isDragOutUp(30, 50, 10));
    e.offsetInWorld = Vec2(20, -30);  // ratio 1.5 > 30 / 50
    EXPECT_TRUE(e.isDragOutDown(30, 50, 10));
    e.offsetInWorld = Vec2(60, -30);  // 0.5 < 0.6
    // The largest offset is still zero in this record, so it is the ratio alone that refuses the
    // swipe.
    EXPECT_FALSE(e.isDragOutDown(30, 50, 10));
    EXPECT_FALSE(e.isClick());  // no sender
}

} // namespace
} // namespace nodestest
