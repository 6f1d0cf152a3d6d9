// The game's start-up as the platform drives it: the launch (design resolution
// and scale factors, language and search path, the store and channel
// switches, the first scene, the bridge, the common sounds), the session timer
// and the return from the background around the 30 000 ms boundary, and what
// the Java side's answers can be.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "FakeJavaSide.h"
#include "config/ConfigLanguageSetting.h"
#include "core/AppDelegateFactory.h"
#include "core/Common.h"
#include "core/GameApplication.h"
#include "core/InfoDialog.h"
#include "core/ScreenScale.h"
#include "core/StoreFacts.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "platform/YKPlatform.h"

namespace {

constexpr int kMoreGamesAction = 21;
constexpr int kRatingOnStartupAction = 22;
constexpr int kPrepareFullScreenAction = 41;
constexpr int kInterstitialAction = 31;
constexpr int kNativeVersionAction = 136;

class StartUpTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        java.install();
        eng::AudioEngine::lazyInit();
    }
    // Launches the game as the platform does, on a window of w x h pixels.
    void launch(float w = kDesignWidth, float h = kDesignHeight) {
        eng::Director::getInstance()->setFrameSize(w, h);
        eng::Application* application = eng::Application::getInstance();
        application->setDelegate(&app);
        ASSERT_TRUE(application->launch());
    }
    // A new run of the app: every process-wide state back at its start.
    void newRun() {
        CoreFixture::TearDown();
        java.clear();
        SetUp();
    }
    static void background() { eng::Application::getInstance()->enterBackground(); }
    static void foreground() { eng::Application::getInstance()->enterForeground(); }
    size_t sessionOffers() const { return java.sent(kMoreGamesAction).size() + java.sent(kRatingOnStartupAction).size(); }

    FakeJavaSide java;
    GameApplication app;
};

// The design size stays 1363 x 768 on any window; the scale factors are the
// visible part of it (no border: the window is covered, the design cropped).
TEST_F(StartUpTest, TheDesignResolutionAndScaleFactorsOnTwoWindows) {
    struct Case {
        float w, h;
        float scaleWidth, scaleHeight;
    };
    const Case cases[] = {
        {1363, 768, 1.0f, 1.0f},
        {1024, 768, 1024.0f / 1363, 1.0f},              // 4:3: the sides are cropped
        {2560, 1080, 1.0f, (1080 * 1363.0f / 2560) / 768},  // 21:9: top and bottom cropped
    };
    for (const Case& c : cases) {
        newRun();
        EXPECT_EQ(TO_SCALE_WIDTH, 1.0f);
        launch(c.w, c.h);
        EXPECT_EQ(director->getDesignResolutionSize(), eng::Size(1363, 768));
        EXPECT_EQ(director->getResolutionPolicy(), eng::ResolutionPolicy::NO_BORDER);
        EXPECT_NEAR(TO_SCALE_WIDTH, c.scaleWidth, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(TO_SCALE_HEIGHT, c.scaleHeight, 1e-4) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    }
}

TEST_F(StartUpTest, TheLaunchStartsTheBridgeTellsTheVersionAndPreloadsTheCommonSounds) {
    eng::LogCapture log;
    EXPECT_FALSE(YKPlatform::isStarted());
    launch();
    EXPECT_TRUE(YKPlatform::isStarted());
    EXPECT_EQ(java.asked(kNativeVersionAction), (std::vector<std::string>{"2"}));
    for (SoundTemplate* row : ConfigDataTemplate<SoundTemplate>::Lis("Common"))
        EXPECT_NE(Common::sound().findConParam(row->key), nullptr) << row->key;
    EXPECT_TRUE(log.contains("applicationDidFinishLaunching: -- APP TARGET Google --"));
    EXPECT_EQ(app.getGLContextAttrs().depth, 24);
    EXPECT_EQ(app.getGLContextAttrs().stencil, 8);
    // Without a first scene of its own the launch shows an empty one.
    frame();
    ASSERT_NE(eng::Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(StartUpTest, TheFirstSceneComesFromItsMaker) {
    eng::Scene* made = nullptr;
    GameApplication::setFirstSceneMaker([&made] {
        made = eng::Scene::create();
        return made;
    });
    launch();
    frame();
    EXPECT_EQ(eng::Director::getInstance()->getRunningScene(), made);
}

// The platform's init entry writes its line and makes the game's delegate.
TEST_F(StartUpTest, TheNativeEntryMakesTheGamesDelegate) {
    eng::LogCapture log;
    std::unique_ptr<eng::ApplicationDelegate> delegate(createApplicationDelegate());
    EXPECT_NE(dynamic_cast<GameApplication*>(delegate.get()), nullptr);
    bool fromMain = false;
    for (const eng::LogLine& line : log.lines()) fromMain |= line.tag == "main";
    EXPECT_TRUE(fromMain);
}

// Chinese puts "ZH_CN/" in front of the search paths, so a file there shadows
// its namesake; every other language becomes English.
TEST_F(StartUpTest, LanguageAndSearchPath) {
    testsupport::TempFolder root("startup-root");
    std::filesystem::create_directories(root / "ZH_CN");
    std::ofstream(root / "probe.txt") << "plain";
    std::ofstream(root / "ZH_CN/probe.txt") << "chinese";
    struct Case {
        eng::LanguageType device;
        int language;
        bool chineseFirst;
    };
    const Case cases[] = {{eng::LanguageType::CHINESE, 1, true},
                          {eng::LanguageType::ENGLISH, 0, false},
                          {eng::LanguageType::ARABIC, 0, false},
                          {eng::LanguageType::GERMAN, 0, false}};
    for (const Case& c : cases) {
        newRun();
        eng::FileUtils* files = eng::FileUtils::getInstance();
        files->setDefaultResourceRootPath(root.dir());
        files->setSearchPaths({root.dir()});
        eng::Application::getInstance()->setCurrentLanguage(c.device);
        launch();
        EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), c.language) << int(c.device);
        const std::vector<std::string> paths = files->getSearchPaths();
        ASSERT_FALSE(paths.empty());
        EXPECT_EQ(paths.front() == root.dir() + "/ZH_CN/", c.chineseFirst) << paths.front();
        EXPECT_EQ(files->getStringFromFile("probe.txt"), c.chineseFirst ? "chinese" : "plain");
    }
    // A stored choice counts as the current language too.
    newRun();
    ConfigLanguageSetting::instance()->setCurLanguage(12);
    ConfigLanguageSetting::release();
    launch();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 0);
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey("LanguageType", -1), 0);
}

// Adverts go off for the store "China_Telecom" and the channel "AUDIT", and
// stay off; names are compared exactly.
TEST_F(StartUpTest, StoreAndChannelSwitchAdvertsOff) {
    struct Case {
        const char* store;
        const char* channel;
        bool off;
    };
    const Case cases[] = {{"China_Telecom", "GOOGLE", true}, {"GOOGLE_PLAY", "AUDIT", true},
                          {"China_Telecom", "AUDIT", true},  {"GOOGLE_PLAY", "GOOGLE", false},
                          {"china_telecom", "audit", false}, {"", "", false}};
    for (const Case& c : cases) {
        newRun();
        java.answer(FakeJavaSide::kStoreName, c.store);
        java.answer(FakeJavaSide::kChannel, c.channel);
        launch();
        EXPECT_EQ(YKPlatform::isAdsDisabled(), c.off) << c.store << "/" << c.channel;
        runFor(2.1);
        EXPECT_EQ(java.sent(kPrepareFullScreenAction).empty(), c.off) << c.store << "/" << c.channel;
        Common::showAds();
        EXPECT_EQ(java.sent(12).empty(), c.off);
    }
}

// Two seconds after the launch: the more-games feed, the rating offer and a
// full-screen advert made ready, once.
TEST_F(StartUpTest, TheSessionStartsTwoSecondsAfterTheLaunch) {
    launch();
    runFor(1.95);
    EXPECT_EQ(sessionOffers(), 0u);
    runFor(0.1);
    EXPECT_EQ(java.sent(kMoreGamesAction), (std::vector<std::string>{",1,QT7KWZAPN28XJD"}));
    ASSERT_EQ(java.sent(kRatingOnStartupAction).size(), 1u);
    EXPECT_EQ(java.sent(kRatingOnStartupAction)[0],
              std::string(",") + InfoDialog::kRatingMessage + "," + InfoDialog::storePageForChannel("") + ",0");
    EXPECT_EQ(java.sent(kPrepareFullScreenAction), (std::vector<std::string>{"bH2rTq9LxVe4NcKs8GwDa3Pm"}));
    EXPECT_TRUE(java.sent(kInterstitialAction).empty());  // no advert is shown at the start
    runFor(10);
    EXPECT_EQ(sessionOffers(), 2u);
}

// Back within 30 000 ms: the sounds resume and nothing more. From 30 000 ms on
// it is a new session: the resume advert for the three stores at once, the
// more-games feed and the rating offer after 2 s for every store.
TEST_F(StartUpTest, ResumingAroundTheThirtySecondBoundary) {
    struct Case {
        const char* store;
        int awayMs;
        bool newSession, resumeAdvert;
    };
    const Case cases[] = {
        {"AMAZON", 29999, false, false},       {"AMAZON", 30000, true, true},
        {"GOOGLE_PLAY", 45000, true, true},    {"CAFE_BAZAAR", 30000, true, true},
        {"China_Telecom", 30000, true, false}, {"SAMSUNG", 60000, true, false},
    };
    for (const Case& c : cases) {
        newRun();
        java.answer(FakeJavaSide::kStoreName, c.store);
        launch();
        runFor(3);
        const int sound = Common::sound().play("Common:button");
        ASSERT_GE(sound, 0);
        java.clear();
        eng::LogCapture log;
        background();
        EXPECT_FALSE(eng::Director::getInstance()->isAnimationRunning());
        EXPECT_EQ(eng::AudioEngine::getState(sound), eng::AudioEngine::AudioState::PAUSED);
        advanceMs(c.awayMs);
        foreground();
        EXPECT_TRUE(eng::Director::getInstance()->isAnimationRunning());
        EXPECT_EQ(eng::AudioEngine::getState(sound), eng::AudioEngine::AudioState::PLAYING);
        EXPECT_EQ(log.contains("applicationWillEnterForeground: session resume less than: 30000"), !c.newSession)
            << c.store << " " << c.awayMs;
        EXPECT_EQ(java.sent(kInterstitialAction), c.resumeAdvert ? std::vector<std::string>{"2"}
                                                                 : std::vector<std::string>{})
            << c.store << " " << c.awayMs;
        runFor(1.95);
        EXPECT_EQ(sessionOffers(), 0u);
        runFor(0.1);
        EXPECT_EQ(sessionOffers(), c.newSession ? 2u : 0u) << c.store << " " << c.awayMs;
        EXPECT_TRUE(java.sent(kPrepareFullScreenAction).empty());
    }
}

// An empty or nonsense answer from the Java side: no name, one log line, and
// the game goes on as for a store and channel without switches.
TEST_F(StartUpTest, EmptyOrNonsenseAnswersFromTheJavaSide) {
    const std::string nonsense[] = {"", "GOOGLE|PLAY", "China_Telecom,1", std::string(65, 'A'),
                                    std::string("AUD\0IT", 6), "\xff\xfe\x01", "  AUDIT"};
    for (const std::string& answer : nonsense) {
        newRun();
        java.answer(FakeJavaSide::kStoreName, answer);
        java.answer(FakeJavaSide::kChannel, answer);
        java.answer(FakeJavaSide::kAppVersion, answer);
        eng::LogCapture log;
        launch();
        EXPECT_FALSE(YKPlatform::isAdsDisabled());
        EXPECT_EQ(StoreFacts::storeName(), "");
        EXPECT_EQ(StoreFacts::channel(), "");
        EXPECT_EQ(StoreFacts::appVersion(), StoreFacts::kUnknownVersion);
        EXPECT_EQ(log.count("storeName: "), 1u);
        EXPECT_EQ(log.count("channel: "), 1u);
        EXPECT_EQ(log.count("appVersion: "), 1u);
        runFor(2.1);
        EXPECT_EQ(sessionOffers(), 2u);
    }
    newRun();
    java.answer(FakeJavaSide::kAppVersion, "2.4.1-b7");
    EXPECT_EQ(StoreFacts::appVersion(), "2.4.1-b7");
    EXPECT_TRUE(StoreFacts::isName("CAFE_BAZAAR"));
    EXPECT_FALSE(StoreFacts::isName("CAFE BAZAAR"));
}

} // namespace
