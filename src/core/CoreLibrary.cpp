#include "core/CoreLibrary.h"

#include "config/ConfigLibrary.h"
#include "engine/base/EngineLibrary.h"
#include "nodes/NodesLibrary.h"
#include "platform/PlatformLibrary.h"

void registerCoreLibrary() {}

void registerGameLibraries() {
    eng::registerEngineLibrary();
    registerNodesLibrary();
    registerConfigLibrary();
    registerPlatformLibrary();
    registerCoreLibrary();
}
