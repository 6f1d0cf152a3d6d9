// 5,000 sprites from one atlas drawn in one frame: the scene graph's visit,
// the sprites' quad commands and the renderer's batching, beside the same
// quads drawn by a minimal hand-written GL loop (transform on the CPU, one
// upload, one draw call) in the same run.
// Counters: draw calls per frame, milliseconds per frame of each, and their
// ratio (sprites / hand-written).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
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

struct World {
    std::unique_ptr<RenderBackend> backend;
    AutoreleasePool pool;
    Texture2D* atlas = nullptr;
    Node* root = nullptr;
    Mat4 projection = Mat4::orthographic(0, kW, 0, kH, -1024, 1024);

    World() {
        setLogToStderr(false);
        backend = RenderBackend::createDefault(kW, kH);
        RenderBackend::setCurrent(backend.get());
        // A 256 x 256 atlas of 64 cells of 32 x 32.
        std::vector<unsigned char> px(256 * 256 * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            px[i] = static_cast<unsigned char>(i / 4 % 256);
            px[i + 1] = static_cast<unsigned char>(i / 1024);
            px[i + 2] = 128;
            px[i + 3] = 255;
        }
        atlas = new Texture2D();
        atlas->initWithData(px.data(), px.size(), PixelFormat::RGBA8888, 256, 256, Size(256, 256));
        atlas->setPremultipliedAlpha(true);
        std::vector<SpriteFrame*> frames;
        for (int cell = 0; cell < 64; ++cell) {
            SpriteFrame* f = SpriteFrame::createWithTexture(atlas, Rect(float(cell % 8 * 32), float(cell / 8 * 32), 32, 32));
            f->retain();
            frames.push_back(f);
        }
        root = Node::create();
        root->retain();
        for (int i = 0; i < kSprites; ++i) {
            Sprite* s = Sprite::createWithSpriteFrame(frames[i % 64]);
            s->setPosition(float((i * 37) % kW), float((i * 53) % kH));
            s->setRotation(float(i % 360));
            s->setOpacity(static_cast<uint8_t>(155 + i % 100));
            root->addChild(s);
        }
        for (SpriteFrame* f : frames) f->release();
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
struct HandDraw {
    GLuint vbo = 0, ibo = 0;
    std::vector<V3F_C4B_T2F_Quad> quads;
    std::vector<Mat4> transforms;
    std::vector<V3F_C4B_T2F> verts;
    std::vector<uint16_t> indices;
    GLProgram* program = nullptr;
    HandDraw() {
        Node* root = world().root;
        for (Node* n : root->getChildren()) {
            auto* s = static_cast<Sprite*>(n);
            quads.push_back(s->getQuad());
            transforms.push_back(root->getNodeToParentTransform() * s->getNodeToParentTransform());
        }
        verts.resize(quads.size() * 4);
        program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        if (!RenderBackend::isGLCurrent()) return;
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        indices.resize(quads.size() * 6);
        for (size_t q = 0; q < quads.size(); ++q) {
            auto v = static_cast<uint16_t>(q * 4);
            uint16_t* p = &indices[q * 6];
            p[0] = v, p[1] = uint16_t(v + 1), p[2] = uint16_t(v + 2), p[3] = uint16_t(v + 2), p[4] = uint16_t(v + 1),
            p[5] = uint16_t(v + 3);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    }
    ~HandDraw() {
        if (RenderBackend::isGLCurrent()) {
            glDeleteBuffers(1, &vbo);
            glDeleteBuffers(1, &ibo);
        }
    }
    void run() {
        for (size_t i = 0; i < quads.size(); ++i) {
            const float* M = transforms[i].m;
            const V3F_C4B_T2F* src = &quads[i].tl;
            V3F_C4B_T2F* dst = &verts[i * 4];
            for (int k = 0; k < 4; ++k) {
                const Vec3& p = src[k].vertices;
                dst[k].vertices = Vec3(M[0] * p.x + M[4] * p.y + M[12], M[1] * p.x + M[5] * p.y + M[13], 0);
                dst[k].colors = src[k].colors;
                dst[k].texCoords = src[k].texCoords;
            }
        }
        if (!RenderBackend::isGLCurrent()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, world().backend->getDefaultFramebuffer());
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
        program->setUniformsForBuiltins(world().projection, Mat4::IDENTITY);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, world().atlas->getName());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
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
    double spriteSeconds = 0, handSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        sprites.run();
        auto t1 = std::chrono::steady_clock::now();
        hand.run();
        auto t2 = std::chrono::steady_clock::now();
        spriteSeconds += std::chrono::duration<double>(t1 - t0).count();
        handSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = double(state.iterations());
    state.counters["sprites_ms"] = spriteSeconds / n * 1000.0;
    state.counters["hand_ms"] = handSeconds / n * 1000.0;
    state.counters["ratio"] = handSeconds > 0 ? spriteSeconds / handSeconds : 0;
    state.counters["draw_calls"] = double(sprites.renderer.getDrawnBatches());
}
BENCHMARK(BM_SpritesVersusHandWritten)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
