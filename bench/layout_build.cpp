// The largest real 1.x layout: the engine's JSON reader beside raw RapidJSON
// on the same bytes (ratio), and the whole build of the layout into nodes.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <string>

#include "BenchSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderBackend.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/YKLayerJson1x.h"

namespace {

// Measures one editor file at two depths. The parse benchmark reads its text once and hands the
// same string to both JSON readers; the build benchmark sets up a running scene first, then
// creates the layout by bare file name and empties the autorelease pool in every iteration. The
// entry point returns early, with success, when the data folder is absent.
constexpr const char* kFolder = "layout-json-1x";
constexpr const char* kLargest = "CCS1_5_1.ExportJson";

std::string largestText() {
    return eng::FileUtils::getInstance()->getStringFromFile(bench::realdataDir() + "/" + kFolder + "/" + kLargest);
}

void BM_ParseLargestLayout(benchmark::State& state) {
    const std::string text = largestText();
    bench::timeSideBySide(
        state,
        [&] {
            // A fresh document for each call puts its construction and destruction in the measured
            // work, as with the other reader below.
            eng::JsonDocument doc;
            if (!doc.parse(text)) state.SkipWithError("parse failed");
            benchmark::DoNotOptimize(doc.root());
        },
        [&] {
            rapidjson::Document doc;
            // This overload does not parse in place, so text stays unchanged for the next call.
            doc.Parse(text.data(), text.size());
            if (doc.HasParseError()) state.SkipWithError("rapidjson parse failed");
            benchmark::DoNotOptimize(doc.IsObject());
        },
        "engine");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseLargestLayout)->Unit(benchmark::kMicrosecond);

// File read, parse, sheet registration (already cached after the first) and
// every node with its options.
void BM_BuildLargestLayout(benchmark::State& state) {
    eng::setLogToStderr(false);
    // Static, so the pointer given to setCurrent stays valid after the function returns and when
    // the library calls it again.
    static eng::NullRenderBackend backend(64, 64);
    eng::RenderBackend::setCurrent(&backend);
    eng::FileUtils::getInstance()->setSearchPaths({bench::realdataDir() + "/" + kFolder + "/"});
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(eng::Scene::create());
    director->advance(0);
    int nodes = 0;
    for (auto _ : state) {
        YKLayerJson1x* layout = YKLayerJson1x::create(kLargest);
        if (!layout) {
            state.SkipWithError("build failed");
            break;
        }
        // Nothing here retains the layout, so the count is taken before the pool is cleared; the
        // clearing counts towards the iteration's time.
        nodes = layout->getSubNodeCount();
        eng::AutoreleasePool::current()->clear();
    }
    state.counters["nodes"] = nodes;
    eng::Director::destroyInstance();
    eng::setLogToStderr(true);
}
BENCHMARK(BM_BuildLargestLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!bench::hasRealdata("layout_build", kFolder)) return 0;
    return bench::runBenchmarks(argc, argv);
}
