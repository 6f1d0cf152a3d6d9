#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>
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

using DrawOrder = std::unordered_map<const Node*, size_t>;

// Numbers every node of the tree in the order it is drawn: children sorted by
// local z-order then arrival, the negative ones before the parent.
void collectDrawOrder(Node* node, DrawOrder& order) {
    std::vector<Node*> kids(node->getChildren().raw());
    std::stable_sort(kids.begin(), kids.end(), [](const Node* a, const Node* b) {
        if (a->getLocalZOrder() != b->getLocalZOrder()) return a->getLocalZOrder() < b->getLocalZOrder();
        return a->getOrderOfArrival() < b->getOrderOfArrival();
    });
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectDrawOrder(kids[i], order);
    size_t index = order.size();
    order.emplace(node, index);
    for (; i < kids.size(); ++i) collectDrawOrder(kids[i], order);
}
} // namespace

struct EventDispatcher::Impl {
    std::vector<Record*> records;    // live registrations, in registration order
    std::vector<Record*> graveyard;  // removed, freed when no dispatch runs
    int depth = 0;                   // nesting of dispatches in progress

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

    // The listeners of one id in calling order: negative fixed priorities, the
    // scene-graph ones front to back, then the other fixed priorities.
    // `order` is filled on first need and may be shared by several lookups of one dispatch.
    std::vector<Record*> ordered(const std::string& id, DrawOrder& order) const {
        std::vector<Record*> before, graph, after;
        for (Record* r : records) {
            if (r->listener->getListenerID() != id) continue;
            if (r->node) graph.push_back(r);
            else if (r->priority < 0) before.push_back(r);
            else after.push_back(r);
        }
        auto byPriority = [](const Record* a, const Record* b) { return a->priority < b->priority; };
        std::stable_sort(before.begin(), before.end(), byPriority);
        std::stable_sort(after.begin(), after.end(), byPriority);

        std::vector<Record*> out(before);
        if (!graph.empty()) {
            Scene* running = Director::getInstance()->getRunningScene();
            if (running) {
                if (order.empty()) collectDrawOrder(running, order);
                struct Keyed {
                    Record* r;
                    float globalZ;
                    size_t index;
                };
                std::vector<Keyed> keyed;
                for (Record* r : graph) {
                    auto it = order.find(r->node);
                    if (it != order.end()) keyed.push_back({r, r->node->getGlobalZOrder(), it->second});
                }
                // Drawn last, touched first.
                std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                    if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
                    return a.index > b.index;
                });
                for (const Keyed& k : keyed) out.push_back(k.r);
            }
        }
        out.insert(out.end(), after.begin(), after.end());
        return out;
    }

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

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        logPrint(LOG_ERROR, kTag, "scene-graph listener needs a listener and a node");
        return;
    }
    if (!listener->checkAvailable()) {
        logPrint(LOG_ERROR, kTag, "listener %s has no handler", listener->getListenerID().c_str());
        return;
    }
    if (listener->isRegistered()) {
        logPrint(LOG_WARN, kTag, "listener %s is already registered", listener->getListenerID().c_str());
        return;
    }
    listener->retain();
    listener->_registered = true;
    listener->_node = node;
    listener->_fixedPriority = 0;
    listener->_paused = !node->isRunning();
    auto* r = new Record;
    r->listener = listener;
    r->node = node;
    _impl->records.push_back(r);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!listener) return;
    if (fixedPriority == 0) {
        logPrint(LOG_ERROR, kTag, "fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (!listener->checkAvailable()) {
        logPrint(LOG_ERROR, kTag, "listener %s has no handler", listener->getListenerID().c_str());
        return;
    }
    if (listener->isRegistered()) {
        logPrint(LOG_WARN, kTag, "listener %s is already registered", listener->getListenerID().c_str());
        return;
    }
    listener->retain();
    listener->_registered = true;
    listener->_node = nullptr;
    listener->_fixedPriority = fixedPriority;
    listener->_paused = false;
    auto* r = new Record;
    r->listener = listener;
    r->priority = fixedPriority;
    _impl->records.push_back(r);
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

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    for (Record* r : _impl->records)
        if (r->node == target) r->listener->_paused = true;
    if (recursive)
        for (Node* c : target->getChildren()) pauseEventListenersForTarget(c, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    for (Record* r : _impl->records)
        if (r->node == target) r->listener->_paused = false;
    if (recursive)
        for (Node* c : target->getChildren()) resumeEventListenersForTarget(c, true);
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
    DrawOrder order;
    for (Record* r : ordered(event->getEventName(), order)) {
        if (!callable(r)) continue;
        event->setCurrentTarget(r->node);
        static_cast<EventListenerCustom*>(r->listener)->invoke(event);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::Impl::dispatchKeyboard(EventKeyboard* event) {
    DrawOrder order;
    for (Record* r : ordered(EventListenerKeyboard::LISTENER_ID, order)) {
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

    DrawOrder order;
    const std::vector<Record*> single = ordered(EventListenerTouchOneByOne::LISTENER_ID, order);
    const std::vector<Record*> multi = ordered(EventListenerTouchAllAtOnce::LISTENER_ID, order);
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
