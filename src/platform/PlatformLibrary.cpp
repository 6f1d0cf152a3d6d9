#include "platform/PlatformLibrary.h"

#include "config/ConfigLibrary.h"
#include "engine/base/ProcessReset.h"
#include "platform/PhysicsLoader.h"
#include "platform/YKUtilsSound.h"

void registerPlatformLibrary() {
    registerConfigLibrary();
    YKSoundService::install(&PlatformSound::instance());

    eng::addProcessReset("platform.sound", [] { PlatformSound::instance().reset(); });
    eng::addProcessReset("platform.physicsLoader", [] { PhysicsLoader::resetInstance(); });
}
