// Which listeners are offered an event, and in which order.
#include "support/EventsFixture.h"

using namespace evtest;

namespace {

// Builds a small tree of named listeners, sends one tap, and compares the names written to the
// journal with an expected string. The listeners refuse the touch, so the tap goes on to the next
// one and the string shows the whole calling order. offerOrder clears the journal before it taps,
// so a test can change nodes, listeners or scenes and ask again without rebuilding. The tests
// cover draw order, fixed priorities around the scene graph, refused registrations, and the
// pausing, leaving and switching that decide who is offered the tap.
class DispatchOrderTest : public EventsTest {
protected:
    // A full-window node whose listener only writes its name.
    Node* listening(Node* parent, const std::string& name, int z = 0) {
        // The rectangle contains (10, 10), where offerOrder taps, so a node is not left out
        // because of its position.
        Node* n = addNode(parent, Rect(0, 0, 1363, 768), z);
        probe(n, name, listenOnly());
        return n;
    }
    std::string offerOrder() {
        journal.clear();
        tap(Vec2(10, 10));
        std::string s;
        // A journal word looks like "A:b1", and the part before the colon is the listener's name.
        // A word without a colon would be kept whole, since find then gives npos. Nobody claims
        // the tap, so its end adds no second word.
        for (const auto& w : journal.words) s += (s.empty() ? "" : " ") + w.substr(0, w.find(':'));
        return s;
    }
};

struct TreeCase {
    const char* title;
    std::function<void(Scene*)> build;
    // Names from front to back, the reverse of the order in which the nodes are drawn.
    const char* expected;
};

} // namespace

TEST_F(DispatchOrderTest, SceneGraphListenersRunFrontToBackInDrawOrder) {
    auto self = this;
    const std::vector<TreeCase> cases = {
        {"equal z: the later arrival is in front",
         [self](Scene* s) {
             self->listening(s, "A");
             self->listening(s, "B");
             self->listening(s, "C");
         },
         "C B A"},
        {"local z-order beats arrival",
         [self](Scene* s) {
             self->listening(s, "A", 2);
             self->listening(s, "B", 0);
             self->listening(s, "C", 1);
         },
         "A C B"},
        {"negative children are drawn before their parent",
         [self](Scene* s) {
             Node* p = self->listening(s, "P");
             self->listening(p, "Neg", -1);
             self->listening(p, "Pos", 1);
             // Draw order is Neg, P, Zero, Pos: children below 0 come before the parent, the
             // others after it by z. Reversed, that is "Pos Zero P Neg".
             self->listening(p, "Zero", 0);
         },
         "Pos Zero P Neg"},
        {"a front sibling's subtree comes before a back sibling",
         [self](Scene* s) {
             Node* a = self->listening(s, "A");
             Node* b = self->listening(s, "B");
             self->listening(a, "A1");
             // A z-order ranks a node among its siblings. B1 at -3 goes behind B, yet stays in
             // front of A and A1, because B's whole subtree is drawn after A's.
             self->listening(b, "B1", -3);
         },
         "B B1 A1 A"},
        {"reordering a child moves it",
         [self](Scene* s) {
             Node* a = self->listening(s, "A");
             self->listening(s, "B", 3);
             // A starts behind B (0 against 3) and ends in front of it (5 against 3), so the order
             // must follow the new value and not the one given on adding.
             a->setLocalZOrder(5);
         },
         "A B"},
        {"a higher global z-order is in front of the whole tree",
         [self](Scene* s) {
             Node* a = self->listening(s, "A");
             Node* b = self->listening(s, "B");
             self->listening(b, "B1");
             // Without this the order would be "B1 B A". The global value is compared before the
             // place in the tree, so A moves ahead of both.
             a->setGlobalZOrder(1);
         },
         "A B1 B"},
        {"the scene itself is drawn first",
         [self](Scene* s) {
             self->probe(s, "S", listenOnly());
             // The scene follows the same rule as other parents: its child at -1 is drawn before
             // it and so is offered the tap after it.
             self->listening(s, "A", -1);
             self->listening(s, "B");
         },
         "B S A"},
        {"a subtree under a negative child is drawn before its ancestor",
         [self](Scene* s) {
             self->listening(s, "A");
             Node* b = self->listening(s, "B");
             Node* bn = self->listening(b, "Bn", -1);
             // The 5 counts among Bn's children alone. The draw order is A, Bn0, Bn, Bn1, B, so
             // Bn1 is in front of Bn but still behind B.
             self->listening(bn, "Bn1", 5);
             self->listening(bn, "Bn0", -5);
         },
         "B Bn1 Bn Bn0 A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        scene->removeAllChildren();
        // Removing the children leaves the scene itself, and one case puts a listener on it.
        // Without this call that "S" would show up in the cases after it.
        dispatcher()->removeAllEventListeners();
        c.build(scene);
        EXPECT_EQ(offerOrder(), c.expected);
    }
}

TEST_F(DispatchOrderTest, ListenersOfOneNodeKeepTheirRegistrationOrder) {
    Node* n = listening(scene, "X1");
    // Nodes are taken front to back, but two listeners on one node run first registered first, so
    // X1 comes before X2.
    probe(n, "X2", listenOnly());
    listening(scene, "Front");
    EXPECT_EQ(offerOrder(), "Front X1 X2");
}

TEST_F(DispatchOrderTest, FixedPrioritiesSurroundTheSceneGraph) {
    auto fixed = [this](const std::string& name, int priority) {
        // The probe is made with the scene as its node, but it is registered by number below, and
        // that number alone sets its place.
        auto* l = makeProbe(scene, name, journal, listenOnly());
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
        return l;
    };
    fixed("P3", 3);
    fixed("N1", -1);
    listening(scene, "G");
    fixed("P1", 1);
    fixed("N5", -5);
    fixed("N1b", -1);
    listening(scene, "G2");
    // Negative priorities run first in rising order, then the scene graph, then the positive ones.
    // N1 and N1b share -1 and keep their registration order, although N5 was registered between
    // them and P1.
    EXPECT_EQ(offerOrder(), "N5 N1 N1b G2 G P1 P3");
}

TEST_F(DispatchOrderTest, SetPriorityMovesFixedListenersOnly) {
    auto* a = makeProbe(scene, "A", journal, listenOnly());
    auto* b = makeProbe(scene, "B", journal, listenOnly());
    dispatcher()->addEventListenerWithFixedPriority(a, -2);
    dispatcher()->addEventListenerWithFixedPriority(b, 4);
    Node* g = listening(scene, "G");
    ASSERT_EQ(offerOrder(), "A G B");

    // B goes from 4 to -7, which takes it across the scene graph and also ahead of A at -2.
    dispatcher()->setPriority(b, -7);
    EXPECT_EQ(b->getFixedPriority(), -7);
    EXPECT_EQ(offerOrder(), "B A G");

    dispatcher()->setPriority(a, 9);
    EXPECT_EQ(offerOrder(), "B G A");

    // A scene-graph listener keeps its place.
    dispatcher()->removeEventListenersForTarget(g);
    // The node's listener is registered anew because listening returns the node, and setPriority
    // needs the listener.
    EventListener* gl = probe(g, "G", listenOnly());
    dispatcher()->setPriority(gl, -100);
    EXPECT_EQ(gl->getFixedPriority(), 0);
    EXPECT_EQ(offerOrder(), "B G A");

    // 0 keeps a fixed listener fixed: after the scene graph, before positives.
    dispatcher()->setPriority(b, 0);
    EXPECT_EQ(offerOrder(), "G B A");
}

TEST_F(DispatchOrderTest, RegistrationRefusesWhatCannotBeDispatched) {
    LogCapture captured;
    // The refusals below are expected, so their messages stay off stderr and are counted through
    // the capture instead.
    setLogToStderr(false);
    // No callback is set, so there is nothing to call and the registration is refused.
    auto* noHandler = EventListenerTouchOneByOne::create();
    dispatcher()->addEventListenerWithFixedPriority(noHandler, 1);
    EXPECT_FALSE(noHandler->isRegistered());

    auto* zero = makeProbe(scene, "Z", journal, listenOnly());
    dispatcher()->addEventListenerWithFixedPriority(zero, 0);
    EXPECT_FALSE(zero->isRegistered());

    auto* noNode = makeProbe(scene, "N", journal, listenOnly());
    dispatcher()->addEventListenerWithSceneGraphPriority(noNode, nullptr);
    EXPECT_FALSE(noNode->isRegistered());

    auto* twice = makeProbe(scene, "T", journal, listenOnly());
    dispatcher()->addEventListenerWithFixedPriority(twice, 1);
    // The second registration is refused and the first one stands: the listener has no node and
    // hears the tap once.
    dispatcher()->addEventListenerWithSceneGraphPriority(twice, scene);
    EXPECT_TRUE(twice->isRegistered());
    EXPECT_EQ(twice->getAssociatedNode(), nullptr);
    EXPECT_EQ(offerOrder(), "T");
    // One message or more for each of the four refusals above.
    EXPECT_GE(captured.lines().size(), 4u);
    setLogToStderr(true);

    // Null arguments must be tolerated; the test passes if these three calls return.
    dispatcher()->addEventListenerWithFixedPriority(nullptr, 1);
    dispatcher()->removeEventListener(nullptr);
    dispatcher()->setPriority(nullptr, 1);
}

// --- who is offered at all -------------------------------------------------

TEST_F(DispatchOrderTest, PausedNodesHearNothingUntilResumed) {
    Node* a = listening(scene, "A");
    Node* b = listening(scene, "B");
    a->pause();
    EXPECT_EQ(offerOrder(), "B");
    a->resume();
    EXPECT_EQ(offerOrder(), "B A");

    // Recursive pause reaches the children's listeners.
    listening(b, "B1");
    // The flag carries the pause down to B1. A is a sibling of B and keeps hearing.
    dispatcher()->pauseEventListenersForTarget(b, true);
    EXPECT_EQ(offerOrder(), "A");
    dispatcher()->resumeEventListenersForTarget(b, true);
    EXPECT_EQ(offerOrder(), "B1 B A");
}

TEST_F(DispatchOrderTest, OnlyNodesRunningInTheRunningSceneHear) {
    listening(scene, "In");

    RefPtr<Node> loose = Node::create();  // never added
    probe(loose.get(), "Loose", listenOnly());

    RefPtr<Scene> other = Scene::create();  // not running
    listening(other.get(), "Other");

    // The reference keeps the node alive while it has no parent.
    RefPtr<Node> leaving = listening(scene, "Leaving");
    EXPECT_EQ(offerOrder(), "Leaving In");
    // Passing false keeps the node's listener registered, so it can be heard again once the node
    // is added back.
    leaving->removeFromParentAndCleanup(false);
    EXPECT_TRUE(dispatcher()->hasEventListener(EventListenerTouchOneByOne::LISTENER_ID));
    EXPECT_EQ(offerOrder(), "In");

    // Coming back resumes it, in its new place.
    scene->addChild(leaving.get(), -1);
    EXPECT_EQ(offerOrder(), "In Leaving");
}

TEST_F(DispatchOrderTest, ANodeThatOnlyNamesAParentIsNotInTheTree) {
    listening(scene, "In");
    // Like a clipping stencil: a parent for its transforms, but not a child.
    RefPtr<Node> stencil = Node::create();
    stencil->setContentSize(Size(1363, 768));
    stencil->setParent(scene);
    // Entered by hand, the node is running and its listener is not paused. It goes unheard because
    // the scene does not have it among its children.
    stencil->onEnter();
    probe(stencil.get(), "Stencil", listenOnly());
    EXPECT_EQ(offerOrder(), "In");
    stencil->onExit();
    stencil->setParent(nullptr);
}

TEST_F(DispatchOrderTest, ListenerOnARunningNodeHearsAtOnce) {
    Node* a = addNode(scene, Rect(0, 0, 100, 100));
    auto* l = probe(a, "A", listenOnly());
    EXPECT_FALSE(l->isPaused());
    EXPECT_EQ(offerOrder(), "A");

    RefPtr<Node> later = Node::create();
    auto* pl = probe(later.get(), "Later", listenOnly());
    // A listener put on a node that is not running starts paused, and adding the node to the
    // running scene wakes it.
    EXPECT_TRUE(pl->isPaused());
    scene->addChild(later.get());
    EXPECT_FALSE(pl->isPaused());
    EXPECT_EQ(offerOrder(), "Later A");
}

TEST_F(DispatchOrderTest, DisabledListenersAndDispatcherAreSkippedButInvisibleNodesAreNot) {
    Node* a = listening(scene, "A");
    Node* b = listening(scene, "B");
    // Visibility is the listener's own business (hit tests decide).
    a->setVisible(false);
    scene->setVisible(false);
    EXPECT_EQ(offerOrder(), "B A");

    dispatcher()->removeEventListenersForTarget(b);
    // B's first listener is replaced by a disabled one. Turning the dispatcher off and on later
    // does not enable it, so the last order is still "A".
    probe(b, "B", listenOnly())->setEnabled(false);
    EXPECT_EQ(offerOrder(), "A");

    dispatcher()->setEnabled(false);
    EXPECT_EQ(offerOrder(), "");
    dispatcher()->setEnabled(true);
    EXPECT_EQ(offerOrder(), "A");
}

TEST_F(DispatchOrderTest, SceneChangesDecideWhichTreeHears) {
    listening(scene, "Old");
    Scene* pushed = Scene::create();
    listening(pushed, "New");
    director()->pushScene(pushed);
    EXPECT_EQ(offerOrder(), "Old");  // the change waits for the next frame
    frame();
    EXPECT_EQ(offerOrder(), "New");
    // The pushed-over scene kept its listener, so "Old" is heard again without a new registration.
    director()->popScene();
    frame();
    EXPECT_EQ(offerOrder(), "Old");

    Scene* replacement = Scene::create();
    listening(replacement, "Replacement");
    director()->replaceScene(replacement);
    frame();
    EXPECT_EQ(offerOrder(), "Replacement");
}
