/*
 * Carries the launch from the splash to the home page in two steps. The end of the entrance
 * schedules the building step, which then switches at once or schedules the switch. The built
 * scene is retained in between and released by the switch or the destructor.
 */
#include "core/Splash.h"

#include "core/GameManager.h"
#include "core/P301.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "nodes/YKUtils.h"

eng::Scene* Splash::createScene() {
    Splash* splash = eng::createWithInit<Splash>();
    if (!splash) return nullptr;
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(splash);
    return scene;
}

Splash::~Splash() {
    // A splash taken down before its switch lets go of the page it built.
    if (_nextScene) _nextScene->release();
}

bool Splash::init() {
    if (!eng::Layer::init()) return false;
    _creationTime = YKUtils::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    eng::Layer::onEnterTransitionDidFinish();
    if (_started) return;
    _started = true;
    scheduleOnce([this](float dt) { onCreateNextScene(dt); }, 0, "splash.createNextScene");
}

void Splash::onCreateNextScene(float) {
    GameManager::getInstance()->initCommon();
    _nextScene = P301::createScene(nullptr);
    _nextScene->retain();
    // With creation at 10000 and the page built by 11200, the rest is 1800 ms, so the switch
    // follows 1.8 s later.
    const int64_t rest = _creationTime + kMinimumShowMs - YKUtils::millisecond();
    if (rest <= 0)
        onGotoNextScene(0);
    else
        scheduleOnce([this](float dt) { onGotoNextScene(dt); }, static_cast<float>(rest) / 1000.0f,
                     "splash.gotoNextScene");
}

void Splash::onGotoNextScene(float) {
    if (!_nextScene) return;
    eng::Director::getInstance()->replaceScene(_nextScene);
    YKUtils::callaction_void(kHideSplashPictureAction, "");
    _nextScene->release();
    _nextScene = nullptr;
}
