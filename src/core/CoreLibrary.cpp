#include "core/CoreLibrary.h"

#include "platform/PlatformLibrary.h"

void registerCoreLibrary() { registerPlatformLibrary(); }

void registerGameLibraries() { registerCoreLibrary(); }
