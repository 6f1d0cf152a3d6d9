#include "core/CoreLibrary.h"

#include "core/Common.h"
#include "core/GameApplication.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P301.h"
#include "core/PLoader.h"
#include "core/ScreenScale.h"
#include "core/Splash.h"
#include "core/StoreFacts.h"
#include "core/WorldStandIns.h"
#include "engine/base/ProcessReset.h"
#include "platform/PlatformLibrary.h"

void registerCoreLibrary() {
    registerPlatformLibrary();
    // The scene registry is filled here for the core's own scenes (the home
    // page) and by the register functions of the world, map and mini-game
    // layers for theirs (each entry through PLoader::add).
    PLoader::add(kGameNumberHomePage, &P301::createScene, &P301::asyncLoadSceneResource);
    // The launch's first scene.
    GameApplication::setFirstSceneMaker(&Splash::createScene);
    // Resets run in the reverse order: the game progress first.
    eng::addProcessReset("core.storeFacts", [] { StoreFacts::reset(); });
    eng::addProcessReset("core.gameApplication", [] { GameApplication::resetForProcess(); });
    eng::addProcessReset("core.loading", [] { Loading::resetForProcess(); });
    eng::addProcessReset("core.screenScale", [] { resetScreenScale(); });
    eng::addProcessReset("core.worldSeam", [] { resetWorldSeam(); });
    eng::addProcessReset("core.common", [] { Common::resetForProcess(); });
    eng::addProcessReset("core.sceneRegistry", [] { PLoader::resetForProcess(); });
    eng::addProcessReset("core.gameManager", [] { GameManager::resetForProcess(); });
}
