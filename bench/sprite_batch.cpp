// n sprites from one atlas in one frame (the benchmark's argument), in its two
// halves:
//
//   CPU side, on the null backend (no GL call is made):
//     BM_SpriteBatchCpu/n  the scene graph's visit, the sprites handing their
//                          quads to the renderer (moved into the frame's vertex
//                          store while visited) and its sorting and batching
//     BM_HandFillCpu/n     the peer: a plain loop that, every frame, takes each
//                          sprite's world transform from its parent's and its
//                          own, transforms its four corners and fills the same
//                          vertices and indices
//   GPU side, on the offscreen GL backend (each frame ends with glFinish):
//     BM_SpriteBatchGl/n   the same frame drawn
//     BM_HandGl/n          the peer: the same quads with their world transforms
//                          drawn by a minimal GL loop (transform on the CPU, one
//                          upload, one draw call per 16,384 quads)
//
// After the table the ratio of each side and size is printed (from the median
// rows under --benchmark_repetitions): CPU time for the CPU side, wall time for
// the GPU side (Mesa's rasteriser runs on threads of its own).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

using namespace eng;

namespace {

constexpr int kW = 1363, kH = 768;

std::unique_ptr<RenderBackend> g_gl;    // the offscreen GL backend (may be the null one without GL)
std::unique_ptr<RenderBackend> g_null;  // the null backend of the CPU side

// n sprites of 64 atlas cells under one root node, made with `backend` current.
struct Field {
    RenderBackend* backend = nullptr;
    Texture2D* atlas = nullptr;
    Node* root = nullptr;
    Mat4 projection = Mat4::orthographic(0, kW, 0, kH, -1024, 1024);

    Field(RenderBackend* b, int sprites) : backend(b) {
        RenderBackend::setCurrent(backend);
        AutoreleasePool pool;
        atlas = bench::makeCellAtlas();
        atlas->setPremultipliedAlpha(true);
        root = Node::create();
        root->retain();
        root->setPosition(3, 2);  // a parent transform of its own, applied every frame
        bench::addAtlasSprites(root, atlas, sprites, kW, kH);
    }
    ~Field() {
        RenderBackend::setCurrent(backend);
        root->release();
        atlas->release();
    }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;
};

// One field per backend and size, kept for the whole run.
std::map<std::pair<RenderBackend*, int>, std::unique_ptr<Field>> g_fields;

Field& field(RenderBackend* backend, int sprites) {
    auto& f = g_fields[{backend, sprites}];
    if (!f) f = std::make_unique<Field>(backend, sprites);
    RenderBackend::setCurrent(backend);
    return *f;
}

struct EngineFrame {
    Field& f;
    Renderer renderer;
    explicit EngineFrame(Field& field) : f(field) { renderer.setProjection(f.projection); }
    void run() {
        f.root->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
        if (RenderBackend::isGLCurrent()) glFinish();
    }
};

// --- CPU side --------------------------------------------------------------------

// The peer of the CPU side: per sprite its local transform and local quad, as
// plain data; each frame the world transform, the four corners, the vertices
// and the indices.
struct HandFill {
    struct Item {
        AffineTransform local;
        V3F_C4B_T2F_Quad quad;
    };
    AffineTransform parent;
    std::vector<Item> items;
    std::vector<V3F_C4B_T2F> verts;
    std::vector<uint16_t> indices;

    explicit HandFill(const Field& f) : parent(f.root->getNodeToParentAffineTransform()) {
        for (Node* n : f.root->getChildren()) {
            auto* s = static_cast<Sprite*>(n);
            items.push_back({s->getNodeToParentAffineTransform(), s->getQuad()});
        }
    }
    void run() {
        verts.resize(items.size() * 4);
        indices.resize(items.size() * 6);
        for (size_t i = 0; i < items.size(); ++i) {
            const AffineTransform w = parent.concatAfter(items[i].local);
            const V3F_C4B_T2F* src = &items[i].quad.tl;
            V3F_C4B_T2F* dst = &verts[i * 4];
            for (int k = 0; k < 4; ++k) {
                const Vec2 p = w.apply(Vec2(src[k].vertices.x, src[k].vertices.y));
                dst[k].vertices = Vec3(p.x, p.y, 0);
                dst[k].colors = src[k].colors;
                dst[k].texCoords = src[k].texCoords;
            }
            // 16-bit indices: a draw call per 16,384 quads starts at vertex 0.
            const auto v = static_cast<uint16_t>(i % bench::HandDrawnQuads::kQuadsPerDraw * 4);
            uint16_t* idx = &indices[i * 6];
            idx[0] = v, idx[1] = uint16_t(v + 1), idx[2] = uint16_t(v + 2), idx[3] = uint16_t(v + 2),
            idx[4] = uint16_t(v + 1), idx[5] = uint16_t(v + 3);
        }
    }
};

void BM_SpriteBatchCpu(benchmark::State& state) {
    Field& f = field(g_null.get(), static_cast<int>(state.range(0)));
    EngineFrame frame(f);
    for (auto _ : state) frame.run();
    state.counters["draw_calls"] = double(frame.renderer.getDrawnBatches());
    state.counters["vertices"] = double(frame.renderer.getDrawnVertices());
}

void BM_HandFillCpu(benchmark::State& state) {
    Field& f = field(g_null.get(), static_cast<int>(state.range(0)));
    HandFill hand(f);
    for (auto _ : state) {
        hand.run();
        benchmark::DoNotOptimize(hand.verts.data());
        benchmark::ClobberMemory();
    }
    state.counters["draw_calls"] = double((hand.items.size() + bench::HandDrawnQuads::kQuadsPerDraw - 1) /
                                          bench::HandDrawnQuads::kQuadsPerDraw);
    state.counters["vertices"] = double(hand.verts.size());
}

// --- GPU side --------------------------------------------------------------------

// The same quads as the sprites, with the same world transforms, drawn by hand.
bench::HandDrawnQuads handQuads(const Field& f) {
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<Mat4> transforms;
    for (Node* n : f.root->getChildren()) {
        auto* s = static_cast<Sprite*>(n);
        quads.push_back(s->getQuad());
        transforms.push_back(f.root->getNodeToParentTransform() * s->getNodeToParentTransform());
    }
    return bench::HandDrawnQuads(std::move(quads), std::move(transforms));
}

// Pixels of the frame just drawn.
std::vector<uint8_t> framePixels() {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    if (!RenderBackend::getCurrent()->readPixels(0, 0, kW, kH, px.data())) px.clear();
    return px;
}

// Pixels whose colour differs by more than a rounding step between the two pictures.
double differingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return -1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 4; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
                ++n;
                break;
            }
    return double(n);
}

void BM_SpriteBatchGl(benchmark::State& state) {
    if (!g_gl->hasGL()) {
        state.SkipWithError("no GL on this machine");
        return;
    }
    Field& f = field(g_gl.get(), static_cast<int>(state.range(0)));
    EngineFrame frame(f);
    // The hand loop must draw the same picture, also past 16,384 quads.
    frame.run();
    const std::vector<uint8_t> engine = framePixels();
    bench::HandDrawnQuads hand = handQuads(f);
    hand.run(f.projection, f.atlas, kW, kH);
    state.counters["pixels_unlike_hand"] = differingPixels(engine, framePixels());
    for (auto _ : state) frame.run();
    state.counters["draw_calls"] = double(frame.renderer.getDrawnBatches());
    state.counters["vertices"] = double(frame.renderer.getDrawnVertices());
}

void BM_HandGl(benchmark::State& state) {
    if (!g_gl->hasGL()) {
        state.SkipWithError("no GL on this machine");
        return;
    }
    Field& f = field(g_gl.get(), static_cast<int>(state.range(0)));
    bench::HandDrawnQuads hand = handQuads(f);
    for (auto _ : state) hand.run(f.projection, f.atlas, kW, kH);
    state.counters["draw_calls"] = double(hand.drawCalls());
}

} // namespace

int main(int argc, char** argv) {
    setLogToStderr(false);
    g_gl = RenderBackend::createDefault(kW, kH);
    g_null = std::make_unique<NullRenderBackend>(kW, kH);
    for (int sprites : {1000, 5000, 20000}) {
        benchmark::RegisterBenchmark("BM_SpriteBatchCpu", BM_SpriteBatchCpu)->Arg(sprites)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_HandFillCpu", BM_HandFillCpu)->Arg(sprites)->Unit(benchmark::kMicrosecond);
    }
    for (int sprites : {1000, 5000, 20000}) {
        benchmark::RegisterBenchmark("BM_SpriteBatchGl", BM_SpriteBatchGl)->Arg(sprites)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_HandGl", BM_HandGl)->Arg(sprites)->Unit(benchmark::kMillisecond);
    }
    // Every field is built once and kept: repetitions may run interleaved.
    const int rc = bench::runBenchmarks(argc, argv,
                                        {{"BM_SpriteBatchCpu", "BM_HandFillCpu", "sprite", true},
                                         {"BM_SpriteBatchGl", "BM_HandGl", "sprite", false}},
                                        true);
    g_fields.clear();
    RenderBackend::setCurrent(nullptr);
    return rc;
}
