#pragma once
// The root of a tree the director runs. Its content size is the window size.
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace eng {

class Camera;

class Scene : public Node {
public:
    static Scene* create();
    Scene();
    ~Scene() override;
    [[nodiscard]] bool init() override;

    // The camera the scene's 3D nodes draw with and are picked through (see
    // Camera::createDefault), made on first use over the window size and made
    // again when the window size has changed since.
    Camera* getDefaultCamera();

private:
    RefPtr<Camera> _defaultCamera;
    Size _cameraWindowSize;
};

} // namespace eng
