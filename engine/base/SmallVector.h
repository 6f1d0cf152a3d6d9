#pragma once
// A list of plain values that keeps its first N inside itself and goes to the
// heap only beyond them: for short lists read on every frame (the actions of
// one node, the parts of a sequence), so that reading them costs no trip to
// another allocation. It neither copies nor moves: it lives inside the object
// that owns it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace eng {

template <typename T, size_t N>
class SmallVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>, "plain values only");
    static_assert(N > 0, "at least one inside");

public:
    SmallVector() = default;
    SmallVector(const SmallVector&) = delete;
    SmallVector& operator=(const SmallVector&) = delete;
    ~SmallVector() { freeHeap(); }

    size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    T* data() { return onHeap() ? _heap : _inline; }
    const T* data() const { return onHeap() ? _heap : _inline; }
    T* begin() { return data(); }
    T* end() { return data() + _size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + _size; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }

    void push_back(const T& v) {
        if (_size == _capacity) grow();
        data()[_size++] = v;
    }
    // Keeps the heap block (if any) for what comes next.
    void clear() { _size = 0; }
    // Removes every element `drop` says so of, keeping the order of the rest.
    template <typename Pred>
    void removeIf(Pred drop) {
        T* d = data();
        size_t w = 0;
        for (size_t r = 0; r < _size; ++r)
            if (!drop(d[r])) d[w++] = d[r];
        _size = w;
    }
    // Back to empty and inside, the heap block given back.
    void reset() {
        freeHeap();
        _size = 0;
        _capacity = N;
    }

private:
    bool onHeap() const { return _capacity > N; }
    void grow() {
        const size_t capacity = _capacity * 2;
        T* block = new T[capacity];
        std::memcpy(static_cast<void*>(block), data(), _size * sizeof(T));
        freeHeap();
        _heap = block;
        _capacity = capacity;
    }
    void freeHeap() {
        if (onHeap()) delete[] _heap;
    }

    union {
        T _inline[N];
        T* _heap;
    };
    size_t _size = 0;
    size_t _capacity = N;
};

} // namespace eng
