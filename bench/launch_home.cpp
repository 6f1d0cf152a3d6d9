// The game's first run, from the application's launch to the first drawn
// frame of the home page (the first frame in which it takes touches: a touch
// then skips its intro). Every iteration starts a fresh process state and an
// empty store, so the splash creates every stored list, and pumps frames of
// 1/60 s on the virtual clock: the splash's three seconds cost their 180
// frames of work, not three seconds of waiting.
//   BM_LaunchToHomePage  launch, splash frames, the progress set up, the home
//                        page built, and its first frame drawn;
//   BM_HomeLayoutAlone   the peer: the page's layout built by hand into a
//                        running scene and one frame drawn (what no start-up
//                        can avoid).
// Drawn offscreen with GL when the machine has it, else by the null backend.
// The store lies in the temporary folder ($TMPDIR): every list the first run
// creates is one crash-safe write (temporary file, sync, rename), so on a disk
// the syncs are a large share of the launch (TMPDIR=/dev/shm shows the rest).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "core/AppDelegateFactory.h"
#include "core/P301.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/ProcessReset.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/RenderView.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "layout/YKLayerJson1x.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
std::unique_ptr<eng::RenderView> g_view;
std::string g_store;

std::string assetsDir() {
    const std::filesystem::path src = std::filesystem::path(__FILE__).lexically_normal();
    return (src.parent_path().parent_path() / "assets").string();
}

// A process as it is before the launch: every layer registered, the pack on
// the search path, an empty store, the renderer on the director.
void freshProcess() {
    eng::resetProcessState();
    registerGameLibraries();
    eng::Clock::reset();
    eng::Clock::setVirtual(true);
    eng::FileUtils::getInstance()->setSearchPaths({assetsDir()});
    std::error_code ec;
    std::filesystem::remove_all(g_store, ec);
    std::filesystem::create_directories(g_store, ec);
    eng::FileUtils::getInstance()->setWritablePath(g_store);
    eng::UserDefault::setStorePath(g_store);
    eng::Director* director = eng::Director::getInstance();
    director->setFrameSize(1363, 768);
    eng::RenderBackend::setCurrent(g_view->getBackend());
    g_view->attach(director);
}

bool homePageRuns() {
    eng::Scene* running = eng::Director::getInstance()->getRunningScene();
    if (!running) return false;
    for (eng::Node* child : running->getChildren())
        if (dynamic_cast<P301*>(child)) return true;
    return false;
}

using WallClock = std::chrono::steady_clock;
double secondsSince(WallClock::time_point t0) {
    return std::chrono::duration<double>(WallClock::now() - t0).count();
}

void BM_LaunchToHomePage(benchmark::State& state) {
    int frames = 0;
    for (auto _ : state) {
        freshProcess();
        std::unique_ptr<eng::ApplicationDelegate> delegate(createApplicationDelegate());
        eng::Application* app = eng::Application::getInstance();
        app->setDelegate(delegate.get());
        const WallClock::time_point t0 = WallClock::now();
        if (!app->launch()) {
            state.SkipWithError("the application refused to launch");
            break;
        }
        eng::Director* director = eng::Director::getInstance();
        for (frames = 0; frames < 600 && !homePageRuns(); ++frames) director->advance(kFrame);
        state.SetIterationTime(secondsSince(t0));
        if (!homePageRuns()) {
            state.SkipWithError("no home page after 600 frames");
            break;
        }
        eng::resetProcessState();
        app->setDelegate(nullptr);
    }
    state.counters["frames"] = frames;
    state.counters["gl"] = g_view->hasGL() ? 1 : 0;
}
BENCHMARK(BM_LaunchToHomePage)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HomeLayoutAlone(benchmark::State& state) {
    for (auto _ : state) {
        freshProcess();
        eng::Director* director = eng::Director::getInstance();
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        director->runWithScene(eng::Scene::create());
        director->advance(0);
        const WallClock::time_point t0 = WallClock::now();
        YKLayerJson1x* layout = YKLayerJson1x::create(P301::kLayout);
        if (!layout) {
            state.SkipWithError("no home page layout");
            break;
        }
        director->getRunningScene()->addChild(layout);
        director->advance(kFrame);
        state.SetIterationTime(secondsSince(t0));
        eng::resetProcessState();
    }
}
BENCHMARK(BM_HomeLayoutAlone)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    g_store = (std::filesystem::temp_directory_path() / ("bench-launch-home-" + std::to_string(getpid()))).string();
    eng::setLogToStderr(false);
    g_view = eng::RenderView::create(1363, 768, true);
    const int rc = bench::runBenchmarks(
        argc, argv, {{"BM_LaunchToHomePage", "BM_HomeLayoutAlone", "launch", /*cpuTime=*/false}});
    eng::resetProcessState();
    g_view.reset();
    std::error_code ec;
    std::filesystem::remove_all(g_store, ec);
    return rc;
}
