// Listeners and nodes that change while an event is being dispatched, and the
// references the dispatcher holds.
#include "support/EventsFixture.h"

using namespace evtest;

namespace {

class DispatchMutationTest : public EventsTest {
protected:
    // A fixed listener that writes its name and then runs `then`.
    EventListenerTouchOneByOne* fixedHook(const std::string& name, int priority, std::function<bool()> then) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(false);
        l->onTouchBegan = [this, name, then](Touch* t, Event*) {
            journal.add(name + ":b" + std::to_string(t->getId()));
            return then ? then() : false;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) { journal.add(name + ":m" + std::to_string(t->getId())); };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        return l;
    }
};

} // namespace

TEST_F(DispatchMutationTest, ListenerAddedDuringADispatchWaitsForTheNextEvent) {
    bool added = false;
    fixedHook("A", 1, [&] {
        if (!added) {
            added = true;
            fixedHook("Early", -50, nullptr);  // would come first
            fixedHook("Late", 50, nullptr);    // would come after
        }
        return false;
    });
    // Two fingers in one event: the second must not reach the newcomers either.
    TouchInput::touchesBegan({{1, Vec2(1, 1)}, {2, Vec2(2, 2)}});
    EXPECT_EQ(journal.str(), "A:b1 A:b2");
    journal.clear();
    TouchInput::began(3, Vec2(3, 3));
    EXPECT_EQ(journal.str(), "Early:b3 A:b3 Late:b3");
}

TEST_F(DispatchMutationTest, ListenerRemovedDuringADispatchIsNotCalledAgainInIt) {
    EventListenerTouchOneByOne* victim = nullptr;
    fixedHook("A", 1, [&] {
        dispatcher()->removeEventListener(victim);
        return false;
    });
    victim = fixedHook("V", 2, nullptr);
    RefPtr<EventListenerTouchOneByOne> hold(victim);
    frame();  // the factory's autorelease is gone
    TouchInput::touchesBegan({{1, Vec2(1, 1)}, {2, Vec2(2, 2)}});
    EXPECT_EQ(journal.str(), "A:b1 A:b2");
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(victim->getReferenceCount(), 1u);  // only ours once the dispatch is over
}

TEST_F(DispatchMutationTest, ListenerRemovingItselfWhileClaimingKeepsNoClaim) {
    EventListenerTouchOneByOne* self = nullptr;
    self = fixedHook("S", -1, [&] {
        dispatcher()->removeEventListener(self);
        // Still alive here: the dispatch holds it until it is over.
        EXPECT_GE(self->getReferenceCount(), 1u);
        return true;
    });
    self->setSwallowTouches(true);
    fixedHook("B", 1, nullptr);
    TouchInput::began(1, Vec2(1, 1));
    TouchInput::moved(1, Vec2(2, 2));
    // Unregistered before it could claim: no claim, no swallow.
    EXPECT_EQ(journal.str(), "S:b1 B:b1");
}

TEST_F(DispatchMutationTest, NodeDestroyedByAnEarlierListenerIsSkipped) {
    Node* front = addNode(scene, Rect(0, 0, 100, 100));
    Node* back = addNode(scene, Rect(0, 0, 100, 100), -1);
    probe(back, "B", listenOnly());
    auto* fl = EventListenerTouchOneByOne::create();
    fl->onTouchBegan = [&](Touch*, Event*) {
        journal.add("F");
        back->removeFromParent();  // the scene held the only reference
        back = nullptr;
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(fl, front);
    frame();  // drain the autorelease pool so that removal frees the node
    tap(Vec2(10, 10));
    EXPECT_EQ(journal.str(), "F");
    EXPECT_EQ(scene->getChildrenCount(), 1u);
}

TEST_F(DispatchMutationTest, NodeLeavingTheSceneMidTouchStopsHearingIt) {
    Node* n = addNode(scene, Rect(0, 0, 100, 100));
    RefPtr<Node> keep(n);
    probe(n, "N");
    TouchInput::began(1, Vec2(10, 10));
    n->removeFromParentAndCleanup(false);
    TouchInput::moved(1, Vec2(20, 20));
    TouchInput::ended(1, Vec2(20, 20));
    EXPECT_EQ(journal.str(), "N:b1");
}

TEST_F(DispatchMutationTest, RemovalInsideANestedDispatchWaitsForTheOuterOne) {
    EventListenerTouchOneByOne* victim = nullptr;
    dispatcher()->addCustomEventListener("kill", [&](EventCustom*) { dispatcher()->removeEventListener(victim); });
    fixedHook("A", 1, [&] {
        dispatcher()->dispatchCustomEvent("kill");
        return false;
    });
    victim = fixedHook("V", 2, nullptr);
    RefPtr<EventListenerTouchOneByOne> hold(victim);
    frame();  // the factory's autorelease is gone
    TouchInput::began(1, Vec2(1, 1));
    EXPECT_EQ(journal.str(), "A:b1");
    EXPECT_EQ(victim->getReferenceCount(), 1u);
}

TEST_F(DispatchMutationTest, DispatcherHoldsOneReferenceWhileRegistered) {
    RefPtr<EventListenerCustom> l(EventListenerCustom::create("x", [](EventCustom*) {}));
    frame();  // the factory's autorelease is gone
    ASSERT_EQ(l->getReferenceCount(), 1u);
    dispatcher()->addEventListenerWithFixedPriority(l.get(), 1);
    EXPECT_EQ(l->getReferenceCount(), 2u);
    EXPECT_TRUE(l->isRegistered());
    dispatcher()->removeEventListener(l.get());
    EXPECT_EQ(l->getReferenceCount(), 1u);
    EXPECT_FALSE(l->isRegistered());
    // Removing twice, or something never added, changes nothing.
    dispatcher()->removeEventListener(l.get());
    EXPECT_EQ(l->getReferenceCount(), 1u);

    // A node's listeners go with the node.
    Node* n = addNode(scene, Rect(0, 0, 1, 1));
    RefPtr<EventListenerTouchOneByOne> t(probe(n, "N"));
    frame();
    EXPECT_EQ(t->getReferenceCount(), 2u);
    n->removeFromParent();
    EXPECT_EQ(t->getReferenceCount(), 1u);
    EXPECT_EQ(t->getAssociatedNode(), nullptr);
}

TEST_F(DispatchMutationTest, BulkRemovalByTargetTypeAndName) {
    Node* p = addNode(scene, Rect(0, 0, 100, 100));
    Node* c = addNode(p, Rect(0, 0, 100, 100));
    Node* other = addNode(scene, Rect(0, 0, 100, 100), -1);
    probe(p, "P", listenOnly());
    probe(c, "C", listenOnly());
    probe(other, "O", listenOnly());
    int a = 0, b = 0;
    dispatcher()->addCustomEventListener("a", [&a](EventCustom*) { ++a; });
    dispatcher()->addCustomEventListener("b", [&b](EventCustom*) { ++b; });

    dispatcher()->removeEventListenersForTarget(p, false);
    tap(Vec2(5, 5));
    EXPECT_EQ(journal.str(), "C:b1 O:b1");

    journal.clear();
    probe(p, "P", listenOnly());
    dispatcher()->removeEventListenersForTarget(p, true);
    tap(Vec2(5, 5));
    EXPECT_EQ(journal.str(), "O:b1");

    dispatcher()->removeCustomEventListeners("a");
    EXPECT_FALSE(dispatcher()->hasEventListener("a"));
    EXPECT_TRUE(dispatcher()->hasEventListener("b"));
    dispatcher()->dispatchCustomEvent("a");
    dispatcher()->dispatchCustomEvent("b");
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    dispatcher()->removeEventListenersForType(EventListener::Type::TOUCH_ONE_BY_ONE);
    EXPECT_FALSE(dispatcher()->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    EXPECT_TRUE(dispatcher()->hasEventListener("b"));
    dispatcher()->removeAllEventListeners();
    EXPECT_FALSE(dispatcher()->hasEventListener("b"));
}

TEST_F(DispatchMutationTest, ListenersAddedAfterManyWereRemovedStartAfresh) {
    // Forty claiming listeners, thirty of them removed while holding the touch
    // (enough for the dispatcher to drop their records and use them again),
    // then thirty new ones: each is called in its place, claims, and lets go.
    std::vector<EventListenerTouchOneByOne*> listeners;
    for (int i = 0; i < 40; ++i) listeners.push_back(fixedHook("L" + std::to_string(i), i + 1, [] { return true; }));
    TouchInput::began(1, Vec2(1, 1));
    for (int i = 0; i < 30; ++i) dispatcher()->removeEventListener(listeners[static_cast<size_t>(i)]);
    TouchInput::ended(1, Vec2(1, 1));
    for (int i = 0; i < 30; ++i) fixedHook("N" + std::to_string(i), -30 + i, [] { return true; });
    journal.clear();
    TouchInput::began(2, Vec2(1, 1));
    TouchInput::moved(2, Vec2(2, 2));
    std::string expected;
    for (int i = 0; i < 30; ++i) expected += "N" + std::to_string(i) + ":b2 ";
    for (int i = 30; i < 40; ++i) expected += "L" + std::to_string(i) + ":b2 ";
    for (int i = 0; i < 30; ++i) expected += "N" + std::to_string(i) + ":m2 ";
    for (int i = 30; i < 40; ++i) expected += "L" + std::to_string(i) + ":m2 ";
    expected.pop_back();
    EXPECT_EQ(journal.str(), expected);
    TouchInput::ended(2, Vec2(2, 2));
    journal.clear();
    TouchInput::moved(2, Vec2(3, 3));  // the touch is over: nobody holds it
    EXPECT_EQ(journal.str(), "");
}
