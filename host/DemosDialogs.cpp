/*
 * Opens one of the frame's two dialogs over a real layout, without playing the game that leads to
 * it. The delegate prepares the shared GameManager first and then creates a DialogStage, whose
 * game number alone decides which dialog appears. The dialog opens only when the scene's enter
 * transition has finished, so whatever it reads must be in the manager before the scene runs.
 */
#include "DemosDialogs.h"

#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "core/PBase.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "platform/YKPlatform.h"

namespace host {
namespace {

constexpr GameNumber kPrepareGame = kGameNumberP071;  // mowing and watering
constexpr GameNumber kFinishGame = kGameNumberP091;   // rubbish sorting
constexpr int kFinishHearts = 3;

// A scene of the game scene base over a layout of the pack that, once
// shown, opens one of the frame's dialogs.
class DialogStage : public PBase {
public:
    static DialogStage* create(GameNumber number, const char* layout) {
        return eng::createInitialisedBy<DialogStage>([&](DialogStage* stage) {
            // Stored before init, so that getGameNumber already gives the right answer while the
            // base class sets itself up.
            stage->_number = number;
            if (!stage->init()) return false;
            stage->initSceneJson(layout);
            return true;
        });
    }
    GameNumber getGameNumber() override { return _number; }
    void onEnterTransitionDidFinish() override {
        PBase::onEnterTransitionDidFinish();
        // The map's number stands for the prepare dialog; a stage with another number goes
        // straight to its finish.
        if (_number == kGameNumberMap) {
            prepareGame(kPrepareGame);
        } else {
            setGameFinish();
            finishGame(kFinishHearts);
        }
    }

private:
    GameNumber _number = kGameNumberNone;
};

// Today holds one event: the mowing, with its townsperson and job.
void oneEventToday() {
    GameManager* progress = GameManager::getInstance();
    progress->initCommon();
    GameEvent* event = GameEvent::create();
    if (!event) return;
    event->setGameNumber(kPrepareGame);
    event->setSelectId(3);
    event->setJobId(4);
    // Takes a reference for the list, which is handed a plain pointer, so that the event outlives
    // this function.
    event->retain();
    progress->getGameEventList().push_back(event);
}

class DialogsDemo : public eng::ApplicationDelegate {
public:
    explicit DialogsDemo(bool prepare) : _prepare(prepare) {}

    bool applicationDidFinishLaunching() override {
        auto* director = eng::Director::getInstance();
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        director->setAnimationInterval(1.0 / 60.0);
        YKPlatform::start("", 0);
        DialogStage* stage = nullptr;
        if (_prepare) {
            // Has to come before the stage, which asks for this very game once it is shown.
            oneEventToday();
            stage = DialogStage::create(kGameNumberMap, "game/json/p000_map.json");
        } else {
            GameManager::getInstance()->initCommon();
            stage = DialogStage::create(kFinishGame, "game/json/p001_cloth.json");
        }
        // Reports a failed launch before a scene is made, so the director is left with nothing to
        // run.
        if (!stage) return false;
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(stage);
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    bool _prepare;
};

} // namespace

eng::ApplicationDelegate* createDialogsDemo(const std::string& demo) {
    if (demo == "prepare") return new DialogsDemo(true);
    if (demo == "finish") return new DialogsDemo(false);
    return nullptr;
}

} // namespace host
