/*
 * Reads BMFont descriptions in text form, loads their page pictures and shares one object per
 * resolved path. getOrCreate looks in the cache and otherwise goes through createWithText, which
 * runs parse() and then loadPages(); that order matters because parse() fills the page file list.
 * The cache retains each configuration until purge(), and each configuration retains its textures
 * until it is destroyed. A failed load is not cached, so the next request tries again. The cache
 * has no lock, so getOrCreate() and purge() must not run at the same time.
 */
#include "engine/render/BMFontConfiguration.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace eng {
namespace {

// A static inside the function is built on first use, so it is ready even for calls made during
// static initialisation.
std::unordered_map<std::string, BMFontConfiguration*>& configs() {
    static std::unordered_map<std::string, BMFontConfiguration*> m;
    return m;
}

// One line: its tag and its key=value pairs.
struct Line {
    std::string tag;
    std::unordered_map<std::string, std::string> values;
};

// Splits `page id=0 file="my font.png"` into the tag "page" and the pairs id → 0 and file → my
// font.png. Quotes let a value hold spaces; an unclosed one runs to the end of the line. A key
// without "=" gets an empty value, and a repeated key keeps its last one.
Line splitLine(const std::string& s) {
    Line line;
    size_t i = 0, n = s.size();
    // Carriage return counts as space because getline leaves it at the end of lines from files
    // with CR LF endings.
    auto skipSpace = [&] {
        while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    };
    skipSpace();
    size_t start = i;
    while (i < n && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
    line.tag = s.substr(start, i - start);
    while (i < n) {
        skipSpace();
        if (i >= n) break;
        size_t keyStart = i;
        while (i < n && s[i] != '=' && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
        std::string key = s.substr(keyStart, i - keyStart);
        std::string value;
        if (i < n && s[i] == '=') {
            ++i;
            if (i < n && s[i] == '"') {
                ++i;
                size_t vs = i;
                while (i < n && s[i] != '"') ++i;
                value = s.substr(vs, i - vs);
                if (i < n) ++i;
            } else {
                size_t vs = i;
                while (i < n && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') ++i;
                value = s.substr(vs, i - vs);
            }
        }
        if (!key.empty()) line.values[key] = value;
    }
    return line;
}

// A number value; false when absent or not a number.
bool number(const Line& l, const char* key, float* out) {
    auto it = l.values.find(key);
    if (it == l.values.end() || it->second.empty()) return false;
    const char* p = it->second.c_str();
    char* end = nullptr;
    // strtod sets errno only on a range error, so an old value must be cleared first. The FLT_MAX
    // test below keeps the narrowing to float defined. `out` is written only on success.
    errno = 0;
    double v = std::strtod(p, &end);
    if (end == p || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    *out = static_cast<float>(v);
    return true;
}

float numberOr(const Line& l, const char* key, float fallback) {
    float v;
    return number(l, key, &v) ? v : fallback;
}

// The first character takes the high 32 bits and the second the low, so order counts: 65 then 86
// gives 0x4100000056, while 86 then 65 gives 0x5600000041.
uint64_t kernKey(char32_t a, char32_t b) { return (uint64_t(a) << 32) | uint64_t(b); }

} // namespace

BMFontConfiguration* BMFontConfiguration::getOrCreate(const std::string& fntFile) {
    if (fntFile.empty()) {
        logPrint(LOG_WARN, "BMFont", "bitmap font with an empty file name");
        return nullptr;
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) {
        logPrint(LOG_WARN, "BMFont", "bitmap font %s not found", fntFile.c_str());
        return nullptr;
    }
    // Keyed by the resolved path, so different names that lead to the same file share one
    // configuration.
    auto& cache = configs();
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    std::string text = FileUtils::getInstance()->getStringFromFile(full);
    BMFontConfiguration* c = createWithText(text, full);
    if (!c) return nullptr;
    // This reference belongs to the cache. The caller gets none of its own and must retain the
    // object to keep it past purge().
    c->retain();
    cache[full] = c;
    return c;
}

BMFontConfiguration* BMFontConfiguration::createWithText(const std::string& text, const std::string& fntFullPath) {
    return createInitialisedBy<BMFontConfiguration>(
        [&](BMFontConfiguration* c) { return c->parse(text, fntFullPath) && c->loadPages(); });
}

void BMFontConfiguration::purge() {
    auto& cache = configs();
    // The cache is emptied before anything is released, so code that runs during a release finds
    // no entry about to go away and cannot upset the loop.
    auto copy = cache;
    cache.clear();
    for (auto& kv : copy) kv.second->release();
}

BMFontConfiguration::~BMFontConfiguration() {
    // Entries are null where page ids have gaps, or where loadPages() stopped early.
    for (Texture2D* t : _pages)
        if (t) t->release();
}

bool BMFontConfiguration::parse(const std::string& text, const std::string& fntFullPath) {
    _path = fntFullPath;
    const char* name = fntFullPath.c_str();
    // A test for "starts with": the binary format begins with these three letters.
    if (text.rfind("BMF", 0) == 0) {
        logPrint(LOG_WARN, "BMFont", "%s: the binary BMFont format is not supported", name);
        return false;
    }
    bool haveCommon = false;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        Line l = splitLine(raw);
        if (l.tag.empty()) continue;
        if (l.tag == "info") {
            auto f = l.values.find("face");
            if (f != l.values.end()) _face = f->second;
            // Only the magnitude counts: size=-32 gives 32.
            _fontSize = std::fabs(numberOr(l, "size", 0));
        } else if (l.tag == "common") {
            if (!number(l, "lineHeight", &_lineHeight) || _lineHeight <= 0) {
                logPrint(LOG_WARN, "BMFont", "%s:%d: the common line has no usable lineHeight", name, lineNo);
                return false;
            }
            // Without a base the whole line height is used.
            _base = numberOr(l, "base", _lineHeight);
            haveCommon = true;
        } else if (l.tag == "page") {
            float id;
            auto f = l.values.find("file");
            if (!number(l, "id", &id) || id < 0 || id > 255 || f == l.values.end() || f->second.empty()) {
                logPrint(LOG_WARN, "BMFont", "%s:%d: broken page line", name, lineNo);
                return false;
            }
            size_t pid = static_cast<size_t>(id);
            // Page lines may come in any order. Ids left out become empty names, and the limit of
            // 255 above bounds the growth.
            if (_pageFiles.size() <= pid) _pageFiles.resize(pid + 1);
            _pageFiles[pid] = FileUtils::getInstance()->fullPathFromRelativeFile(f->second, fntFullPath);
        } else if (l.tag == "char") {
            float id, x, y, w, h;
            // A bad char line costs only that character, whereas a bad common or page line fails
            // the whole font.
            if (!number(l, "id", &id) || id < 0 || id > 0x10FFFF || !number(l, "x", &x) || !number(l, "y", &y) ||
                !number(l, "width", &w) || !number(l, "height", &h) || w < 0 || h < 0) {
                logPrint(LOG_WARN, "BMFont", "%s:%d: char line skipped", name, lineNo);
                continue;
            }
            BMFontChar c;
            c.id = static_cast<char32_t>(id);
            c.rect = Rect(x, y, w, h);
            c.xOffset = numberOr(l, "xoffset", 0);
            c.yOffset = numberOr(l, "yoffset", 0);
            c.xAdvance = numberOr(l, "xadvance", w);
            // A page past any page id is named as -1, a missing page (below).
            float page = numberOr(l, "page", 0);
            c.page = page >= 0 && page <= 255 ? static_cast<int>(page) : -1;
            // A repeated id replaces the earlier character.
            _chars[c.id] = c;
        } else if (l.tag == "kerning") {
            float a, b, amount;
            // The range checks come before the casts, so both halves of the key are valid code
            // points. A kerning line that fails them is dropped without a log line.
            if (number(l, "first", &a) && number(l, "second", &b) && number(l, "amount", &amount) && a >= 0 &&
                b >= 0 && a <= 0x10FFFF && b <= 0x10FFFF)
                _kernings[kernKey(static_cast<char32_t>(a), static_cast<char32_t>(b))] = amount;
        }
    }
    if (!haveCommon) {
        logPrint(LOG_WARN, "BMFont", "%s: no common line; not a BMFont text file", name);
        return false;
    }
    // Page 0 is required; other ids may be missing as long as no character needs them.
    if (_pageFiles.empty() || _pageFiles[0].empty()) {
        logPrint(LOG_WARN, "BMFont", "%s: no page 0", name);
        return false;
    }
    if (_chars.empty()) {
        logPrint(LOG_WARN, "BMFont", "%s: no chars", name);
        return false;
    }
    // Done after the whole text is read, because a page line may follow the chars that use it.
    // Afterwards each character left names a page that has a file.
    for (auto it = _chars.begin(); it != _chars.end();) {
        const BMFontChar& c = it->second;
        if (c.page < 0 || static_cast<size_t>(c.page) >= _pageFiles.size() || _pageFiles[c.page].empty()) {
            logPrint(LOG_WARN, "BMFont", "%s: char %u names a missing page %d", name, unsigned(c.id), c.page);
            it = _chars.erase(it);
        } else {
            ++it;
        }
    }
    if (_chars.empty()) {
        logPrint(LOG_WARN, "BMFont", "%s: no usable chars", name);
        return false;
    }
    // Covers a missing info line as well as a size of 0.
    if (_fontSize <= 0) _fontSize = _lineHeight;
    return true;
}

bool BMFontConfiguration::loadPages() {
    // Same length as _pageFiles, so a character's page number indexes both lists.
    _pages.assign(_pageFiles.size(), nullptr);
    for (size_t i = 0; i < _pageFiles.size(); ++i) {
        if (_pageFiles[i].empty()) continue;
        Texture2D* t = TextureCache::getInstance()->addImage(_pageFiles[i]);
        if (!t) {
            logPrint(LOG_WARN, "BMFont", "%s: page picture %s cannot be loaded", _path.c_str(),
                     _pageFiles[i].c_str());
            // Pages retained so far stay in _pages for the destructor to release.
            return false;
        }
        t->retain();
        _pages[i] = t;
    }
    return true;
}

const std::string& BMFontConfiguration::getPageFile(int page) const {
    // Static, so that a reference to it can be returned for a page out of range.
    static const std::string none;
    if (page < 0 || static_cast<size_t>(page) >= _pageFiles.size()) return none;
    return _pageFiles[static_cast<size_t>(page)];
}

Texture2D* BMFontConfiguration::getPageTexture(int page) const {
    if (page < 0 || static_cast<size_t>(page) >= _pages.size()) return nullptr;
    return _pages[static_cast<size_t>(page)];
}

// The pointer leads into _chars, so it is good only while the configuration lives; null means the
// font lacks the character.
const BMFontChar* BMFontConfiguration::getChar(char32_t id) const {
    auto it = _chars.find(id);
    return it == _chars.end() ? nullptr : &it->second;
}

// Pairs without an entry give 0, so the result can be added to an advance unchecked.
float BMFontConfiguration::getKerning(char32_t first, char32_t second) const {
    auto it = _kernings.find(kernKey(first, second));
    return it == _kernings.end() ? 0.f : it->second;
}

} // namespace eng
