// 5,000 textured quads from one atlas texture in one frame: through the
// renderer's queue and batching, and through a minimal hand-written GL loop
// doing the same work (transform on the CPU, one upload, one draw call).
// Counters: draw calls and vertices per frame, milliseconds per frame, and
// the ratio renderer / hand-written.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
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
        std::vector<unsigned char> px(256 * 256 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = static_cast<unsigned char>(i / 4 % 256);
            px[i + 1] = static_cast<unsigned char>(i / 1024);
            px[i + 2] = 128;
            px[i + 3] = 255;
        }
        atlas = new Texture2D();
        atlas->initWithData(px.data(), px.size(), PixelFormat::RGBA8888, 256, 256, Size(256, 256));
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
    GLuint vbo = 0, ibo = 0;
    std::vector<V3F_C4B_T2F> verts = std::vector<V3F_C4B_T2F>(kQuads * 4);
    std::vector<uint16_t> indices;
    GLProgram* program = nullptr;
    HandFrame() {
        program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        if (!RenderBackend::isGLCurrent()) return;
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        // 5,000 quads need 20,000 vertices: one 16-bit index buffer covers them.
        indices.resize(kQuads * 6);
        for (int q = 0; q < kQuads; ++q) {
            uint16_t v = static_cast<uint16_t>(q * 4);
            uint16_t* p = &indices[q * 6];
            p[0] = v, p[1] = v + 1, p[2] = v + 2, p[3] = v + 2, p[4] = v + 1, p[5] = v + 3;
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    }
    void run() {
        World& w = world();
        for (int i = 0; i < kQuads; ++i) {
            const float* M = w.transforms[i].m;
            const V3F_C4B_T2F* src = &w.quads[i].tl;
            V3F_C4B_T2F* dst = &verts[size_t(i) * 4];
            for (int k = 0; k < 4; ++k) {
                const Vec3& p = src[k].vertices;
                dst[k].vertices = Vec3(M[0] * p.x + M[4] * p.y + M[12], M[1] * p.x + M[5] * p.y + M[13], 0);
                dst[k].colors = src[k].colors;
                dst[k].texCoords = src[k].texCoords;
            }
        }
        if (!RenderBackend::isGLCurrent()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kW, kH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(V3F_C4B_T2F)), verts.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
        program->use();
        program->setUniformsForBuiltins(w.projection, Mat4::IDENTITY);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, w.atlas->getName());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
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
    double rendererSeconds = 0, handSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        r.run();
        auto t1 = std::chrono::steady_clock::now();
        h.run();
        auto t2 = std::chrono::steady_clock::now();
        rendererSeconds += std::chrono::duration<double>(t1 - t0).count();
        handSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["renderer_ms"] = rendererSeconds / n * 1000.0;
    state.counters["hand_ms"] = handSeconds / n * 1000.0;
    state.counters["ratio"] = handSeconds > 0 ? rendererSeconds / handSeconds : 0;
    state.counters["draw_calls"] = double(r.renderer.getDrawnBatches());
}
BENCHMARK(BM_RendererVersusHandWritten)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
