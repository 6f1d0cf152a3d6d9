// Two-finger zoom and rotation of YKBase through injected touches.
#include <gtest/gtest.h>

#include "support/NodesFixture.h"
#include "engine/base/Log.h"

namespace nodestest {
namespace {

// Drives pinches on one 100 by 100 layer placed at (100, 100), by sending touch events and then
// reading the layer's scale, rotation, anchor and position. A pinch needs a finger pressed on the
// node first and a second finger after it, so the press helper keeps that order. The first move
// after the two presses only records the finger distance, which is why the scale and rotation
// tests send a measuring move before the move whose effect they check. After that, the change in
// distance drives the scale and the change in angle drives the rotation.
class YKBasePinchTest : public NodesFixture {
protected:
    void SetUp() override {
        NodesFixture::SetUp();
        node = addLayer(Vec2(100, 100), Size(100, 100));
        frame();
        winWidth = director->getWinSize().width;
    }
    // First finger on the node, second finger off it.
    void twoFingers(const Vec2& first = Vec2(150, 150), const Vec2& second = Vec2(250, 150)) {
        down(1, first);
        down(2, second);
    }
    YKLayer* node = nullptr;
    // Read from the director because the zoom factor is relative to it: 1 + 2 * (change in finger
    // distance) / winWidth.
    float winWidth = 0;
    CallLog log;
};

TEST_F(YKBasePinchTest, FirstEventMeasuresThenTheScaleFollowsTheFingerDistance) {
    node->setZoomAble(true, false);
    EXPECT_TRUE(node->isClickAble());
    twoFingers();
    move(2, Vec2(300, 150));  // distance 150: measured only
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    move(2, Vec2(450, 150));  // distance 300
    // The distance grew from 150 to 300. In a window 1200 wide, that would give 1 + 2 * 150 / 1200
    // = 1.25.
    const float expected = static_cast<float>(1.0 + 2.0 * 150.0 / winWidth);
    EXPECT_FLOAT_EQ(node->getScaleX(), expected);
    EXPECT_FLOAT_EQ(node->getScaleY(), expected);
}

TEST_F(YKBasePinchTest, SpreadingByHalfTheWindowDoublesTheScale) {
    node->setZoomAble(true, false);
    twoFingers(Vec2(150, 150), Vec2(160, 150));
    move(2, Vec2(170, 150));                      // distance 20
    // A change of half the window gives 1 + 2 * 0.5 = 2, which is also the default upper limit.
    move(2, Vec2(170 + winWidth / 2, 150));       // distance 20 + half the window
    EXPECT_NEAR(node->getScale(), 2.0f, 1e-4);
}

struct ClampCase {
    const char* name;
    float startScale;
    float measureX;  // second finger's x at the measuring event (first finger at x 120)
    float toX;       // and at the zooming event
    float expected;
};

class PinchClampTest : public YKBasePinchTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(PinchClampTest, ScaleStaysWithinHalfAndDoubleKeepingItsSign) {
    // Anchored in the middle, a mirrored node covers the same area.
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The limits apply to the size of the scale and the sign is put back, so -1 spreads to -2 and
    // closes to -0.5.
    node->setScale(GetParam().startScale);
    node->setZoomAble(true, false);
    // The second finger lands 10 units short of measureX, so the measuring event is a real move.
    twoFingers(Vec2(120, 120), Vec2(GetParam().measureX - 10, 120));
    move(2, Vec2(GetParam().measureX, 120));
    move(2, Vec2(GetParam().toX, 120));
    EXPECT_FLOAT_EQ(node->getScaleX(), GetParam().expected);
    EXPECT_FLOAT_EQ(node->getScaleY(), GetParam().expected);
}

// In the two FromFar rows the distance falls from 1000 to 0. In a window narrower than 2000 the
// raw factor 1 - 2 * 1000 / width is below zero, and without the lower limit it would flip the
// node.
INSTANTIATE_TEST_SUITE_P(
    Cases, PinchClampTest,
    ::testing::Values(ClampCase{"spreadFar", 1.0f, 420, 3000, 2.0f}, ClampCase{"closeIn", 1.0f, 720, 130, 0.5f},
                      ClampCase{"mirroredSpread", -1.0f, 420, 3000, -2.0f},
                      ClampCase{"mirroredClose", -1.0f, 720, 130, -0.5f},
                      // closing by more than half the window in one event shrinks, never mirrors
                      ClampCase{"closeInFromFar", 1.0f, 1120, 120, 0.5f},
                      ClampCase{"mirroredCloseInFromFar", -1.0f, 1120, 120, -0.5f}),
    [](const ::testing::TestParamInfo<ClampCase>& p) { return std::string(p.param.name); });

TEST_F(YKBasePinchTest, CustomZoomLimits) {
    node->setZoomAble(true, false);
    node->setZoomMinScale(0.8f);
    node->setZoomMaxScale(1.2f);
    twoFingers(Vec2(150, 150), Vec2(440, 150));
    move(2, Vec2(450, 150));
    move(2, Vec2(3000, 150));
    EXPECT_FLOAT_EQ(node->getScale(), 1.2f);
    // Zooming goes on from the clamped 1.2 and the last distance, 2850. The fall to 10 is far more
    // than needed to reach the lower limit.
    move(2, Vec2(160, 150));
    EXPECT_FLOAT_EQ(node->getScale(), 0.8f);
}

TEST_F(YKBasePinchTest, UnequalScalesAreScaledAndClampedSeparately) {
    node->setScaleX(1.5f);
    node->setScaleY(1.0f);
    node->setZoomAble(true, false);
    twoFingers(Vec2(150, 150), Vec2(440, 150));
    move(2, Vec2(450, 150));
    move(2, Vec2(450 + winWidth / 2, 150));  // factor 2
    // Each axis is cut by itself: 1.5 * 2 = 3 becomes 2, while 1 * 2 = 2 already fits. The 1.5 to
    // 1 ratio is therefore lost at the limit.
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_NEAR(node->getScaleY(), 2.0f, 1e-4);
}

TEST_F(YKBasePinchTest, RotationStartsWithTheThirdEventAndFollowsTheFingerLine) {
    node->setRotateAble(true, false);
    twoFingers(Vec2(150, 150), Vec2(250, 150));
    move(2, Vec2(250, 150));  // measures the distance
    move(2, Vec2(250, 250));  // angle 45: stored
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    move(2, Vec2(150, 250));  // angle 90: the node turns 45 degrees counter-clockwise
    // Node rotation counts clockwise and is kept in the 0 to 360 range, so 45 degrees
    // counter-clockwise from 0 reads as 315.
    EXPECT_NEAR(node->getRotation(), 315.0f, 1e-3);
    move(2, Vec2(50, 250));   // angle 135
    EXPECT_NEAR(node->getRotation(), 270.0f, 1e-3);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);  // not zoomable
}

TEST_F(YKBasePinchTest, FingersOnOnePointLeaveTheRotationAlone) {
    node->setRotateAble(true, false);
    twoFingers(Vec2(150, 150), Vec2(250, 150));
    move(2, Vec2(250, 150));  // measures the distance
    move(2, Vec2(250, 250));  // angle 45: stored
    move(2, Vec2(150, 150));  // on the first finger: no line between them
    EXPECT_FLOAT_EQ(node->getRotation(), 0.0f);
    move(2, Vec2(150, 250));  // distance 0 was stored: measures again
    move(2, Vec2(50, 250));   // angle 135 against the 45 kept
    EXPECT_NEAR(node->getRotation(), 270.0f, 1e-3);
}

TEST_F(YKBasePinchTest, AnchorMovesToThePinchCentreWithoutMovingTheNode) {
    node->setIgnoreAnchorPointForPosition(false);
    node->setAnchorPoint(Vec2(0, 0));
    node->setZoomAble(true, true);
    const eng::Rect before = node->getBoundingBox();
    // The centre between the fingers is (150, 140), which is 50 and 40 units into the node, hence
    // the anchor (0.5, 0.4). The position has to move to that same point, or the box would jump.
    twoFingers(Vec2(120, 120), Vec2(180, 160));
    EXPECT_NEAR(node->getAnchorPoint().x, 0.5f, 1e-5);
    EXPECT_NEAR(node->getAnchorPoint().y, 0.4f, 1e-5);
    EXPECT_NEAR(node->getPosition().x, 150.0f, 1e-4);
    EXPECT_NEAR(node->getPosition().y, 140.0f, 1e-4);
    const eng::Rect after = node->getBoundingBox();
    EXPECT_NEAR(after.origin.x, before.origin.x, 1e-4);
    EXPECT_NEAR(after.origin.y, before.origin.y, 1e-4);
}

TEST_F(YKBasePinchTest, ANodeThatIgnoresItsAnchorKeepsIt) {
    ASSERT_TRUE(node->isIgnoreAnchorPointForPosition());  // layers are placed by their corner
    const Vec2 anchor = node->getAnchorPoint();
    node->setZoomAble(true, true);
    // The same pinch as in the test above, but here the position does not depend on the anchor, so
    // both are left as they were.
    twoFingers(Vec2(120, 120), Vec2(180, 160));
    EXPECT_EQ(node->getAnchorPoint(), anchor);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

TEST_F(YKBasePinchTest, ASecondFingerTakesTheClickAway) {
    log.attach(node, true, true);
    node->setZoomAble(true, false);
    twoFingers();
    up(2, Vec2(250, 150));
    up(1, Vec2(150, 150));
    EXPECT_EQ(log.calls, (Calls{"touchable", "moveended", "ended"}));
    // The refusal that follows a pinch lasts only until the node's touch ends.
    tap(3, Vec2(150, 150));
    EXPECT_EQ(log.count("click"), 1u);
}

TEST_F(YKBasePinchTest, OnePinchPerTouch) {
    node->setZoomAble(true, false);
    twoFingers(Vec2(150, 150), Vec2(440, 150));
    move(2, Vec2(450, 150));
    up(2, Vec2(450, 150));
    // Finger 1 is still down, so its touch has already used up its one pinch. Finger 3 then widens
    // the distance from 300 to 450 and 550 without any zoom.
    down(3, Vec2(450, 150));
    move(3, Vec2(600, 150));
    move(3, Vec2(700, 150));
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    up(3, Vec2(700, 150));
    up(1, Vec2(150, 150));
}

TEST_F(YKBasePinchTest, CancelledPinchIsLoggedAndEndsThePinch) {
    // The capture has to exist before the cancel, since it is asked about a message logged during
    // it.
    eng::LogCapture capture;
    node->setZoomAble(true, false);
    twoFingers(Vec2(150, 150), Vec2(440, 150));
    move(2, Vec2(450, 150));
    eng::TouchInput::cancelled(2, Vec2(450, 150));
    EXPECT_TRUE(capture.contains("touchesCancelled: touches cancelled"));
    // This takes finger 1 from 300 to 350 units away from finger 2's last place, which would zoom
    // if the pinch were still on.
    move(1, Vec2(100, 150));
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    up(1, Vec2(100, 150));
}

TEST_F(YKBasePinchTest, FirstFingerMovesDoNotDragDuringAPinch) {
    log.attach(node, false, true);
    node->setZoomAble(true, false);
    twoFingers(Vec2(150, 150), Vec2(440, 150));
    move(1, Vec2(160, 150));
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
    EXPECT_EQ(log.count("moving"), 0u);
    // The pinch measures from where the first finger was last seen: (160, 150).
    move(2, Vec2(460, 150));  // distance 300: measured
    move(2, Vec2(460 + winWidth / 2, 150));
    EXPECT_NEAR(node->getScale(), 2.0f, 1e-4);
}

} // namespace
} // namespace nodestest
