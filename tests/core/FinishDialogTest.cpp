// The finish dialog as the player meets it at the end of a mini-game: what it
// counts as it is made, its show with the heart slots and their timings per
// heart count, the buttons, OK back to the town map with the hearts to award,
// restart into a new copy of the game, and hearts outside one to three.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "GameScenes.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P003.h"
#include "core/PLoader.h"
#include "core/ParticleSystemQuadEx.h"
#include "core/ScreenScale.h"
#include "core/WorldStandIns.h"
#include "engine/render/TransitionFade.h"
#include "engine/scene/Director.h"
#include "nodes/YKButton.h"
#include "nodes/YKSkeletonAnimation.h"

namespace {

using coretest::TestGameScene;

int s_mapsMade = 0;
int s_gamesMade = 0;
eng::Scene* createMap(void*) {
    ++s_mapsMade;
    return coretest::sceneOf(TestGameScene::create(kGameNumberMap));
}
eng::Scene* createRubbishSorting(void*) {
    ++s_gamesMade;
    return coretest::sceneOf(TestGameScene::create(kGameNumberP091));
}

// Steps start on the frame after the one that ran the step before, so a
// chain of steps runs up to a few frames behind its nominal times.
constexpr double kSlack = 0.05;

std::string slotName(int i) { return "slot0" + std::to_string(i); }

class FinishDialogTest : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        s_mapsMade = s_gamesMade = 0;
        PLoader::add(kGameNumberMap, createMap, nullptr);
        PLoader::add(kGameNumberP091, createRubbishSorting, nullptr);
        GameManager::getInstance()->initCommon();
        game = TestGameScene::create(kGameNumberP091);
        runScene(coretest::sceneOf(game));
    }
    P003* open(int hearts) {
        P003* dialog = P003::create(game, hearts, kGameNumberP091);
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->setOnOKClick([this](eng::Node*, YKTouchEvent*) { ++okCallbacks; });
        dialog->show();
        shownAt = eng::Clock::now();
        return dialog;
    }
    // Frames until `seconds` after show().
    void until(double seconds) { runFor(shownAt + seconds - eng::Clock::now()); }
    static int completed(GameNumber n) { return GameManager::getInstance()->getGameEventCompleteList()[n - 1]; }
    static int bursts(eng::Node* parent, int z) {
        int n = 0;
        for (eng::Node* child : parent->getChildren())
            if (dynamic_cast<ParticleSystemQuadEx*>(child) && child->getLocalZOrder() == z) ++n;
        return n;
    }
    // The buttons come and take touches.
    void waitForButtons(P003* dialog) {
        until(P003::kHeartLayerAfter + P003::buttonsAfterHeartLayer(dialog->getHearts()) +
              P003::kButtonsEnabledAfter + 0.05);
    }
    eng::Node* runningLayer() { return eng::Director::getInstance()->getRunningScene()->getChildren().front(); }

    TestGameScene* game = nullptr;
    double shownAt = 0;
    int okCallbacks = 0;
};

// The dialog is made over the game: centred and scaled in a modal dialog at
// 99999, the hearts and the title hidden, the dressed Zelly on the stage where
// the placeholder was, the buttons disabled; and the game's completion counted.
TEST_F(FinishDialogTest, MakingItCountsTheCompletionAndSetsTheStage) {
    TO_SCALE_HEIGHT = 0.8f;
    const int before = completed(kGameNumberP091);
    P003* dialog = P003::create(game, 2, kGameNumberP091);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(completed(kGameNumberP091), before + 1);
    EXPECT_EQ(dialog->getDialog()->getParent(), game);
    EXPECT_EQ(dialog->getDialog()->getLocalZOrder(), P003::kDialogZOrder);
    EXPECT_FLOAT_EQ(dialog->getScale(), 0.8f);
    EXPECT_EQ(dialog->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    EXPECT_EQ(dialog->getPosition(), eng::Vec2(win.width / 2, win.height / 2));
    for (const char* name : {"heartLayer01", "heartLayer02", "heartLayer03", "words", "Zelly"})
        EXPECT_FALSE(dialog->getSubNode(name)->isVisible()) << name;
    eng::Node* place = dialog->getSubNode("Zelly");
    auto* zelly = dynamic_cast<StandInCharacter*>(dialog->getZelly());
    ASSERT_NE(zelly, nullptr);
    EXPECT_EQ(zelly->getParent(), place->getParent());
    EXPECT_EQ(zelly->getPosition(), place->getPosition());
    EXPECT_EQ(zelly->getLocalZOrder(), place->getLocalZOrder());
    EXPECT_FLOAT_EQ(zelly->getScale(), P003::kZellyScale);
    EXPECT_FALSE(zelly->isInWardrobe());
    EXPECT_FALSE(dialog->getSubBase("buttonLayer")->isEnabled());
    EXPECT_FALSE(dialog->getSubBase("ok")->isEnabled());
    EXPECT_EQ(P003::create(nullptr, 2, kGameNumberP091), nullptr);
}

// Per heart count: the voice, the analytics event, the group of that count,
// each slot popping in at (i - 1) * 0.5 + 0.7 s after the group starts (2 s
// after the show) with its heart-rise burst 0.2 s later, the buttons
// hearts * 0.5 + 1.2 s after the group and taking touches 1.5 s after that.
TEST_F(FinishDialogTest, TheHeartSlotsAndTheButtonsComeOnTimePerHeartCount) {
    struct Case {
        int hearts;
        const char* voice;
        double buttons;  // after the group starts
    };
    const Case cases[] = {{3, "Zelly:win01", 2.7}, {2, "Zelly:win02", 2.2}, {1, "Zelly:win03", 1.7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hearts);
        java.clear();
        forgetSounds();
        game = TestGameScene::create(kGameNumberP091);
        runScene(coretest::sceneOf(game));
        P003* dialog = open(c.hearts);
        ASSERT_NE(dialog, nullptr);
        const double group = P003::kHeartLayerAfter;
        YKLayer* layer = dialog->getSubLayer(("heartLayer0" + std::to_string(c.hearts)).c_str());
        ASSERT_NE(layer, nullptr);
        until(group - 0.05);
        EXPECT_FALSE(layer->isVisible());
        EXPECT_FALSE(sounding(c.voice));
        until(group + 0.05);
        EXPECT_TRUE(layer->isVisible());
        EXPECT_TRUE(sounding(c.voice));
        EXPECT_TRUE(sounding("Effect:end01"));
        EXPECT_EQ(analytics(), (std::vector<std::string>{"game16," + std::to_string(c.hearts)}));
        EXPECT_EQ(bursts(dialog, 0), 5);  // the five finish bursts over the dialog
        for (int i = 1; i <= c.hearts; ++i) {
            eng::Node* slot = layer->getChildByName(slotName(i));
            ASSERT_NE(slot, nullptr);
            const double pop = group + P003::slotShowAfter(i);
            until(pop - kSlack);
            EXPECT_FALSE(slot->isVisible()) << i;
            until(pop + kSlack);
            EXPECT_TRUE(slot->isVisible()) << i;
            EXPECT_EQ(bursts(layer, P003::kBurstZOrder), i - 1) << i;
            until(pop + 0.2 + kSlack);
            EXPECT_EQ(bursts(layer, P003::kBurstZOrder), i) << i;
        }
        eng::Node* restart = dialog->getSubNode("restart");
        until(group + c.buttons - kSlack);
        EXPECT_TRUE(restart->isVisible());
        EXPECT_FALSE(dialog->isAnimationPlaying("Animation1"));
        until(group + c.buttons + kSlack);
        EXPECT_FALSE(restart->isVisible());
        EXPECT_TRUE(dialog->isAnimationPlaying("Animation1"));
        until(group + c.buttons + P003::kButtonsEnabledAfter - kSlack);
        EXPECT_FALSE(dialog->getSubBase("ok")->isEnabled());
        until(group + c.buttons + P003::kButtonsEnabledAfter + kSlack);
        EXPECT_TRUE(dialog->getSubBase("ok")->isEnabled());
        EXPECT_TRUE(dialog->getSubBase("buttonLayer")->isEnabled());
    }
}

// The title shows 0.2 s after its step (1 s into the show) and drops, then idles.
TEST_F(FinishDialogTest, TheTitleDropsInThenIdles) {
    P003* dialog = open(3);
    YKSkeletonAnimation* words = dialog->getSubSkeleton("words");
    ASSERT_NE(words, nullptr);
    until(1.15);
    EXPECT_FALSE(words->isVisible());
    EXPECT_EQ(words->getAnimationName(0), "aniDrop");
    until(1.25);
    EXPECT_TRUE(words->isVisible());
    ASSERT_NE(words->getAnimation("aniDrop"), nullptr);
    until(1 + words->getAnimation("aniDrop")->duration + 0.1);
    EXPECT_EQ(words->getPlayingAnimationName(0), "aniIdle");
}

// OK (a tap once the buttons take touches) runs the OK callback, stores the
// hearts to award and goes to the town map with jump type 6.
TEST_F(FinishDialogTest, OkStoresTheHeartsAndGoesBackToTheMap) {
    P003* dialog = open(2);
    until(3.0);
    tapNode(dialog->getSubNode("ok"));  // not yet: the buttons are still coming
    EXPECT_EQ(okCallbacks, 0);
    waitForButtons(dialog);
    forgetSounds();
    tapNode(dialog->getSubNode("ok"));
    EXPECT_EQ(okCallbacks, 1);
    EXPECT_EQ(GameManager::getInstance()->getGameEventCompleteHeartCount(), 2);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeBack);
    EXPECT_TRUE(Loading::isLoading());
    EXPECT_TRUE(played("Common:sfx_05"));
    EXPECT_TRUE(played("Common:close"));
    dialog->onOkButtonClick(nullptr, nullptr);  // taken once
    EXPECT_EQ(okCallbacks, 1);
    runFor(4);
    EXPECT_FALSE(Loading::isChanging());
    EXPECT_EQ(s_mapsMade, 1);
    auto* map = dynamic_cast<TestGameScene*>(runningLayer());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getGameNumber(), kGameNumberMap);
}

// Restart stores nothing, runs no OK callback and fades 0.8 s into a new copy
// of the game (jump type 7); the completion was counted all the same. The
// pack's "Animation1" leaves restart hidden, so here it is shown as a layout
// whose animation brings it back would show it.
TEST_F(FinishDialogTest, RestartFadesIntoANewCopyAndStoresNothing) {
    const int before = completed(kGameNumberP091);
    P003* dialog = open(3);
    EXPECT_EQ(completed(kGameNumberP091), before + 1);
    waitForButtons(dialog);
    eng::Node* restart = dialog->getSubNode("restart");
    restart->setVisible(true);
    tapNode(restart);
    EXPECT_EQ(okCallbacks, 0);
    EXPECT_EQ(GameManager::getInstance()->getGameEventCompleteHeartCount(), 0);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeRestart);
    EXPECT_EQ(s_gamesMade, 1);
    frame();
    EXPECT_NE(dynamic_cast<eng::TransitionFade*>(eng::Director::getInstance()->getRunningScene()), nullptr);
    runFor(0.75);
    EXPECT_TRUE(Loading::isChanging());
    runFor(0.1);
    EXPECT_FALSE(Loading::isChanging());
    auto* copy = dynamic_cast<TestGameScene*>(runningLayer());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, game);
    EXPECT_EQ(copy->getGameNumber(), kGameNumberP091);
    EXPECT_EQ(completed(kGameNumberP091), before + 1);
}

// While another change runs neither button is taken: the dialog stays with
// its choices, and nothing is stored.
TEST_F(FinishDialogTest, NoChoiceIsTakenWhileASceneChangeRuns) {
    P003* dialog = open(1);
    waitForButtons(dialog);
    ASSERT_TRUE(Loading::changeScene(kJumpTypeBack, kGameNumberMap));
    dialog->onOkButtonClick(nullptr, nullptr);
    dialog->onRestartButtonClick(nullptr, nullptr);
    EXPECT_EQ(okCallbacks, 0);
    EXPECT_EQ(GameManager::getInstance()->getGameEventCompleteHeartCount(), 0);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeBack);
    EXPECT_TRUE(dialog->getDialog()->isShowing());
}

TEST_F(FinishDialogTest, BackDoesNothingToTheDialog) {
    game->setGameFinish();
    P003* dialog = open(3);
    waitForButtons(dialog);
    pressBackLater();
    runFor(1);
    EXPECT_TRUE(dialog->getDialog()->isShowing());
    EXPECT_TRUE(openDialogs<P003>(game).size() == 1);
    EXPECT_FALSE(Loading::isChanging());
}

// Hearts outside one to three are shown, voiced and stored as the nearest count.
TEST_F(FinishDialogTest, HeartsOutsideOneToThreeAreTakenAsTheNearest) {
    struct Case {
        int given, shown;
        const char* voice;
    };
    const Case cases[] = {{0, 1, "Zelly:win03"}, {-5, 1, "Zelly:win03"}, {4, 3, "Zelly:win01"}, {9, 3, "Zelly:win01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        forgetSounds();
        game = TestGameScene::create(kGameNumberP091);
        runScene(coretest::sceneOf(game));
        P003* dialog = open(c.given);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getHearts(), c.shown);
        until(P003::kHeartLayerAfter + 0.05);
        EXPECT_TRUE(dialog->getSubNode(("heartLayer0" + std::to_string(c.shown)).c_str())->isVisible());
        EXPECT_TRUE(sounding(c.voice));
        waitForButtons(dialog);
        tapNode(dialog->getSubNode("ok"));
        EXPECT_EQ(GameManager::getInstance()->getGameEventCompleteHeartCount(), c.shown);
        runFor(4);
    }
}

} // namespace
