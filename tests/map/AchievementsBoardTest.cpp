// The achievements board as the player meets it on the map scene: the gems of
// the reached achievements, the gem of the banner on screen set into the
// stone, touches on gems moving the stone and the panel with the
// achievement's text and picture, the notes of a finger sliding over the
// stone, the ways out and the popup-open flag. Writes achievements-board.png
// (<build>/test-pictures).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapDialogsFixture.h"
#include "config/MessageTemplate.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"
#include "map/MapDialog.h"
#include "map/P008.h"
#include "nodes/YKSprite.h"
#include "nodes/YKSpriteShader.h"
#include "platform/QMModalDialog.h"

namespace {

using eng::Vec2;

class AchievementsBoardTest : public MapDialogsFixture {
protected:
    // The reached achievements: the slots listed.
    void reach(const std::vector<int>& slots) {
        std::vector<int> list(GameManager::kAchievementCount, 0);
        for (int s : slots) list[s] = 1;
        Common::saveListByKey(GameManager::kAchievementKey, list);
    }
    P008* open() {
        P008* board = P008::create(map);
        EXPECT_NE(board, nullptr);
        if (board) board->show();
        return board;
    }
    P008* openReady() {
        P008* board = open();
        runFor(P008::kOpenSeconds + 0.05);
        return board;
    }
    bool onScene() const { return dialogOnScene(mapdialog::kDialogZOrder); }
    // Touches gem `slot` and lets the move run to its end.
    void touchGem(P008* board, int slot, int id = 1) {
        tapNode(board->getGem(slot), id);
        runFor(0.7);
    }
    static std::string messageOf(const std::string& key) {
        const MessageTemplate* row = MessageTemplate::getRow(key);
        return row ? row->Text : "";
    }
    static size_t plays(const eng::LogCapture& log, const std::string& file) {
        return log.count("Play Sound : " + file);
    }
    static std::vector<int> visibleMarks(P008* board) {
        std::vector<int> out;
        for (int s = 0; s < P008::kSlots; ++s)
            if (board->getMark(s)->isVisible()) out.push_back(s);
        return out;
    }
};

TEST_F(AchievementsBoardTest, ReachedGemsShowAndTheBoardIsReadyAfterHalfASecond) {
    reach({0, 2, 5, 9});
    P008* board = open();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(havePop());
    EXPECT_TRUE(played("Common:popup"));
    for (int s = 0; s < P008::kSlots; ++s) {
        EXPECT_EQ(board->getGem(s)->isVisible(), s == 0 || s == 2 || s == 5 || s == 9) << s;
        EXPECT_EQ(board->getGem(s)->getTag(), s);
        EXPECT_FALSE(board->getMark(s)->isVisible());
    }
    EXPECT_EQ(board->getStone()->getPosition(), board->getWayPoints().stoneCentre);
    EXPECT_FALSE(board->getPanel()->isVisible());
    EXPECT_FALSE(board->isReady());
    tapNode(board->getGem(3));  // too early: nothing moves
    EXPECT_EQ(board->getChosenSlot(), -1);

    runFor(P008::kOpenSeconds + 0.05);
    EXPECT_TRUE(board->isReady());
    EXPECT_TRUE(board->getPanel()->isVisible());
    EXPECT_EQ(board->getPanel()->getPosition(), board->getWayPoints().panelRightOut);  // waiting off the board
}

// Opened while the banner of achievement 4 runs: its gem sparkles and shrinks
// in from 1.5 times its size, fading in, after half a second.
TEST_F(AchievementsBoardTest, TheGemOfTheBannerOnScreenIsSetIntoTheStone) {
    reach({0, 4});
    eng::UserDefault::getInstance()->setIntegerForKey(P008::kLastAchievementKey, 4);
    eng::LogCapture log;
    P008* board = open();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getNewSlot(), 4);
    YKSprite* gem = board->getGem(4);
    EXPECT_FALSE(gem->isVisible());
    EXPECT_TRUE(board->getGem(0)->isVisible());
    runFor(0.45);
    EXPECT_FALSE(gem->isVisible());
    EXPECT_FALSE(board->isReady());
    runFor(0.1);
    EXPECT_TRUE(gem->isVisible());
    EXPECT_GT(gem->getScale(), 1.2f);
    EXPECT_LT(gem->getOpacity(), 200);
    EXPECT_EQ(plays(log, "sound/Effect_correct01.mp3"), 1u);
    runFor(0.2);
    EXPECT_FLOAT_EQ(gem->getScale(), 1.0f);
    EXPECT_EQ(gem->getOpacity(), 255);
    EXPECT_TRUE(board->isReady());
}

TEST_F(AchievementsBoardTest, AStoredBannerSlotOutOfRangeIsIgnored) {
    reach({0});
    eng::UserDefault::getInstance()->setIntegerForKey(P008::kLastAchievementKey, 57);
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getNewSlot(), -1);
    EXPECT_TRUE(board->isReady());
}

// The move each touch makes, from every state.
TEST_F(AchievementsBoardTest, EveryTouchOfAGemMakesOneOfTheEightMoves) {
    P008* board = P008::create(map);
    ASSERT_NE(board, nullptr);
    struct Step {
        int slot;
        int type, state, chosen;
    };
    const Step steps[] = {
        {2, P008::kMoveFirstHalfChosen, P008::kFirstHalfChosen, 2},
        {4, P008::kMoveAnotherInFirstHalf, P008::kFirstHalfChosen, 4},
        {9, P008::kMoveFirstToSecondHalf, P008::kSecondHalfChosen, 9},
        {6, P008::kMoveAnotherInSecondHalf, P008::kSecondHalfChosen, 6},
        {0, P008::kMoveSecondToFirstHalf, P008::kFirstHalfChosen, 0},
        {0, P008::kMoveFirstHalfClosed, P008::kNoneChosen, -1},
        {11, P008::kMoveSecondHalfChosen, P008::kSecondHalfChosen, 11},
        {11, P008::kMoveSecondHalfClosed, P008::kNoneChosen, -1},
        {5, P008::kMoveFirstHalfChosen, P008::kFirstHalfChosen, 5},
        {6, P008::kMoveFirstToSecondHalf, P008::kSecondHalfChosen, 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.slot);
        EXPECT_EQ(board->getMoveType(board->getGem(s.slot)), s.type);
        EXPECT_EQ(board->getMoveState(), s.state);
        EXPECT_EQ(board->getChosenSlot(), s.chosen);
    }
}

// A gem of the first half puts the panel on the right and the stone on the
// left; one of the second half the other way round; crossing halves moves
// the stone across, a gem of the same half only swaps the text, and the chosen
// gem again sends the panel away.
TEST_F(AchievementsBoardTest, TheStoneMovesAwayFromTheSideThePanelShowsOn) {
    reach({0, 1, 7});
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    const P008::WayPoints& w = board->getWayPoints();
    struct Case {
        int slot;
        Vec2 stone, panel;
        int chosen;
    };
    const Case cases[] = {
        {1, w.stoneLeft, w.panelRightIn, 1},  {3, w.stoneLeft, w.panelRightIn, 3},
        {7, w.stoneRight, w.panelLeftIn, 7},  {10, w.stoneRight, w.panelLeftIn, 10},
        {10, w.stoneCentre, w.panelLeftOut, -1}, {4, w.stoneLeft, w.panelRightIn, 4},
        {4, w.stoneCentre, w.panelRightOut, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        touchGem(board, c.slot);
        EXPECT_EQ(board->getChosenSlot(), c.chosen);
        EXPECT_EQ(board->getStone()->getPosition(), c.stone);
        EXPECT_EQ(board->getPanel()->getPosition(), c.panel);
        EXPECT_TRUE(board->isReady());
        EXPECT_EQ(visibleMarks(board), c.chosen < 0 ? std::vector<int>{} : std::vector<int>{c.chosen});
    }
    EXPECT_FALSE(board->getGemGlow()->isVisible());
}

// A reached gem: the glow on the gem, the coloured picture and the panel's
// glow; an empty slot: its mark, the grey picture and the unreached mark.
TEST_F(AchievementsBoardTest, ThePanelTellsAReachedGemFromAnEmptySlot) {
    reach({0, 3});
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    touchGem(board, 3);
    EXPECT_EQ(board->getNameLabel()->getString(), messageOf("achievement:name04"));
    EXPECT_EQ(board->getTextLabel()->getString(), messageOf("achievement:detail04"));
    EXPECT_FALSE(board->getNameLabel()->getString().empty());
    EXPECT_EQ(std::string(board->getPicture()->getSpriteFileName()), "game/p008_achievement/achieve_04.png");
    EXPECT_FALSE(board->getPicture()->isGrayEnabled());
    EXPECT_TRUE(board->getPanelGlow()->isVisible());
    EXPECT_FALSE(board->getUnreachedMark()->isVisible());
    EXPECT_TRUE(board->getGemGlow()->isVisible());
    EXPECT_EQ(board->getGemGlow()->getPosition(), board->getGem(3)->getPosition());
    EXPECT_EQ(visibleMarks(board), std::vector<int>{3});

    touchGem(board, 5);  // empty, same half
    EXPECT_EQ(board->getNameLabel()->getString(), messageOf("achievement:name06"));
    EXPECT_EQ(std::string(board->getPicture()->getSpriteFileName()), "game/p008_achievement/achieve_06.png");
    EXPECT_TRUE(board->getPicture()->isGrayEnabled());
    EXPECT_FALSE(board->getPanelGlow()->isVisible());
    EXPECT_TRUE(board->getUnreachedMark()->isVisible());
    EXPECT_FALSE(board->getGemGlow()->isVisible());
    EXPECT_EQ(visibleMarks(board), std::vector<int>{5});
}

// The glows' lists run 20 s: a board left open longer still shows its glows
// (started again) when a gem is touched.
TEST_F(AchievementsBoardTest, TheGlowsOutliveTheirParticleLists) {
    reach({0, 1});
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    touchGem(board, 1);
    runFor(25);
    touchGem(board, 0);
    ASSERT_NE(board->getGemGlow(), nullptr);
    EXPECT_EQ(board->getGemGlow()->getParent(), board->getStone());
    EXPECT_TRUE(board->getGemGlow()->isVisible());
    EXPECT_TRUE(board->getGemGlow()->isActive());
    EXPECT_TRUE(board->getPanelGlow()->isActive());
    EXPECT_EQ(board->getPanelGlow()->getParent(), board->getPanel());
}

TEST_F(AchievementsBoardTest, GemsTakeNoTouchWhileTheBoardMoves) {
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    tapNode(board->getGem(1));
    EXPECT_FALSE(board->isReady());
    tapNode(board->getGem(8));  // during the move: refused
    EXPECT_EQ(board->getChosenSlot(), 1);
    runFor(0.7);
    EXPECT_TRUE(board->isReady());
}

// A finger sliding over the stone sounds each gem it passes once: the note of
// a reached gem or of an empty slot. A gem touched meanwhile by another finger
// is refused.
TEST_F(AchievementsBoardTest, ASlidingFingerSoundsEachGemOnce) {
    reach({0});
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    eng::LogCapture log;
    const Vec2 middle = middleOf(board->getStone());
    const Vec2 gem0 = middleOf(board->getGem(0)), gem1 = middleOf(board->getGem(1));
    eng::TouchInput::began(1, middle);
    frame();
    auto slideTo = [&](const Vec2& p) {
        eng::TouchInput::moved(1, p);
        frame();
    };
    slideTo(gem0);
    EXPECT_TRUE(board->isSliding());
    EXPECT_EQ(board->getSlideSlot(), 0);
    slideTo(gem0 + Vec2(5, -5));  // still on it: no new note
    EXPECT_EQ(plays(log, "sound/P008_sfx_01.mp3"), 1u);

    tapNode(board->getGem(6), 2);  // another finger on a gem: refused while sliding
    EXPECT_EQ(board->getChosenSlot(), -1);

    slideTo(gem1);  // an empty slot
    EXPECT_EQ(board->getSlideSlot(), 1);
    EXPECT_EQ(plays(log, "sound/_temp.mp3"), 1u);
    slideTo(gem0);  // back over the first one: its note again
    EXPECT_EQ(plays(log, "sound/P008_sfx_01.mp3"), 2u);
    slideTo(middle);  // off every gem
    EXPECT_EQ(board->getSlideSlot(), -1);
    slideTo(gem0);
    EXPECT_EQ(plays(log, "sound/P008_sfx_01.mp3"), 3u);
    eng::TouchInput::ended(1, gem0);
    frame();
    EXPECT_FALSE(board->isSliding());
    EXPECT_EQ(board->getSlideSlot(), 0);  // lifting the finger keeps it
    EXPECT_TRUE(onScene());
}

// Every way out: the background, a transparent part of the stone, BACK (also
// in the middle of a move). The board slides back when a gem was chosen; the
// popup flag is clear from the start.
TEST_F(AchievementsBoardTest, EveryWayOutClosesTheBoardOnce) {
    MAPTEST_REQUIRE_GL();
    struct Case {
        const char* way;
        int chosen;
    };
    for (const Case& c : {Case{"background", -1}, Case{"stone corner", -1}, Case{"BACK", 2}, Case{"BACK during a move", 9},
                          Case{"panel corner", 3}}) {
        SCOPED_TRACE(c.way);
        P008* board = openReady();
        ASSERT_NE(board, nullptr);
        const std::string way = c.way;
        if (c.chosen >= 0 && way != "BACK during a move") touchGem(board, c.chosen);
        if (way == "background") {
            tapAt(Vec2(40, 40));
        } else if (way == "stone corner") {
            tapAt(worldOf(board->getStone(), Vec2(4, 4)));
        } else if (way == "panel corner") {
            eng::Node* panelBack = board->getSubNode("text_bg");
            tapAt(worldOf(panelBack, Vec2(3, panelBack->getContentSize().height - 3)));
        } else if (way == "BACK") {
            pressBack();
        } else {
            tapNode(board->getGem(c.chosen));
            frame();
            pressBack();
        }
        EXPECT_TRUE(board->isHiding());
        EXPECT_FALSE(board->isReady());
        EXPECT_FALSE(havePop());
        runFor(0.4);
        EXPECT_EQ(board->getStone()->getPosition(), board->getWayPoints().stoneCentre);
        EXPECT_FALSE(board->getPanel()->isVisible());
        EXPECT_FALSE(board->isReady());
        pressBack();  // a second way out does nothing more
        runFor(QMModalDialog::REMOVE_AFTER + 0.1);
        EXPECT_FALSE(onScene());
        EXPECT_FALSE(havePop());
    }
}

TEST_F(AchievementsBoardTest, TapsOnTheDrawnStoneAndPanelDoNothing) {
    MAPTEST_REQUIRE_GL();
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    touchGem(board, 2);
    tapAt(worldOf(board->getStone(), Vec2(310, 250)));  // the stone between its gems
    EXPECT_FALSE(board->isHiding());
    tapAt(worldOf(board->getSubNode("text_bg"), Vec2(60, 60)));
    EXPECT_FALSE(board->isHiding());
    tapNode(board->getPicture());
    EXPECT_FALSE(board->isHiding());
    EXPECT_TRUE(board->isReady());
}

// In Arabic the texts go into system-font copies of the labels (the layout's
// own labels stay where the copies cannot be made).
TEST_F(AchievementsBoardTest, InArabicTheTextsAreTheArabicOnes) {
    useLanguage(12);
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    if (board->getNameLabel() != board->getSubLabel("name")) {
        EXPECT_FALSE(board->getSubLabel("name")->isVisible());
    }
    touchGem(board, 0);
    EXPECT_NE(messageOf("achievement:name01"), "Welcome to Town");
    EXPECT_EQ(board->getNameLabel()->getString(), messageOf("achievement:name01"));
    EXPECT_EQ(board->getNameLabel()->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
}

TEST_F(AchievementsBoardTest, WithoutItsLayoutOrAnOwnerThereIsNoBoard) {
    EXPECT_EQ(P008::create(nullptr), nullptr);
    testsupport::TempFolder empty("no-assets");
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir()});
    EXPECT_EQ(P008::create(map), nullptr);
    EXPECT_FALSE(havePop());
}

TEST_F(AchievementsBoardTest, APictureOfTheBoardWithAReachedGemChosen) {
    MAPTEST_REQUIRE_GL();
    reach({0, 1, 2, 4, 6, 10});
    P008* board = openReady();
    ASSERT_NE(board, nullptr);
    touchGem(board, 2);
    runFor(0.3);
    EXPECT_FALSE(savePicture("achievements-board.png").empty());
}

} // namespace
