#pragma once
// The root of a tree the director runs. Its content size is the window size.
#include "engine/scene/Node.h"

namespace eng {

class Scene : public Node {
public:
    static Scene* create();
    [[nodiscard]] bool init() override;
};

} // namespace eng
