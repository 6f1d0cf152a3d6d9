#pragma once
// Asking the memory system early for bytes a loop over many objects will read
// soon. A range is asked for line by line up to its last byte. Always inlined:
// GCC takes a function made of prefetches alone for one without effects and
// drops its calls. Asking never faults, so a stale address does no harm.
#include <cstddef>

namespace eng {

[[gnu::always_inline]] inline void prefetchBytes(const void* at, size_t bytes) {
    const char* p = static_cast<const char*>(at);
    for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(p + offset);
    if (bytes) __builtin_prefetch(p + bytes - 1);
}

// The same for bytes about to be written.
[[gnu::always_inline]] inline void prefetchBytesForWrite(const void* at, size_t bytes) {
    const char* p = static_cast<const char*>(at);
    for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(p + offset, 1);
    if (bytes) __builtin_prefetch(p + bytes - 1, 1);
}

} // namespace eng
