#pragma once
// Demo scenes of the pack's skeletons (DemosSkeletons.cpp).
#include <string>

#include "engine/platform/Application.h"

namespace host {

// "characters" or "townmap"; null for another name.
eng::ApplicationDelegate* createSkeletonDemo(const std::string& demo);

} // namespace host
