#pragma once
// Reference-counted objects. A new object has a count of 1; autorelease hands
// that reference to the current pool, which the frame loop drains once a frame.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Ref {
public:
    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return _referenceCount.load(std::memory_order_relaxed); }

protected:
    Ref() = default;
    Ref(const Ref&) : _referenceCount(1) {}
    Ref& operator=(const Ref&) { return *this; }

public:
    virtual ~Ref();

private:
    // Atomic so that loader threads may take and drop references to shared
    // objects (page textures) while the main thread does the same.
    std::atomic<unsigned int> _referenceCount{1};
};

class AutoreleasePool {
public:
    AutoreleasePool();   // pushes itself as the current pool
    ~AutoreleasePool();  // drains and pops
    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;
    void addObject(Ref* object) { _objects.push_back(object); }
    void clear();  // releases every object once
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

    // The innermost pool of the calling thread; a thread without one gets a
    // process pool (the main thread's) created on first use.
    static AutoreleasePool* current();

private:
    std::vector<Ref*> _objects;
};

// Generic factory helper: T::create-style construction with init().
template <typename T, typename... Args>
T* createWithInit(Args&&... args) {
    T* obj = new T();
    if (obj->init(static_cast<Args&&>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// The same with any initialisation: init(obj) tells whether it succeeded.
template <typename T, typename Init>
T* createInitialisedBy(Init&& init) {
    T* obj = new T();
    if (init(obj)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// Holds one reference for the lifetime of the holder.
template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }
    RefPtr(const RefPtr& o) : _p(o._p) { if (_p) _p->retain(); }
    RefPtr(RefPtr&& o) noexcept : _p(o._p) { o._p = nullptr; }
    ~RefPtr() { if (_p) _p->release(); }
    RefPtr& operator=(const RefPtr& o) { reset(o._p); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept { if (this != &o) { if (_p) _p->release(); _p = o._p; o._p = nullptr; } return *this; }
    RefPtr& operator=(T* p) { reset(p); return *this; }
    void reset(T* p = nullptr) { if (p) p->retain(); if (_p) _p->release(); _p = p; }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const T* p) const { return _p == p; }

private:
    T* _p = nullptr;
};

} // namespace eng
