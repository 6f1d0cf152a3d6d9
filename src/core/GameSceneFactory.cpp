/*
 * Hands a scene's layout to the shared preloader and reports loading to wait for.
 */
#include "core/GameSceneFactory.h"

#include "layout/YKLayerJsonPreload.h"

bool preloadSceneLayout(const char* file) {
    YKLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, nullptr);
    return true;
}
