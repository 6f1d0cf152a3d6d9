#include "engine/base/Ref.h"

#include <algorithm>
#include <cassert>

namespace eng {
namespace {
thread_local std::vector<AutoreleasePool*> t_poolStack;
} // namespace

Ref::~Ref() = default;

void Ref::retain() { _referenceCount.fetch_add(1, std::memory_order_relaxed); }

void Ref::release() {
    unsigned int before = _referenceCount.fetch_sub(1, std::memory_order_acq_rel);
    assert(before > 0);
    if (before == 1) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current()->addObject(this);
    return this;
}

AutoreleasePool::AutoreleasePool() { t_poolStack.push_back(this); }

AutoreleasePool::~AutoreleasePool() {
    clear();
    auto it = std::find(t_poolStack.begin(), t_poolStack.end(), this);
    if (it != t_poolStack.end()) t_poolStack.erase(it);
}

void AutoreleasePool::clear() {
    // Releasing can autorelease more objects into this pool; drain until empty.
    while (!_objects.empty()) {
        std::vector<Ref*> objs;
        objs.swap(_objects);
        for (Ref* o : objs) o->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

AutoreleasePool* AutoreleasePool::current() {
    if (t_poolStack.empty()) {
        // The thread's own pool, made on first use; when the thread ends it
        // releases what it still holds. The main thread's is drained every frame.
        struct ThreadPool {
            AutoreleasePool* pool = new AutoreleasePool();
            ~ThreadPool() { delete pool; }
        };
        static thread_local ThreadPool base;
        (void)base;
    }
    return t_poolStack.back();
}

} // namespace eng
