// The home page as a player meets it, on the virtual clock with injected
// touches: the intro step by step, a skip, the title's taps, the start button
// (released inside and outside), the Arabic and Chinese rules, the health
// notice of the audit channel, the z-orders of its pieces, and a page whose
// layout or skeletons are missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "core/Common.h"
#include "core/GameManager.h"
#include "core/P301.h"
#include "core/ToolBarAndDialog.h"
#include "engine/base/Log.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKButton.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSprite.h"
#include "platform/QMModalDialog.h"
#include "platform/QMToolbar.h"
#include "platform/YKPlatform.h"

namespace {

const eng::Vec2 kStartAt(681.5f, 110);
const eng::Vec2 kEmptyGround(200, 420);  // on the page, away from every button

class HomePageTest : public SceneFixture {
protected:
    // The home page for a channel and a language, entered.
    P301* open(const char* channel = "GOOGLE_PLAY", int language = 0) {
        java.answer(FakeJavaSide::kChannel, channel);
        useLanguage(language);
        runScene(P301::createScene(nullptr));
        page = runningLayer<P301>();
        zelly = characters.created.empty() ? nullptr : characters.created.back();
        return page;
    }
    static std::string playing(YKSkeletonAnimation* skeleton) {
        return skeleton ? skeleton->getPlayingAnimationName(0) : "<none>";
    }
    // A key the controller started a sound for (preloading alone makes a record too).
    static bool played(const char* key) {
        const ConParam* record = Common::sound().findConParam(key);
        return record && record->audioId >= 0;
    }
    static eng::Vec2 middleOf(eng::Node* node) {
        const eng::Rect box = YKBase::convertToYKBase(node)->getContentRectInWorld();
        return {box.getMidX(), box.getMidY()};
    }
    void tapAt(const eng::Vec2& at) {
        tap(1, at);
        frame();
    }
    // The clock since the page was entered, in seconds, advanced to `t`.
    void runTo(double t) { runFor(t - (eng::Clock::now() - _entered)); }
    void markEntered() { _entered = eng::Clock::now(); }
    bool zellyDid(const std::string& call) const {
        return zelly && std::find(zelly->calls.begin(), zelly->calls.end(), call) != zelly->calls.end();
    }
    uint8_t zellyOpacity() const { return zelly->getModelSkeleton()->getDisplayedOpacity(); }

    P301* page = nullptr;
    LayoutCharacter* zelly = nullptr;
    double _entered = 0;
};

// --- the intro ----------------------------------------------------------------------------------

TEST_F(HomePageTest, TheIntroBringsEachPieceInOnTime) {
    ASSERT_NE(open(), nullptr);
    markEntered();
    YKSkeletonAnimation* earth = page->getEarth();
    ASSERT_NE(earth, nullptr);
    ASSERT_NE(zelly, nullptr);
    const eng::Vec2 earthHome = earth->getSavedPosition();
    EXPECT_EQ(earth->getPosition(), earthHome - eng::Vec2(0, P301::kRiseBy));
    EXPECT_EQ(page->getClouds()->getPosition(), page->getClouds()->getSavedPosition() - eng::Vec2(0, P301::kRiseBy));
    EXPECT_EQ(playing(earth), "aniIdle");
    for (YKSkeletonAnimation* piece : {page->getTitle(), page->getTitleT(), page->getStart()})
        EXPECT_FALSE(piece->isVisible());
    EXPECT_FALSE(page->getStart()->isEnabled());
    EXPECT_FALSE(page->getTitleT()->isEnabled());
    EXPECT_EQ(zelly->getPosition(), eng::Vec2(P301::kZellyStartX, P301::kZellyStartY));
    EXPECT_TRUE(zelly->isVisible());
    EXPECT_EQ(zellyOpacity(), 0);
    EXPECT_FLOAT_EQ(zelly->getModelSkeleton()->getScaleX(), -P301::kZellyScale);
    EXPECT_FLOAT_EQ(zelly->getModelSkeleton()->getScaleY(), P301::kZellyScale);
    EXPECT_EQ(zelly->calls.front(), "clothes -1");
    EXPECT_TRUE(played("Intro:sfx_02"));
    EXPECT_FALSE(played("Intro:sfx_02_1"));

    runTo(1.0 + 2 * kFrame);  // the earth has risen; the title comes in
    EXPECT_EQ(earth->getPosition(), earthHome);
    EXPECT_TRUE(page->getTitle()->isVisible());
    EXPECT_EQ(playing(page->getTitle()), "aniIn");
    EXPECT_FALSE(page->getTitleT()->isVisible());

    runTo(1.2 + 2 * kFrame);  // title_T in, and tappable
    EXPECT_TRUE(page->getTitleT()->isVisible());
    EXPECT_TRUE(page->getTitleT()->isEnabled());
    EXPECT_EQ(playing(page->getTitleT()), "aniIn");

    runTo(2.4 + 2 * kFrame);  // title_T's "aniIn" (1.2 s) is over
    EXPECT_EQ(playing(page->getTitleT()), "aniFix01");
    EXPECT_EQ(playing(earth), "aniOpen");
    EXPECT_FALSE(played("Zelly:intro"));
    runTo(2.5 + 2 * kFrame);  // the title's "aniIn" (1.5 s) is over
    EXPECT_TRUE(played("Zelly:intro"));
    EXPECT_EQ(playing(page->getTitle()), "aniIdle");

    runTo(2.9 - 2 * kFrame);  // Zelly waits half a second, then fades in
    EXPECT_EQ(zellyOpacity(), 0);
    runTo(3.4 + 4 * kFrame);
    EXPECT_EQ(zellyOpacity(), 255);
    EXPECT_TRUE(zellyDid("aniWalk"));
    EXPECT_EQ(playing(page->getTitleT()), "aniIdle01");

    runTo(5.4 + 2 * kFrame);  // walked onto the earth: happy
    EXPECT_EQ(zelly->getPosition(), eng::Vec2(P301::kZellyStartX, P301::kZellyEndY));
    EXPECT_EQ(playing(zelly->getModelSkeleton()), "aniHappy");
    EXPECT_FALSE(page->getStart()->isVisible());

    runTo(5.9 + 2 * kFrame);  // the start button and the toolbar come in
    EXPECT_TRUE(page->getStart()->isVisible());
    EXPECT_EQ(playing(page->getStart()), "aniApp");
    EXPECT_TRUE(zellyDid("say happy"));
    EXPECT_FALSE(page->isIntroDone());
    EXPECT_FALSE(page->getStart()->isEnabled());

    runTo(6.6 + 2 * kFrame);  // "aniHappy" (1.2 s) ends the intro
    EXPECT_TRUE(page->isIntroDone());
    EXPECT_TRUE(zellyDid("aniRun"));
    EXPECT_EQ(playing(earth), "aniAction");
    EXPECT_EQ(YKUtils::s_currentBGMusic, "sound/BGM_homepage1.mp3");
    EXPECT_TRUE(page->isTitleTapAllowed());

    runTo(6.7 + 2 * kFrame);  // "aniApp" (0.8 s) is over: start works
    EXPECT_TRUE(page->getStart()->isEnabled());
    EXPECT_EQ(playing(page->getStart()), "aniIdle");
    ToolBarAndDialog* bar = page->getToolBarAndDialog();
    for (int tag : {126, 131, 3102, 115}) {
        YKButton* button = bar->getButton(tag);
        EXPECT_EQ(button->getPosition(), button->getSavedPosition()) << tag;
    }

    // The earth turns a degree every 0.08 s, the clouds every 0.4 s.
    const float earthTurn = earth->getRotation(), cloudTurn = page->getClouds()->getRotation();
    runFor(0.8);
    EXPECT_NEAR(earth->getRotation() - earthTurn, -10, 0.3);
    EXPECT_NEAR(page->getClouds()->getRotation() - cloudTurn, -2, 0.1);
}

TEST_F(HomePageTest, ChineseHearsItsOwnIntroVoice) {
    open("GOOGLE_PLAY", 1);
    EXPECT_TRUE(played("Intro:sfx_02_1"));
    EXPECT_FALSE(played("Intro:sfx_02"));
}

// --- skip -----------------------------------------------------------------------------------------

TEST_F(HomePageTest, ATouchInTheFirstSecondPutsEverythingInItsFinalPlace) {
    open();
    markEntered();
    runTo(0.5);
    tapAt(kEmptyGround);
    EXPECT_TRUE(page->isIntroDone());
    for (YKSkeletonAnimation* piece : {page->getEarth(), page->getClouds()}) {
        EXPECT_EQ(piece->getPosition(), eng::Vec2(P301::kSkipX, P301::kSkipY));
        EXPECT_TRUE(piece->isVisible());
    }
    for (YKSkeletonAnimation* piece : {page->getTitle(), page->getTitleT(), page->getStart()}) EXPECT_TRUE(piece->isVisible());
    EXPECT_TRUE(page->getStart()->isEnabled());
    EXPECT_TRUE(page->getTitleT()->isEnabled());
    EXPECT_TRUE(page->isTitleTapAllowed());
    EXPECT_EQ(playing(page->getStart()), "aniIdle");
    EXPECT_EQ(playing(page->getTitle()), "aniIdle");
    EXPECT_EQ(playing(page->getTitleT()), "aniIdle01");
    EXPECT_EQ(playing(page->getEarth()), "aniAction");
    EXPECT_EQ(zelly->getPosition(), eng::Vec2(P301::kZellyStartX, P301::kZellyEndY));
    EXPECT_EQ(zellyOpacity(), 255);
    EXPECT_TRUE(zellyDid("aniRun"));
    EXPECT_EQ(YKUtils::s_currentBGMusic, "sound/BGM_homepage1.mp3");

    // Earth and clouds turn at the same speed after a skip.
    runFor(0.8);
    EXPECT_NEAR(page->getEarth()->getRotation(), -10, 0.3);
    EXPECT_NEAR(page->getClouds()->getRotation(), -10, 0.3);
    ToolBarAndDialog* bar = page->getToolBarAndDialog();
    for (int tag : {126, 131, 3102, 115})
        EXPECT_EQ(bar->getButton(tag)->getPosition(), bar->getButton(tag)->getSavedPosition()) << tag;

    // Nothing of the intro comes back later, and the start button works at once.
    runTo(8);
    EXPECT_EQ(zelly->getPosition(), eng::Vec2(P301::kZellyStartX, P301::kZellyEndY));
    EXPECT_EQ(playing(page->getTitleT()), "aniIdle01");
    java.clear();
    tapAt(kStartAt);
    runFor(0.5);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeStart);
    EXPECT_EQ(java.sent(FakeJavaSide::kHideMoreGames).size(), 1u);
}

// Stopped in the middle of a shake, the ground goes back to its place.
TEST_F(HomePageTest, ASkipDuringTheShakeLeavesTheGroundInPlace) {
    open();
    markEntered();
    const eng::Vec2 ground = page->getRollingLayer()->getPosition();
    runTo(1.15);  // the title's shake is under way
    EXPECT_NE(page->getRollingLayer()->getPosition(), ground);
    tapAt(kEmptyGround);
    EXPECT_EQ(page->getRollingLayer()->getPosition(), ground);
    runFor(1);
    EXPECT_EQ(page->getRollingLayer()->getPosition(), ground);
}

// --- start -----------------------------------------------------------------------------------------

TEST_F(HomePageTest, StartWaitsForTheIntroAndSquashesWhilePressed) {
    open();
    markEntered();
    runTo(6.0);  // the button is there but the intro is not done: a touch skips
    down(1, kStartAt);
    frame();
    EXPECT_TRUE(page->isIntroDone());
    EXPECT_FLOAT_EQ(page->getStart()->getScale(), 1);
    up(1, kStartAt);
    frame();
    EXPECT_NE(GameManager::getInstance()->getJumpType(), kJumpTypeStart);

    down(1, kStartAt);
    runFor(0.35 + 3 * kFrame);
    EXPECT_TRUE(played("Common:sfx_09"));
    EXPECT_NEAR(page->getStart()->getScale(), 0.9, 1e-3);
    EXPECT_FALSE(page->isStartPressed());
    up(1, kStartAt);
    frame();
    EXPECT_TRUE(played("Common:sfx_05"));
    EXPECT_TRUE(page->isStartPressed());
    EXPECT_NE(GameManager::getInstance()->getJumpType(), kJumpTypeStart);  // after the release scaling
    runFor(0.37);
    EXPECT_NEAR(page->getStart()->getScale(), 1, 1e-3);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeStart);
}

TEST_F(HomePageTest, ReleasingOutsideTheEnlargedButtonOnlyScalesBack) {
    open();
    markEntered();
    tapAt(kEmptyGround);  // skip
    const eng::Rect button = page->getContentRectInJson(page->getStart(), 1.2f, 1.2f);
    down(1, kStartAt);
    frame();
    // Just outside the enlarged rectangle, above it.
    up(1, eng::Vec2(kStartAt.x, button.getMaxY() + 2));
    runFor(0.5);
    EXPECT_FALSE(page->isStartPressed());
    EXPECT_NEAR(page->getStart()->getScale(), 1, 1e-3);
    EXPECT_NE(GameManager::getInstance()->getJumpType(), kJumpTypeStart);
    // Just inside it, beyond the button's own edge: a press.
    down(1, kStartAt);
    frame();
    up(1, eng::Vec2(kStartAt.x, button.getMaxY() - 2));
    runFor(0.5);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeStart);
}

// The core alone has no town map registered: the change does not start, the
// page stays, and its start button works again for the next try.
TEST_F(HomePageTest, AStartThatLeadsNowhereLeavesTheButtonWorking) {
    open();
    tapAt(kEmptyGround);  // skip
    eng::LogCapture log;
    for (int attempt = 0; attempt < 2; ++attempt) {
        java.clear();
        tapAt(kStartAt);
        runFor(0.5);
        EXPECT_EQ(java.sent(FakeJavaSide::kHideMoreGames).size(), 1u) << attempt;
        EXPECT_FALSE(page->isStartPressed()) << attempt;
    }
    EXPECT_TRUE(log.contains("the town map did not load; start works again"));
    EXPECT_EQ(director->getRunningScene()->getChildren().front(), page);
}

// --- the title's taps ---------------------------------------------------------------------------------

TEST_F(HomePageTest, TitleTapsAlternateAndWaitForTheirFixAnimation) {
    open();
    tapAt(kEmptyGround);  // skip: taps allowed
    YKSkeletonAnimation* titleT = page->getTitleT();
    const eng::Vec2 at = middleOf(titleT);
    struct Tap {
        const char* tap;
        const char* fix;
        const char* idle;
        int variant;
    };
    for (const Tap& t : {Tap{"aniTap01", "aniFix02", "aniIdle02", 1}, Tap{"aniTap02", "aniFix01", "aniIdle01", 2},
                         Tap{"aniTap01", "aniFix02", "aniIdle02", 1}}) {
        SCOPED_TRACE(t.tap);
        tapAt(at);
        EXPECT_EQ(page->getTitleTapVariant(), t.variant);
        EXPECT_EQ(playing(titleT), t.tap);
        EXPECT_FALSE(page->isTitleTapAllowed());
        EXPECT_TRUE(played("Intro:sfx_03"));
        runFor(0.5);
        tapAt(at);  // during the tap: ignored
        EXPECT_EQ(page->getTitleTapVariant(), t.variant);
        runFor(0.5);
        EXPECT_EQ(playing(titleT), t.fix);
        tapAt(at);  // during the fix: ignored
        EXPECT_EQ(page->getTitleTapVariant(), t.variant);
        runFor(0.6);
        EXPECT_EQ(playing(titleT), t.idle);
        EXPECT_TRUE(page->isTitleTapAllowed());
    }
}

// --- languages, channels, z-orders ---------------------------------------------------------------------

TEST_F(HomePageTest, ArabicShowsTheLogoInsteadOfTheTitleAtAllTimes) {
    open("GOOGLE_PLAY", 12);
    markEntered();
    YKSprite* logo = page->getArabicLogo();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getParent(), page);
    EXPECT_EQ(logo->getLocalZOrder(), page->getTitle()->getLocalZOrder());
    EXPECT_EQ(logo->getPosition(), eng::Vec2(0.5f * kDesignWidth, 0.825f * kDesignHeight));
    EXPECT_EQ(logo->getSavedPosition(), logo->getPosition());
    EXPECT_FLOAT_EQ(logo->getScale(), 0.7f);
    EXPECT_EQ(logo->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
    for (double t : {0.5, 1.1, 1.3, 2.5, 4.0, 6.0, 7.0}) {
        runTo(t);
        EXPECT_FALSE(page->getTitle()->isVisible()) << t;
        EXPECT_FALSE(page->getTitleT()->isVisible()) << t;
    }
    tapAt(kEmptyGround);
    EXPECT_FALSE(page->getTitle()->isVisible());
    EXPECT_FALSE(page->getTitleT()->isVisible());
}

class HealthNoticeTest : public HomePageTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HealthNoticeTest, OnlyTheAuditChannelShowsTheHealthNotice) {
    open(GetParam());
    eng::Node* notice = page->getSceneJson()->getSubNode("HealthNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->isVisible(), std::string(GetParam()) == "AUDIT");
}

INSTANTIATE_TEST_SUITE_P(Channels, HealthNoticeTest, ::testing::Values("AUDIT", "GOOGLE_PLAY", "OPPO"));

TEST_F(HomePageTest, EveryPieceSitsAtItsZOrder) {
    open("GOOGLE_PLAY", 12);
    EXPECT_EQ(page->getSceneJson()->getLocalZOrder(), 0);
    QMToolbar* toolbar = page->getToolBarAndDialog()->getToolbar();
    EXPECT_EQ(toolbar->getParent(), page);
    EXPECT_EQ(toolbar->getLocalZOrder(), 0);
    EXPECT_GT(toolbar->getOrderOfArrival(), page->getSceneJson()->getOrderOfArrival());  // drawn over the layout
    EXPECT_EQ(page->getMenuLayer()->getLocalZOrder(), Base::kMenuLayerZOrder);
    EXPECT_EQ(zelly->getParent(), page->getRollingLayer());
    EXPECT_EQ(zelly->getLocalZOrder(), P301::kZellyZOrder);
    EXPECT_EQ(page->getArabicLogo()->getLocalZOrder(), 4);
    // The layout's own order: clouds, earth, the ground with Zelly, title, start.
    EXPECT_LT(page->getClouds()->getLocalZOrder(), page->getEarth()->getLocalZOrder());
    EXPECT_LT(page->getEarth()->getLocalZOrder(), page->getRollingLayer()->getLocalZOrder());
    EXPECT_LT(page->getRollingLayer()->getLocalZOrder(), page->getTitle()->getLocalZOrder());
    EXPECT_LT(page->getTitle()->getLocalZOrder(), page->getStart()->getLocalZOrder());
    QMModalDialog* dialog = page->getToolBarAndDialog()->showInfoDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), page);
    EXPECT_EQ(dialog->getLocalZOrder(), ToolBarAndDialog::kInfoDialogZOrder);
}

// The home page has no back button and shows no banner; BACK asks to quit.
TEST_F(HomePageTest, BackAsksTheJavaSideToQuit) {
    open();
    EXPECT_EQ(page->getBackButton(), nullptr);
    java.clear();
    eng::TouchInput::keyPressed(eng::EventKeyboard::KeyCode::KEY_BACK);
    eng::TouchInput::keyReleased(eng::EventKeyboard::KeyCode::KEY_BACK);
    frame();
    EXPECT_EQ(java.sent(FakeJavaSide::kQuit), std::vector<std::string>{""});
}

// --- missing pieces --------------------------------------------------------------------------------------

class BrokenHomePageTest : public HomePageTest {
protected:
    void SetUp() override {
        HomePageTest::SetUp();
        _override = std::make_unique<testsupport::TempFolder>("home-override");
        std::filesystem::create_directories(_override->dir() + "/game/json");
        eng::FileUtils::getInstance()->setSearchPaths({_override->dir(), ZELLY_ASSETS_DIR});
    }
    // Writes the page's layout as `text` over the pack's.
    void writeLayout(const std::string& text) {
        std::ofstream(_override->dir() + "/game/json/p301_homepage.json", std::ios::binary) << text;
        eng::FileUtils::getInstance()->purgeCachedEntries();
    }
    static std::string packLayout() {
        std::ifstream in(std::string(ZELLY_ASSETS_DIR) + "/" + P301::kLayout, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::unique_ptr<testsupport::TempFolder> _override;
};

TEST_F(BrokenHomePageTest, WithoutItsLayoutThePageStillLeadsOn) {
    writeLayout("{ not a layout");
    eng::LogCapture log;
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(page->getSceneJson(), nullptr);
    EXPECT_TRUE(log.contains("scene layout missing"));
    EXPECT_TRUE(log.contains("no start button"));
    runFor(8);  // the intro runs its course without pieces
    EXPECT_TRUE(page->isIntroDone());
    EXPECT_EQ(zelly->getParent(), page);
    tapAt(kEmptyGround);  // no start button: a tap on the page starts
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeStart);
}

TEST_F(BrokenHomePageTest, AMissingSkeletonLeavesTheRestOfTheIntro) {
    std::string text = packLayout();
    const std::string from = "game/skeleton/p301_homepage/title_T.json";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "game/skeleton/p301_homepage/no_such.json");
    writeLayout(text);
    eng::LogCapture log;
    open();
    // The layout keeps an empty skeleton in its place.
    EXPECT_EQ(page->getTitleT() ? page->getTitleT()->getAnimation("aniIn") : nullptr, nullptr);
    runFor(7.5);
    EXPECT_TRUE(log.contains("going on without aniIn"));
    EXPECT_TRUE(page->isIntroDone());
    EXPECT_TRUE(page->getStart()->isEnabled());
    tapAt(kStartAt);
    runFor(0.5);
    EXPECT_EQ(GameManager::getInstance()->getJumpType(), kJumpTypeStart);
}

TEST_F(BrokenHomePageTest, WithoutZellyTheIntroStillEnds) {
    characters.makeCharacters = false;
    eng::LogCapture log;
    open();
    EXPECT_EQ(page->getZelly(), nullptr);
    EXPECT_TRUE(log.contains("Zelly could not be made"));
    runFor(7.5);
    EXPECT_TRUE(page->isIntroDone());
    EXPECT_TRUE(page->getStart()->isEnabled());
}

} // namespace
