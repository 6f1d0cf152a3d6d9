#include "core/AppDelegateFactory.h"

#include "core/Splash.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/YKPlatform.h"

namespace {
// Stands in for the game's delegate until the start-up code exists: sets the
// design resolution, runs the splash scene (which leads to the home page) and
// starts the platform bridge that adverts and more-games requests need.
class EmptyDelegate : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        director->setAnimationInterval(1.0 / 60.0);
        eng::Scene* first = Splash::createScene();
        director->runWithScene(first ? first : eng::Scene::create());
        YKPlatform::start("", 0);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
} // namespace

eng::ApplicationDelegate* createApplicationDelegate() { return new EmptyDelegate(); }
