#pragma once
// Layer: a window-sized node. Its filled kinds (colour, gradient) draw, so
// they live with the renderer: engine/render/LayerColor.h.
#include "engine/base/Types.h"
#include "engine/scene/Node.h"

namespace eng {

// A node the size of the window, positioned by its lower left corner.
class Layer : public Node {
public:
    static Layer* create();
    [[nodiscard]] bool init() override;
};

} // namespace eng
