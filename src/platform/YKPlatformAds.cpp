// Adverts, more games and rating: the banner in design coordinates,
// interstitials with the every-n-th-call rule, the feed list and offer wall,
// the more-games button, dialog and feed, rating prompts and the store facts.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Director.h"
#include "platform/YKPlatform.h"
#include "platform/YKPlatformDetail.h"

namespace {
// Turns advert, more-games and rating requests into numbered actions for the Java side, with the
// arguments packed into one text. Banner and more-games button geometry is converted from design
// units to runtime pixels first. showAds and the showChartboost calls heed the shared flag
// s_adsDisabled, and the startup, resume and play-button entry points share one interstitial
// counter. Questions come back as short texts that are compared with a fixed value, parsed or
// cached. showAds and updateMoreGameData need YKPlatform::start to have run; without it they end
// the director.
const char* const kTag = "YKUtils";

// Calls of the counting showChartboost since the last one that reached its show branch. Startup,
// resume and play button all add to it, so n counts their calls together.
int g_interstitialCounter = 0;
std::string g_storeName;
std::string g_channel;

// Truncated toward zero, inside the int range (nan gives 0).
int truncToInt(double v) {
    // The cast at the end is undefined for nan and for values outside the int range, so those
    // cases are settled first.
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The viewport origin is added once by default, taken out again for ScreenStart and added twice
// for ScreenEnd. With scale 2, v 100 and origin 30 the results are 230, 200 and 260.
int alignToScreen(int v, float scale, float origin, YKAlignment alignment) {
    double r = static_cast<double>(scale) * v + origin;
    if (alignment == YKAlignmentScreenStart) r -= origin;
    else if (alignment == YKAlignmentScreenEnd) r += origin;
    return truncToInt(r);
}

// The service needs start; without it: the log line and the director ends.
bool startedFor(const char* operation) {
    // A false return means the director has already been told to end, so callers must return at
    // once and send nothing.
    if (YKPlatform::isStarted()) return true;
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", operation, "please call ::start");
    eng::Director::getInstance()->end();
    return false;
}

// Empty doubles as "not asked yet": a non-empty answer is kept for later calls, while an empty one
// is asked for again next time.
std::string cachedAnswer(std::string& cache, int action) {
    if (cache.empty()) cache = YKUtils::callaction_retstr(action, "");
    return cache;
}
} // namespace

using ykplatform::format;
using ykplatform::orEmpty;

// --- conversion --------------------------------------------------------------------------

int YKPlatform::design2RuntimeX(int x, YKAlignment alignment) {
    eng::Director* d = eng::Director::getInstance();
    return alignToScreen(x, d->getScaleX(), d->getViewportRect().origin.x, alignment);
}

int YKPlatform::design2RuntimeY(int y, YKAlignment alignment) {
    eng::Director* d = eng::Director::getInstance();
    return alignToScreen(y, d->getScaleY(), d->getViewportRect().origin.y, alignment);
}

// Sizes are scaled without the viewport origin, which matters to positions alone. The fraction is
// cut: 3 at scale 1.5 gives 4.
int YKPlatform::design2RuntimeW(int w) {
    return truncToInt(static_cast<double>(eng::Director::getInstance()->getScaleX()) * w);
}

int YKPlatform::design2RuntimeH(int h) {
    return truncToInt(static_cast<double>(eng::Director::getInstance()->getScaleY()) * h);
}

// The inverse of design2RuntimeW, kept as a float so that the fraction survives: 5 pixels at scale
// 2 are 2.5 design units.
float YKPlatform::runtime2DesignW(int px) { return static_cast<float>(px) / eng::Director::getInstance()->getScaleX(); }

float YKPlatform::runtime2DesignH(int px) { return static_cast<float>(px) / eng::Director::getInstance()->getScaleY(); }

// --- banner ---------------------------------------------------------------------------------

void YKPlatform::showAds(const char* key, char type, int x, int y, int width, int height, YKAlignment alignment,
                         const eng::Vec2& offset) {
    if (!startedFor("showAds")) return;
    // Stored in design units and before the disabled check, so getAdsLastPosY reports the last
    // requested y even when no banner is sent.
    s_adsLastPosY = y;
    if (s_adsDisabled) return;
    // Negative positions and non-positive sizes are codes for the Java side.
    const int px = x >= 0 ? design2RuntimeX(x, alignment) : x;
    // Zero is an ordinary position and is converted; a code such as -1 must arrive unchanged,
    // because scaling would turn it into another number.
    const int py = y >= 0 ? design2RuntimeY(y, alignment) : y;
    const int pw = width > 0 ? design2RuntimeW(width) : width;
    const int ph = height > 0 ? design2RuntimeH(height) : height;
    // The offset loses its fraction before scaling, not after: 1.9 at scale 2 becomes 1 and then
    // 2, not 3. It is a distance, so the size conversion without the origin is used.
    const int ox = design2RuntimeW(truncToInt(offset.x));
    const int oy = design2RuntimeH(truncToInt(offset.y));
    callaction_void(12, format("%c,%d,%d,%d,%d,%s,%d,%d", type, px, py, pw, ph, orEmpty(key), ox, oy).c_str());
}

// Hiding and removing ignore s_adsDisabled, so a banner shown before adverts were switched off can
// still be taken away.
void YKPlatform::hideAds() { callaction_void(13, ""); }
void YKPlatform::removeAds() { callaction_void(35, ""); }
bool YKPlatform::isAdsVisible() { return callaction_retstr(36, "") == "Y"; }
bool YKPlatform::isAdsReallyVisible() { return callaction_retstr(57, "") == "Y"; }

eng::Size YKPlatform::getAdsSize(char type) {
    // The answer is in runtime pixels and is returned in design units: 640 at horizontal scale 2
    // gives a width of 320. Both numbers begin at 0, which is what remains if parsing leaves them
    // untouched.
    const std::string answer = callaction_retstr(102, std::string(1, type).c_str());
    float w = 0, h = 0;
    parsePositionString(answer, w, h);
    return eng::Size(runtime2DesignW(truncToInt(w)), runtime2DesignH(truncToInt(h)));
}

int YKPlatform::getAdsLastPosY() { return s_adsLastPosY; }
void YKPlatform::setAdsDisabled(bool disabled) { s_adsDisabled = disabled; }
bool YKPlatform::isAdsDisabled() { return s_adsDisabled; }

// --- full screen ---------------------------------------------------------------------------

void YKPlatform::prepareAdsFullScreen(const char* key) {
    if (!s_adsDisabled) callaction_void(41, orEmpty(key));
}

void YKPlatform::showAdsFullScreen() {
    if (!s_adsDisabled) callaction_void(42, "");
}

bool YKPlatform::isInterstitialReady(YKChartboostLocation) {
    // With adverts off the answer is false without asking the Java side. The location plays no
    // part in the question.
    if (s_adsDisabled) return false;
    return callaction_retstr(118, "") == "1";
}

void YKPlatform::showChartboost(YKChartboostLocation location) {
    if (!s_adsDisabled) callaction_void(31, std::to_string(static_cast<int>(location)).c_str());
}

void YKPlatform::showChartboost(int n, bool force1, bool force2, YKChartboostLocation location) {
    // The call counts itself: with n 3 the first two calls leave the counter at 1 and 2, and the
    // third finds 2, matches 3 and shows. With n 0 or below a normal count does not match, which
    // leaves the two force flags.
    const int before = g_interstitialCounter++;
    if (n == before + 1 || force1 || force2) {
        showChartboost(location);
        // The count restarts after a forced show too, and also when s_adsDisabled made the inner
        // call do nothing.
        g_interstitialCounter = 0;
    }
}

void YKPlatform::showChartboostOnAppStartup(bool skip, bool force1, bool force2, int n) {
    // Returns before the counter is touched, so a first run or a skipped startup does not bring
    // the next interstitial closer.
    if (isFirstRunAfterInstall() || skip) return;
    showChartboost(n, force1, force2, YKChartboostLocationStartup);
}

void YKPlatform::showChartboostOnAppResume(bool force1, bool force2, int n) {
    showChartboost(n, force1, force2, YKChartboostLocationResume);
}

void YKPlatform::showChartboostOnPlayButton(bool, bool force1, bool force2, int n) {
    // Asked first, so a refused click neither advances the counter nor uses up the first play.
    if (!canClick("playClick", 3000)) return;
    eng::UserDefault* store = eng::UserDefault::getInstance();
    // A missing key counts as the first play. That play shows no advert and is not counted; later
    // ones follow the n rule.
    if (!store->getBoolForKey("isFirstPlay", true)) {
        showChartboost(n, force1, force2, YKChartboostLocationStartup);
        return;
    }
    store->setBoolForKey("isFirstPlay", false);
    // Written out at once, so the mark does not depend on a later save.
    store->flush();
}

void YKPlatform::showMarlixCrossInterstitial() {
    eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "showMarlixCrossInterstitial",
                  "YKUtils::showMarlixCrossInterstitial Play Ads");
    callaction_void(135, "");
}

void YKPlatform::setChartboostParentControlEnabled() { callaction_void(97, ""); }

// --- feed list and offer wall -----------------------------------------------------------------

void YKPlatform::showFeedList(float a, float b, float c, float d) {
    // The four numbers go out as given, without conversion from design units, each with two
    // decimals: 1.5 becomes "1.50".
    callaction_void(139, format("%.2f|||%.2f|||%.2f|||%.2f", a, b, c, d).c_str());
}

void YKPlatform::hideFeedList() { callaction_void(140, ""); }
bool YKPlatform::isOfferwallReady() { return callaction_retstr(93, "") == "1"; }
void YKPlatform::showOfferwall() { callaction_void(92, ""); }
void YKPlatform::checkOfferwallRewardOnStartup() { callaction_void(96, ""); }

// --- more games -------------------------------------------------------------------------------

void YKPlatform::showMoreGameButton(int x, int y, int width, int height, const char* key, const char* storeAddress,
                                    YKAlignment alignment, char type) {
    // Negative positions pass through as codes, as for the banner, but width and height are scaled
    // whatever their sign.
    const int px = x >= 0 ? design2RuntimeX(x, alignment) : x;
    const int py = y >= 0 ? design2RuntimeY(y, alignment) : y;
    std::string data = format("%d,%d,%d,%d,%c", px, py, design2RuntimeW(width), design2RuntimeH(height), type);
    data += ",";
    data += orEmpty(key);
    data += ",";
    data += orEmpty(storeAddress);
    callaction_void(19, data.c_str());
}

void YKPlatform::showMoreGameButtonNew(int width, int height, int hAlign, int vAlign, bool flag) {
    // Alignments other than 1 and 2 are logged and nothing is sent.
    const bool hOk = hAlign == 1 || hAlign == 2, vOk = vAlign == 1 || vAlign == 2;
    if (!hOk || !vOk) {
        eng::logPrint(eng::LOG_DEBUG, kTag, "%s: %s", "showMoreGameButtonNew",
                      "Wrong Alignment Parameter for showMoreGameButtonNew.");
        return;
    }
    // Same action number as showMoreGameButton but another layout: sizes first, no position, key
    // or address. At scale 2, (50, 40, 1, 2, true) gives "100,80,1,2,1".
    callaction_void(19, format("%d,%d,%d,%d,%d", design2RuntimeW(width), design2RuntimeH(height), hAlign, vAlign,
                               flag ? 1 : 0)
                            .c_str());
}

void YKPlatform::hideMoreGameButton() { callaction_void(20, ""); }

void YKPlatform::updateMoreGameData(const char* id, bool flag, const char* appKey) {
    // This is a notice and not a stop: after the message the data is still sent, with an empty key
    // for null.
    if (!appKey || !*appKey || std::string(appKey) == "debug_appid") showMessage("ERROR", "please set APPID");
    if (!startedFor("updateMoreGameData")) return;
    std::string data = orEmpty(id);
    data += flag ? ",1," : ",0,";
    data += orEmpty(appKey);
    callaction_void(21, data.c_str());
}

void YKPlatform::setMoreGameFolder(const char* folder) { callaction_void(24, orEmpty(folder)); }

void YKPlatform::showMoreGameDialog(const char* key, const char* storeAddress) {
    callaction_void(25, (std::string(orEmpty(key)) + "," + orEmpty(storeAddress)).c_str());
}

// Anything but "0" means enabled, an empty answer included; the ready checks above need an exact
// "1" instead.
bool YKPlatform::isMoreGameEnabled() { return callaction_retstr(79, "") != "0"; }
void YKPlatform::setMoreGameDialogClickCallbackEnabled(bool on) { callaction_void(83, on ? "1" : "0"); }
void YKPlatform::setRateClickCallbackEnabled(bool on) { callaction_void(86, on ? "1" : "0"); }
void YKPlatform::setMoreGameEventCallbackEnabled() { callaction_void(89, ""); }

// --- rating -----------------------------------------------------------------------------------

void YKPlatform::callRating(bool now, const char* title, const char* message, const char* storeAddress, bool flag) {
    // Four comma-separated fields, the flag last; null texts leave their field empty, so the order
    // holds. The argument now picks action 23, otherwise 22.
    std::string data = std::string(orEmpty(title)) + "," + orEmpty(message) + "," + orEmpty(storeAddress) + "," +
                       (flag ? "1" : "0");
    callaction_void(now ? 23 : 22, data.c_str());
}

void YKPlatform::checkRatingOnStartup(const char* title, const char* message, const char* storeAddress, bool flag) {
    callRating(false, title, message, storeAddress, flag);
}

void YKPlatform::promptForRating(const char* title, const char* message, const char* storeAddress, bool flag) {
    callRating(true, title, message, storeAddress, flag);
    // Reported after the request is sent, and for this entry point alone; the startup check leaves
    // no such event.
    umengEvent0("initiativeRate");
}

void YKPlatform::firstTimeRating(const char* title, const char* message, const char* storeAddress) {
    // These two channels use action 124 with three fields. Any other channel, an empty one
    // included, takes the ordinary route through action 22 with the flag as "0".
    const std::string channel = getMarlixChannel();
    if (channel == "GOOGLE_PLAY" || channel == "CAFE_BAZAAR") {
        callaction_void(124,
                        (std::string(orEmpty(title)) + "," + orEmpty(message) + "," + orEmpty(storeAddress)).c_str());
        return;
    }
    callRating(false, title, message, storeAddress, false);
}

// --- store facts -----------------------------------------------------------------------------

std::string YKPlatform::getPlatformStoreName() { return cachedAnswer(g_storeName, 78); }
std::string YKPlatform::getMarlixChannel() { return cachedAnswer(g_channel, 126); }

// The statics of YKUtils (adverts off, the last banner y, the device facts,
// the permission list) go back with the node library's reset.
void YKPlatform::resetServicesForProcess() {
    g_interstitialCounter = 0;
    // Clearing returns both texts to cachedAnswer's "not asked" state, so the next getter call
    // asks the Java side again.
    g_storeName.clear();
    g_channel.clear();
    ykplatform::resetDeviceChecks();
}
