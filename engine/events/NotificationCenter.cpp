/*
 * Delivers named notifications to registered callbacks through one lazily created instance.
 * Removing an observer only marks it; purge() later frees the marked ones and does nothing while a
 * post is running. Callbacks can therefore add or remove observers, or post again, in the middle
 * of a delivery.
 */
#include "engine/events/NotificationCenter.h"

#include <algorithm>

namespace eng {

namespace {
NotificationCenter* s_instance = nullptr;
} // namespace

NotificationCenter* NotificationCenter::getInstance() {
    if (!s_instance) s_instance = new NotificationCenter();
    return s_instance;
}

void NotificationCenter::destroyInstance() {
    NotificationCenter* c = s_instance;
    // Cleared before the delete, so a getInstance() call made during destruction builds a new
    // center instead of returning the dying one.
    s_instance = nullptr;
    delete c;
}

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter() {
    for (Observer* o : _observers) delete o;
    _observers.clear();
}

void NotificationCenter::addObserver(const void* target, const Callback& callback, const std::string& name,
                                     Ref* sender) {
    // Target and name alone form the key: a repeat add with another callback or sender is ignored.
    if (hasObserver(target, name)) return;
    _observers.push_back(new Observer{target, callback, name, sender});
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    for (Observer* o : _observers) {
        if (!o->removed && o->target == target && o->name == name) {
            o->removed = true;
            break;
        }
    }
    purge();
}

int NotificationCenter::removeAllObservers(const void* target) {
    int n = 0;
    for (Observer* o : _observers) {
        if (!o->removed && o->target == target) {
            o->removed = true;
            ++n;
        }
    }
    purge();
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Observers are freed only once no post is running, so the snapshot stays valid.
    std::vector<Observer*> snapshot;
    for (Observer* o : _observers)
        if (!o->removed && o->name == name) snapshot.push_back(o);
    ++_posting;
    for (Observer* o : snapshot) {
        if (o->removed) continue;
        // The sender filter needs both sides non-null, so an observer bound to one sender still
        // hears a post with a null object.
        if (o->sender && object && o->sender != object) continue;
        Callback cb = o->callback;  // the callback may remove its own observer
        if (cb) cb(object);
    }
    --_posting;
    purge();
}

bool NotificationCenter::hasObserver(const void* target, const std::string& name) const {
    for (const Observer* o : _observers)
        if (!o->removed && o->target == target && o->name == name) return true;
    return false;
}

size_t NotificationCenter::getObserverCount(const std::string& name) const {
    size_t n = 0;
    for (const Observer* o : _observers)
        if (!o->removed && o->name == name) ++n;
    return n;
}

void NotificationCenter::purge() {
    // With one post nested in another, _posting drops from 2 to 1 to 0, and only the outermost
    // post frees observers.
    if (_posting > 0) return;
    // Stable, so the remaining observers are still called in the order they were added.
    auto dead = std::stable_partition(_observers.begin(), _observers.end(), [](const Observer* o) { return !o->removed; });
    for (auto it = dead; it != _observers.end(); ++it) delete *it;
    _observers.erase(dead, _observers.end());
}

} // namespace eng
