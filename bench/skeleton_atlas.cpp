// Reading atlas text: the runtime's reader on the real exports' atlases beside
// a minimal hand-written reader over the same bytes that does the same work
// (lines split and trimmed, one page and one region record per name line with
// its name, every number of every key read, texture coordinates worked out).
// Both read from memory; no page image is loaded.
#include <charconv>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "BenchSupport.h"
#include "engine/skeleton/Atlas.h"

namespace {

// Each sample atlas becomes one benchmark, which loads the file into a string once so that disk
// access stays out of the timing. Before timing, both readers parse that string, and the benchmark
// is skipped unless they succeed with equal page and region counts. The peer walks the text line
// by line, with the current page and region deciding what a line means, and works out texture
// coordinates in a second loop once the sizes are known.
struct Sample {
    const char* name;
    const char* file;
};
const Sample kSamples[] = {
    {"goblins", "skeleton-3x/goblins.atlas"},
    {"powerup", "skeleton-3x/powerup.atlas"},
    {"spineboy", "skeleton-2x/Raggedy Spineboy.atlas"},
    {"gauge", "skeleton-2x/Gauge.atlas"},
};

std::string readAll(const std::string& path) {
    // Binary mode keeps the bytes as stored, so a carriage return can reach the parser, where
    // isBlank strips it. A file that can't be opened gives an empty string, which handRead rejects
    // for having no page.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// ---- the hand-written peer ----

struct HandPage {
    std::string name, path, format;
    float width = 0, height = 0;
    // Views into the atlas text, not copies: the text must outlive the page.
    std::string_view minFilter, magFilter, repeat;
};

struct HandRegion {
    std::string name;
    // An index rather than a pointer, because the pages vector may move its elements as it grows.
    size_t page = 0;
    bool rotate = false;
    float x = 0, y = 0, width = 0, height = 0, origW = 0, origH = 0, offX = 0, offY = 0;
    int index = -1;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

struct HandAtlas {
    std::vector<HandPage> pages;
    std::vector<std::unique_ptr<HandRegion>> regions;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A range of blanks only gives an empty view, since both loops stop where the ends meet.
std::string_view trimmed(const char* b, const char* e) {
    while (b < e && isBlank(*b)) ++b;
    while (e > b && isBlank(e[-1])) --e;
    return {b, size_t(e - b)};
}

// Up to four comma-separated numbers; the count read.
int numbers(std::string_view s, float* out) {
    int n = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && n < 4) {
        while (p < end && isBlank(*p)) ++p;
        // from_chars does not skip leading blanks, hence the loop before it. On failure the
        // entries of out from n onwards hold nothing usable, so callers must check the count.
        auto r = std::from_chars(p, end, out[n]);
        if (r.ec != std::errc()) return n;
        ++n;
        p = r.ptr;
        while (p < end && isBlank(*p)) ++p;
        // The comma is optional, so "12 34" also gives two numbers, while "1,,2" stops after the
        // first.
        if (p < end && *p == ',') ++p;
    }
    return n;
}

bool handRead(std::string_view text, const std::string& folder, HandAtlas& atlas) {
    const char* p = text.data();
    const char* end = p + text.size();
    HandPage* page = nullptr;
    HandRegion* region = nullptr;
    bool hasOrig = false;
    auto closeRegion = [&] {
        // Without an "orig" line the original size equals the packed size. This waits until the
        // region ends because "size" may come on any of its lines.
        if (region && !hasOrig) region->origW = region->width, region->origH = region->height;
    };
    // p may equal end: text ending in a newline gets one last empty line, and then p passes end
    // and the loop stops.
    while (p <= end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* lineEnd = nl ? nl : end;
        std::string_view line = trimmed(p, lineEnd);
        p = lineEnd + 1;
        if (line.empty()) {
            closeRegion();
            page = nullptr;
            region = nullptr;
            continue;
        }
        if (!page) {
            atlas.pages.emplace_back();
            // This pointer into the vector stays valid because another page is added only after a
            // blank line has cleared it.
            page = &atlas.pages.back();
            page->name = std::string(line);
            page->path = folder + "/" + page->name;
            continue;
        }
        const size_t colon = line.find(':');
        // Past the page name, a line without a colon starts a region; key lines before the first
        // such line describe the page.
        if (colon == std::string_view::npos) {
            closeRegion();
            auto r = std::make_unique<HandRegion>();
            r->name = std::string(line);
            r->page = atlas.pages.size() - 1;
            region = r.get();
            hasOrig = false;
            atlas.regions.push_back(std::move(r));
            continue;
        }
        std::string_view key = trimmed(line.data(), line.data() + colon);
        std::string_view value = trimmed(line.data() + colon + 1, line.data() + line.size());
        float n[4];
        if (!region) {
            if (key == "size") {
                if (numbers(value, n) < 2) return false;
                page->width = n[0], page->height = n[1];
            } else if (key == "format") {
                page->format = std::string(value);
            } else if (key == "filter") {
                const size_t comma = value.find(',');
                // Without a comma, find gives npos, which min cuts to the value's length, so the
                // single filter serves for both.
                page->minFilter = trimmed(value.data(), value.data() + std::min(comma, value.size()));
                page->magFilter = comma == std::string_view::npos
                                      ? page->minFilter
                                      : trimmed(value.data() + comma + 1, value.data() + value.size());
            } else if (key == "repeat") {
                page->repeat = value;
            }
            continue;
        }
        if (key == "rotate") {
            region->rotate = value == "true" || value == "90";
        } else if (key == "xy") {
            if (numbers(value, n) < 2) return false;
            region->x = n[0], region->y = n[1];
        } else if (key == "size") {
            if (numbers(value, n) < 2) return false;
            region->width = n[0], region->height = n[1];
        } else if (key == "orig") {
            if (numbers(value, n) < 2) return false;
            region->origW = n[0], region->origH = n[1];
            hasOrig = true;
        } else if (key == "offset") {
            if (numbers(value, n) < 2) return false;
            region->offX = n[0], region->offY = n[1];
        } else if (key == "index") {
            if (numbers(value, n) < 1) return false;
            region->index = int(n[0]);
        }
    }
    // The last region may have no blank line or following name to close it.
    closeRegion();
    for (auto& r : atlas.regions) {
        const HandPage& pg = atlas.pages[r->page];
        // A page without a positive size would mean dividing by zero; its regions keep zero
        // coordinates.
        if (pg.width <= 0 || pg.height <= 0) continue;
        // A rotated region lies on its side in the page, so its extents swap. On a 256 x 128 page,
        // a rotated 64 x 32 region at (64, 32) covers 32 x 64: u runs from 0.25 to 0.375 and v
        // from 0.25 to 0.75.
        const float w = r->rotate ? r->height : r->width, h = r->rotate ? r->width : r->height;
        r->u = r->x / pg.width, r->v = r->y / pg.height;
        r->u2 = (r->x + w) / pg.width, r->v2 = (r->y + h) / pg.height;
    }
    return !atlas.pages.empty();
}

void BM_AtlasRead(benchmark::State& state, const Sample& sample) {
    const std::string path = bench::realdataDir() + "/" + sample.file;
    const std::string text = readAll(path);
    const std::string folder = path.substr(0, path.find_last_of('/'));
    // The two must agree on what they read.
    {
        auto atlas = eng::skel::Atlas::createFromText(text, folder);
        HandAtlas hand;
        // The order matters: the null test guards the later uses of atlas, and handRead must fill
        // hand before its counts are compared.
        if (!atlas || !handRead(text, folder, hand) || hand.regions.size() != atlas->regions().size() ||
            hand.pages.size() != atlas->pages().size()) {
            state.SkipWithError("the readers disagree");
            return;
        }
    }
    bench::timeSideBySide(
        state,
        [&] {
            auto atlas = eng::skel::Atlas::createFromText(text, folder);
            benchmark::DoNotOptimize(atlas.get());
        },
        [&] {
            HandAtlas hand;
            // Handing over the result and the region storage keeps the compiler from dropping the
            // parse as unused work.
            benchmark::DoNotOptimize(handRead(text, folder, hand));
            benchmark::DoNotOptimize(hand.regions.data());
        },
        "atlas", "hand", bench::TimeUnit::Microseconds);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

int main(int argc, char** argv) {
    // Without the sample data the program ends with exit code 0, so it does not count as a
    // failure.
    if (!bench::hasRealdata("bench_skeleton_atlas", "skeleton-3x")) return 0;
    for (const Sample& s : kSamples)
        benchmark::RegisterBenchmark((std::string("BM_AtlasRead/") + s.name).c_str(), BM_AtlasRead, s);
    return bench::runBenchmarks(argc, argv);
}
