#pragma once
// The engine's one clock. Every timed thing (frame time, scheduler, actions,
// sounds, the game's millisecond clock, the random seed) reads it.
//
// Virtual mode (tests and headless runs, the default): time stands still and
// moves only when the frame pump advances it, so runs are exact and repeatable.
// Real-time mode: time follows the monotonic wall clock.
#include <cstdint>

namespace eng {

class Clock {
public:
    // Seconds since the clock was reset.
    static double now();
    // Milliseconds since the epoch: the epoch time at reset plus the elapsed time.
    static int64_t epochMillis();
    // Whole seconds since the epoch, as above (used to seed the random generator).
    static int64_t epochSeconds() { return epochMillis() / 1000; }

    static bool isVirtual();
    static void setVirtual(bool on);
    // Virtual mode only: moves time forward by dt seconds (dt < 0 is ignored).
    static void advance(double dt);
    // Sets elapsed time to zero; the epoch base becomes `epochMillisAtZero`
    // (a negative value takes the current wall-clock time).
    static void reset(int64_t epochMillisAtZero = -1);
};

} // namespace eng
