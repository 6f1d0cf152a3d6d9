// Claiming, swallowing and the routing of later phases to the claimers.
#include "support/EventsFixture.h"

using namespace evtest;

namespace {

// Back B covers (0,0)-(200,200); front F covers (100,100)-(300,300).
class TouchRoutingTest : public EventsTest {
protected:
    // The base SetUp runs first because the nodes go into its scene. The front node is added
    // second with the same z-order, so its listeners are offered a touch before those of the back
    // node.
    void SetUp() override {
        EventsTest::SetUp();
        back = addNode(scene, Rect(0, 0, 200, 200));
        front = addNode(scene, Rect(100, 100, 200, 200));
    }
    Node* back = nullptr;
    Node* front = nullptr;
    const Vec2 overlap{150, 150};
    const Vec2 backOnly{50, 50};
    const Vec2 frontOnly{250, 250};
    const Vec2 nowhere{600, 600};
};

// The claim is the listener's answer to a began touch; swallowing keeps a claimed touch from the
// listeners behind.
ProbeOptions opts(bool claim, bool swallow) {
    ProbeOptions o;
    o.claim = claim;
    o.swallow = swallow;
    return o;
}

} // namespace

TEST_F(TouchRoutingTest, LaterPhasesGoOnlyToClaimersAndSwallowingStopsTheRest) {
    struct Case {
        const char* title;
        ProbeOptions f, b;
        const char* expected;
    };
    // Swallowing has no effect without a claim: in the third case the front listener has the flag
    // set but refuses, and the back one still gets the touch. A refusal also ends the listener's
    // part in that finger, so it writes no move or end.
    const Case cases[] = {
        {"front claims and swallows", opts(true, true), opts(true, true), "F:b1 F:m1 F:e1"},
        {"front claims without swallowing", opts(true, false), opts(true, true), "F:b1 B:b1 F:m1 B:m1 F:e1 B:e1"},
        {"front refuses", opts(false, true), opts(true, true), "F:b1 B:b1 B:m1 B:e1"},
        {"nobody claims", opts(false, true), opts(false, true), "F:b1 B:b1"},
        {"front shares, back refuses", opts(true, false), opts(false, false), "F:b1 B:b1 F:m1 F:e1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        dispatcher()->removeAllEventListeners();
        journal.clear();
        auto* fl = probe(front, "F", c.f);
        auto* bl = probe(back, "B", c.b);
        TouchInput::began(1, overlap);
        TouchInput::moved(1, overlap + Vec2(5, 5));
        TouchInput::ended(1, overlap + Vec2(5, 5));
        EXPECT_EQ(journal.str(), c.expected);
        // The end of the touch must clear the claims, also for a listener that did not claim.
        EXPECT_TRUE(fl->claimedTouches.empty());
        EXPECT_TRUE(bl->claimedTouches.empty());
    }
}

TEST_F(TouchRoutingTest, ClaimLastsFromBeganToEndAndCancelDropsIt) {
    auto* fl = probe(front, "F", opts(true, true));
    TouchInput::began(1, overlap);
    ASSERT_EQ(fl->claimedTouches.size(), 1u);
    // The claim holds the same touch object that is in the list of current touches.
    EXPECT_EQ(fl->claimedTouches[0], TouchInput::getAllTouches().at(0));

    // The finger leaving the node keeps the claim: routing is by claim, not by place.
    TouchInput::moved(1, nowhere);
    TouchInput::cancelled(1, nowhere);
    EXPECT_TRUE(fl->claimedTouches.empty());
    // The cancel has already taken the finger off the list, so no "F:e1" follows.
    TouchInput::ended(1, nowhere);  // already over
    EXPECT_EQ(journal.str(), "F:b1 F:m1 F:c1");
}

TEST_F(TouchRoutingTest, SwallowFlagIsReadAtEveryEvent) {
    auto* fl = probe(front, "F", opts(true, false));
    probe(back, "B", opts(true, true));
    TouchInput::began(1, overlap);
    // Both listeners have claimed the finger by now. With the flag on, the front one takes the
    // move and the end for itself, and the back one hears neither despite its claim.
    fl->setSwallowTouches(true);
    TouchInput::moved(1, overlap);
    TouchInput::ended(1, overlap);
    EXPECT_EQ(journal.str(), "F:b1 B:b1 F:m1 F:e1");
}

TEST_F(TouchRoutingTest, EachFingerFollowsItsOwnClaimer) {
    auto* fl = probe(front, "F");
    auto* bl = probe(back, "B");
    TouchInput::touchesBegan({{1, backOnly}, {2, frontOnly}});
    // Fingers are handled one after the other. The front listener writes "F:b1" but finger 1 is
    // outside its node, so the back one is offered it and claims it. Finger 2 is claimed and
    // swallowed in front, so there is no "B:b2".
    EXPECT_EQ(journal.str(), "F:b1 B:b1 F:b2");
    ASSERT_EQ(bl->claimedTouches.size(), 1u);
    ASSERT_EQ(fl->claimedTouches.size(), 1u);
    EXPECT_EQ(bl->claimedTouches[0]->getId(), 1);
    EXPECT_EQ(fl->claimedTouches[0]->getId(), 2);

    journal.clear();
    // Both fingers are now over both nodes, yet each goes to the listener that claimed it and to
    // no other.
    TouchInput::touchesMoved({{1, overlap}, {2, overlap}});
    TouchInput::ended(1, overlap);
    TouchInput::moved(2, frontOnly);
    EXPECT_EQ(journal.str(), "B:m1 F:m2 B:e1 F:m2");

    // A third finger on the back node while the second is held.
    journal.clear();
    TouchInput::began(3, backOnly);
    TouchInput::touchesEnded({{2, frontOnly}, {3, backOnly}});
    // The front listener is offered finger 3 although it holds finger 2, and refuses it for its
    // place. One ended call then serves two claimers, in the order of the fingers given.
    EXPECT_EQ(journal.str(), "F:b3 B:b3 F:e2 B:e3");
}

TEST_F(TouchRoutingTest, AllAtOnceListenersGetTheTouchesNobodySwallowed) {
    // The all-at-once words go to a journal of their own, apart from what the probes write.
    Journal multi;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&multi](const std::vector<Touch*>& t, Event*) { multi.add("b" + ids(t)); };
    all->onTouchesMoved = [&multi](const std::vector<Touch*>& t, Event*) { multi.add("m" + ids(t)); };
    all->onTouchesEnded = [&multi](const std::vector<Touch*>& t, Event*) { multi.add("e" + ids(t)); };
    all->onTouchesCancelled = [&multi](const std::vector<Touch*>& t, Event*) { multi.add("c" + ids(t)); };
    dispatcher()->addEventListenerWithSceneGraphPriority(all, scene);

    struct Case {
        const char* title;
        bool swallow;
        const char* expected;
    };
    const Case cases[] = {
        {"a swallowing claimer keeps its finger", true, "b2 m2 e2"},
        {"a sharing claimer lets both through", false, "b12 m12 e12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // This drops the listener of the front node and leaves the all-at-once one on the scene,
        // which serves both cases.
        dispatcher()->removeEventListenersForTarget(front);
        probe(front, "F", opts(true, c.swallow));
        multi.clear();
        // Finger 1 lands on the front node and finger 2 on neither node, so nobody claims 2 and it
        // stays in the all-at-once list in both cases.
        TouchInput::touchesBegan({{1, frontOnly}, {2, nowhere}});
        TouchInput::touchesMoved({{1, frontOnly}, {2, nowhere}});
        TouchInput::touchesEnded({{1, frontOnly}, {2, nowhere}});
        EXPECT_EQ(multi.str(), c.expected);
    }

    // Everything swallowed: the all-at-once listener is not called with an empty list.
    dispatcher()->removeEventListenersForTarget(front);
    probe(front, "F", opts(true, true));
    multi.clear();
    TouchInput::began(4, frontOnly);
    TouchInput::cancelled(4, frontOnly);
    EXPECT_EQ(multi.str(), "");
}

TEST_F(TouchRoutingTest, SecondFingerOfAPinchReachesTheSameNodesAllAtOnceListener) {
    // One node with both listeners, taking one finger at a time, as pinchable nodes do.
    Journal multi;
    bool busy = false;
    auto* one = EventListenerTouchOneByOne::create();
    one->setSwallowTouches(true);
    one->onTouchBegan = [&](Touch* t, Event*) {
        // While one finger is held, a second is refused even inside the node, which leaves it for
        // the all-at-once listener.
        if (busy || !touchInside(front, t)) return false;
        // Sets the flag and returns true in one step, which claims the finger.
        return busy = true;
    };
    one->onTouchEnded = [&](Touch*, Event*) { busy = false; };
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&multi](const std::vector<Touch*>& t, Event*) { multi.add("b" + ids(t)); };
    all->onTouchesMoved = [&multi](const std::vector<Touch*>& t, Event*) { multi.add("m" + ids(t)); };
    all->onTouchesEnded = [&multi](const std::vector<Touch*>& t, Event*) { multi.add("e" + ids(t)); };
    dispatcher()->addEventListenerWithSceneGraphPriority(one, front);
    dispatcher()->addEventListenerWithSceneGraphPriority(all, front);

    TouchInput::began(1, frontOnly);
    TouchInput::began(2, frontOnly + Vec2(20, 0));
    TouchInput::touchesMoved({{1, frontOnly}, {2, frontOnly + Vec2(40, 0)}});
    // Finger 2 was not claimed, so its end does not reach the one-by-one listener and busy stays
    // true until finger 1 ends.
    TouchInput::ended(2, frontOnly);
    TouchInput::ended(1, frontOnly);
    // Finger 1 is swallowed in all its phases, so finger 2 is the one the all-at-once listener
    // sees, even when both move in one call.
    EXPECT_EQ(multi.str(), "b2 m2 e2");
    EXPECT_FALSE(busy);
}

TEST_F(TouchRoutingTest, StopPropagationEndsTheWholeEvent) {
    Journal multi;
    auto* all = EventListenerTouchAllAtOnce::create();
    all->onTouchesBegan = [&multi](const std::vector<Touch*>& t, Event*) { multi.add("b" + ids(t)); };
    dispatcher()->addEventListenerWithFixedPriority(all, 1);
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [this](Touch* t, Event* e) {
        journal.add("S:b" + std::to_string(t->getId()));
        e->stopPropagation();
        // The stopper refuses the touch, so what halts the event is the stop and not a claim.
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(stopper, -1);
    probe(back, "B");

    TouchInput::touchesBegan({{1, backOnly}, {2, backOnly}});
    // The stop during finger 1 also drops finger 2: there is no "S:b2", the back node hears
    // nothing and the all-at-once listener is not called.
    EXPECT_EQ(journal.str(), "S:b1");
    EXPECT_EQ(multi.str(), "");
    // The next event starts afresh.
    TouchInput::began(3, backOnly);
    EXPECT_EQ(journal.str(), "S:b1 S:b3");
}

TEST_F(TouchRoutingTest, CurrentTargetIsTheListenersNode) {
    std::vector<Node*> targets;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&targets](Touch*, Event* e) {
        targets.push_back(e->getCurrentTarget());
        return false;
    };
    auto* f = EventListenerTouchOneByOne::create();
    f->onTouchBegan = [&targets](Touch*, Event* e) {
        targets.push_back(e->getCurrentTarget());
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, back);
    dispatcher()->addEventListenerWithFixedPriority(f, 5);
    tap(backOnly);
    // The scene graph runs before priority 5, so the node comes first. A listener with a fixed
    // priority has no node, and its current target is null.
    EXPECT_EQ(targets, (std::vector<Node*>{back, nullptr}));
}

TEST_F(TouchRoutingTest, PausedClaimerMissesTheEndAndLosesItsClaim) {
    auto* fl = probe(front, "F");
    // The front listener swallows the began touch, so this one never gets a claim and stays silent
    // later, even with the front one paused.
    probe(back, "B", opts(true, false));
    TouchInput::began(1, overlap);
    front->pause();
    TouchInput::moved(1, overlap);   // the paused claimer neither hears nor swallows
    TouchInput::ended(1, overlap);
    front->resume();
    EXPECT_EQ(journal.str(), "F:b1");
    // The claim is dropped when the finger ends, although the paused listener was not told of it.
    EXPECT_TRUE(fl->claimedTouches.empty());

    // Another finger later is a new touch for it.
    journal.clear();
    // The id 1 is used again, and an old claim must not get in the way of the new touch.
    TouchInput::began(1, frontOnly);
    TouchInput::ended(1, frontOnly);
    EXPECT_EQ(journal.str(), "F:b1 F:e1");
}
