/*
 * Checks the progress that GameManager keeps as comma-separated lists, counters and flags in the
 * key-value store, plus the state it holds only in memory. Most tests put text into the store or
 * call setters first, then run initCommon or an update, and compare the stored text exactly, so a
 * change in separators, defaults or list lengths shows up. Order matters throughout: initCommon
 * does its work once until resetForProcess, and list updates take effect only once the lists
 * exist. The last tests cover event records, the references given back on destroy, and an unusable
 * language setting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "core/WorldStandIns.h"
#include "engine/base/Log.h"

namespace {

using GameManagerTest = CoreFixture;
using List = std::vector<int>;

// Nineteen entries that are not all zero, so padding a short list must take the default of the
// same position. The getter test spells the same values out again as numbers; change both
// together.
const char* const kFreshCd = "0,1,2,0,0,0,1,2,3,4,4,0,0,0,0,0,0,0,0";

struct StoredList {
    const char* key;
    const char* fresh;
};
// The number of entries in each text fixes the length of that list: 19, 12, 12, 19, 4, 9 and 4.
const StoredList kLists[] = {
    {GameManager::kCurrentCdKey, kFreshCd},
    {GameManager::kAchievementKey, "0,0,0,0,0,0,0,0,0,0,0,0"},
    {GameManager::kAchievementShowKey, "0,0,0,0,0,0,0,0,0,0,0,0"},
    {GameManager::kGameEventCompleteKey, "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
    {GameManager::kSceneEventCompleteKey, "0,0,0,0"},
    {GameManager::kBuildKey, "0,0,0,0,0,0,0,0,0"},
    {GameManager::kBirdColorKey, "0,0,0,0"},
};

TEST_F(GameManagerTest, ANewInstanceHasItsStartValues) {
    GameManager* gm = GameManager::getInstance();
    EXPECT_EQ(gm->getCurrentModelNo(), -1);
    EXPECT_EQ(gm->getHeartCount(), -1);
    EXPECT_EQ(gm->getCurrentCarId(), 1);
    EXPECT_EQ(gm->getJumpType(), kJumpTypeNone);
    EXPECT_FALSE(gm->getHavePop());
    EXPECT_TRUE(gm->getGameEventList().empty());
    EXPECT_EQ(gm->getModelZelly(), nullptr);
    EXPECT_EQ(GameManager::getInstance(), gm);
}

TEST_F(GameManagerTest, AFreshStoreAfterInitCommonByteForByte) {
    GameManager* gm = GameManager::getInstance();
    // These setters move the state away from its start values. Without them the checks after
    // initCommon would also pass if it reset nothing.
    gm->setHavePop(true);
    gm->setCurrentModelNo(3);
    gm->setBubbleTouched(true);
    gm->setGameEventCompleteHeartCount(2);
    gm->initCommon();
    for (const StoredList& list : kLists) EXPECT_EQ(stored(list.key), list.fresh) << list.key;
    EXPECT_EQ(standInTileMap().getLoadedPath(), "game/p000_map/tiledMap/map_64.tmx");
    EXPECT_FALSE(gm->getHavePop());
    EXPECT_EQ(gm->getCurrentModelNo(), -1);
    EXPECT_FALSE(gm->isBubbleTouched());
    EXPECT_EQ(gm->getGameEventCompleteHeartCount(), 0);
}

TEST_F(GameManagerTest, ASecondInitCommonChangesNothing) {
    GameManager* gm = GameManager::getInstance();
    gm->initCommon();
    storeText(GameManager::kBuildKey, "0,0,0");  // would be padded by a first call
    gm->setHavePop(true);
    gm->setCurrentModelNo(5);
    gm->initCommon();
    EXPECT_EQ(stored(GameManager::kBuildKey), "0,0,0");
    EXPECT_TRUE(gm->getHavePop());
    EXPECT_EQ(gm->getCurrentModelNo(), 5);
    // One load after two calls shows that the once-only rule covers the map as well as the lists.
    EXPECT_EQ(standInTileMap().getLoadCount(), 1);
}

TEST_F(GameManagerTest, ExistingListsAreNeverReset) {
    storeText(GameManager::kCurrentCdKey, "9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9");
    storeText(GameManager::kAchievementKey, "1,1,1,1,1,1,1,1,1,1,1,1,1,1");  // too long: kept
    GameManager::getInstance()->initCommon();
    EXPECT_EQ(stored(GameManager::kCurrentCdKey), "9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9");
    EXPECT_EQ(stored(GameManager::kAchievementKey), "1,1,1,1,1,1,1,1,1,1,1,1,1,1");
}

// Garbled stores: the game starts with the values that can be read, short
// lists padded with their defaults, a log line each, nothing earned lost.
TEST_F(GameManagerTest, GarbledStoredListsAreRepairedKeepingWhatWasEarned) {
    struct Case {
        const char* key;
        const char* text;
        const char* after;
    };
    // A bad entry becomes 0 in its own place, so in "1,x,,3" the 3 stays at index 3 before zeros
    // fill the list up to 19. "5,5" is filled from index 2 on with 2,0,0,0,1 and so on. A number
    // too big for an int is clamped to 2147483647, the blank in " 2" is dropped, and eleven plots
    // stay eleven.
    const Case cases[] = {
        {GameManager::kGameEventCompleteKey, "1,x,,3", "1,0,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"},
        {GameManager::kCurrentCdKey, "5,5", "5,5,2,0,0,0,1,2,3,4,4,0,0,0,0,0,0,0,0"},
        {GameManager::kBuildKey, "0,3,0,0,5,0,0,0,1,4,4", "0,3,0,0,5,0,0,0,1,4,4"},
        {GameManager::kSceneEventCompleteKey, "99999999999999,1, 2,3", "2147483647,1,2,3"},
        {GameManager::kBirdColorKey, ",", "0,0,0,0"},
        {GameManager::kAchievementShowKey, "1", "1,0,0,0,0,0,0,0,0,0,0,0"},
    };
    for (const Case& c : cases) storeText(c.key, c.text);
    eng::LogCapture log;
    GameManager* gm = GameManager::getInstance();
    gm->initCommon();
    for (const Case& c : cases) EXPECT_EQ(stored(c.key), c.after) << c.key;
    // The short texts are those of the game events (4 of 19), the cd list (2 of 19), the bird
    // colours (2 of 4) and the achievement show list (1 of 12). The scene events have exactly four
    // entries and the plots more than nine, so neither counts as short.
    EXPECT_EQ(log.count("stored list too short"), 4u);
    EXPECT_EQ(log.count("stored list garbled"), 1u);
    // Index 18 is the last of nineteen and can be updated here only because the four stored
    // entries were padded.
    gm->updateGameEventComplete(18);
    EXPECT_EQ(gm->getGameEventCompleteList()[18], 1);
    // Plots 1, 4 and 8 are non-zero; the two 4s at indexes 9 and 10 are left out, otherwise this
    // would be 5.
    EXPECT_EQ(gm->getBuildCount(), 3);  // first nine plots only
}

TEST_F(GameManagerTest, ListGettersGiveTheFullLengthEvenBeforeInitCommon) {
    GameManager* gm = GameManager::getInstance();
    EXPECT_EQ(gm->getAchievementList(), List(12, 0));
    EXPECT_EQ(gm->getGameEventCompleteList(), List(19, 0));
    EXPECT_EQ(gm->getSceneEventCompleteList(), List(4, 0));
    EXPECT_EQ(gm->getBuildList(), List(9, 0));
    EXPECT_EQ(gm->getMarlixBirdColor(), List(4, 0));
    EXPECT_EQ(gm->getCurrentCdList(), (List{0, 1, 2, 0, 0, 0, 1, 2, 3, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Updates before the lists exist change nothing.
    gm->updateGameEventComplete(0);
    // The getters above built their defaults without writing them, so the key is still missing
    // after both the reads and the update.
    EXPECT_EQ(stored(GameManager::kGameEventCompleteKey), "<absent>");
}

TEST_F(GameManagerTest, ListUpdatesByteForByte) {
    GameManager* gm = GameManager::getInstance();
    gm->initCommon();
    gm->updateAchievement(11);
    gm->updateAchievementShow(11, 1);
    gm->updateAchievementShow(0, 7);
    gm->updateGameEventComplete(2);
    // The second call on the same index raises the entry to 2: this list counts completions
    // instead of setting a flag.
    gm->updateGameEventComplete(2);
    gm->updateSceneEventComplete(3);
    gm->updateBuild(8, 104);
    gm->updateBuild(0, 3);
    gm->updateMarlixBirdColor(1);
    gm->updateGameEventComplete(19);  // past the end: nothing
    EXPECT_EQ(stored(GameManager::kAchievementKey), "0,0,0,0,0,0,0,0,0,0,0,1");
    EXPECT_EQ(stored(GameManager::kAchievementShowKey), "7,0,0,0,0,0,0,0,0,0,0,1");
    EXPECT_EQ(stored(GameManager::kGameEventCompleteKey), "0,0,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0");
    EXPECT_EQ(stored(GameManager::kSceneEventCompleteKey), "0,0,0,1");
    EXPECT_EQ(stored(GameManager::kBuildKey), "3,0,0,0,0,0,0,0,104");
    EXPECT_EQ(stored(GameManager::kBirdColorKey), "0,1,0,0");
    // Counts plots that are not zero, here 104 and 3, and does not add up their values.
    EXPECT_EQ(gm->getBuildCount(), 2);
    EXPECT_EQ(gm->getColorCount(), 1);
}

TEST_F(GameManagerTest, CountsOfPlotsAndColours) {
    storeText(GameManager::kBuildKey, "0,3,0,0,5,0,0,0,1");
    storeText(GameManager::kBirdColorKey, "1,0,1,1");
    GameManager* gm = GameManager::getInstance();
    EXPECT_EQ(gm->getBuildCount(), 3);
    EXPECT_EQ(gm->getColorCount(), 3);
}

TEST_F(GameManagerTest, HeartsLoadFirstThenStoreTheSum) {
    eng::UserDefault::getInstance()->setIntegerForKey(GameManager::kHeartCountKey, 10);
    GameManager* gm = GameManager::getInstance();
    // In memory the count starts at -1, so the stored 10 has to be loaded before adding: 10 - 6 =
    // 4. Without the load the result would be -7.
    gm->addHeart(-6);
    EXPECT_EQ(gm->getHeartCount(), 4);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(GameManager::kHeartCountKey), 4);
    gm->addHeart(3);
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(GameManager::kHeartCountKey), "7");
    // 7 + 2147483647 does not fit an int; the sum stops at the maximum instead of wrapping to a
    // negative count.
    gm->addHeart(2147483647);
    EXPECT_EQ(gm->getHeartCount(), 2147483647);
}

TEST_F(GameManagerTest, Counters) {
    GameManager* gm = GameManager::getInstance();
    gm->updateAllGameEventCompleteDay(2);
    gm->updateAllGameEventCompleteDay(3);
    EXPECT_EQ(gm->getAllGameEventCompleteDay(), 5);
    // Zero is a reset, not an addition: 5 + 0 would leave 5.
    gm->updateAllGameEventCompleteDay(0);
    EXPECT_EQ(gm->getAllGameEventCompleteDay(), 0);
    gm->updateThemeMusicCount();
    gm->updateThemeMusicCount();
    EXPECT_EQ(gm->getThemeMusicCount(), 2);
    gm->setMarlixBirdLastColor(3);
    EXPECT_EQ(gm->getMarlixBirdLastColor(), 3);
}

TEST_F(GameManagerTest, TheProcessResetReArmsInitCommon) {
    GameManager::getInstance()->initCommon();
    // Without this call the second initCommon would return without touching the list stored in
    // between.
    GameManager::resetForProcess();
    storeText(GameManager::kBirdColorKey, "");
    GameManager::getInstance()->initCommon();
    EXPECT_EQ(stored(GameManager::kBirdColorKey), "0,0,0,0");
}

TEST_F(GameManagerTest, EventRecordsStartEmpty) {
    GameEvent* event = GameEvent::create();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getGameNumber(), kGameNumberNone);
    EXPECT_TRUE(event->getModelList().empty());
    EXPECT_EQ(event->getEventPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(event->getModel(), nullptr);
    EXPECT_EQ(event->getBingNode(), nullptr);
    EXPECT_FALSE(event->getIsPrepare());
    event->setModelList({3, 1, 7});
    List copy = event->getModelList();
    copy[0] = 99;
    EXPECT_EQ(event->getModelList(), (List{3, 1, 7}));

    SceneEvent* sceneEvent = SceneEvent::create();
    ASSERT_NE(sceneEvent, nullptr);
    EXPECT_EQ(sceneEvent->getEventId(), 0);
    EXPECT_FALSE(sceneEvent->getState());
    EXPECT_EQ(sceneEvent->getPlace(), 0);
    EXPECT_EQ(sceneEvent->getSenderModel(), nullptr);
}

// The instance holds one reference to each of today's events and to the
// townsperson of each; destroying it gives them all back.
TEST_F(GameManagerTest, DestroyingTheInstanceReleasesWhatItHolds) {
    GameManager* gm = GameManager::getInstance();
    StandInCharacter* model = StandInCharacter::create(2);
    GameEvent* event = GameEvent::create();
    model->retain();  // the test's own
    event->retain();  // the test's own
    model->retain();  // the event's
    event->setModel(model);
    event->retain();  // the game progress's
    gm->getGameEventList().push_back(event);
    // Read after all the retains, so the checks below compare differences and do not depend on
    // what create itself holds.
    const unsigned modelRefs = model->getReferenceCount();
    const unsigned eventRefs = event->getReferenceCount();
    GameManager::destroy();
    // The event outlives destroy through the test's own reference, so the model's count drops
    // because the manager releases it directly, not because the event is destroyed.
    EXPECT_EQ(model->getReferenceCount(), modelRefs - 1);
    EXPECT_EQ(event->getReferenceCount(), eventRefs - 1);
    // Gives back the test's own references, which kept both objects readable after destroy.
    event->release();
    model->release();
}

} // namespace

namespace {

// A garbled language choice does not reach the progress: the lists are made as
// on any first start, the language follows the platform, a line is logged.
TEST_F(GameManagerTest, ALanguageOutOfRangeStartsWithDefaults) {
    for (const char* text : {"1000", "-5", "abc", "99999999999"}) {
        eng::UserDefault::getInstance()->setStringForKey("LanguageType", text);
        // Drops the current language object so that the next instance() reads the text just
        // stored.
        ConfigLanguageSetting::release();
        eng::LogCapture log;
        EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 0) << text;
        // Lets initCommon do its work again in each round, not just for the first text.
        GameManager::resetForProcess();
        GameManager::getInstance()->initCommon();
        EXPECT_EQ(stored(GameManager::kCurrentCdKey), kFreshCd) << text;
        // The unusable text stays in the store as it was; falling back to language 0 does not
        // overwrite it.
        EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey("LanguageType"), text);
    }
}

} // namespace
