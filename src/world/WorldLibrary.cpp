#include "world/WorldLibrary.h"

#include "core/CoreLibrary.h"
#include "core/PLoader.h"
#include "engine/base/ProcessReset.h"
#include "world/TiledMapHelper.h"
#include "world/TownMapStandIn.h"

void registerWorldLibrary() {
    registerCoreLibrary();
    // The world's services go behind the core's world seam here as its
    // classes land; until then the core's stand-ins answer.
    eng::addProcessReset("world.tiledMapHelper", &TiledMapHelper::resetForProcess);
    // The town map's stand-in, until the map layer registers the real one.
    PLoader::add(kGameNumberMap, &TownMapStandIn::createScene, &TownMapStandIn::asyncLoadSceneResource);
}

void registerGameLibraries() { registerWorldLibrary(); }
