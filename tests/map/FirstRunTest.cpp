// The game's first run through the real scenes on the virtual clock, with the
// world layer's own Zelly: the splash, the home page's intro to its end, the
// start button, the loading screen and the town map.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/P301.h"
#include "core/SceneFixture.h"
#include "core/Splash.h"
#include "support/LibrariesFixture.h"
#include "nodes/YKSkeletonAnimation.h"
#include "world/Model.h"
#include "world/ModelSprite.h"
#include "map/P000.h"

namespace {

class FirstRunTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        // The world's own characters and tile map again, in place of the
        // fixture's test characters.
        testsupport::registerLibraries();
    }
    // Frames until `done` holds (at most `seconds`); the time it took.
    template <class Done>
    double until(Done done, double seconds = 20) {
        const double start = eng::Clock::now();
        while (!done() && eng::Clock::now() - start < seconds) frame();
        return eng::Clock::now() - start;
    }
    // Frames until `done` holds, giving the preloader's workers time as a
    // phone's frames do (they parse in real time); at most 30 s of wall time.
    template <class Done>
    void untilWorkersDone(Done done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

TEST_F(FirstRunTest, FromTheSplashThroughTheHomePageToTheTownMap) {
    runScene(Splash::createScene());
    EXPECT_NEAR(until([] { return runningLayer<P301>() != nullptr; }), 3.0, 2 * kFrame);
    P301* page = runningLayer<P301>();
    ASSERT_NE(page, nullptr);
    auto* zelly = dynamic_cast<Model*>(page->getZelly());
    ASSERT_NE(zelly, nullptr);
    YKSkeletonAnimation* skeleton = zelly->getModelSkeleton();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(zelly->getParent(), page->getRollingLayer());

    // Zelly walks in, is happy, and then runs on the turning earth for good:
    // the page's listener, not the character's, follows her animations.
    until([&] { return skeleton->getPlayingAnimationName(0) == "aniWalk"; });
    EXPECT_FALSE(page->isIntroDone());
    until([&] { return skeleton->getPlayingAnimationName(0) == "aniHappy"; });
    EXPECT_NEAR(until([&] { return page->isIntroDone(); }), 1.2, 3 * kFrame);
    EXPECT_EQ(skeleton->getPlayingAnimationName(0), "aniRun");
    runFor(3);
    EXPECT_EQ(skeleton->getPlayingAnimationName(0), "aniRun");
    until([&] { return page->getStart()->isEnabled(); }, 1);
    ASSERT_TRUE(page->getStart()->isEnabled());

    // Start, twice in a row: one change, one town map.
    const eng::Vec2 start(681.5f, 110);
    tap(1, start);
    frame();
    EXPECT_TRUE(page->isStartPressed());
    runFor(0.2);
    tap(1, start);
    until([] { return Loading::isChanging(); }, 1);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeStart);
    untilWorkersDone([] { return runningLayer<P000>() != nullptr; });
    P000* map = runningLayer<P000>();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->getSceneJson(), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getModelZelly(), static_cast<MapCharacter*>(P000::zelly()));
    until([] { return !Loading::isChanging(); });
    EXPECT_FALSE(Loading::isChanging());
    runFor(2);
    EXPECT_EQ(runningLayer<P000>(), map);
}

} // namespace
