// The game scene base as the player meets it: what each scene number builds,
// the entry counters, the banner, music and voice line on entering, the back
// button and the BACK key with the leave question, the finished state, and the
// geometry helpers of the mini-games.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "GameScenes.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/PLoader.h"
#include "core/PBase.h"
#include "core/P006.h"
#include "core/ScreenScale.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/events/TouchInput.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"
#include "platform/QMPopupMenu.h"
#include "platform/QMSnapshotLayer.h"
#include "platform/YKPlatform.h"

namespace {

using coretest::TestGameScene;

constexpr int kQuitAction = 16;
constexpr int kShowBannerAction = 12;

class GameSceneBaseTest : public DialogsFixture {
protected:
    // The scene of a number, running (entered, its entry transition done).
    TestGameScene* enter(GameNumber number) {
        TestGameScene* layer = TestGameScene::create(number);
        EXPECT_NE(layer, nullptr);
        runScene(coretest::sceneOf(layer));
        return layer;
    }
    static int stored(const char* key) { return eng::UserDefault::getInstance()->getIntegerForKey(key, 0); }
    // The questions open on the scene layer.
    static std::vector<P006*> questions(PBase* layer) { return openDialogs<P006>(layer); }
};

// What each kind of scene builds: the home page only a BACK catcher, the town
// map its menu, snapshot and banner, every other scene the back button too.
TEST_F(GameSceneBaseTest, EachNumberBuildsItsOwnFrame) {
    struct Case {
        int number;
        bool backButton, popupMenu, snapshot, banner;
    };
    const Case cases[] = {
        {22, false, false, false, false}, {20, false, true, true, true}, {21, true, false, true, true},
        {1, true, false, true, true},     {19, true, false, true, true},
    };
    for (const Case& c : cases) {
        TestGameScene* layer = TestGameScene::create(static_cast<GameNumber>(c.number));
        ASSERT_NE(layer, nullptr) << c.number;
        EXPECT_EQ(layer->getBackButton() != nullptr, c.backButton) << c.number;
        EXPECT_EQ(layer->getPopupMenu() != nullptr, c.popupMenu) << c.number;
        EXPECT_EQ(layer->getSnapshotLayer() != nullptr, c.snapshot) << c.number;
        EXPECT_EQ(layer->getAdsBannerLayer() != nullptr, c.banner) << c.number;
        EXPECT_EQ(layer->getGameNo(), c.number);
        EXPECT_FALSE(layer->isGameFinish());
    }
    TestGameScene* game = TestGameScene::create(kGameNumberP071);
    EXPECT_EQ(game->getGameName(), "P071");
    YKSprite* back = game->getBackButton();
    EXPECT_EQ(back->getParent(), game->getMenuLayer());
    EXPECT_EQ(back->getLocalZOrder(), PBase::kBackButtonZOrder);
    EXPECT_EQ(back->getAnchorPoint(), eng::Vec2(0, 1));
    EXPECT_EQ(back->getScale(), TO_SCALE_HEIGHT);
    EXPECT_EQ(back->getPosition(), eng::Vec2(game->getVisibleOrigin().x + 10,
                                             game->getWinSize().height - 10 - game->getVisibleOrigin().y));
}

TEST_F(GameSceneBaseTest, EntriesAreCountedForTheWardrobeAndTheMiniGamesOnly) {
    const int created[] = {21, 1, 21, 20, 22, 7, 19};
    int cloth = 0, games = 0;
    for (int n : created) {
        ASSERT_NE(TestGameScene::create(static_cast<GameNumber>(n)), nullptr);
        if (n == 21) ++cloth;
        else if (n != 20 && n != 22) ++games;
        EXPECT_EQ(stored(PBase::kClothIntoCountKey), cloth) << n;
        EXPECT_EQ(stored(PBase::kGameIntoCountKey), games) << n;
    }
}

// Entering a mini-game shows the banner, starts its music and plays its voice
// line; the chase and search games have no voice line, the home page no banner.
TEST_F(GameSceneBaseTest, EnteringShowsTheBannerAndPlaysMusicAndVoice) {
    struct Case {
        int number;
        bool banner;
        const char* voice;  // null: none
    };
    const Case cases[] = {{7, true, "Zelly:game_07"}, {4, true, nullptr}, {5, true, nullptr},
                          {19, true, "Zelly:game_19"}, {22, false, nullptr}, {21, true, nullptr}};
    for (const Case& c : cases) {
        java.clear();
        Common::sound().releaseAll();
        enter(static_cast<GameNumber>(c.number));
        EXPECT_EQ(java.sent(kShowBannerAction).size(), c.banner ? 1u : 0u) << c.number;
        const SoundTemplate* music = SoundTemplate::getRow(PBase::backgroundMusicKey(static_cast<GameNumber>(c.number)));
        ASSERT_NE(music, nullptr) << c.number;
        EXPECT_EQ(eng::AudioEngine::getFile(YKUtils::getBackgroundMusicId()), music->files) << c.number;
        char voice[32];
        std::snprintf(voice, sizeof voice, "Zelly:game_%02d", c.number);
        const ConParam* played = record(voice);
        if (c.voice) {
            ASSERT_NE(played, nullptr) << c.number;
            EXPECT_TRUE(YKUtils::isEffectPlaying(played->audioId)) << c.number;
        } else {
            EXPECT_TRUE(!played || played->audioId < 0) << c.number;
        }
    }
}

TEST_F(GameSceneBaseTest, TheHomePageBackKeySendsTheQuitRequest) {
    enter(kGameNumberHomePage);
    pressBack();
    EXPECT_EQ(java.sent(kQuitAction), (std::vector<std::string>{""}));
}

// The back button asks before a mini-game is left: the button is disabled
// while the question is open, a second tap within 100 ms asks nothing more,
// and the BACK key then answers no, which gives the button back.
TEST_F(GameSceneBaseTest, TheBackButtonAsksAndBackAnswersNo) {
    TestGameScene* game = enter(kGameNumberP051);
    YKSprite* back = game->getBackButton();
    tapNode(back);
    frame();
    ASSERT_EQ(questions(game).size(), 1u);
    P006* question = questions(game).front();
    EXPECT_EQ(question->getDialog()->getLocalZOrder(), PBase::kQuestionZOrder);
    EXPECT_FALSE(back->isEnabled());
    MessageTemplate::InitData();
    ASSERT_NE(MessageTemplate::getRow("zelly:return"), nullptr);
    ASSERT_NE(question->getText(), nullptr);
    EXPECT_EQ(question->getText()->getString(), MessageTemplate::getRow("zelly:return")->Text);
    ASSERT_NE(record("Zelly:return"), nullptr);
    EXPECT_TRUE(YKUtils::isEffectPlaying(record("Zelly:return")->audioId));

    game->onBackButtonClick(back, nullptr);  // within 100 ms of the tap
    EXPECT_EQ(questions(game).size(), 1u);

    advanceMs(900);  // past the shared 800 ms BACK stamp
    pressBack();
    runFor(0.7);  // the question closes and removes itself
    EXPECT_TRUE(questions(game).empty());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(game->noAnswers, 1);
    EXPECT_EQ(game->yesAnswers, 0);

    // And again by the BACK key itself: the scene's catcher asks.
    advanceMs(900);
    pressBack();
    frame();
    EXPECT_EQ(questions(game).size(), 1u);
    EXPECT_FALSE(back->isEnabled());
}

// Yes leaves the mini-game for the town map with jump type 6. With no map to
// go to, the player stays and gets the back button back.
TEST_F(GameSceneBaseTest, YesSetsJumpTypeSixAndNoChangeLeavesTheButtonUsable) {
    TestGameScene* game = enter(kGameNumberP011);
    tapNode(game->getBackButton());
    frame();
    ASSERT_EQ(questions(game).size(), 1u);
    tapNode(questions(game).front()->getSubNode("yes"), 2);
    frame();
    EXPECT_EQ(game->yesAnswers, 1);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeBack);
    EXPECT_TRUE(game->getBackButton()->isEnabled());
}

// The wardrobe goes back to the map without a question.
TEST_F(GameSceneBaseTest, TheWardrobeBackButtonAsksNothing) {
    TestGameScene* wardrobe = enter(kGameNumberCloth);
    tapNode(wardrobe->getBackButton());
    frame();
    EXPECT_TRUE(questions(wardrobe).empty());
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeBack);
}

eng::Scene* createMap(void*) { return coretest::sceneOf(TestGameScene::create(kGameNumberMap)); }

// With a town map to go to, yes and the wardrobe's back button start the change
// (through the loading screen), and the button stays disabled on the way out.
TEST_F(GameSceneBaseTest, LeavingGoesToTheTownMapThroughTheLoadingScreen) {
    PLoader::add(kGameNumberMap, createMap, nullptr);
    for (GameNumber from : {kGameNumberP011, kGameNumberCloth}) {
        TestGameScene* leaving = enter(from);
        tapNode(leaving->getBackButton());
        frame();
        if (from != kGameNumberCloth) {
            ASSERT_EQ(questions(leaving).size(), 1u);
            tapNode(questions(leaving).front()->getSubNode("yes"), 2);
        }
        EXPECT_TRUE(Loading::isLoading()) << from;
        EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeBack);
        EXPECT_FALSE(leaving->getBackButton()->isEnabled());
        // While the change runs the button and BACK do nothing more.
        leaving->onBackButtonClick(nullptr, nullptr);
        runFor(4);
        EXPECT_FALSE(Loading::isLoading()) << from;
        auto* map = dynamic_cast<TestGameScene*>(eng::Director::getInstance()->getRunningScene()->getChildren().front());
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->getGameNumber(), kGameNumberMap);
    }
}

// Yes means nothing outside the mini-games.
TEST_F(GameSceneBaseTest, YesOutsideTheMiniGamesDoesNothing) {
    for (int n : {20, 21, 22}) {
        GameManager::getInstance()->setJumpType(kJumpTypeNone);
        TestGameScene* layer = TestGameScene::create(static_cast<GameNumber>(n));
        layer->PBase::onYesClick(nullptr, nullptr);
        EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeNone) << n;
    }
}

// After the game is finished the back button fades out in 0.1 s and neither it
// nor the BACK key asks anything.
TEST_F(GameSceneBaseTest, AFinishedGameCannotBeLeftByBackOrTheButton) {
    TestGameScene* game = enter(kGameNumberP092);
    YKSprite* back = game->getBackButton();
    game->setGameFinish();
    EXPECT_TRUE(game->isGameFinish());
    pressBack();  // in the same frame: the catcher already refuses
    frame();
    EXPECT_FALSE(back->isEnabled());
    runFor(0.1);
    EXPECT_EQ(back->getOpacity(), 0);
    advanceMs(1000);
    pressBack();
    tapNode(back);
    frame();
    EXPECT_TRUE(questions(game).empty());
    EXPECT_EQ(back->getParent(), game->getMenuLayer());
}

TEST_F(GameSceneBaseTest, PreparingOutsideTheMiniGamesDoesNothing) {
    TestGameScene* map = enter(kGameNumberMap);
    const size_t children = map->getChildrenCount();
    for (int n : {0, 20, -1, 23}) map->prepareGame(static_cast<GameNumber>(n));
    EXPECT_EQ(map->getChildrenCount(), children);
}

// --- geometry --------------------------------------------------------------------------------

// A box whose size, divided by TO_SCALE_HEIGHT, is 100 x 60 at the layout's
// origin, taken at half its size, is 50 x 30 at (25, 15).
TEST_F(GameSceneBaseTest, ContentRectsInTheLayoutShrinkAboutTheirCentre) {
    TestGameScene* game = enter(kGameNumberP031);
    game->initSceneJson("game/json/p000_map.json");
    YKLayerJson1x* layout = game->getSceneJson();
    ASSERT_NE(layout, nullptr);
    for (float scale : {1.0f, 0.5f}) {
        TO_SCALE_HEIGHT = scale;
        YKLayer* box = YKLayer::create();
        box->setContentSize(eng::Size(100 * scale, 60 * scale));
        layout->addChild(box);
        const eng::Rect rect = game->getContentRectInJson(box, 0.5f, 0.5f);
        EXPECT_FLOAT_EQ(rect.origin.x, 25) << scale;
        EXPECT_FLOAT_EQ(rect.origin.y, 15) << scale;
        EXPECT_FLOAT_EQ(rect.size.width, 50) << scale;
        EXPECT_FLOAT_EQ(rect.size.height, 30) << scale;
    }
    EXPECT_EQ(game->getContentRectInJson(nullptr, 1, 1), eng::Rect::ZERO);
    EXPECT_EQ(game->getContentRectInJson(eng::Node::create(), 1, 1), eng::Rect::ZERO);
}

// (Without a layout the scene layer's space is the layout's; the scene layer
// stands at the world origin, so both tests read world points.)
TEST_F(GameSceneBaseTest, NodeInOtherNodeTestsAPointOrTwoRectangles) {
    TestGameScene* game = enter(kGameNumberP031);
    auto boxAt = [&](float x, float y, float w, float h) {
        YKLayer* box = YKLayer::create();
        box->setContentSize(eng::Size(w, h));
        box->setPosition(eng::Vec2(x, y));
        game->addChild(box);
        return box;
    };
    YKLayer* target = boxAt(100, 100, 100, 100);
    YKLayer* inside = boxAt(150, 150, 10, 10);    // its position lies inside
    YKLayer* overlap = boxAt(190, 60, 50, 50);    // its position outside, its box meets
    YKLayer* apart = boxAt(400, 400, 10, 10);
    struct Case {
        YKLayer* node;
        int mode;
        bool in;
    };
    const Case cases[] = {{inside, 0, true},  {overlap, 0, false}, {apart, 0, false}, {inside, 1, true},
                          {overlap, 1, true}, {apart, 1, false},   {inside, 2, false}};
    for (const Case& c : cases) EXPECT_EQ(game->isNodeInOtherNode(c.node, target, 1, 1, c.mode), c.in) << c.mode;
    EXPECT_FALSE(game->isNodeInOtherNode(nullptr, target, 1, 1, 0));
    EXPECT_FALSE(game->isNodeInOtherNode(inside, nullptr, 1, 1, 1));
}

// A node moved to another parent stays where it is on the screen and keeps
// its running actions; the delayed move waits its time.
TEST_F(GameSceneBaseTest, LayerChangeKeepsTheScreenPositionAndTheActions) {
    TestGameScene* game = enter(kGameNumberP031);
    eng::Node* from = eng::Node::create();
    from->setPosition(eng::Vec2(100, 50));
    from->setScale(2);
    eng::Node* to = eng::Node::create();
    to->setPosition(eng::Vec2(-30, 20));
    game->addChild(from);
    game->addChild(to);
    eng::Node* node = eng::Node::create();
    node->setPosition(eng::Vec2(10, 10));
    from->addChild(node, 7);
    node->runAction(eng::RotateBy::create(1, 90));
    const eng::Vec2 world = from->convertToWorldSpace(node->getPosition());
    game->layerChange(node, to, 0.5f);
    runFor(0.4);
    EXPECT_EQ(node->getParent(), from);
    runFor(0.2);
    EXPECT_EQ(node->getParent(), to);
    EXPECT_EQ(node->getLocalZOrder(), 7);
    EXPECT_EQ(to->convertToWorldSpace(node->getPosition()), world);
    runFor(0.5);
    EXPECT_FLOAT_EQ(node->getRotation(), 90);
}

TEST_F(GameSceneBaseTest, MarkedRectanglesAreMadeOncePerTag) {
    TestGameScene* game = enter(kGameNumberP031);
    EXPECT_EQ(game->createLayerColor(eng::Rect(0, 0, 10, 10), 5, 0), nullptr);  // no layout yet
    game->initSceneJson("game/json/p000_map.json");
    eng::LayerColor* mark = game->createLayerColor(eng::Rect(10, 20, 30, 40), 5, 15);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getParent(), game->getSceneJson());
    EXPECT_EQ(mark->getLocalZOrder(), 9999);
    EXPECT_EQ(mark->getOpacity(), 50);
    const eng::Color3B c = mark->getColor();
    EXPECT_EQ((c.r == 255) + (c.g == 255) + (c.b == 255), 1);
    EXPECT_EQ(game->createLayerColor(eng::Rect(1, 2, 3, 4), 5, 30), mark);
    EXPECT_EQ(mark->getPosition(), eng::Vec2(1, 2));
    EXPECT_EQ(mark->getContentSize(), eng::Size(3, 4));
    EXPECT_FLOAT_EQ(mark->getRotation(), 30);
}

TEST_F(GameSceneBaseTest, ASpritePictureBecomesAnImageOfItsScaledSize) {
    YKSprite* sprite = YKSprite::create("button/back.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(0.5f);
    eng::Image* image = PBase::createImageFromSprite(sprite);
    ASSERT_NE(image, nullptr);
    const eng::Size size = sprite->getContentSize();
    EXPECT_EQ(image->getWidth(), static_cast<int>(size.width * 0.5f));
    EXPECT_EQ(image->getHeight(), static_cast<int>(size.height * 0.5f));
    image->release();
    EXPECT_EQ(PBase::createImageFromSprite(nullptr), nullptr);
}

} // namespace
