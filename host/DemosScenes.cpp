#include "DemosScenes.h"

#include "core/GameNumber.h"
#include "core/PLoader.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/YKPlatform.h"
#include "world/ClothesCatalogue.h"
#include "world/Zelly.h"

namespace host {
namespace {

// One registered scene, as the loading scene would make it (without the
// loading screen): the platform bridge started, the scene created from the
// registry with no argument.
class SceneDemo : public eng::ApplicationDelegate {
public:
    explicit SceneDemo(GameNumber number) : _number(number) {}

    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        director->setAnimationInterval(1.0 / 60.0);
        YKPlatform::start("", 0);
        if (_number == kGameNumberCloth) {
            // Every run starts from the same Zelly, whatever an earlier run stored.
            for (const char* category : clothes::kCategories) Zelly::setItemSelect(category, 0);
        }
        const PLoader* loader = PLoader::getLoader(_number);
        eng::Scene* scene = loader && loader->getCreateSceneSelector() ? loader->getCreateSceneSelector()(nullptr) : nullptr;
        if (!scene) {
            eng::logPrint(eng::LOG_WARN, "demo", "scene %d: not registered or not made", _number);
            return false;
        }
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    GameNumber _number;
};

} // namespace

eng::ApplicationDelegate* createSceneDemo(const std::string& demo) {
    if (demo == "wardrobe") return new SceneDemo(kGameNumberCloth);
    if (demo == "map") return new SceneDemo(kGameNumberMap);
    return nullptr;
}

} // namespace host
