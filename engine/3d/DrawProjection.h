#pragma once
// What a 3D node draws with, taken when it is visited: its scene's default
// camera's view-projection, or, outside a scene, the projection the renderer
// has when the node's command runs.
#include "engine/math/Math.h"

namespace eng {

class Node;

class DrawProjection {
public:
    static DrawProjection of(const Node* node);
    // At execution time, inside the renderer's pass.
    Mat4 resolve() const;

private:
    bool _fromCamera = false;
    Mat4 _viewProjection;
};

} // namespace eng
