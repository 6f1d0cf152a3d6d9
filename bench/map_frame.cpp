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
//                       main thread's own work; batches and by_texture are
//                       the draw calls of the walk's last frame and how many
//                       of them ended on a change of texture
//   BM_MapLongestUpdate the same walk without drawing
//   BM_BusyMap*         the same with every object of the town at work: a
//                       train passing the level crossings and a ship
//                       sailing under each bridge, each started again as
//                       soon as it has passed, the bird tapped on along
//                       its route (and its egg hatched), and a delivery
//                       under way between two patrolling townspeople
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
#include "core/GameEvent.h"
#include "core/GameManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/ProcessReset.h"
#include "engine/base/Ref.h"
#include "engine/events/TouchInput.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/Skeleton.h"
#include "layout/YKLayerJson1x.h"
#include "map/P000.h"
#include "map/Phy.h"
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
    // The draw calls of the last frame drawn, and those a texture change ended.
    size_t batches() const { return _view ? _view->getRenderer()->getDrawnBatches() : 0; }
    size_t textureBreaks() const { return _view ? _view->getRenderer()->getBatchBreaks().texture : 0; }

private:
    std::unique_ptr<eng::RenderView> _view;
    std::filesystem::path _store;
};

// The town map entered as the first entry of a run (a new day), the entry
// played out, Zelly touched and led round the roads: each frame the finger
// moves to where the next corner of the loop shows on the screen.
class Town {
public:
    explicit Town(bool busy = false) : _busy(busy) {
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
        if (_busy) startDelivery();
    }
    ~Town() {
        if (_ready) eng::TouchInput::ended(1, eng::Vec2(0, 0));
        if (_birdFinger) eng::TouchInput::ended(2, _birdPoint);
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
        if (_busy) keepBusy();
        eng::Director::getInstance()->advance(kFrame);
    }
    int corners() const { return _corner; }
    int runsStarted() const { return _runs; }
    int birdTaps() const { return _birdTaps; }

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
    // A delivery from the first patrolling townsperson to the second.
    static void startDelivery() {
        GameManager* progress = GameManager::getInstance();
        std::vector<MapCharacter*>& patrol = progress->getPatrolNpcList();
        if (patrol.size() < 2) return;
        SceneEvent* delivery = SceneEvent::create();
        delivery->setEventId(1);
        delivery->setSenderModel(patrol[0]);
        delivery->setReceiverModel(patrol[1]);
        delivery->retain();
        progress->getSceneEventList().push_back(delivery);
    }
    // A ship waiting at each wharf and the train coming, each run started
    // again once it has passed.
    void keepBusy() {
        GameManager* progress = GameManager::getInstance();
        YKLayerJson1x* layout = _map->getSceneJson();
        for (int place = 1; place <= 2; ++place) {
            if (!progress->isHaveSceneEvent(Phy::kShipEvent, place)) {
                if (progress->createShipEvent() == 0) continue;
                if (YKSkeletonAnimation* ship = layout->getSubSkeleton(place == 1 ? "ship1" : "ship2")) {
                    ship->setPosition(ship->getSavedPosition());
                    ship->setVisible(true);
                }
            }
            Phy* bridge = _map->getPhy(place + 2);
            if (bridge && !bridge->isRunActive() && progress->isHaveSceneEvent(Phy::kShipEvent, place) &&
                bridge->runShipAni())
                ++_runs;
        }
        keepBirdFlying();
        if (!progress->isHaveSceneEvent(Phy::kTrainEvent, 0)) progress->createTrainEvent();
        Phy* crossing = _map->getPhy(1);
        if (crossing && !crossing->isRunActive() && crossing->runTrainAni()) {
            if (eng::Node* train = layout->getSubNode("trainLayer")) train->setVisible(true);
            ++_runs;
        }
    }
    // The resting bird (or its waiting egg) tapped with a second finger, so
    // it flies its route, leaves and hatches again and again.
    void keepBirdFlying() {
        if (_birdFinger) {
            eng::TouchInput::ended(2, _birdPoint);
            _birdFinger = false;
            return;
        }
        if (++_birdWait < 30) return;  // past the taps' debounce
        YKSkeletonAnimation* bird = GameManager::getInstance()->getMarlixBird();
        YKSkeletonAnimation* target = nullptr;
        if (_map->getEggState() == P000::EggState::Waiting) target = _map->getEgg();
        else if (bird && bird->isVisible() && !_map->isBirdFlightAsked() && bird->getAnimationName() == "aniIdle") target = bird;
        if (!target) return;
        _birdWait = 0;
        _birdPoint = boxPoint(target);
        eng::TouchInput::began(2, _birdPoint);
        _birdFinger = true;
        ++_birdTaps;
    }
    P000* _map = nullptr;
    bool _ready = false;
    bool _busy = false;
    bool _birdFinger = false;
    eng::Vec2 _birdPoint;
    int _birdWait = 0;
    int _birdTaps = 0;
    int _corner = 0;
    int _runs = 0;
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
MapSize measureMap(bool busy) {
    MapSize s;
    Stage stage(false);
    Town town(busy);
    if (town.ready()) {
        for (int i = 0; i < 60; ++i) town.frame();
        s.nodes = countNodes(eng::Director::getInstance()->getRunningScene(), &s.actions, &s.skeletons);
    }
    return s;
}
const MapSize& mapSize() {
    static const MapSize size = measureMap(false);
    return size;
}
const MapSize& busyMapSize() {
    static const MapSize size = measureMap(true);
    return size;
}

void counters(benchmark::State& state, const MapSize& size, bool gl) {
    state.counters["nodes"] = static_cast<double>(size.nodes);
    state.counters["actions"] = static_cast<double>(size.actions);
    state.counters["skeletons"] = static_cast<double>(size.skeletons);
    state.counters["gl"] = gl ? 1 : 0;
}

// The frame without drawing, of the quiet or the busy town, and of plain
// nodes of its size.
void mapUpdate(benchmark::State& state, bool busy) {
    Stage stage(false);
    Town town(busy);
    if (!town.ready()) return state.SkipWithError("the town map did not start");
    for (auto _ : state) town.frame();
    counters(state, busy ? busyMapSize() : mapSize(), false);
    state.counters["corners"] = town.corners();
    if (busy) state.counters["runs"] = town.runsStarted();
    if (busy) state.counters["bird_taps"] = town.birdTaps();
}
void plainUpdate(benchmark::State& state, bool busy) {
    Stage stage(false);
    const MapSize& size = busy ? busyMapSize() : mapSize();
    Plain plain(size.nodes, size.actions, size.skeletons);
    for (auto _ : state) plain.frame();
    counters(state, size, false);
}
void BM_MapUpdate(benchmark::State& state) { mapUpdate(state, false); }
void BM_PlainUpdate(benchmark::State& state) { plainUpdate(state, false); }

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

// The longest frame (update and draw) over the walk, through the quiet or
// the busy town.
void mapLongestFrame(benchmark::State& state, bool busy) {
    int over = 0, corners = 0, runs = 0;
    double p99 = 0, longestCpu = 0;
    size_t batches = 0, textureBreaks = 0;
    bool gl = false;
    for (auto _ : state) {
        Stage stage(true);
        gl = stage.hasGL();
        Town town(busy);
        if (!town.ready()) return state.SkipWithError("the town map did not start");
        std::vector<double> cpu;
        const std::vector<double> times = frameTimes(kWalkFrames, [&] { town.frame(); }, &cpu);
        over += static_cast<int>(std::count_if(times.begin(), times.end(), [](double t) { return t > 1.0 / 60; }));
        p99 = percentile99(times);
        longestCpu = longestOf(cpu);
        corners = town.corners();
        runs = town.runsStarted();
        batches = stage.batches();
        textureBreaks = stage.textureBreaks();
        state.SetIterationTime(longestOf(times));
    }
    counters(state, busy ? busyMapSize() : mapSize(), gl);
    state.counters["frames_over_16_7ms"] = over;
    state.counters["p99_ms"] = p99 * 1e3;
    state.counters["longest_cpu_ms"] = longestCpu * 1e3;
    state.counters["corners"] = corners;
    state.counters["batches"] = static_cast<double>(batches);
    state.counters["by_texture"] = static_cast<double>(textureBreaks);
    if (busy) state.counters["runs"] = runs;
}
void BM_MapLongestFrame(benchmark::State& state) { mapLongestFrame(state, false); }

// The same walk without drawing: the longest frame of the game's own work.
void mapLongestUpdate(benchmark::State& state, bool busy) {
    double p99 = 0;
    for (auto _ : state) {
        Stage stage(false);
        Town town(busy);
        if (!town.ready()) return state.SkipWithError("the town map did not start");
        const std::vector<double> times = frameTimes(kWalkFrames, [&] { town.frame(); });
        p99 = percentile99(times);
        state.SetIterationTime(longestOf(times));
    }
    counters(state, busy ? busyMapSize() : mapSize(), false);
    state.counters["p99_ms"] = p99 * 1e3;
}
void plainLongestUpdate(benchmark::State& state, bool busy) {
    const MapSize& size = busy ? busyMapSize() : mapSize();
    for (auto _ : state) {
        Stage stage(false);
        Plain plain(size.nodes, size.actions, size.skeletons);
        state.SetIterationTime(longestOf(frameTimes(kWalkFrames, [&] { plain.frame(); })));
    }
    counters(state, size, false);
}
void BM_MapLongestUpdate(benchmark::State& state) { mapLongestUpdate(state, false); }
void BM_PlainLongestUpdate(benchmark::State& state) { plainLongestUpdate(state, false); }

void plainLongestFrame(benchmark::State& state, bool busy) {
    bool gl = false;
    double longestCpu = 0;
    const MapSize& size = busy ? busyMapSize() : mapSize();
    for (auto _ : state) {
        Stage stage(true);
        gl = stage.hasGL();
        Plain plain(size.nodes, size.actions, size.skeletons);
        std::vector<double> cpu;
        state.SetIterationTime(longestOf(frameTimes(kWalkFrames, [&] { plain.frame(); }, &cpu)));
        longestCpu = longestOf(cpu);
    }
    counters(state, size, gl);
    state.counters["longest_cpu_ms"] = longestCpu * 1e3;
}
void BM_PlainLongestFrame(benchmark::State& state) { plainLongestFrame(state, false); }

void BM_BusyMapUpdate(benchmark::State& state) { mapUpdate(state, true); }
void BM_BusyPlainUpdate(benchmark::State& state) { plainUpdate(state, true); }

void BM_BusyMapLongestFrame(benchmark::State& state) { mapLongestFrame(state, true); }
void BM_BusyPlainLongestFrame(benchmark::State& state) { plainLongestFrame(state, true); }
void BM_BusyMapLongestUpdate(benchmark::State& state) { mapLongestUpdate(state, true); }
void BM_BusyPlainLongestUpdate(benchmark::State& state) { plainLongestUpdate(state, true); }

BENCHMARK(BM_MapUpdate)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdate)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapFrame)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFrame)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MapLongestFrame)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLongestFrame)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MapLongestUpdate)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLongestUpdate)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BusyMapUpdate)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyPlainUpdate)->Arg(kTownspeople)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyMapLongestFrame)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BusyPlainLongestFrame)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BusyMapLongestUpdate)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BusyPlainLongestUpdate)->Arg(kTownspeople)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv,
                                {{"BM_MapUpdate", "BM_PlainUpdate", "townsperson", true},
                                 {"BM_MapFrame", "BM_PlainFrame", "townsperson", false},
                                 {"BM_MapLongestFrame", "BM_PlainLongestFrame", "townsperson", false},
                                 {"BM_MapLongestUpdate", "BM_PlainLongestUpdate", "townsperson", false},
                                 {"BM_BusyMapUpdate", "BM_BusyPlainUpdate", "townsperson", true},
                                 {"BM_BusyMapLongestFrame", "BM_BusyPlainLongestFrame", "townsperson", false},
                                 {"BM_BusyMapLongestUpdate", "BM_BusyPlainLongestUpdate", "townsperson", false}});
}
