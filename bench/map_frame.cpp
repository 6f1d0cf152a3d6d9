// The town map's frame on the pack's map: the real scene (P000) with its day
// of seven townspeople (the events' and the patrolling ones) and every
// object the map builds, Zelly walking a loop of the town's roads after an
// injected drag, the clock stepping 1/60 s a frame:
//   BM_MapUpdate        the frame without drawing (the map's step, the
//                       characters' walks and skeletons, every action);
//                       aim: under 1 ms
//   BM_MapFrame         the frame with drawing (offscreen GL when there is
//                       one, else the null backend)
//   BM_MapLongestFrame  the main thread's longest frame (update and draw)
//                       over a 60-second walk; aim: within 16.7 ms. Its
//                       wall time includes the waits for the GL driver (on
//                       a software rasterizer the present that fences a
//                       group of frames waits for all of them); the
//                       counter longest_cpu_ms is the longest frame of the
//                       main thread's own work
//   BM_MapLongestUpdate the same walk without drawing
// Each beside its peer: as many plain nodes with as many running actions
// (endless moves) as the map has, updated (and drawn, as sprites of one
// atlas) by the engine alone. The ratios are printed after the table.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/GameManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/ProcessReset.h"
#include "engine/base/Ref.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/RenderView.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Skeleton.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "nodes/YKSkeletonAnimation.h"
#include "platform/YKPlatform.h"
#include "world/ModelSprite.h"
#include "world/TiledMapHelper.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60;
constexpr int kTownspeople = 7;
constexpr int kWalkFrames = 60 * 60;

std::filesystem::path sourceRoot() {
    return std::filesystem::path(__FILE__).lexically_normal().parent_path().parent_path();
}

size_t countNodes(eng::Node* node, size_t* actions, size_t* skeletons) {
    *actions += node->getNumberOfRunningActions();
    *skeletons += dynamic_cast<eng::SkeletonAnimation*>(node) != nullptr;
    size_t n = 1;
    for (eng::Node* child : node->getChildren()) n += countNodes(child, actions, skeletons);
    return n;
}

// The director at the game's size on the pack (a store of its own), drawing
// through an offscreen view when asked; everything let go at the end.
class Stage {
public:
    explicit Stage(bool draw) {
        eng::setLogToStderr(false);
        _store = std::filesystem::temp_directory_path() / ("zelly-bench-map-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_store);
        eng::UserDefault::setStorePath(_store.string() + "/");
        eng::FileUtils::getInstance()->setSearchPaths({(sourceRoot() / "assets").string()});
        eng::Director* director = eng::Director::getInstance();
        director->setFrameSize(1363, 768);
        director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
        if (draw) _view = eng::RenderView::create(1363, 768, true);
        YKPlatform::start("", 0);
    }
    ~Stage() {
        eng::resetProcessState();
        _view.reset();
        registerGameLibraries();
        std::error_code ignored;
        std::filesystem::remove_all(_store, ignored);
        eng::setLogToStderr(true);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    bool hasGL() const { return _view && _view->hasGL(); }

private:
    std::unique_ptr<eng::RenderView> _view;
    std::filesystem::path _store;
};

// The town map entered as the first entry of a run (a new day), the entry
// played out, Zelly touched and led round the roads: each frame the finger
// moves to where the next corner of the loop shows on the screen.
class Town {
public:
    Town() {
        std::srand(1);
        GameManager::getInstance()->setJumpType(kJumpTypeStart);
        eng::Director* director = eng::Director::getInstance();
        director->runWithScene(P000::createScene(nullptr));
        director->advance(0);
        _map = P000::running();
        for (int i = 0; i < 4 * 60; ++i) director->advance(kFrame);
        ModelSprite* z = P000::zelly();
        if (!_map || !z || !_map->getSceneJson()) return;
        eng::TouchInput::began(1, boxPoint(z->getModelSkeleton()));
        director->advance(kFrame);
        _ready = true;
    }
    ~Town() {
        if (_ready) eng::TouchInput::ended(1, eng::Vec2(0, 0));
    }
    Town(const Town&) = delete;
    Town& operator=(const Town&) = delete;

    bool ready() const { return _ready; }
    P000* map() const { return _map; }

    void frame() {
        static const eng::Vec2 kLoop[] = {{5, 5}, {34, 5}, {34, 19}, {5, 19}};
        ModelSprite* z = P000::zelly();
        TiledMapHelper* tiles = TiledMapHelper::getInstance();
        const eng::Vec2 corner = kLoop[_corner % 4];
        if (tiles->tileCoordForPosition(z->getPosition()) == corner) ++_corner;
        const eng::Vec2 target = tiles->positionForTileCoord(kLoop[_corner % 4]);
        eng::TouchInput::moved(1, _map->getSceneJson()->convertToWorldSpace(target));
        eng::Director::getInstance()->advance(kFrame);
    }
    int corners() const { return _corner; }

private:
    static eng::Vec2 boxPoint(YKSkeletonAnimation* skeleton) {
        skeleton->updateWorldTransform();
        eng::skel::SkeletonBounds bounds;
        bounds.update(*skeleton->getSkeleton());
        const eng::skel::SkeletonBounds::Polygon* box = bounds.polygonForSlot("box");
        eng::Vec2 sum(0, 0);
        const size_t n = box ? box->vertices.size() / 2 : 0;
        for (size_t i = 0; i < n; ++i) sum += eng::Vec2(box->vertices[2 * i], box->vertices[2 * i + 1]);
        return skeleton->convertToWorldSpace(n ? sum / static_cast<float>(n) : sum);
    }
    P000* _map = nullptr;
    bool _ready = false;
    int _corner = 0;
};

// As many plain nodes as the map scene has, as many of them running an
// endless move, drawn (with a renderer) as sprites of one atlas, and as many
// skeletons of the pack's townspeople looping their walk.
class Plain {
public:
    Plain(size_t nodes, size_t actions, size_t skeletons) {
        eng::Scene* scene = eng::Scene::create();
        _atlas = bench::makeCellAtlas();
        for (size_t i = 0; i < skeletons; ++i) {
            YKSkeletonAnimation* walker = YKSkeletonAnimation::createWithFile(
                "game/skeleton/model/zombie.json", "game/skeleton/model/zombie.atlas", 1);
            walker->setPosition(eng::Vec2(static_cast<float>(100 + (i * 97) % 1200), static_cast<float>(100 + (i * 61) % 600)));
            walker->playAnimation("aniWalk", true);
            scene->addChild(walker);
        }
        const size_t sprites = nodes > skeletons + 1 ? nodes - skeletons - 1 : 0;
        bench::addAtlasSprites(scene, _atlas, static_cast<int>(sprites), 1363, 768);
        size_t started = 0;
        for (eng::Node* child : scene->getChildren()) {
            if (started++ >= actions) break;
            child->runAction(eng::RepeatForever::create(eng::Sequence::create(
                eng::MoveBy::create(1, eng::Vec2(30, 0)), eng::MoveBy::create(1, eng::Vec2(-30, 0)))));
        }
        eng::Director* director = eng::Director::getInstance();
        director->runWithScene(scene);
        director->advance(0);
    }
    ~Plain() { _atlas->release(); }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;
    void frame() { eng::Director::getInstance()->advance(kFrame); }

private:
    eng::Texture2D* _atlas = nullptr;
};

// The size of the map scene, measured once (update only).
struct MapSize {
    size_t nodes = 0, actions = 0, skeletons = 0;
};
const MapSize& mapSize() {
    static MapSize size = [] {
        MapSize s;
        Stage stage(false);
        Town town;
        if (town.ready()) {
            for (int i = 0; i < 60; ++i) town.frame();
            s.nodes = countNodes(eng::Director::getInstance()->getRunningScene(), &s.actions, &s.skeletons);
        }
        return s;
    }();
    return size;
}

void counters(benchmark::State& state, const MapSize& size, bool gl) {
    state.counters["nodes"] = static_cast<double>(size.nodes);
    state.counters["actions"] = static_cast<double>(size.actions);
    state.counters["skeletons"] = static_cast<double>(size.skeletons);
    state.counters["gl"] = gl ? 1 : 0;
}

void BM_MapUpdate(benchmark::State& state) {
    Stage stage(false);
    Town town;
    if (!town.ready()) return state.SkipWithError("the town map did not start");
    for (auto _ : state) town.frame();
    counters(state, mapSize(), false);
    state.counters["corners"] = town.corners();
}

void BM_PlainUpdate(benchmark::State& state) {
    Stage stage(false);
    Plain plain(mapSize().nodes, mapSize().actions, mapSize().skeletons);
    for (auto _ : state) plain.frame();
    counters(state, mapSize(), false);
}

void BM_MapFrame(benchmark::State& state) {
    Stage stage(true);
    Town town;
    if (!town.ready()) return state.SkipWithError("the town map did not start");
    for (auto _ : state) town.frame();
    counters(state, mapSize(), stage.hasGL());
}

void BM_PlainFrame(benchmark::State& state) {
    Stage stage(true);
    Plain plain(mapSize().nodes, mapSize().actions, mapSize().skeletons);
    for (auto _ : state) plain.frame();
    counters(state, mapSize(), stage.hasGL());
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The wall times of `frames` runs, in seconds; with `cpu`, also the main
// thread's own CPU time of each (without its waits for the GL driver).
template <class Run>
std::vector<double> frameTimes(int frames, Run&& run, std::vector<double>* cpu = nullptr) {
    std::vector<double> times;
    times.reserve(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double cpuStart = cpu ? threadSeconds() : 0;
        const Clock::time_point start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (cpu) cpu->push_back(threadSeconds() - cpuStart);
    }
    return times;
}
double longestOf(const std::vector<double>& times) { return *std::max_element(times.begin(), times.end()); }
// The time that 99 % of the frames stay within.
double percentile99(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

void BM_MapLongestFrame(benchmark::State& state) {
    int over = 0, corners = 0;
    double p99 = 0, longestCpu = 0;
    bool gl = false;
    for (auto _ : state) {
        Stage stage(true);
        gl = stage.hasGL();
        Town town;
        if (!town.ready()) return state.SkipWithError("the town map did not start");
        std::vector<double> cpu;
        const std::vector<double> times = frameTimes(kWalkFrames, [&] { town.frame(); }, &cpu);
        over += static_cast<int>(std::count_if(times.begin(), times.end(), [](double t) { return t > 1.0 / 60; }));
        p99 = percentile99(times);
        longestCpu = longestOf(cpu);
        corners = town.corners();
        state.SetIterationTime(longestOf(times));
    }
    counters(state, mapSize(), gl);
    state.counters["frames_over_16_7ms"] = over;
    state.counters["p99_ms"] = p99 * 1e3;
    state.counters["longest_cpu_ms"] = longestCpu * 1e3;
    state.counters["corners"] = corners;
}

// The same walk without drawing: the longest frame of the game's own work.
void BM_MapLongestUpdate(benchmark::State& state) {
    double p99 = 0;
    for (auto _ : state) {
        Stage stage(false);
        Town town;
        if (!town.ready()) return state.SkipWithError("the town map did not start");
        const std::vector<double> times = frameTimes(kWalkFrames, [&] { town.frame(); });
        p99 = percentile99(times);
        state.SetIterationTime(longestOf(times));
    }
    counters(state, mapSize(), false);
    state.counters["p99_ms"] = p99 * 1e3;
}

void BM_PlainLongestUpdate(benchmark::State& state) {
    for (auto _ : state) {
        Stage stage(false);
        Plain plain(mapSize().nodes, mapSize().actions, mapSize().skeletons);
        state.SetIterationTime(longestOf(frameTimes(kWalkFrames, [&] { plain.frame(); })));
    }
    counters(state, mapSize(), false);
}

void BM_PlainLongestFrame(benchmark::State& state) {
    bool gl = false;
    double longestCpu = 0;
    for (auto _ : state) {
        Stage stage(true);
        gl = stage.hasGL();
        Plain plain(mapSize().nodes, mapSize().actions, mapSize().skeletons);
        std::vector<double> cpu;
        state.SetIterationTime(longestOf(frameTimes(kWalkFrames, [&] { plain.frame(); }, &cpu)));
        longestCpu = longestOf(cpu);
    }
    counters(state, mapSize(), gl);
    state.counters["longest_cpu_ms"] = longestCpu * 1e3;
}

BENCHMARK(BM_MapUpdate)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdate)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapFrame)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFrame)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapLongestFrame)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLongestFrame)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MapLongestUpdate)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLongestUpdate)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv,
                                {{"BM_MapUpdate", "BM_PlainUpdate", "townsperson", true},
                                 {"BM_MapFrame", "BM_PlainFrame", "townsperson", false},
                                 {"BM_MapLongestFrame", "BM_PlainLongestFrame", "townsperson", false},
                                 {"BM_MapLongestUpdate", "BM_PlainLongestUpdate", "townsperson", false}});
}
