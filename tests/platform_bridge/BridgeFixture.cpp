/*
 * Prepares and clears the process-wide state that bridge tests share: the settings store, audio,
 * platform hooks, the Java side and the running scene. The Java VM is started once and reused,
 * while scripts and recorded calls are cleared around each test. During a test, frame() moves
 * bridge and director together, and listen() records custom events in posted with their time since
 * set-up.
 */
#include "BridgeFixture.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKUtils.h"
#include "platform/YKJavaBridge.h"
#include "platform/YKPlatform.h"
#include "support/SoundFiles.h"

namespace bridgetest {

bool javaReady() {
    // The static runs the start once per process, so a failed start is not retried; attachment is
    // checked again at each call.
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
    storeDir = testsupport::scratchFolder("bridge");
    eng::UserDefault::setStorePath(storeDir);
    eng::AudioEngine::lazyInit();
    YKPlatform::installHooks();
    YKPlatform::resetForProcess();
    YKUtils::s_canClickLastTimeMap.clear();
    YKJavaBridge::resetForProcess();
    if (javaReady()) {
        YKJavaSide::clearScript();
        YKJavaSide::clearCalls();
    }
    runScene();
    // Read after the scene is running, so now() counts from the end of this set-up.
    startTime = eng::Clock::now();
}

void BridgeTest::TearDown() {
    if (javaReady()) {
        YKJavaSide::clearScript();
        YKJavaSide::clearCalls();
    }
    YKUtils::releaseLastScreenShot();
    YKPlatform::resetForProcess();
    YKJavaBridge::resetForProcess();
    eng::AudioEngine::end();
    eng::EngineTest::TearDown();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::UserDefault::setStorePath("");
}

YKJavaSide::Call BridgeTest::lastCall() {
    std::vector<YKJavaSide::Call> all = calls();
    return all.empty() ? YKJavaSide::Call{} : all.back();
}

void BridgeTest::frame(float dt) {
    // Pumped first, so that what the bridge delivers is in place before the director's frame runs.
    YKJavaBridge::pump();
    director()->advance(dt);
}

double BridgeTest::now() const { return eng::Clock::now() - startTime; }

void BridgeTest::listen(const std::string& name, bool valueIsCText) {
    director()->getEventDispatcher()->addCustomEventListener(name, [this, name, valueIsCText](eng::EventCustom* e) {
        Posted p;
        p.name = name;
        p.at = now();
        // The pointer carries no type: valueIsCText must match what the sender passes, or the cast
        // reads the wrong kind of object. A null pointer leaves hasValue as Posted sets it.
        if (void* data = e->getUserData()) {
            p.hasValue = true;
            p.text = valueIsCText ? std::string(static_cast<const char*>(data))
                                  : static_cast<eng::Value*>(data)->asString();
        }
        posted.push_back(p);
    });
}

} // namespace bridgetest
