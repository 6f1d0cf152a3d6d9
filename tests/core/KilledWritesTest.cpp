// The game progress survives a process killed in the middle of a store write:
// a child process plays a scripted start (initCommon, hearts, list updates,
// the language setting) and is killed at one write stage after another; after
// each kill the next start loads, every stored list is valid and nothing the
// player had earned before the killed run is lost.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CoreFixture.h"
#include "config/ConfigLanguageSetting.h"
#include "StoredListForms.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "support/TestFiles.h"

namespace {

using KilledWritesTest = CoreFixture;

// One run of the game as far as it writes progress.
void playOneRun(int run) {
    GameManager::resetForProcess();
    GameManager* gm = GameManager::getInstance();
    gm->initCommon();
    gm->addHeart(3);
    gm->updateGameEventComplete(run % 19);
    gm->updateSceneEventComplete(run % 4);
    gm->updateBuild(run % 9, 100 + run);
    gm->updateAchievementShow(run % 12, 1);
    ConfigLanguageSetting::instance()->setCurLanguage(run % 2 == 0 ? 12 : 0);
    gm->addHeart(-1);
    gm->updateMarlixBirdColor(run % 4);
    eng::UserDefault::getInstance()->flush();
}

// Store stages seen in one whole run.
int countStages(int run) {
    int stages = 0;
    eng::UserDefault::setWriteObserverForTesting([&](const char*) { ++stages; });
    playOneRun(run);
    eng::UserDefault::setWriteObserverForTesting({});
    return stages;
}

enum class ChildEnd { Killed, Finished, Hung };

// Runs the script in a child killed at its `killAt`-th write stage.
ChildEnd runKilledChild(int run, int killAt) {
    const pid_t pid = fork();
    if (pid == 0) {
        int stage = 0;
        eng::UserDefault::setWriteObserverForTesting([&](const char*) {
            if (++stage == killAt) raise(SIGKILL);
        });
        playOneRun(run);
        _exit(0);
    }
    if (pid < 0) return ChildEnd::Hung;
    for (int waited = 0; waited < 500; ++waited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? ChildEnd::Killed : ChildEnd::Finished;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return ChildEnd::Hung;
}

TEST_F(KilledWritesTest, EveryNextStartLoadsWithValidListsAndNothingEarnedLost) {
    testsupport::TempFolder folder("core-killed");
    eng::UserDefault::setStorePath(folder.dir());
    // Runs after the first write fewer stages (the lists exist by then); kill
    // within those.
    countStages(0);
    const int stages = countStages(1);
    ASSERT_GT(stages, 10);
    // Start again from an empty store for the killed runs.
    eng::UserDefault::destroyInstance();
    testsupport::TempFolder killed("core-killed-runs");
    eng::UserDefault::setStorePath(killed.dir());

    constexpr int kKills = 60;
    int hearts = 0;
    int kills = 0;
    std::vector<int> completed(19, 0);
    for (int i = 0; i < kKills; ++i) {
        const int killAt = 1 + i * (stages - 1) / (kKills - 1);
        eng::UserDefault::destroyInstance();
        const ChildEnd end = runKilledChild(i, killAt);
        ASSERT_NE(end, ChildEnd::Hung) << "run " << i;
        kills += end == ChildEnd::Killed;
        // The next start reads what the killed run left on the disk.
        eng::UserDefault::destroyInstance();
        ConfigLanguageSetting::release();
        GameManager::resetForProcess();
        GameManager* gm = GameManager::getInstance();
        gm->initCommon();
        for (const StoredListForm& form : kStoredListForms) {
            const std::string text = stored(form.key);
            const std::vector<int> list = Common::getListByKey(form.key);
            EXPECT_EQ(Common::formatList(list), text) << form.key << " after kill " << i;
            EXPECT_GE(list.size(), form.length) << form.key << " after kill " << i;
        }
        const int language = ConfigLanguageSetting::instance()->getCurLanguage();
        EXPECT_TRUE(language == 0 || language == 12) << language;
        const int nowHearts = eng::UserDefault::getInstance()->getIntegerForKey(GameManager::kHeartCountKey, 0);
        EXPECT_GE(nowHearts, hearts) << "after kill " << i;
        hearts = nowHearts;
        const std::vector<int> nowCompleted = gm->getGameEventCompleteList();
        for (size_t g = 0; g < completed.size(); ++g) EXPECT_GE(nowCompleted[g], completed[g]) << g;
        completed = nowCompleted;
        // And the game plays on from there.
        gm->addHeart(1);
        gm->updateGameEventComplete(0);
        EXPECT_EQ(gm->getGameEventCompleteList()[0], completed[0] + 1);
        eng::UserDefault::getInstance()->flush();
        hearts += 1;
        completed[0] += 1;
    }
    EXPECT_GE(kills, 50);  // some late stages fall after a run that wrote less
    EXPECT_GT(hearts, kKills);  // most runs got some of their hearts stored
    eng::UserDefault::destroyInstance();
}

} // namespace
