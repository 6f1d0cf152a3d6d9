/*
 * Copies the camera's matrix at visit time, so later camera changes don't reach a draw already
 * prepared; without a camera, resolve asks the active renderer, or returns a default Mat4 if there
 * is none.
 */
#include "engine/3d/DrawProjection.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"

namespace eng {

DrawProjection DrawProjection::of(const Node* node) {
    DrawProjection p;
    Scene* scene = node ? node->getScene() : nullptr;
    if (Camera* camera = scene ? scene->getDefaultCamera() : nullptr) {
        p._fromCamera = true;
        p._viewProjection = camera->getViewProjectionMatrix();
    }
    return p;
}

Mat4 DrawProjection::resolve() const {
    if (_fromCamera) return _viewProjection;
    Renderer* r = Renderer::getActive();
    return r ? r->getCurrentProjection() : Mat4();
}

} // namespace eng
