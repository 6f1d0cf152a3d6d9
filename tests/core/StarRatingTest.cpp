// The end of a mini-game: the stars by the whole seconds of play against the
// game's row of the star table (at the boundaries of the chase game's row 4
// and the rubbish-sorting game's row 16), the day's count of finished games,
// the finish dialog made with the scene's own number, and an end without a
// finish dialog.
#include <gtest/gtest.h>

#include <vector>

#include "DialogsFixture.h"
#include "GameScenes.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P003.h"
#include "core/PLoader.h"
#include "engine/platform/FileUtils.h"
#include "support/TestFiles.h"

namespace {

using coretest::TestGameScene;

eng::Scene* createMap(void*) { return coretest::sceneOf(TestGameScene::create(kGameNumberMap)); }

class StarRatingTest : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        GameManager::getInstance()->initCommon();
    }
    // A running scene of the number, finished by time after `ms` of play.
    P003* finishAfter(GameNumber number, int ms) {
        TestGameScene* game = TestGameScene::create(number);
        runScene(coretest::sceneOf(game));
        const long long start = YKUtils::millisecond();
        advanceMs(ms);
        game->finishScreenByTime(start);
        const std::vector<P003*> open = openDialogs<P003>(game);
        EXPECT_EQ(open.size(), 1u);
        return open.empty() ? nullptr : open.front();
    }
};

// Whole seconds, the started one not counted; both limits included.
TEST_F(StarRatingTest, StarsByWholeSecondsAtTheLimitsOfTheRows) {
    struct Case {
        GameNumber game;
        int ms;
        int stars;
    };
    const Case cases[] = {
        // Row 4: 50 / 60.
        {kGameNumberP031, 0, 3},
        {kGameNumberP031, 50999, 3},
        {kGameNumberP031, 51000, 2},
        {kGameNumberP031, 60999, 2},
        {kGameNumberP031, 61000, 1},
        {kGameNumberP031, 600000, 1},
        // Row 16: 35 / 45.
        {kGameNumberP091, 35999, 3},
        {kGameNumberP091, 36000, 2},
        {kGameNumberP091, 45900, 2},
        {kGameNumberP091, 46000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.game << " after " << c.ms << " ms");
        P003* dialog = finishAfter(c.game, c.ms);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getHearts(), c.stars);
        EXPECT_EQ(dialog->getGame(), c.game);
    }
    EXPECT_EQ(PBase::starsForSeconds(-3, 50, 60), 3);  // a clock that went back
}

// Every finish counts one more finished game for the day, whatever the rating,
// sounds the end and hides the banner; the dialog takes the scene's own number,
// not the game progress's current game.
TEST_F(StarRatingTest, EveryFinishCountsTheDayAndUsesTheScenesNumber) {
    GameManager* progress = GameManager::getInstance();
    progress->setCurrentGameNumber(kGameNumberP052);
    progress->setGameCompleteCount(4);
    const int stars[] = {1, 3, 2, 0, 5};
    int count = 4;
    for (int s : stars) {
        TestGameScene* game = TestGameScene::create(kGameNumberP072);
        runScene(coretest::sceneOf(game));
        forgetSounds();
        java.clear();
        game->finishGame(s);
        EXPECT_EQ(progress->getGameCompleteCount(), ++count) << s;
        EXPECT_TRUE(played("Effect:end02")) << s;
        EXPECT_FALSE(java.sent(kHideBannerAction).empty()) << s;
        const std::vector<P003*> open = openDialogs<P003>(game);
        ASSERT_EQ(open.size(), 1u) << s;
        EXPECT_EQ(open.front()->getGame(), kGameNumberP072);
        EXPECT_EQ(open.front()->getHearts(), P003::heartsInRange(s));
    }
    EXPECT_EQ(progress->getCurrentGameNumber(), kGameNumberP052);
}

// Without the finish dialog (its layout cannot be read) the game still ends
// as OK would end it: the hearts are stored and the town map comes.
TEST_F(StarRatingTest, WithoutAFinishDialogTheGameStillLeadsBackToTheMap) {
    PLoader::add(kGameNumberMap, createMap, nullptr);
    TestGameScene* game = TestGameScene::create(kGameNumberP081);
    runScene(coretest::sceneOf(game));
    testsupport::TempFolder empty("no-pack");
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir()});
    game->finishGame(2);
    EXPECT_TRUE(openDialogs<P003>(game).empty());
    EXPECT_EQ(GameManager::getInstance()->getGameEventCompleteHeartCount(), 2);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeBack);
    EXPECT_TRUE(Loading::isChanging());
    runFor(4);
    EXPECT_FALSE(Loading::isChanging());
}

} // namespace
