// The nine building plots on the real map: made from the stored building
// list, a purchase building up on its plot (stored at once, the building
// standing amid its burst when the animation ends), taps on a built building
// with its delete icon, and a removal giving the recovery price back.
#include <gtest/gtest.h>

#include "SitesFixture.h"
#include "core/GameManager.h"
#include "map/P005.h"
#include "platform/QMModalDialog.h"
#include "engine/skeleton/Animation.h"
#include "nodes/YKSprite.h"

namespace {

class BuildingPlotsTest : public SitesFixture {
protected:
    P000* enterWith(const char* storedList) {
        eng::UserDefault::getInstance()->setStringForKey(GameManager::kBuildKey, storedList);
        P000* map = enterMap();
        run(2.5f);  // the wake-up walk and its touch mask
        clearSceneEvents();
        holdPatrols();
        putZellyAside();
        // No fire or thief of the day's draw on the buildings.
        if (map)
            for (Build* plot : map->getBuildList())
                if (plot->isBuild()) {
                    plot->getBuild()->setUserTag(Build::kNoEvent);
                    plot->getBuild()->playAnimation("aniIdle", true);
                }
        return map;
    }
    static float length(YKSkeletonAnimation* skeleton, const char* animation) {
        return skeleton->getAnimation(animation)->duration;
    }
    static int stored(int place) { return progress()->getBuildList()[place - 1]; }
    // Removes the build shop a site tap opened; whether there was one.
    static bool takeShopAway(P000* map) {
        for (eng::Node* child : map->getChildren())
            if (auto* dialog = dynamic_cast<QMModalDialog*>(child))
                if (dynamic_cast<P005*>(dialog->getContentNode())) {
                    dialog->removeFromParent();
                    progress()->setHavePop(false);
                    return true;
                }
        return false;
    }
};

TEST_F(BuildingPlotsTest, ThePlotsShowTheStoredBuildings) {
    P000* map = enterWith("1,0,0,0,0,0,0,0,9");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getBuildList().size(), 9u);
    const struct {
        int place;
        bool built;
        const char* name;
        int price, recovery;
    } rows[] = {{1, true, "house", 6, 2}, {2, false, "", 0, 0}, {9, true, "tv_station", 32, 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.place);
        Build* plot = map->getBuild(row.place);
        ASSERT_NE(plot, nullptr);
        char name[32];
        std::snprintf(name, sizeof name, "buildFeild_%02d", row.place);
        EXPECT_EQ(map->getSceneJson()->getSubNode(name), plot);
        EXPECT_EQ(plot->isBuild(), row.built);
        EXPECT_EQ(plot->getBuildName(), row.name);
        EXPECT_EQ(plot->getBuyPrice(), row.price);
        EXPECT_EQ(plot->getRecoveryPrice(), row.recovery);
        EXPECT_EQ(plot->getConstruction()->isVisible(), !row.built);
        EXPECT_EQ(plot->getLocalZOrder(), map->mapDepthOf(plot->getPositionY()));
        EXPECT_FALSE(plot->getDeleteIcon()->isVisible());
    }
}

TEST_F(BuildingPlotsTest, APurchaseIsStoredAtOnceAndStandsWhenItsAnimationEnds) {
    P000* map = enterWith("0,0,0,0,0,0,0,0,0");
    ASSERT_NE(map, nullptr);
    Build* plot = map->getBuild(3);
    // A tap on the site: the shop's way out brings the buttons back.
    forgetSounds();
    tapBox(plot->getConstruction());
    EXPECT_TRUE(played("P000:sfx_06"));
    // The shop's answer: building 2 bought for plot 3.
    plot->onConstructionCallBack(nullptr, 3, 2);
    EXPECT_EQ(stored(3), 2);
    EXPECT_EQ(plot->getConstruction()->getAnimationName(0), "aniBuilding");
    EXPECT_FALSE(plot->getConstruction()->isEnabled());
    EXPECT_FALSE(plot->isBuild());
    run(length(plot->getConstruction(), "aniBuilding") + 0.1f);
    EXPECT_TRUE(plot->isBuild());
    EXPECT_EQ(plot->getBuildName(), "zup");
    EXPECT_FALSE(plot->getConstruction()->isVisible());
    EXPECT_TRUE(played("Zelly:upgrade"));
    EXPECT_FALSE(played("Zelly:all"));
    // Left and entered again: it stands there.
    map = enterAgain();
    EXPECT_TRUE(map->getBuild(3)->isBuild());
}

TEST_F(BuildingPlotsTest, TheNinthBuildingIsCheeredForAll) {
    P000* map = enterWith("1,2,3,4,5,6,7,8,0");
    ASSERT_NE(map, nullptr);
    forgetSounds();
    Build* plot = map->getBuild(9);
    plot->onConstructionCallBack(nullptr, 9, 9);
    run(length(plot->getConstruction(), "aniBuilding") + 0.1f);
    EXPECT_TRUE(played("Zelly:all"));
    EXPECT_EQ(progress()->getBuildCount(), 9);
}

TEST_F(BuildingPlotsTest, ATapOnABuildingPopsTheDeleteIconForThreeSeconds) {
    P000* map = enterWith("1,0,0,0,3,0,0,0,0");
    ASSERT_NE(map, nullptr);
    for (int place : {1, 5}) {
        SCOPED_TRACE(place);
        Build* plot = map->getBuild(place);
        YKSprite* icon = plot->getDeleteIcon();
        const eng::Vec2 rest = icon->getPosition();
        pause();
        tapBox(plot->getBuild());
        EXPECT_EQ(plot->getBuild()->getAnimationName(0), "aniTap");
        EXPECT_EQ(plot->getDeleteIconState(), Build::kIconOpening);
        // A tap while it pops up leaves it alone.
        pause();
        tapBox(plot->getBuild());
        EXPECT_EQ(plot->getDeleteIconState(), Build::kIconOpening);
        run(1);
        EXPECT_EQ(plot->getDeleteIconState(), Build::kIconShown);
        EXPECT_EQ(icon->getPosition(), rest + eng::Vec2(place == 5 ? -130 : 130, 150));
        run(3);
        EXPECT_EQ(plot->getDeleteIconState(), Build::kIconClosing);
        run(1.1f);
        EXPECT_EQ(plot->getDeleteIconState(), Build::kIconHidden);
        EXPECT_FALSE(icon->isVisible());
        EXPECT_EQ(icon->getPosition(), rest);
    }
    // A tap while it is shown closes it.
    Build* plot = map->getBuild(1);
    pause();
    tapBox(plot->getBuild());
    run(1.1f);
    tapBox(plot->getBuild());
    EXPECT_EQ(plot->getDeleteIconState(), Build::kIconClosing);
}

TEST_F(BuildingPlotsTest, ABuildingWithAnEventNeverShowsTheDeleteIcon) {
    P000* map = enterWith("1,0,0,0,0,0,0,0,0");
    ASSERT_NE(map, nullptr);
    Build* plot = map->getBuild(1);
    plot->getBuild()->setUserTag(Build::kFireEvent);
    plot->getBuild()->playAnimation("aniFire", true);
    tapBox(plot->getBuild());
    EXPECT_EQ(plot->getBuild()->getAnimationName(0), "aniFire_tap");
    EXPECT_EQ(plot->getDeleteIconState(), Build::kIconHidden);
    run(length(plot->getBuild(), "aniFire_tap") + 0.1f);
    EXPECT_EQ(plot->getBuild()->getAnimationName(0), "aniFire");
}

TEST_F(BuildingPlotsTest, ARemovalGivesTheRecoveryPriceBackAndTheSiteCrumbles) {
    P000* map = enterWith("0,0,0,0,0,0,8,0,0");
    ASSERT_NE(map, nullptr);
    progress()->setHeartCount(-1);
    storeInt(GameManager::kHeartCountKey, 10);
    Build* plot = map->getBuild(7);
    plot->removeBuildCallBack(7);
    EXPECT_EQ(stored(7), 0);
    EXPECT_FALSE(plot->isBuild());
    EXPECT_EQ(plot->getBuild(), nullptr);
    EXPECT_EQ(progress()->getHeartCount(), 10 + 7);  // the recovery price, not the price (30)
    EXPECT_EQ(plot->getConstruction()->getAnimationName(0), "aniRuin");
    // A second answer of the dialog gives nothing more.
    plot->removeBuildCallBack(7);
    EXPECT_EQ(progress()->getHeartCount(), 17);
    run(length(plot->getConstruction(), "aniRuin") + 0.1f);
    EXPECT_EQ(plot->getConstruction()->getAnimationName(0), "aniIdle");
    EXPECT_TRUE(plot->getConstruction()->isEnabled());
}

TEST_F(BuildingPlotsTest, SiteTapsShareOneDebounceAndAreRefusedWhileTheMapIsBusy) {
    P000* map = enterWith("0,0,0,0,0,0,0,0,0");
    ASSERT_NE(map, nullptr);
    forgetSounds();
    tapBox(map->getBuild(2)->getConstruction());
    EXPECT_TRUE(played("P000:sfx_06"));
    // The tap opened the build shop over the map: take it away at once, so
    // that the next taps reach the plots.
    ASSERT_TRUE(takeShopAway(map));
    forgetSounds();
    tapBox(map->getBuild(4)->getConstruction());  // within 150 ms of the last
    EXPECT_FALSE(played("P000:sfx_06"));
    for (int busy = 0; busy < 3; ++busy) {
        pause();
        progress()->setThemeMode(busy == 0);
        progress()->setIsSleep(busy == 1 ? 2 : 0);
        progress()->setIsCall(busy == 2 ? 1 : 0);
        tapBox(map->getBuild(4)->getConstruction());
        EXPECT_FALSE(played("P000:sfx_06")) << busy;
    }
    progress()->setIsCall(0);
}

} // namespace
