// Days of play, one after another, as a player meets them on the virtual
// clock: each morning the town map draws the day; every event of the day is
// opened in its prepare dialog and either played (through the loading screen
// into the test mini-game, which ends with stars the test chose; the finish
// dialog's OK leads back to the map, which awards the hearts) or left
// through the leave question; then Zelly sleeps and the map is entered for a
// new day. After a few days of warm-up, what the process holds is measured,
// and again after the last day:
//   - the heap in use (mallinfo2's in-use bytes): it counts every live
//     allocation to the byte, where the resident set moves in whole pages and
//     keeps freed memory the allocator has not handed back (both are printed;
//     the resident set only as information);
//   - the live engine nodes (eng::Node::liveCount());
//   - the stored progress: every list at its full length, of decimal numbers
//     joined by "," within their ranges, the completion counters equal to the
//     games finished, the hearts equal to the sum awarded.
// Neither count may grow.
//
// The number of days comes from ZELLY_SOAK_DAYS (scripts/soak runs 1000); the
// suite runs the short form.
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "RoadFixture.h"
#include "StoredListForms.h"
#include "config/GameControlTemplate.h"
#include "core/P006.h"
#include "engine/base/Clock.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Node.h"

namespace {

using coretest::TestMiniGame;
using coretest::TestTownMap;

constexpr int kShortFormDays = 50;
constexpr int kWarmUpDays = 10;
// What the heap in use may grow by between the first measured morning and
// the last. Over the warm-up the heap fills (the sound records, the tables,
// the caches of the pictures and layouts every kind of day uses); after it,
// one morning differs from the next by up to about 3 KiB (four or five
// events, the scene events under way, the sizes the day's containers grew
// to), and over the first hundred days it creeps up by some 10 KiB more as
// containers reach their sizes and counters gain digits in the stored text,
// then no further (a thousand days end where a hundred do). 32 KiB is three
// times the widest difference seen; a leak of 800 bytes a day exceeds it in
// the short form's 40 measured days, one of 33 bytes a day in the full
// form's 990.
constexpr int64_t kHeapSlackBytes = 32 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapUnderSanitizer = true;
#else
constexpr bool kHeapUnderSanitizer = false;
#endif
#else
constexpr bool kHeapUnderSanitizer = false;
#endif

int soakDays() {
    const char* text = std::getenv("ZELLY_SOAK_DAYS");
    const int days = text ? std::atoi(text) : 0;
    return days > kWarmUpDays ? days : kShortFormDays;
}

// The town map as the soak needs it, doing what the real map's day cycle and
// heart bar do: entered with jump type 1 or 5 it draws a new day; it stands
// the day's characters on itself (Zelly, the events' townspeople, the
// patrolling ones), so that what they run goes with the scene; entered with
// jump type 6 it awards the hearts of the game just finished.
class SoakTownMap : public TestTownMap {
public:
    static eng::Scene* createScene(void* argument) {
        SoakTownMap* map = eng::createInitialisedBy<SoakTownMap>([](SoakTownMap* m) { return m->init(); });
        if (!map) return nullptr;
        map->setSceneArgument(argument);
        return coretest::sceneOf(map);
    }
    [[nodiscard]] bool init() override {
        GameManager* progress = GameManager::getInstance();
        enteredWith = progress->getJumpType();
        heartsToAward = progress->getGameEventCompleteHeartCount();
        if (!TestTownMap::init()) return false;
        if (enteredWith == kJumpTypeStart || enteredWith == kJumpTypeNewDay) progress->initNewDay();
        std::vector<MapCharacter*> characters = progress->getPatrolNpcList();
        characters.push_back(progress->getModelZelly());
        for (GameEvent* event : progress->getGameEventList()) characters.push_back(event->getModel());
        for (MapCharacter* character : characters) {
            if (!character || !character->characterNode()) continue;
            character->characterNode()->removeFromParent();
            addChild(character->characterNode());
        }
        return true;
    }
    void onEnterTransitionDidFinish() override {
        TestTownMap::onEnterTransitionDidFinish();
        if (enteredWith != kJumpTypeBack) return;
        GameManager* progress = GameManager::getInstance();
        progress->addHeart(progress->getGameEventCompleteHeartCount());
        progress->setGameEventCompleteHeartCount(0);
        progress->setCurrentModelNo(-1);
        progress->checkAchievementComplete();
    }
};

struct Morning {
    int64_t heapInUse;   // bytes
    int64_t residentKb;  // kB
    int64_t nodes;
};

Morning measure() {
    const struct mallinfo2 heap = mallinfo2();
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return {static_cast<int64_t>(heap.uordblks), resident * (sysconf(_SC_PAGESIZE) / 1024), eng::Node::liveCount()};
}

// The stored text as numbers; false when it is not decimal numbers joined by ",".
bool parseStoredList(const std::string& text, std::vector<int>& out) {
    out.clear();
    const char* at = text.data();
    const char* const end = at + text.size();
    while (true) {
        int value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at) return false;
        out.push_back(value);
        if (next == end) return true;
        if (*next != ',') return false;
        at = next + 1;
    }
}

class PlayedDaysSoakTest : public RoadFixture {
protected:
    void SetUp() override {
        RoadFixture::SetUp();
        storeList(GameManager::kBuildKey, kBuildings);
        gm->setJumpType(kJumpTypeStart);  // from the home page
        runScene(SoakTownMap::createScene(nullptr));
        finishes.assign(kMiniGameCount, 0);
    }
    PLoader::CreateSceneFn mapScene() const override { return SoakTownMap::createScene; }
    // Every stored-list update writes the store through with a sync to disk,
    // which is most of a played day's time on a disk; in memory (where the
    // machine has a memory file system) the days run at the speed of play.
    std::string storeBase() const override {
        std::error_code ec;
        return std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::string();
    }

    static void storeList(const char* key, const std::vector<int>& list) { Common::saveListByKey(key, list); }

    SoakTownMap* map() { return running<SoakTownMap>(); }

    // Today's event of game n played to its finish dialog's OK and back.
    void play(GameNumber n) {
        const int stars = 1 + static_cast<int>(choices() % 3);
        TestMiniGame::s_plan = coretest::MiniGamePlan{1.0 + static_cast<double>(choices() % 3), false, stars, 1};
        prepareAndPlay(map(), n);
        untilChanged(15);
        auto* game = running<TestMiniGame>();
        ASSERT_NE(game, nullptr) << "game " << n;
        ASSERT_EQ(game->getGameNumber(), n);
        P003* finish = finishDialogWhenReady(game);
        ASSERT_NE(finish, nullptr) << "game " << n;
        ASSERT_EQ(finish->getHearts(), stars);
        ++finishes[n - 1];
        tapNode(finish->getSubNode("ok"));
        untilChanged(10);
        SoakTownMap* back = map();
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->enteredWith, kJumpTypeBack);
        ASSERT_EQ(back->heartsToAward, stars);
        awarded += stars;
        ASSERT_EQ(gm->getHeartCount(), awarded);
    }
    // Today's event of game n left through the prepare dialog's question.
    void leave(GameNumber n) {
        P002* dialog = prepare(map(), n);
        ASSERT_NE(dialog, nullptr);
        tapNode(dialog->getSubNode("leavebutton"));
        const std::vector<P006*> question = openDialogs<P006>(dialog);
        ASSERT_EQ(question.size(), 1u) << "game " << n;
        runFor(0.6);
        tapNode(question.front()->getSubNode("yes"));
        runFor(QMModalDialog::REMOVE_AFTER + 0.05);
        ASSERT_EQ(gm->getGameEvent(n), nullptr);
        ++left;
    }
    // Every event of the day played or left, then Zelly sleeps into a new day.
    void liveDay() {
        std::vector<GameNumber> today;
        for (GameEvent* e : gm->getGameEventList()) today.push_back(e->getGameNumber());
        ASSERT_GE(today.size(), 4u);
        for (GameNumber n : today) {
            if (choices() % 4 == 0) leave(n);
            else play(n);
            if (testing::Test::HasFatalFailure()) return;
            // Nobody is left waiting: no dialog flag set, no change under way.
            ASSERT_FALSE(gm->getHavePop()) << "after game " << n;
            ASSERT_FALSE(Loading::isChanging());
        }
        ASSERT_TRUE(gm->getGameEventList().empty());
        gm->setJumpType(kJumpTypeNewDay);
        ASSERT_NE(Loading::gotoNextScene(kGameNumberMap, nullptr), nullptr);
        untilChanged(15);
        ASSERT_NE(map(), nullptr);
        ASSERT_EQ(map()->enteredWith, kJumpTypeNewDay);
        frame();  // the morning: the pool drained
        java.clear();  // what the day sent to the Java side (kept by the test's Java side only)
        ++days;
    }

    // The stored progress well formed and equal to what the days gave.
    void expectStoredStateValid() {
        GameControlTemplate::InitData();
        int highestCooldown = 0;
        for (int n = 1; n <= kMiniGameCount; ++n)
            if (const GameControlTemplate* row = GameControlTemplate::getRow(std::to_string(n)))
                highestCooldown = std::max({highestCooldown, row->currentCd, row->addCd});
        for (const StoredListForm& form : kStoredListForms) {
            std::vector<int> list;
            const std::string text = stored(form.key);
            ASSERT_TRUE(parseStoredList(text, list)) << form.key << ": " << text;
            EXPECT_EQ(list.size(), form.length) << form.key;
            for (int v : list) EXPECT_GE(v, 0) << form.key << ": " << text;
            const std::string key = form.key;
            // A cooldown rises only when its game is drawn, which takes one of
            // the day's lowest; it never goes far past the table's values.
            const int highest = key == GameManager::kCurrentCdKey ? 3 * highestCooldown
                                : key == GameManager::kAchievementKey || key == GameManager::kAchievementShowKey ||
                                          key == GameManager::kBirdColorKey
                                    ? 1
                                    : INT32_MAX;
            for (int v : list) EXPECT_LE(v, highest) << form.key << ": " << text;
        }
        EXPECT_EQ(gm->getGameEventCompleteList(), finishes);
        EXPECT_EQ(gm->getBuildList(), kBuildings);
        EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(GameManager::kHeartCountKey, -1), awarded);
        EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(GameManager::kFirstDayKey, true));
    }

    const std::vector<int> kBuildings{0, 2, 0, 0, 6, 0, 0, 3, 0};
    std::mt19937 choices{20250};  // the player's choices and the games' stars
    std::vector<int> finishes;    // finish dialogs by game
    int awarded = 0;
    int left = 0;
    int days = 0;
};

TEST_F(PlayedDaysSoakTest, DaysOfPlayKeepTheHeapTheNodesAndTheStoreSteady) {
    const int totalDays = soakDays();
    const auto wallStart = std::chrono::steady_clock::now();
    for (int day = 0; day < kWarmUpDays; ++day) {
        liveDay();
        if (HasFatalFailure()) return;
    }
    const Morning start = measure();
    expectStoredStateValid();
    for (int day = kWarmUpDays; day < totalDays; ++day) {
        liveDay();
        if (HasFatalFailure()) {
            ADD_FAILURE() << "on day " << day + 1;
            return;
        }
    }
    const Morning end = measure();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const int finished = std::accumulate(finishes.begin(), finishes.end(), 0);
    std::printf("[ soak     ] %d days (%d after the warm-up), %.0f s of play on the virtual clock, in %.1f s: "
                "%d games finished, %d left, %d hearts\n"
                "[ soak     ] heap in use %lld -> %lld bytes, resident %lld -> %lld kB, nodes %lld -> %lld\n",
                days, days - kWarmUpDays, eng::Clock::now(), seconds, finished, left, awarded, static_cast<long long>(start.heapInUse),
                static_cast<long long>(end.heapInUse), static_cast<long long>(start.residentKb),
                static_cast<long long>(end.residentKb), static_cast<long long>(start.nodes),
                static_cast<long long>(end.nodes));
    EXPECT_EQ(days, totalDays);
    EXPECT_EQ(end.nodes, start.nodes);
    // The address sanitizer's allocator keeps freed blocks in quarantine and
    // does not answer mallinfo2: there its leak check speaks for the heap.
    if (!kHeapUnderSanitizer) {
        EXPECT_LE(end.heapInUse - start.heapInUse, kHeapSlackBytes);
    }
    expectStoredStateValid();
}

} // namespace
