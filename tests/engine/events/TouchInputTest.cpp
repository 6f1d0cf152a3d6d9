// Feeding fingers: the list of current touches and the events built from it.
#include "support/EventsFixture.h"

using namespace evtest;

namespace {
// Feeds finger events straight into TouchInput and checks both the list of current touches and the
// events that reach the listeners. SetUp registers a listener that writes one word per event, a
// phase letter followed by the finger ids, so "b39" is a single began event with fingers 3 and 9.
// A finger has to begin before it can move, end or be cancelled, and it leaves the list before its
// last event is sent.
class TouchInputTest : public EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        auto* l = EventListenerTouchAllAtOnce::create();
        auto rec = [this](const char* phase) {
            // The inner handler copies phase, since it runs long after rec has returned.
            return [this, phase](const std::vector<Touch*>& t, Event*) { journal.add(phase + ids(t)); };
        };
        l->onTouchesBegan = rec("b");
        l->onTouchesMoved = rec("m");
        l->onTouchesEnded = rec("e");
        l->onTouchesCancelled = rec("c");
        dispatcher()->addEventListenerWithFixedPriority(l, 1);
    }
    static std::string current() { return ids(TouchInput::getAllTouches()); }
};
} // namespace

TEST_F(TouchInputTest, UnknownOrRepeatedFingersAreIgnored) {
    TouchInput::moved(1, Vec2(0, 0));
    TouchInput::ended(1, Vec2(0, 0));
    TouchInput::cancelled(1, Vec2(0, 0));
    EXPECT_EQ(journal.str(), "");

    TouchInput::began(1, Vec2(5, 5));
    Touch* first = TouchInput::getAllTouches().at(0);
    TouchInput::began(1, Vec2(9, 9));                          // already down
    // The first entry for finger 2 counts and the repeat is dropped, so the event holds one touch
    // and the journal gets "b2", not "b22".
    TouchInput::touchesBegan({{2, Vec2(1, 1)}, {2, Vec2(3, 3)}});  // twice in one call
    TouchInput::touchesMoved({{2, Vec2(4, 4)}, {8, Vec2(0, 0)}});  // 8 is unknown
    EXPECT_EQ(journal.str(), "b1 b2 m2");
    EXPECT_EQ(current(), "12");
    // The repeated began neither replaced the touch object nor moved it from (5, 5) to (9, 9).
    EXPECT_EQ(TouchInput::getAllTouches().at(0), first);
    EXPECT_EQ(first->getLocation(), Vec2(5, 5));

    TouchInput::touchesEnded({{2, Vec2(4, 4)}, {2, Vec2(4, 4)}});
    EXPECT_EQ(journal.str(), "b1 b2 m2 e2");
}

TEST_F(TouchInputTest, CurrentTouchesKeepBeganOrderAndLoseFingersBeforeTheirEnd) {
    std::string duringEnd;
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesEnded = [&duringEnd](const std::vector<Touch*>&, Event*) { duringEnd = current(); };
    dispatcher()->addEventListenerWithFixedPriority(l, 2);

    TouchInput::began(5, Vec2(0, 0));
    TouchInput::touchesBegan({{3, Vec2(0, 0)}, {9, Vec2(0, 0)}});
    // The order is that of arrival, not of the ids.
    EXPECT_EQ(current(), "539");
    TouchInput::ended(3, Vec2(0, 0));
    EXPECT_EQ(duringEnd, "59");
    EXPECT_EQ(current(), "59");
    TouchInput::cancelled(5, Vec2(0, 0));
    EXPECT_EQ(current(), "9");

    // A finger id may come back once it is up, as a new touch.
    TouchInput::began(3, Vec2(1, 1));
    EXPECT_EQ(current(), "93");
    EXPECT_EQ(TouchInput::getAllTouches().at(1)->getStartLocation(), Vec2(1, 1));

    // Reset empties the list without sending a cancelled event. Finger 9 is then unknown, so the
    // move below is ignored and the journal still ends with "b3".
    TouchInput::reset();
    EXPECT_EQ(current(), "");
    TouchInput::moved(9, Vec2(0, 0));
    EXPECT_EQ(journal.str(), "b5 b39 e3 c5 b3");
}

TEST_F(TouchInputTest, TouchesTrackStartPreviousAndDelta) {
    TouchInput::began(1, Vec2(10, 20));
    Touch* t = TouchInput::getAllTouches().at(0);
    EXPECT_EQ(t->getId(), 1);
    EXPECT_EQ(t->getDelta(), Vec2(0, 0));
    TouchInput::moved(1, Vec2(15, 18));
    TouchInput::moved(1, Vec2(30, 28));
    EXPECT_EQ(t->getStartLocation(), Vec2(10, 20));
    EXPECT_EQ(t->getPreviousLocation(), Vec2(15, 18));
    EXPECT_EQ(t->getLocation(), Vec2(30, 28));
    // The delta is measured from the previous place, not the start: (30 - 15, 28 - 18) is (15,
    // 10).
    EXPECT_EQ(t->getDelta(), Vec2(15, 10));

    // The ended event carries the final location.
    Vec2 atEnd;
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesEnded = [&atEnd](const std::vector<Touch*>& ts, Event*) { atEnd = ts.at(0)->getLocation(); };
    dispatcher()->addEventListenerWithFixedPriority(l, 3);
    TouchInput::ended(1, Vec2(31, 29));
    EXPECT_EQ(atEnd, Vec2(31, 29));
}

TEST_F(TouchInputTest, ResetInsideAHandlerLeavesTheEventsTouchesValid) {
    int seenId = 0;
    auto* resetter = EventListenerTouchOneByOne::create();
    resetter->onTouchBegan = [](Touch*, Event*) {
        TouchInput::reset();
        return false;
    };
    // Priority -1 puts the reset before the reader at 1, in the middle of the same event.
    dispatcher()->addEventListenerWithFixedPriority(resetter, -1);
    auto* reader = EventListenerTouchOneByOne::create();
    reader->onTouchBegan = [&seenId](Touch* t, Event*) {
        seenId = t->getId();  // the touch object must still be alive
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(reader, 1);
    TouchInput::began(4, Vec2(0, 0));
    // The id starts at 0, so 4 shows that the reader still ran after the list was emptied.
    EXPECT_EQ(seenId, 4);
    EXPECT_EQ(current(), "");
}

TEST_F(TouchInputTest, FingersDoNotOutliveTheDirector) {
    TouchInput::began(1, Vec2(0, 0));
    Director::destroyInstance();
    EXPECT_TRUE(TouchInput::getAllTouches().empty());
    // The same finger id is a fresh touch for the new engine.
    scene = runScene();
    Journal heard;
    // The listener from SetUp was registered with the old director's dispatcher, so the new engine
    // gets one of its own.
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&heard](const std::vector<Touch*>& t, Event*) { heard.add("b" + ids(t)); };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    // Had finger 1 stayed in the list, this began would be ignored as a repeat and nothing would
    // be heard.
    TouchInput::began(1, Vec2(0, 0));
    EXPECT_EQ(heard.str(), "b1");
}
