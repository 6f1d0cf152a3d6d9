#pragma once
// A small registry of named entries kept in the order their names were first
// added. Adding a name again replaces the entry in place. The process-reset
// list is one; the game core's scene registry and other tables that a later
// layer fills through its register function use the same type.
//
// Not thread-safe: callers that share one across threads lock around it.
#include <string>
#include <utility>
#include <vector>

namespace eng {

template <typename V>
class Registry {
public:
    // Adds `value` under `name`, or replaces the entry already there (which
    // keeps its place). True when the name is new.
    bool add(const std::string& name, V value) {
        for (auto& e : _entries)
            if (e.first == name) {
                e.second = std::move(value);
                return false;
            }
        _entries.emplace_back(name, std::move(value));
        return true;
    }
    // The entry of `name`, or null.
    V* find(const std::string& name) {
        for (auto& e : _entries)
            if (e.first == name) return &e.second;
        return nullptr;
    }
    const V* find(const std::string& name) const { return const_cast<Registry*>(this)->find(name); }
    bool contains(const std::string& name) const { return find(name) != nullptr; }
    bool remove(const std::string& name) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->first == name) {
                _entries.erase(it);
                return true;
            }
        return false;
    }
    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }
    // Names in the order of first registration.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        out.reserve(_entries.size());
        for (const auto& e : _entries) out.push_back(e.first);
        return out;
    }
    // (name, entry) pairs in the order of first registration.
    const std::vector<std::pair<std::string, V>>& entries() const { return _entries; }

private:
    std::vector<std::pair<std::string, V>> _entries;
};

} // namespace eng
