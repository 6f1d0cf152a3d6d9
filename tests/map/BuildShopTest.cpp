// The build shop as the player meets it on the map scene: the nine cards
// with their prices in hearts, the opening slide, choosing a card by tapping
// or dragging the strip, buying with the stored hearts through the popup
// question, the hearts missing, the ways out and the popup-open flag. The
// test plays the construction site's part: it stores the bought building in
// the progress's building list, and takes it away again through the delete
// dialog with its recovery price. Writes build-shop.png (<build>/test-pictures).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MapDialogsFixture.h"
#include "config/BuildTemplate.h"
#include "config/MessageTemplate.h"
#include "core/P006.h"
#include "engine/render/Label.h"
#include "map/MapDialog.h"
#include "map/P005.h"
#include "map/P007.h"
#include "nodes/YKScrollLayer.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"

namespace {

using eng::Vec2;

struct Report {
    int place, building;
    bool operator==(const Report&) const = default;
};

class BuildShopTest : public MapDialogsFixture {
protected:
    void giveHearts(int n) {
        eng::UserDefault::getInstance()->setIntegerForKey(GameManager::kHeartCountKey, n);
        progress->setHeartCount(n);
    }
    static int storedHearts() { return eng::UserDefault::getInstance()->getIntegerForKey(GameManager::kHeartCountKey, -1); }

    // The shop for plot `place`, as a construction site opens it: its buy
    // callback stores a bought building in the progress.
    P005* open(int place = 3) {
        P005* shop = P005::create(map, place);
        EXPECT_NE(shop, nullptr);
        if (!shop) return nullptr;
        shop->setOnBuyClick([this](eng::Node*, int p, int id) {
            reports.push_back({p, id});
            if (p != -1 && id != -1) progress->updateBuild(p - 1, id);
        });
        shop->show();
        return shop;
    }
    // Opened and slid in: touches are taken.
    P005* openReady(int place = 3) {
        P005* shop = open(place);
        runFor(1.6);
        EXPECT_TRUE(shop && shop->isTouchEnabled());
        return shop;
    }
    bool onScene() const { return dialogOnScene(mapdialog::kDialogZOrder); }
    static bool isUnderMark(P005* shop, YKLayer* card) {
        return std::abs(card->getPositionX() - shop->markInStrip().x) < 0.5f;
    }
    static std::string backgroundOf(YKLayer* card) {
        auto* bg = card->getChildByName<YKSprite*>("bg");
        return bg ? bg->getSpriteFileName() : "";
    }
    static std::string messageOf(const char* key) {
        const MessageTemplate* row = MessageTemplate::getRow(key);
        return row ? row->Text : "";
    }
    // The open confirmation question, or null.
    static P006* question(P005* shop) {
        P006* popup = shop->getPopup();
        return popup && popup->getParent() && popup->getParent()->getParent() == shop ? popup : nullptr;
    }

    std::vector<Report> reports;
};

TEST_F(BuildShopTest, TheCardsShowTheBuildingsWithTheirPrices) {
    giveHearts(12);
    P005* shop = P005::create(map, 1);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->getHearts(), 12);
    for (int n = 1; n <= P005::kCards; ++n) {
        SCOPED_TRACE(n);
        YKLayer* card = shop->getCard(n);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getTag(), n);
        const BuildTemplate* row = BuildTemplate::getRow(std::to_string(n));
        ASSERT_NE(row, nullptr);
        auto* price = card->getChildByName<eng::Label*>("num");
        ASSERT_NE(price, nullptr);
        EXPECT_EQ(price->getString(), std::to_string(row->price));
        // A price above the hearts in red; one equal to them as any other.
        EXPECT_EQ(price->getBMFontFilePath() == P005::kRedDigits, row->price > 12);
        EXPECT_FALSE(card->getChildByName("lock")->isVisible());
        EXPECT_EQ(backgroundOf(card), "game/p005_build/card.png");
    }
    EXPECT_EQ(P005::priceOf(1), 6);
    EXPECT_EQ(P005::priceOf(9), 32);
    EXPECT_EQ(P005::priceOf(10), 0);
}

// The strip slides in from its far end past the first card and back; only
// then does it take touches, with the first card under the mark.
TEST_F(BuildShopTest, ItSlidesInAndTakesTouchesOnlyWhenSettled) {
    giveHearts(20);
    P005* shop = open();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(havePop());
    EXPECT_TRUE(played("Common:popup"));
    YKScrollLayer* strip = shop->getStrip();
    EXPECT_LT(strip->getPositionX(), strip->getSavedPosition().x - 1000);  // far to the left: the last cards show
    EXPECT_FALSE(strip->isEnabled());

    runFor(0.3);
    pressBack();  // too early: nothing
    tapNode(shop->getCard(1));
    EXPECT_TRUE(onScene());
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(shop->isTouchEnabled());

    runFor(1.3);
    EXPECT_TRUE(shop->isTouchEnabled());
    EXPECT_TRUE(strip->isEnabled());
    EXPECT_EQ(strip->getPosition(), strip->getSavedPosition());
    ASSERT_EQ(shop->getChosenCard(), shop->getCard(1));
    EXPECT_TRUE(isUnderMark(shop, shop->getCard(1)));
    EXPECT_EQ(backgroundOf(shop->getCard(1)), "game/p005_build/card_select.png");
    EXPECT_FLOAT_EQ(shop->getCard(1)->getScale(), 1.1f);
    EXPECT_EQ(backgroundOf(shop->getCard(2)), "game/p005_build/card.png");

    // The shop's own heart counter, slid in from the right.
    YKLayerJson1x* hearts = shop->getHeartCopy();
    ASSERT_NE(hearts, nullptr);
    EXPECT_EQ(hearts->getPosition(), hearts->getSavedPosition());
    EXPECT_EQ(hearts->getSubLabel("num")->getString(), "20");
    EXPECT_FALSE(hearts->getSubNode("minimap")->isVisible());
    EXPECT_FALSE(hearts->getSubNode("musicButton")->isVisible());
}

// A tap on a card away from the mark scrolls it there and makes it the chosen
// card 0.2 s after it arrives; a second tap asks to buy it.
TEST_F(BuildShopTest, ATapBringsACardUnderTheMarkAndASecondOneAsksToBuyIt) {
    giveHearts(20);
    P005* shop = openReady();
    ASSERT_NE(shop, nullptr);
    YKLayer* card = shop->getCard(3);
    tapNode(card);
    EXPECT_EQ(question(shop), nullptr);
    runFor(0.38);  // 480 points at 1200 per second
    EXPECT_FALSE(isUnderMark(shop, card));
    runFor(0.05);
    EXPECT_TRUE(isUnderMark(shop, card));
    runFor(0.25);  // 0.2 s after it arrived it is the chosen one at the latest
    EXPECT_EQ(shop->getChosenCard(), card);
    runFor(0.1);
    EXPECT_EQ(backgroundOf(shop->getCard(1)), "game/p005_build/card.png");
    EXPECT_FLOAT_EQ(shop->getCard(1)->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(card->getScale(), 1.1f);
    EXPECT_EQ(backgroundOf(card), "game/p005_build/card_select.png");

    tapNode(card);
    P006* popup = question(shop);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupType(), P006::kPopupTypeYesNo);
    EXPECT_TRUE(popup->getSubNode("p005")->isVisible());
    EXPECT_EQ(popup->getBuild()->getString(), messageOf("zelly:buy"));
    EXPECT_EQ(popup->getSubLabel("num")->getString(), "12");
    EXPECT_EQ(std::string(popup->getSubSprite("building")->getSpriteFileName()), "game/p005_build/icon/icon_03.png");
    EXPECT_TRUE(played("Zelly:buy"));
}

// Buying: the price leaves the stored hearts at once; once the strip has slid
// out the site hears the plot and the building, and stores it.
TEST_F(BuildShopTest, BuyingABuildingPaysWithHeartsAndStoresIt) {
    giveHearts(12);
    P005* shop = openReady(7);
    ASSERT_NE(shop, nullptr);
    tapNode(shop->getCard(3));  // 12 hearts: exactly the price
    runFor(0.7);
    tapNode(shop->getCard(3));
    P006* popup = question(shop);
    ASSERT_NE(popup, nullptr);
    runFor(0.5);
    tapNode(popup->getSubNode("yes"));
    EXPECT_EQ(storedHearts(), 0);
    EXPECT_EQ(progress->getHeartCount(), 0);
    EXPECT_FALSE(havePop());
    EXPECT_FALSE(shop->isTouchEnabled());
    EXPECT_TRUE(reports.empty());
    runFor(0.7);
    EXPECT_EQ(reports, (std::vector<Report>{{7, 3}}));
    EXPECT_EQ(progress->getBuildList(), (std::vector<int>{0, 0, 0, 0, 0, 0, 3, 0, 0}));
    EXPECT_EQ(Common::getListByKey(GameManager::kBuildKey), (std::vector<int>{0, 0, 0, 0, 0, 0, 3, 0, 0}));
    runFor(QMModalDialog::REMOVE_AFTER + 0.1);
    EXPECT_FALSE(onScene());
}

TEST_F(BuildShopTest, NoTakesNothingAndTheShopStaysOpen) {
    giveHearts(12);
    P005* shop = openReady();
    ASSERT_NE(shop, nullptr);
    tapNode(shop->getCard(1));
    P006* popup = question(shop);
    ASSERT_NE(popup, nullptr);
    runFor(0.5);
    tapNode(popup->getSubNode("no"));
    runFor(1.0);
    EXPECT_EQ(storedHearts(), 12);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(onScene());
    EXPECT_TRUE(havePop());
    EXPECT_TRUE(shop->isTouchEnabled());
}

// Hearts missing: only OK, the message of more hearts, and nothing bought.
TEST_F(BuildShopTest, WithTooFewHeartsItSaysSoAndBuysNothing) {
    giveHearts(11);
    P005* shop = openReady();
    ASSERT_NE(shop, nullptr);
    tapNode(shop->getCard(3));
    runFor(0.7);
    tapNode(shop->getCard(3));
    P006* popup = question(shop);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getPopupType(), P006::kPopupTypeOk);
    EXPECT_EQ(popup->getText()->getString(), messageOf("zelly:more"));
    EXPECT_TRUE(played("Zelly:more"));
    runFor(0.5);
    EXPECT_TRUE(popup->getSubNode("ok")->isVisible());
    EXPECT_FALSE(popup->getSubNode("yes")->isVisible());
    pressBack();  // BACK answers OK, the popup's own
    runFor(1.0);
    EXPECT_EQ(question(shop), nullptr);
    EXPECT_EQ(storedHearts(), 11);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(onScene());
    EXPECT_TRUE(shop->isTouchEnabled());
}

// A drag scrolls the strip; on release the chosen card comes back under the
// mark. A drag shorter than the square root of 10 is still a tap.
TEST_F(BuildShopTest, DraggingTheStripBringsTheChosenCardBackUnderTheMark) {
    giveHearts(40);
    P005* shop = openReady();
    ASSERT_NE(shop, nullptr);
    const Vec2 start = middleOf(shop->getCard(2));
    dragFromTo(start, start + Vec2(-530, 0), 20);
    runFor(0.6);
    YKLayer* chosen = shop->getChosenCard();
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(chosen, shop->getCard(1));
    EXPECT_TRUE(isUnderMark(shop, chosen)) << chosen->getTag();
    EXPECT_EQ(question(shop), nullptr);  // a drag asks nothing

    const int tag = chosen->getTag();
    dragFromTo(middleOf(chosen), middleOf(chosen) + Vec2(2, 2), 2);  // a tap
    EXPECT_NE(question(shop), nullptr);
    EXPECT_EQ(shop->getChosenCard()->getTag(), tag);
}

// Dragging the first card right of the mark is left to the strip's own end:
// the dialog does not snap it.
TEST_F(BuildShopTest, TheFirstCardDraggedRightIsLeftToTheStripsEnd) {
    giveHearts(40);
    P005* shop = openReady();
    ASSERT_NE(shop, nullptr);
    const Vec2 start = middleOf(shop->getCard(1));
    dragFromTo(start, start + Vec2(150, 0), 10);
    EXPECT_EQ(shop->getChosenCard(), shop->getCard(1));
    EXPECT_GT(shop->getCard(1)->getPositionX(), shop->markInStrip().x);
    EXPECT_NE(shop->getStrip()->getActionByTag(YKScrollLayer::SCROLL_ACTION_TAG), nullptr);  // its rubber band
    runFor(1.0);
    EXPECT_TRUE(isUnderMark(shop, shop->getCard(1)));
}

// A tap outside every card or BACK closes the shop without buying: the site
// hears -1 and -1 once the strip has slid out.
TEST_F(BuildShopTest, ClosingWithoutBuyingReportsMinusOne) {
    for (const char* way : {"outside", "BACK"}) {
        SCOPED_TRACE(way);
        reports.clear();
        giveHearts(30);
        P005* shop = openReady();
        ASSERT_NE(shop, nullptr);
        if (std::string(way) == "BACK")
            pressBack();
        else
            tapAt(Vec2(60, 480));  // on the strip, left of the first card
        EXPECT_FALSE(havePop());
        EXPECT_FALSE(shop->isTouchEnabled());
        EXPECT_TRUE(played("Common:close"));
        runFor(0.3);
        EXPECT_TRUE(reports.empty());
        runFor(0.4);
        EXPECT_EQ(reports, (std::vector<Report>{{-1, -1}}));
        EXPECT_EQ(storedHearts(), 30);
        runFor(QMModalDialog::REMOVE_AFTER + 0.1);
        EXPECT_FALSE(onScene());
        EXPECT_EQ(reports.size(), 1u);
    }
}

// The whole life of a building: bought with hearts, stored on its plot, then
// deleted through the delete dialog for its recovery price.
TEST_F(BuildShopTest, ABuildingBoughtAndDeletedAgainGivesBackItsRecoveryPrice) {
    giveHearts(20);
    P005* shop = openReady(2);
    ASSERT_NE(shop, nullptr);
    tapNode(shop->getCard(2));
    runFor(0.4);
    tapNode(shop->getCard(2));
    ASSERT_NE(question(shop), nullptr);
    runFor(0.5);
    tapNode(question(shop)->getSubNode("yes"));
    runFor(0.7 + QMModalDialog::REMOVE_AFTER + 0.1);
    ASSERT_EQ(reports, (std::vector<Report>{{2, 2}}));
    EXPECT_EQ(storedHearts(), 10);
    EXPECT_EQ(progress->getBuildList()[1], 2);

    const BuildTemplate* row = BuildTemplate::getRow("2");
    ASSERT_NE(row, nullptr);
    P007* remove = P007::create(2, 2, row->recoveryPrice);
    ASSERT_NE(remove, nullptr);
    remove->setDeleteCallBack([this, row](int place) {
        progress->updateBuild(place - 1, 0);
        progress->addHeart(row->recoveryPrice);
    });
    ASSERT_TRUE(remove->show(map, mapdialog::kDeleteDialogZOrder));
    EXPECT_EQ(remove->getSubLabel("num")->getString(), "3");
    runFor(0.5);
    tapNode(remove->getSubNode("yes"));
    EXPECT_EQ(storedHearts(), 13);
    EXPECT_EQ(progress->getBuildList(), (std::vector<int>(9, 0)));
    EXPECT_FALSE(havePop());
}

TEST_F(BuildShopTest, WithoutItsLayoutOrAnOwnerThereIsNoShop) {
    EXPECT_EQ(P005::create(nullptr, 1), nullptr);
    testsupport::TempFolder empty("no-assets");
    eng::FileUtils::getInstance()->setSearchPaths({empty.dir()});
    EXPECT_EQ(P005::create(map, 1), nullptr);
    EXPECT_FALSE(havePop());
}

TEST_F(BuildShopTest, APictureOfTheShopWithTheThirdCardChosen) {
    MAPTEST_REQUIRE_GL();
    giveHearts(14);
    P005* shop = openReady();
    ASSERT_NE(shop, nullptr);
    tapNode(shop->getCard(3));
    runFor(0.5);
    EXPECT_FALSE(savePicture("build-shop.png").empty());
}

} // namespace
