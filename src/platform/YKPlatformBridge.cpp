// The bridge's answers and events, the stored answer callback and the
// one-time start of the platform layer.
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "nodes/YKBase.h"
#include "platform/YKJavaBridge.h"
#include "platform/YKPlatform.h"

namespace {
// Receives what the Java side sends back and routes it to engine events, to direct reactions such
// as pausing the sound, or to the one stored callback. installHooks connects outgoing calls and
// the timer; a request with a callback then records it together with its action number.
// onJavaAnswer deals with system events first and parks a matching answer, which deliverPending
// hands over on a timer tick. All of this lives in g_bridge, while the first-run marks are kept in
// UserDefault and so outlast the process.
const char* const kTag = "YKUtils";
const char* const kInstallRunKey = "isFirstRunAfterInstall2";
const char* const kFirstRunKey = "isFirstRunAfterInstall";
const char* const kNativeVersionKey = "IsNewMarlixAndroidNativeVersion";

// Everything the bridge remembers within one process. resetForProcess assigns a fresh object, so
// the initial values here are also the reset state.
struct BridgeState {
    bool started = false;
    YKUtils::ActionCallback callback;  // empty: none
    // Action number of the latest request sent with a callback; answers for other actions do not
    // reach that callback.
    int lastCallbackAction = 0;
    // The last answer that went past result 15 and action 56.
    int lastResult = 0;
    int lastAction = 0;
    std::string lastData;
    // The answer waiting for the next tick to reach the callback. Kept apart
    // from the last answer, which a handled event arriving in between replaces.
    bool pending = false;
    // Meaningful while pending is true.
    int pendingResult = 0;
    std::string pendingData;
};
BridgeState g_bridge;

eng::EventDispatcher* dispatcher() { return eng::Director::getInstance()->getEventDispatcher(); }

// Posts name 0.1 s from now with an engine value holding text.
void postTextLater(const char* name, std::string text) {
    // The text is moved into the closure, but name is kept as a bare pointer and must outlive the
    // delay. The engine value exists during the dispatch alone, so listeners must copy what they
    // want to keep.
    YKUtils::delayExecute(0.1f, [name, text = std::move(text)](float) {
        eng::Value value(text);
        dispatcher()->dispatchCustomEvent(name, &value);
    });
}

// Here listeners get a plain character pointer, not an engine value. Neither string is copied, so
// both must outlive the delay, and the const_cast gives no right to write to the text.
void postCTextLater(const char* name, const char* text) {
    YKUtils::delayExecute(0.1f, [name, text](float) { dispatcher()->dispatchCustomEvent(name, const_cast<char*>(text)); });
}

// Action 56: "name,value" posts name at once with the value; nothing when the
// data has no comma, begins with one, or names a reserved event.
void postRemoteEvent(const std::string& data) {
    const size_t comma = data.find(',');
    if (comma == std::string::npos || comma == 0) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "cppcallback 56", "no event name before a comma");
        return;
    }
    const std::string name = data.substr(0, comma);
    if (YKPlatform::isReservedEventName(name)) {
        eng::logPrint(eng::LOG_WARN, kTag, "cppcallback 56: the event '%s' is the system's own; not posted",
                      name.c_str());
        return;
    }
    // Only the first comma splits: "bonus,5,6" posts "bonus" with "5,6", and "bonus," posts an
    // empty text.
    eng::Value value(data.substr(comma + 1));
    dispatcher()->dispatchCustomEvent(name, &value);
}

// The hand-off at the next tick: the waiting answer reaches the stored callback.
void deliverPending() {
    if (!g_bridge.pending) return;
    const int result = g_bridge.pendingResult;
    const std::string data = std::move(g_bridge.pendingData);
    // The slot is emptied before the callback runs, so an answer that arrives during the callback
    // is not wiped afterwards.
    g_bridge.pending = false;
    g_bridge.pendingData.clear();
    // A copy: the callback may store another one (a new request) while it runs.
    YKUtils::ActionCallback callback = g_bridge.callback;
    // The stored callback stays in place after delivery, so another answer for the same action
    // reaches it again. If it was cleared in the meantime, the waiting answer is dropped here.
    if (callback) callback(result, data.c_str());
}

// The callback and its action are stored before the call goes out, so an answer arriving during
// the call already finds them. An empty callback replaces an earlier one as well.
void storeCallbackAndSend(int action, int argument, const char* data, const YKUtils::ActionCallback& callback) {
    g_bridge.callback = callback;
    g_bridge.lastCallbackAction = action;
    YKJavaBridge::callVoidCallback(action, argument, data);
}
} // namespace

bool YKPlatform::isReservedEventName(const std::string& name) {
    if (name.empty() || name[0] == '_') return true;  // "_qmGetFreeStartedYKBase", the engine's "__eng_..." ids
    return name == "AsyncPreloadStartNotification" || name == "AsyncPreloadCompleteNotification";
}

void YKPlatform::onJavaAnswer(int result, const std::string& data, int action) {
    // Result 15 is a request to free textures, whatever the action; it leaves the stored answer
    // and the callback alone.
    if (result == 15) {
        eng::TextureCache::getInstance()->removeUnusedTextures();
        return;
    }
    if (action == 56) {
        postRemoteEvent(data);
        return;
    }
    // handleActionCallback takes no arguments and reads these fields, so they must be filled
    // before it is called.
    g_bridge.lastResult = result;
    g_bridge.lastAction = action;
    g_bridge.lastData = data;
    if (handleActionCallback()) {
        g_bridge.lastData.clear();
        return;
    }
    if (!g_bridge.callback) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "cppcallback: an answer for action %d without a callback: dropped", action);
        return;
    }
    if (action != g_bridge.lastCallbackAction) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "cppcallback: an answer for action %d, the callback waits for %d: dropped",
                      action, g_bridge.lastCallbackAction);
        return;
    }
    // A later answer before the tick replaces the waiting one (the callback runs once, with the last).
    g_bridge.pending = true;
    g_bridge.pendingResult = result;
    g_bridge.pendingData = data;
    // The tick runs deliverPending, so a timer has to exist before it can be started; start()
    // makes one, and this covers its absence.
    if (!YKUtilsTimer::current()) YKUtilsTimer::makeNewCurrent();
    YKUtilsTimer::current()->start();
}

// Returns true when the answer is used up here, which keeps it from the stored callback.
bool YKPlatform::handleActionCallback() {
    // A copy, because onJavaAnswer clears lastData right after this returns, while the delayed
    // closures still need the text.
    const std::string data = g_bridge.lastData;
    eng::Director* director = eng::Director::getInstance();
    switch (g_bridge.lastAction) {
    case 16:
        director->end();
        return true;
    case 68: postCTextLater(NOTIF_MORE_GAME, "show"); return true;
    case 69: postCTextLater(NOTIF_MORE_GAME, "close"); return true;
    case 70: postCTextLater(NOTIF_MORE_GAME, "selected"); return true;
    case 76:
    case 95:
        resumeGameSound();
        return true;
    case 91:
        delayExecute(0.1f, [](float) {
            eng::Value value(g_bridge.lastResult);
            dispatcher()->dispatchCustomEvent(NOTIF_OFFERWALL, &value);
        });
        return true;
    case 94:
        pauseGameSound();
        return true;
    case 119:
        pauseGameSound();
        delayExecute(0.1f, [data](float) {
            // The free-started event goes out before the interstitial event, in the same delayed
            // step.
            dispatcher()->dispatchCustomEvent(YKBase::FREE_STARTED_EVENT, nullptr);
            eng::Value value(data);
            dispatcher()->dispatchCustomEvent(NOTIF_INTERSTITIAL_STARTED, &value);
        });
        director->stopAnimation();
        return true;
    case 120:
        // Undoes what action 119 did: animation and sound resume at once, and the closed event
        // follows 0.1 s later.
        director->startAnimation();
        resumeGameSound();
        postTextLater(NOTIF_INTERSTITIAL_CLOSED, data);
        return true;
    case 121: postTextLater(NOTIF_INTERSTITIAL_FAIL, data); return true;
    case 122: postTextLater(NOTIF_ADS_CLICK, data); return true;
    case 141: postTextLater(NOTIF_FEED_LIST_SHOW, data); return true;
    case 142: postTextLater(NOTIF_FEED_LIST_HIDE, data); return true;
    case 6002:
        // "Y" reports the list saved by the latest requestAndroidPermission, for example "3,5";
        // any other answer gives an empty text. The list is read now, not when the event is
        // posted.
        postTextLater(NOTIF_ANDROID_PERMISSION, data == "Y" ? permission2Str(permissionListCache) : std::string());
        return true;
    default:
        return false;
    }
}

// lastCallbackAction is kept, so getLastActionCallbackType still names the old request.
void YKPlatform::clearActionCallback() { g_bridge.callback = nullptr; }

int YKPlatform::getLastActionCallbackType() { return g_bridge.lastCallbackAction; }

void YKPlatform::start(const char*, unsigned int) {
    // A second call in the same process must not get further, since it would count as another
    // launch below.
    if (g_bridge.started) return;
    g_bridge.started = true;
    YKUtilsTimer::makeNewCurrent();
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // On the first launch this clears the install mark and leaves the first-run mark at its
    // default true. The second launch finds the install mark false and clears the first-run mark,
    // so isFirstRunAfterInstall stays true for the whole first launch.
    if (store->getBoolForKey(kInstallRunKey, true))
        store->setBoolForKey(kInstallRunKey, false);
    else
        store->setBoolForKey(kFirstRunKey, false);
    store->flush();
}

bool YKPlatform::isStarted() { return g_bridge.started; }

bool YKPlatform::isFirstRunAfterInstall() { return eng::UserDefault::getInstance()->getBoolForKey(kFirstRunKey, true); }

// True until start() has run for the first time on this installation, and false from then on, even
// within that first launch.
bool YKPlatform::isInstallRun() { return eng::UserDefault::getInstance()->getBoolForKey(kInstallRunKey, true); }

void YKPlatform::setMarlixNativeAndroidVersion(int version) {
    // An answer other than "Y" writes nothing, so a 1 stored earlier remains.
    if (callaction_retstr(136, std::to_string(version).c_str()) == "Y")
        eng::UserDefault::getInstance()->setIntegerForKey(kNativeVersionKey, 1);
}

bool YKPlatform::isUseNewAndroidAdRule() {
    return eng::UserDefault::getInstance()->getIntegerForKey(kNativeVersionKey, 0) == 1;
}

void YKPlatform::onAppResume(bool) {}

void YKPlatform::installHooks() {
    BridgeCalls calls;
    calls.callVoid = &YKJavaBridge::callVoid;
    // Requests with a callback pass through storeCallbackAndSend rather than straight to the Java
    // bridge; otherwise answers would find no callback to match.
    calls.callVoidCallback = &storeCallbackAndSend;
    setBridgeCalls(std::move(calls));
    setBridgeStringCall(&YKJavaBridge::callRetString);
    YKUtilsTimer::setTimerHandler(&deliverPending);
}

void YKPlatform::resetForProcess() {
    // Also clears started, so start() can run again. The marks in UserDefault stay, and that next
    // start counts as a further launch.
    g_bridge = BridgeState{};
    resetServicesForProcess();
    YKJavaBridge::resetForProcess();
}
