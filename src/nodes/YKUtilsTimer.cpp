// Delayed execution: one-shot keyed timers on the engine scheduler; and the
// bridge's one-tick hand-off of answers.
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "nodes/YKUtils.h"

YKUtilsTimer* YKUtilsTimer::s_current = nullptr;
int32_t YKUtilsTimer::s_keyCounter = 0;

namespace {
const char* const kOnTimerKey = "onTimer";
std::function<void()>& timerHandler() {
    static std::function<void()> handler;
    return handler;
}
} // namespace

YKUtilsTimer::~YKUtilsTimer() = default;

YKUtilsTimer* YKUtilsTimer::current() { return s_current; }

YKUtilsTimer* YKUtilsTimer::makeNewCurrent() {
    // Never released: calls already waiting on an old instance still reach it.
    // Every instance stays listed here for the life of the process.
    static auto* all = new std::vector<YKUtilsTimer*>();
    s_current = new YKUtilsTimer();
    all->push_back(s_current);
    return s_current;
}

int32_t YKUtilsTimer::lastKeyNumber() { return s_keyCounter; }

void YKUtilsTimer::resetCurrent() {
    s_current = nullptr;
    s_keyCounter = 0;
}

void YKUtilsTimer::delayExecute(float seconds, const std::function<void(float)>& fn) {
    if (!s_current) makeNewCurrent();
    s_current->execute(seconds, fn);
}

void YKUtilsTimer::execute(float seconds, const std::function<void(float)>& fn) {
    ++s_keyCounter;
    std::string key = YKUtils::stringAddInt("_utilsTimer", s_keyCounter, 1);
    eng::Director::getInstance()->getScheduler()->schedule(fn, this, 0.0f, 0, seconds, false, key);
}

void YKUtilsTimer::start() {
    // The same key on the same target: a second start before the tick changes nothing.
    eng::Director::getInstance()->getScheduler()->schedule([this](float dt) { onTimer(dt); }, this, 0.0f, 0, 0.0f,
                                                           false, kOnTimerKey);
}

void YKUtilsTimer::onTimer(float) {
    // A copy: the handler may install another one while it runs.
    std::function<void()> handler = timerHandler();
    if (handler) handler();
}

void YKUtilsTimer::setTimerHandler(std::function<void()> handler) { timerHandler() = std::move(handler); }

void YKUtils::delayExecute(float seconds, const std::function<void(float)>& fn) {
    YKUtilsTimer::delayExecute(seconds, fn);
}
