#include "engine/startup/EngineLibrary.h"

#include "engine/3d/Model.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/base/Ref.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/NotificationCenter.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Capture.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLProgramState.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonTextures.h"

namespace eng {

void registerEngineLibrary() {
    skel::installEngineTextureHooks();
    // Leaving and coming back reach the scene graph as custom events.
    Application::getInstance()->setStateHook([](bool foreground) {
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
            foreground ? Application::EVENT_COME_TO_FOREGROUND : Application::EVENT_COME_TO_BACKGROUND);
    });

    // The resets run bottom-up from here: the director (and with it every
    // scene, scheduled call and listener) goes first, the current render
    // backend last, so that GL objects are deleted while their context is
    // current.
    addProcessReset("engine.renderBackend", [] { RenderBackend::setCurrent(nullptr); });
    addProcessReset("engine.rendererErrors", [] { Renderer::setGLErrorSourceForTesting(nullptr); });
    addProcessReset("engine.log", [] { setLogToStderr(true); });
    addProcessReset("engine.clock", [] {
        Clock::setVirtual(true);
        Clock::reset();
    });
    addProcessReset("engine.fileUtils", [] { FileUtils::destroyInstance(); });
    addProcessReset("engine.userDefault", [] {
        UserDefault::setReadFailureForTesting(0);
        UserDefault::setWriteObserverForTesting(nullptr);
        UserDefault::setStorePath("");  // also drops the instance (pending writes are written)
    });
    addProcessReset("engine.application", [] { Application::getInstance()->reset(); });
    addProcessReset("engine.imagePremultiplication", [] { Image::resetPremultipliedAlpha(); });
    // The cache's destructor stops its loader thread and answers what still waits.
    addProcessReset("engine.textureCache", [] { TextureCache::destroyInstance(); });
    addProcessReset("engine.spriteFrameCache", [] { SpriteFrameCache::destroyInstance(); });
    addProcessReset("engine.modelCache", [] { ModelCache::destroyInstance(); });
    addProcessReset("engine.programCache", [] {
        GLProgramState::purgeSharedStates();
        GLProgramCache::destroyInstance();
    });
    addProcessReset("engine.fonts", [] {
        Label::purgeCachedFonts();
        Label::setSystemFontFile(Label::DEFAULT_SYSTEM_FONT_FILE);
    });
    addProcessReset("engine.particleSeeds", [] { ParticleSystemQuad::resetRandomSeeds(); });
    addProcessReset("engine.capture", [] { Capture::reset(); });
    addProcessReset("engine.skeletonTextures", [] {
        skel::flushDeferredTextureReferences();
        skel::PageTextures::clear();
    });
    addProcessReset("engine.audio", [] { AudioEngine::end(); });
    addProcessReset("engine.touchInput", [] { TouchInput::reset(); });
    addProcessReset("engine.notificationCenter", [] { NotificationCenter::destroyInstance(); });
    addProcessReset("engine.director", [] {
        Director::destroyInstance();
        AutoreleasePool::current()->clear();
    });
    // The revision only moves on: an order kept from before the reset is never trusted after it.
    addProcessReset("engine.sceneGraphRevision", [] { Node::sceneGraphChanged(); });
}

} // namespace eng
