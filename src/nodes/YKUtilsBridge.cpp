// Requests to the app's Java side, passed to the bridge the platform layer installs.
#include "nodes/YKUtils.h"

namespace {
YKUtils::BridgeCalls& bridge() {
    static YKUtils::BridgeCalls calls;
    return calls;
}
} // namespace

void YKUtils::setBridgeCalls(BridgeCalls calls) { bridge() = std::move(calls); }

void YKUtils::resetBridgeCalls() {
    bridge() = BridgeCalls{};
    YKUtilsTimer::setTimerHandler(nullptr);
}

void YKUtils::callaction_void(int action, const char* data) {
    if (bridge().callVoid) bridge().callVoid(action, data);
}

void YKUtils::callaction_void_callback(int action, int argument, const char* data, const ActionCallback& callback) {
    if (bridge().callVoidCallback) bridge().callVoidCallback(action, argument, data, callback);
}

// Questions share the seam of the node library's own questions (YKUtilsFiles.cpp).
std::string YKUtils::callaction_retstr(int action, const char* data) { return bridgeStringCall(action, data); }
