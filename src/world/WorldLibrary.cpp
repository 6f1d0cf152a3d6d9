#include "world/WorldLibrary.h"

#include "core/CoreLibrary.h"

void registerWorldLibrary() {
    registerCoreLibrary();
    // The world's services go behind the core's world seam here as its
    // classes land; until then the core's stand-ins answer.
}

void registerGameLibraries() { registerWorldLibrary(); }
