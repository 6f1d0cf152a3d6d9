/*
 * Keeps named reset functions in a mutex-guarded registry and runs a copy of them backwards.
 */
#include "engine/base/ProcessReset.h"

#include <mutex>

#include "engine/base/Registry.h"

namespace eng {
namespace {

// Built on first use, so registering works even during another file's static initialisation.
std::mutex& resetsMutex() {
    static std::mutex m;
    return m;
}
Registry<std::function<void()>>& resets() {
    static Registry<std::function<void()>> r;
    return r;
}

} // namespace

void addProcessReset(const char* name, std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(resetsMutex());
    resets().add(name ? name : "", std::move(fn));
}

void resetProcessState() {
    std::vector<std::pair<std::string, std::function<void()>>> run;
    {
        std::lock_guard<std::mutex> lock(resetsMutex());
        // The copy keeps the loop valid if a reset adds entries; a name added meanwhile first runs
        // on the next call.
        run = resets().entries();
    }
    // Without the lock: a reset may register again.
    for (auto it = run.rbegin(); it != run.rend(); ++it)
        if (it->second) it->second();
}

std::vector<std::string> processResetNames() {
    std::lock_guard<std::mutex> lock(resetsMutex());
    std::vector<std::string> names = resets().names();
    return {names.rbegin(), names.rend()};
}

} // namespace eng
