#pragma once
// A Java side for the game-core tests: answers questions from a table by action
// code (anything else answers "") and records every request, so that a test
// can set the store, channel or banner state and read what the game sent.
// Installed over the platform's bridge by install(), after the fixture's SetUp
// has registered the layers (which install the real bridge); the process reset
// of the fixture takes it away again.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "nodes/YKUtils.h"

class FakeJavaSide {
public:
    // Question codes the game asks.
    static constexpr int kBannerVisible = 57;  // "Y" while a banner is on screen
    static constexpr int kStoreName = 78;
    static constexpr int kAppVersion = 18;
    static constexpr int kChannel = 126;
    static constexpr int kDeviceType = 33;
    // Request codes the tests read back.
    static constexpr int kOpenUrl = 1;
    static constexpr int kEmail = 2;
    static constexpr int kHideSplashPicture = 14;
    static constexpr int kQuit = 16;
    static constexpr int kShowMoreGames = 19;
    static constexpr int kHideMoreGames = 20;
    static constexpr int kRatingNow = 23;
    static constexpr int kParentalGate = 63;

    struct Request {
        int action;
        std::string data;
    };

    void answer(int action, std::string text) { _answers[action] = std::move(text); }
    const std::vector<Request>& requests() const { return _requests; }
    // The requests with that action code, in order.
    std::vector<std::string> sent(int action) const {
        std::vector<std::string> out;
        for (const Request& r : _requests)
            if (r.action == action) out.push_back(r.data);
        return out;
    }
    // The questions asked with that action code (their data), in order.
    std::vector<std::string> asked(int action) const {
        std::vector<std::string> out;
        for (const Request& r : _asked)
            if (r.action == action) out.push_back(r.data);
        return out;
    }
    void clear() {
        _requests.clear();
        _asked.clear();
    }

    void install() {
        YKUtils::setBridgeStringCall([this](int action, const char* data) {
            _asked.push_back({action, data ? data : ""});
            auto it = _answers.find(action);
            return it == _answers.end() ? std::string() : it->second;
        });
        YKUtils::BridgeCalls calls;
        calls.callVoid = [this](int action, const char* data) { _requests.push_back({action, data ? data : ""}); };
        calls.callVoidCallback = [this](int action, int, const char* data, const YKUtils::ActionCallback&) {
            _requests.push_back({action, data ? data : ""});
        };
        YKUtils::setBridgeCalls(std::move(calls));
    }

private:
    std::map<int, std::string> _answers;
    std::vector<Request> _requests;
    std::vector<Request> _asked;
};
