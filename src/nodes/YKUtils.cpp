// YKUtils: clock, random numbers, debouncing, delayed execution, strings,
// paths and numbered file names; and the static state of the class.
#include "nodes/YKUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Clock.h"
#include "engine/render/Image.h"

// --- static state -----------------------------------------------------------

std::map<std::string, int64_t> YKUtils::s_canClickLastTimeMap;
bool YKUtils::s_adsDisabled = false;
int YKUtils::s_adsLastPosY = -1;
std::string YKUtils::s_deviceType;
int YKUtils::s_isLowPerformanceDevice = -2;
int YKUtils::s_isIPhone5 = -2;
std::vector<AndroidPermission> YKUtils::permissionListCache;
bool YKUtils::s_isCaptureScreen = false;
bool YKUtils::s_isCaptureScreenFrameSize = false;
eng::Vec2 YKUtils::s_isCaptureScreenOffset{0, 0};
eng::Image* YKUtils::last_screenshot_image = nullptr;
std::string YKUtils::last_screenshot_fromfilename;
int YKUtils::s_bgMusicMute = -1;
int YKUtils::s_effectMute = -1;
float YKUtils::s_bgMusicVolume = 1.0f;
bool YKUtils::s_bgMusicChanged = true;
bool YKUtils::s_volume0Mute = true;
bool YKUtils::s_bgMusicIsPlaying = false;
std::string YKUtils::s_currentBGMusic;
int YKUtils::s_bgMusicEffectId = -1;
std::vector<std::string> YKUtils::s_effectVector;
std::vector<std::string> YKUtils::s_effectKeyVector;

// Repeats the start values of the definitions above, so a static added or changed there must be
// changed here too.
void YKUtils::resetState() {
    s_canClickLastTimeMap.clear();
    s_adsDisabled = false;
    s_adsLastPosY = -1;
    s_deviceType.clear();
    s_isLowPerformanceDevice = -2;
    s_isIPhone5 = -2;
    permissionListCache.clear();
    s_isCaptureScreen = false;
    s_isCaptureScreenFrameSize = false;
    s_isCaptureScreenOffset = eng::Vec2(0, 0);
    // Gives back the one reference held here before the pointer is dropped; otherwise the image
    // would leak.
    if (last_screenshot_image) last_screenshot_image->release();
    last_screenshot_image = nullptr;
    last_screenshot_fromfilename.clear();
    s_bgMusicMute = -1;
    s_effectMute = -1;
    s_bgMusicVolume = 1.0f;
    s_bgMusicChanged = true;
    s_volume0Mute = true;
    s_bgMusicIsPlaying = false;
    s_currentBGMusic.clear();
    s_bgMusicEffectId = -1;
    s_effectVector.clear();
    s_effectKeyVector.clear();
}

namespace {
// Building a std::string from null or passing null to strcmp is undefined, so text arguments go
// through here first. The result is the argument itself, not a copy, and lives no longer than it
// does.
const char* orEmpty(const char* s) { return s ? s : ""; }

// The number format: zero-padded to at least `width` digits ("%02d" for width 2,
// "%012d" for width 12; widths 0 and 1 give no leading zeros).
std::string numberFormat(int width) {
    char fmt[32];
    // Width 3 gives "%03d", so 5 becomes "005". A negative width puts its own sign into the
    // format: -3 gives "%-3d", which pads with spaces on the right.
    if (width >= 0)
        std::snprintf(fmt, sizeof fmt, "%%0%dd", width);
    else
        std::snprintf(fmt, sizeof fmt, "%%%02dd", width);
    return fmt;
}

// Holds the result to maxLen characters by cutting off its end; the buffer has one more place for
// the closing zero.
std::string formatNumber(int n, int width, size_t maxLen) {
    std::string fmt = numberFormat(width);
    std::vector<char> buf(maxLen + 1, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format comes from numberFormat and holds exactly one int conversion, which matches the
    // single argument n.
    std::snprintf(buf.data(), buf.size(), fmt.c_str(), n);
#pragma GCC diagnostic pop
    return buf.data();
}
} // namespace

// --- clock and random numbers ------------------------------------------------

int64_t YKUtils::millisecond() { return eng::Clock::epochMillis(); }

// Two calls within the same clock second restart the same sequence of numbers.
void YKUtils::randomize() { std::srand(static_cast<unsigned int>(eng::Clock::epochSeconds())); }

int YKUtils::randomInt(int n) {
    // A remainder by zero is undefined, so 0 is answered before the division.
    if (n == 0) return 0;
    return std::rand() % n;
}

// --- debouncing ----------------------------------------------------------------

bool YKUtils::canClick(const char* key, long ms) {
    int64_t now = millisecond();
    // A null key and an empty key share one entry.
    std::string k = orEmpty(key);
    auto it = s_canClickLastTimeMap.find(k);
    // An unknown key is accepted at once and starts its wait. With ms 500 and a call accepted at
    // 1000, calls at 1400 and 1500 are refused and one at 1501 is accepted.
    if (it == s_canClickLastTimeMap.end()) {
        s_canClickLastTimeMap.emplace(k, now);
        return true;
    }
    // A refused call leaves the stored time alone, so it does not extend the wait.
    if (static_cast<int64_t>(ms) >= now - it->second) return false;
    it->second = now;
    return true;
}

// --- strings ---------------------------------------------------------------------

void YKUtils::split(const std::string& text, const char* delimiters, std::vector<std::string>& out) {
    // The delimiters are a set of single characters, not one sequence. A run of them counts as one
    // break, a leading one gives an empty first piece and a trailing one gives nothing: ",a,,b,"
    // split at "," appends "", "a" and "b". Text without a delimiter, even empty text, is appended
    // whole, and out is not cleared first.
    const std::string delims = orEmpty(delimiters);
    size_t pos = 0;
    for (;;) {
        size_t sep = text.find_first_of(delims, pos);
        if (sep == std::string::npos) {
            out.push_back(text.substr(pos));
            return;
        }
        out.push_back(text.substr(pos, sep - pos));
        pos = text.find_first_not_of(delims, sep);
        if (pos == std::string::npos) return;
    }
}

void YKUtils::split(const char* text, const char* delimiters, std::vector<std::string>& out) {
    // The explicit std::string selects the other overload; a plain pointer would make this
    // function call itself without end.
    split(std::string(orEmpty(text)), delimiters, out);
}

// Appends the numbers to out without clearing it. "3,14,15" is cut at positions 1 and 4 and gives
// 3, 14 and 15; a comma at the very end adds no further number.
void YKUtils::parseIntString(const char* text, std::vector<int>& out) {
    if (!text || !*text) return;
    const std::string s = text;
    const size_t len = s.size();
    size_t start = 0;
    size_t end = s.find(',', 1);
    for (;;) {
        if (end == std::string::npos) end = len;
        // atoi skips leading spaces, stops at the first character that is no digit and gives 0 for
        // a field without a number.
        out.push_back(std::atoi(s.substr(start, end - start).c_str()));
        if (end >= len) return;
        // The next field starts after the comma; its end is searched from two past it.
        start = end + 1;
        if (start >= len) return;
        end = s.find(',', end + 2);
    }
}

// A null text reads as the empty text, here as in every text helper.
bool YKUtils::equals(const std::string& a, const char* b) { return a == orEmpty(b); }

bool YKUtils::equals(const char* a, const char* b) { return std::strcmp(orEmpty(a), orEmpty(b)) == 0; }

bool YKUtils::startWith(const std::string& s, const char* prefix) { return s.find(orEmpty(prefix)) == 0; }

bool YKUtils::startWith(const char* s, const char* prefix) { return startWith(std::string(orEmpty(s)), prefix); }

bool YKUtils::endWith(const std::string& s, const char* suffix) {
    const char* tail = orEmpty(suffix);
    const size_t n = std::strlen(tail);
    const size_t pos = s.rfind(tail);
    // The npos test has to come first, because npos + n wraps round: for "ab" and an absent suffix
    // of length 3 the sum is 2, the size of the text. An empty suffix is found at the end and
    // matches.
    return pos != std::string::npos && pos + n == s.size();
}

bool YKUtils::endWith(const char* s, const char* suffix) { return endWith(std::string(orEmpty(s)), suffix); }

// Changes only the first occurrence and tells whether there was one. A null replacement deletes
// the pattern.
bool YKUtils::replace(std::string& s, const char* from, const char* to) {
    // An empty pattern would "match" everywhere; it is treated as not found.
    if (!from || !*from) return false;
    size_t pos = s.find(from);
    if (pos == std::string::npos) return false;
    s.replace(pos, std::strlen(from), orEmpty(to));
    return true;
}

std::string YKUtils::replace(const char* s, const char* from, const char* to) {
    std::string r = orEmpty(s);
    replace(r, from, to);
    return r;
}

// The answer is true even when nothing was replaced, so it can't be used to detect a change.
bool YKUtils::replaceAll(std::string& s, const char* from, const char* to) {
    if (!from || !*from) return true;
    const std::string f = from, t = orEmpty(to);
    // A replacement can form the pattern anew with its neighbours, hence the restarts: "a////b"
    // with "//" to "/" goes through "a///b" and "a//b" to "a/b", where a single pass would stop at
    // "a//b".
    if (t.find(f) == std::string::npos) {
        // Replace from the start again and again until the pattern is gone.
        while (replace(s, from, to)) {
        }
        return true;
    }
    // A replacement that contains the pattern would never end: one pass, left to right.
    size_t pos = 0;
    while ((pos = s.find(f, pos)) != std::string::npos) {
        s.replace(pos, f.size(), t);
        // Steps over the text just inserted so that it is not matched again: "a" to "aa" turns
        // "aba" into "aabaa".
        pos += t.size();
    }
    return true;
}

std::string YKUtils::replaceAll(const char* s, const char* from, const char* to) {
    std::string r = orEmpty(s);
    replaceAll(r, from, to);
    return r;
}

// The limit of 20 characters leaves room for every int with its sign; "img" with 7 and width 3
// becomes "img007".
void YKUtils::stringAddInt(std::string& s, int n, int width) { s += formatNumber(n, width, 20); }

std::string YKUtils::stringAddInt(const char* s, int n, int width) {
    std::string r = orEmpty(s);
    stringAddInt(r, n, width);
    return r;
}

// --- paths and suffixes ------------------------------------------------------------

std::string YKUtils::removeFileSuffix(const char* path, const char* separator) {
    std::string p = orEmpty(path);
    if (!separator) return p;
    size_t sep = p.rfind(separator);
    size_t dot = p.rfind('.');
    // A path without a dot comes back unchanged, even when it holds the separator.
    if (sep == std::string::npos || dot == std::string::npos) return p;
    // A separator inside a folder name is no suffix.
    if (p.find('/', sep) != std::string::npos) return p;
    // Cuts from the last separator up to the extension: "a/b-2.png" with "-" has them at 3 and 5
    // and becomes "a/b.png". When the dot comes first, as in "a.b-2", everything from the
    // separator on goes, leaving "a.b".
    if (sep < dot) {
        p.erase(sep, dot - sep);
    } else {
        p.erase(sep);
    }
    return p;
}

std::string YKUtils::addFileSuffix(const char* path, const char* separator, const char* suffix) {
    // Taking off an existing suffix first makes the new one replace it: "b-2.png" with "-" and 3
    // becomes "b-3.png", not "b-2-3.png". The dot is looked up afterwards because the removal
    // moves it.
    std::string p = removeFileSuffix(path, separator);
    size_t dot = p.rfind('.');
    if (dot == std::string::npos) return p;
    p.insert(dot, std::string(orEmpty(separator)) + orEmpty(suffix));
    return p;
}

std::string YKUtils::addFileSuffix(const char* path, const char* separator, int n) {
    return addFileSuffix(path, separator, std::to_string(n).c_str());
}

std::string YKUtils::getFilePath(const char* path) {
    std::string p = orEmpty(path);
    size_t slash = p.rfind('/');
    // The slash stays with the folder part, so this result followed by getFileName gives the whole
    // path again: "a/" and "b.png".
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::string YKUtils::getFileName(const char* path) {
    std::string p = orEmpty(path);
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

int YKUtils::getFileNameNo(const char* path) {
    std::string p = orEmpty(path);
    size_t slash = p.rfind('/');
    size_t dot = p.rfind('.');
    // A dot that lies in a folder name is no extension of the file name.
    if (slash == std::string::npos || dot == std::string::npos || dot < slash) return -1;
    // "lv/012.png" gives 12. A name that does not start with a number gives 0, which differs from
    // the -1 for a path without a slash or without a dot after it.
    return std::atoi(p.substr(slash + 1, dot - slash - 1).c_str());
}

// --- numbered file names -------------------------------------------------------------

const char** YKUtils::createFileList(const char* prefix, int count, int first, int width) {
    // The null answer for an empty list can be passed to deleteFileList as it is. Prefix "run_",
    // count 3, first 8 and width 2 give "run_08.png", "run_09.png" and "run_10.png".
    if (count <= 0) return nullptr;
    const char** list = new const char*[static_cast<size_t>(count)];
    for (int i = 0; i < count; ++i) {
        char* buf = new char[100]();
        std::string name = std::string(orEmpty(prefix)) + formatNumber(first + i, width, 32) + ".png";
        // Names longer than 99 characters are cut to fit the fixed buffer, and the cut takes the
        // extension first.
        std::snprintf(buf, 100, "%s", name.c_str());
        list[i] = buf;
    }
    return list;
}

void YKUtils::deleteFileList(const char** list, int count) {
    if (!list) return;
    // The list does not store its length, so count must be the one given to createFileList: a
    // smaller one leaks names, a larger one reads past the array.
    for (int i = 0; i < count; ++i) delete[] list[i];
    delete[] list;
}

std::string YKUtils::createFileName(const char* prefix, int n, int width, const char* extension) {
    // The extension is appended as text, never used as a format.
    return std::string(orEmpty(prefix)) + formatNumber(n, width, 32) + (extension ? extension : ".png");
}

std::string YKUtils::createFileNameSuffix(const char* prefix, int a, int b, int width) {
    // Both numbers are padded to the same width: "lv" with 1, 12 and width 2 gives "lv01-12.png".
    return std::string(orEmpty(prefix)) + formatNumber(a, width, 32) + "-" + formatNumber(b, width, 32) + ".png";
}
