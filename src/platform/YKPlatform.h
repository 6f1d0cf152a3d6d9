#pragma once
// The platform side of YKUtils: what the app's Java side does for the game.
//
//  - the bridge's answers and events (the native callback's table, the one
//    stored answer callback, the deferred notifications), the one-time start
//    of the platform layer with its first-run records;
//  - adverts (banner, full-screen "chartboost" interstitials with the
//    every-n-th-call rule, feed list, offer wall), more games and rating;
//  - the other services: message boxes, dialogs, web, mail and sharing,
//    camera and photos, video, voice, local notifications, network and device
//    facts, the BACK key, analytics, vibration and Android permissions.
//
// Every service formats a data text and sends one request through the bridge
// (YKUtils::callaction_*); the action codes and data formats are the Java
// side's contract and must not change. YKPlatform derives from YKUtils, so
// every YKUtils function can be reached through it as well.
//
// Main thread only. The bridge state has no lock.
#include <functional>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "nodes/YKUtils.h"

// How a design coordinate is related to the screen when converted to pixels:
// 0 from the design area's origin, 1 from the screen's left (bottom) edge,
// 2 so that the design's right (top) edge falls on the screen's.
enum YKAlignment : int { YKAlignmentDesign = 0, YKAlignmentScreenStart = 1, YKAlignmentScreenEnd = 2 };

// Interstitial placements, sent to the Java side in decimal.
enum YKChartboostLocation : int {
    YKChartboostLocationDefault = 0,  // interstitials the scenes ask for
    YKChartboostLocationStartup = 1,  // start-up and the play button
    YKChartboostLocationResume = 2,   // the return to the foreground
};

// Android runtime permissions; the Java side maps the same numbers.
enum AndroidPermission : int {
    AndroidPermissionCamera = 1,
    AndroidPermissionRecordAudio = 2,
    AndroidPermissionReadExternalStorage = 3,
    AndroidPermissionWriteExternalStorage = 4,
    AndroidPermissionAccessFineLocation = 5,
    AndroidPermissionAccessCoarseLocation = 6,
    AndroidPermissionReadContacts = 7,
    AndroidPermissionReadPhoneState = 8,
    AndroidPermissionPostNotifications = 9,
};

class YKPlatform : public YKUtils {
public:
    // --- bridge: answers, events and start ------------------------------------------------
    // Notifications posted 0.1 s after the Java side's events (custom events).
    static constexpr const char* NOTIF_MORE_GAME = "qmMoreGameEvent";
    static constexpr const char* NOTIF_OFFERWALL = "qmOfferwallNotifi";
    static constexpr const char* NOTIF_INTERSTITIAL_STARTED = "qmInterstitialStartedNotif";
    static constexpr const char* NOTIF_INTERSTITIAL_CLOSED = "qmInterstitialClosedNotif";
    static constexpr const char* NOTIF_INTERSTITIAL_FAIL = "qmInterstitialFailNotif";
    static constexpr const char* NOTIF_ADS_CLICK = "qmAdsClick";
    static constexpr const char* NOTIF_FEED_LIST_SHOW = "qmFeedListShowNotif";
    static constexpr const char* NOTIF_FEED_LIST_HIDE = "qmFeedListHideNotif";
    static constexpr const char* NOTIF_ANDROID_PERMISSION = "qmAndroidPermissionNotif";

    // The native callback once its text has been read (main thread): result 15
    // drops unused textures; action 56 posts a custom event at once; the codes
    // of the table are handled (handleActionCallback); any other answer waits
    // for the next scheduler tick and then reaches the stored callback, when
    // its action is the one that callback was stored for.
    static void onJavaAnswer(int result, const std::string& data, int action);
    // Dispatches the last answer by the table; true when its code is handled.
    static bool handleActionCallback();
    static void clearActionCallback();
    static int getLastActionCallbackType();
    // Names a custom event of action 56 may not carry: the engine's, the
    // framework's and the preloader's own events ("_..." names, the engine's
    // listener ids, "AsyncPreloadStartNotification", "AsyncPreloadCompleteNotification").
    static bool isReservedEventName(const std::string& name);

    // The one-time start of the platform layer (its arguments have no effect).
    static void start(const char* name, unsigned int number);
    static bool isStarted();
    // "isFirstRunAfterInstall": true for the whole first run after installation.
    static bool isFirstRunAfterInstall();
    // "isFirstRunAfterInstall2": true only before start in the first run.
    static bool isInstallRun();
    static void setMarlixNativeAndroidVersion(int version);
    static bool isUseNewAndroidAdRule();
    static void onAppResume(bool);

    // Installs the bridge into YKUtils' requests and the answer hand-off into
    // YKUtilsTimer (start-up of the platform layer).
    static void installHooks();
    // Back to the start values: the bridge state (started flag, stored callback,
    // answers), the advert and device caches, the permission list.
    static void resetForProcess();

    // --- adverts, more games, rating -------------------------------------------------------
    static int design2RuntimeX(int x, YKAlignment alignment);
    static int design2RuntimeY(int y, YKAlignment alignment);
    static int design2RuntimeW(int w);
    static int design2RuntimeH(int h);
    static float runtime2DesignW(int px);
    static float runtime2DesignH(int px);

    static void showAds(const char* key, char type, int x, int y, int width, int height, YKAlignment alignment,
                        const eng::Vec2& offset);
    static void hideAds();
    static void removeAds();
    static bool isAdsVisible();
    static bool isAdsReallyVisible();
    static eng::Size getAdsSize(char type);
    static int getAdsLastPosY();
    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();

    static void prepareAdsFullScreen(const char* key);
    static void showAdsFullScreen();
    static bool isInterstitialReady(YKChartboostLocation location);
    static void showChartboost(YKChartboostLocation location);
    static void showChartboost(int n, bool force1, bool force2, YKChartboostLocation location);
    static void showChartboostOnAppStartup(bool skip, bool force1, bool force2, int n);
    static void showChartboostOnAppResume(bool force1, bool force2, int n);
    static void showChartboostOnPlayButton(bool, bool force1, bool force2, int n);
    static void showMarlixCrossInterstitial();
    static void setChartboostParentControlEnabled();

    static void showFeedList(float a, float b, float c, float d);
    static void hideFeedList();
    static bool isOfferwallReady();
    static void showOfferwall();
    static void checkOfferwallRewardOnStartup();

    static void showMoreGameButton(int x, int y, int width, int height, const char* key, const char* storeAddress,
                                   YKAlignment alignment, char type);
    static void showMoreGameButtonNew(int width, int height, int hAlign, int vAlign, bool flag);
    static void hideMoreGameButton();
    static void updateMoreGameData(const char* id, bool flag, const char* appKey);
    static void setMoreGameFolder(const char* folder);
    static void showMoreGameDialog(const char* key, const char* storeAddress);
    static bool isMoreGameEnabled();
    static void setMoreGameDialogClickCallbackEnabled(bool on);
    static void setRateClickCallbackEnabled(bool on);
    static void setMoreGameEventCallbackEnabled();

    static void callRating(bool now, const char* title, const char* message, const char* storeAddress, bool flag);
    static void checkRatingOnStartup(const char* title, const char* message, const char* storeAddress, bool flag);
    static void promptForRating(const char* title, const char* message, const char* storeAddress, bool flag);
    static void firstTimeRating(const char* title, const char* message, const char* storeAddress);

    static std::string getPlatformStoreName();
    static std::string getMarlixChannel();

    // --- other services ----------------------------------------------------------------------
    static void showMessage(const char* message);
    static void showMessage(const char* title, const char* message);
    static void showMessageYesNo(const char* message, int tag, const ActionCallback& callback);
    static void showMessageYesNo(const char* title, const char* message, int tag, const ActionCallback& callback);
    static void showMessage3Button(const char* message, int tag, const ActionCallback& callback);
    static void showMessage3Button(const char* title, const char* message, const char* button1, const char* button2,
                                   const char* button3, int tag, const ActionCallback& callback);
    static void showAwardDialog(const char* a, const char* b);
    static void showForParentDialog(const char* a, const char* b);
    static void showVerificationDialog(int n);

    static void openURL(const char* address, bool flag);
    static void openZellyStory(const char* address);
    static void sendEMail(const char* to, const char* subject, const char* body, const char* attachment);
    static void facebookUploadPhoto(const char* path, const char* text, const char* id);
    static void sharePhoto(const char* path, const char* text, const char* id);
    static void richSharePhoto(const char* path, const char* text, const char*, const char*);

    static void showARCamera(int tag, const char* text, bool f1, bool f2, bool f3, bool f4,
                             const ActionCallback& callback, bool f5, const char* extra);
    static void selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, bool flag);
    static void selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback, bool flag);

    static void playVideo(const char* file, const ActionCallback& callback, const char* text, const eng::Rect& first,
                          const eng::Rect& second);

    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int tag,
                                   const ActionCallback& callback);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float x, int tag, const ActionCallback& callback);
    static void talkingStopPlaying(bool flag);

    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* text, float seconds, bool flag, const char* extra);

    static bool isNetworkAvailable();
    static bool isWifiNetworkAvailable();

    static std::string getDeviceType();
    static bool isIPhone5();
    static bool isSmallScreen();
    static bool isLowPerformanceDevice();
    static bool isIosLowPerformanceDevice();
    static bool isIosLowPerformanceDeviceIPad2();
    static bool isIosLowPerformanceDeviceIPad2Mini1();
    static std::string getDeviceOSFullname();
    static std::string getQuarnexStyleDeviceType();
    static std::string getLocalizedString(const std::string& key);
    static int getSystemUptime();
    static std::string getSystemLanguage();
    static std::string getDeviceOrientation();
    static std::string getStatusBarOrientation();
    static float getDeviceOSVersion();
    static bool isIosRetina();
    static int getIOSDisplayScaleTimes();

    static bool backPressed();

    // The parameters end at the first null.
    static void umengEvent(const char* name, ...);
    static void umengEvent0(const char* name);
    static void umengEvent1(const char* name, const char* parameter);

    static void playVibrateEffect();
    static void playUIImpactFeedback(int style);

    static std::string permission2Str(const std::vector<AndroidPermission>& list);
    static std::vector<AndroidPermission> str2Permission(const std::string& text);
    static bool hasAndroidPermission(AndroidPermission permission);
    static bool hasAndroidPermission(const std::vector<AndroidPermission>& list);
    static void requestAndroidPermission(AndroidPermission permission);
    static void requestAndroidPermission(const std::vector<AndroidPermission>& list);

private:
    // The advert counter, the store and device caches and the permission list.
    static void resetServicesForProcess();
};
