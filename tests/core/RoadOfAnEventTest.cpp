// The road of one game event, from a fresh store, on the virtual clock: the
// day is drawn, the town map opens the prepare dialog of one of its events,
// play leads through the loading screen into the mini-game, the game ends
// with the finish dialog, OK leads through the loading screen back to the
// map with jump type 6 and the hearts to award; and another event's game is
// restarted from its finish dialog, fading into a new copy of the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "RoadFixture.h"
#include "engine/render/TransitionFade.h"

namespace {

using coretest::TestMiniGame;
using coretest::TestTownMap;

class RoadOfAnEventTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        std::srand(20240);
        gm->initNewDay();
        runScene(TestTownMap::createScene(nullptr));
    }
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
