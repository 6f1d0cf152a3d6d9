// The achievement rules against the stored progress: each counter on both
// sides of its threshold, nothing taken back, both lists stored on every check.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/Common.h"
#include "core/GameManager.h"

namespace {

using List = std::vector<int>;

// Each test writes progress into the store, calls checkAchievementComplete and compares the lists
// that come out. gm is a plain pointer to the singleton, so a test that resets the manager has to
// fetch it again.
class AchievementRulesTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        gm = GameManager::getInstance();
        gm->initCommon();
    }
    static void setInt(const char* key, int value) { eng::UserDefault::getInstance()->setIntegerForKey(key, value); }
    static void setList(const char* key, const List& list) { Common::saveListByKey(key, list); }
    // The reached achievements, by number.
    List reached() {
        List out;
        const List list = gm->getAchievementList();
        // The index is the achievement's number, so the list must hold at least kAchievementCount
        // entries. Only the value 1 counts as reached.
        for (int n = 0; n < GameManager::kAchievementCount; ++n)
            if (list[static_cast<size_t>(n)] == 1) out.push_back(n);
        return out;
    }
    GameManager* gm = nullptr;
};

// Achievement 0 is reached at the first check; each other one by its counter.
TEST_F(AchievementRulesTest, EachRuleOnBothSidesOfItsThreshold) {
    struct Case {
        const char* what;
        std::function<void()> store;
        List reached;
    };
    // Entry i belongs to game i + 1. The 0 for game 2 keeps achievement 1 out of both cases built
    // on this list, so they test the two sums alone.
    const List police{2, 0, 3, 1, 1, 1, 1, 2, 1, 1, 1};  // games 1 to 11: 14
    // Joins the counts of games 1 to 11 and 12 to 19 into the full list of 19, so that each
    // group's sum can be set on its own.
    auto completions = [](const List& first11, const List& last8) {
        List all = first11;
        all.insert(all.end(), last8.begin(), last8.end());
        return all;
    };
    // Achievement 0 is in each expected list because the first check reaches it. Deliveries are
    // the sum of the first two scene counters: 3 + 2 = 5 reaches the threshold, 2 + 2 = 4 does
    // not, and the 9 trains in the last entry add nothing.
    const Case cases[] = {
        {"fresh installation", [] {}, {0}},
        {"every game once", [&] { setList(GameManager::kGameEventCompleteKey, List(19, 1)); }, {0, 1}},
        {"one game never", [&] {
             List all(19, 3);
             // Index 13 is game 14. A single 0 is enough to lose achievement 1, while both group
             // sums still pass 20: 11 * 3 = 33 and 7 * 3 = 21.
             all[13] = 0;
             setList(GameManager::kGameEventCompleteKey, all);
         }, {0, 8, 9}},
        {"14 and 6 of 20", [&] {
             setList(GameManager::kGameEventCompleteKey, completions(police, {6, 0, 0, 0, 0, 0, 0, 0}));
         }, {0}},
        {"20 and 20", [&] {
             List first = police;
             // Lifts the first sum from 14 to exactly 20; the second is 6 + 7 * 2 = 20.
             first[10] += 6;
             setList(GameManager::kGameEventCompleteKey, completions(first, {6, 2, 2, 2, 2, 2, 2, 2}));
         }, {0, 8, 9}},
        {"one building", [&] { setList(GameManager::kBuildKey, {0, 0, 4, 0, 0, 0, 0, 0, 0}); }, {0, 2}},
        {"two buildings", [&] { setList(GameManager::kBuildKey, {0, 0, 4, 0, 1, 0, 0, 0, 0}); }, {0}},
        {"every plot built", [&] { setList(GameManager::kBuildKey, {1, 2, 3, 4, 5, 6, 7, 8, 9}); }, {0, 3}},
        {"deliveries 3 + 2, ships 5", [&] { setList(GameManager::kSceneEventCompleteKey, {3, 2, 5, 0}); }, {0, 4, 5}},
        {"deliveries 4, ships 4, trains 9", [&] { setList(GameManager::kSceneEventCompleteKey, {2, 2, 4, 9}); }, {0}},
        {"no item worn", [&] {
             // Three of the four categories are worn and the item key stays absent, which must not
             // be enough. The next case adds only that key.
             setInt("zelly_select_hat", 2);
             setInt("zelly_select_head", 1);
             setInt("zelly_select_cloth", 4);
         }, {0}},
        {"every category worn", [&] {
             setInt("zelly_select_hat", 2);
             setInt("zelly_select_head", 1);
             setInt("zelly_select_cloth", 4);
             setInt("zelly_select_item", 1);
         }, {0, 6}},
        {"two all-done days", [&] { setInt(GameManager::kAllCompleteDayKey, 2); }, {0}},
        {"three all-done days", [&] { setInt(GameManager::kAllCompleteDayKey, 3); }, {0, 7}},
        {"theme music once", [&] { setInt(GameManager::kThemeMusicKey, 1); }, {0, 10}},
        {"two bird colours", [&] { setList(GameManager::kBirdColorKey, {1, 0, 0, 1}); }, {0}},
        {"three bird colours", [&] { setList(GameManager::kBirdColorKey, {1, 0, 1, 1}); }, {0, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one store, so leftovers of one would count in the next, above all the
        // achievement list, whose reached entries are not taken back.
        for (const char* key : {GameManager::kAchievementKey, GameManager::kAchievementShowKey,
                                GameManager::kGameEventCompleteKey, GameManager::kSceneEventCompleteKey,
                                GameManager::kBuildKey, GameManager::kBirdColorKey})
            eng::UserDefault::getInstance()->deleteValueForKey(key);
        for (const char* key : {"zelly_select_hat", "zelly_select_head", "zelly_select_cloth", "zelly_select_item",
                                GameManager::kAllCompleteDayKey, GameManager::kThemeMusicKey})
            eng::UserDefault::getInstance()->deleteValueForKey(key);
        // The reset has to come before getInstance for the case to start with a new manager. The
        // progress is stored after initCommon, so the check must notice values written since then.
        GameManager::resetForProcess();
        gm = GameManager::getInstance();
        gm->initCommon();
        c.store();
        gm->checkAchievementComplete();
        EXPECT_EQ(reached(), c.reached);
        // Nothing has been marked as shown yet, so each reached achievement is also still waiting
        // to be shown.
        EXPECT_EQ(gm->getAchievementShowList(), gm->getAchievementList());
    }
}

TEST_F(AchievementRulesTest, AFreshInstallationReachesTheFirstOnly) {
    gm->checkAchievementComplete();
    EXPECT_EQ(stored(GameManager::kAchievementKey), "1,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(stored(GameManager::kAchievementShowKey), "1,0,0,0,0,0,0,0,0,0,0,0");
}

// Reached stays reached when the rule stops holding; a shown one is not
// shown again; the single-building achievement waits for exactly one.
TEST_F(AchievementRulesTest, AReachedAchievementIsNeverTakenBack) {
    setList(GameManager::kBuildKey, {0, 3, 0, 0, 5, 0, 0, 0, 0});
    gm->checkAchievementComplete();
    EXPECT_EQ(reached(), (List{0}));
    setList(GameManager::kBuildKey, {0, 3, 0, 0, 0, 0, 0, 0, 0});
    gm->checkAchievementComplete();
    EXPECT_EQ(reached(), (List{0, 2}));
    // Writing 0 marks the achievement as shown; the later check must leave that 0 alone although
    // the achievement is still reached.
    gm->updateAchievementShow(0, 0);
    gm->updateAchievementShow(2, 0);
    // With no building left the rule of achievement 2 fails, and the theme music count of 4 gives
    // the same check something new to reach.
    setList(GameManager::kBuildKey, List(9, 0));
    setInt(GameManager::kThemeMusicKey, 4);
    gm->checkAchievementComplete();
    EXPECT_EQ(reached(), (List{0, 2, 10}));
    EXPECT_EQ(stored(GameManager::kAchievementShowKey), "0,0,0,0,0,0,0,0,0,0,1,0");
}

// Both lists are written on every check, whatever it finds: a short list is
// stored at its full length even when nothing new is reached; with all
// twelve reached both stay as they are.
TEST_F(AchievementRulesTest, BothListsAreStoredOnEveryCheck) {
    gm->checkAchievementComplete();
    // One entry stands for a list cut short: the missing eleven must come back as 0. Achievement 0
    // is reached but already shown, so its 0 in the show list must survive.
    storeText(GameManager::kAchievementKey, "1");
    storeText(GameManager::kAchievementShowKey, "0");
    gm->checkAchievementComplete();
    EXPECT_EQ(stored(GameManager::kAchievementKey), "1,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(stored(GameManager::kAchievementShowKey), "0,0,0,0,0,0,0,0,0,0,0,0");

    setList(GameManager::kAchievementKey, List(12, 1));
    // Achievement 1 is still waiting to be shown, so a check that cleared or refilled the show
    // list would be noticed.
    setList(GameManager::kAchievementShowKey, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    gm->checkAchievementComplete();
    EXPECT_EQ(stored(GameManager::kAchievementKey), "1,1,1,1,1,1,1,1,1,1,1,1");
    EXPECT_EQ(stored(GameManager::kAchievementShowKey), "0,1,0,0,0,0,0,0,0,0,0,0");
}

TEST_F(AchievementRulesTest, ThePredicatesCountTheirRanges) {
    // Games 1 to 11 add up to 11 and games 12 to 19 to 5 + 4 = 9, so each sum is asked for at its
    // value and one above.
    setList(GameManager::kGameEventCompleteKey, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 0, 0, 0, 0, 0, 0, 4});
    EXPECT_TRUE(gm->isPoliceGameComplete(11));
    EXPECT_FALSE(gm->isPoliceGameComplete(12));
    EXPECT_TRUE(gm->isRoadGameComplete(9));
    EXPECT_FALSE(gm->isRoadGameComplete(10));
    EXPECT_FALSE(gm->isAllGameComplete());
    // Deliveries are 1 + 3 = 4 and ships 2; the 7 in the last entry must not leak into either.
    setList(GameManager::kSceneEventCompleteKey, {1, 3, 2, 7});
    EXPECT_TRUE(gm->isSendGameComplete(4));
    EXPECT_FALSE(gm->isSendGameComplete(5));
    EXPECT_TRUE(gm->isShipGameComplete(2));
    EXPECT_FALSE(gm->isShipGameComplete(3));
}

} // namespace
