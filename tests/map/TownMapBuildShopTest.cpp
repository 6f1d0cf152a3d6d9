// A building's life on the real town map, as the player lives it: a tap on an
// empty plot opens the build shop with the map's buttons off; a card tapped
// under the mark and bought with the stored hearts builds up on the plot and
// is stored in the building list; a tap on the building pops its delete icon,
// whose delete dialog takes it away again for its recovery price.
#include <gtest/gtest.h>

#include "DialogInput.h"
#include "SitesFixture.h"
#include "core/GameManager.h"
#include "core/P006.h"
#include "engine/render/Label.h"
#include "engine/skeleton/Animation.h"
#include "map/MapDialog.h"
#include "map/P005.h"
#include "map/P007.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"
#include "platform/QMPopupMenu.h"

namespace {

class TownMapBuildShopTest : public SitesFixture {
protected:
    template <typename Dialog>
    static Dialog* dialogOn(P000* map) { return dialoginput::dialogOn<Dialog>(map); }
    void tapNode(eng::Node* node) { dialoginput::tapAt(dialoginput::middleOf(node), [this] { frame(); }); }
    static int storedHearts() { return eng::UserDefault::getInstance()->getIntegerForKey(GameManager::kHeartCountKey, -1); }
};

TEST_F(TownMapBuildShopTest, ABuildingIsBoughtOnItsPlotAndDeletedForItsRecoveryPrice) {
    eng::UserDefault::getInstance()->setStringForKey(GameManager::kBuildKey, "0,0,0,0,0,0,0,0,0");
    eng::UserDefault::getInstance()->setIntegerForKey(GameManager::kHeartCountKey, 20);
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    settle();  // the wake-up walk and its touch mask
    clearSceneEvents();
    holdPatrols();
    putZellyAside();
    ASSERT_EQ(progress()->getHeartCount(), 20);
    QMPopupMenu* menu = map->getPopupMenu();
    const eng::Vec2 menuRest = menu->getPosition();
    Build* plot = map->getBuild(4);
    ASSERT_NE(plot, nullptr);

    // The site: the shop for plot 4, the buttons off.
    tapBox(plot->getConstruction());
    P005* shop = dialogOn<P005>(map);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getPlace(), 4);
    EXPECT_TRUE(progress()->getHavePop());
    run(1.6f);
    EXPECT_EQ(menu->getPosition(), menuRest - eng::Vec2(P000::kButtonShift, 0));

    // Card 2 ("zup", 10 hearts) brought under the mark and bought.
    tapNode(shop->getCard(2));
    run(0.45f);
    ASSERT_EQ(shop->getChosenCard(), shop->getCard(2));
    tapNode(shop->getCard(2));
    P006* question = shop->getPopup();
    ASSERT_NE(question, nullptr);
    run(0.5f);
    tapNode(question->getSubNode("yes"));
    EXPECT_EQ(storedHearts(), 10);
    EXPECT_FALSE(progress()->getHavePop());
    run(0.7f);
    EXPECT_EQ(progress()->getBuildList()[3], 2);
    EXPECT_EQ(plot->getConstruction()->getAnimationName(0), "aniBuilding");
    run(P000::kButtonInDelay + P000::kButtonMoveSeconds + 0.1f);
    EXPECT_EQ(menu->getPosition(), menuRest);
    run(plot->getConstruction()->getAnimation("aniBuilding")->duration + 0.1f);
    ASSERT_TRUE(plot->isBuild());
    EXPECT_EQ(plot->getBuildName(), "zup");
    EXPECT_EQ(dialogOn<P005>(map), nullptr);

    // The building: its delete icon, then the delete dialog with 3 hearts back.
    plot->getBuild()->setUserTag(Build::kNoEvent);
    pause();
    tapBox(plot->getBuild());
    run(Build::kIconSeconds + 0.1f);
    ASSERT_EQ(plot->getDeleteIconState(), Build::kIconShown);
    tapNode(plot->getDeleteIcon());
    P007* remove = dialogOn<P007>(map);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->getParent()->getLocalZOrder(), mapdialog::kDeleteDialogZOrder);
    EXPECT_EQ(remove->getSubLabel("num")->getString(), "3");
    EXPECT_EQ(std::string(remove->getSubSprite("icon")->getSpriteFileName()), "game/p005_build/icon/icon_02.png");
    EXPECT_TRUE(progress()->getHavePop());
    run(0.5f);
    tapNode(remove->getSubNode("yes"));
    EXPECT_FALSE(progress()->getHavePop());
    EXPECT_EQ(storedHearts(), 13);
    EXPECT_EQ(progress()->getBuildList()[3], 0);
    EXPECT_FALSE(plot->isBuild());
    EXPECT_EQ(plot->getConstruction()->getAnimationName(0), "aniRuin");
    run(QMModalDialog::REMOVE_AFTER + 0.1f);
    EXPECT_EQ(dialogOn<P007>(map), nullptr);
}

} // namespace
