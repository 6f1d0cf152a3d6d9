// The town map's heart bar as the player sees it: the stored hearts on the
// bar, the reward hearts flying into it and counted on the virtual clock, the
// shows cut short, the minimap and music buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "MapPlayFixture.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Label.h"
#include "support/TestFiles.h"
#include "map/MapHeart.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"

namespace {

using eng::Vec2;

class MapHeartTest : public MapPlayFixture {
protected:
    void SetUp() override {
        MapPlayFixture::SetUp();
        storeInt(GameManager::kHeartCountKey, 10);
        map = enterSettled();
        ASSERT_NE(map, nullptr);
        heart = map->getMapHeart();
        ASSERT_NE(heart, nullptr);
    }
    std::string shown() const { return heart->getNumberLabel()->getString(); }
    static int stored() { return progress()->getHeartCount(); }
    // "+1" labels and sparkles at the heart icon now.
    int flyTexts() const {
        int n = 0;
        for (eng::Node* c : heart->getTipsLayer()->getChildren())
            n += c->getLocalZOrder() == MapHeart::kFlyTextZOrder && dynamic_cast<eng::Label*>(c) != nullptr;
        return n;
    }
    int sparkles() const {
        int n = 0;
        for (eng::Node* c : heart->getTipsLayer()->getChildren()) n += dynamic_cast<ParticleSystemQuadEx*>(c) != nullptr;
        return n;
    }
    // The shown number at each time (seconds from now), the clock run to each.
    std::vector<std::string> shownAt(std::initializer_list<float> times) {
        std::vector<std::string> out;
        float now = 0;
        for (float t : times) {
            run(t - now);
            now = t;
            out.push_back(shown());
        }
        return out;
    }

    P000* map = nullptr;
    MapHeart* heart = nullptr;
};

TEST_F(MapHeartTest, TheBarShowsTheStoredHeartsAndKeepsItsShowsHidden) {
    EXPECT_EQ(heart->getParent(), map->getMenuLayer());
    EXPECT_EQ(heart->getLocalZOrder(), P000::kHeartBarZOrder);
    EXPECT_EQ(shown(), "10");
    EXPECT_EQ(heart->getShownHeartCount(), 10);
    EXPECT_FALSE(heart->getSceneHeart()->isVisible());
    EXPECT_EQ(heart->getGameCompleteLayer()->getPosition(), Vec2(0, 0));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_TRUE(heart->getGameGroup(n)->isVisible());
        for (int i = 1; i <= n; ++i) EXPECT_FALSE(heart->getGameHeart(n, i)->isVisible()) << n << "/" << i;
    }
    EXPECT_EQ(heart->getGameHeart(2, 3), nullptr);
    EXPECT_FALSE(heart->getMusicButton()->isVisible());
    // A bar as it is made: the banner raised above its place, no run going.
    MapHeart* fresh = MapHeart::create(map);
    ASSERT_NE(fresh, nullptr);
    YKSprite* banner = fresh->getAchievementBanner();
    EXPECT_EQ(banner->getPositionY(), banner->getSavedPosition().y + AchievementBanner::kRaise);
    EXPECT_FALSE(fresh->isBannerShowing());
    EXPECT_FALSE(progress()->getThemeMode());
}

// Three hearts: stored at once, counted up one by one as each arrives.
TEST_F(MapHeartTest, AThreeHeartRewardIsStoredAtOnceAndCountedAsTheHeartsArrive) {
    heart->showGameComplete(3, Vec2(400, 300));
    EXPECT_EQ(stored(), 13);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(GameManager::kHeartCountKey, 0), 13);
    EXPECT_EQ(heart->getGameGroup(3)->getPosition(), Vec2(400, 300));
    EXPECT_EQ(shownAt({1.1f, 2.95f, 3.15f, 3.25f, 3.45f, 3.55f, 3.75f, 3.85f}),
              (std::vector<std::string>{"10", "10", "10", "11", "11", "12", "12", "13"}));
    EXPECT_EQ(heart->getHeartsOnTheWay(), 0);
}

TEST_F(MapHeartTest, EachHeartPopsUpFliesToTheIconAndSparklesThere) {
    YKSkeletonAnimation* first = heart->getGameHeart(3, 1);
    const Vec2 rest = first->getPosition();
    heart->showGameComplete(3, Vec2(400, 300));
    run(1.05f);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(heart->getGameHeart(2, 1)->isVisible());
    run(2.95f - 1.05f);
    EXPECT_EQ(flyTexts(), 0);
    run(0.1f);  // 3.05 s: the first heart at the icon
    EXPECT_EQ(flyTexts(), 1);
    EXPECT_GE(sparkles(), 1);
    const Vec2 icon = heart->getHeartIcon()->getPositionInNode(first->getParent());
    EXPECT_NEAR(first->getPositionX(), icon.x, 1);
    EXPECT_NEAR(first->getPositionY(), icon.y, 1);
    run(1.0f);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->getPosition(), rest);
    EXPECT_EQ(first->getOpacity(), 255);
}

// One and two hearts use the groups of one and two.
TEST_F(MapHeartTest, ARewardUsesTheGroupOfItsHeartCount) {
    for (int n : {1, 2}) {
        heart->showGameComplete(n, Vec2(200, 100 * n));
        run(1.05f);
        for (int g = 1; g <= 3; ++g)
            for (int i = 1; i <= g; ++i)
                EXPECT_EQ(heart->getGameHeart(g, i)->isVisible(), g == n) << n << ": " << g << "/" << i;
        run(3);
    }
    EXPECT_EQ(stored(), 13);
    EXPECT_EQ(shown(), "13");
    // Counts no group holds give nothing.
    heart->showGameComplete(0, Vec2(0, 0));
    heart->showGameComplete(4, Vec2(0, 0));
    EXPECT_EQ(stored(), 13);
}

TEST_F(MapHeartTest, ADeliveryOrBirdHeartArrivesAfterOnePointEightSeconds) {
    heart->showSceneComplete(7, Vec2(300, 200));
    EXPECT_EQ(stored(), 11);
    EXPECT_EQ(heart->getSceneCompleteLayer()->getPosition(), Vec2(300, 200));
    EXPECT_EQ(shownAt({1.75f, 1.85f, 1.95f, 2.05f}), (std::vector<std::string>{"10", "10", "10", "11"}));
    EXPECT_EQ(flyTexts(), 1);

    YKSkeletonAnimation* bird = heart->getBirdHeart();
    const Vec2 rest = bird->getSavedPosition();
    heart->showMarlixBird(Vec2(500, 250));
    EXPECT_EQ(stored(), 12);
    frame();
    EXPECT_EQ(bird->getPosition(), Vec2(500, 250));
    EXPECT_TRUE(bird->isVisible());
    EXPECT_EQ(shownAt({1.95f, 2.05f}), (std::vector<std::string>{"11", "12"}));
    EXPECT_FALSE(bird->isVisible());
    EXPECT_EQ(bird->getPosition(), rest);
}

// A delivery handed over: its heart starts 140 points above Zelly.
TEST_F(MapHeartTest, ADeliverysHeartStartsAboveZelly) {
    ModelSprite* z = zelly();
    const Vec2 above =
        heart->convertToNodeSpace(map->getSceneJson()->convertToWorldSpace(z->getPosition())) + Vec2(0, 140);
    map->showSceneCompleteHeart(1, z->getPosition());
    EXPECT_EQ(stored(), 11);
    EXPECT_EQ(heart->getSceneCompleteLayer()->getPosition(), above);
    run(2.1f);
    EXPECT_EQ(shown(), "11");
}

// The bird's heart starts 140 points above Zelly, from the map's call.
TEST_F(MapHeartTest, TheBirdsHeartStartsAboveZelly) {
    ModelSprite* z = zelly();
    const Vec2 world = map->getSceneJson()->convertToWorldSpace(z->getPosition());
    map->giveHeartFrom(world);
    EXPECT_EQ(stored(), 11);
    frame();
    EXPECT_EQ(heart->getBirdHeart()->getPosition(), heart->convertToNodeSpace(world) + Vec2(0, 140));
    run(2.1f);
    EXPECT_EQ(shown(), "11");
}

// The banner's run announces a waiting achievement and the map's board shows
// its gem; a touch on the banner ends every show of the bar.
TEST_F(MapHeartTest, TheBannerAnnouncesAnAchievementAndItsGemShowsOnTheBoard) {
    run(10);  // whatever the wake-up announced is over
    ASSERT_FALSE(heart->isBannerShowing());
    progress()->updateAchievementShow(3, 1);
    eng::Node* gem = map->getAchievementGem(3);
    ASSERT_NE(gem, nullptr);
    gem->setOpacity(0);
    map->showAchievement();
    EXPECT_TRUE(heart->isBannerShowing());
    run(2.2f);
    EXPECT_GT(gem->getOpacity(), 0);
    EXPECT_EQ(progress()->getAchievementShowList()[3], 0);

    heart->showGameComplete(1, Vec2(400, 300));
    YKSprite* banner = heart->getAchievementBanner();
    const eng::Rect r = banner->getContentRectInWorld();
    tap(1, Vec2(r.getMidX(), r.getMidY()));
    frame();
    EXPECT_FALSE(heart->isBannerShowing());
    EXPECT_EQ(shown(), "11");  // the bar's shows cut: the stored count
    EXPECT_FALSE(heart->getGameHeart(1, 1)->isVisible());
    run(0.5f);
}

// A bird heart landing during a game reward: the number never runs ahead of
// the store, and every heart still counts one up.
TEST_F(MapHeartTest, ABirdHeartDuringAGameRewardNeverShowsMoreThanStored) {
    heart->showGameComplete(3, Vec2(400, 300));
    run(1.0f);
    heart->showMarlixBird(Vec2(600, 200));
    EXPECT_EQ(stored(), 14);
    // The bird's heart arrives at 3.0 s from the start, the game's at 3.2, 3.5, 3.8 s.
    EXPECT_EQ(shownAt({1.95f, 2.05f, 2.15f, 2.25f, 2.45f, 2.55f, 2.75f, 2.85f, 4.0f}),
              (std::vector<std::string>{"10", "11", "11", "12", "12", "13", "13", "14", "14"}));
    EXPECT_EQ(heart->getHeartsOnTheWay(), 0);
}

TEST_F(MapHeartTest, StoppingTheShowsShowsTheStoredCountAtOnce) {
    heart->showGameComplete(2, Vec2(400, 300));
    heart->showSceneComplete(1, Vec2(100, 100));
    heart->showMarlixBird(Vec2(600, 200));
    run(1.9f);
    YKSkeletonAnimation* bird = heart->getBirdHeart();
    EXPECT_TRUE(heart->getGameHeart(2, 1)->isVisible());
    heart->stopShow();
    EXPECT_EQ(shown(), "14");
    for (int i = 1; i <= 2; ++i) {
        YKSkeletonAnimation* h = heart->getGameHeart(2, i);
        EXPECT_FALSE(h->isVisible());
        EXPECT_EQ(h->getPosition(), h->getSavedPosition());
        EXPECT_EQ(h->getNumberOfRunningActions(), 0u);
    }
    EXPECT_FALSE(heart->getSceneHeart()->isVisible());
    frame();
    EXPECT_EQ(bird->getPosition(), bird->getSavedPosition());  // back to its rest, not hidden
    run(3);
    EXPECT_EQ(shown(), "14");
    EXPECT_EQ(stored(), 14);

    // A later reward flies and counts as usual.
    heart->showGameComplete(1, Vec2(400, 300));
    run(3.3f);
    EXPECT_EQ(shown(), "15");
}

// The buttons going off screen cut the shows short (the map's buttonOutScreen).
TEST_F(MapHeartTest, TheButtonsGoingOffScreenStopTheShowsAndComeBackPaired) {
    const Vec2 rest = heart->getPosition();
    heart->showGameComplete(3, Vec2(400, 300));
    run(2);
    map->buttonOutScreen();
    EXPECT_EQ(shown(), "13");
    run(0.5f);
    EXPECT_NEAR(heart->getPositionX(), rest.x + P000::kButtonShift, 0.5f);
    map->buttonInScreen();
    run(0.5f);
    EXPECT_NEAR(heart->getPositionX(), rest.x, 0.5f);
}

TEST_F(MapHeartTest, TheMinimapButtonCallsItsCallbackOnceOneIsSet) {
    MapHeart* bar = MapHeart::create(nullptr);
    ASSERT_NE(bar, nullptr);
    eng::Director::getInstance()->getRunningScene()->addChild(bar, 100000);
    eng::Node* minimap = bar->getSubNode("minimap");
    ASSERT_NE(minimap, nullptr);
    const eng::Rect r = bar->getSubSprite("minimap")->getContentRectInWorld();
    const Vec2 centre(r.getMidX(), r.getMidY());
    tap(1, centre);  // nothing set: nothing happens
    frame();
    int clicks = 0;
    bar->setOnMinimapClick([&](eng::Node* sender, YKTouchEvent*) {
        EXPECT_EQ(sender, minimap);
        ++clicks;
    });
    advanceMs(300);
    tap(1, centre);
    frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(MapHeartTest, TheMusicButtonComesAndGoesWithItsAnimations) {
    YKSkeletonAnimation* button = heart->getMusicButton();
    heart->hideMusicButton();  // hidden: nothing
    EXPECT_EQ(button->getPlayingAnimationName(0), "");
    heart->showMusicButton();
    run(0.25f);
    EXPECT_FALSE(button->isVisible());
    run(0.1f);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->getPlayingAnimationName(0), "aniApp");
    run(button->getAnimation("aniApp")->duration + 0.1f);
    EXPECT_EQ(button->getPlayingAnimationName(0), "aniIdle");
    heart->hideMusicButton();
    EXPECT_EQ(button->getPlayingAnimationName(0), "aniOut");
    run(button->getAnimation("aniOut")->duration + 0.1f);
    EXPECT_FALSE(button->isVisible());
}

// A heart bar whose layout is missing makes no bar (logged); one whose layout
// lacks the nodes still stores every reward and shows it.
TEST_F(MapHeartTest, ABrokenLayoutGivesNoBarOrABarThatStillCounts) {
    testsupport::TempFolder folder("heart-layout");
    eng::FileUtils::getInstance()->setSearchPaths({folder.dir(), ZELLY_ASSETS_DIR});
    eng::FileUtils::getInstance()->purgeCachedEntries();
    std::filesystem::create_directories(folder / "game/json");
    {
        std::ofstream broken(folder / "game/json/p000_map_heart.json");
        broken << "{\"widgetTree\": ";  // cut short
    }
    eng::FileUtils::getInstance()->purgeCachedEntries();
    EXPECT_EQ(MapHeart::create(nullptr), nullptr);
    EXPECT_TRUE(log.contains("heart bar layout missing"));

    {
        std::ofstream bare(folder / "game/json/p000_map_heart.json");
        bare << R"({"widgetTree": {"classname": "Panel", "options": {"name": "root", "width": 10, "height": 10}}})";
    }
    eng::FileUtils::getInstance()->purgeCachedEntries();
    MapHeart* bare = MapHeart::create(nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getNumberLabel(), nullptr);
    bare->showGameComplete(2, Vec2(0, 0));
    bare->showSceneComplete(1, Vec2(0, 0));
    bare->showMarlixBird(Vec2(0, 0));
    EXPECT_EQ(stored(), 14);
    EXPECT_EQ(bare->getShownHeartCount(), 14);  // nothing flies: shown at once
    EXPECT_EQ(bare->getHeartsOnTheWay(), 0);
    bare->stopShow();
    bare->showMusicButton();
    bare->hideMusicButton();
    bare->showFlyText();
    run(1);
}

} // namespace
