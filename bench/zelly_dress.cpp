// Redressing the dressed Zelly of the pack between two suits:
//   BM_ZellyRedress  Zelly::changeSuit: the catalogue's four categories, every
//                    slot any item uses emptied, the item's pictures found by
//                    name and put in (through the texture cache);
//   BM_HandDress     the peer: the same slot calls from a list worked out
//                    beforehand (every slot emptied, the item's pictures put in).
// The ratio is what finding the pictures by the catalogue costs on top of the
// slot work itself. Aim: a redress well under a frame (1 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKSkeletonAnimation.h"
#include "world/ClothesCatalogue.h"
#include "world/Zelly.h"

namespace {

std::unique_ptr<eng::RenderBackend> g_backend;
constexpr int kSuits[] = {1, 6};

std::string assetsDir() {
    const std::filesystem::path src = std::filesystem::path(__FILE__).lexically_normal();
    return (src.parent_path().parent_path() / "assets").string();
}

void BM_ZellyRedress(benchmark::State& state) {
    eng::AutoreleasePool pool;
    eng::RefPtr<Zelly> zelly(Zelly::create());
    if (!zelly->getSkeleton()) {
        state.SkipWithError("no dressed Zelly in the pack");
        return;
    }
    size_t n = 0;
    for (auto _ : state) zelly->changeSuit(kSuits[n++ % 2]);
}

void BM_HandDress(benchmark::State& state) {
    eng::AutoreleasePool pool;
    eng::RefPtr<Zelly> zelly(Zelly::create());
    YKSkeletonAnimation* skeleton = zelly->getSkeleton();
    if (!skeleton) {
        state.SkipWithError("no dressed Zelly in the pack");
        return;
    }
    // Every clothes slot, and each suit's pictures, worked out once.
    std::vector<std::string> slots;
    std::vector<std::pair<std::string, std::string>> pictures[2];
    for (const auto& [category, files] : clothes::wardrobeCatalogue())
        for (const std::string& file : files) slots.push_back(clothes::slotOfFile(file));
    for (int i = 0; i < 2; ++i)
        for (const char* category : clothes::kCategories)
            for (const auto& slotAndPath : zelly->getSlotPathMultiple(category, clothes::suitItem(kSuits[i])))
                pictures[i].push_back(slotAndPath);
    size_t n = 0;
    for (auto _ : state) {
        const auto& wear = pictures[n++ % 2];
        for (const std::string& slot : slots) skeleton->clearSlotTexture(slot);
        for (const auto& [slot, path] : wear) skeleton->setSlotTexture(slot, path, "RGBA8888", false);
    }
}

BENCHMARK(BM_ZellyRedress)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandDress)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    eng::setLogToStderr(false);
    g_backend = eng::RenderBackend::createDefault(1363, 768);
    eng::RenderBackend::setCurrent(g_backend.get());
    const std::filesystem::path store = std::filesystem::temp_directory_path() / "zelly-bench-dress";
    std::filesystem::create_directories(store);
    registerGameLibraries();
    eng::FileUtils::getInstance()->setSearchPaths({assetsDir()});
    eng::UserDefault::setStorePath(store.string());
    const int rc = bench::runBenchmarks(argc, argv, {{"BM_ZellyRedress", "BM_HandDress", "redress", true}});
    YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::TextureCache::destroyInstance();
    g_backend.reset();
    std::filesystem::remove_all(store);
    return rc;
}
