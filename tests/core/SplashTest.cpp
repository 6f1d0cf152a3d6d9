// The splash scene on the virtual clock: it sets up the game progress on the
// frame after it appeared, shows the home page no sooner than 3 s after its
// own creation (counted from its init, not from its entry), tells the Java
// side to drop its picture once, and switches in the very frame a slow build
// of the home page ends.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "core/GameManager.h"
#include "core/P301.h"
#include "core/Splash.h"

namespace {

constexpr int kHidePicture = FakeJavaSide::kHideSplashPicture;

class SplashTest : public SceneFixture {
protected:
    static P301* homePage() { return runningLayer<P301>(); }
    static Splash* splashOf(eng::Scene* scene) {
        for (eng::Node* child : scene->getChildren())
            if (auto* splash = dynamic_cast<Splash*>(child)) return splash;
        return nullptr;
    }
    // Frames of 1/60 s until the home page runs; the clock then (ms since `from`).
    int64_t msUntilHomePage(int64_t from) {
        for (int i = 0; i < 600 && !homePage(); ++i) frame();
        return YKUtils::millisecond() - from;
    }
};

TEST_F(SplashTest, TheHomePageComesThreeSecondsAfterTheSplashWasMade) {
    eng::Scene* splashScene = Splash::createScene();
    ASSERT_NE(splashScene, nullptr);
    Splash* splash = splashOf(splashScene);
    ASSERT_NE(splash, nullptr);
    const int64_t made = splash->getCreationTime();
    EXPECT_EQ(made, YKUtils::millisecond());
    runScene(splashScene);
    EXPECT_EQ(stored(GameManager::kCurrentCdKey), "<absent>");  // nothing before the next frame

    frame();
    // The progress is set up and the home page is built, waiting for its turn.
    EXPECT_NE(stored(GameManager::kCurrentCdKey), "<absent>");
    EXPECT_NE(stored(GameManager::kBuildKey), "<absent>");
    EXPECT_NE(splash->getNextScene(), nullptr);
    EXPECT_EQ(homePage(), nullptr);
    EXPECT_TRUE(java.sent(kHidePicture).empty());

    const int64_t shown = msUntilHomePage(made);
    EXPECT_GE(shown, Splash::kMinimumShowMs);
    EXPECT_LE(shown, Splash::kMinimumShowMs + 17);  // within a frame
    EXPECT_EQ(java.sent(kHidePicture), std::vector<std::string>{""});
    runFor(1);
    EXPECT_EQ(java.sent(kHidePicture).size(), 1u);
}

// Time spent before the splash appeared counts towards its three seconds.
TEST_F(SplashTest, TheThreeSecondsCountFromTheSplashsCreation) {
    eng::Scene* splashScene = Splash::createScene();
    const int64_t made = splashOf(splashScene)->getCreationTime();
    splashScene->retain();
    eng::Clock::advance(1.0);
    runScene(splashScene);
    splashScene->release();
    const int64_t shown = msUntilHomePage(made);
    EXPECT_GE(shown, Splash::kMinimumShowMs);
    EXPECT_LE(shown, Splash::kMinimumShowMs + 17);
}

// A build of the home page that outlasts the three seconds switches in the
// frame in which it ends.
TEST_F(SplashTest, ASlowHomePageIsShownInTheFrameItsBuildEnds) {
    characters.onCreate = [] { eng::Clock::advance(3.5); };
    runScene(Splash::createScene());
    EXPECT_EQ(homePage(), nullptr);
    frame();
    EXPECT_NE(homePage(), nullptr);
    EXPECT_EQ(java.sent(kHidePicture).size(), 1u);
}

// Taken down before its switch (the app closed during the splash), the splash
// lets go of the page it built.
TEST_F(SplashTest, ASplashGoneBeforeItsSwitchReleasesTheHomePage) {
    runScene(Splash::createScene());
    frame();
    eng::Scene* next = splashOf(director->getRunningScene())->getNextScene();
    ASSERT_NE(next, nullptr);
    next->retain();
    const unsigned int before = next->getReferenceCount();
    runScene();  // another scene replaces the splash
    runFor(0.1);
    EXPECT_EQ(next->getReferenceCount(), before - 1);
    next->release();
    EXPECT_TRUE(java.sent(kHidePicture).empty());
}

} // namespace
