/*
 * Sizes a layer once, from the design size at init, and makes its middle the pivot for scale and
 * rotation while position ignores the anchor.
 */
#include "engine/scene/Layer.h"

#include <cmath>

#include "engine/scene/Director.h"

namespace eng {

// --- Layer -------------------------------------------------------------------

Layer* Layer::create() { return createWithInit<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace eng
