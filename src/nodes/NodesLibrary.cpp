/*
 * Sets up the node library by registering the engine, installing the sprite hooks and then handing
 * named callbacks to the process-reset list, each of which puts back one piece of the library's
 * static state.
 */
#include "nodes/NodesLibrary.h"

#include "engine/base/ProcessReset.h"
#include "engine/startup/EngineLibrary.h"
#include "nodes/YKBase.h"
#include "nodes/YKButton.h"
#include "nodes/YKLayer.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSkeletonData.h"
#include "nodes/YKSprite.h"
#include "nodes/YKSpriteShader.h"
#include "nodes/YKUtils.h"

void registerNodesLibrary() {
    eng::registerEngineLibrary();
    YKSprite::installLibraryHooks();

    // The callbacks capture nothing and reach their state through static functions, so no object
    // has to be kept alive for them.
    eng::addProcessReset("nodes.utils", [] { YKUtils::resetState(); });
    eng::addProcessReset("nodes.utilsTimer", [] { YKUtilsTimer::resetCurrent(); });
    eng::addProcessReset("nodes.bridge", [] { YKUtils::resetBridgeCalls(); });
    eng::addProcessReset("nodes.touch", [] { YKBase::resetGlobalTouchState(); });
    eng::addProcessReset("nodes.buttonDefaults", [] { YKButton::resetDefaults(); });
    eng::addProcessReset("nodes.scissorBackend", [] { YKScissorBackend::resetCurrent(); });
    eng::addProcessReset("nodes.spriteShaderPrograms", [] { YKSpriteShader::releaseProgramCache(); });
    eng::addProcessReset("nodes.scrollEditCounter", [] { YKScrollLayer::resetEditCounter(); });
    eng::addProcessReset("nodes.bridgeStringCall", [] { YKUtils::resetBridgeStringCall(); });
    eng::addProcessReset("nodes.skeletonDataCache", [] {
        // The preloader is taken out before the cache is emptied, so it is no longer installed
        // when the entries are removed.
        YKSkeletonDataCache::setSkeletonPreloader(nullptr);
        YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    });
}
