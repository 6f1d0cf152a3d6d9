/*
 * Sets up a window-sized root node and lazily supplies its default camera.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Director.h"

namespace eng {

Scene* Scene::create() { return createWithInit<Scene>(); }

Scene::Scene() = default;
Scene::~Scene() = default;

bool Scene::init() {
    if (!Node::init()) return false;
    // Positioned by its lower left corner; scales and turns about its centre.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Camera* Scene::getDefaultCamera() {
    const Size win = Director::getInstance()->getWinSize();
    // Reassigning drops the scene's reference to the old camera, so fetch the pointer again rather
    // than keeping it across a window resize.
    if (!_defaultCamera || win != _cameraWindowSize) {
        _defaultCamera = Camera::createDefault(win);
        _cameraWindowSize = win;
    }
    return _defaultCamera.get();
}

} // namespace eng
