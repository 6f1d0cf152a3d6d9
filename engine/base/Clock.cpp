/*
 * Keeps elapsed time as a nanosecond counter moved by hand in virtual mode, or as a steady-clock
 * reading plus an offset in real-time mode. Epoch time is that elapsed time added to a base. One
 * mutex guards the mode and the time state together, so a reader never sees half of a mode switch.
 */
#include "engine/base/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace eng {
namespace {
std::mutex g_clockMutex;
bool g_virtual = true;
int64_t g_virtualNs = 0;  // virtual time in whole nanoseconds, so sums of frame steps stay exact
int64_t g_epochBase = -1;  // set at first use
std::chrono::steady_clock::time_point g_realStart = std::chrono::steady_clock::now();
double g_realOffset = 0.0;  // elapsed time carried over a mode switch

int64_t wallEpochMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The caller must hold g_clockMutex. The mutex is not recursive, so epochMillis() and setVirtual()
// use this instead of now().
double nowLocked() {
    if (g_virtual) return static_cast<double>(g_virtualNs) / 1e9;
    using namespace std::chrono;
    return g_realOffset + duration<double>(steady_clock::now() - g_realStart).count();
}
} // namespace

double Clock::now() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return nowLocked();
}

int64_t Clock::epochMillis() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (g_epochBase < 0) g_epochBase = wallEpochMillis();
    if (g_virtual) return g_epochBase + g_virtualNs / 1000000;
    return g_epochBase + static_cast<int64_t>(nowLocked() * 1000.0);
}

bool Clock::isVirtual() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return g_virtual;
}

void Clock::setVirtual(bool on) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    if (on == g_virtual) return;
    // Read under the old mode, before the flag flips, so time carries on across the switch: 2.5 s
    // of real time becomes 2500000000 ns.
    double t = nowLocked();
    g_virtual = on;
    if (on) {
        g_virtualNs = static_cast<int64_t>(t * 1e9 + 0.5);
    } else {
        g_realOffset = t;
        g_realStart = std::chrono::steady_clock::now();
    }
}

void Clock::advance(double dt) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // Rounds to the nearest nanosecond: a step of 1/60 s adds 16666667.
    if (g_virtual && dt > 0) g_virtualNs += static_cast<int64_t>(dt * 1e9 + 0.5);
}

void Clock::reset(int64_t epochMillisAtZero) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_virtualNs = 0;
    g_realOffset = 0.0;
    g_realStart = std::chrono::steady_clock::now();
    g_epochBase = epochMillisAtZero >= 0 ? epochMillisAtZero : wallEpochMillis();
}

} // namespace eng
