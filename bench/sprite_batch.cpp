// 5,000 sprites from one atlas drawn in one frame: the scene graph's visit,
// the sprites' quad commands and the renderer's batching, beside the same
// quads drawn by a minimal hand-written GL loop (transform on the CPU, one
// upload, one draw call) in the same run.
// Counters: draw calls per frame, milliseconds per frame of each, and their
// ratio (sprites / hand-written).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

using namespace eng;

namespace {

constexpr int kSprites = 5000;
constexpr int kW = 1363, kH = 768;

struct World : bench::AtlasSurface {
    AutoreleasePool pool;
    Node* root = nullptr;

    World() : AtlasSurface(kW, kH) {
        root = Node::create();
        root->retain();
        bench::addAtlasSprites(root, atlas, kSprites, kW, kH);
        pool.clear();
    }
};

World& world() {
    static World w;
    return w;
}

struct SpriteFrameDraw {
    Renderer renderer;
    SpriteFrameDraw() { renderer.setProjection(world().projection); }
    void run() {
        world().root->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
        if (RenderBackend::isGLCurrent()) glFinish();
    }
};

// The same quads as the sprites, with the same world transforms, drawn by hand.
bench::HandDrawnQuads spriteQuads() {
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<Mat4> transforms;
    Node* root = world().root;
    for (Node* n : root->getChildren()) {
        auto* s = static_cast<Sprite*>(n);
        quads.push_back(s->getQuad());
        transforms.push_back(root->getNodeToParentTransform() * s->getNodeToParentTransform());
    }
    return bench::HandDrawnQuads(std::move(quads), std::move(transforms));
}

struct HandDraw {
    bench::HandDrawnQuads quads = spriteQuads();
    void run() { quads.run(world().projection, world().atlas, kW, kH); }
};

void BM_Sprites(benchmark::State& state) {
    world();
    SpriteFrameDraw frame;
    for (auto _ : state) frame.run();
    state.counters["draw_calls"] = double(frame.renderer.getDrawnBatches());
    state.counters["vertices"] = double(frame.renderer.getDrawnVertices());
    state.counters["gl"] = RenderBackend::isGLCurrent() ? 1 : 0;
}
BENCHMARK(BM_Sprites)->Unit(benchmark::kMillisecond);

void BM_HandWrittenGL(benchmark::State& state) {
    world();
    HandDraw frame;
    for (auto _ : state) frame.run();
    state.counters["draw_calls"] = 1;
}
BENCHMARK(BM_HandWrittenGL)->Unit(benchmark::kMillisecond);

// Both in the same run, interleaved, with their ratio.
void BM_SpritesVersusHandWritten(benchmark::State& state) {
    world();
    SpriteFrameDraw sprites;
    HandDraw hand;
    bench::timeSideBySide(state, [&] { sprites.run(); }, [&] { hand.run(); }, "sprites");
    state.counters["draw_calls"] = double(sprites.renderer.getDrawnBatches());
}
BENCHMARK(BM_SpritesVersusHandWritten)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
