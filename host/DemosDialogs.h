#pragma once
// Demo runs of the mini-game frame's dialogs over a scene of the game scene
// base (DemosDialogs.cpp).
#include <string>

#include "engine/platform/Application.h"

namespace host {

// "prepare" (the prepare dialog of a mowing event over the town map's
// layout) and "finish" (the finish dialog of the rubbish-sorting game with
// three hearts); null for another name.
eng::ApplicationDelegate* createDialogsDemo(const std::string& demo);

} // namespace host
