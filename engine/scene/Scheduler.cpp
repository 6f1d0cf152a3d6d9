#include "engine/scene/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace eng {

// Timer firing rules:
// - A timer accumulates the time of every update it sees, starting with the
//   first update after it was scheduled (a timer scheduled during a pass starts
//   with the next pass).
// - During its delay it waits until the delay has elapsed, then fires once.
// - Afterwards it fires whenever the accumulated time reaches the interval
//   (interval 0: every update), handing the callback the time since its last
//   firing (or since it was scheduled).
// - It fires at most once per update. Time beyond one interval is kept only as
//   phase (modulo the interval): after a long frame the timer fires once and
//   keeps its rhythm instead of firing a burst of catch-up calls.
// - Comparisons allow kTimeEpsilon so that sums of float frame steps that are
//   meant to equal an interval count as equal.
namespace {
constexpr double kTimeEpsilon = 1e-5;

struct Timer {
    SchedulerFunc callback;
    std::string key;
    double interval = 0;
    double delay = 0;
    unsigned int repeat = 0;     // extra firings after the first
    unsigned int fired = 0;
    double elapsed = 0;
    bool waitingDelay = false;
    bool dead = false;
    bool fresh = true;           // scheduled during the current pass

    bool exhausted() const { return repeat != Scheduler::REPEAT_FOREVER && fired > repeat; }
};

struct TimerTarget {
    void* target = nullptr;
    bool paused = false;
    std::vector<std::unique_ptr<Timer>> timers;

    Timer* find(const std::string& key) const {
        for (const auto& t : timers)
            if (!t->dead && t->key == key) return t.get();
        return nullptr;
    }
    bool hasLive() const {
        for (const auto& t : timers)
            if (!t->dead) return true;
        return false;
    }
};

struct UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    uint64_t seq = 0;
    SchedulerFunc callback;
    bool paused = false;
    bool dead = false;
};
} // namespace

struct Scheduler::Impl {
    // Timers: per target in order of first scheduling.
    std::vector<std::unique_ptr<TimerTarget>> timerTargets;
    std::unordered_map<const void*, TimerTarget*> timerIndex;

    // Per-frame updates sorted by (priority, seq); additions during a pass wait in `pendingUpdates`.
    std::vector<std::unique_ptr<UpdateEntry>> updates;
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates;
    std::unordered_map<const void*, UpdateEntry*> updateIndex;
    uint64_t nextSeq = 0;

    bool updating = false;
    bool needsCompaction = false;
    bool anyFresh = false;

    std::mutex functionsMutex;
    std::vector<std::function<void()>> functions;

    void insertSorted(std::unique_ptr<UpdateEntry> e) {
        auto pos = std::upper_bound(updates.begin(), updates.end(), e, [](const auto& a, const auto& b) {
            if (a->priority != b->priority) return a->priority < b->priority;
            return a->seq < b->seq;
        });
        updates.insert(pos, std::move(e));
    }

    void removeUpdate(const void* target) {
        auto it = updateIndex.find(target);
        if (it == updateIndex.end()) return;
        // Only marked: the callback may be the one running; compact() destroys it.
        it->second->dead = true;
        updateIndex.erase(it);
        needsCompaction = true;
    }

    void removeTimers(TimerTarget* tt) {
        for (auto& t : tt->timers) {
            t->dead = true;
        }
        needsCompaction = true;
    }

    // Drops dead entries and merges updates added during a pass. Callbacks are
    // destroyed here, outside any callback, so a callback may remove itself.
    void compact() {
        if (updating) return;
        if (!pendingUpdates.empty()) {
            std::vector<std::unique_ptr<UpdateEntry>> pending;
            pending.swap(pendingUpdates);
            for (auto& e : pending)
                if (!e->dead) insertSorted(std::move(e));
        }
        if (!needsCompaction) return;
        needsCompaction = false;
        std::vector<std::unique_ptr<UpdateEntry>> deadUpdates;
        for (auto& e : updates)
            if (e->dead) deadUpdates.push_back(std::move(e));
        updates.erase(std::remove(updates.begin(), updates.end(), nullptr), updates.end());

        std::vector<std::unique_ptr<Timer>> deadTimers;
        std::vector<std::unique_ptr<TimerTarget>> deadTargets;
        for (auto& tt : timerTargets) {
            for (auto& t : tt->timers)
                if (t->dead) deadTimers.push_back(std::move(t));
            tt->timers.erase(std::remove(tt->timers.begin(), tt->timers.end(), nullptr), tt->timers.end());
            if (tt->timers.empty()) {
                timerIndex.erase(tt->target);
                deadTargets.push_back(std::move(tt));
            }
        }
        timerTargets.erase(std::remove(timerTargets.begin(), timerTargets.end(), nullptr), timerTargets.end());
        // deadUpdates / deadTimers / deadTargets are destroyed here; their callbacks may
        // own objects whose destructors call back into the scheduler, which is safe now.
    }
};

Scheduler::Scheduler() : _impl(new Impl) {}

Scheduler::~Scheduler() {
    // Callbacks may hold references whose release reaches back into this scheduler;
    // move everything out first so those calls see an empty scheduler.
    Impl* impl = _impl;
    std::vector<std::unique_ptr<TimerTarget>> timers;
    std::vector<std::unique_ptr<UpdateEntry>> updates, pending;
    timers.swap(impl->timerTargets);
    updates.swap(impl->updates);
    pending.swap(impl->pendingUpdates);
    impl->timerIndex.clear();
    impl->updateIndex.clear();
    timers.clear();
    updates.clear();
    pending.clear();
    {
        std::lock_guard<std::mutex> lock(impl->functionsMutex);
        impl->functions.clear();
    }
    _impl = nullptr;
    delete impl;
}

// --- timers ------------------------------------------------------------------

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback || !target) return;
    Impl& d = *_impl;
    TimerTarget* tt = nullptr;
    auto it = d.timerIndex.find(target);
    if (it == d.timerIndex.end()) {
        auto owned = std::make_unique<TimerTarget>();
        owned->target = target;
        owned->paused = paused;
        tt = owned.get();
        d.timerTargets.push_back(std::move(owned));
        d.timerIndex[target] = tt;
    } else {
        tt = it->second;
    }
    if (Timer* existing = tt->find(key)) {
        existing->interval = std::max(0.0f, interval);
        return;
    }
    auto t = std::make_unique<Timer>();
    t->callback = callback;
    t->key = key;
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->waitingDelay = delay > 0;
    t->fresh = d.updating;
    if (d.updating) d.anyFresh = true;
    tt->timers.push_back(std::move(t));
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    auto it = _impl->timerIndex.find(target);
    if (it == _impl->timerIndex.end()) return;
    if (Timer* t = it->second->find(key)) {
        t->dead = true;
        _impl->needsCompaction = true;
        _impl->compact();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto it = _impl->timerIndex.find(target);
    return it != _impl->timerIndex.end() && it->second->find(key) != nullptr;
}

// --- per-frame updates -------------------------------------------------------

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& callback) {
    if (!target || !callback) return;
    Impl& d = *_impl;
    auto it = d.updateIndex.find(target);
    if (it != d.updateIndex.end()) {
        UpdateEntry* e = it->second;
        if (e->priority == priority && !d.updating) {
            e->callback = callback;
            return;
        }
        // A new priority, or a change during a pass (the old callback may be running):
        // replace the entry.
        d.removeUpdate(target);
    }
    auto e = std::make_unique<UpdateEntry>();
    e->target = target;
    e->priority = priority;
    e->seq = d.nextSeq++;
    e->callback = callback;
    e->paused = paused;
    // A target paused for its timers stays paused for its update too.
    auto tt = d.timerIndex.find(target);
    if (tt != d.timerIndex.end() && tt->second->paused) e->paused = true;
    d.updateIndex[target] = e.get();
    if (d.updating) {
        d.pendingUpdates.push_back(std::move(e));
    } else {
        d.insertSorted(std::move(e));
        d.compact();
    }
}

void Scheduler::unscheduleUpdate(void* target) {
    _impl->removeUpdate(target);
    _impl->compact();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    Impl& d = *_impl;
    auto it = d.timerIndex.find(target);
    if (it != d.timerIndex.end()) d.removeTimers(it->second);
    d.removeUpdate(target);
    d.compact();
}

void Scheduler::unscheduleAll() {
    Impl& d = *_impl;
    for (auto& tt : d.timerTargets) d.removeTimers(tt.get());
    // System-priority updates (the action manager) survive.
    std::vector<void*> victims;
    for (auto& e : d.updates)
        if (!e->dead && e->priority != PRIORITY_SYSTEM) victims.push_back(e->target);
    for (auto& e : d.pendingUpdates)
        if (!e->dead && e->priority != PRIORITY_SYSTEM) victims.push_back(e->target);
    for (void* t : victims) d.removeUpdate(t);
    d.compact();
}

// --- pause -------------------------------------------------------------------

void Scheduler::pauseTarget(void* target) {
    auto it = _impl->timerIndex.find(target);
    if (it != _impl->timerIndex.end()) it->second->paused = true;
    auto u = _impl->updateIndex.find(target);
    if (u != _impl->updateIndex.end()) u->second->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    auto it = _impl->timerIndex.find(target);
    if (it != _impl->timerIndex.end()) it->second->paused = false;
    auto u = _impl->updateIndex.find(target);
    if (u != _impl->updateIndex.end()) u->second->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const {
    auto it = _impl->timerIndex.find(target);
    if (it != _impl->timerIndex.end()) return it->second->paused;
    auto u = _impl->updateIndex.find(target);
    if (u != _impl->updateIndex.end()) return u->second->paused;
    return false;
}

// --- main-thread queue -------------------------------------------------------

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(_impl->functionsMutex);
    _impl->functions.push_back(std::move(fn));
}

void Scheduler::removeAllFunctionsToBePerformedInMainThread() {
    std::lock_guard<std::mutex> lock(_impl->functionsMutex);
    _impl->functions.clear();
}

// --- the pass ----------------------------------------------------------------

void Scheduler::update(float dtIn) {
    Impl& d = *_impl;
    if (d.updating) return;  // no re-entrant passes
    const double dt = static_cast<double>(dtIn) * _timeScale;
    d.updating = true;

    // 1. Per-frame updates by priority. Entries added during the pass wait for the next one.
    const size_t updateCount = d.updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry* e = d.updates[i].get();
        if (e->dead || e->paused) continue;
        e->callback(static_cast<float>(dt));
    }

    // 2. Timers, target by target in scheduling order.
    const size_t targetCount = d.timerTargets.size();
    for (size_t i = 0; i < targetCount; ++i) {
        TimerTarget* tt = d.timerTargets[i].get();
        const size_t timerCount = tt->timers.size();
        for (size_t j = 0; j < timerCount; ++j) {
            if (tt->paused) break;  // a callback may pause its own target
            Timer* t = tt->timers[j].get();
            if (t->dead || t->fresh) continue;
            t->elapsed += dt;
            double rest = 0;
            if (t->waitingDelay) {
                if (t->elapsed + kTimeEpsilon < t->delay) continue;
                t->waitingDelay = false;
                rest = t->elapsed - t->delay;
            } else if (t->interval > 0) {
                if (t->elapsed + kTimeEpsilon < t->interval) continue;
                rest = t->elapsed - t->interval;
            }
            if (t->interval <= 0 || rest < 0) rest = 0;
            if (t->interval > 0 && rest >= t->interval) rest = std::fmod(rest, t->interval);
            const double given = t->elapsed;
            t->elapsed = rest;
            ++t->fired;
            if (t->exhausted()) {
                // Ran out: gone before its last call, so isScheduled is false inside it.
                t->dead = true;
                d.needsCompaction = true;
            }
            t->callback(static_cast<float>(given));
        }
    }

    d.updating = false;
    // Timers scheduled during the pass start counting with the next one.
    if (d.anyFresh) {
        d.anyFresh = false;
        for (auto& tt : d.timerTargets)
            for (auto& t : tt->timers) t->fresh = false;
    }
    d.compact();

    // 3. Functions queued for the main thread; those queued meanwhile wait for the next pass.
    std::vector<std::function<void()>> fns;
    {
        std::lock_guard<std::mutex> lock(d.functionsMutex);
        fns.swap(d.functions);
    }
    for (auto& fn : fns) fn();
}

} // namespace eng
