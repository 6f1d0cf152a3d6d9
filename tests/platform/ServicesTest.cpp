// The start of the platform layer with its first-run records, the services
// that need it, and the rules and caches of the advert and device services.
#include "BridgeFixture.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "platform/YKPlatform.h"

using bridgetest::BridgeTest;

namespace {
// Counts one action among the recorded calls, since a service may send others along with it; each
// comparison adds 0 or 1.
int countOf(const std::vector<YKJavaSide::Call>& calls, int action) {
    int n = 0;
    for (const auto& c : calls) n += c.action == action;
    return n;
}

} // namespace

// The two answers change at different moments: isInstallRun turns false at the very first start,
// while isFirstRunAfterInstall stays true through that whole run and turns false at the start of
// the second.
TEST_F(BridgeTest, FirstRunRecordsOverTwoRuns) {
    // First run after installation.
    EXPECT_TRUE(YKPlatform::isFirstRunAfterInstall());
    EXPECT_TRUE(YKPlatform::isInstallRun());
    YKPlatform::start("zelly", 1);
    EXPECT_TRUE(YKPlatform::isFirstRunAfterInstall());
    EXPECT_FALSE(YKPlatform::isInstallRun());
    // A second start writes nothing and makes no new timer.
    YKUtilsTimer* timer = YKUtilsTimer::current();
    YKPlatform::start("zelly", 1);
    EXPECT_EQ(YKUtilsTimer::current(), timer);
    EXPECT_TRUE(YKPlatform::isFirstRunAfterInstall());

    restart();
    // Before start is called in the second run, the answer still comes from what the first run
    // stored.
    EXPECT_TRUE(YKPlatform::isFirstRunAfterInstall());
    EXPECT_FALSE(YKPlatform::isInstallRun());
    YKPlatform::start("zelly", 1);
    // The old pointer is only compared, never followed, as its timer belonged to the run before.
    EXPECT_NE(YKUtilsTimer::current(), timer);
    EXPECT_FALSE(YKPlatform::isFirstRunAfterInstall());

    restart();
    YKPlatform::start("zelly", 1);
    EXPECT_FALSE(YKPlatform::isFirstRunAfterInstall());
    EXPECT_FALSE(YKPlatform::isInstallRun());
}

TEST_F(BridgeTest, ServicesThatNeedStartEndTheDirectorWithoutIt) {
    REQUIRE_JAVA();
    eng::LogCapture log;
    YKPlatform::showAds("KEY", 'b', -2, -1, 0, 0, YKAlignmentDesign, eng::Vec2());
    EXPECT_TRUE(log.contains("showAds: please call ::start"));
    EXPECT_TRUE(director()->hasEnded());
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    EXPECT_EQ(YKPlatform::getAdsLastPosY(), -1);

    // The director has already ended by now, so this service is judged by its log line and by
    // sending nothing.
    YKPlatform::updateMoreGameData("feed", true, "APPKEY");
    EXPECT_TRUE(log.contains("updateMoreGameData: please call ::start"));
    EXPECT_EQ(YKJavaSide::callCount(), 0);
}

TEST_F(BridgeTest, AdvertsOffSendNothingButStillCountAndRemember) {
    REQUIRE_JAVA();
    YKPlatform::start("zelly", 1);
    YKPlatform::setAdsDisabled(true);
    // The fourth argument, 33, is the position that getAdsLastPosY gives back, even though no
    // advert is requested.
    YKPlatform::showAds("KEY", 'b', 10, 33, 0, 0, YKAlignmentDesign, eng::Vec2());
    EXPECT_EQ(YKPlatform::getAdsLastPosY(), 33);
    YKPlatform::prepareAdsFullScreen("k");
    YKPlatform::showAdsFullScreen();
    // The Java side would answer that an interstitial is ready, yet the result is false while
    // adverts are off; the same answer counts once they are on again.
    YKJavaSide::setRetString(118, "1");
    EXPECT_FALSE(YKPlatform::isInterstitialReady(YKChartboostLocationDefault));
    YKPlatform::showChartboost(5, true, true, YKChartboostLocationDefault);  // resets the counter, sends nothing
    // The count runs from the beginning of the test, so start and the readiness question sent
    // nothing either.
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    YKPlatform::setAdsDisabled(false);
    EXPECT_TRUE(YKPlatform::isInterstitialReady(YKChartboostLocationDefault));
    // The counter was reset by the forced call: the 2nd call from here shows with n = 2.
    YKJavaSide::clearCalls();
    YKPlatform::showChartboost(2, false, false, YKChartboostLocationDefault);
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    YKPlatform::showChartboost(2, false, false, YKChartboostLocationDefault);
    EXPECT_EQ(countOf(calls(), 31), 1);
    // The cross-promotion interstitial does not look at the switch.
    YKPlatform::setAdsDisabled(true);
    YKPlatform::showMarlixCrossInterstitial();
    EXPECT_EQ(lastCall().action, 135);
}

TEST_F(BridgeTest, InterstitialsShowOnEveryNthCallOrWhenForced) {
    REQUIRE_JAVA();
    // The rows share one counter, so their order matters. With n = 2 the first call counts 1 and
    // the second shows and resets; the third counts 1 again, and the fourth shows only because it
    // is forced, which resets too. With n = 0 nothing shows unless forced, and with n = 1 every
    // call shows.
    struct Step {
        int n;
        bool force1, force2;
        bool shows;
    } steps[] = {
        {2, false, false, false}, {2, false, false, true},  {2, false, false, false},
        {3, false, true, true},   {0, false, false, false}, {0, false, false, false},
        {0, true, false, true},   {1, false, false, true},  {1, false, false, true},
    };
    int i = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(i++);
        YKJavaSide::clearCalls();
        YKPlatform::showChartboost(s.n, s.force1, s.force2, YKChartboostLocationStartup);
        EXPECT_EQ(countOf(calls(), 31), s.shows ? 1 : 0);
        if (s.shows) {
            EXPECT_EQ(lastCall().data, "1");
        }
    }
}

TEST_F(BridgeTest, ThePlayButtonShowsNoInterstitialOnTheFirstPlayAndAtMostOnceIn3Seconds) {
    REQUIRE_JAVA();
    YKPlatform::showChartboostOnPlayButton(false, true, false, 1);  // the very first play: only the flag
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    // The default passed is true, so false proves that the flag was written.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("isFirstPlay", true));
    eng::Clock::advance(1.0);
    YKPlatform::showChartboostOnPlayButton(false, true, false, 1);  // within 3000 ms of the last accepted
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    // The first play counts as accepted although it showed nothing. The clock now stands 3.5
    // seconds after it, past the 3000 ms limit. The refused call at 1.0 second did not restart the
    // wait; otherwise only 2.5 seconds would have passed and this call would be refused too.
    eng::Clock::advance(2.5);
    YKPlatform::showChartboostOnPlayButton(false, true, false, 1);
    EXPECT_EQ(countOf(calls(), 31), 1);
    EXPECT_EQ(lastCall().data, "1");

    // Start-up: nothing in the first run after installation or when skipped.
    YKJavaSide::clearCalls();
    YKPlatform::showChartboostOnAppStartup(false, true, false, 1);
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    // Start, restart and start again bring the test into a second run, so the next call is held
    // back by its first argument, the skip, alone.
    YKPlatform::start("zelly", 1);
    restart();
    YKPlatform::start("zelly", 1);
    YKPlatform::showChartboostOnAppStartup(true, true, false, 1);
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    YKPlatform::showChartboostOnAppStartup(false, true, false, 1);
    YKPlatform::showChartboostOnAppResume(false, true, 1);
    ASSERT_EQ(calls().size(), 2u);
    // The data names the place: "1" for start-up, "2" for resume.
    EXPECT_EQ(calls()[0].data, "1");
    EXPECT_EQ(calls()[1].data, "2");
}

TEST_F(BridgeTest, MoreGamesAndRatingFollowTheChannel) {
    REQUIRE_JAVA();
    eng::LogCapture log;
    // An alignment of 74 is refused with a log line before anything is sent.
    YKPlatform::showMoreGameButtonNew(74, 74, 0, 1, false);
    EXPECT_EQ(YKJavaSide::callCount(), 0);
    EXPECT_TRUE(log.contains("showMoreGameButtonNew: Wrong Alignment Parameter for showMoreGameButtonNew."));

    YKJavaSide::setRetString(126, "GOOGLE_PLAY");
    YKPlatform::firstTimeRating(nullptr, "Rate us", "market://z");
    EXPECT_EQ(lastCall().action, 124);
    // A null title becomes an empty part, but its comma stays, so the other two texts keep their
    // places.
    EXPECT_EQ(lastCall().data, ",Rate us,market://z");

    // Empty answers are not cached; the first non-empty one is, for good.
    YKJavaSide::clearCalls();
    YKJavaSide::setRetString(78, "");
    EXPECT_EQ(YKPlatform::getPlatformStoreName(), "");
    YKJavaSide::setRetString(78, "AMAZON");
    EXPECT_EQ(YKPlatform::getPlatformStoreName(), "AMAZON");
    YKJavaSide::setRetString(78, "GOOGLE_PLAY");
    EXPECT_EQ(YKPlatform::getPlatformStoreName(), "AMAZON");
    // Three different answers were offered but the bridge was asked twice: once for the empty one
    // and once for "AMAZON", which then served the third call.
    EXPECT_EQ(countOf(calls(), 78), 2);

    YKJavaSide::setRetString(79, "");
    // An empty answer means enabled; "0" turns it off, and the change is seen at once because this
    // answer is not cached.
    EXPECT_TRUE(YKPlatform::isMoreGameEnabled());
    YKJavaSide::setRetString(79, "0");
    EXPECT_FALSE(YKPlatform::isMoreGameEnabled());

    YKJavaSide::setRetString(136, "Y");
    YKPlatform::setMarlixNativeAndroidVersion(2);
    EXPECT_TRUE(YKPlatform::isUseNewAndroidAdRule());
}

TEST_F(BridgeTest, DeviceFactsAndAnswersOfTheServices) {
    REQUIRE_JAVA();
    YKJavaSide::setRetString(33, "Android SM-T510");
    EXPECT_TRUE(YKPlatform::isLowPerformanceDevice());
    YKJavaSide::setRetString(33, "iPad2");  // cached: the change is not seen
    EXPECT_TRUE(YKPlatform::isLowPerformanceDevice());
    EXPECT_EQ(YKPlatform::getDeviceType(), "Android SM-T510");
    EXPECT_EQ(countOf(calls(), 33), 1);
    EXPECT_FALSE(YKPlatform::isSmallScreen());
    EXPECT_FALSE(YKPlatform::isIPhone5());
    EXPECT_FALSE(YKPlatform::isIosLowPerformanceDevice());

    // The device type was cached by the first question, so a restart is needed before a new answer
    // can be seen.
    restart();
    YKJavaSide::setRetString(33, "iPadMini1");
    // The narrower check accepts the iPad 2 alone, the wider one the first iPad mini as well.
    EXPECT_FALSE(YKPlatform::isIosLowPerformanceDeviceIPad2());
    EXPECT_TRUE(YKPlatform::isIosLowPerformanceDeviceIPad2Mini1());

    struct {
        const char* answer;
        bool back;
        int uptime;
    } rows[] = {{"10", true, 10}, {"0", false, 0}, {"", false, 0}, {"1x", true, 1}, {"99999999999999", false, 2147483647}};
    // Uptime takes the leading digits, so "1x" is 1, an empty answer is 0 and a number too large
    // stops at 2147483647. That last answer is still no back press, so backPressed is not simply
    // uptime's number tested for zero.
    for (const auto& r : rows) {
        YKJavaSide::setRetString(32, r.answer);
        YKJavaSide::setRetString(80, r.answer);
        EXPECT_EQ(YKPlatform::backPressed(), r.back) << r.answer;
        EXPECT_EQ(YKPlatform::getSystemUptime(), r.uptime) << r.answer;
    }
    YKJavaSide::setRetString(64, "Y");
    // A small "y" is not a yes; the comparison heeds case.
    YKJavaSide::setRetString(104, "y");
    EXPECT_TRUE(YKPlatform::isNetworkAvailable());
    EXPECT_FALSE(YKPlatform::isWifiNetworkAvailable());
    // No answer was set for these two in this test, so they show the fallback values.
    EXPECT_EQ(YKPlatform::getSystemLanguage(), "EN");
    EXPECT_EQ(YKPlatform::getIOSDisplayScaleTimes(), 1);
}

TEST_F(BridgeTest, PermissionTexts) {
    using V = std::vector<AndroidPermission>;
    EXPECT_EQ(YKPlatform::permission2Str({}), "");
    EXPECT_EQ(YKPlatform::permission2Str({AndroidPermissionCamera, AndroidPermissionRecordAudio}), "1,2");
    // An empty part between commas reads as 0, but a comma at the end adds no entry, so "1,2,"
    // gives two values and "," gives a single 0. Text that is no number is 0, and a number too
    // large stops at 2147483647.
    struct {
        const char* text;
        std::vector<int> want;
    } rows[] = {{"", {}}, {"1,,3", {1, 0, 3}}, {"1,2,", {1, 2}}, {",", {0}}, {"7", {7}}, {"x,99999999999", {0, 2147483647}}};
    for (const auto& r : rows) {
        V got = YKPlatform::str2Permission(r.text);
        std::vector<int> ints(got.begin(), got.end());
        EXPECT_EQ(ints, r.want) << r.text;
    }
}
