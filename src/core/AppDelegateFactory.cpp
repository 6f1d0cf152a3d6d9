/*
 * Returns a newly allocated GameApplication on each call and keeps no pointer to it.
 */
#include "core/AppDelegateFactory.h"

#include "core/GameApplication.h"
#include "engine/base/Log.h"

eng::ApplicationDelegate* createApplicationDelegate() {
    eng::logPrint(eng::LOG_DEBUG, "main", "%s", "createApplicationDelegate: the game's delegate");
    return new GameApplication();
}
