#pragma once
// Scenes for the core's tests: a game scene of any number (the game scene
// base with nothing of its own but counters of the leave question's
// answers), a town map that counts what the core asks of it, and a small
// mini-game that plays for a set time or until a tap and then finishes with
// chosen stars or by time.
#include <functional>
#include <utility>

#include "core/GameManager.h"
#include "core/PBase.h"
#include "core/PLoader.h"
#include "core/TownMapHooks.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "nodes/YKUtils.h"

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

// The town map as far as the core sees it: the game scene base of number 20
// with the map's hooks, counting each call. It notes how it was entered.
class TestTownMap : public PBase, public TownMapHooks {
public:
    static TestTownMap* create() {
        return eng::createInitialisedBy<TestTownMap>([](TestTownMap* map) {
            map->enteredWith = GameManager::getInstance()->getJumpType();
            map->heartsToAward = GameManager::getInstance()->getGameEventCompleteHeartCount();
            return map->init();
        });
    }
    static eng::Scene* createScene(void* argument) {
        TestTownMap* map = create();
        if (!map) return nullptr;
        map->setSceneArgument(argument);
        ++s_made;
        return sceneOf(map);
    }
    GameNumber getGameNumber() override { return kGameNumberMap; }

    void buttonInScreen() override {
        ++buttonsIn;
        buttonOffset += 150;
    }
    void buttonOutScreen() override {
        ++buttonsOut;
        buttonOffset -= 150;
    }
    void resetAllComplete() override { ++completionResets; }
    void zellySleepTips() override { ++sleepTips; }
    void showAchievement() override { ++achievementShows; }

    JumpType enteredWith = kJumpTypeNone;
    int heartsToAward = 0;
    int buttonsIn = 0, buttonsOut = 0;
    float buttonOffset = 0;  // where the heads-up buttons stand: 0 on screen
    int completionResets = 0, sleepTips = 0, achievementShows = 0;
    // Maps made by createScene since the last reset of the count.
    static inline int s_made = 0;
};

// A small mini-game on the game scene base: entered, it plays until a tap on
// the screen (when `endsOnTap`) or for `playSeconds`; then it finishes the
// game, bursts, and after `pauseSeconds` ends with `stars` (0: rated by time
// through the star table).
struct MiniGamePlan {
    double playSeconds = 3;
    bool endsOnTap = false;
    int stars = 0;
    double pauseSeconds = 1;
};

class TestMiniGame : public PBase {
public:
    static inline MiniGamePlan s_plan;
    static inline int s_made = 0;

    template <int N>
    static eng::Scene* createScene(void* argument) {
        TestMiniGame* game = new TestMiniGame(static_cast<GameNumber>(N));
        game->setSceneArgument(argument);
        game->autorelease();
        (void)game->init();  // a scene's create function goes on whatever init says
        ++s_made;
        return sceneOf(game);
    }

    GameNumber getGameNumber() override { return _number; }
    [[nodiscard]] bool init() override {
        if (!PBase::init()) return false;
        initSceneJson("game/json/p004_minimap.json");
        _touchLayer = YKLayer::create();
        if (_touchLayer) {
            _touchLayer->setContentSize(eng::Director::getInstance()->getWinSize());
            _touchLayer->setOnClick([this](eng::Node*, YKTouchEvent*) {
                if (_plan.endsOnTap) endPlay();
            });
            addChild(_touchLayer, 1);
        }
        return true;
    }
    void onEnterTransitionDidFinish() override {
        PBase::onEnterTransitionDidFinish();
        startTime = YKUtils::millisecond();
        playing = true;
        if (!_plan.endsOnTap)
            runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(_plan.playSeconds)),
                                            eng::CallFunc::create([this] { endPlay(); }), nullptr));
    }
    void endPlay() {
        if (!playing) return;
        playing = false;
        setGameFinish();
        playAllFinish();
        runAction(eng::Sequence::create(eng::DelayTime::create(static_cast<float>(_plan.pauseSeconds)),
                                        eng::CallFunc::create([this] {
                                            if (_plan.stars > 0) finishGame(_plan.stars);
                                            else finishScreenByTime(startTime);
                                        }),
                                        nullptr));
    }

    long long startTime = 0;
    bool playing = false;

private:
    explicit TestMiniGame(GameNumber number) : _number(number), _plan(s_plan) {}
    GameNumber _number;
    MiniGamePlan _plan;
    YKLayer* _touchLayer = nullptr;
};

// Registers the small mini-game under every mini-game number (1 .. 19).
template <size_t... I>
inline void registerMiniGames(std::index_sequence<I...>) {
    (PLoader::add(static_cast<GameNumber>(I + 1), TestMiniGame::createScene<static_cast<int>(I + 1)>, nullptr), ...);
}
inline void registerMiniGames() { registerMiniGames(std::make_index_sequence<kMiniGameCount>()); }

} // namespace coretest
