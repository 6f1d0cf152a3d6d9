/*
 * Brings the engine, its audio, the store path and the Java side to a known start for each test,
 * then offers a frame step and an event recorder. SetUp makes the store folder and calls startRun;
 * restart goes through startRun again on the same folder. Event times count from the clock reading
 * startRun takes last.
 */
#include "BridgeFixture.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"
#include "platform/YKJavaBridge.h"

namespace bridgetest {

bool javaReady() {
    // A failed start is remembered and not tried again, while attachment is checked on each call.
    static const bool ready = [] {
        YKJni::VMOptions options;
        options.classPath = ZELLY_JAVA_SIDE_JAR;
        return YKJavaBridge::start(options);
    }();
    if (ready && !YKJavaBridge::isAttached()) YKJavaBridge::attach();
    return ready && YKJavaBridge::isAttached();
}

void BridgeTest::SetUp() {
    eng::EngineTest::SetUp();
    _store = std::make_unique<testsupport::TempFolder>("bridge");
    _storeDir = _store->dir();
    startRun();
}

void BridgeTest::startRun() {
    eng::UserDefault::setStorePath(_storeDir);
    eng::AudioEngine::lazyInit();
    javaReady();
    runScene();
    _startTime = eng::Clock::now();
}

void BridgeTest::restart() {
    // The base class calls are named outright so that BridgeTest's own TearDown does not delete
    // the store.
    eng::EngineTest::TearDown();
    eng::EngineTest::SetUp();
    startRun();
}

void BridgeTest::TearDown() {
    eng::EngineTest::TearDown();
    _store.reset();
}

YKJavaSide::Call BridgeTest::lastCall() {
    std::vector<YKJavaSide::Call> all = calls();
    return all.empty() ? YKJavaSide::Call{} : all.back();
}

void BridgeTest::frame(float dt) {
    YKJavaBridge::pump();
    director()->advance(dt);
}

double BridgeTest::now() const { return eng::Clock::now() - _startTime; }

void BridgeTest::listen(const std::string& name, bool valueIsCText) {
    director()->getEventDispatcher()->addCustomEventListener(name, [this, name, valueIsCText](eng::EventCustom* e) {
        Posted p;
        p.name = name;
        p.at = now();
        // The pointer is cast unchecked, so valueIsCText must match what the poster passes.
        if (void* data = e->getUserData()) {
            p.hasValue = true;
            p.text = valueIsCText ? std::string(static_cast<const char*>(data))
                                  : static_cast<eng::Value*>(data)->asString();
        }
        _posted.push_back(p);
    });
}

} // namespace bridgetest
