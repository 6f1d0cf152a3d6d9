#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Prefetch.h"
#include "engine/events/Event.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
const char* const kTag = "EventDispatcher";

// One registration. A listener is retained by its record until it is removed
// and no dispatch runs any more. Removed records stay in the lists (marked)
// until a compaction, which only runs while no dispatch is in progress, so
// that a dispatch can still look at every record it was handed.
// The first and last cache lines of a range, for asking the memory system
// ahead (most ranges span one or two lines).
struct FetchLines {
    const char* first = nullptr;
    const char* last = nullptr;
};

// The lines under a listener's range, at most eight.
FetchLines linesOf(const ListenerFetchRange& r) {
    if (!r.at || r.bytes == 0) return {};
    constexpr uintptr_t kLine = 64, kMaxLines = 8;
    const uintptr_t from = reinterpret_cast<uintptr_t>(r.at) & ~(kLine - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(r.at) + r.bytes - 1) & ~(kLine - 1);
    return {reinterpret_cast<const char*>(from), reinterpret_cast<const char*>(std::min(to, from + (kMaxLines - 1) * kLine))};
}

// A record fills a cache line of its own, with what a dispatch asks for ahead
// of the listener (the lines its handlers read), so that one look at the
// record names them all.
struct alignas(64) Record {
    EventListener* listener = nullptr;  // null once a removed listener is released
    Node* node = nullptr;               // scene-graph target, null for fixed priority
    int priority = 0;
    bool removed = false;
    bool claiming = false;  // in the dispatcher's list of one-by-one listeners holding touches
    std::array<FetchLines, 2> fetch{};  // the listener's ranges, as lines
};
static_assert(sizeof(Record) == 64);

// Where a node stands among its siblings: drawn by local z-order, then arrival,
// then place in the parent's list (a visit sorts its children stably).
struct Step {
    int z;
    unsigned int arrival;
    size_t index;
};

// True when the node at path `a` is drawn before the one at path `b`: below
// their last shared ancestor the sibling order decides; when one is the
// other's ancestor, a descendant under a negative z-order child is drawn before it.
bool drawnBefore(const Step* a, size_t aSize, const Step* b, size_t bSize) {
    const size_t shared = std::min(aSize, bSize);
    for (size_t i = 0; i < shared; ++i) {
        if (a[i].index == b[i].index) continue;  // same parent, same index: the same node
        if (a[i].z != b[i].z) return a[i].z < b[i].z;
        if (a[i].arrival != b[i].arrival) return a[i].arrival < b[i].arrival;
        return a[i].index < b[i].index;
    }
    if (aSize < bSize) return b[shared].z >= 0;  // a is b's ancestor
    if (bSize < aSize) return a[shared].z < 0;   // b is a's ancestor
    return false;                                // the same node
}

// Places the nodes of scene-graph listeners in the draw order of one tree.
// Each parent's children are indexed once, so a node's place costs its depth.
class TreePlacer {
public:
    explicit TreePlacer(const Node* root) : _root(root) {}

    // Appends the steps from the root down to `node` (none for the root
    // itself). False when the node is not in the root's tree: a parent chain
    // that does not reach it, or a node that names a parent without being one
    // of its children (a clipping stencil, for one).
    bool appendPath(const Node* node, std::vector<Step>& out) {
        const size_t first = out.size();
        for (const Node* n = node; n != _root; n = n->getParent()) {
            const Node* parent = n->getParent();
            size_t index = 0;
            if (!parent || !indexAmongSiblings(parent, n, index)) {
                out.resize(first);
                return false;
            }
            out.push_back({n->getLocalZOrder(), n->getOrderOfArrival(), index});
        }
        std::reverse(out.begin() + static_cast<long>(first), out.end());
        return true;
    }

private:
    struct Place {
        const Node* parent;
        size_t index;
    };

    bool indexAmongSiblings(const Node* parent, const Node* child, size_t& index) {
        auto it = _places.find(child);
        if (it == _places.end() && _indexedParents.insert(parent).second) {
            const std::vector<Node*>& kids = parent->getChildren().raw();
            for (size_t i = 0; i < kids.size(); ++i) _places.emplace(kids[i], Place{parent, i});
            it = _places.find(child);
        }
        if (it == _places.end() || it->second.parent != parent) return false;
        index = it->second.index;
        return true;
    }

    const Node* _root;
    std::unordered_map<const Node*, Place> _places;
    std::unordered_set<const Node*> _indexedParents;
};

using OrderedList = std::shared_ptr<const std::vector<Record*>>;
} // namespace

struct EventDispatcher::Impl {
    // The listeners of one id and kind. Their calling order is kept until a
    // listener of the id and kind is added, removed or given another priority,
    // or, when some of them are scene-graph listeners, until a tree changes
    // (the nodes' revision) or another scene runs. The kind keeps a custom
    // event named like a touch or keyboard listener id from reaching those
    // listeners, and the other way round.
    struct Listeners {
        std::vector<Record*> records;  // registration order; removed ones until a compaction
        size_t live = 0;
        OrderedList order;  // null: to be built
        bool hasSceneGraph = false;
        uint64_t revision = 0;
        const Scene* scene = nullptr;
    };
    static constexpr size_t kKinds = static_cast<size_t>(EventListener::Type::CUSTOM) + 1;
    using Kinds = std::array<Listeners, kKinds>;  // indexed by EventListener::Type

    std::vector<Record*> records;  // every record in registration order; removed ones until a compaction
    size_t removedRecords = 0;
    // Records are made side by side in blocks, so that a dispatch over many
    // listeners reads a few to a cache line; those dropped by a compaction
    // are used again.
    struct RecordStore {
        static constexpr size_t kBlock = 256;
        std::vector<std::unique_ptr<Record[]>> blocks;
        size_t usedInLast = kBlock;
        std::vector<Record*> unused;
        Record* make() {
            if (!unused.empty()) {
                Record* r = unused.back();
                unused.pop_back();
                *r = Record{};
                return r;
            }
            if (usedInLast == kBlock) {
                blocks.push_back(std::make_unique<Record[]>(kBlock));
                usedInLast = 0;
            }
            return &blocks.back()[usedInLast++];
        }
        void drop(Record* r) { unused.push_back(r); }
    } store;
    std::unordered_map<std::string, Kinds> byId;
    std::unordered_map<const EventListener*, Record*> byListener;  // live records
    std::unordered_map<const Node*, std::vector<Record*>> byNode;  // live scene-graph records
    std::vector<Record*> claimers;   // live one-by-one records with touches claimed
    std::vector<Record*> graveyard;  // removed, their listeners released when no dispatch runs
    int depth = 0;                   // nesting of dispatches in progress

    // Retains and records a listener that passed the registration checks.
    void add(EventListener* listener, Node* node, int fixedPriority);

    Record* find(const EventListener* l) const {
        auto it = byListener.find(l);
        return it == byListener.end() ? nullptr : it->second;
    }

    Listeners* listenersOf(const std::string& id, EventListener::Type type) {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : &it->second[static_cast<size_t>(type)];
    }

    // The listener's calling order is to be built again.
    void forget(const EventListener* l) {
        if (Listeners* ls = listenersOf(l->getListenerID(), l->getType())) ls->order.reset();
    }

    void retire(Record* r) {
        r->removed = true;
        EventListener* l = r->listener;
        l->_registered = false;
        l->_node = nullptr;
        if (l->getType() == EventListener::Type::TOUCH_ONE_BY_ONE)
            static_cast<EventListenerTouchOneByOne*>(l)->claimedTouches.clear();
        if (r->claiming) {
            r->claiming = false;
            claimers.erase(std::remove(claimers.begin(), claimers.end(), r), claimers.end());
        }
        byListener.erase(l);
        if (r->node) {
            auto it = byNode.find(r->node);
            if (it != byNode.end()) {
                auto& v = it->second;
                v.erase(std::remove(v.begin(), v.end(), r), v.end());
                if (v.empty()) byNode.erase(it);
            }
        }
        if (Listeners* ls = listenersOf(l->getListenerID(), l->getType())) {
            --ls->live;
            ls->order.reset();
        }
        ++removedRecords;
        graveyard.push_back(r);
    }

    template <typename Pred>
    void retireIf(Pred pred) {
        std::vector<Record*> hit;
        for (Record* r : records)
            if (!r->removed && pred(r)) hit.push_back(r);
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
                EventListener* l = r->listener;
                r->listener = nullptr;
                l->release();
            }
        }
        if (depth == 0 && removedRecords > 16 && removedRecords * 2 > records.size()) compact();
    }

    // Drops removed records whose listeners are released from every list.
    void compact() {
        auto gone = [](const Record* r) { return r->removed && !r->listener; };
        for (auto it = byId.begin(); it != byId.end();) {
            bool empty = true;
            for (Listeners& ls : it->second) {
                ls.records.erase(std::remove_if(ls.records.begin(), ls.records.end(), gone), ls.records.end());
                empty = empty && ls.records.empty();
            }
            if (empty) it = byId.erase(it);
            else ++it;
        }
        size_t kept = 0, removed = 0;
        for (Record* r : records) {
            if (gone(r)) {
                store.drop(r);
                continue;
            }
            if (r->removed) ++removed;
            records[kept++] = r;
        }
        records.resize(kept);
        removedRecords = removed;
    }

    // The listeners of one id and kind in calling order (null when it has
    // none): negative fixed priorities, the scene-graph ones front to back,
    // then the other fixed priorities. Only the listeners' own nodes are
    // placed in the draw order, not the whole tree.
    OrderedList ordered(const std::string& id, EventListener::Type type) {
        Listeners* found = listenersOf(id, type);
        if (!found || found->live == 0) return nullptr;
        Listeners& ls = *found;
        if (ls.order) {
            if (!ls.hasSceneGraph) return ls.order;
            if (ls.revision == Node::getSceneGraphRevision() && ls.scene == Director::getInstance()->getRunningScene())
                return ls.order;
        }

        std::vector<Record*> before, graph, after;
        for (Record* r : ls.records) {
            if (r->removed) continue;
            r->fetch = {linesOf(r->listener->_fetchAhead[0]), linesOf(r->listener->_fetchAhead[1])};
            if (r->node) graph.push_back(r);
            else if (r->priority < 0) before.push_back(r);
            else after.push_back(r);
        }
        auto byPriority = [](const Record* a, const Record* b) { return a->priority < b->priority; };
        std::stable_sort(before.begin(), before.end(), byPriority);
        std::stable_sort(after.begin(), after.end(), byPriority);

        auto out = std::make_shared<std::vector<Record*>>(std::move(before));
        const Scene* running = graph.empty() ? nullptr : Director::getInstance()->getRunningScene();
        if (running) {
            struct Placed {
                Record* r;
                float globalZ;
                size_t first, size;  // the node's path in `steps`
            };
            std::vector<Placed> placed;
            placed.reserve(graph.size());
            std::vector<Step> steps;
            TreePlacer placer(running);
            for (Record* r : graph) {
                const size_t first = steps.size();
                if (placer.appendPath(r->node, steps))
                    placed.push_back({r, r->node->getGlobalZOrder(), first, steps.size() - first});
            }
            // Drawn last, touched first.
            const Step* s = steps.data();
            std::stable_sort(placed.begin(), placed.end(), [s](const Placed& a, const Placed& b) {
                if (a.globalZ != b.globalZ) return a.globalZ > b.globalZ;
                return drawnBefore(s + b.first, b.size, s + a.first, a.size);
            });
            for (const Placed& p : placed) out->push_back(p.r);
        }
        out->insert(out->end(), after.begin(), after.end());
        ls.order = std::move(out);
        ls.hasSceneGraph = !graph.empty();
        ls.revision = Node::getSceneGraphRevision();
        ls.scene = running;
        return ls.order;
    }

    // Pauses or resumes the listeners of `target` (and of its subtree).
    void setPaused(Node* target, bool recursive, bool paused);

    // Every listener is offered a touch that begins: in a big scene the
    // records a few places ahead are asked for early, then what their
    // listeners' handlers read: the listener (two lines with a one-by-one
    // listener's began handler), its node, the lines the listener named.
    // The node's own and world transforms are asked for only when some
    // transform changed since the last touch began (otherwise the inverses
    // the last one computed still hold). Always inlined: a function of
    // nothing but prefetches counts as one without effects, and the compiler
    // drops the calls.
    [[gnu::always_inline]] static void prefetchAhead(const std::vector<Record*>& list, size_t i, bool transformsMoved) {
        if (i + 12 < list.size()) __builtin_prefetch(list[i + 12]);
        if (i + 6 < list.size()) {
            const Record* ahead = list[i + 6];
            const auto l = reinterpret_cast<uintptr_t>(ahead->listener);
            __builtin_prefetch(reinterpret_cast<const char*>(l));
            __builtin_prefetch(reinterpret_cast<const char*>(l + 64));
            if (ahead->node) ahead->node->prefetchForHitTest(transformsMoved);
            for (const FetchLines& f : ahead->fetch) {
                __builtin_prefetch(f.first);
                __builtin_prefetch(f.last);
                for (uintptr_t p = reinterpret_cast<uintptr_t>(f.first) + 64; p < reinterpret_cast<uintptr_t>(f.last); p += 64)
                    __builtin_prefetch(reinterpret_cast<const char*>(p));
            }
        }
    }
    uint64_t transformEpochAtLastBegin = 0;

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
    for (Record* r : all) {
        if (!r->removed) {
            r->listener->_registered = false;
            r->listener->_node = nullptr;
        }
        if (r->listener) r->listener->release();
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
    Record* r = store.make();
    r->listener = listener;
    r->node = node;
    r->priority = fixedPriority;
    records.push_back(r);
    byListener[listener] = r;
    if (node) byNode[node].push_back(r);
    Listeners& ls = byId[listener->getListenerID()][static_cast<size_t>(listener->getType())];
    ls.records.push_back(r);
    ++ls.live;
    ls.order.reset();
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
    if (Record* r = _impl->find(listener)) _impl->retire(r);
    _impl->flush();
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    _impl->retireIf([type](const Record* r) { return r->listener->getType() == type; });
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    auto it = _impl->byNode.find(target);
    if (it != _impl->byNode.end()) {
        const std::vector<Record*> hit = it->second;
        for (Record* r : hit) _impl->retire(r);
    }
    _impl->flush();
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
    auto it = byNode.find(target);
    if (it != byNode.end())
        for (Record* r : it->second) r->listener->_paused = paused;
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
    _impl->forget(listener);
}

bool EventDispatcher::hasEventListener(const std::string& listenerID) const {
    auto it = _impl->byId.find(listenerID);
    if (it == _impl->byId.end()) return false;
    for (const Impl::Listeners& ls : it->second)
        if (ls.live > 0) return true;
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
    const OrderedList listeners = ordered(event->getEventName(), EventListener::Type::CUSTOM);
    if (!listeners) return;
    for (Record* r : *listeners) {
        if (!callable(r)) continue;
        event->setCurrentTarget(r->node);
        static_cast<EventListenerCustom*>(r->listener)->invoke(event);
        if (event->isStopped()) break;
    }
}

void EventDispatcher::Impl::dispatchKeyboard(EventKeyboard* event) {
    const OrderedList listeners = ordered(EventListenerKeyboard::LISTENER_ID, EventListener::Type::KEYBOARD);
    if (!listeners) return;
    for (Record* r : *listeners) {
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

    const OrderedList single = ordered(EventListenerTouchOneByOne::LISTENER_ID, EventListener::Type::TOUCH_ONE_BY_ONE);
    const OrderedList multi = ordered(EventListenerTouchAllAtOnce::LISTENER_ID, EventListener::Type::TOUCH_ALL_AT_ONCE);
    std::vector<Touch*> remaining = touches;
    bool stopped = false;

    for (Touch* touch : touches) {
        if (stopped || !single) break;
        const std::vector<Record*>& list = *single;
        const bool transformsMoved = transformEpochAtLastBegin != Node::getTransformEpoch();
        if (code == EventTouch::EventCode::BEGAN) transformEpochAtLastBegin = Node::getTransformEpoch();
        for (size_t i = 0; i < list.size(); ++i) {
            Record* r = list[i];
            // Later phases go to the listeners that claimed the touch.
            if (r->removed || (code != EventTouch::EventCode::BEGAN && !r->claiming)) continue;
            auto* l = static_cast<EventListenerTouchOneByOne*>(r->listener);
            bool swallow = false;
            if (code == EventTouch::EventCode::BEGAN) {
                prefetchAhead(list, i, transformsMoved);
                if (!callable(r)) continue;
                event->setCurrentTarget(r->node);
                // Handlers run from copies: a handler may replace itself.
                auto began = l->onTouchBegan;
                bool claimed = began && began(touch, event);
                if (claimed && !r->removed) {
                    l->claimedTouches.push_back(touch);
                    if (!r->claiming) {
                        r->claiming = true;
                        claimers.push_back(r);
                    }
                    swallow = l->isSwallowTouches();
                }
            } else {
                auto it = std::find(l->claimedTouches.begin(), l->claimedTouches.end(), touch);
                if (it == l->claimedTouches.end() || !callable(r)) continue;
                event->setCurrentTarget(r->node);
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

    if (!stopped && !remaining.empty() && multi) {
        for (Record* r : *multi) {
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
        size_t kept = 0;
        for (Record* r : claimers) {
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(r->listener)->claimedTouches;
            for (Touch* t : touches) claimed.erase(std::remove(claimed.begin(), claimed.end(), t), claimed.end());
            if (claimed.empty()) r->claiming = false;
            else claimers[kept++] = r;
        }
        claimers.resize(kept);
    }
}

} // namespace eng
