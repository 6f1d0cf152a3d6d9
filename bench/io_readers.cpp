// Speed of the file lookup, the JSON reader and the key-value store.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/CoreLibrary.h"
#include "engine/base/Log.h"
#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace {

std::string makeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zelly-bench-XXXXXX").string();
    return std::string(::mkdtemp(tmpl.data())) + "/";
}

// A layout-like document: nested widgets with options.
std::string layoutText(int widgets) {
    std::string t = "{\"widgetTree\": {\"classname\": \"Panel\", \"children\": [";
    for (int i = 0; i < widgets; ++i) {
        if (i) t += ",";
        t += "{\"classname\": \"ImageView\", \"name\": \"w" + std::to_string(i) +
             "\", \"options\": {\"x\": " + std::to_string(i) + ".5, \"y\": 10, \"scaleX\": 1, \"scaleY\": 1, "
             "\"visible\": true, \"fileNameData\": {\"path\": \"ui/w.png\", \"resourceType\": 0}}, \"children\": []}";
    }
    t += "]}}";
    return t;
}

void BM_LookupCachedHit(benchmark::State& state) {
    std::string dir = makeTempDir();
    std::filesystem::create_directories(dir + "ZH_CN");
    FILE* f = std::fopen((dir + "a.png").c_str(), "w");
    std::fclose(f);
    auto* fu = eng::FileUtils::getInstance();
    fu->setDefaultResourceRootPath(dir);
    fu->addSearchPath("ZH_CN/", true);
    for (auto _ : state) benchmark::DoNotOptimize(fu->fullPathForFilename("a.png"));
    eng::FileUtils::destroyInstance();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LookupCachedHit);

void BM_JsonParseLayout(benchmark::State& state) {
    const std::string text = layoutText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        eng::JsonDocument doc;
        benchmark::DoNotOptimize(doc.parse(text));
        benchmark::DoNotOptimize(doc.root());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParseLayout)->Arg(10)->Arg(500);

void BM_JsonWalkOptions(benchmark::State& state) {
    eng::JsonDocument doc;
    if (!doc.parse(layoutText(500))) {
        state.SkipWithError("layout text does not parse");
        return;
    }
    for (auto _ : state) {
        float sum = 0;
        for (eng::JsonValue w : doc.root()["widgettree"]["children"].elements()) {
            eng::JsonValue o = w["options"];
            sum += o.getFloat("x") + o.getFloat("scalex", 1) + static_cast<float>(o.getBool("visible"));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_JsonWalkOptions);

void BM_StoreSetWriteThrough(benchmark::State& state) {
    eng::setLogToStderr(false);
    std::string dir = makeTempDir();
    eng::UserDefault::setStorePath(dir);
    auto* ud = eng::UserDefault::getInstance();
    for (int i = 0; i < 40; ++i) ud->setIntegerForKey(("key_" + std::to_string(i)).c_str(), i);
    int n = 0;
    for (auto _ : state) ud->setIntegerForKey("gamemanager_hear_count", ++n);
    eng::UserDefault::setStorePath("");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreSetWriteThrough)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    registerGameLibraries();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
