// One frame of 100 animated skeletons of the real 3.x exports: advance the
// animation state, pose the skeleton, compute the world transforms.
// Aim: under 2 ms per frame for the 100.
//
// The sample exports are looked for in $ZELLY_REALDATA_DIR, else in
// ../shared/realdata beside the source tree; without them the benchmark prints
// a note and does nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonJson.h"

namespace {

using namespace eng::skel;

// Null data is the one failure signal: it stays null both when the atlas can't be loaded and when
// the skeleton file yields nothing. Members are destroyed in reverse order, so data goes before
// the atlas it was read with.
struct Export {
    std::unique_ptr<Atlas> atlas;
    std::unique_ptr<SkeletonData> data;
};

Export loadExport(const std::string& json, const std::string& atlas) {
    Export e;
    const std::string dir = bench::realdataDir() + "/skeleton-3x/";
    e.atlas = Atlas::createFromFile(dir + atlas);
    if (!e.atlas) return e;
    SkeletonJson reader(*e.atlas);
    e.data = reader.readSkeletonDataFile(dir + json);
    return e;
}

// skeletons[i] and states[i] belong together. Each state is built on a reference to *stateData,
// whose heap address stays the same when the Crowd is moved; being declared first, stateData is
// destroyed last. The SkeletonData passed to makeCrowd must outlive the Crowd.
struct Crowd {
    std::unique_ptr<AnimationStateData> stateData;
    std::vector<std::unique_ptr<Skeleton>> skeletons;
    std::vector<std::unique_ptr<AnimationState>> states;
};

Crowd makeCrowd(const SkeletonData& data, const char* animation, const char* skin, int count) {
    Crowd c;
    c.stateData = std::make_unique<AnimationStateData>(data);
    for (int i = 0; i < count; ++i) {
        auto sk = std::make_unique<Skeleton>(data);
        if (skin) sk->setSkin(skin);
        // Integer division makes rows of ten: i = 37 gives x = 700, y = 300.
        sk->x = static_cast<float>(i % 10) * 100;
        sk->y = static_cast<float>(i / 10) * 100;
        auto st = std::make_unique<AnimationState>(*c.stateData);
        st->setAnimation(0, animation, true);
        // Start times run from 0 to 1.287 s (i = 99). Only the clock moves here; the first pose is
        // made in the timed loop.
        st->update(0.013f * static_cast<float>(i));  // spread the crowd over the loop
        c.skeletons.push_back(std::move(sk));
        c.states.push_back(std::move(st));
    }
    return c;
}

void runFrames(benchmark::State& state, const char* json, const char* atlas, const char* animation, const char* skin) {
    Export e = loadExport(json, atlas);
    if (!e.data) {
        state.SkipWithError("realdata export not found");
        return;
    }
    // Declared after e, so the crowd is destroyed before the data it refers to.
    Crowd crowd = makeCrowd(*e.data, animation, skin, 100);
    const float dt = 1.0f / 60;
    for (auto _ : state) {
        // Order matters: apply poses the skeleton at the time update has just reached, and the
        // world transforms are then computed from that pose.
        for (size_t i = 0; i < crowd.skeletons.size(); ++i) {
            crowd.states[i]->update(dt);
            crowd.states[i]->apply(*crowd.skeletons[i]);
            crowd.skeletons[i]->updateWorldTransform();
        }
        // Reading one final result keeps the compiler from discarding the work as unused.
        benchmark::DoNotOptimize(crowd.skeletons.back()->bones().back()->worldX);
    }
    state.counters["skeletons"] = static_cast<double>(crowd.skeletons.size());
    state.counters["bones_each"] = static_cast<double>(e.data->bones.size());
}

void BM_Update100Goblins(benchmark::State& state) {
    runFrames(state, "goblins-ess.json", "goblins.atlas", "walk", "goblin");
}
void BM_Update100Powerups(benchmark::State& state) {
    runFrames(state, "powerup-ess.json", "powerup.atlas", "bounce", nullptr);
}

BENCHMARK(BM_Update100Goblins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update100Powerups)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Missing exports end the run with exit code 0, so a calling script sees no failure.
    if (!bench::hasRealdata("skeleton_update", "skeleton-3x")) return 0;
    return bench::runBenchmarks(argc, argv);
}
