// The other platform services: message boxes and dialogs, web, mail and
// sharing, camera and photos, video, voice, local notifications, network and
// device facts, the BACK key, analytics, vibration and Android permissions.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "platform/YKPlatform.h"
#include "platform/YKPlatformDetail.h"

using ykplatform::format;
using ykplatform::orEmpty;

namespace {
// Packs the arguments of each service into one text, mostly with bars between the fields, and
// sends it under an action number. Requests that expect a reply pass a tag and a callback, and
// yes-or-no questions compare a returned text. Device checks build on getDeviceType and keep their
// results in caches with a special "not asked" value. Permission lists travel as comma-separated
// numbers, and the last requested list is saved for the answer that comes later.
const char* const kTag = "YKUtils";
// Where openZellyStory goes without an address (a setting of the app).
const char* const kDefaultStoryAddress = "https://www.example.com/zelly-story";

// -1 means not asked yet; afterwards it holds 0 or 1.
int g_iosLowPerformance = -1;  // isIosLowPerformanceDevice's cache

// A null part becomes an empty field and its bar stays, so later fields keep their places: "a",
// null, "c" gives "a||c".
std::string joinBar(std::initializer_list<const char*> parts) {
    std::string out;
    bool first = true;
    for (const char* p : parts) {
        if (!first) out += "|";
        out += orEmpty(p);
        first = false;
    }
    return out;
}

// A null title leaves the message alone, without a bar. An empty title is still a title and gives
// "|message".
std::string titled(const char* title, const char* message) {
    return title ? std::string(title) + "|" + orEmpty(message) : std::string(orEmpty(message));
}

const char* flagText(bool on) { return on ? "1" : "0"; }

// The leading decimal number of a text (C's atoi), clamped to the int range
// instead of overflowing; 0 when there is none.
int toInt(const std::string& text) {
    errno = 0;
    // Text after the digits is ignored, so "12abc" gives 12. strtoll itself stops at the long long
    // limits, so a very long number still ends up clamped: "99999999999" gives the largest int.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

std::string rectText(const eng::Rect& r) {
    auto trunc = [](float v) {
        // Keeps the cast below within the int range; nan fails both comparisons and becomes 0 as
        // well.
        if (!(v > -2.0e9f && v < 2.0e9f)) return 0;  // also nan
        return static_cast<int>(v);
    };
    // Screen-start alignment leaves out the viewport origin, so the numbers are purely scaled: at
    // scale 2 the rectangle 10, 20, 100, 50 becomes "20,40,200,100".
    return format("%d,%d,%d,%d", YKPlatform::design2RuntimeX(trunc(r.origin.x), YKAlignmentScreenStart),
                  YKPlatform::design2RuntimeY(trunc(r.origin.y), YKAlignmentScreenStart),
                  YKPlatform::design2RuntimeW(trunc(r.size.width)), YKPlatform::design2RuntimeH(trunc(r.size.height)));
}
} // namespace

// Resets this one cache; s_deviceType is not touched, so the next check may still work from the
// stored device type.
void ykplatform::resetDeviceChecks() { g_iosLowPerformance = -1; }

// --- message boxes and dialogs -----------------------------------------------------------------

void YKPlatform::showMessage(const char* message) { callaction_void_callback(7, -1, orEmpty(message), {}); }

// Uses tag -1 and an empty callback, since nothing waits for the box to close.
void YKPlatform::showMessage(const char* title, const char* message) {
    callaction_void_callback(7, -1, titled(title, message).c_str(), {});
}

void YKPlatform::showMessageYesNo(const char* message, int tag, const ActionCallback& callback) {
    callaction_void_callback(3, tag, orEmpty(message), callback);
}

// The answer comes back under action 3, the same as for the version without a title, so the tag is
// what tells requests apart.
void YKPlatform::showMessageYesNo(const char* title, const char* message, int tag, const ActionCallback& callback) {
    callaction_void_callback(3, tag, titled(title, message).c_str(), callback);
}

void YKPlatform::showMessage3Button(const char* message, int tag, const ActionCallback& callback) {
    callaction_void_callback(27, tag, orEmpty(message), callback);
}

void YKPlatform::showMessage3Button(const char* title, const char* message, const char* button1, const char* button2,
                                    const char* button3, int tag, const ActionCallback& callback) {
    // The first three fields are present even when null, but a null button2 or button3 adds no
    // field: "T", "M", "A" with both null gives "T|M|A".
    std::string data = joinBar({title, message, button1});
    if (button2) data += std::string("|") + button2;
    if (button3) data += std::string("|") + button3;
    callaction_void_callback(27, tag, data.c_str(), callback);
}

void YKPlatform::showAwardDialog(const char* a, const char* b) { callaction_void(29, joinBar({a, b}).c_str()); }
void YKPlatform::showForParentDialog(const char* a, const char* b) { callaction_void(63, joinBar({a, b}).c_str()); }
void YKPlatform::showVerificationDialog(int n) { callaction_void(108, std::to_string(n).c_str()); }

// --- web, mail and sharing -------------------------------------------------------------------

void YKPlatform::openURL(const char* address, bool flag) {
    std::string data = orEmpty(address);
    // The suffix is added for a true flag alone; otherwise the address goes out as it came.
    if (flag) data += "|||1";
    callaction_void(1, data.c_str());
}

// Null selects the default address; an empty string is passed on as it is.
void YKPlatform::openZellyStory(const char* address) { openURL(address ? address : kDefaultStoryAddress, false); }

void YKPlatform::sendEMail(const char* to, const char* subject, const char* body, const char* attachment) {
    callaction_void(2, joinBar({to, subject, body, attachment}).c_str());
}

void YKPlatform::facebookUploadPhoto(const char* path, const char* text, const char* id) {
    // The id goes first in the text, although it is the last parameter.
    callaction_void(8, joinBar({id, path, text}).c_str());
}

void YKPlatform::sharePhoto(const char* path, const char* text, const char* id) { facebookUploadPhoto(path, text, id); }

// The last two arguments are unused, and the null id leaves the first field empty: "|path|text".
void YKPlatform::richSharePhoto(const char* path, const char* text, const char*, const char*) {
    sharePhoto(path, text, nullptr);
}

// --- camera, photos, video, voice ----------------------------------------------------------------

void YKPlatform::showARCamera(int tag, const char* text, bool f1, bool f2, bool f3, bool f4,
                              const ActionCallback& callback, bool f5, const char* extra) {
    // Seven fields in a fixed order. f5 follows f4 here, although the callback stands between them
    // in the parameter list.
    const std::string data =
        joinBar({text, flagText(f1), flagText(f2), flagText(f3), flagText(f4), flagText(f5), extra});
    callaction_void_callback(30, tag, data.c_str(), callback);
}

// The album is a mode of the camera request: empty text, all flags off and the choice in the last
// field. A true flag gives "|0|0|0|0|0|OPEN_ALBUM,1", and the answer arrives under action 30.
void YKPlatform::selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, bool flag) {
    showARCamera(tag, "", false, false, false, false, callback, false,
                 (std::string("OPEN_ALBUM,") + flagText(flag)).c_str());
}

// Differs from the album version in the last field alone and shares action 30, so the two need
// different tags if a caller must tell them apart.
void YKPlatform::selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback, bool flag) {
    showARCamera(tag, "", false, false, false, false, callback, false,
                 (std::string("OPEN_CAMERA,") + flagText(flag)).c_str());
}

void YKPlatform::playVideo(const char* file, const ActionCallback& callback, const char* text, const eng::Rect& first,
                           const eng::Rect& second) {
    // The temporary texts behind these pointers live until the whole statement ends, by which time
    // joinBar has copied them.
    const std::string data = joinBar({file, text, rectText(first).c_str(), rectText(second).c_str()});
    callaction_void_callback(90, 0, data.c_str(), callback);
}

void YKPlatform::talkingStartRecord(float a, float b, float c, bool flag, float d, int tag,
                                    const ActionCallback& callback) {
    // Commas separate the fields here, not bars, and floats carry six decimals: 0.5 is sent as
    // "0.500000".
    callaction_void_callback(45, tag, format("%f,%f,%f,%c,%f", a, b, c, flag ? '1' : '0', d).c_str(), callback);
}

void YKPlatform::talkingStopRecord() { callaction_void(46, ""); }

void YKPlatform::talkingStartPlayLast(float x, int tag, const ActionCallback& callback) {
    callaction_void_callback(47, tag, format("%f", x).c_str(), callback);
}

void YKPlatform::talkingStopPlaying(bool flag) { callaction_void(48, flagText(flag)); }

// --- local notifications, network -----------------------------------------------------------

void YKPlatform::clearAllLocalNotifications() { callaction_void(49, ""); }

void YKPlatform::addLocalNotification(const char* text, float seconds, bool flag, const char* extra) {
    // The seconds are sent as a decimal text such as "60.000000", and a null extra leaves an empty
    // last field.
    callaction_void(50, joinBar({text, format("%f", seconds).c_str(), flagText(flag), extra}).c_str());
}

bool YKPlatform::isNetworkAvailable() { return callaction_retstr(64, "") == "Y"; }
bool YKPlatform::isWifiNetworkAvailable() { return callaction_retstr(104, "") == "Y"; }

// --- device facts ------------------------------------------------------------------------------

std::string YKPlatform::getDeviceType() {
    // An empty answer is not kept as final: the next call asks again.
    if (s_deviceType.empty()) s_deviceType = callaction_retstr(33, "");
    return s_deviceType;
}

bool YKPlatform::isIPhone5() {
    // -2 stands for not asked yet. The comparison is exact, and its result is kept even when the
    // device type was empty at that moment.
    if (s_isIPhone5 == -2) s_isIPhone5 = getDeviceType() == "iPhone5" ? 1 : 0;
    return s_isIPhone5 == 1;
}

// A prefix test, so "iPhone5" counts as well as "iPhone".
bool YKPlatform::isSmallScreen() { return startWith(getDeviceType(), "iPhone"); }

bool YKPlatform::isLowPerformanceDevice() {
    if (s_isLowPerformanceDevice == -2) {
        const std::string type = getDeviceType();
        // "iPhone" must match exactly while Android needs just the prefix, so "iPhone5" gives 0
        // and any type beginning with "Android" gives 1.
        s_isLowPerformanceDevice = type == "iPhone" || startWith(type, "Android") ? 1 : 0;
    }
    return s_isLowPerformanceDevice == 1;
}

bool YKPlatform::isIosLowPerformanceDevice() {
    if (g_iosLowPerformance == -1) {
        const std::string type = getDeviceType();
        // A narrower list than in isLowPerformanceDevice: Android types give 0 here, and "iPad1"
        // gives 1.
        g_iosLowPerformance = type == "iPad1" || type == "iPhone" ? 1 : 0;
    }
    return g_iosLowPerformance == 1;
}

bool YKPlatform::isIosLowPerformanceDeviceIPad2() {
    // The result is worked out afresh on each call; the device type behind it is cached once it is
    // non-empty.
    const std::string type = getDeviceType();
    return type == "iPhone" || type == "iPad1" || type == "iPad2";
}

bool YKPlatform::isIosLowPerformanceDeviceIPad2Mini1() {
    return isIosLowPerformanceDeviceIPad2() || getDeviceType() == "iPadMini1";
}

std::string YKPlatform::getDeviceOSFullname() { return callaction_retstr(106, ""); }
std::string YKPlatform::getQuarnexStyleDeviceType() { return callaction_retstr(107, ""); }
std::string YKPlatform::getLocalizedString(const std::string& key) { return callaction_retstr(114, key.c_str()); }
// The answer is a number in text form; an empty one gives 0, and one too large for an int is
// clamped.
int YKPlatform::getSystemUptime() { return toInt(callaction_retstr(80, "")); }
// This and the next five getters return fixed values without asking the Java side.
std::string YKPlatform::getSystemLanguage() { return "EN"; }
std::string YKPlatform::getDeviceOrientation() { return "0"; }
std::string YKPlatform::getStatusBarOrientation() { return "0"; }
float YKPlatform::getDeviceOSVersion() { return 0.0f; }
bool YKPlatform::isIosRetina() { return true; }
int YKPlatform::getIOSDisplayScaleTimes() { return 1; }

bool YKPlatform::backPressed() {
    const std::string answer = callaction_retstr(32, "");
    // Looks at the first character alone, so an empty answer must be ruled out before indexing.
    return !answer.empty() && answer[0] == '1';
}

// --- analytics, vibration ------------------------------------------------------------------------

void YKPlatform::umengEvent(const char* name, ...) {
    std::string data = orEmpty(name);
    va_list args;
    va_start(args, name);
    // The list ends at the first null pointer, so callers must pass one last, and a null in the
    // middle cuts off what follows. ("a", "b", "c", null) sends "a,b,c".
    while (const char* parameter = va_arg(args, const char*)) {
        data += ",";
        data += parameter;
    }
    va_end(args);
    callaction_void(43, data.c_str());
}

// The cast gives the end mark the same pointer type that va_arg reads; variadic arguments are not
// converted to it automatically.
void YKPlatform::umengEvent0(const char* name) { umengEvent(name, static_cast<const char*>(nullptr)); }

void YKPlatform::umengEvent1(const char* name, const char* parameter) {
    // A null parameter acts as the end mark, so the event then goes out with its name alone.
    umengEvent(name, parameter, static_cast<const char*>(nullptr));
}

void YKPlatform::playVibrateEffect() { callaction_void(117, ""); }
void YKPlatform::playUIImpactFeedback(int style) { callaction_void(133, std::to_string(style).c_str()); }

// --- permissions ------------------------------------------------------------------------------------

std::string YKPlatform::permission2Str(const std::vector<AndroidPermission>& list) {
    // The enum values are written as numbers, so values 3 and 5 give "3,5"; an empty list gives an
    // empty text.
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ",";
        out += std::to_string(static_cast<int>(list[i]));
    }
    return out;
}

std::vector<AndroidPermission> YKPlatform::str2Permission(const std::string& text) {
    std::vector<AndroidPermission> out;
    if (text.empty()) return out;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            // A trailing comma adds no entry, but an empty place between commas becomes 0: "3,5,"
            // gives 3 and 5, while "3,,5" gives 3, 0 and 5.
            if (start < text.size()) out.push_back(static_cast<AndroidPermission>(toInt(text.substr(start))));
            return out;
        }
        out.push_back(static_cast<AndroidPermission>(toInt(text.substr(start, comma - start))));
        start = comma + 1;
    }
}

bool YKPlatform::hasAndroidPermission(AndroidPermission permission) {
    return hasAndroidPermission(std::vector<AndroidPermission>{permission});
}

bool YKPlatform::hasAndroidPermission(const std::vector<AndroidPermission>& list) {
    // The whole list is sent as one question with one answer, and anything but "Y" counts as no.
    return callaction_retstr(6000, permission2Str(list).c_str()) == "Y";
}

void YKPlatform::requestAndroidPermission(AndroidPermission permission) {
    requestAndroidPermission(std::vector<AndroidPermission>{permission});
}

void YKPlatform::requestAndroidPermission(const std::vector<AndroidPermission>& list) {
    // Saved before the request is sent, because the answer to action 6002 carries just "Y" or
    // something else and the event takes its list from here. A newer request replaces the list,
    // even if an earlier answer is still on its way.
    permissionListCache = list;
    const std::string text = permission2Str(list);
    callaction_void(6001, text.c_str());
    eng::logPrint(eng::LOG_DEBUG, kTag, "YKUtils Request Android Permission : %s.", text.c_str());
}
