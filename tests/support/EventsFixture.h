#pragma once
// Shared helpers of the event tests: a running scene, rectangles of nodes that
// take touches, and a journal of what each listener heard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/NotificationCenter.h"
#include "engine/events/Touch.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

namespace evtest {

using namespace eng;

// Words separated by one space, e.g. "F:b1 B:b1 F:m1".
struct Journal {
    std::vector<std::string> words;
    void add(const std::string& w) { words.push_back(w); }
    void clear() { words.clear(); }
    std::string str() const {
        std::string s;
        for (const auto& w : words) s += (s.empty() ? "" : " ") + w;
        return s;
    }
};

struct ProbeOptions {
    bool claim = true;    // began returns true when the touch is inside the node
    bool swallow = true;
    bool hitTest = true;  // false: claims wherever the touch is
};

// Offers each touch to everybody without claiming it: the journal then shows
// the calling order.
inline ProbeOptions listenOnly() {
    ProbeOptions o;
    o.claim = false;
    return o;
}

inline bool touchInside(Node* node, Touch* t) {
    const Size& s = node->getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(node->convertTouchToNodeSpace(t));
}

// A one-by-one listener on `node` that writes name:b<id>, :m, :e, :c.
inline EventListenerTouchOneByOne* makeProbe(Node* node, const std::string& name, Journal& j,
                                             ProbeOptions o = ProbeOptions()) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(o.swallow);
    l->onTouchBegan = [node, name, &j, o](Touch* t, Event*) {
        j.add(name + ":b" + std::to_string(t->getId()));
        return o.claim && (!o.hitTest || touchInside(node, t));
    };
    l->onTouchMoved = [name, &j](Touch* t, Event*) { j.add(name + ":m" + std::to_string(t->getId())); };
    l->onTouchEnded = [name, &j](Touch* t, Event*) { j.add(name + ":e" + std::to_string(t->getId())); };
    l->onTouchCancelled = [name, &j](Touch* t, Event*) { j.add(name + ":c" + std::to_string(t->getId())); };
    return l;
}

inline std::string ids(const std::vector<Touch*>& touches) {
    std::string s;
    for (Touch* t : touches) s += std::to_string(t->getId());
    return s;
}

class EventsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
    }

    void frame() { advance(kFrame); }
    EventDispatcher* dispatcher() const { return Director::getInstance()->getEventDispatcher(); }

    // A node covering `r` of its parent's space.
    Node* addNode(Node* parent, const Rect& r, int z = 0) {
        Node* n = Node::create();
        n->setContentSize(r.size);
        n->setPosition(r.origin);
        parent->addChild(n, z);
        return n;
    }
    EventListenerTouchOneByOne* probe(Node* node, const std::string& name, ProbeOptions o = ProbeOptions()) {
        auto* l = makeProbe(node, name, journal, o);
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // A tap that nobody needs to claim: each listener writes its name when offered.
    void tap(const Vec2& p, int id = 1) {
        TouchInput::began(id, p);
        TouchInput::ended(id, p);
    }

    Scene* scene = nullptr;
    Journal journal;
};

} // namespace evtest
