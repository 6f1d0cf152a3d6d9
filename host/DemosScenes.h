#pragma once
// Demo runs of the game's own scenes straight from the scene registry
// (DemosScenes.cpp).
#include <string>

#include "engine/platform/Application.h"

namespace host {

// "wardrobe" (the scene of game number 21, Zelly undressed at the start) and
// "map" (the town map, game number 20, entered as the first entry of a run:
// a new day); null for another name.
eng::ApplicationDelegate* createSceneDemo(const std::string& demo);

} // namespace host
