#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
const char* const kTag = "EventDispatcher";

// One registration. A listener is retained by its record; records of removed
// listeners stay alive until no dispatch is running, so that a dispatch in
// progress can still look at them.
struct Record {
    EventListener* listener = nullptr;
    Node* node = nullptr;  // scene-graph target, null for fixed priority
    int priority = 0;
    bool removed = false;
};

// Where a node stands among its siblings: drawn by local z-order, then arrival,
// then place in the parent's list (a visit sorts its children stably).
struct Step {
    int z;
    unsigned int arrival;
    size_t index;
};

// The steps from `root` down to `node` (empty for the root itself). False when
// the node is not in root's tree: a parent chain that does not reach it, or a
// node that names a parent without being one of its children (a clipping
// stencil, for one).
bool pathFrom(const Node* root, const Node* node, std::vector<Step>& steps) {
    steps.clear();
    for (const Node* n = node; n != root; n = n->getParent()) {
        const Node* parent = n->getParent();
        if (!parent) return false;
        const std::vector<Node*>& kids = parent->getChildren().raw();
        auto it = std::find(kids.begin(), kids.end(), n);
        if (it == kids.end()) return false;
        steps.push_back({n->getLocalZOrder(), n->getOrderOfArrival(), static_cast<size_t>(it - kids.begin())});
    }
    std::reverse(steps.begin(), steps.end());
    return true;
}

// True when the node at path `a` is drawn before the one at path `b`: below
// their last shared ancestor the sibling order decides; when one is the
// other's ancestor, a descendant under a negative z-order child is drawn before it.
bool drawnBefore(const std::vector<Step>& a, const std::vector<Step>& b) {
    const size_t shared = std::min(a.size(), b.size());
    for (size_t i = 0; i < shared; ++i) {
        if (a[i].index == b[i].index) continue;  // same parent, same index: the same node
        if (a[i].z != b[i].z) return a[i].z < b[i].z;
        if (a[i].arrival != b[i].arrival) return a[i].arrival < b[i].arrival;
        return a[i].index < b[i].index;
    }
    if (a.size() < b.size()) return b[shared].z >= 0;  // a is b's ancestor
    if (b.size() < a.size()) return a[shared].z < 0;   // b is a's ancestor
    return false;                                      // the same node
}
} // namespace

struct EventDispatcher::Impl {
    std::vector<Record*> records;    // live registrations, in registration order
    std::vector<Record*> graveyard;  // removed, freed when no dispatch runs
    int depth = 0;                   // nesting of dispatches in progress

    // Retains and records a listener that passed the registration checks.
    void add(EventListener* listener, Node* node, int fixedPriority);

    Record* find(const EventListener* l) const {
        for (Record* r : records)
            if (r->listener == l) return r;
        return nullptr;
    }

    void retire(Record* r) {
        r->removed = true;
        EventListener* l = r->listener;
        l->_registered = false;
        l->_node = nullptr;
        if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
            static_cast<EventListenerTouchOneByOne*>(l)->claimedTouches.clear();
        auto it = std::find(records.begin(), records.end(), r);
        if (it != records.end()) records.erase(it);
        graveyard.push_back(r);
    }

    template <typename Pred>
    void retireIf(Pred pred) {
        std::vector<Record*> hit;
        for (Record* r : records)
            if (pred(r)) hit.push_back(r);
        for (Record* r : hit) retire(r);
        flush();
    }

    // Releases removed listeners once no dispatch can still reach them. Releasing
    // may remove further listeners (a callback's captures going away), hence the loop.
    void flush() {
        if (depth > 0) return;
        while (!graveyard.empty()) {
            std::vector<Record*> dead;
            dead.swap(graveyard);
            for (Record* r : dead) {
                r->listener->release();
                delete r;
            }
        }
    }

    // The listeners of one id and kind in calling order: negative fixed
    // priorities, the scene-graph ones front to back, then the other fixed
    // priorities. Only the listeners' own nodes are placed in the draw order,
    // not the whole tree. The kind keeps a custom event named like a touch or
    // keyboard listener id from reaching those listeners, and the other way round.
    std::vector<Record*> ordered(const std::string& id, EventListener::Type type) const {
        std::vector<Record*> before, graph, after;
        for (Record* r : records) {
            if (r->listener->getListenerID() != id || r->listener->getType() != type) continue;
            if (r->node) graph.push_back(r);
            else if (r->priority < 0) before.push_back(r);
            else after.push_back(r);
        }
        auto byPriority = [](const Record* a, const Record* b) { return a->priority < b->priority; };
        std::stable_sort(before.begin(), before.end(), byPriority);
        std::stable_sort(after.begin(), after.end(), byPriority);

        std::vector<Record*> out(before);
        const Scene* running = graph.empty() ? nullptr : Director::getInstance()->getRunningScene();
        if (running) {
            struct Placed {
                Record* r;
                float globalZ;
                std::vector<Step> path;
            };
            std::vector<Placed> placed;
            placed.reserve(graph.size());
            std::vector<Step> path;
            for (Record* r : graph)
                if (pathFrom(running, r->node, path)) placed.push_back({r, r->node->getGlobalZOrder(), path});
            // Drawn last, touched first.
            std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
                if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
                return drawnBefore(b.path, a.path);
            });
            for (const Placed& p : placed) out.push_back(p.r);
        }
        out.insert(out.end(), after.begin(), after.end());
        return out;
    }

    // Pauses or resumes the listeners of `target` (and of its subtree).
    void setPaused(Node* target, bool recursive, bool paused);

    static bool callable(const Record* r) {
        if (r->removed) return false;
        const EventListener* l = r->listener;
        if (!l->isEnabled()) return false;
        if (r->node && (l->isPaused() || !r->node->isRunning())) return false;
        return true;
    }

    void dispatchTouch(EventTouch* event);
    void dispatchKeyboard(EventKeyboard* event);
    void dispatchCustom(EventCustom* event);
};

namespace {
struct DepthGuard {
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
    int& depth;
};
} // namespace

EventDispatcher::EventDispatcher() : _impl(new Impl) {}

EventDispatcher::~EventDispatcher() {
    std::vector<Record*> all;
    all.swap(_impl->records);
    all.insert(all.end(), _impl->graveyard.begin(), _impl->graveyard.end());
    _impl->graveyard.clear();
    for (Record* r : all) {
        if (!r->removed) {
            r->listener->_registered = false;
            r->listener->_node = nullptr;
        }
        r->listener->release();
        delete r;
    }
    delete _impl;
}

// --- registration ------------------------------------------------------------

namespace {
// The checks both kinds of registration share; false (with a log line) when
// the listener cannot be added.
bool acceptable(const EventListener* listener) {
    if (!listener->checkAvailable()) {
        logPrint(LOG_ERROR, kTag, "listener %s has no handler", listener->getListenerID().c_str());
        return false;
    }
    if (listener->isRegistered()) {
        logPrint(LOG_WARN, kTag, "listener %s is already registered", listener->getListenerID().c_str());
        return false;
    }
    return true;
}
} // namespace

void EventDispatcher::Impl::add(EventListener* listener, Node* node, int fixedPriority) {
    listener->retain();
    listener->_registered = true;
    listener->_node = node;
    listener->_fixedPriority = fixedPriority;
    listener->_paused = node && !node->isRunning();
    auto* r = new Record;
    r->listener = listener;
    r->node = node;
    r->priority = fixedPriority;
    records.push_back(r);
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logPrint(LOG_ERROR, kTag, "scene-graph listener needs a listener and a node");
        return;
    }
    if (acceptable(listener)) _impl->add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (fixedPriority == 0) {
        logPrint(LOG_ERROR, kTag, "fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (acceptable(listener)) _impl->add(listener, nullptr, fixedPriority);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* l = EventListenerCustom::create(eventName, callback);
    addEventListenerWithFixedPriority(l, 1);
    return l->isRegistered() ? l : nullptr;
}

// --- removal -----------------------------------------------------------------

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    _impl->retireIf([listener](const Record* r) { return r->listener == listener; });
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    _impl->retireIf([type](const Record* r) { return r->listener->getType() == type; });
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    _impl->retireIf([target](const Record* r) { return r->node == target; });
    if (recursive) {
        Vector<Node*> kids = target->getChildren();
        for (Node* c : kids) removeEventListenersForTarget(c, true);
    }
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    _impl->retireIf([&eventName](const Record* r) {
        return r->listener->getType() == EventListener::Type::CUSTOM && r->listener->getListenerID() == eventName;
    });
}

void EventDispatcher::removeAllEventListeners() {
    _impl->retireIf([](const Record*) { return true; });
}

// --- pause, resume, priority -------------------------------------------------

void EventDispatcher::Impl::setPaused(Node* target, bool recursive, bool paused) {
    for (Record* r : records)
        if (r->node == target) r->listener->_paused = paused;
    if (recursive)
        for (Node* c : target->getChildren()) setPaused(c, true, paused);
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (target) _impl->setPaused(target, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (target) _impl->setPaused(target, recursive, false);
}

void EventDispatcher::setPriority(EventListener* listener, int fixedPriority) {
    Record* r = listener ? _impl->find(listener) : nullptr;
    if (!r) return;
    if (r->node) {
        logPrint(LOG_WARN, kTag, "setPriority ignored for a scene-graph listener");
        return;
    }
    // A fixed listener keeps being fixed; 0 orders it right after the scene graph.
    r->priority = fixedPriority;
    listener->_fixedPriority = fixedPriority;
}

bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    for (const Record* r : _impl->records)
        if (r->listener->getListenerID() == listenerID) return true;
    return false;
}

// --- dispatch ----------------------------------------------------------------

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || !event) return;
    if (!_inputEnabled && event->getType() != Event::Type::CUSTOM) return;
    {
        DepthGuard guard(_impl->depth);
        switch (event->getType()) {
            case Event::Type::TOUCH: _impl->dispatchTouch(static_cast<EventTouch*>(event)); break;
            case Event::Type::KEYBOARD: _impl->dispatchKeyboard(static_cast<EventKeyboard*>(event)); break;
            case Event::Type::CUSTOM: _impl->dispatchCustom(static_cast<EventCustom*>(event)); break;
        }
        event->setCurrentTarget(nullptr);
    }
    _impl->flush();
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::Impl::dispatchCustom(EventCustom* event) {
    for (Record* r : ordered(event->getEventName(), EventListener::Type::CUSTOM)) {
        if (!callable(r)) continue;
        event->setCurrentTarget(r->node);
        static_cast<EventListenerCustom*>(r->listener)->invoke(event);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::Impl::dispatchKeyboard(EventKeyboard* event) {
    for (Record* r : ordered(EventListenerKeyboard::LISTENER_ID, EventListener::Type::KEYBOARD)) {
        if (!callable(r)) continue;
        auto* l = static_cast<EventListenerKeyboard*>(r->listener);
        event->setCurrentTarget(r->node);
        auto fn = event->isPressed() ? l->onKeyPressed : l->onKeyReleased;
        if (fn) fn(event->getKeyCode(), event);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::Impl::dispatchTouch(EventTouch* event) {
    const std::vector<Touch*> touches = event->getTouches();
    if (touches.empty()) return;
    const EventTouch::EventCode code = event->getEventCode();
    const bool finishing = code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;

    const std::vector<Record*> single =
        ordered(EventListenerTouchOneByOne::LISTENER_ID, EventListener::Type::TOUCH_ONE_BY_ONE);
    const std::vector<Record*> multi =
        ordered(EventListenerTouchAllAtOnce::LISTENER_ID, EventListener::Type::TOUCH_ALL_AT_ONCE);
    std::vector<Touch*> remaining = touches;
    bool stopped = false;

    for (Touch* touch : touches) {
        if (stopped) break;
        for (Record* r : single) {
            if (!callable(r)) continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(r->listener);
            event->setCurrentTarget(r->node);
            bool swallow = false;
            if (code == EventTouch::EventCode::BEGAN) {
                // Handlers run from copies: a handler may replace itself.
                auto began = l->onTouchBegan;
                bool claimed = began && began(touch, event);
                if (claimed && !r->removed) {
                    l->claimedTouches.push_back(touch);
                    swallow = l->isSwallowTouches();
                }
            } else {
                auto it = std::find(l->claimedTouches.begin(), l->claimedTouches.end(), touch);
                if (it != l->claimedTouches.end()) {
                    // The claim goes before the handler runs: the touch is over for it.
                    if (finishing) l->claimedTouches.erase(it);
                    swallow = l->isSwallowTouches();
                    std::function<void(Touch*, Event*)> fn;
                    switch (code) {
                        case EventTouch::EventCode::MOVED: fn = l->onTouchMoved; break;
                        case EventTouch::EventCode::ENDED: fn = l->onTouchEnded; break;
                        case EventTouch::EventCode::CANCELLED: fn = l->onTouchCancelled; break;
                        case EventTouch::EventCode::BEGAN: break;
                    }
                    if (fn) fn(touch, event);
                }
            }
            if (event->isStopped()) {
                stopped = true;
                break;
            }
            if (swallow) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch), remaining.end());
                break;
            }
        }
    }

    if (!stopped && !remaining.empty()) {
        for (Record* r : multi) {
            if (!callable(r)) continue;
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(r->listener);
            event->setCurrentTarget(r->node);
            std::function<void(const std::vector<Touch*>&, Event*)> fn;
            switch (code) {
                case EventTouch::EventCode::BEGAN: fn = l->onTouchesBegan; break;
                case EventTouch::EventCode::MOVED: fn = l->onTouchesMoved; break;
                case EventTouch::EventCode::ENDED: fn = l->onTouchesEnded; break;
                case EventTouch::EventCode::CANCELLED: fn = l->onTouchesCancelled; break;
            }
            if (fn) fn(remaining, event);
            if (event->isStopped()) break;
        }
    }

    // A finished touch is no one's any more, also not of listeners that were
    // paused or skipped (their claim would otherwise outlive the touch).
    if (finishing) {
        for (Record* r : records) {
            if (r->listener->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(r->listener)->claimedTouches;
            for (Touch* t : touches) claimed.erase(std::remove(claimed.begin(), claimed.end(), t), claimed.end());
        }
    }
}

} // namespace eng
