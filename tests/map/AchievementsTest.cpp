// Achievements on the town map: the banner of the heart bar's layout
// announcing the waiting achievements one after the other with
// "last_achievement_id", its stop, the board on the real map with its gems
// and the touches it refuses; and the theme-music show ending with the event
// townspeople ready to call again.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "MapFixture.h"
#include "core/Common.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "layout/YKLayerJson1x.h"
#include "map/AchievementBanner.h"
#include "map/MapHeart.h"
#include "nodes/YKLayer.h"
#include "nodes/YKSprite.h"
#include "world/ModelSprite.h"

namespace {

// Holds the helpers for tests that drive a banner directly on the heart bar's layout, without
// entering the map. A test calls bannerOnHeartLayout, flags slots with waitingSlots, starts show()
// and then moves the clock with run(), reading the progress back through lastShown and the
// recorded gems.
class AchievementsTest : public MapFixture {
protected:
    // Slot 0 is a real achievement, so -1 stands for none being announced; a missing key reads as
    // -1 too.
    static int lastShown() {
        return eng::UserDefault::getInstance()->getIntegerForKey(AchievementBanner::kLastAchievementKey, -1);
    }
    // The heart bar's layout in the scene with its banner raised as the bar
    // leaves it, and a banner run on it recording the gems it asks for.
    YKSprite* bannerOnHeartLayout(AchievementBanner& run, std::vector<std::pair<float, int>>& gems) {
        // A failed expectation returns null here, because gtest's ASSERT macros cannot be used in
        // a function that returns a value. Callers must check the result before using it.
        YKLayerJson1x* layout = YKLayerJson1x::create("game/json/p000_map_heart.json");
        EXPECT_NE(layout, nullptr);
        if (!layout) return nullptr;
        scene->addChild(layout);
        YKSprite* banner = layout->getSubSprite("achieveTip");
        EXPECT_NE(banner, nullptr);
        if (!banner) return nullptr;
        // The position is saved before the raise, so the saved one is the place the banner drops
        // to. Saved afterwards, it would be the raised place and the drop would have no distance.
        banner->saveCurrentPosition();
        banner->setPositionY(banner->getPositionY() + AchievementBanner::kRaise);
        const double start = eng::Clock::now();
        // The callback keeps a reference to gems, so the vector must live as long as the run can
        // still ask for a gem. Times count from this attach, not from show(), so a test that
        // checks them must run no frames in between.
        run.attach(banner, [&gems, start](int slot) {
            gems.emplace_back(static_cast<float>(eng::Clock::now() - start), slot);
        });
        return banner;
    }
    // The order of the argument does not matter to the banner, which goes by slot number.
    // initCommon has to come first: on its own it leaves nothing waiting.
    static void waitingSlots(const std::vector<int>& slots) {
        progress()->initCommon();
        for (int s : slots) progress()->updateAchievementShow(s, 1);
    }
};

TEST_F(AchievementsTest, TwoWaitingAchievementsAreAnnouncedFourSecondsApartInSlotOrder) {
    AchievementBanner banners;
    std::vector<std::pair<float, int>> gems;
    YKSprite* banner = bannerOnHeartLayout(banners, gems);
    ASSERT_NE(banner, nullptr);
    const eng::Vec2 rest = banner->getSavedPosition();
    // Slot 4 is flagged before slot 2, so seeing 2 announced first proves that the slot number
    // decides.
    waitingSlots({4, 2});

    banners.show();
    banners.show();  // a second call starts no second run
    EXPECT_TRUE(banners.isShowing());
    // At 1.1 s the first banner has dropped to its rest place, while its gem is not due before 2.0
    // s.
    run(0.5f + 0.6f);
    EXPECT_EQ(lastShown(), 2);
    EXPECT_EQ(banner->getPosition(), rest);
    EXPECT_EQ(banner->getChildByName<eng::Label*>("name")->getString(), "First Building");
    // The flag is cleared while the banner is still up, not at the end of the run, so the slot is
    // not picked a second time.
    EXPECT_EQ(progress()->getAchievementShowList()[2], 0);
    // A slot flagged while the run goes is picked up after the current ones.
    progress()->updateAchievementShow(6, 1);
    // Now at 5.1 s: the second announcement began at about 4.5 s, four seconds after the first.
    run(4.0f);
    EXPECT_EQ(lastShown(), 4);
    // Now at 13.1 s: slot 6 had its turn from about 8.5 to 12.5 s, and with no flag left the run
    // ended by itself.
    run(8.0f);
    EXPECT_FALSE(banners.isShowing());
    EXPECT_EQ(lastShown(), -1);
    EXPECT_EQ(banner->getPosition(), rest + eng::Vec2(0, AchievementBanner::kRaise));

    // One gem for each slot; a second run started by the repeated show() would have added more.
    ASSERT_EQ(gems.size(), 3u);
    // Each step of the banner's sequence may take up to a frame.
    const float tick = 4 * kFrame;
    EXPECT_EQ(gems[0].second, 2);
    // The gem comes 1.5 s into an announcement, after the opening 0.5 s: 2.0 s for slot 2, and 6.0
    // s for slot 4.
    EXPECT_NEAR(gems[0].first, 0.5f + 1.5f, tick);
    EXPECT_EQ(gems[1].second, 4);
    EXPECT_NEAR(gems[1].first, 0.5f + 5.5f, tick);
    EXPECT_EQ(gems[2].second, 6);
}

TEST_F(AchievementsTest, StoppingHidesTheBannerAndItsGemStillShows) {
    AchievementBanner banners;
    std::vector<std::pair<float, int>> gems;
    YKSprite* banner = bannerOnHeartLayout(banners, gems);
    ASSERT_NE(banner, nullptr);
    waitingSlots({1, 3});
    banners.show();
    // At 1.0 s slot 1 is up but its gem is still to come, so the stop falls between the two.
    run(1.0f);
    ASSERT_EQ(lastShown(), 1);
    banners.stop();
    frame();
    EXPECT_EQ(banner->getOpacity(), 0);
    // This passes both the gem's time at 2.0 s and the 4.5 s at which slot 3 would have followed
    // without the stop.
    run(4.0f);
    ASSERT_EQ(gems.size(), 1u);
    EXPECT_EQ(gems[0].second, 1);
    EXPECT_EQ(lastShown(), -1);
    // The next one waits for the next run.
    EXPECT_EQ(progress()->getAchievementShowList()[3], 1);
    banners.show();
    run(1.0f);
    EXPECT_EQ(lastShown(), 3);
    // The stop left the opacity at 0, so a new run has to restore it or the banner would drop in
    // unseen.
    EXPECT_EQ(banner->getOpacity(), 255);
}

TEST_F(AchievementsTest, NothingWaitingEndsTheRunWithTheBannerRaised) {
    AchievementBanner banners;
    std::vector<std::pair<float, int>> gems;
    YKSprite* banner = bannerOnHeartLayout(banners, gems);
    ASSERT_NE(banner, nullptr);
    progress()->initCommon();
    const eng::Vec2 raised = banner->getPosition();
    banners.show();
    run(1.0f);
    EXPECT_FALSE(banners.isShowing());
    EXPECT_EQ(banner->getPosition(), raised);
    EXPECT_TRUE(gems.empty());
    EXPECT_EQ(AchievementBanner::firstWaitingSlot({0, 0}), -1);
    // Any value other than 0 counts as waiting, not just 1; the result is the index, here 2.
    EXPECT_EQ(AchievementBanner::firstWaitingSlot({0, 0, 3}), 2);
}

// A banner dropping in on the walk loads no picture on the map's frame: the
// map's entry has loaded them all.
TEST_F(AchievementsTest, TheBannersPicturesAreLoadedAtTheMapsEntry) {
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    MapHeart* heart = map->getMapHeart();
    ASSERT_NE(heart, nullptr);
    // Picture numbers start at 1 while slots start at 0, so the last slot, used below, is the
    // count less one.
    for (int slot = 1; slot <= GameManager::kAchievementCount; ++slot) {
        char path[96];
        std::snprintf(path, sizeof path, AchievementBanner::kPictureFormat, slot);
        EXPECT_NE(textures->getTextureForKey(path), nullptr) << path;
    }
    const size_t loaded = textures->getTextureCount();
    progress()->updateAchievementShow(GameManager::kAchievementCount - 1, 1);
    heart->showAchievement();
    run(1.0f);
    // Without this check the texture count would also stay equal if no banner had appeared at all.
    ASSERT_GE(lastShown(), 0);
    EXPECT_EQ(textures->getTextureCount(), loaded);
}

TEST_F(AchievementsTest, ArabicNamesGoIntoOneSystemFontCopy) {
    useLanguage(AchievementBanner::kArabic);
    AchievementBanner banners;
    std::vector<std::pair<float, int>> gems;
    YKSprite* banner = bannerOnHeartLayout(banners, gems);
    ASSERT_NE(banner, nullptr);
    waitingSlots({0, 1});
    banners.show();
    run(1.0f);
    auto* copy = dynamic_cast<eng::Label*>(banner->getChildByTag(AchievementBanner::kSystemNameTag));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->getHorizontalAlignment(), eng::TextHAlignment::CENTER);
    // No bitmap-font name is left showing beside it.
    for (eng::Node* child : banner->getChildren()) {
        // Only labels are checked, since the banner's other children may stay visible.
        if (child != copy && dynamic_cast<eng::Label*>(child)) {
            EXPECT_FALSE(child->isVisible());
        }
    }
    const std::string first = copy->getString();
    // At 5.0 s the second name is up. The tag must still be found once, with the text changed in
    // the same label.
    run(4.0f);
    int copies = 0;
    for (eng::Node* child : banner->getChildren())
        if (child->getTag() == AchievementBanner::kSystemNameTag) ++copies;
    EXPECT_EQ(copies, 1);
    EXPECT_NE(copy->getString(), first);
}

TEST_F(AchievementsTest, TheBoardShowsTheReachedGemsAndFadesInANewOne) {
    progress()->initCommon();
    // Reached before the map is entered, so these gems must be at full opacity from the start,
    // without a fade.
    progress()->updateAchievement(0);
    progress()->updateAchievement(3);
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    YKLayer* board = map->getAchievementBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getLocalZOrder(), map->mapDepthOf(board->getPositionY()));
    for (int slot = 0; slot < GameManager::kAchievementCount; ++slot)
        EXPECT_EQ(map->getAchievementGem(slot)->getOpacity(), slot == 0 || slot == 3 ? 255 : 0) << slot;
    // A slot without a gem gives null, so callers must check before using the result.
    EXPECT_EQ(map->getAchievementGem(12), nullptr);
    // Despite its name this returns nothing used here: it starts the fade of gem 5, which was at
    // opacity 0 until now.
    map->getAchievement(5);
    run(P000::kGemFadeSeconds + 0.05f);
    EXPECT_EQ(map->getAchievementGem(5)->getOpacity(), 255);
}

TEST_F(AchievementsTest, TheBoardRefusesTouchesWhileTheTownIsBusyOrTooSoon) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    struct Case {
        const char* name;
        bool bubble, theme;
        int sleep, call;
        bool taken;
    };
    const Case cases[] = {
        {"free", false, false, 0, 0, true},       {"bubble touched", true, false, 0, 0, false},
        {"theme music", false, true, 0, 0, false}, {"asleep", false, false, 2, 0, false},
        {"on the phone", false, false, 0, 2, false},
    };
    for (const Case& c : cases) {
        // Longer than the 150 ms between touches; otherwise a case could be refused for coming too
        // soon and hide its real reason.
        run(0.2f);
        progress()->setBubbleTouched(c.bubble);
        progress()->setThemeMode(c.theme);
        progress()->setIsSleep(c.sleep);
        progress()->setIsCall(c.call);
        EXPECT_EQ(map->onAchievementTouchAble(nullptr, nullptr), c.taken) << c.name;
    }
    progress()->setBubbleTouched(false);
    progress()->setThemeMode(false);
    progress()->setIsSleep(0);
    progress()->setIsCall(0);
    run(0.2f);
    EXPECT_TRUE(map->onAchievementTouchAble(nullptr, nullptr));
    // No frame has run since the touch just taken, so only the interval can refuse this one.
    EXPECT_FALSE(map->onAchievementTouchAble(nullptr, nullptr)) << "within 150 ms";
    EXPECT_FALSE(map->onAchievementWillMoveTo(nullptr, nullptr));
}

TEST_F(AchievementsTest, AfterTheThemeShowTheEventTownspeopleCallAgain) {
    P000* map = enterMap();
    ASSERT_NE(map, nullptr);
    std::vector<ModelSprite*> townspeople;
    // Events whose model is no ModelSprite give null and are left out.
    for (GameEvent* event : progress()->getGameEventList())
        if (ModelSprite* m = P000::asModel(event->getModel())) townspeople.push_back(m);
    // An empty list would make the loops below pass without checking anything, and the access to
    // the first element invalid.
    ASSERT_FALSE(townspeople.empty());
    townspeople[0]->setNearZelly(true);  // the one calling when the show starts

    map->themeModeTime();
    EXPECT_TRUE(progress()->getThemeMode());
    for (ModelSprite* m : townspeople) EXPECT_EQ(m->getCurrentAnimation(), "aniDance");
    for (MapCharacter* c : progress()->getPatrolNpcList()) {
        if (ModelSprite* m = P000::asModel(c)) {
            EXPECT_EQ(m->getCurrentAnimation(), "aniDance");
        }
    }

    map->themeModeOver();
    EXPECT_FALSE(progress()->getThemeMode());
    // The flag set on the first one must be cleared as well, or that one would still count as
    // calling.
    for (ModelSprite* m : townspeople) EXPECT_FALSE(m->getNearZelly());
    for (GameEvent* event : progress()->getGameEventList()) {
        ModelSprite* m = P000::asModel(event->getModel());
        const GameNumber n = event->getGameNumber();
        // Both ends of the range are included: an event numbered kGameNumberP063 goes back to
        // aniPain, the next number up to aniIdle.
        EXPECT_EQ(m->getCurrentAnimation(), n >= kGameNumberP051 && n <= kGameNumberP063 ? "aniPain" : "aniIdle");
    }
}

} // namespace
