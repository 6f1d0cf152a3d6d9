/*
 * Wires up the platform layer: the config library first, then the sound service and platform
 * hooks, then the named process resets.
 */
#include "platform/PlatformLibrary.h"

#include "config/ConfigLibrary.h"
#include "engine/base/ProcessReset.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"
#include "platform/PhysicsLoader.h"
#include "platform/YKUtilsSound.h"

void registerPlatformLibrary() {
    registerConfigLibrary();
    YKSoundService::install(&PlatformSound::instance());
    YKPlatform::installHooks();

    // The resets capture nothing; each reaches its singleton or static function when it runs.
    eng::addProcessReset("platform.sound", [] { PlatformSound::instance().reset(); });
    eng::addProcessReset("platform.bridge", [] { YKPlatform::resetForProcess(); });
    eng::addProcessReset("platform.toolbar", [] { QMToolbar::resetForProcess(); });
    eng::addProcessReset("platform.physicsLoader", [] { PhysicsLoader::resetInstance(); });
}
