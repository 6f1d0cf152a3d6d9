#include "map/MapLibrary.h"

#include "world/WorldLibrary.h"

void registerMapLibrary() { registerWorldLibrary(); }

void registerGameLibraries() { registerMapLibrary(); }
