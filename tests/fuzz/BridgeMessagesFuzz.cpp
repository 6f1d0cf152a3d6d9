// The bridge's message parsing: answers and events as the native callback
// hands them on (result, data, action), without a JVM; the text conversions
// between UTF-8 and the JVM's UTF-16; the permission list and the banner size
// answers. Input: 2 bytes choosing the action, 1 byte the result, the rest the
// data text.
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Value.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/YKJni.h"
#include "platform/YKPlatform.h"

namespace {
// The codes the native side treats specially, and a few it does not.
const int kActions[] = {3, 7, 15, 16, 27, 30, 56, 68, 69, 70, 76, 91, 94, 95, 119, 120, 121, 122, 141, 142, 6002, 0, -1, 999};

void readEvent(eng::EventCustom* e) {
    if (auto* v = static_cast<eng::Value*>(e->getUserData())) (void)v->asString().size();
}

eng::Director* freshDirector() {
    eng::Director* d = eng::Director::getInstance();
    if (d->hasEnded() || !d->getRunningScene()) {
        eng::Director::destroyInstance();
        d = eng::Director::getInstance();
        d->runWithScene(eng::Scene::create());
        d->advance(0);
        auto* events = d->getEventDispatcher();
        for (const char* name : {YKPlatform::NOTIF_INTERSTITIAL_STARTED, YKPlatform::NOTIF_INTERSTITIAL_CLOSED,
                                 YKPlatform::NOTIF_INTERSTITIAL_FAIL, YKPlatform::NOTIF_ADS_CLICK,
                                 YKPlatform::NOTIF_FEED_LIST_SHOW, YKPlatform::NOTIF_FEED_LIST_HIDE,
                                 YKPlatform::NOTIF_ANDROID_PERMISSION, YKPlatform::NOTIF_OFFERWALL, "score", "a"})
            events->addCustomEventListener(name, readEvent);
    }
    d->startAnimation();
    return d;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    static bool once = [] {
        eng::UserDefault::setStorePath(fuzz::scratch());
        YKPlatform::installHooks();
        return true;
    }();
    (void)once;
    if (size < 3) return 0;
    const uint16_t pick = static_cast<uint16_t>(data[0] | (data[1] << 8));
    const int action = pick < 0x8000 ? kActions[pick % (sizeof kActions / sizeof kActions[0])] : static_cast<int>(pick);
    const int result = static_cast<int8_t>(data[2]);
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    // The conversions: what passes as plain text converts back to itself.
    const std::u16string units = YKJni::utf8ToUtf16(text);
    const std::string back = YKJni::utf16ToUtf8(units);
    if (YKJni::isPlainModifiedUtf8(text) && back != text) __builtin_trap();
    if (YKJni::utf8ToUtf16(back) != units) __builtin_trap();

    // The answer's own parsers.
    (void)YKPlatform::str2Permission(text);
    float w = 0, h = 0;
    YKUtils::parsePositionString(text, w, h);

    // The native callback's dispatch, with a stored callback, then the ticks
    // that deliver what it deferred.
    eng::Director* director = freshDirector();
    int calls = 0;
    YKPlatform::showMessageYesNo("Quit?", 1, [&calls](int, const char* answer) {
        if (!answer) __builtin_trap();
        ++calls;
    });
    YKPlatform::onJavaAnswer(result, text, action);
    for (int i = 0; i < 12 && !director->hasEnded(); ++i) director->advance(1.0f / 60);
    if (calls > 1) __builtin_trap();
    YKPlatform::clearActionCallback();
    return 0;
}
