/*
 * Holds one reference per stored entry: insert and copying retain, while erase, replacement, clear
 * and destruction release. V must be a pointer to a type with retain() and release().
 */
#pragma once
// A map that retains the objects it holds as values.
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

template <typename K, typename V>
class Map {
public:
    Map() = default;
    Map(const Map& o) : _data(o._data) { for (auto& kv : _data) kv.second->retain(); }
    ~Map() { clear(); }
    Map& operator=(const Map& o) {
        if (this != &o) {
            // Retains the incoming objects before letting go of the old ones, so an object held
            // only by both maps survives.
            for (auto& kv : o._data) kv.second->retain();
            clear();
            _data = o._data;
        }
        return *this;
    }
    using const_iterator = typename std::unordered_map<K, V>::const_iterator;
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    size_t size() const { return _data.size(); }
    bool empty() const { return _data.empty(); }
    // Null means the key is absent, since insert() turns null values away.
    V at(const K& k) const {
        auto it = _data.find(k);
        return it == _data.end() ? nullptr : it->second;
    }
    bool contains(const K& k) const { return _data.count(k) != 0; }
    void insert(const K& k, V v) {
        if (!v) return;
        // Retaining first matters when the same object is put back under its key: a count of 1
        // goes to 2 and back to 1, not to 0.
        v->retain();
        auto it = _data.find(k);
        if (it != _data.end()) { it->second->release(); it->second = v; }
        else _data.emplace(k, v);
    }
    void erase(const K& k) {
        auto it = _data.find(k);
        if (it != _data.end()) { V v = it->second; _data.erase(it); v->release(); }
    }
    std::vector<K> keys() const {
        std::vector<K> r;
        for (auto& kv : _data) r.push_back(kv.first);
        return r;
    }
    void clear() {
        // Empties the map before any release, so a destructor that comes back to this map finds no
        // dying entries.
        std::unordered_map<K, V> old;
        old.swap(_data);
        for (auto& kv : old) kv.second->release();
    }

private:
    std::unordered_map<K, V> _data;
};

} // namespace eng
