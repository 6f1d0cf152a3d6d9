/*
 * Runs two scenes side by side inside a third that the director treats as the running one.
 * Initialisation takes a reference on both, entering starts the incoming scene without exiting the
 * outgoing one, and drawing visits both. The two are plain members, not children, so their
 * lifecycle calls are forwarded by hand here. finish() hands the incoming scene to the director,
 * and onExit() ends the outgoing one.
 */
#include "engine/scene/Transition.h"

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"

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
    // Either pointer is still null when initialisation failed before the retains.
    if (_inScene) _inScene->release();
    if (_outScene) _outScene->release();
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    _finished = false;
    // Captured at entry, so onExit() and cleanup() follow how this transition was started.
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
        // Cleared first so that a following cleanup() does not clean the outgoing scene twice.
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
    // A repeated call would ask the director to replace the scene again.
    if (_finished) return;
    _finished = true;
    // Both scenes outlive the animation, so whatever placement, scale or rotation it left is
    // reset.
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
    // The scene visited last is submitted after the other.
    if (_isInSceneOnTop) {
        _outScene->visit(renderer, transform, flags);
        _inScene->visit(renderer, transform, flags);
    } else {
        _inScene->visit(renderer, transform, flags);
        _outScene->visit(renderer, transform, flags);
    }
}

} // namespace eng
