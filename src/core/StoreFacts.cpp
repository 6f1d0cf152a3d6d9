/*
 * Each getter asks the platform on its first call, puts the answer through one name check and
 * keeps the result. A rejected answer is cached like a good one: its log line appears once and the
 * platform is not asked again until reset().
 */
#include "core/StoreFacts.h"

#include <cctype>
#include <optional>

#include "engine/base/Log.h"
#include "platform/YKPlatform.h"

namespace StoreFacts {
namespace {

constexpr size_t kLongestName = 64;
constexpr int kAppVersionAction = 18;

// Empty means not asked yet, which a plain string could not tell from a held "".
std::optional<std::string> s_store, s_channel, s_version;

// The answer when it is a name; otherwise `fallback` and a log line.
std::string checked(const std::string& answer, const char* what, const char* fallback) {
    if (isName(answer)) return answer;
    eng::logPrint(eng::LOG_DEBUG, "YKUtils", "%s: %s", what,
                  answer.empty() ? "no answer from the Java side; taken as none"
                                 : "the Java side's answer is no name; taken as none");
    return fallback;
}

} // namespace

bool isName(const std::string& text) {
    if (text.empty() || text.size() > kLongestName) return false;
    // The loop takes unsigned char because std::isalnum is undefined for negative values other
    // than EOF.
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

std::string storeName() {
    if (!s_store) s_store = checked(YKPlatform::getPlatformStoreName(), "storeName", "");
    return *s_store;
}

std::string channel() {
    if (!s_channel) s_channel = checked(YKPlatform::getMarlixChannel(), "channel", "");
    return *s_channel;
}

std::string appVersion() {
    if (!s_version) s_version = checked(YKPlatform::callaction_retstr(kAppVersionAction, ""), "appVersion", kUnknownVersion);
    return *s_version;
}

void reset() {
    s_store.reset();
    s_channel.reset();
    s_version.reset();
}

} // namespace StoreFacts
