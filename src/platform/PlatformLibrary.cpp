#include "platform/PlatformLibrary.h"

#include "engine/base/ProcessReset.h"
#include "platform/YKUtilsSound.h"

void registerPlatformLibrary() {
    YKSoundService::install(&PlatformSound::instance());

    eng::addProcessReset("platform.sound", [] { PlatformSound::instance().reset(); });
}
