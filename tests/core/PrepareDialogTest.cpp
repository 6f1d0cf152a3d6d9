// The prepare dialog of a day's event as the player meets it on the town map:
// what opening it records (and the car of the car games), play debounced and
// leading into the mini-game, the leave question, close and BACK, the tap on
// the picture by its alpha, and what the map is asked to do on each way out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogsFixture.h"
#include "DrawWorld.h"
#include "GameScenes.h"
#include "config/MessageTemplate.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P002.h"
#include "core/P006.h"
#include "core/PLoader.h"
#include "core/ParticleSystemQuadEx.h"
#include "core/ScreenScale.h"
#include "core/WorldSeam.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Label.h"
#include "nodes/YKSprite.h"
#include "support/TestFiles.h"

namespace {

using coretest::TestMiniGame;
using coretest::TestTownMap;

using drawtest::CountedCharacter;

class PrepareDialogTest : public DialogsFixture {
protected:
    void SetUp() override {
        DialogsFixture::SetUp();
        gm = GameManager::getInstance();
        gm->initCommon();
        map = TestTownMap::create();
        runScene(coretest::sceneOf(map));
    }
    // Today's event of game n, bound to townsperson `modelNo` standing on
    // the map and to the prop node (not owned).
    GameEvent* addEvent(GameNumber n, int modelNo, int jobId, eng::Node* prop = nullptr) {
        GameEvent* event = drawtest::addTodaysEvent(gm, n, modelNo, prop);
        event->setJobId(jobId);
        map->addChild(event->getModel()->characterNode());
        return event;
    }
    P002* openFor(GameNumber n) {
        map->prepareGame(n);
        const std::vector<P002*> open = openDialogs<P002>(map);
        return open.empty() ? nullptr : open.front();
    }
    bool dialogOpen() { return !openDialogs<P002>(map).empty(); }
    std::vector<P006*> questions(P002* dialog) { return openDialogs<P006>(dialog); }
    bool inToday(GameNumber n) { return gm->getGameEvent(n) != nullptr; }
    int cooldown(GameNumber n) { return gm->getCurrentCdList()[n - 1]; }
    // After a way out: the dialog closes and removes itself.
    void closed() { runFor(QMModalDialog::REMOVE_AFTER + 0.05); }

    GameManager* gm = nullptr;
    TestTownMap* map = nullptr;
};

// Opening records the game, its townsperson and job and marks the event;
// the dialog sits centred and scaled over the map at 99999 with the game's
// picture, pops in with its sound, sets the popup-open flag, and the map's
// buttons go off screen once.
TEST_F(PrepareDialogTest, OpeningRecordsTheEventAndMovesTheMapButtonsOut) {
    TO_SCALE_HEIGHT = 0.9f;
    GameEvent* event = addEvent(kGameNumberP052, 3, 2);
    forgetSounds();
    P002* dialog = openFor(kGameNumberP052);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gm->getCurrentGameNumber(), kGameNumberP052);
    EXPECT_EQ(gm->getCurrentModelNo(), 3);
    EXPECT_EQ(gm->getCurrentJobId(), 2);
    EXPECT_TRUE(event->getIsPrepare());
    EXPECT_TRUE(gm->getHavePop());
    EXPECT_EQ(map->buttonsOut, 1);
    EXPECT_EQ(map->buttonOffset, -150);
    EXPECT_EQ(dialog->getDialog()->getParent(), map);
    EXPECT_EQ(dialog->getDialog()->getLocalZOrder(), P002::kDialogZOrder);
    EXPECT_EQ(dialog->getDialog()->getAnimationType(), QMModalDialogAnimationFade);
    EXPECT_FLOAT_EQ(dialog->getScale(), 0.9f);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    EXPECT_EQ(dialog->getPosition(), eng::Vec2(win.width / 2, win.height / 2));
    EXPECT_STREQ(dialog->getSubSprite("gameNo")->getSpriteFileName(), "game/p002_prepare/icon/icon_07.png");
    ASSERT_NE(dialog->getPicture(), nullptr);
    const eng::Size picture = dialog->getSubSprite("gameNo")->getContentSize();
    EXPECT_EQ(dialog->getPicture()->getWidth(), static_cast<int>(picture.width));
    EXPECT_EQ(dialog->getPicture()->getHeight(), static_cast<int>(picture.height));
    EXPECT_TRUE(sounding("Common:popup"));
}

// Only today's events open: another game, or a number outside the mini-games,
// opens nothing and leaves the map's buttons where they are.
TEST_F(PrepareDialogTest, OnlyTodaysEventsOpen) {
    addEvent(kGameNumberP052, 3, 2);
    for (int n : {8, 0, 20, -1, 23}) {
        map->prepareGame(static_cast<GameNumber>(n));
        EXPECT_FALSE(dialogOpen()) << n;
    }
    EXPECT_EQ(map->buttonsOut, 0);
    EXPECT_EQ(P002::create(nullptr, kGameNumberP052), nullptr);
    EXPECT_EQ(P002::create(map, kGameNumberP053), nullptr);
    EXPECT_FALSE(gm->getHavePop());
}

// The car games take the car number their car node carries as user tag; other
// games, and a car game without a car node of the node library, leave it.
TEST_F(PrepareDialogTest, TheCarGamesTakeTheCarOfTheirNode) {
    struct Case {
        GameNumber game;
        int tag;         // the car node's user tag; -1: no car node
        bool plainNode;  // a node that carries no user tag
        int carAfter;
    };
    const Case cases[] = {{kGameNumberP081, 2, false, 2},
                          {kGameNumberP082, 3, false, 3},
                          {kGameNumberP091, 4, false, 5},
                          {kGameNumberP081, -1, false, 5},
                          {kGameNumberP082, -1, true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        gm->setCurrentCarId(5);
        eng::Node* prop = nullptr;
        if (c.plainNode) {
            prop = eng::Node::create();
        } else if (c.tag >= 0) {
            YKSprite* car = YKSprite::create("game/p002_prepare/icon/icon_14.png");
            car->setUserTag(static_cast<float>(c.tag) + 0.7f);  // truncated
            prop = car;
        }
        if (prop) map->addChild(prop);
        addEvent(c.game, 1, 5, prop);
        P002* dialog = openFor(c.game);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(gm->getCurrentCarId(), c.carAfter);
        dialog->onCloseButtonClick(nullptr, nullptr);
        closed();
        gm->gameEventComplete(c.game);  // out of today's list for the next case
    }
}

// Play leads into the mini-game (jump type 4, the loading screen) with the
// event completed at once; a second press within 500 ms, or any later press,
// starts nothing more. The map's buttons stay out: the map is left.
TEST_F(PrepareDialogTest, PlayIsDebouncedAndLeadsIntoTheMiniGame) {
    PLoader::add(kGameNumberP071, TestMiniGame::createScene<12>, nullptr);
    addEvent(kGameNumberP071, 4, 4);
    const int cd = cooldown(kGameNumberP071);
    P002* dialog = openFor(kGameNumberP071);
    ASSERT_NE(dialog, nullptr);
    runFor(0.6);
    int plays = 0;
    dialog->setOnPlayClick([&](eng::Node*, YKTouchEvent*) {
        ++plays;
        map->onPreparePlayCallback();
    });
    tapNode(dialog->getSubNode("playbutton"));
    tapNode(dialog->getSubNode("playbutton"), 2);
    EXPECT_EQ(plays, 1);
    EXPECT_FALSE(inToday(kGameNumberP071));
    EXPECT_EQ(cooldown(kGameNumberP071), cd + 2);  // the added cooldown of game 12
    EXPECT_EQ(gm->getJumpType(), kJumpTypePlay);
    EXPECT_TRUE(Loading::isLoading());
    EXPECT_FALSE(gm->getHavePop());
    EXPECT_EQ(dialog->getPicture(), nullptr);
    advanceMs(600);
    dialog->onPlayButtonClick(nullptr, nullptr);
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(map->buttonsIn, 0);
    runFor(12);
    EXPECT_FALSE(Loading::isChanging());
    EXPECT_EQ(TestMiniGame::s_made, 1);
}

// Play for a game nobody registered only sounds: the dialog stays. Presses
// within 500 ms of the last one taken do not even sound.
TEST_F(PrepareDialogTest, PlayWithoutTheGamesSceneOnlySounds) {
    addEvent(kGameNumberP061, 5, 3);
    P002* dialog = openFor(kGameNumberP061);
    ASSERT_NE(dialog, nullptr);
    const int steps[] = {0, 200, 400};  // ms after the one before
    const bool sounds[] = {true, false, true};
    for (int i = 0; i < 3; ++i) {
        advanceMs(steps[i]);
        forgetSounds();
        dialog->onPlayButtonClick(nullptr, nullptr);
        EXPECT_EQ(played("Common:button"), sounds[i]) << i;
        EXPECT_FALSE(played("Common:close")) << i;
    }
    EXPECT_TRUE(dialogOpen());
    EXPECT_TRUE(inToday(kGameNumberP061));
    EXPECT_FALSE(Loading::isChanging());
    EXPECT_TRUE(gm->getHavePop());
}

// Leave asks "zelly:help" over the dialog; BACK then answers the question
// (no), not the dialog, and the leave button comes back; a press within
// 500 ms asks nothing. Yes leaves the event: it is gone, its townsperson
// walks off unhappy with a small burst 0.8 s later, the map gets its buttons
// back, its achievements, its sleep tip and its completion marks, and
// "skip" goes out once.
TEST_F(PrepareDialogTest, LeaveAsksAndYesLeavesTheEvent) {
    GameEvent* event = addEvent(kGameNumberP011, 6, 1);
    auto* person = dynamic_cast<CountedCharacter*>(event->getModel());
    P002* dialog = openFor(kGameNumberP011);
    ASSERT_NE(dialog, nullptr);
    runFor(0.6);
    forgetSounds();
    YKBase* leave = dialog->getSubBase("leavebutton");
    tapNode(dialog->getSubNode("leavebutton"));
    ASSERT_EQ(questions(dialog).size(), 1u);
    P006* question = questions(dialog).front();
    EXPECT_EQ(question->getDialog()->getLocalZOrder(), P002::kQuestionZOrder);
    MessageTemplate::InitData();
    ASSERT_NE(MessageTemplate::getRow("zelly:help"), nullptr);
    EXPECT_EQ(question->getText()->getString(), MessageTemplate::getRow("zelly:help")->Text);
    EXPECT_FALSE(leave->isEnabled());
    EXPECT_TRUE(sounding("Zelly:skip"));

    pressBackLater();
    EXPECT_TRUE(leave->isEnabled());
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(map->buttonsIn, 0);
    runFor(QMModalDialog::REMOVE_AFTER + 0.05);
    EXPECT_TRUE(questions(dialog).empty());

    dialog->onLeaveButtonClick(nullptr, nullptr);  // 0.7 s after the first press: asks again
    ASSERT_EQ(questions(dialog).size(), 1u);
    questions(dialog).front()->onNoButtonClick(nullptr, nullptr);
    dialog->onLeaveButtonClick(nullptr, nullptr);  // within 500 ms
    runFor(QMModalDialog::REMOVE_AFTER + 0.05);
    EXPECT_TRUE(questions(dialog).empty());

    dialog->setOnLeaveClick([this](eng::Node*, YKTouchEvent*) { map->onPrepareLeaveCallback(); });
    advanceMs(600);
    dialog->onLeaveButtonClick(nullptr, nullptr);
    ASSERT_EQ(questions(dialog).size(), 1u);
    runFor(0.6);
    tapNode(questions(dialog).front()->getSubNode("yes"));
    EXPECT_FALSE(inToday(kGameNumberP011));
    EXPECT_EQ(person->unhappy, 1);
    EXPECT_EQ(map->buttonsIn, 1);
    EXPECT_EQ(map->buttonOffset, 0);
    EXPECT_EQ(map->achievementShows, 1);
    EXPECT_EQ(map->sleepTips, 1);
    EXPECT_EQ(map->completionResets, 1);
    EXPECT_FALSE(gm->getHavePop());
    EXPECT_EQ(analytics(), (std::vector<std::string>{"skip"}));
    auto bursts = [&] {
        int n = 0;
        for (eng::Node* child : map->getChildren()) n += dynamic_cast<ParticleSystemQuadEx*>(child) != nullptr;
        return n;
    };
    runFor(0.75);
    EXPECT_EQ(bursts(), 0);
    runFor(0.1);
    EXPECT_EQ(bursts(), 1);
    closed();
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(analytics().size(), 1u);
}

// Close (the button or BACK) brings the map's buttons back and shows its
// achievements; the event stays in today's list, no longer being prepared.
// Each way out is taken once: a second close asks the map nothing more.
TEST_F(PrepareDialogTest, CloseAndBackGoBackToTheMapWithTheEventKept) {
    for (bool byBack : {false, true}) {
        SCOPED_TRACE(byBack);
        map->buttonsIn = map->achievementShows = 0;
        GameEvent* event = addEvent(kGameNumberP062, 2, 3);
        P002* dialog = openFor(kGameNumberP062);
        ASSERT_NE(dialog, nullptr);
        runFor(0.6);
        forgetSounds();
        if (byBack) pressBackLater();
        else tapNode(dialog->getSubNode("close"));
        EXPECT_EQ(map->buttonsIn, 1);
        EXPECT_EQ(map->buttonOffset, 0);
        EXPECT_EQ(map->achievementShows, 1);
        EXPECT_TRUE(inToday(kGameNumberP062));
        EXPECT_FALSE(event->getIsPrepare());
        EXPECT_FALSE(gm->getHavePop());
        EXPECT_FALSE(dialog->getSubBase("close")->isEnabled());
        EXPECT_TRUE(played("Common:button"));
        EXPECT_TRUE(played("Common:close"));
        dialog->onCloseButtonClick(nullptr, nullptr);
        pressBackLater();
        EXPECT_EQ(map->buttonsIn, 1);
        closed();
        EXPECT_FALSE(dialogOpen());
        gm->gameEventComplete(kGameNumberP062);
    }
}

// The picture counts a tap by the alpha of its pixel: 50 or more is the
// picture (nothing happens), 49 or less is outside (the dialog closes as by
// close). The picture: 100 x 60, its bottom row
// opaque, above it the left half at alpha 49 and the right half at 50.
TEST_F(PrepareDialogTest, APictureTapCountsByTheAlphaOfItsPixel) {
    if (!drawWithGL()) GTEST_SKIP() << "no GL context: the picture cannot be drawn into an image";
    testsupport::TempFolder folder("prepare-icons");
    std::filesystem::create_directories(folder / "game/p002_prepare/icon");
    constexpr int kW = 100, kH = 60;
    std::vector<unsigned char> pixels(kW * kH * 4);
    for (int row = 0; row < kH; ++row)
        for (int x = 0; x < kW; ++x) {
            unsigned char* p = &pixels[(row * kW + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = row == kH - 1 ? 255 : x < kW / 2 ? 49 : 50;
        }
    eng::Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), kW, kH));
    ASSERT_TRUE(image.saveToFile(folder / "game/p002_prepare/icon/icon_09.png", false));
    eng::FileUtils::getInstance()->addSearchPath(folder.dir() + "/", true);

    addEvent(kGameNumberP061, 5, 3);
    P002* dialog = openFor(kGameNumberP061);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->getPicture(), nullptr);
    ASSERT_EQ(dialog->getPicture()->getWidth(), kW);
    ASSERT_EQ(dialog->getPicture()->getHeight(), kH);
    struct Point {
        float x, y;
        bool opaque;
    };
    const Point points[] = {{75, 30, true},  {25, 30, false}, {10, 0, true},   {10, 0.5f, true}, {10, 1, false},
                            {99.9f, 59.9f, true}, {100, 30, false}, {50, 60, false}, {-0.5f, 30, false},
                            {60, -0.1f, false}};
    for (const Point& p : points) EXPECT_EQ(dialog->isPictureOpaqueAt({p.x, p.y}), p.opaque) << p.x << "," << p.y;

    runFor(0.6);
    eng::Node* picture = dialog->getSubNode("gameNo");
    tapNodeAt(picture, {75, 30});
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(map->buttonsIn, 0);
    tapNodeAt(picture, {25, 30}, 2);
    EXPECT_EQ(map->buttonsIn, 1);
    EXPECT_FALSE(gm->getHavePop());
    EXPECT_TRUE(inToday(kGameNumberP061));
    EXPECT_FALSE(gm->getGameEvent(kGameNumberP061)->getIsPrepare());
    EXPECT_EQ(dialog->getPicture(), nullptr);
    closed();
    EXPECT_FALSE(dialogOpen());
}

// Without a town map in the running scene the callbacks only do the game
// progress's part.
TEST_F(PrepareDialogTest, TheCallbacksAskNothingOfAMissingMap) {
    addEvent(kGameNumberP021, 2, 1);
    map = nullptr;  // gone with its scene
    coretest::TestGameScene* other = coretest::TestGameScene::create(kGameNumberMap);
    runScene(coretest::sceneOf(other));
    EXPECT_EQ(TownMapHooks::running(), nullptr);
    other->prepareGame(kGameNumberP021);
    ASSERT_EQ(openDialogs<P002>(other).size(), 1u);
    other->onPrepareCloseCallback();
    other->onPrepareLeaveCallback();
    EXPECT_FALSE(inToday(kGameNumberP021));
}

// Play ends the first ship or train under way (only the first) and may start
// a delivery between two patrolling townspeople.
TEST_F(PrepareDialogTest, PlayEndsTheFirstShipOrTrainUnderWay) {
    for (int kind : {3, 4, 3}) {
        if (kind == 3) gm->createShipEvent();
        else gm->createTrainEvent();
    }
    std::vector<SceneEvent*>& events = gm->getSceneEventList();
    ASSERT_EQ(events.size(), 3u);
    events[0]->setState(false);  // a ship not under way
    events[1]->setState(true);   // the train
    events[2]->setState(true);   // the second ship
    SceneEvent* secondShip = events[2];
    addEvent(kGameNumberP022, 1, 1);
    gm->setCurrentGameNumber(kGameNumberP022);
    std::srand(7);
    map->onPreparePlayCallback();
    bool train = false, ship = false;
    for (SceneEvent* e : gm->getSceneEventList()) {
        train = train || e->getEventId() == 4;
        ship = ship || e == secondShip;
    }
    EXPECT_FALSE(train);
    EXPECT_TRUE(ship);
    EXPECT_FALSE(inToday(kGameNumberP022));
}

} // namespace
