// One frame of 100 game skeleton nodes (YKSkeletonAnimation through the
// skeleton-data cache) of the real 3.x export, split in its two halves:
//   BM_Update100*  the per-frame update: animation state, pose, world
//                  transforms, bone bindings and slot fades;
//   BM_Draw100*    building the triangles, queueing and rendering them
//                  (offscreen GL when the machine has it, else the counting
//                  null backend).
// bench/skeleton_draw.cpp measures the engine's own skeleton node; this one
// adds the node library's layer and the update on its own. Aim: the update
// of the 100 under 2 ms.
//
// The exports are looked for in $ZELLY_REALDATA_DIR, else in ../shared/realdata
// beside the source tree; without them the benchmark prints a note and stops.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "nodes/YKSkeletonAnimation.h"
#include "nodes/YKSkeletonData.h"

namespace {

std::unique_ptr<eng::RenderBackend> g_backend;

struct Crowd {
    std::vector<YKSkeletonAnimation*> nodes;
    std::vector<eng::Node*> props;  // one bound prop per node
    ~Crowd() {
        for (auto* n : nodes) n->release();
        for (auto* p : props) p->release();
        YKSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    }
};

bool makeCrowd(Crowd& c, const char* json, const char* atlas, const char* animation, const char* skin,
               const char* boneToBind) {
    const std::string dir = bench::realdataDir() + "/skeleton-3x/";
    eng::Node* stage = eng::Node::create();
    stage->retain();
    c.props.push_back(stage);
    for (int i = 0; i < 100; ++i) {
        YKSkeletonAnimation* n = YKSkeletonAnimation::createWithFile(dir + json, dir + atlas);
        if (!n->getSkeleton()) return false;
        n->retain();
        if (skin) {
            n->setSkin(skin);
            n->getSkeleton()->setSlotsToSetupPose();
        }
        n->setPosition(eng::Vec2(static_cast<float>(i % 10) * 130, static_cast<float>(i / 10) * 70));
        n->setScale(0.3f);
        n->playAnimation(animation, true);
        n->update(0.013f * static_cast<float>(i));
        stage->addChild(n);
        eng::Node* prop = eng::Node::create();
        stage->addChild(prop);
        n->bindNodeToBone(prop, boneToBind, eng::Vec2(0, 0), true, 0, true, 1);
        c.nodes.push_back(n);
    }
    return true;
}

void update(benchmark::State& state, const char* json, const char* atlas, const char* animation, const char* skin,
            const char* bone) {
    eng::AutoreleasePool pool;
    Crowd crowd;
    if (!makeCrowd(crowd, json, atlas, animation, skin, bone)) {
        state.SkipWithError("realdata export not found");
        return;
    }
    for (auto _ : state)
        for (YKSkeletonAnimation* n : crowd.nodes) n->update(1.0f / 60);
    state.counters["nodes"] = static_cast<double>(crowd.nodes.size());
}

void draw(benchmark::State& state, const char* json, const char* atlas, const char* animation, const char* skin,
          const char* bone) {
    eng::AutoreleasePool pool;
    Crowd crowd;
    if (!makeCrowd(crowd, json, atlas, animation, skin, bone)) {
        state.SkipWithError("realdata export not found");
        return;
    }
    eng::Renderer renderer;
    renderer.setProjection(eng::Mat4::orthographic(0, 1363, 0, 768, -1024, 1024));
    size_t batches = 0, triangles = 0;
    for (auto _ : state) {
        for (YKSkeletonAnimation* n : crowd.nodes) n->visit(&renderer, eng::Mat4::IDENTITY, 0);
        renderer.render();
        batches = renderer.getDrawnBatches();
    }
    for (YKSkeletonAnimation* n : crowd.nodes) triangles += n->getDrawnTriangles();
    state.counters["batches"] = static_cast<double>(batches);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["gl"] = g_backend && g_backend->hasGL() ? 1 : 0;
}

void BM_Update100Goblins(benchmark::State& s) {
    update(s, "goblins-ess.json", "goblins.atlas", "walk", "goblin", "head");
}
void BM_Draw100Goblins(benchmark::State& s) { draw(s, "goblins-ess.json", "goblins.atlas", "walk", "goblin", "head"); }
void BM_Update100Powerups(benchmark::State& s) {
    update(s, "powerup-ess.json", "powerup.atlas", "bounce", nullptr, "token");
}
void BM_Draw100Powerups(benchmark::State& s) {
    draw(s, "powerup-ess.json", "powerup.atlas", "bounce", nullptr, "token");
}

BENCHMARK(BM_Update100Goblins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw100Goblins)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Update100Powerups)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Draw100Powerups)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!bench::hasRealdata("skeleton_nodes_frame", "skeleton-3x")) return 0;
    g_backend = eng::RenderBackend::createDefault(1363, 768);
    eng::RenderBackend::setCurrent(g_backend.get());
    const int rc = bench::runBenchmarks(argc, argv);
    YKSkeletonDataCache::getInstance()->removeAllSkeletonData();
    eng::TextureCache::destroyInstance();
    g_backend.reset();
    return rc;
}
