// The real host killed (SIGKILL) at random moments of scripted runs that
// write the game progress: a fresh start (the splash's initCommon), hearts
// earned, stored lists counted up and the language switched back and forth,
// all on one store (in the temporary folder: on a disk most moments fall in
// a write's sync, before its rename). After every kill the store reads cleanly, every stored
// list is well formed and at its full length, nothing earned before is lost,
// and the next start plays on: every tenth run is left to finish, and its
// writes all land.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/StoredListForms.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "engine/platform/UserDefault.h"
#include "support/TestFiles.h"

namespace {

constexpr int kWritesPerRun = 48;
constexpr double kRunSeconds = 3.5;  // past the splash, into the home page

// The script of run `run`: a heart, a completed game, a scene event and a
// language switch, over and over from the first frames on.
std::string scriptOf(int run) {
    std::string text;
    for (int k = 0; k < kWritesPerRun; ++k) {
        const double t = 0.05 + k * 0.06;
        const std::string at = std::to_string(t) + " ";
        switch (k % 4) {
        case 0: text += at + "hearts 1\n"; break;
        case 1: text += at + "list game_event_complete_list " + std::to_string((run + k) % 19) + " 1\n"; break;
        case 2: text += at + "list scene_event_complete_list " + std::to_string(k % 4) + " 1\n"; break;
        default: text += at + "language " + std::to_string(k % 8 == 3 ? 12 : 0) + "\n"; break;
        }
    }
    return text;
}
constexpr int kHeartsPerRun = kWritesPerRun / 4;

enum class End { Killed, Finished, Failed };

class KilledHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = std::make_unique<testsupport::TempFolder>("killed-host");
        _data = _folder->dir() + "/data";
        std::filesystem::create_directories(_data);
    }
    void TearDown() override { eng::UserDefault::setStorePath(""); }

    // Runs the host on the shared store with the run's script; kills it after
    // `killAfter` (never when negative). How it ended.
    End runHost(int run, std::chrono::microseconds killAfter) {
        const std::string scenario = _folder->dir() + "/run.txt";
        std::ofstream(scenario) << scriptOf(run);
        const std::string seconds = std::to_string(kRunSeconds);
        const pid_t pid = fork();
        if (pid == 0) {
            const char* argv[] = {ZELLY_HOST_PROGRAM, "--assets", ZELLY_ASSETS_DIR, "--data", _data.c_str(),
                                  "--seconds", seconds.c_str(), "--scenario", scenario.c_str(), "--no-java",
                                  "--null-renderer", nullptr};
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            execv(argv[0], const_cast<char**>(argv));
            _exit(127);
        }
        if (pid < 0) return End::Failed;
        if (killAfter.count() >= 0) {
            std::this_thread::sleep_for(killAfter);
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return End::Killed;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? End::Finished : End::Failed;
    }

    // What the store holds now, read afresh as the next start reads it.
    struct Seen {
        int hearts = 0;
        std::vector<int> completed = std::vector<int>(19, 0);
        bool ok = true;
    };
    Seen readStore(const std::string& when) {
        eng::UserDefault::setStorePath(_data);
        eng::UserDefault* store = eng::UserDefault::getInstance();
        Seen seen;
        EXPECT_FALSE(std::filesystem::exists(_data + "/UserDefault.xml.corrupt")) << when;
        for (const StoredListForm& form : kStoredListForms) {
            if (!store->isKeyPresent(form.key)) continue;  // not created yet: the next start does
            const std::string text = store->getStringForKey(form.key, "");
            const std::vector<int> list = Common::getListByKey(form.key);
            EXPECT_EQ(Common::formatList(list), text) << form.key << " " << when;
            EXPECT_EQ(list.size(), form.length) << form.key << " " << when;
            if (Common::formatList(list) != text || list.size() != form.length) seen.ok = false;
        }
        const int language = store->getIntegerForKey("LanguageType", 0);
        EXPECT_TRUE(language == 0 || language == 12) << language << " " << when;
        seen.hearts = store->getIntegerForKey(GameManager::kHeartCountKey, 0);
        std::vector<int> completed = Common::getListByKey(GameManager::kGameEventCompleteKey);
        if (completed.size() == 19) seen.completed = completed;
        eng::UserDefault::destroyInstance();
        return seen;
    }

    std::unique_ptr<testsupport::TempFolder> _folder;
    std::string _data;
};

TEST_F(KilledHostTest, EveryStartAfterAKillLoadsValidListsAndPlaysOn) {
    // One whole run first: how long a run takes here, and the lists it makes.
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(runHost(0, std::chrono::microseconds(-1)), End::Finished);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    Seen last = readStore("after the first run");
    EXPECT_EQ(last.hearts, kHeartsPerRun);

    std::mt19937 random(20231114);
    // Moments within the run; a busy machine makes some runs quicker or slower
    // than the first, so runs go on until there have been enough kills.
    std::uniform_int_distribution<long> moment(0, whole.count() * 6 / 10);
    constexpr int kKills = 55;
    constexpr int kMostRuns = 200;
    int kills = 0;
    for (int run = 1; run <= kMostRuns && kills < kKills; ++run) {
        const bool finish = run % 10 == 0;
        const End end = runHost(run, finish ? std::chrono::microseconds(-1) : std::chrono::microseconds(moment(random)));
        const std::string when = "run " + std::to_string(run);
        ASSERT_NE(end, End::Failed) << when;
        kills += end == End::Killed;
        Seen now = readStore(when);
        ASSERT_TRUE(now.ok) << when;
        EXPECT_GE(now.hearts, last.hearts) << when;
        for (size_t g = 0; g < now.completed.size(); ++g) EXPECT_GE(now.completed[g], last.completed[g]) << when;
        if (finish) {
            // The start after kills plays through, and everything it earns is kept.
            ASSERT_EQ(end, End::Finished) << when;
            EXPECT_EQ(now.hearts, last.hearts + kHeartsPerRun) << when;
        }
        last = now;
    }
    // And a last start after them all plays through.
    ASSERT_EQ(runHost(kMostRuns + 1, std::chrono::microseconds(-1)), End::Finished);
    EXPECT_EQ(readStore("after the last run").hearts, last.hearts + kHeartsPerRun);
    RecordProperty("kills", kills);
    EXPECT_GE(kills, kKills);
}

} // namespace
