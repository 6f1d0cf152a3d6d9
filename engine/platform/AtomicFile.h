#pragma once
// Crash-safe whole-file writes: the bytes go to a fresh temporary file beside
// the target ("<target>.tmp.XXXXXX"), are flushed to the disk (fsync), and the
// temporary file is then renamed over the target and the folder is synced.
// A process killed at any moment leaves the old file or the new one, never a
// mix; at worst a stray temporary file stays behind (see isAtomicTempFileOf).
#include <cstddef>
#include <functional>
#include <string>

namespace eng {

// Observer for tests: called with "open", "chunk" (after each written piece),
// "written", "synced" and "renamed" as the write goes on.
using AtomicWriteObserver = std::function<void(const char* stage)>;

// Returns false (and the reason in error, when given) if any step fails; the
// target is then untouched and the temporary file removed.
bool writeFileAtomically(const std::string& fullPath, const void* bytes, size_t size, std::string* error = nullptr,
                         const AtomicWriteObserver& observer = {});

// True when `name` (a file name without folder) is a temporary file that a
// write of target file `targetName` leaves behind if it is cut short.
bool isAtomicTempFileOf(const std::string& name, const std::string& targetName);

} // namespace eng
