#include "engine/scene/Transition.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"

namespace eng {

// --- TransitionScene ---------------------------------------------------------

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createInitialisedBy<TransitionScene>([&](TransitionScene* t) { return t->initWithDuration(duration, scene); });
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!scene) {
        logPrint(LOG_WARN, "Transition", "no incoming scene");
        return false;
    }
    if (!Scene::init()) return false;
    _duration = duration > 0 ? duration : 0;
    Scene* out = Director::getInstance()->getRunningScene();
    if (out == scene) {
        logPrint(LOG_WARN, "Transition", "incoming scene is already running");
        return false;
    }
    if (!out) out = Scene::create();  // nothing runs yet: come in from an empty scene
    _inScene = scene;
    _inScene->retain();
    _outScene = out;
    _outScene->retain();
    return true;
}

TransitionScene::~TransitionScene() {
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    _finished = false;
    _cleanupOutScene = Director::getInstance()->_cleanupOldScene;
    _eventDispatcher->setInputEnabled(false);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    _eventDispatcher->setInputEnabled(true);
    // The outgoing scene is gone completely before the incoming one hears that it
    // has arrived.
    if (_outScene->isRunning()) _outScene->onExit();
    if (_cleanupOutScene) {
        _cleanupOutScene = false;
        _outScene->cleanup();
    }
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_cleanupOutScene) {
        _cleanupOutScene = false;
        _outScene->cleanup();
    }
}

void TransitionScene::finish() {
    if (_finished) return;
    _finished = true;
    _inScene->setVisible(true);
    _inScene->setPosition(Vec2::ZERO);
    _inScene->setScale(1.0f);
    _inScene->setRotation(0);
    _outScene->setVisible(false);
    _outScene->setPosition(Vec2::ZERO);
    _outScene->setScale(1.0f);
    _outScene->setRotation(0);
    Director::getInstance()->replaceScene(_inScene);
}

void TransitionScene::hideOutShowIn() {
    _inScene->setVisible(true);
    _outScene->setVisible(false);
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    if (_isInSceneOnTop) {
        _outScene->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outScene->visit(renderer, transform, flags);
    }
}

// --- TransitionFade ----------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createInitialisedBy<TransitionFade>([&](TransitionFade* t) { return t->initWithDuration(duration, scene, color); });
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!TransitionScene::initWithDuration(duration, scene)) return false;
    _fadeColor = color;
    return true;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    LayerColor* layer = LayerColor::create(Color4B(_fadeColor, 0));
    _inScene->setVisible(false);
    addChild(layer, 2, kFadeLayerTag);
    const float half = _duration / 2;
    layer->runAction(Sequence::create(FadeIn::create(half), CallFunc::create([this] { hideOutShowIn(); }),
                                      FadeOut::create(half), CallFunc::create([this] { finish(); }), nullptr));
}

void TransitionFade::onExit() {
    TransitionScene::onExit();
    removeChildByTag(kFadeLayerTag, true);
}

} // namespace eng
