// The main thread's longest frame while the loading scene's load phase waits
// for the home page and town map layouts of the pack (the preloader's workers
// read and scan them, the texture cache's loader decodes the pictures, the
// skeletons are built off the main thread), beside the one frame it takes to
// load the same files on the main thread. Frames come every 16.7 ms of wall
// time during the wait, as on a phone, and the main thread must stay within
// that; the ratio of the two is printed after the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "core/GameManager.h"
#include "core/Loading.h"
#include "core/PLoader.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonTextures.h"
#include "layout/YKLayerJson1x.h"
#include "layout/YKLayerJsonPreload.h"
#include "nodes/YKSkeletonData.h"
#include "platform/YKPlatform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60;

const char* const kLayouts[] = {"game/json/p301_homepage.json", "game/json/p000_map.json",
                                "game/json/p000_map_heart.json"};
constexpr int kLayoutCount = static_cast<int>(sizeof kLayouts / sizeof kLayouts[0]);

std::string assetsDir() {
    return (std::filesystem::path(__FILE__).lexically_normal().parent_path().parent_path() / "assets").string();
}

// The window in which the load phase waits for the preloads.
bool s_waiting = false;
bool s_created = false;

bool preloadHomeAndMap() {
    for (const char* file : kLayouts) YKLayerJsonPreload::getInstance()->asyncPreload(file, nullptr, {});
    s_waiting = true;
    return true;
}
eng::Scene* createTarget(void*) {
    s_waiting = false;
    s_created = true;
    return eng::Scene::create();
}

void forgetEverything() {
    YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::skel::flushDeferredTextureReferences();
    eng::TextureCache::getInstance()->removeAllTextures();
    eng::AutoreleasePool::current()->clear();
}

struct Stage {
    eng::NullRenderBackend backend{64, 64};
    Stage() {
        eng::setLogToStderr(false);
        eng::RenderBackend::setCurrent(&backend);
        eng::FileUtils::getInstance()->setSearchPaths({assetsDir()});
        eng::Director* director = eng::Director::getInstance();
        director->setFrameSize(1363, 768);
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        director->runWithScene(eng::Scene::create());
        director->advance(0);
        YKPlatform::start("", 0);
        YKLayerJsonPreload::getInstance();
        PLoader::add(kGameNumberMap, createTarget, preloadHomeAndMap);
    }
    ~Stage() {
        forgetEverything();
        eng::resetProcessState();
        registerGameLibraries();
        eng::setLogToStderr(true);
    }
};

// One change into the map; the longest frame of the load phase's wait, in seconds.
double longestWaitingFrame(int* frames) {
    forgetEverything();
    s_waiting = s_created = false;
    GameManager::getInstance()->setJumpType(kJumpTypeStart);
    if (!Loading::gotoNextScene(kGameNumberMap, nullptr)) return -1;
    eng::Director* director = eng::Director::getInstance();
    double longest = 0;
    *frames = 0;
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(60);
    while (Loading::isLoading() && Clock::now() < giveUp) {
        const bool waiting = s_waiting;
        const bool created = s_created;
        const Clock::time_point start = Clock::now();
        // Outside the wait the screen's animations only need their time.
        director->advance(waiting ? static_cast<float>(kFrameSeconds) : 0.1f);
        const double spent = std::chrono::duration<double>(Clock::now() - start).count();
        // The frames of the wait, with the one that released the old scene's
        // resources and queued the preloads, and the one that made the map.
        const bool measured = waiting || (s_waiting && !created);
        if (!measured) continue;
        longest = std::max(longest, spent);
        ++*frames;
        if (spent < kFrameSeconds) std::this_thread::sleep_for(std::chrono::duration<double>(kFrameSeconds - spent));
    }
    return s_created ? longest : -1;
}

void BM_LoadingLongestFrame(benchmark::State& state) {
    Stage stage;
    int frames = 0, over = 0;
    for (auto _ : state) {
        const double longest = longestWaitingFrame(&frames);
        if (longest < 0) {
            state.SkipWithError("the change did not reach the map");
            break;
        }
        over += longest > kFrameSeconds;
        state.SetIterationTime(longest);
    }
    state.counters["wait_frames"] = frames;
    state.counters["over_16_7ms"] = over;
}

// The same files loaded on the main thread in one go: the frame it stalls.
void BM_SyncLoadFrame(benchmark::State& state) {
    Stage stage;
    for (auto _ : state) {
        forgetEverything();
        const Clock::time_point start = Clock::now();
        for (const char* file : kLayouts) {
            PreloadJsonResourceInfo info;
            info.preloadInfo = std::make_unique<PreloadInfo>();
            info.preloadInfo->fileName = file;
            if (auto doc = YKLayerJson::readJsonFromFile(file)) YKLayerJson1x::parseJsonPreloadRoot(info, doc->root());
            for (const std::string& picture : info.textureFiles) eng::TextureCache::getInstance()->addImage(picture);
            for (const auto& [json, atlas] : info.skeletonFiles)
                YKSkeletonDataCache::getInstance()->addSkeletonData(json, atlas);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

BENCHMARK(BM_LoadingLongestFrame)->Arg(kLayoutCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SyncLoadFrame)->Arg(kLayoutCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, {{"BM_LoadingLongestFrame", "BM_SyncLoadFrame", "layout", false}});
}
