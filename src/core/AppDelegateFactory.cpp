#include "core/AppDelegateFactory.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {
// Stands in for the game's delegate until the start-up code exists: sets the
// design resolution and runs an empty scene.
class EmptyDelegate : public eng::ApplicationDelegate {
public:
    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        director->setAnimationInterval(1.0 / 60.0);
        director->runWithScene(eng::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
} // namespace

eng::ApplicationDelegate* createApplicationDelegate() { return new EmptyDelegate(); }
