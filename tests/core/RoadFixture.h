#pragma once
// The road of the day's events as the player walks it: the dialogs fixture
// with a small world (stand-in characters over the test town tile map), a
// test town map registered as number 20 and the test mini-game as 1 .. 19,
// and helpers to find the running scene's layer, to let a scene change end,
// to open an event's prepare dialog and play it, and to wait for a game's
// finish dialog with its buttons ready.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "DrawWorld.h"
#include "GameScenes.h"
#include "config/FinishTemplate.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P002.h"
#include "core/P003.h"
#include "core/PLoader.h"
#include "core/WorldStandIns.h"
#include "engine/scene/Director.h"

class RoadFixture : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        setWorldServices(&world);
        PLoader::add(kGameNumberMap, mapScene(), nullptr);
        coretest::registerMiniGames();
        coretest::resetTestScenes();
        gm = GameManager::getInstance();
        gm->initCommon();
    }
    void TearDown() override {
        GameManager::destroy();
        setWorldServices(nullptr);
        DialogsFixture::TearDown();
    }
    // The town map's create function (registered as number 20).
    virtual PLoader::CreateSceneFn mapScene() const { return coretest::TestTownMap::createScene; }

    eng::Node* runningLayer() {
        eng::Scene* shown = eng::Director::getInstance()->getRunningScene();
        return shown && !shown->getChildren().empty() ? shown->getChildren().front() : nullptr;
    }
    template <typename T>
    T* running() {
        return dynamic_cast<T*>(runningLayer());
    }
    // Frames until the scene change has ended (at most `limit` seconds).
    void untilChanged(double limit) {
        for (double t = 0; t < limit && Loading::isChanging(); t += kFrame) frame();
        EXPECT_FALSE(Loading::isChanging());
    }
    // The map opens the prepare dialog of its event of game n and waits for
    // it to be up; null when none opened.
    P002* prepare(PBase* map, GameNumber n) {
        map->prepareGame(n);
        const std::vector<P002*> open = openDialogs<P002>(map);
        EXPECT_EQ(open.size(), 1u);
        if (open.size() != 1) return nullptr;
        runFor(0.6);
        return open.front();
    }
    // The map opens the prepare dialog of its event of game n and play is tapped.
    void prepareAndPlay(PBase* map, GameNumber n) {
        P002* dialog = prepare(map, n);
        ASSERT_NE(dialog, nullptr);
        tapNode(dialog->getSubNode("playbutton"));
    }
    // The finish dialog of the running game, its buttons up and taking touches.
    P003* finishDialogWhenReady(PBase* game) {
        std::vector<P003*> open;
        for (double t = 0; t < 20 && open.empty(); t += kFrame) {
            frame();
            open = openDialogs<P003>(game);
        }
        if (open.empty()) return nullptr;
        runFor(P003::kHeartLayerAfter + P003::buttonsAfterHeartLayer(open.front()->getHearts()) +
               P003::kButtonsEnabledAfter + 0.1);
        return open.front();
    }
    static int expectedStars(GameNumber n, long long seconds) {
        FinishTemplate::InitData();
        const FinishTemplate* row = FinishTemplate::getRow(std::to_string(n));
        return row ? PBase::starsForSeconds(seconds, row->threeStarSeconds, row->twoStarSeconds) : 3;
    }

    drawtest::FakeTownMap townMap;
    StandInServices world{&townMap};
    GameManager* gm = nullptr;
};
