#pragma once
// Per-frame updates and timers on any target pointer (not only nodes).
// Everything runs on the main thread inside Director's frame pump; callbacks may
// schedule and unschedule (also themselves) while the scheduler is updating.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "engine/base/Ref.h"

namespace eng {

using SchedulerFunc = std::function<void(float)>;

class Scheduler : public Ref {
public:
    static constexpr unsigned int REPEAT_FOREVER = std::numeric_limits<unsigned int>::max() - 1;
    // Lower values update first; nodes use 0.
    static constexpr int PRIORITY_SYSTEM = std::numeric_limits<int>::min();

    Scheduler();
    ~Scheduler() override;

    // Runs one pass: per-frame updates by priority, then timers, then the
    // functions queued for the main thread.
    void update(float dt);

    // Timers. interval 0 fires every frame; `repeat` counts the extra firings
    // after the first (REPEAT_FOREVER never ends); `delay` postpones the first.
    // Scheduling an existing key on the same target changes its interval only.
    // A timer counts time from the first pass after it was scheduled and fires
    // at most once per pass (after a long frame it fires once and keeps its
    // phase); the callback gets the time since its last firing.
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // Per-frame update with a priority (lower first).
    void scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& callback);
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Safe from any thread: runs on the main thread at the end of the next pass.
    void performFunctionInMainThread(std::function<void()> fn);
    void removeAllFunctionsToBePerformedInMainThread();

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float s) { _timeScale = s; }

private:
    struct Impl;
    Impl* _impl;
    float _timeScale = 1.0f;
};

} // namespace eng
