// Every outgoing action code reaches the Java side through its method, with
// its integer argument and its data text joined exactly as the Java side
// expects (one table of cases), over the real JVM.
#include <cstdio>
#include <functional>

#include "BridgeFixture.h"
#include "engine/base/Log.h"
#include "platform/YKJavaBridge.h"
#include "platform/YKPlatform.h"

using bridgetest::BridgeTest;

namespace {
// One call the Java side must have recorded. In the table, kind 'V' goes with callaction_void, 'C'
// with callaction_void_callback and 'R' with callaction_retstr, so a row also fixes which Java
// method carries the action.
struct Expected {
    char kind;
    int action;
    // In the 'C' rows this is the integer the caller gave, such as 5 for showMessageYesNo, or -1
    // for showMessage. The 'V' and 'R' rows expect 0.
    int argument;
    const char* data;  // null: a null Java string
};

// A row of the table: one native call and what it must send. A call may send more than once, as
// promptForRating does with 23 and then 43, so the expected sends form an ordered list.
struct Case {
    const char* what;
    // Held as a function, so building the table sends nothing. The call runs inside the loop,
    // after the earlier records are cleared.
    std::function<void()> call;
    std::vector<Expected> sent;
};

// A callback for the calls that require one. The table checks the outgoing half alone, so whatever
// comes back is ignored.
void noAnswer(int, const char*) {}

// Writes a recorded call on one line for a failure message: kind 'C', action 3, argument 5 and
// data "T|Quit?" give "C 3 5 'T|Quit?'". Null data shows as <null>, which keeps it apart from an
// empty text, shown as ''.
std::string describe(const YKJavaSide::Call& c) {
    return std::string(1, c.kind) + " " + std::to_string(c.action) + " " + std::to_string(c.argument) + " '" +
           (c.hasData ? c.data : "<null>") + "'";
}
} // namespace

TEST_F(BridgeTest, EveryOutgoingCodeSendsItsDataAsTheJavaSideJoinsIt) {
    REQUIRE_JAVA();
    // Runs before the loop, whose clearCalls drops anything recorded up to then, so what start
    // sends is not counted in a row.
    YKPlatform::start("zelly", 1);
    // The separator belongs to the action: '|' for 2 and 3, ',' for 12 and 22, '|||' for 1 and
    // 139. Nulls differ too. sendEMail keeps the places of null texts, giving "to@x|Hi||", while
    // showMessageYesNo drops a null title together with its separator, giving "Quit?".
    // showMessage3Button does both: a null title leaves "|M|A|B", and a null third button adds
    // nothing. The order may also change on the way: facebookUploadPhoto takes the id last and
    // sends it first.
    const Case cases[] = {
        {"openURL", [] { YKPlatform::openURL("http://a.b/c", false); }, {{'V', 1, 0, "http://a.b/c"}}},
        {"openURL flag", [] { YKPlatform::openURL("http://a.b/c", true); }, {{'V', 1, 0, "http://a.b/c|||1"}}},
        {"openZellyStory", [] { YKPlatform::openZellyStory("http://s"); }, {{'V', 1, 0, "http://s"}}},
        {"sendEMail", [] { YKPlatform::sendEMail("to@x", "Hi", "Body", "/tmp/a.png"); },
         {{'V', 2, 0, "to@x|Hi|Body|/tmp/a.png"}}},
        {"sendEMail nulls", [] { YKPlatform::sendEMail("to@x", "Hi", nullptr, nullptr); }, {{'V', 2, 0, "to@x|Hi||"}}},
        {"showMessageYesNo title", [] { YKPlatform::showMessageYesNo("T", "Quit?", 5, noAnswer); },
         {{'C', 3, 5, "T|Quit?"}}},
        {"showMessageYesNo null title", [] { YKPlatform::showMessageYesNo(nullptr, "Quit?", 5, noAnswer); },
         {{'C', 3, 5, "Quit?"}}},
        {"showMessageYesNo message", [] { YKPlatform::showMessageYesNo("Quit?", 6, noAnswer); }, {{'C', 3, 6, "Quit?"}}},
        {"album folder", [] { YKUtils::callaction_retstr(5, "pic"); }, {{'R', 5, 0, "pic"}}},
        {"showMessage", [] { YKPlatform::showMessage("Hello"); }, {{'C', 7, -1, "Hello"}}},
        {"showMessage title", [] { YKPlatform::showMessage("T", "M"); }, {{'C', 7, -1, "T|M"}}},
        {"facebookUploadPhoto", [] { YKPlatform::facebookUploadPhoto("p.png", "txt", "id7"); },
         {{'V', 8, 0, "id7|p.png|txt"}}},
        {"sharePhoto", [] { YKPlatform::sharePhoto("p.png", "txt", "id7"); }, {{'V', 8, 0, "id7|p.png|txt"}}},
        {"richSharePhoto", [] { YKPlatform::richSharePhoto("p.png", "txt", "x", "y"); }, {{'V', 8, 0, "|p.png|txt"}}},
        {"showAds codes", [] { YKPlatform::showAds("KEY", 'b', -2, -1, 0, 0, YKAlignmentDesign, eng::Vec2(0, 0)); },
         {{'V', 12, 0, "b,-2,-1,0,0,KEY,0,0"}}},
        {"showAds placed",
         [] { YKPlatform::showAds("KEY", 'b', 100, 20, 320, 50, YKAlignmentScreenStart, eng::Vec2(3, 4)); },
         {{'V', 12, 0, "b,100,20,320,50,KEY,3,4"}}},
        {"hideAds", [] { YKPlatform::hideAds(); }, {{'V', 13, 0, ""}}},
        {"splash ended", [] { YKUtils::callaction_void(14, ""); }, {{'V', 14, 0, ""}}},
        {"quit request", [] { YKUtils::callaction_void(16, ""); }, {{'V', 16, 0, ""}}},
        {"saved to album", [] { YKUtils::callaction_void(17, "/album/a.png"); }, {{'V', 17, 0, "/album/a.png"}}},
        {"app version", [] { YKUtils::callaction_retstr(18, ""); }, {{'R', 18, 0, ""}}},
        {"showMoreGameButton",
         [] { YKPlatform::showMoreGameButton(-1, -1, 74, 74, "APP", "market://z", YKAlignmentDesign, '1'); },
         {{'V', 19, 0, "-1,-1,74,74,1,APP,market://z"}}},
        {"showMoreGameButtonNew", [] { YKPlatform::showMoreGameButtonNew(74, 60, 1, 2, true); },
         {{'V', 19, 0, "74,60,1,2,1"}}},
        {"hideMoreGameButton", [] { YKPlatform::hideMoreGameButton(); }, {{'V', 20, 0, ""}}},
        {"updateMoreGameData", [] { YKPlatform::updateMoreGameData("feed", true, "QT7KWZAPN28XJD"); },
         {{'V', 21, 0, "feed,1,QT7KWZAPN28XJD"}}},
        {"updateMoreGameData debug key", [] { YKPlatform::updateMoreGameData("feed", false, "debug_appid"); },
         {{'C', 7, -1, "ERROR|please set APPID"}, {'V', 21, 0, "feed,0,debug_appid"}}},
        {"checkRatingOnStartup", [] { YKPlatform::checkRatingOnStartup("T", "M", "store", true); },
         {{'V', 22, 0, "T,M,store,1"}}},
        {"promptForRating", [] { YKPlatform::promptForRating(nullptr, "M", "store", false); },
         {{'V', 23, 0, ",M,store,0"}, {'V', 43, 0, "initiativeRate"}}},
        {"setMoreGameFolder", [] { YKPlatform::setMoreGameFolder("more"); }, {{'V', 24, 0, "more"}}},
        {"showMoreGameDialog", [] { YKPlatform::showMoreGameDialog("APP", "market://z"); },
         {{'V', 25, 0, "APP,market://z"}}},
        {"showMessage3Button", [] { YKPlatform::showMessage3Button(nullptr, "M", "A", "B", nullptr, 4, noAnswer); },
         {{'C', 27, 4, "|M|A|B"}}},
        {"showMessage3Button three", [] { YKPlatform::showMessage3Button("T", "M", "A", "B", "C", 4, noAnswer); },
         {{'C', 27, 4, "T|M|A|B|C"}}},
        {"showMessage3Button message", [] { YKPlatform::showMessage3Button("M", 8, noAnswer); },
         {{'C', 27, 8, "M"}}},
        {"package folder",
         [] {
             // The list is only there to be passed. The row checks the request, folder and suffix
             // joined by '|'; the answer is checked in
             // FolderAndTemporaryPathAnswersReachTheNodeLibrary.
             std::vector<std::string> out;
             YKUtils::getFolderFiles("game/p000", out, ".png", 0);
         },
         {{'R', 28, 0, "game/p000|.png"}}},
        {"showAwardDialog", [] { YKPlatform::showAwardDialog("a", "b"); }, {{'V', 29, 0, "a|b"}}},
        {"showARCamera", [] { YKPlatform::showARCamera(7, "t", true, false, true, false, noAnswer, true, "x"); },
         {{'C', 30, 7, "t|1|0|1|0|1|x"}}},
        {"selectPhotoFromDeviceAlbum", [] { YKPlatform::selectPhotoFromDeviceAlbum(5, noAnswer, true); },
         {{'C', 30, 5, "|0|0|0|0|0|OPEN_ALBUM,1"}}},
        {"selectPhotoFromDeviceCamera", [] { YKPlatform::selectPhotoFromDeviceCamera(2, noAnswer, false); },
         {{'C', 30, 2, "|0|0|0|0|0|OPEN_CAMERA,0"}}},
        {"showChartboost", [] { YKPlatform::showChartboost(YKChartboostLocationResume); }, {{'V', 31, 0, "2"}}},
        {"backPressed", [] { YKPlatform::backPressed(); }, {{'R', 32, 0, ""}}},
        {"getDeviceType", [] { YKPlatform::getDeviceType(); }, {{'R', 33, 0, ""}}},
        {"after album save", [] { YKUtils::callaction_void(34, ""); }, {{'V', 34, 0, ""}}},
        {"removeAds", [] { YKPlatform::removeAds(); }, {{'V', 35, 0, ""}}},
        {"isAdsVisible", [] { YKPlatform::isAdsVisible(); }, {{'R', 36, 0, ""}}},
        {"temporary folder", [] { YKUtils::getTemporaryFolderPath(); }, {{'R', 40, 0, ""}}},
        {"prepareAdsFullScreen", [] { YKPlatform::prepareAdsFullScreen("bH2rTq9LxVe4NcKs8GwDa3Pm"); },
         {{'V', 41, 0, "bH2rTq9LxVe4NcKs8GwDa3Pm"}}},
        {"showAdsFullScreen", [] { YKPlatform::showAdsFullScreen(); }, {{'V', 42, 0, ""}}},
        {"umengEvent", [] { YKPlatform::umengEvent("ev", "a", "b", static_cast<const char*>(nullptr)); },
         {{'V', 43, 0, "ev,a,b"}}},
        {"umengEvent1 null", [] { YKPlatform::umengEvent1("initiativeRate", nullptr); },
         {{'V', 43, 0, "initiativeRate"}}},
        {"umengEvent1", [] { YKPlatform::umengEvent1("game03", "2"); }, {{'V', 43, 0, "game03,2"}}},
        {"talkingStartRecord", [] { YKPlatform::talkingStartRecord(1, 2, 3, true, 0.5f, 9, noAnswer); },
         {{'C', 45, 9, "1.000000,2.000000,3.000000,1,0.500000"}}},
        {"talkingStopRecord", [] { YKPlatform::talkingStopRecord(); }, {{'V', 46, 0, ""}}},
        {"talkingStartPlayLast", [] { YKPlatform::talkingStartPlayLast(1.5f, 3, noAnswer); },
         {{'C', 47, 3, "1.500000"}}},
        {"talkingStopPlaying", [] { YKPlatform::talkingStopPlaying(true); }, {{'V', 48, 0, "1"}}},
        {"clearAllLocalNotifications", [] { YKPlatform::clearAllLocalNotifications(); }, {{'V', 49, 0, ""}}},
        {"addLocalNotification", [] { YKPlatform::addLocalNotification("wake", 60, true, "x"); },
         {{'V', 50, 0, "wake|60.000000|1|x"}}},
        {"isAdsReallyVisible", [] { YKPlatform::isAdsReallyVisible(); }, {{'R', 57, 0, ""}}},
        {"showForParentDialog", [] { YKPlatform::showForParentDialog("APP", "http://l"); },
         {{'V', 63, 0, "APP|http://l"}}},
        {"isNetworkAvailable", [] { YKPlatform::isNetworkAvailable(); }, {{'R', 64, 0, ""}}},
        {"getPlatformStoreName", [] { YKPlatform::getPlatformStoreName(); }, {{'R', 78, 0, ""}}},
        {"isMoreGameEnabled", [] { YKPlatform::isMoreGameEnabled(); }, {{'R', 79, 0, ""}}},
        {"getSystemUptime", [] { YKPlatform::getSystemUptime(); }, {{'R', 80, 0, ""}}},
        {"setMoreGameDialogClickCallbackEnabled", [] { YKPlatform::setMoreGameDialogClickCallbackEnabled(true); },
         {{'V', 83, 0, "1"}}},
        {"setRateClickCallbackEnabled", [] { YKPlatform::setRateClickCallbackEnabled(false); }, {{'V', 86, 0, "0"}}},
        {"setMoreGameEventCallbackEnabled", [] { YKPlatform::setMoreGameEventCallbackEnabled(); }, {{'V', 89, 0, ""}}},
        {"playVideo",
         [] { YKPlatform::playVideo("v.mp4", noAnswer, "t", eng::Rect(10, 20, 30, 40), eng::Rect(0, 0, 100, 50)); },
         {{'C', 90, 0, "v.mp4|t|10,20,30,40|0,0,100,50"}}},
        {"showOfferwall", [] { YKPlatform::showOfferwall(); }, {{'V', 92, 0, ""}}},
        {"isOfferwallReady", [] { YKPlatform::isOfferwallReady(); }, {{'R', 93, 0, ""}}},
        {"checkOfferwallRewardOnStartup", [] { YKPlatform::checkOfferwallRewardOnStartup(); }, {{'V', 96, 0, ""}}},
        {"setChartboostParentControlEnabled", [] { YKPlatform::setChartboostParentControlEnabled(); },
         {{'V', 97, 0, ""}}},
        {"getAdsSize", [] { YKPlatform::getAdsSize('b'); }, {{'R', 102, 0, "b"}}},
        {"isWifiNetworkAvailable", [] { YKPlatform::isWifiNetworkAvailable(); }, {{'R', 104, 0, ""}}},
        {"getDeviceOSFullname", [] { YKPlatform::getDeviceOSFullname(); }, {{'R', 106, 0, ""}}},
        {"getQuarnexStyleDeviceType", [] { YKPlatform::getQuarnexStyleDeviceType(); }, {{'R', 107, 0, ""}}},
        {"showVerificationDialog", [] { YKPlatform::showVerificationDialog(42); }, {{'V', 108, 0, "42"}}},
        {"getLocalizedString", [] { YKPlatform::getLocalizedString("hello"); }, {{'R', 114, 0, "hello"}}},
        {"playVibrateEffect", [] { YKPlatform::playVibrateEffect(); }, {{'V', 117, 0, ""}}},
        {"isInterstitialReady", [] { YKPlatform::isInterstitialReady(YKChartboostLocationStartup); },
         {{'R', 118, 0, ""}}},
        {"firstTimeRating elsewhere", [] { YKPlatform::firstTimeRating("T", "M", "s"); },
         {{'R', 126, 0, ""}, {'V', 22, 0, "T,M,s,0"}}},
        {"playUIImpactFeedback", [] { YKPlatform::playUIImpactFeedback(2); }, {{'V', 133, 0, "2"}}},
        {"showMarlixCrossInterstitial", [] { YKPlatform::showMarlixCrossInterstitial(); }, {{'V', 135, 0, ""}}},
        {"setMarlixNativeAndroidVersion", [] { YKPlatform::setMarlixNativeAndroidVersion(2); },
         {{'R', 136, 0, "2"}}},
        {"showFeedList", [] { YKPlatform::showFeedList(1, 2.5f, 3.25f, 100); },
         {{'V', 139, 0, "1.00|||2.50|||3.25|||100.00"}}},
        {"hideFeedList", [] { YKPlatform::hideFeedList(); }, {{'V', 140, 0, ""}}},
        {"hasAndroidPermission",
         [] { YKPlatform::hasAndroidPermission({AndroidPermissionCamera, AndroidPermissionReadExternalStorage}); },
         {{'R', 6000, 0, "1,3"}}},
        {"requestAndroidPermission", [] { YKPlatform::requestAndroidPermission(AndroidPermissionRecordAudio); },
         {{'V', 6001, 0, "2"}}},
        {"toolbar button 115", [] { YKUtils::callaction_void(7000, ""); }, {{'V', 7000, 0, ""}}},
        // Null texts: kinds V and C pass null on; kind R sends "".
        {"void null", [] { YKUtils::callaction_void(14, nullptr); }, {{'V', 14, 0, nullptr}}},
        {"callback null", [] { YKUtils::callaction_void_callback(3, 1, nullptr, noAnswer); }, {{'C', 3, 1, nullptr}}},
        {"retstr null", [] { YKUtils::callaction_retstr(18, nullptr); }, {{'R', 18, 0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the records of earlier rows would stay in the list and both the count and
        // the indexes below would be off.
        YKJavaSide::clearCalls();
        c.call();
        std::vector<YKJavaSide::Call> got = calls();
        // The loop below uses one index for both lists, so unequal lengths must stop here. As a
        // fatal assertion it ends the whole test, and the rows after the failing one do not run.
        ASSERT_EQ(got.size(), c.sent.size());
        // Calls are compared by position, so order counts: for updateMoreGameData with the debug
        // key, the message of action 7 must come before action 21.
        for (size_t i = 0; i < got.size(); ++i) {
            const Expected& e = c.sent[i];
            SCOPED_TRACE(describe(got[i]));
            EXPECT_EQ(got[i].kind, e.kind);
            EXPECT_EQ(got[i].action, e.action);
            EXPECT_EQ(got[i].argument, e.argument);
            // Null and empty are different answers here: "void null" expects no data at all, while
            // "retstr null" expects data that is present and empty.
            EXPECT_EQ(got[i].hasData, e.data != nullptr);
            // Comparing a std::string with a null pointer is undefined, so the text is compared
            // only when one is expected. The null case is already settled by the check above.
            if (e.data) {
                EXPECT_EQ(got[i].data, e.data);
            }
        }
    }
}

// Covers both directions: native text to Java through callaction_void, and Java's answers back
// through getLocalizedString and getDeviceOSFullname.
TEST_F(BridgeTest, TextsCrossAsUtf8AndBadBytesAsReplacementCharacters) {
    REQUIRE_JAVA();
    // The cat takes four bytes in UTF-8 but two char units, a surrogate pair, in a Java string. It
    // comes back unchanged only if the pair is made and joined again as one character.
    const std::string text = "Zelly \xE2\x9D\xA4 \xF0\x9F\x90\xB1 \xC3\xA9t\xC3\xA9";  // a heart, a cat, accents
    YKUtils::callaction_void(43, text.c_str());
    EXPECT_EQ(lastCall().data, text);
    // The literal is split because a hex escape takes every hex digit that follows: in one piece,
    // "\xFFb" would read the letter b as part of the number.
    YKUtils::callaction_void(43, "a\xFF" "b\xC0\xAF" "c\xED\xA0\x80");  // a bad byte, an overlong '/', a surrogate
    // EF BF BD is U+FFFD in UTF-8. Each bad byte gives its own mark: one for FF, two for C0 AF and
    // three for ED A0 80, which makes 3 letters and 6 marks, 21 bytes.
    EXPECT_EQ(lastCall().data, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD" "c\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

    // A very long text passes whole.
    std::string longText(1 << 20, 'x');
    // Sets the answer for action 114, the one getLocalizedString sends. The text is 1048576 bytes
    // long.
    YKJavaSide::setRetString(114, longText.c_str());
    EXPECT_EQ(YKPlatform::getLocalizedString("long").size(), longText.size());
    // A lone surrogate from the Java side arrives as U+FFFD; a null answer as "".
    const std::string script = _storeDir + "/answers.txt";
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs("# answers\nR 114 a\\uD800b\nRnull 106\n", f);
    // Closing writes out the buffered text, so it has to come before loadScript opens the same
    // path.
    std::fclose(f);
    std::string error;
    ASSERT_TRUE(YKJavaSide::loadScript(script, &error)) << error;
    // A surrogate from Java is one char unit and gives one mark, unlike the three bytes above,
    // which gave three.
    EXPECT_EQ(YKPlatform::getLocalizedString("x"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(YKPlatform::getDeviceOSFullname(), "");
}

TEST_F(BridgeTest, FolderAndTemporaryPathAnswersReachTheNodeLibrary) {
    REQUIRE_JAVA();
    // The answer to action 28 is a list of file names joined by '|', without their folder.
    YKJavaSide::setRetString(28, "a.png|b.png");
    YKJavaSide::setRetString(40, "/tmp/zelly/");
    std::vector<std::string> out;
    YKUtils::getFolderFiles("game/p000", out, ".png", 0);
    // With 0 as the last argument only the first name is taken, and the folder and a slash are put
    // in front: "a.png" becomes "game/p000/a.png". The second name, "b.png", does not appear.
    EXPECT_EQ(out, (std::vector<std::string>{"game/p000/a.png"}));
    // The temporary path comes back as Java gave it, with its closing slash.
    EXPECT_EQ(YKUtils::getTemporaryFolderPath(), "/tmp/zelly/");
}

TEST_F(BridgeTest, ShowAdsConvertsPlacedValuesToPixelsAndPassesCodesOn) {
    REQUIRE_JAVA();
    // 2726 x 1400 pixels over the 1363 x 768 design, no border: scale 2, the
    // design area cropped by 68 pixels at the top and at the bottom.
    director()->setFrameSize(2726, 1400);
    // NO_BORDER takes the larger of the two scales: 2726 / 1363 = 2 against 1400 / 768, about
    // 1.82. The design is then 1536 pixels high, 136 more than the frame, which gives 68 on each
    // side.
    director()->setDesignResolutionSize(kDesignWidth, kDesignHeight, eng::ResolutionPolicy::NO_BORDER);
    YKPlatform::start("zelly", 1);
    // Positions and sizes go in as design units and are expected in pixels. For x 100, y 100 and
    // 320 x 50, x is 200 and the size 640 x 100 in all three alignments; only y differs.
    // YKAlignmentDesign takes off one cropped strip, 200 - 68 = 132. YKAlignmentScreenStart takes
    // off nothing, 200. YKAlignmentScreenEnd takes off both strips, 200 - 136 = 64. The negative
    // codes -2 and -1 are not scaled.
    struct {
        int x, y, w, h;
        YKAlignment a;
        const char* data;
    } rows[] = {
        {-2, -1, 0, 0, YKAlignmentDesign, "b,-2,-1,0,0,K,6,-4"},
        {100, 100, 320, 50, YKAlignmentDesign, "b,200,132,640,100,K,6,-4"},
        {100, 100, 320, 50, YKAlignmentScreenStart, "b,200,200,640,100,K,6,-4"},
        {100, 100, 320, 50, YKAlignmentScreenEnd, "b,200,64,640,100,K,6,-4"},
    };
    for (const auto& r : rows) {
        // The offset loses its fraction before it is scaled: 3.9 becomes 3 and then 6, -2.5
        // becomes -2 and then -4. Scaling first would give 7 and -5.
        YKPlatform::showAds("K", 'b', r.x, r.y, r.w, r.h, r.a, eng::Vec2(3.9f, -2.5f));
        EXPECT_EQ(lastCall().data, r.data);
        // The remembered position is the caller's own value, not the pixels sent: 100 rather than
        // 132 in the second row, and the code -1 in the first.
        EXPECT_EQ(YKPlatform::getAdsLastPosY(), r.y);
    }
    // The banner's size comes back in design units.
    YKJavaSide::setRetString(102, "{320,50}");
    // Java answers in pixels, so 320 x 50 is divided by the scale of 2.
    eng::Size size = YKPlatform::getAdsSize('b');
    EXPECT_FLOAT_EQ(size.width, 160);
    EXPECT_FLOAT_EQ(size.height, 25);
    YKJavaSide::setRetString(102, "320x50");
    size = YKPlatform::getAdsSize('b');
    // An answer that is not in the "{w,h}" form gives a zero size, not the size read just before.
    EXPECT_EQ(size.width, 0);
    EXPECT_EQ(size.height, 0);
}
