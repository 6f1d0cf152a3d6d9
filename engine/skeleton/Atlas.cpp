/*
 * Turns atlas text into pages and regions, finds a texture for the pages and computes the regions'
 * texture coordinates. createFromFile reads the text through readSkeletonFile and passes it to
 * createFromText, which runs parse and then makePageTextures; the order matters because
 * coordinates are divided by page sizes that may come from the texture. parse goes through the
 * text once, carrying a current page and a current region from line to line. The hooks, the
 * page-texture table and the file reader are process-wide, each behind its own mutex.
 */
#include "engine/skeleton/Atlas.h"

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/base/Log.h"

namespace eng::skel {

namespace {

// A function-local static is built on first use, and the language makes that thread-safe, so the
// hooks can be set even while other static objects are being built. The table and the reader below
// follow the same pattern.
std::mutex& hooksMutex() {
    static std::mutex m;
    return m;
}
AtlasTextureHooks& hooksStorage() {
    static AtlasTextureHooks h;
    return h;
}

std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, TextureHandle>& tableStorage() {
    static std::map<std::string, TextureHandle> t;
    return t;
}

std::mutex& readerMutex() {
    static std::mutex m;
    return m;
}
SkeletonFileReader& readerStorage() {
    static SkeletonFileReader r;
    return r;
}

// '\r' counts as blank so that text with "\r\n" line ends reads the same; '\n' is absent because
// scanLine has already cut it off.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The result is a view into the same characters, never a copy. parse depends on that when it
// subtracts data pointers to find how much was trimmed in front.
inline std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The comma-separated fields of a value, trimmed, one after another.
class Fields {
public:
    explicit Fields(std::string_view s) : _rest(s) {}
    // The next field; false after the last one.
    bool next(std::string_view& field) {
        if (_done) return false;
        // Fields are a few characters long: a plain loop beats a library search.
        size_t comma = 0;
        while (comma < _rest.size() && _rest[comma] != ',') ++comma;
        if (comma == _rest.size()) {
            field = trim(_rest);
            _done = true;
        } else {
            field = trim(_rest.substr(0, comma));
            _rest.remove_prefix(comma + 1);
        }
        return true;
    }
    // The next field, or "" when there is none.
    std::string_view next() {
        // An empty field and a missing one look alike here; where the difference matters, as for
        // the second "filter" name, the bool form is used.
        std::string_view f;
        return next(f) ? f : std::string_view();
    }

private:
    std::string_view _rest;
    // An empty _rest cannot serve as the end mark, because one last field may still be due: "a,"
    // gives "a" and then "", and an empty value gives one empty field.
    bool _done = false;
};

// Whole-field number, integer or with decimals ("128", "128.000000", "-64.5").
bool parseNumber(std::string_view s, float& out) {
    if (s.empty() || s.size() > 63) return false;
    // strtod needs a terminating '\0', which a view does not have, so the field is copied; the
    // limit of 63 characters leaves room for it.
    char buf[64];
    s.copy(buf, s.size());
    buf[s.size()] = '\0';
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it on success, so an ERANGE left from
    // earlier would reject a good number.
    errno = 0;
    double v = std::strtod(buf, &end);
    // nan, inf and numbers past the float range are no sizes or positions.
    if (end == buf || *end != '\0' || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    out = static_cast<float>(v);
    return true;
}

// The upper bound is exclusive because 2147483647 rounds to 2147483648 as a float, which int
// cannot hold. Converting a float outside this range to int is undefined, so callers test before
// they cast.
bool fitsInt(float f) { return f >= -2147483648.0f && f < 2147483648.0f; }

// The first `count` fields as numbers (more fields are ignored). Plain
// integers of up to nine digits, what atlases are made of, are read on the way
// and come out exactly as parseNumber would give them; any other field goes
// through parseNumber.
inline bool parseNumbers(std::string_view value, size_t count, float* out) {
    const char* p = value.data();
    const char* const end = p + value.size();
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (p == end) return false;  // fewer fields than asked for
            ++p;                         // the comma
        }
        while (p < end && isBlank(*p)) ++p;
        const char* const field = p;
        const bool negative = p < end && *p == '-';
        if (negative) ++p;
        const char* const digits = p;
        // Nine digits reach 999999999 at most, so v cannot overflow. A tenth digit stops the loop,
        // fails the comma test below and sends the field to parseNumber.
        int32_t v = 0;
        while (p < end && p - digits < 9 && static_cast<unsigned>(*p - '0') <= 9) v = v * 10 + (*p++ - '0');
        const char* const numberEnd = p;
        while (p < end && isBlank(*p)) ++p;
        if (numberEnd > digits && (p == end || *p == ',')) {
            // The sign is applied after the conversion so that "-0" stays -0.0, as strtod gives
            // it; an integer zero would lose the sign.
            out[i] = negative ? -static_cast<float>(v) : static_cast<float>(v);
            continue;
        }
        while (p < end && *p != ',') ++p;
        if (!parseNumber(trim(std::string_view(field, static_cast<size_t>(p - field))), out[i])) return false;
    }
    return true;
}

// One line of the text from `from`: its length up to the '\n' (or the end of
// the text) and the offset of its first ':' (the length when there is none).
// Eight bytes are looked at a time.
size_t scanLine(std::string_view text, size_t from, size_t& colon) {
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    // A high bit in each byte of x that equals b (exact for the lowest such byte).
    auto bytesEqual = [](uint64_t x, uint64_t b) {
        // The XOR makes matching bytes zero, and subtracting one from a zero byte sets its high
        // bit; & ~y drops bytes whose high bit was already set. The borrow can also mark a 0x01
        // byte just above a match, which is why only the lowest mark is used.
        const uint64_t y = x ^ (kOnes * b);
        return (y - kOnes) & ~y & kHighs;
    };
    const char* p = text.data() + from;
    const size_t n = text.size() - from;
    colon = n;
    size_t i = 0;
    // In little-endian order the first character is the lowest byte, so the lowest mark divided by
    // 8 is its index: bit 23 gives 2. Other byte orders use the plain loop below, which also
    // finishes the last seven or fewer bytes here.
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            uint64_t word;
            // memcpy reads from any address, aligned or not, and the loop condition keeps all
            // eight bytes inside the text.
            std::memcpy(&word, p + i, 8);
            const uint64_t newline = bytesEqual(word, '\n');
            if (colon == n) {
                const uint64_t colons = bytesEqual(word, ':');
                if (colons) {
                    const size_t at = i + static_cast<size_t>(std::countr_zero(colons)) / 8;
                    // A word can reach into the next line. In "ab\nxy: 1" the colon at 5 lies
                    // behind the newline at 2, so it is passed over and the line reports no colon.
                    if (!newline || at < i + static_cast<size_t>(std::countr_zero(newline)) / 8) colon = at;
                }
            }
            if (newline) {
                const size_t len = i + static_cast<size_t>(std::countr_zero(newline)) / 8;
                if (colon > len) colon = len;
                return len;
            }
        }
    }
    for (; i < n && p[i] != '\n'; ++i)
        if (p[i] == ':' && colon == n) colon = i;
    if (colon > i) colon = i;
    return i;
}

// Names must match exactly, case included. An unfamiliar one gives Unknown without failing the
// parse, and the page keeps its text in formatName.
AtlasFormat formatFromName(std::string_view n) {
    static const std::pair<const char*, AtlasFormat> table[] = {
        {"Alpha", AtlasFormat::Alpha},           {"Intensity", AtlasFormat::Intensity},
        {"LuminanceAlpha", AtlasFormat::LuminanceAlpha}, {"RGB565", AtlasFormat::RGB565},
        {"RGBA4444", AtlasFormat::RGBA4444},     {"RGB888", AtlasFormat::RGB888},
        {"RGBA8888", AtlasFormat::RGBA8888},
    };
    for (auto& [name, f] : table)
        if (n == name) return f;
    return AtlasFormat::Unknown;
}

AtlasFilter filterFromName(std::string_view n) {
    static const std::pair<const char*, AtlasFilter> table[] = {
        {"Nearest", AtlasFilter::Nearest},
        {"Linear", AtlasFilter::Linear},
        {"MipMap", AtlasFilter::MipMap},
        {"MipMapNearestNearest", AtlasFilter::MipMapNearestNearest},
        {"MipMapLinearNearest", AtlasFilter::MipMapLinearNearest},
        {"MipMapNearestLinear", AtlasFilter::MipMapNearestLinear},
        {"MipMapLinearLinear", AtlasFilter::MipMapLinearLinear},
    };
    for (auto& [name, f] : table)
        if (n == name) return f;
    return AtlasFilter::Unknown;
}

std::string lineError(size_t lineNo, std::string_view what, std::string_view line) {
    std::ostringstream os;
    os << "atlas line " << lineNo << ": " << what << " in \"" << line << "\"";
    return os.str();
}

} // namespace

void setAtlasTextureHooks(AtlasTextureHooks hooks) {
    std::lock_guard<std::mutex> lock(hooksMutex());
    hooksStorage() = std::move(hooks);
}

// Returning a copy means hooks are called with the mutex free, so a hook may itself install other
// hooks without deadlock.
AtlasTextureHooks atlasTextureHooks() {
    std::lock_guard<std::mutex> lock(hooksMutex());
    return hooksStorage();
}

bool PageTextures::add(const std::string& pageName, TextureHandle texture) {
    std::lock_guard<std::mutex> lock(tableMutex());
    // emplace leaves an existing entry alone, so replacing a texture takes a remove first.
    return tableStorage().emplace(pageName, texture).second;
}

TextureHandle PageTextures::get(const std::string& pageName) {
    std::lock_guard<std::mutex> lock(tableMutex());
    auto it = tableStorage().find(pageName);
    return it == tableStorage().end() ? nullptr : it->second;
}

void PageTextures::remove(const std::string& pageName) {
    std::lock_guard<std::mutex> lock(tableMutex());
    tableStorage().erase(pageName);
}

void PageTextures::clear() {
    std::lock_guard<std::mutex> lock(tableMutex());
    tableStorage().clear();
}

size_t PageTextures::count() {
    std::lock_guard<std::mutex> lock(tableMutex());
    return tableStorage().size();
}

void setSkeletonFileReader(SkeletonFileReader reader) {
    std::lock_guard<std::mutex> lock(readerMutex());
    readerStorage() = std::move(reader);
}

bool readSkeletonFile(const std::string& path, std::string& contents) {
    SkeletonFileReader reader;
    {
        std::lock_guard<std::mutex> lock(readerMutex());
        // Only the copy is made under the lock. A slow read then holds up no other thread, and the
        // reader may call setSkeletonFileReader.
        reader = readerStorage();
    }
    // An installed reader replaces the default entirely: when it fails, the path is not tried
    // again with ifstream.
    if (reader) return reader(path, contents);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream os;
    os << in.rdbuf();
    // An empty file sets the fail bit on os, not on in, so it counts as read and gives empty
    // contents; parse then reports that there are no pages.
    if (in.bad()) return false;
    contents = os.str();
    return true;
}

std::unique_ptr<Atlas> Atlas::createFromFile(const std::string& path, std::string* error) {
    std::string text;
    if (!readSkeletonFile(path, text)) {
        if (error) *error = "cannot read atlas file: " + path;
        return nullptr;
    }
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    return createFromText(text, folder, error);
}

std::unique_ptr<Atlas> Atlas::createFromText(std::string_view text, const std::string& folder, std::string* error) {
    std::unique_ptr<Atlas> atlas(new Atlas());
    std::string err;
    if (!atlas->parse(text, folder, err)) {
        if (error) *error = err;
        return nullptr;
    }
    atlas->makePageTextures();
    return atlas;
}

Atlas::~Atlas() {
    for (auto& page : _pages) {
        // This also runs after a failed parse, when no page has a texture yet.
        if (page->texture && _release) _release(page->texture);
        page->texture = nullptr;
    }
}

const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    for (auto& r : _regions)
        if (r->name == name) return r.get();
    return nullptr;
}

bool Atlas::parse(std::string_view text, const std::string& folder, std::string& error) {
    // A UTF-8 byte order mark is not blank to trim and would become part of the first page's name.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.remove_prefix(3);

    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool regionHasOrig = false;
    size_t lineNo = 0;
    size_t pos = 0;
    // With <=, text ending in '\n' yields one last empty line at pos == size, which scanLine
    // accepts. For "a", pos moves to 2 and the loop ends.
    while (pos <= text.size()) {
        size_t colonAt;
        const size_t len = scanLine(text, pos, colonAt);
        std::string_view raw = text.substr(pos, len);
        pos += len + 1;
        ++lineNo;
        std::string_view line = trim(raw);
        // Where the colon lies in the trimmed line (its length when there is none).
        const size_t lead = static_cast<size_t>(line.data() - raw.data());
        // For " size: 4,4" lead is 1 and colonAt 5, giving 4. A colon is never trimmed off, so the
        // subtraction cannot wrap.
        const size_t colon = colonAt < len ? colonAt - lead : line.size();
        if (line.empty()) {
            // A blank line ends the page; the next name line starts a new one.
            if (region && !regionHasOrig) {
                // The default waits until the region ends because "orig" may stand before or after
                // "size". A region ends at a blank line, at the next region name or at the end of
                // the text, and each of these needs this step.
                region->originalWidth = region->width;
                region->originalHeight = region->height;
            }
            page = nullptr;
            region = nullptr;
            continue;
        }
        if (!page) {
            auto p = std::make_unique<AtlasPage>();
            p->name = std::string(line);
            p->path = folder.empty() ? p->name : folder + "/" + p->name;
            page = p.get();
            // Each page has its own heap object, so page and the regions' page pointers stay valid
            // when the vector grows.
            _pages.push_back(std::move(p));
            continue;
        }
        // A line without a colon names a region, and the keys after it belong to that region. So
        // "size" is the page size before the first region and the picture size after it.
        if (colon == line.size()) {
            if (region && !regionHasOrig) {
                region->originalWidth = region->width;
                region->originalHeight = region->height;
            }
            auto r = std::make_unique<AtlasRegion>();
            r->name = std::string(line);
            r->page = page;
            region = r.get();
            regionHasOrig = false;
            _regions.push_back(std::move(r));
            continue;
        }
        std::string_view key = trim(line.substr(0, colon));
        std::string_view values = line.substr(colon + 1);
        float n[4] = {0, 0, 0, 0};
        if (!region) {
            if (key == "size") {
                if (!parseNumbers(values, 2, n)) { error = lineError(lineNo, "bad page size", line); return false; }
                page->width = n[0];
                page->height = n[1];
            } else if (key == "format") {
                std::string_view f = Fields(values).next();
                page->formatName = std::string(f);
                page->format = formatFromName(f);
            } else if (key == "filter") {
                Fields fields(values);
                std::string_view minName = fields.next(), magName;
                page->minFilter = filterFromName(minName);
                // A single name serves both filters: "Linear" alone sets min and mag to Linear.
                page->magFilter = filterFromName(fields.next(magName) ? magName : minName);
            } else if (key == "repeat") {
                std::string_view r = Fields(values).next();
                page->uWrap = (r == "x" || r == "xy") ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
                page->vWrap = (r == "y" || r == "xy") ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
            } else if (key == "pma") {
                page->premultipliedAlpha = Fields(values).next() == "true";
            }
            // Other page keys (e.g. "scale") are ignored.
            continue;
        }
        if (key == "rotate") {
            std::string_view r = Fields(values).next();
            if (r == "true" || r == "90") region->rotate = true;
            else if (r == "false" || r == "0") region->rotate = false;
            else { error = lineError(lineNo, "bad rotate value", line); return false; }
        } else if (key == "xy") {
            if (!parseNumbers(values, 2, n)) { error = lineError(lineNo, "bad position", line); return false; }
            region->x = n[0];
            region->y = n[1];
        } else if (key == "size") {
            if (!parseNumbers(values, 2, n)) { error = lineError(lineNo, "bad size", line); return false; }
            region->width = n[0];
            region->height = n[1];
        } else if (key == "bounds") {
            if (!parseNumbers(values, 4, n)) { error = lineError(lineNo, "bad bounds", line); return false; }
            region->x = n[0];
            region->y = n[1];
            region->width = n[2];
            region->height = n[3];
        } else if (key == "orig") {
            if (!parseNumbers(values, 2, n)) { error = lineError(lineNo, "bad original size", line); return false; }
            region->originalWidth = n[0];
            region->originalHeight = n[1];
            regionHasOrig = true;
        } else if (key == "offset") {
            if (!parseNumbers(values, 2, n)) { error = lineError(lineNo, "bad offset", line); return false; }
            region->offsetX = n[0];
            region->offsetY = n[1];
        } else if (key == "offsets") {
            if (!parseNumbers(values, 4, n)) { error = lineError(lineNo, "bad offsets", line); return false; }
            region->offsetX = n[0];
            region->offsetY = n[1];
            region->originalWidth = n[2];
            region->originalHeight = n[3];
            // "offsets" carries the original size too; without the flag, the end of the region
            // would overwrite it with the packed size.
            regionHasOrig = true;
        } else if (key == "index") {
            if (!parseNumbers(values, 1, n) || !fitsInt(n[0])) {
                error = lineError(lineNo, "bad index", line);
                return false;
            }
            // The cast drops any fraction, so "1.7" becomes 1.
            region->index = static_cast<int>(n[0]);
        } else if (key == "split" || key == "pad") {
            std::vector<int>& dst = key == "split" ? region->splits : region->pads;
            // A repeated key replaces the list. A key with no value is an error, since Fields
            // yields one empty field and parseNumber rejects it.
            dst.clear();
            Fields fields(values);
            std::string_view v;
            while (fields.next(v)) {
                float f;
                if (!parseNumber(v, f) || !fitsInt(f)) {
                    error = lineError(lineNo, "bad nine-patch value", line);
                    return false;
                }
                dst.push_back(static_cast<int>(f));
            }
        }
        // Unknown region keys are ignored.
    }
    if (region && !regionHasOrig) {
        region->originalWidth = region->width;
        region->originalHeight = region->height;
    }
    if (_pages.empty()) {
        error = "atlas text has no pages";
        return false;
    }
    return true;
}

void Atlas::makePageTextures() {
    AtlasTextureHooks hooks = atlasTextureHooks();
    _release = hooks.release;
    for (auto& page : _pages) {
        // The lookup uses the name, not the path, so pages of the same name in different folders
        // share a registered texture.
        TextureHandle tex = PageTextures::get(page->name);
        if (tex) {
            if (hooks.retain) hooks.retain(tex);
            page->texture = tex;
        } else if (hooks.load) {
            page->texture = hooks.load(*page);
            if (!page->texture)
                logPrint(LOG_DEBUG, "skeleton", "atlas page image not loaded: %s", page->path.c_str());
        }
        // This comes after loading because the load hook may have filled in the size itself.
        if ((page->width <= 0 || page->height <= 0) && page->texture && hooks.size) {
            float w = 0, h = 0;
            if (hooks.size(page->texture, w, h)) {
                page->width = w;
                page->height = h;
            }
        }
    }
    for (auto& r : _regions) {
        const AtlasPage& p = *r->page;
        if (p.width <= 0 || p.height <= 0) continue;  // size unknown: coordinates stay 0
        // width and height describe the picture before the turn, so they swap in the page. A
        // turned 40 by 20 region at 10, 0 in a 100 by 100 page covers 20 by 40: u2 is 0.3 and v2
        // is 0.4.
        float packedW = r->rotate ? r->height : r->width;
        float packedH = r->rotate ? r->width : r->height;
        r->u = r->x / p.width;
        r->v = r->y / p.height;
        r->u2 = (r->x + packedW) / p.width;
        r->v2 = (r->y + packedH) / p.height;
    }
}

} // namespace eng::skel
