/*
 * Registers from the bottom layer up: the world library first, then the map's scene under its game
 * number and its process reset.
 */
#include "map/MapLibrary.h"

#include "core/PLoader.h"
#include "engine/base/ProcessReset.h"
#include "map/P000.h"
#include "world/WorldLibrary.h"

void registerMapLibrary() {
    registerWorldLibrary();
    PLoader::add(kGameNumberMap, &P000::createScene, &P000::asyncLoadSceneResource);
    eng::addProcessReset("map.townMap", &P000::resetForProcess);
}

void registerGameLibraries() { registerMapLibrary(); }
