// Host scenario text.
#include <cmath>

#include "FuzzSupport.h"
#include "Scenario.h"

// Parses the input and holds the parser to its promises: accepted steps have finite numbers and
// times that never go backwards, though equal times are allowed, and a refusal comes with a
// message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    host::Scenario scenario;
    std::string error;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (scenario.parse(text, &error)) {
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const host::Step& s = scenario.steps[i];
            if (!std::isfinite(s.time) || !std::isfinite(s.x) || !std::isfinite(s.y)) __builtin_trap();
            if (i > 0 && scenario.steps[i - 1].time > s.time) __builtin_trap();
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
