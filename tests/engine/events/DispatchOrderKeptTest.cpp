// The dispatcher keeps the calling order of its listeners between events. Here
// the trees and the listeners change after an event (and during one), and the
// next event must offer the touch in the order a fresh walk of the tree in
// draw order gives: front to back, a higher global z-order first.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "support/EventsFixture.h"

using namespace evtest;

namespace {

class DispatchOrderKeptTest : public EventsTest {
protected:
    // A full-window node whose listener only writes its name.
    Node* listening(Node* parent, const std::string& name, int z = 0) {
        Node* n = addNode(parent, Rect(0, 0, 1363, 768), z);
        names[n] = name;
        probe(n, name, listenOnly());
        return n;
    }

    // The tap's order against the walk's, the tap first.
    void expectOrderOfTheTree(const char* when) {
        const std::string offered = offerOrder();
        EXPECT_EQ(offered, expectedOrder()) << when;
    }

    // Who the dispatcher offers a tap to, in its order.
    std::string offerOrder() {
        journal.clear();
        tap(Vec2(10, 10));
        return names_of(journal.words);
    }

    // The listening nodes of the running scene, front to back, from a walk of
    // the tree in draw order (as a visit sorts and draws it). Only running,
    // unpaused listeners are named: the others hear nothing.
    std::string expectedOrder() {
        std::vector<Node*> drawn;
        std::function<void(Node*)> walk = [&](Node* n) {
            // Sorted as a visit sorts them, without touching the tree.
            std::vector<Node*> kids = n->getChildren().raw();
            std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) {
                if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
                return a->getOrderOfArrival() < b->getOrderOfArrival();
            });
            size_t i = 0;
            for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i]);
            drawn.push_back(n);
            for (; i < kids.size(); ++i) walk(kids[i]);
        };
        walk(director()->getRunningScene());
        std::reverse(drawn.begin(), drawn.end());
        std::stable_sort(drawn.begin(), drawn.end(),
                         [](const Node* a, const Node* b) { return a->getGlobalZOrder() > b->getGlobalZOrder(); });
        std::string s;
        for (Node* n : drawn) {
            auto it = names.find(n);
            if (it == names.end() || !n->isRunning() || paused.count(n)) continue;
            s += (s.empty() ? "" : " ") + it->second;
        }
        return s;
    }

    static std::string names_of(const std::vector<std::string>& words) {
        std::string s;
        for (const auto& w : words) s += (s.empty() ? "" : " ") + w.substr(0, w.find(':'));
        return s;
    }

    // A tree of two groups with listeners on groups and children.
    void buildTwoGroups() {
        Node* a = listening(scene, "A");
        listening(a, "A1");
        listening(a, "A2", 2);
        listening(a, "A3", -1);
        Node* b = listening(scene, "B", 1);
        listening(b, "B1");
        listening(b, "B2", -2);
    }

    // No nodes, no listeners, nothing named or paused.
    void startAfresh() {
        scene->removeAllChildren();
        dispatcher()->removeAllEventListeners();
        names.clear();
        paused.clear();
    }

    Node* named(const std::string& name) const {
        for (const auto& [n, s] : names)
            if (s == name) return n;
        return nullptr;
    }

    std::map<Node*, std::string> names;
    std::set<Node*> paused;
};

struct ChangeCase {
    const char* title;
    std::function<void()> change;
};

} // namespace

TEST_F(DispatchOrderKeptTest, ChangesBetweenEventsReorderTheNextOne) {
    const std::vector<ChangeCase> cases = {
        {"a node added in front", [this] { listening(scene, "New", 5); }},
        {"a node added under a group, behind its parent",
         [this] { listening(named("B"), "New", -7); }},
        {"a node removed", [this] { named("A2")->removeFromParent(); }},
        {"a group removed with its children", [this] { named("B")->removeFromParent(); }},
        {"a group's children all removed", [this] { named("A")->removeAllChildren(); }},
        {"a local z-order set", [this] { named("A1")->setLocalZOrder(9); }},
        {"a group's local z-order set", [this] { named("A")->setLocalZOrder(3); }},
        {"a child brought to the back of its parent", [this] { named("B1")->setLocalZOrder(-5); }},
        {"the same z-order set again (a later arrival)",
         [this] { named("A")->setLocalZOrder(1); }},
        {"a global z-order set", [this] { named("A3")->setGlobalZOrder(2); }},
        {"a node moved to another parent",
         [this] {
             RefPtr<Node> n(named("A1"));
             n->removeFromParentAndCleanup(false);
             named("B")->addChild(n.get(), 4);
         }},
        {"a node moved to the scene, behind everything",
         [this] {
             RefPtr<Node> n(named("B1"));
             n->removeFromParentAndCleanup(false);
             scene->addChild(n.get(), -1);
         }},
        {"a listener added to a running node",
         [this] {
             Node* plain = addNode(named("A"), Rect(0, 0, 1363, 768), 1);
             names[plain] = "Late";
             probe(plain, "Late", listenOnly());
         }},
        {"a listener removed", [this] {
             dispatcher()->removeEventListenersForTarget(named("B"));
             names.erase(named("B"));
         }},
        {"a node paused and another resumed after a pause",
         [this] {
             named("A1")->pause();
             paused.insert(named("A1"));
             named("B2")->pause();
             named("B2")->resume();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        startAfresh();
        buildTwoGroups();
        expectOrderOfTheTree("first event");  // the order is kept from here on
        expectOrderOfTheTree("second event");
        c.change();
        expectOrderOfTheTree("after the change");
    }
}

TEST_F(DispatchOrderKeptTest, ManySeededChangesKeepMatchingTheDrawOrder) {
    std::mt19937 rng(20240611);
    std::vector<Node*> nodes{scene};
    auto pick = [&](size_t from = 0) { return nodes[from + rng() % (nodes.size() - from)]; };
    int made = 0;
    for (int step = 0; step < 300; ++step) {
        const unsigned what = rng() % 6;
        if (what <= 1 || nodes.size() < 4) {
            Node* parent = pick();
            nodes.push_back(listening(parent, "N" + std::to_string(made++), static_cast<int>(rng() % 7) - 3));
        } else if (what == 2) {
            Node* n = pick(1);
            n->setLocalZOrder(static_cast<int>(rng() % 7) - 3);
        } else if (what == 3) {
            Node* n = pick(1);
            n->setGlobalZOrder(rng() % 4 == 0 ? 1.0f : 0.0f);
        } else if (what == 4) {
            // Moved under a node that is not in its own subtree.
            Node* n = pick(1);
            Node* to = pick();
            bool inside = false;
            for (Node* p = to; p; p = p->getParent()) inside = inside || p == n;
            if (!inside) {
                RefPtr<Node> keep(n);
                n->removeFromParentAndCleanup(false);
                to->addChild(n, static_cast<int>(rng() % 7) - 3);
            }
        } else {
            // A subtree leaves for good.
            Node* n = pick(1);
            std::function<void(Node*)> drop = [&](Node* d) {
                for (Node* c : d->getChildren()) drop(c);
                nodes.erase(std::find(nodes.begin(), nodes.end(), d));
                names.erase(d);
            };
            drop(n);
            n->removeFromParent();
        }
        const std::string offered = offerOrder();
        ASSERT_EQ(offered, expectedOrder()) << "after step " << step;
    }
}

TEST_F(DispatchOrderKeptTest, ChangesDuringAnEventWaitForTheNextOne) {
    struct DuringCase {
        const char* title;
        std::function<void()> change;  // run by the first listener offered the tap
        const char* thisEvent;                               // who hears the rest of this event
    };
    const std::vector<DuringCase> cases = {
        {"a listener added", [this] { listening(scene, "New", 5); }, "B1 B B2 A2 A1 A A3"},
        {"a listener removed",
         [this] {
             dispatcher()->removeEventListenersForTarget(named("A1"));
             names.erase(named("A1"));
         },
         "B1 B B2 A2 A A3"},
        {"a node paused",
         [this] {
             named("A2")->pause();
             paused.insert(named("A2"));
         },
         "B1 B B2 A1 A A3"},
        {"a node reordered", [this] { named("A3")->setLocalZOrder(8); },
         "B1 B B2 A2 A1 A A3"},
        {"a node removed", [this] { named("A")->removeFromParent(); }, "B1 B B2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        startAfresh();
        // A fixed listener before the scene graph makes the change once, when armed.
        bool done = true;
        auto* first = EventListenerTouchOneByOne::create();
        first->onTouchBegan = [this, &done, &c](Touch*, Event*) {
            if (!done) {
                done = true;
                c.change();
            }
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(first, -1);
        buildTwoGroups();
        ASSERT_EQ(offerOrder(), "B1 B B2 A2 A1 A A3");  // kept from here on
        done = false;
        EXPECT_EQ(offerOrder(), c.thisEvent);
        expectOrderOfTheTree("the next event");
    }
}

TEST_F(DispatchOrderKeptTest, NodesJoiningTheTreeBringTheirListenersAlong) {
    buildTwoGroups();
    // Listened to before it is in any tree: not offered until it joins.
    RefPtr<Node> loose = Node::create();
    loose->setContentSize(Size(1363, 768));
    names[loose.get()] = "Loose";
    probe(loose.get(), "Loose", listenOnly());
    Node* child = addNode(loose.get(), Rect(0, 0, 1363, 768), -1);
    names[child] = "Child";
    probe(child, "Child", listenOnly());
    expectOrderOfTheTree("before it joins");
    named("A")->addChild(loose.get(), 1);
    expectOrderOfTheTree("after it joined a group");
    // It leaves with its subtree and comes back elsewhere, its listeners kept.
    loose->removeFromParentAndCleanup(false);
    expectOrderOfTheTree("after it left");
    scene->addChild(loose.get(), 2);
    expectOrderOfTheTree("after it came back in front");
}
