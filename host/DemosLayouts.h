#pragma once
// The "layout" demo: any layout of the pack by name (DemosLayouts.cpp).
#include <string>

#include "engine/platform/Application.h"

namespace host {

// Shows the layout whose file is `name` or contains it ("p003_finish") and
// plays its animation `play` once (none when empty); without a match it lists
// the pack's layouts in the log and shows nothing.
eng::ApplicationDelegate* createLayoutDemo(const std::string& name, const std::string& play);

} // namespace host
