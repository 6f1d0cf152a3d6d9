// The road of one game event, from a fresh store, on the virtual clock: the
// day is drawn, the town map opens the prepare dialog of one of its events,
// play leads through the loading screen into the mini-game, the game ends
// with the finish dialog, OK leads through the loading screen back to the
// map with jump type 6 and the hearts to award; and another event's game is
// restarted from its finish dialog, fading into a new copy of the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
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
#include "engine/render/TransitionFade.h"
#include "engine/scene/Director.h"

namespace {

using coretest::MiniGamePlan;
using coretest::TestMiniGame;
using coretest::TestTownMap;

class RoadOfAnEventTest : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        setWorldServices(&world);
        PLoader::add(kGameNumberMap, TestTownMap::createScene, nullptr);
        coretest::registerMiniGames();
        TestTownMap::s_made = 0;
        TestMiniGame::s_made = 0;
        TestMiniGame::s_plan = MiniGamePlan{};
        gm = GameManager::getInstance();
        gm->initCommon();
        std::srand(20240);
        gm->initNewDay();
        runScene(TestTownMap::createScene(nullptr));
    }
    void TearDown() override {
        GameManager::destroy();
        setWorldServices(nullptr);
        DialogsFixture::TearDown();
    }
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
    // The map opens the prepare dialog of its event of game n and play is tapped.
    void prepareAndPlay(TestTownMap* map, GameNumber n) {
        map->prepareGame(n);
        const std::vector<P002*> open = openDialogs<P002>(map);
        ASSERT_EQ(open.size(), 1u);
        runFor(0.6);
        tapNode(open.front()->getSubNode("playbutton"));
    }
    // The finish dialog of the running game, its buttons up and taking touches.
    P003* finishDialogWhenReady(TestMiniGame* game) {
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

TEST_F(RoadOfAnEventTest, FromTheDrawThroughTheGameBackToTheMapWithTheHearts) {
    ASSERT_GE(gm->getGameEventList().size(), 2u);
    const GameNumber n = gm->getGameEventList().front()->getGameNumber();
    const int townsperson = gm->getGameEventList().front()->getSelectId();
    const int cd = gm->getCurrentCdList()[n - 1];
    const int addCd = gm->getGameEventList().front()->getAddCd();
    const int completedBefore = gm->getGameEventCompleteList()[n - 1];
    TestMiniGame::s_plan.endsOnTap = true;

    // Prepare and play: the event is done with at once and the loading screen
    // into the game begins.
    TestTownMap* map = running<TestTownMap>();
    ASSERT_NE(map, nullptr);
    prepareAndPlay(map, n);
    EXPECT_EQ(gm->getCurrentGameNumber(), n);
    EXPECT_EQ(gm->getCurrentModelNo(), townsperson);
    EXPECT_EQ(gm->getJumpType(), kJumpTypePlay);
    EXPECT_EQ(gm->getGameEvent(n), nullptr);
    EXPECT_EQ(gm->getCurrentCdList()[n - 1], cd + addCd);
    EXPECT_EQ(map->buttonsOut, 1);
    EXPECT_TRUE(Loading::isLoading());
    untilChanged(15);

    // The game plays until the tap, then finishes by time.
    auto* game = running<TestMiniGame>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameNumber(), n);
    EXPECT_TRUE(game->playing);
    runFor(4.5);
    tapNode(game, 3);
    EXPECT_TRUE(game->isGameFinish());
    const long long seconds = (YKUtils::millisecond() - game->startTime) / 1000;
    P003* finish = finishDialogWhenReady(game);
    ASSERT_NE(finish, nullptr);
    const int stars = expectedStars(n, seconds);
    EXPECT_EQ(finish->getHearts(), stars);
    EXPECT_EQ(finish->getGame(), n);
    EXPECT_EQ(gm->getGameEventCompleteList()[n - 1], completedBefore + 1);
    EXPECT_EQ(gm->getGameCompleteCount(), 1);

    // OK: the hearts to award are stored and the map comes back, told why.
    tapNode(finish->getSubNode("ok"));
    EXPECT_EQ(gm->getJumpType(), kJumpTypeBack);
    EXPECT_EQ(gm->getGameEventCompleteHeartCount(), stars);
    untilChanged(10);
    TestTownMap* back = running<TestTownMap>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->enteredWith, kJumpTypeBack);
    EXPECT_EQ(back->heartsToAward, stars);
    EXPECT_EQ(TestTownMap::s_made, 2);
    EXPECT_EQ(TestMiniGame::s_made, 1);
    EXPECT_EQ(gm->getGameEventCompleteList()[n - 1], completedBefore + 1);
}

TEST_F(RoadOfAnEventTest, RestartFadesIntoANewCopyOfTheGame) {
    ASSERT_GE(gm->getGameEventList().size(), 2u);
    const GameNumber n = gm->getGameEventList()[1]->getGameNumber();
    const int completedBefore = gm->getGameEventCompleteList()[n - 1];
    TestMiniGame::s_plan.playSeconds = 2;
    TestMiniGame::s_plan.stars = 2;

    prepareAndPlay(running<TestTownMap>(), n);
    untilChanged(15);
    auto* game = running<TestMiniGame>();
    ASSERT_NE(game, nullptr);
    P003* finish = finishDialogWhenReady(game);
    ASSERT_NE(finish, nullptr);
    EXPECT_EQ(finish->getHearts(), 2);
    // (The pack's "Animation1" leaves restart hidden; shown here as a layout
    // that brings it back would show it.)
    eng::Node* restart = finish->getSubNode("restart");
    restart->setVisible(true);
    tapNode(restart);
    EXPECT_EQ(gm->getJumpType(), kJumpTypeRestart);
    EXPECT_EQ(gm->getGameEventCompleteHeartCount(), 0);
    EXPECT_EQ(TestMiniGame::s_made, 2);  // the copy is made at once, behind the fade
    frame();
    EXPECT_NE(dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    runFor(Loading::kRestartFadeSeconds - 0.05);
    EXPECT_TRUE(Loading::isChanging());
    runFor(0.1);
    EXPECT_FALSE(Loading::isChanging());
    auto* copy = running<TestMiniGame>();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, game);
    EXPECT_EQ(copy->getGameNumber(), n);
    EXPECT_TRUE(copy->playing);

    // The copy plays and finishes again: the completion is counted per dialog.
    P003* again = finishDialogWhenReady(copy);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(gm->getGameEventCompleteList()[n - 1], completedBefore + 2);
    EXPECT_EQ(gm->getGameCompleteCount(), 2);
    tapNode(again->getSubNode("ok"));
    untilChanged(10);
    TestTownMap* back = running<TestTownMap>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->enteredWith, kJumpTypeBack);
    EXPECT_EQ(back->heartsToAward, 2);
}

} // namespace
