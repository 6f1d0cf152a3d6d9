/*
 * Runs the layout layer's start-up steps in dependency order; the preloader is destroyed when the
 * process reset runs, not here.
 */
#include "layout/LayoutLibrary.h"

#include "engine/base/ProcessReset.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/NodesLibrary.h"

void registerLayoutLibrary() {
    registerNodesLibrary();
    YKLayerJsonPreload::installSkeletonPreloader();
    eng::addProcessReset("layout.preloader", [] { YKLayerJsonPreload::destroyInstance(); });
}
