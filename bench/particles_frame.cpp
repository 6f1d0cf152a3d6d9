// 10 emitters of 500 particles each: one frame of their update and drawing
// (the systems' quads, the renderer's batching, the draw call), beside the
// same number of quads drawn as sprites by the sprite batch, in the same run.
// Counters: particles and draw calls per frame, milliseconds per frame of
// each, and their ratio (particles / sprites).
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <memory>

#include "BenchSupport.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

using namespace eng;

namespace {

constexpr int kEmitters = 10;
constexpr int kParticles = 500;
constexpr int kW = 1363, kH = 768;
constexpr float kDt = 1.0f / 60.0f;

struct World : bench::AtlasSurface {
    AutoreleasePool pool;
    Node* particles = nullptr;
    Node* sprites = nullptr;
    std::vector<ParticleSystemQuad*> emitters;

    World() : AtlasSurface(kW, kH) {
        particles = Node::create();
        particles->retain();
        for (int i = 0; i < kEmitters; ++i) {
            ParticleSystemQuad* ps = ParticleSystemQuad::createWithTotalParticles(kParticles);
            ps->setTextureWithRect(atlas, Rect(float(i % 8 * 32), 0, 32, 32));
            ps->setPosition(float(100 + i * 120), float(kH / 2));
            ps->setLife(1.9f);
            ps->setLifeVar(0.1f);
            ps->setEmissionRate(kParticles / 1.5f);  // keeps the pool full
            ps->setAngleVar(180);
            ps->setSpeed(120);
            ps->setSpeedVar(40);
            ps->setGravity(Vec2(0, -60));
            ps->setStartSize(32);
            ps->setEndSize(8);
            ps->setEndSpin(360);
            ps->setEndColor(Color4F(1, 0.5f, 0.2f, 0));
            ps->setRandomSeed(uint64_t(i) + 1);
            particles->addChild(ps);
            emitters.push_back(ps);
        }
        for (int i = 0; i < 180; ++i) step();  // three seconds in: a steady state
        sprites = Node::create();
        sprites->retain();
        bench::addAtlasSprites(sprites, atlas, kEmitters * kParticles, kW, kH);
        pool.clear();
    }
    void step() {
        for (ParticleSystemQuad* ps : emitters) ps->update(kDt);
    }
    int liveParticles() const {
        int n = 0;
        for (const ParticleSystemQuad* ps : emitters) n += ps->getParticleCount();
        return n;
    }
};

World& world() {
    static World w;
    return w;
}

struct Frame {
    Renderer renderer;
    Node* root;
    bool update;
    Frame(Node* r, bool u) : root(r), update(u) { renderer.setProjection(world().projection); }
    void run() {
        if (update) world().step();
        root->visit(&renderer, Mat4::IDENTITY, 0);
        renderer.render();
        if (RenderBackend::isGLCurrent()) glFinish();
    }
};

void BM_Particles(benchmark::State& state) {
    Frame frame(world().particles, true);
    for (auto _ : state) frame.run();
    state.counters["particles"] = double(world().liveParticles());
    state.counters["draw_calls"] = double(frame.renderer.getDrawnBatches());
    state.counters["gl"] = RenderBackend::isGLCurrent() ? 1 : 0;
}
BENCHMARK(BM_Particles)->Unit(benchmark::kMillisecond);

void BM_SpriteBatch(benchmark::State& state) {
    Frame frame(world().sprites, false);
    for (auto _ : state) frame.run();
    state.counters["draw_calls"] = double(frame.renderer.getDrawnBatches());
}
BENCHMARK(BM_SpriteBatch)->Unit(benchmark::kMillisecond);

// Both in the same run, interleaved, with their ratio.
void BM_ParticlesVersusSpriteBatch(benchmark::State& state) {
    Frame particles(world().particles, true);
    Frame sprites(world().sprites, false);
    bench::timeSideBySide(state, [&] { particles.run(); }, [&] { sprites.run(); }, "particles", "sprites");
    state.counters["particles"] = double(world().liveParticles());
}
BENCHMARK(BM_ParticlesVersusSpriteBatch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
