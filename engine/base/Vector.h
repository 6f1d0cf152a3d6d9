/*
 * Wraps a std::vector of pointers so that each stored object entry carries one reference. Adding
 * retains, removing releases, and an object stored twice is retained twice. Moves carry the
 * references along without touching the counts. Removal generally takes the pointer out of the
 * list before releasing it, because a release may destroy the object and run code that looks at
 * this list again.
 */
#pragma once
// A vector that retains the objects it holds.
#include <algorithm>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

template <typename T>
class Vector {
public:
    Vector() = default;
    Vector(const Vector& o) : _data(o._data) { for (auto* p : _data) p->retain(); }
    Vector(Vector&& o) noexcept : _data(std::move(o._data)) {}
    ~Vector() { clear(); }
    Vector& operator=(const Vector& o) {
        if (this != &o) {
            // Retaining the incoming objects first keeps them alive whatever the releases in
            // clear() destroy.
            for (auto* p : o._data) p->retain();
            clear();
            _data = o._data;
        }
        return *this;
    }
    Vector& operator=(Vector&& o) noexcept {
        if (this != &o) { clear(); _data = std::move(o._data); }
        return *this;
    }

    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }

    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    // Throws std::out_of_range for a bad index; operator[], front() and back() do no checking.
    T at(size_t i) const { return _data.at(i); }
    T operator[](size_t i) const { return _data[i]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }
    bool contains(T p) const { return std::find(_data.begin(), _data.end(), p) != _data.end(); }
    long getIndex(T p) const {
        auto it = std::find(_data.begin(), _data.end(), p);
        return it == _data.end() ? -1 : static_cast<long>(it - _data.begin());
    }
    void reserve(size_t n) { _data.reserve(n); }

    void pushBack(T p) { if (p) { p->retain(); _data.push_back(p); } }
    // Null is skipped, as in pushBack(), so the size may stay the same. The index may equal
    // size(), which appends.
    void insert(size_t i, T p) { if (p) { p->retain(); _data.insert(_data.begin() + static_cast<long>(i), p); } }
    void popBack() { if (!_data.empty()) { T p = _data.back(); _data.pop_back(); p->release(); } }
    void eraseObject(T p) {
        // Removes only the first match and drops one reference; an absent object is ignored.
        auto it = std::find(_data.begin(), _data.end(), p);
        if (it != _data.end()) { _data.erase(it); p->release(); }
    }
    iterator erase(iterator it) { T p = *it; auto r = _data.erase(it); p->release(); return r; }
    void erase(size_t i) { erase(_data.begin() + static_cast<long>(i)); }
    // Retain comes before release, so putting the same object back into its slot cannot destroy it
    // in between.
    void replace(size_t i, T p) { if (p) p->retain(); _data[i]->release(); _data[i] = p; }
    void clear() {
        // The list is already empty when the releases start, so code they trigger never meets a
        // half-released list.
        std::vector<T> old;
        old.swap(_data);
        for (auto* p : old) p->release();
    }
    const std::vector<T>& raw() const { return _data; }
    // Adding or removing entries through this reference would bypass retain and release and
    // unbalance the counts.
    std::vector<T>& rawMutable() { return _data; }  // order changes only

private:
    std::vector<T> _data;
};

} // namespace eng
