// Speed of the file lookup, the JSON reader and the key-value store.
// The JSON reader runs over the real editor layouts of the sample folder
// ($ZELLY_REALDATA_DIR, else ../shared/realdata beside the source tree; the
// rows are left out when it is absent), beside RapidJSON alone on the same
// text; a synthetic layout of growing size shows how it scales.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Log.h"
#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace {

// Makes a new, uniquely named folder. mkdtemp writes over the six X's in place, hence the writable
// tmpl.data(), and the result is copied before tmpl goes away. The slash at the end lets callers
// append a file name directly; each caller removes the folder itself.
std::string makeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelly-bench-XXXXXX").string();
    return std::string(::mkdtemp(tmpl.data())) + "/";
}

// A layout-like document of `widgets` nested widgets: only to see how the
// reader scales with the size of a file; the real layouts are below.
std::string layoutText(int widgets) {
    std::string t = "{\"widgetTree\": {\"classname\": \"Panel\", \"children\": [";
    for (int i = 0; i < widgets; ++i) {
        if (i) t += ",";
        // The index goes into both the name and x, so widget 3 is "w3" at 3.5 and no two widgets
        // have the same text.
        t += "{\"classname\": \"ImageView\", \"name\": \"w" + std::to_string(i) +
             "\", \"options\": {\"x\": " + std::to_string(i) + ".5, \"y\": 10, \"scaleX\": 1, \"scaleY\": 1, "
             "\"visible\": true, \"fileNameData\": {\"path\": \"ui/w.png\", \"resourceType\": 0}}, \"children\": []}";
    }
    t += "]}}";
    return t;
}

// The file lies in the root folder and not in ZH_CN, although both are set up as places to look.
// Every iteration asks for the same name, so at most the first one meets it fresh.
void BM_LookupCachedHit(benchmark::State& state) {
    std::string dir = makeTempDir();
    std::filesystem::create_directories(dir + "ZH_CN");
    FILE* f = std::fopen((dir + "a.png").c_str(), "w");
    std::fclose(f);
    auto* fu = eng::FileUtils::getInstance();
    fu->setDefaultResourceRootPath(dir);
    fu->addSearchPath("ZH_CN/", true);
    for (auto _ : state) benchmark::DoNotOptimize(fu->fullPathForFilename("a.png"));
    // Dropping the instance keeps the root and search path set here, which point into the folder
    // about to be deleted, from reaching later benchmarks.
    eng::FileUtils::destroyInstance();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LookupCachedHit);

void BM_JsonParseSynthetic(benchmark::State& state) {
    const std::string text = layoutText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The document is made and destroyed inside the loop, so its allocation and release are
        // part of the measured time.
        eng::JsonDocument doc;
        benchmark::DoNotOptimize(doc.parse(text));
        benchmark::DoNotOptimize(doc.root());
    }
    // Bytes per second let the three sizes be compared directly: a parser that scales linearly
    // shows about the same figure for each.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParseSynthetic)->Arg(10)->Arg(500)->Arg(5000);

// --- the real layouts ----------------------------------------------------------
// Each editor layout of the sample folders, parsed by the engine's reader and,
// as its peer, by RapidJSON alone with the same options (comments, trailing
// commas); then walked: every value visited, numbers read, as the layout
// readers do.

std::string readAll(const std::filesystem::path& p) {
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sum exists to make every key length and value be read. It has to do the same work as the
// RapidJSON overload below, or the ratio of the two walks means nothing.
double walk(eng::JsonValue v) {
    double sum = 0;
    if (v.isObject()) {
        for (eng::JsonMember m : v.members()) sum += static_cast<double>(m.key.size()) + walk(m.value);
    } else if (v.isArray()) {
        for (eng::JsonValue e : v.elements()) sum += walk(e);
    } else {
        sum += v.asDouble(1);
    }
    return sum;
}

double walk(const rapidjson::Value& v) {
    double sum = 0;
    if (v.IsObject()) {
        for (const auto& m : v.GetObject()) sum += static_cast<double>(m.name.GetStringLength()) + walk(m.value);
    } else if (v.IsArray()) {
        for (const auto& e : v.GetArray()) sum += walk(e);
    } else {
        // Strings and nulls count as 1. So {"x": 2.5, "on": true, "n": "a"} gives 4 for the key
        // lengths and 2.5 + 1 + 1 for the values, 8.5 in all.
        sum += v.IsNumber() ? v.GetDouble() : v.IsTrue() ? 1.0 : v.IsFalse() ? 0.0 : 1.0;
    }
    return sum;
}

constexpr unsigned kRapidJsonFlags = rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;

void parseWithEngine(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        eng::JsonDocument doc;
        // The result is checked in every iteration, so a layout that fails ends its row with an
        // error and reports no throughput.
        if (!doc.parse(text)) {
            state.SkipWithError("the layout does not parse");
            return;
        }
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void parseWithRapidJson(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        // A new document each time, as on the engine's side, so that both rows pay for building
        // and freeing their values.
        rapidjson::Document doc;
        doc.Parse<kRapidJsonFlags>(text.data(), text.size());
        if (doc.HasParseError()) {
            state.SkipWithError("the layout does not parse");
            return;
        }
        // Passing the address makes the document count as used, which keeps the parse from being
        // optimized away.
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void walkWithEngine(benchmark::State& state, const std::string& text) {
    eng::JsonDocument doc;
    // Parsed once, ahead of the loop, so that only the walk is timed. The values are read from
    // doc, which therefore has to outlive the loop.
    if (!doc.parse(text)) {
        state.SkipWithError("the layout does not parse");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(walk(doc.root()));
}

void walkWithRapidJson(benchmark::State& state, const std::string& text) {
    rapidjson::Document doc;
    doc.Parse<kRapidJsonFlags>(text.data(), text.size());
    if (doc.HasParseError()) {
        state.SkipWithError("the layout does not parse");
        return;
    }
    // The cast to the base class names the RapidJSON overload of walk.
    for (auto _ : state) benchmark::DoNotOptimize(walk(static_cast<const rapidjson::Value&>(doc)));
}

// Rows read BM_JsonParseRealLayout/<folder>/<file>; false when the folders are absent.
bool registerRealLayouts() {
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"layout-json-1x", "layout-json-2x"}) {
        const std::filesystem::path dir = std::filesystem::path(bench::realdataDir()) / folder;
        // Each folder is optional: when one is absent, the layouts of the other still get their
        // rows.
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string ext = e.path().extension().string();
            if (ext == ".json" || ext == ".ExportJson") files.push_back(e.path());
        }
    }
    // directory_iterator promises no order; sorting keeps the rows in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // The folder is part of the name, so files called the same in both folders stay apart. All
        // four rows of a file must end in this same text, because RatioReporter finds a peer by
        // what follows the function name.
        const std::string name = f.parent_path().filename().string() + "/" + f.filename().string();
        // The file is read once, outside any timing. The four lambdas share this one copy, which
        // has to live on after this function returns, since the benchmarks run later.
        auto text = std::make_shared<std::string>(readAll(f));
        benchmark::RegisterBenchmark(("BM_JsonParseRealLayout/" + name).c_str(),
                                     [text](benchmark::State& s) { parseWithEngine(s, *text); });
        benchmark::RegisterBenchmark(("BM_RapidJsonParseRealLayout/" + name).c_str(),
                                     [text](benchmark::State& s) { parseWithRapidJson(s, *text); });
        benchmark::RegisterBenchmark(("BM_JsonWalkRealLayout/" + name).c_str(),
                                     [text](benchmark::State& s) { walkWithEngine(s, *text); });
        benchmark::RegisterBenchmark(("BM_RapidJsonWalkRealLayout/" + name).c_str(),
                                     [text](benchmark::State& s) { walkWithRapidJson(s, *text); });
    }
    // Also false when the folders exist but hold no file with either extension.
    return !files.empty();
}

void BM_StoreSetWriteThrough(benchmark::State& state) {
    eng::setLogToStderr(false);
    std::string dir = makeTempDir();
    // The path is set before the store is fetched and written, so that the bench works in its own
    // folder.
    eng::UserDefault::setStorePath(dir);
    auto* ud = eng::UserDefault::getInstance();
    // Forty keys are stored first, so the timed writes go to a store that already has contents.
    for (int i = 0; i < 40; ++i) ud->setIntegerForKey(("key_" + std::to_string(i)).c_str(), i);
    int n = 0;
    // The value grows with every call, so no write repeats the one already stored.
    for (auto _ : state) ud->setIntegerForKey("gamemanager_hear_count", ++n);
    eng::UserDefault::setStorePath("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSetWriteThrough)->Unit(benchmark::kMicrosecond);

} // namespace

// The layout rows depend on the files found, so they are registered here, before runBenchmarks
// runs whatever is registered.
int main(int argc, char** argv) {
    if (!registerRealLayouts())
        std::printf("io_readers: no layouts under %s; the real-layout rows are left out\n", bench::realdataDir().c_str());
    // Here the part after the function name is a folder and file name, which does not read as a
    // number, so the ratio lines carry no time per item. Both pairs compare CPU time.
    return bench::runBenchmarks(argc, argv,
                                {{"BM_JsonParseRealLayout", "BM_RapidJsonParseRealLayout", "file", true},
                                 {"BM_JsonWalkRealLayout", "BM_RapidJsonWalkRealLayout", "file", true}});
}
