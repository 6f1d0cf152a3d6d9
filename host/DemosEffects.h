#pragma once
// The demo of the game's effects (DemosEffects.cpp).
#include <string>

#include "engine/platform/Application.h"

namespace host {

// "effects"; null for another name.
eng::ApplicationDelegate* createEffectsDemo(const std::string& demo);

} // namespace host
