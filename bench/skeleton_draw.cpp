// One frame of 100 skeleton nodes of the real 3.x exports: each node builds
// its triangles and queues them, then the renderer batches and draws them
// (offscreen GL when the machine has it, else the counting null backend).
// A second case measures the whole frame: animation update, world
// transforms and drawing. Goblins and powerups side by side:
//
//   goblins   one draw call for all 100: every slot is drawn with the normal
//             blend function from one atlas page, so nothing breaks the batch.
//   powerups  201 draw calls, every break a change of blend function (the
//             by_blend counter): each skeleton draws its two wings (normal),
//             then its ten stars (additive), then its token (normal), so each
//             skeleton ends the batch twice; the next skeleton's wings join
//             the token's batch. The draw order forbids merging further.
//
// Counters: batches, triangles, and why the batches end (by_texture, by_blend,
// by_full for a full buffer, by_other for programs, states, custom commands).
//
// The sample exports are looked for in $ZELLY_REALDATA_DIR, else in
// ../shared/realdata beside the source tree; without them the benchmark prints
// a note and does nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace {

using namespace eng;

std::unique_ptr<RenderBackend> g_backend;

struct Crowd {
    std::vector<SkeletonAnimation*> nodes;
    ~Crowd() {
        for (auto* n : nodes) n->release();
    }
};

bool makeCrowd(Crowd& c, const char* json, const char* atlas, const char* animation, const char* skin) {
    const std::string dir = bench::realdataDir() + "/skeleton-3x/";
    for (int i = 0; i < 100; ++i) {
        SkeletonAnimation* n = SkeletonAnimation::createWithFile(dir + json, dir + atlas);
        if (!n) return false;
        n->retain();
        if (skin) n->setSkin(skin);
        n->setSlotsToSetupPose();
        n->setPosition(Vec2(static_cast<float>(i % 10) * 130, static_cast<float>(i / 10) * 70));
        n->setScale(0.3f);
        n->setAnimation(0, animation, true);
        n->update(0.013f * static_cast<float>(i));
        c.nodes.push_back(n);
    }
    return true;
}

void frame(benchmark::State& state, const char* json, const char* atlas, const char* animation, const char* skin,
           bool animate) {
    AutoreleasePool pool;
    Crowd crowd;
    if (!makeCrowd(crowd, json, atlas, animation, skin)) {
        state.SkipWithError("realdata export not found");
        return;
    }
    Renderer renderer;
    renderer.setProjection(Mat4::orthographic(0, 1363, 0, 768, -1024, 1024));
    size_t batches = 0, triangles = 0;
    Renderer::BatchBreaks breaks;
    for (auto _ : state) {
        for (SkeletonAnimation* n : crowd.nodes) {
            if (animate) n->update(1.0f / 60);
            n->visit(&renderer, Mat4::IDENTITY, 0);
        }
        renderer.render();
        batches = renderer.getDrawnBatches();
        breaks = renderer.getBatchBreaks();
        triangles = 0;
        for (SkeletonAnimation* n : crowd.nodes) triangles += n->getDrawnTriangles();
    }
    state.counters["batches"] = static_cast<double>(batches);
    state.counters["triangles"] = static_cast<double>(triangles);
    // Why the draw calls end: the next triangles need another texture or
    // blend function, or the buffer is full; the last one ends with the frame.
    state.counters["by_texture"] = static_cast<double>(breaks.texture);
    state.counters["by_blend"] = static_cast<double>(breaks.blend);
    state.counters["by_full"] = static_cast<double>(breaks.full);
    state.counters["by_other"] = static_cast<double>(breaks.program + breaks.programState + breaks.customCommand +
                                                     breaks.group + breaks.stateChange);
    state.counters["gl"] = g_backend && g_backend->hasGL() ? 1 : 0;
}

void BM_Draw100Goblins(benchmark::State& s) { frame(s, "goblins-ess.json", "goblins.atlas", "walk", "goblin", false); }
void BM_Draw100Powerups(benchmark::State& s) { frame(s, "powerup-ess.json", "powerup.atlas", "bounce", nullptr, false); }
void BM_UpdateAndDraw100Goblins(benchmark::State& s) {
    frame(s, "goblins-ess.json", "goblins.atlas", "walk", "goblin", true);
}
void BM_UpdateAndDraw100Powerups(benchmark::State& s) {
    frame(s, "powerup-ess.json", "powerup.atlas", "bounce", nullptr, true);
}

BENCHMARK(BM_Draw100Goblins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw100Powerups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndDraw100Goblins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateAndDraw100Powerups)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!bench::hasRealdata("skeleton_draw", "skeleton-3x")) return 0;
    g_backend = RenderBackend::createDefault(1363, 768);
    RenderBackend::setCurrent(g_backend.get());
    const int rc = bench::runBenchmarks(argc, argv);
    TextureCache::destroyInstance();
    g_backend.reset();
    return rc;
}
