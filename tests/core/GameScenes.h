#pragma once
// A game scene of any number for the core's tests: the game scene base with
// nothing of its own but counters of the leave question's answers.
#include "core/PBase.h"
#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

namespace coretest {

class TestGameScene : public PBase {
public:
    // Initialised (as a scene's create function does); null when init fails.
    static TestGameScene* create(GameNumber number) {
        return eng::createInitialisedBy<TestGameScene>([number](TestGameScene* scene) {
            scene->_number = number;
            return scene->init();
        });
    }
    GameNumber getGameNumber() override { return _number; }
    void onYesClick(eng::Node* node, YKTouchEvent* event) override {
        ++yesAnswers;
        PBase::onYesClick(node, event);
    }
    void onNoClick(eng::Node* node, YKTouchEvent* event) override {
        ++noAnswers;
        PBase::onNoClick(node, event);
    }
    int yesAnswers = 0;
    int noAnswers = 0;

private:
    GameNumber _number = kGameNumberNone;
};

// A new scene holding the layer.
inline eng::Scene* sceneOf(eng::Node* layer) {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(layer);
    return scene;
}

} // namespace coretest
