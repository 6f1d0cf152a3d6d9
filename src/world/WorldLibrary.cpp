#include "world/WorldLibrary.h"

#include "core/CoreLibrary.h"
#include "core/PLoader.h"
#include "engine/base/ProcessReset.h"
#include "world/P001.h"
#include "world/TiledMapHelper.h"

void registerWorldLibrary() {
    registerCoreLibrary();
    PLoader::add(kGameNumberCloth, &P001::createScene, &P001::asyncLoadSceneResource);
    // The world's services go behind the core's world seam here as its
    // classes land; until then the core's stand-ins answer.
    eng::addProcessReset("world.tiledMapHelper", &TiledMapHelper::resetForProcess);
}

void registerGameLibraries() { registerWorldLibrary(); }
