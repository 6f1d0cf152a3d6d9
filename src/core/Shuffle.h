#pragma once
// The game's one shuffle: for k = 1 to length - 1, entry k swaps with entry
// rand() % (k + 1). A list of n entries takes n - 1 numbers of the C library's
// generator (none for zero or one entry), so seeded runs repeat exactly.
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <vector>

template <typename T>
void shuffleInPlace(std::vector<T>& list) {
    for (size_t k = 1; k < list.size(); ++k) {
        const size_t j = static_cast<size_t>(std::rand()) % (k + 1);
        std::swap(list[k], list[j]);
    }
}
