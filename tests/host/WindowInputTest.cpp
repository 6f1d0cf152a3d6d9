// The window mode's letterbox and its mouse fingers, without a window: where
// the frame lies in a window of any shape, and the touches the mouse and the
// mirror key make on the game's screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "WindowInput.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "support/NodesFixture.h"

namespace {
using eng::Vec2;
using host::Letterbox;
using host::WindowInput;

TEST(Letterbox, TheFrameFitsTheWindowCentredKeepingItsShape) {
    struct Case {
        const char* name;
        int frameWidth, frameHeight, windowWidth, windowHeight;
        int x, y, width, height;
    } cases[] = {
        {"same size", 1363, 768, 1363, 768, 0, 0, 1363, 768},
        {"twice as large, taller", 1363, 768, 2726, 1636, 0, 50, 2726, 1536},
        {"wider: bars left and right", 1363, 768, 2000, 768, 318, 0, 1363, 768},
        {"smaller and squarer", 1363, 768, 1000, 800, 0, 118, 1000, 563},
        {"4:3 frame in a 16:9 window", 800, 600, 1600, 900, 200, 0, 1200, 900},
        {"a one-pixel window", 1363, 768, 1, 1, 0, 0, 1, 1},
        {"a window with no height", 1363, 768, 600, 0, 0, 0, 0, 0},
        {"no frame", 0, 768, 600, 400, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Letterbox box = Letterbox::fit(c.frameWidth, c.frameHeight, c.windowWidth, c.windowHeight);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
        EXPECT_EQ(box.width, c.width);
        EXPECT_EQ(box.height, c.height);
        EXPECT_EQ(box.empty(), c.width == 0);
    }
}

TEST(Letterbox, WindowPointsBecomeFramePointsAndStopAtTheFramesEdge) {
    // Twice the frame's size with 50-pixel bars above and below it.
    const Letterbox box = Letterbox::fit(1363, 768, 2726, 1636);
    struct Case {
        float wx, wy;
        bool onPicture;
        Vec2 frame;
    } cases[] = {
        {0, 50, true, {0, 0}},           {200, 250, true, {100, 100}},
        {2725, 1585, true, {1362.5f, 767.5f}},
        {2726, 1586, false, {1363, 768}},  // just past the picture: its far corner
        {10, 10, false, {5, 0}},         {10, 1630, false, {5, 768}},
        {-20, 300, false, {0, 125}},     {3000, 300, false, {1363, 125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wx) + ", " + std::to_string(c.wy));
        EXPECT_EQ(box.contains(c.wx, c.wy), c.onPicture);
        const Vec2 f = box.toFrame(c.wx, c.wy);
        EXPECT_FLOAT_EQ(f.x, c.frame.x);
        EXPECT_FLOAT_EQ(f.y, c.frame.y);
    }
    // Nothing shows in an empty window: every point is off the picture.
    const Letterbox none = Letterbox::fit(1363, 768, 0, 0);
    EXPECT_FALSE(none.contains(0, 0));
    EXPECT_EQ(none.toFrame(5, 5), Vec2(681.5f, 384));
}

// The touches the game hears, one line per event: "began 100 (100,668)".
class WindowInputTest : public nodestest::NodesFixture {
protected:
    void SetUp() override {
        NodesFixture::SetUp();
        input.setLetterbox(Letterbox::fit(1363, 768, 2726, 1636));
        auto* listener = eng::EventListenerTouchAllAtOnce::create();
        auto record = [this](const char* what) {
            return [this, what](const std::vector<eng::Touch*>& touches, eng::Event*) {
                std::string line = what;
                for (eng::Touch* t : touches) {
                    char finger[64];
                    std::snprintf(finger, sizeof finger, " %d (%g,%g)", t->getId(), t->getLocation().x,
                                  t->getLocation().y);
                    line += finger;
                }
                events.push_back(line);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    static size_t fingersDown() { return eng::TouchInput::getAllTouches().size(); }

    WindowInput input;
    std::vector<std::string> events;
};

TEST_F(WindowInputTest, TheMouseIsOneFingerOnTheFramesWorldPoints) {
    input.pointerDown(200, 250);    // frame (100, 100): world (100, 668)
    input.pointerMoved(200, 250);   // no movement, no event
    input.pointerMoved(400, 450);   // frame (200, 200)
    input.pointerMoved(400, 5);     // dragged onto the bar above: the frame's top edge
    input.pointerUp(400, 5);
    EXPECT_EQ(events, (std::vector<std::string>{"began 100 (100,668)", "moved 100 (200,568)", "moved 100 (200,768)",
                                                "ended 100 (200,768)"}));
    EXPECT_EQ(fingersDown(), 0u);
    EXPECT_FALSE(input.isPointerDown());
}

TEST_F(WindowInputTest, APressOnABarTouchesNothing) {
    input.setMirrorHeld(true);
    input.pointerDown(200, 20);
    input.pointerMoved(200, 250);
    input.pointerUp(200, 250);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(fingersDown(), 0u);
}

TEST_F(WindowInputTest, TheMirrorKeyAddsASecondFingerMirroredAboutTheCentre) {
    input.setMirrorHeld(true);
    input.pointerDown(200, 250);   // frame (100, 100), its mirror (1263, 668)
    EXPECT_EQ(fingersDown(), 2u);
    input.pointerMoved(400, 450);  // both fingers move in one event
    input.setMirrorHeld(false);    // the second finger lifts, the first stays
    EXPECT_EQ(fingersDown(), 1u);
    input.setMirrorHeld(true);     // and comes back where the mirror is now
    input.pointerUp(400, 450);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "began 100 (100,668)", "began 101 (1263,100)",
                          "moved 100 (200,568) 101 (1163,200)", "ended 101 (1163,200)",
                          "began 101 (1163,200)", "ended 101 (1163,200)", "ended 100 (200,568)"}));
    EXPECT_EQ(fingersDown(), 0u);
    EXPECT_FALSE(input.isMirrorDown());
}

TEST_F(WindowInputTest, LosingTheWindowCancelsEveryFingerAndLetsGoOfTheKey) {
    input.setMirrorHeld(true);
    input.pointerDown(200, 250);
    input.cancel();
    EXPECT_EQ(events.back(), "cancelled 100 (100,668) 101 (1263,100)");
    EXPECT_EQ(fingersDown(), 0u);
    EXPECT_FALSE(input.isPointerDown());
    // The key was let go elsewhere: the next press is one finger.
    events.clear();
    input.pointerDown(200, 250);
    EXPECT_EQ(events, (std::vector<std::string>{"began 100 (100,668)"}));
    input.cancel();
    input.cancel();  // nothing down: nothing more
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WindowInputTest, SpreadingTheMirroredPairZoomsANode) {
    YKLayer* layer = addLayer(Vec2(0, 0), eng::Size(1363, 768));
    layer->setZoomAble(true, false);
    frame();
    // The frame's centre is (681.5, 384): the pointer starts 100 pixels left of it,
    // its mirror 100 right, and every step left spreads the pair by twice the step.
    input.setMirrorHeld(true);
    input.pointerDown(2 * 581.5f, 50 + 2 * 384);
    input.pointerMoved(2 * 481.5f, 50 + 2 * 384);  // 400 apart: the pinch measures
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
    input.pointerMoved(2 * 381.5f, 50 + 2 * 384);  // 600 apart
    const float spread = 1.0f + 2.0f * 200 / 1363;
    EXPECT_FLOAT_EQ(layer->getScale(), spread);
    input.pointerMoved(2 * 431.5f, 50 + 2 * 384);  // back to 500 apart: closing shrinks
    EXPECT_FLOAT_EQ(layer->getScale(), spread * (1.0f - 2.0f * 100 / 1363));
    input.pointerUp(2 * 431.5f, 50 + 2 * 384);
    EXPECT_EQ(fingersDown(), 0u);
}

} // namespace
