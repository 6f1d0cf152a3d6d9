// 5,000 textured quads from one atlas texture in one frame: through the
// renderer's queue and batching, and through a minimal hand-written GL loop
// doing the same work (transform on the CPU, one upload, one draw call).
// Counters: draw calls and vertices per frame, milliseconds per frame, and
// the ratio renderer / hand-written.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

using namespace eng;

namespace {

constexpr int kQuads = 5000;
constexpr int kW = 1363, kH = 768;

struct World {
    std::unique_ptr<RenderBackend> backend;
    Texture2D* atlas = nullptr;
    std::vector<V3F_C4B_T2F_Quad> quads;  // local quads, one 32 x 32 atlas cell each
    std::vector<Mat4> transforms;
    Mat4 projection = Mat4::orthographic(0, kW, 0, kH, -1024, 1024);

    World() {
        backend = RenderBackend::createDefault(kW, kH);
        RenderBackend::setCurrent(backend.get());
        atlas = bench::makeCellAtlas();
        quads.resize(kQuads);
        transforms.resize(kQuads);
        for (int i = 0; i < kQuads; ++i) {
            int cell = i % 64;
            float u0 = float(cell % 8) / 8.f, v0 = float(cell / 8) / 8.f;
            setQuad(quads[i], Rect(0, 0, 32, 32), u0, v0, u0 + 0.125f, v0 + 0.125f, Color4B::WHITE);
            AffineTransform t{std::cos(0.01f * i), std::sin(0.01f * i), -std::sin(0.01f * i), std::cos(0.01f * i),
                              float((i * 37) % kW), float((i * 53) % kH)};
            transforms[i] = Mat4::fromAffine(t);
        }
    }
};

World& world() {
    static World w;
    return w;
}

struct RendererFrame {
    Renderer renderer;
    std::vector<QuadCommand> commands{kQuads};
    RendererFrame() { renderer.setProjection(world().projection); }
    void run() {
        World& w = world();
        for (int i = 0; i < kQuads; ++i) {
            commands[i].init(0, w.atlas, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &w.quads[i], 1, w.transforms[i]);
            renderer.addCommand(&commands[i]);
        }
        renderer.render();
        if (RenderBackend::isGLCurrent()) glFinish();
    }
};

struct HandFrame {
    bench::HandDrawnQuads quads{world().quads, world().transforms};
    void run() { quads.run(world().projection, world().atlas, kW, kH); }
};

void BM_RendererQuads(benchmark::State& state) {
    AutoreleasePool pool;
    world();
    RendererFrame frame;
    for (auto _ : state) frame.run();
    state.counters["draw_calls"] = double(frame.renderer.getDrawnBatches());
    state.counters["vertices"] = double(frame.renderer.getDrawnVertices());
    state.counters["gl"] = RenderBackend::isGLCurrent() ? 1 : 0;
}
BENCHMARK(BM_RendererQuads)->Unit(benchmark::kMillisecond);

void BM_HandWrittenGL(benchmark::State& state) {
    AutoreleasePool pool;
    world();
    HandFrame frame;
    for (auto _ : state) frame.run();
    state.counters["draw_calls"] = 1;
}
BENCHMARK(BM_HandWrittenGL)->Unit(benchmark::kMillisecond);

// Both in the same run, interleaved, with their ratio.
void BM_RendererVersusHandWritten(benchmark::State& state) {
    AutoreleasePool pool;
    world();
    RendererFrame r;
    HandFrame h;
    bench::timeSideBySide(state, [&] { r.run(); }, [&] { h.run(); }, "renderer");
    state.counters["draw_calls"] = double(r.renderer.getDrawnBatches());
}
BENCHMARK(BM_RendererVersusHandWritten)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
