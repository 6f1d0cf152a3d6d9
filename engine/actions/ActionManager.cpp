#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/Prefetch.h"
#include "engine/base/SmallVector.h"
#include "engine/scene/Node.h"

namespace eng {

// Each target with actions has one element; the element retains the target and
// every action in it. Removing during a pass only empties the slot: the action
// is stopped at once but released (and the target let go) after the pass, so an
// action may stop itself, its siblings or its node from inside its own step.
//
// The elements come from blocks of the manager's own, handed out in the order
// targets get their first action (freed ones again first), and a node's first
// actions sit inside its element: a pass over many nodes reads the elements
// one after the other instead of two allocations apiece. An element keeps its
// place in memory while it lives.
namespace {
struct Element {
    Node* target = nullptr;
    SmallVector<Action*, 2> actions;  // null = removed during a pass
    bool paused = false;
    bool hasHoles = false;
};

class ElementPool {
public:
    Element* take() {
        if (!_free.empty()) {
            Element* e = _free.back();
            _free.pop_back();
            return e;
        }
        if (_used == kBlock || _blocks.empty()) {
            _blocks.push_back(std::make_unique<Element[]>(kBlock));
            _used = 0;
        }
        return &_blocks.back()[_used++];
    }
    void give(Element* e) {
        e->target = nullptr;
        e->actions.reset();
        e->paused = e->hasHoles = false;
        _free.push_back(e);
    }

private:
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<Element[]>> _blocks;
    size_t _used = 0;
    std::vector<Element*> _free;
};
} // namespace

// How far ahead of the element being stepped its successors are asked for:
// the element; its target and first action; what that action's step goes on
// to; and one further along.
constexpr size_t kAhead[] = {16, 12, 8, 4};
constexpr size_t kFollowChainsFrom = 1024;  // elements in a pass

// What a step of the actions here reads of one: its first 160 bytes (a
// sequence keeps its short list of parts there).
[[gnu::always_inline]] inline void fetchAction(const Action* a) { prefetchBytes(a, 160); }

struct ActionManager::Impl {
    std::vector<Element*> order;  // targets in the order they got their first action
    std::unordered_map<const Node*, Element*> index;
    ElementPool pool;
    bool updating = false;
    bool dirty = false;
    std::vector<Action*> graveyard;  // removed during a pass, released after it

    Element* find(const Node* target) const {
        auto it = index.find(target);
        return it == index.end() ? nullptr : it->second;
    }

    // Takes an action out of its slot: stops it when it is still bound, then
    // releases it now or after the pass.
    void drop(Element* e, size_t i, bool stopIt) {
        Action* a = e->actions[i];
        if (!a) return;
        e->actions[i] = nullptr;
        e->hasHoles = true;
        dirty = true;
        if (stopIt && a->getTarget()) a->stop();
        if (updating) {
            graveyard.push_back(a);
        } else {
            a->release();
        }
    }

    // Closes holes and lets go of targets without actions. Releasing a target can
    // destroy it, and its destructor comes back here, so the element is unlinked first.
    void compact() {
        if (updating || !dirty) return;
        dirty = false;
        std::vector<Node*> released;
        size_t w = 0;
        for (size_t r = 0; r < order.size(); ++r) {
            Element* e = order[r];
            if (e->hasHoles) {
                e->actions.removeIf([](const Action* a) { return a == nullptr; });
                e->hasHoles = false;
            }
            if (e->actions.empty()) {
                index.erase(e->target);
                released.push_back(e->target);
                pool.give(e);
            } else {
                order[w++] = e;
            }
        }
        order.resize(w);
        for (Node* n : released) n->release();
    }

    void releaseGraveyard() {
        while (!graveyard.empty()) {
            std::vector<Action*> g;
            g.swap(graveyard);
            for (Action* a : g) a->release();
        }
    }
};

ActionManager::ActionManager() : _impl(new Impl) {}

ActionManager::~ActionManager() {
    removeAllActions();
    delete _impl;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Impl& d = *_impl;
    Element* e = d.find(target);
    if (!e) {
        e = d.pool.take();
        e->target = target;
        e->paused = paused;
        target->retain();
        d.order.push_back(e);
        d.index[target] = e;
    }
    if (std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end()) {
        logPrint(LOG_WARN, "ActionManager", "action already running on this node");
        return;
    }
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    Impl& d = *_impl;
    std::vector<Element*> elements = d.order;
    for (Element* e : elements)
        for (size_t i = 0; i < e->actions.size(); ++i) d.drop(e, i, true);
    d.compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl& d = *_impl;
    Element* e = d.find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) d.drop(e, i, true);
    d.compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Impl& d = *_impl;
    Node* target = action->getOriginalTarget();
    Element* e = target ? d.find(target) : nullptr;
    if (!e) {
        // Not bound (or already finished): look everywhere.
        for (Element* el : d.order) {
            if (std::find(el->actions.begin(), el->actions.end(), action) != el->actions.end()) {
                e = el;
                break;
            }
        }
        if (!e) return;
    }
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] == action) {
            d.drop(e, i, true);
            break;
        }
    }
    d.compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl& d = *_impl;
    Element* e = d.find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            d.drop(e, i, true);
            break;
        }
    }
    d.compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Impl& d = *_impl;
    Element* e = d.find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i)
        if (e->actions[i] && e->actions[i]->getTag() == tag) d.drop(e, i, true);
    d.compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = _impl->find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = _impl->find(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

size_t ActionManager::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    Element* e = _impl->find(target);
    if (!e) return 0;
    return static_cast<size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [tag](Action* a) { return a && a->getTag() == tag; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = _impl->find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = _impl->find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    Impl& d = *_impl;
    if (d.updating) return;
    d.updating = true;
    // Targets and actions added during the pass start with the next one.
    const size_t elementCount = d.order.size();
    // In a big scene the elements, their actions and targets are not in the
    // cache. They are asked for ahead of the element being stepped: the
    // element itself, then its target and first action, then each step along
    // the chain a step follows (a repeat's inner action, a sequence's running
    // part, ...) some places later, when the one before it has arrived. The
    // chain is walked from the element each time: every action on it is held
    // by the one before it, and the first by the element for the whole pass,
    // whatever the steps in between remove.
    auto first = [&d](size_t i) -> const Action* {
        const Element* e = d.order[i];
        return e->actions.empty() ? nullptr : e->actions[0];
    };
    // A short pass finds its elements in the cache, and following the chains
    // would cost more than it saves: it only asks for the first action.
    const bool followChains = elementCount >= kFollowChainsFrom;
    for (size_t i = 0; i < elementCount; ++i) {
        if (i + kAhead[0] < elementCount) __builtin_prefetch(d.order[i + kAhead[0]]);
        if (i + kAhead[1] < elementCount) {
            if (const Action* a = first(i + kAhead[1])) fetchAction(a);
            d.order[i + kAhead[1]]->target->prefetch();
        }
        if (followChains && i + kAhead[2] < elementCount) {
            const Action* a = first(i + kAhead[2]);
            if (a && (a = a->stepsInto())) fetchAction(a);
        }
        if (followChains && i + kAhead[3] < elementCount) {
            const Action* a = first(i + kAhead[3]);
            if (a && (a = a->stepsInto()) && (a = a->stepsInto())) fetchAction(a);
        }
        Element* e = d.order[i];
        const size_t actionCount = e->actions.size();
        for (size_t j = 0; j < actionCount; ++j) {
            if (e->paused) break;  // an action may pause its own node
            Action* a = e->actions[j];
            if (!a) continue;
            a->step(dt);
            // The step may have removed the action (the slot is then empty).
            if (e->actions[j] == a && a->isDone()) {
                a->stop();
                d.drop(e, j, false);
            }
        }
    }
    d.updating = false;
    d.compact();
    d.releaseGraveyard();
}

} // namespace eng
