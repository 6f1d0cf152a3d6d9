/*
 * One layout constant serves both the preload and init, so the file queued is the one shown.
 */
#include "world/TownMapStandIn.h"

#include "core/GameSceneFactory.h"

eng::Scene* TownMapStandIn::createScene(void* argument) { return createGameScene<TownMapStandIn>(argument); }

bool TownMapStandIn::asyncLoadSceneResource() { return preloadSceneLayout(kLayout); }

bool TownMapStandIn::init() {
    if (!PBase::init()) return false;
    initSceneJson(kLayout);
    return true;
}
