#include "world/WorldLibrary.h"

#include "core/CoreLibrary.h"
#include "engine/base/ProcessReset.h"
#include "world/TiledMapHelper.h"

void registerWorldLibrary() {
    registerCoreLibrary();
    // The world's services go behind the core's world seam here as its
    // classes land; until then the core's stand-ins answer.
    eng::addProcessReset("world.tiledMapHelper", &TiledMapHelper::resetForProcess);
}

void registerGameLibraries() { registerWorldLibrary(); }
