// The map's dialogs opened on the real town map: the heads-up buttons go off
// while one is open and come back when it closes; the minimap's marks show
// where Zelly and the day's events stand on the pack's map.
#include <gtest/gtest.h>

#include "DialogInput.h"
#include "MapFixture.h"
#include "core/FakeJavaSide.h"
#include "engine/events/TouchInput.h"
#include "core/P006.h"
#include "map/MapDialog.h"
#include "map/MapHeart.h"
#include "map/P004.h"
#include "map/P008.h"
#include "platform/QMModalDialog.h"
#include "platform/QMPopupMenu.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"

namespace {

class TownMapDialogsTest : public MapFixture {
protected:
    void SetUp() override {
        MapFixture::SetUp();
        java.install();
        YKPlatform::start("", 0);
    }
    template <typename Dialog>
    static Dialog* dialogOn(P000* map) { return dialoginput::dialogOn<Dialog>(map); }
    static P004* minimapOn(P000* map) { return dialogOn<P004>(map); }
    void tapNode(eng::Node* node) { dialoginput::tapAt(dialoginput::middleOf(node), [this] { frame(); }); }
    void pressBack() {
        dialoginput::pressBackKey();
        frame();
    }
    static void storeBool(const char* key, bool value) { eng::UserDefault::getInstance()->setBoolForKey(key, value); }
    FakeJavaSide java;
};

TEST_F(TownMapDialogsTest, TheButtonsGoOffWhileTheMinimapIsOpenAndComeBack) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    QMPopupMenu* menu = map->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    const eng::Vec2 menuRest = menu->getPosition();

    map->onMiniMapCallback(nullptr, nullptr);
    P004* minimap = minimapOn(map);
    ASSERT_NE(minimap, nullptr);
    EXPECT_EQ(minimap->getParent()->getLocalZOrder(), mapdialog::kDialogZOrder);
    EXPECT_TRUE(progress()->getHavePop());
    EXPECT_EQ(minimap->getSubNode("zelly")->getPosition(), P004::toMinimap(zelly()->getPosition()));
    EXPECT_EQ(minimap->getEventMarks().size(), progress()->getGameEventList().size());
    run(P004::kSlideInSeconds + 0.1f);
    EXPECT_EQ(menu->getPosition(), menuRest - eng::Vec2(P000::kButtonShift, 0));

    pressBack();
    EXPECT_FALSE(progress()->getHavePop());
    run(P004::kSlideOutSeconds + 0.1f);
    run(P000::kButtonInDelay + P000::kButtonMoveSeconds + 0.1f);
    EXPECT_EQ(menu->getPosition(), menuRest);
    run(QMModalDialog::REMOVE_AFTER);
    EXPECT_EQ(minimapOn(map), nullptr);
}

// The heart bar's minimap button opens the minimap.
TEST_F(TownMapDialogsTest, TheHeartBarsButtonOpensTheMinimap) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    settle();
    ASSERT_NE(map->getMapHeart(), nullptr);
    eng::Node* button = map->getMapHeart()->getSubNode("minimap");
    ASSERT_NE(button, nullptr);
    tapNode(button);
    ASSERT_NE(minimapOn(map), nullptr);
    EXPECT_TRUE(progress()->getHavePop());
}

// Skipping to a new day from the minimap asks the new-day question, which
// keeps the buttons off until it is answered.
TEST_F(TownMapDialogsTest, SkippingFromTheMinimapNeverLeavesTheButtonsOff) {
    storeBool(GameManager::kFirstDayKey, false);
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    QMPopupMenu* menu = map->getPopupMenu();
    const eng::Vec2 menuRest = menu->getPosition();
    map->onMiniMapCallback(nullptr, nullptr);
    P004* minimap = minimapOn(map);
    ASSERT_NE(minimap, nullptr);
    run(P004::kSlideInSeconds + 0.1f);
    ASSERT_NE(minimap->getSubSprite("skip"), nullptr);
    tapNode(minimap->getSubSprite("skip"));
    run(P004::kSlideOutSeconds + 0.1f);
    P006* question = dialogOn<P006>(map);
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(progress()->getHavePop());
    run(1.0f);  // the question popped in, the minimap's dialog gone
    EXPECT_EQ(menu->getPosition(), menuRest - eng::Vec2(P000::kButtonShift, 0));
    tapNode(question->getSubNode("no"));
    EXPECT_FALSE(progress()->getHavePop());
    run(P000::kButtonInDelay + P000::kButtonMoveSeconds + 0.1f);
    EXPECT_EQ(menu->getPosition(), menuRest);
}

// The board on the map opens the achievements board, with the buttons moved
// off; closing it brings them back. While a dialog is open it opens none.
TEST_F(TownMapDialogsTest, ClosingTheAchievementsBoardBringsTheButtonsBack) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    QMPopupMenu* menu = map->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    const eng::Vec2 menuRest = menu->getPosition();
    map->onAchievementTouchEnded(nullptr, nullptr);
    P008* board = dialogOn<P008>(map);
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(progress()->getHavePop());
    run(P008::kOpenSeconds + 0.1f);
    EXPECT_EQ(menu->getPosition(), menuRest - eng::Vec2(P000::kButtonShift, 0));
    map->onAchievementTouchEnded(nullptr, nullptr);  // one at a time
    EXPECT_EQ(menu->getPosition(), menuRest - eng::Vec2(P000::kButtonShift, 0));
    ASSERT_TRUE(board->isReady());
    tapNode(board->getGem(7));
    run(0.7f);
    pressBack();
    EXPECT_FALSE(progress()->getHavePop());
    run(0.4f + P000::kButtonInDelay + P000::kButtonMoveSeconds + 0.1f);
    EXPECT_EQ(menu->getPosition(), menuRest);
    run(QMModalDialog::REMOVE_AFTER);
    EXPECT_EQ(dialogOn<P008>(map), nullptr);
}

} // namespace
