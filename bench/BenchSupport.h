#pragma once
// What the benches share: the real-data folder and a main that runs only when
// it is there, a procedural atlas, and a minimal hand-written GL quad loop to
// measure the renderer against.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "map/MapLibrary.h"
#include "engine/base/Log.h"
#include "engine/math/Math.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/render/VertexTypes.h"

namespace bench {

// ZELLY_REALDATA_DIR from the environment, else from the build, else the
// shared folder beside the checkout.
inline std::string realdataDir() {
    if (const char* env = std::getenv("ZELLY_REALDATA_DIR")) return env;
#ifdef ZELLY_REALDATA_DIR
    return ZELLY_REALDATA_DIR;
#else
    const std::filesystem::path src = std::filesystem::path(__FILE__).lexically_normal();
    return (src.parent_path().parent_path().parent_path() / "shared" / "realdata").string();
#endif
}

// True when realdata/<folder> exists; else says so for the named bench.
inline bool hasRealdata(const char* benchName, const char* folder) {
    const std::string dir = realdataDir();
    if (std::filesystem::exists(dir + "/" + folder)) return true;
    std::printf("%s: realdata not found at %s; nothing to measure\n", benchName, dir.c_str());
    return false;
}

// Prints, after the table, the ratio of each engine benchmark to its peer at
// every argument both ran with (BM_NodeFrame/2000 against BM_FlatFrame/2000).
// A side's time is its "median" summary row when the run has repetitions
// (--benchmark_repetitions), else the median of its plain rows (one without
// repetitions); mean, stddev and cv rows are never read.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Pair {
        std::string engine;  // function names, e.g. "BM_NodeFrame"
        std::string peer;
        const char* perWhat;  // what a numeric argument counts ("node"), for a time per item
        bool cpuTime;         // CPU time (single-threaded work) or wall time (GL)
    };
    explicit RatioReporter(std::vector<Pair> pairs)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular), _pairs(std::move(pairs)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            const std::string key =
                r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            if (!_sides.count(key)) _order.push_back(key);
            Side& side = _sides[key];
            const double seconds = (usesCpu(key) ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime()) /
                                   benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (median) side.median = seconds;
            else side.plain.push_back(seconds);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Pair& p : _pairs) {
            for (const std::string& key : _order) {
                if (!inFamily(key, p.engine)) continue;
                const Side& engineSide = _sides[key];
                const std::string arg = key.substr(p.engine.size() + 1);
                auto peer = _sides.find(p.peer + "/" + arg);
                const double e = engineSide.time(), f = peer == _sides.end() ? 0 : peer->second.time();
                if (e <= 0 || f <= 0) continue;
                char* numberEnd = nullptr;
                const double items = std::strtod(arg.c_str(), &numberEnd);
                std::printf("%s/%s: %.1f us", p.engine.c_str(), arg.c_str(), e * 1e6);
                if (items > 0 && *numberEnd == 0) std::printf(" (%.1f ns a %s)", e * 1e9 / items, p.perWhat);
                std::printf("  %s: %.1f us", p.peer.c_str(), f * 1e6);
                if (items > 0 && *numberEnd == 0) std::printf(" (%.1f ns a %s)", f * 1e9 / items, p.perWhat);
                std::printf("  ratio %.2f  [%s time]\n", e / f, p.cpuTime ? "CPU" : "wall");
            }
        }
    }

private:
    struct Side {
        double median = -1;
        std::vector<double> plain;
        double time() const {
            if (median >= 0) return median;
            if (plain.empty()) return 0;
            std::vector<double> v = plain;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        }
    };
    // "BM_Tap/500" is of the family "BM_Tap", "BM_TapAfterChange/500" is not.
    static bool inFamily(const std::string& key, const std::string& family) {
        return key.size() > family.size() && key.compare(0, family.size(), family) == 0 && key[family.size()] == '/';
    }
    bool usesCpu(const std::string& key) const {
        for (const Pair& p : _pairs)
            if (inFamily(key, p.engine) || inFamily(key, p.peer)) return p.cpuTime;
        return false;
    }
    std::vector<Pair> _pairs;
    std::map<std::string, Side> _sides;  // by "function/args"
    std::vector<std::string> _order;     // the keys in the order they ran
};

// The body of BENCHMARK_MAIN, after the start-up of every layer; with pairs,
// the ratios of engine and peer rows are printed after the table.
// With `interleave`, repetitions run interleaved in random order unless the
// command line says otherwise: an engine row and its peer are then measured
// over the same stretch of time, so that a shared machine's swings fall on
// both sides of a ratio. Only for benches that build what they measure once
// and keep it: one that builds its scene again when the size changes would
// rebuild it between repetitions, and measure scenes freshly rebuilt among
// the remains of others (the node frame's and the tap's figures came out
// up to twice as high that way).
inline int runBenchmarks(int argc, char** argv, std::vector<RatioReporter::Pair> pairs = {},
                         bool interleave = false) {
    registerGameLibraries();
    std::vector<char*> args(argv, argv + argc);
    bool repeated = false, interleavingSet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--benchmark_repetitions=", 0) == 0) repeated = std::atoi(a.c_str() + 24) > 1;
        if (a.rfind("--benchmark_enable_random_interleaving", 0) == 0) interleavingSet = true;
    }
    static char interleaveFlag[] = "--benchmark_enable_random_interleaving=true";
    if (interleave && repeated && !interleavingSet) args.push_back(interleaveFlag);
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (pairs.empty()) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        RatioReporter reporter(std::move(pairs));
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}

// A 256 x 256 atlas of 64 cells of 32 x 32, each cell its own colours; owned by the caller.
inline eng::Texture2D* makeCellAtlas() {
    std::vector<unsigned char> px(256 * 256 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<unsigned char>(i / 4 % 256);
        px[i + 1] = static_cast<unsigned char>(i / 1024);
        px[i + 2] = 128;
        px[i + 3] = 255;
    }
    auto* atlas = new eng::Texture2D();
    if (!atlas->initWithData(px.data(), px.size(), eng::PixelFormat::RGBA8888, 256, 256, eng::Size(256, 256)))
        std::fprintf(stderr, "the bench atlas has no texture\n");
    return atlas;
}

// An offscreen surface of w x h (logging off) with the cell atlas, premultiplied,
// and a projection of one unit per pixel.
struct AtlasSurface {
    std::unique_ptr<eng::RenderBackend> backend;
    eng::Texture2D* atlas = nullptr;
    eng::Mat4 projection;
    AtlasSurface(int w, int h) : projection(eng::Mat4::orthographic(0, float(w), 0, float(h), -1024, 1024)) {
        eng::setLogToStderr(false);
        backend = eng::RenderBackend::createDefault(w, h);
        eng::RenderBackend::setCurrent(backend.get());
        atlas = makeCellAtlas();
        atlas->setPremultipliedAlpha(true);
    }
};

// `count` sprites of the atlas's 64 cells under `root`, spread over a w x h
// frame, turned and faded each its own way.
inline void addAtlasSprites(eng::Node* root, eng::Texture2D* atlas, int count, int w, int h) {
    std::vector<eng::SpriteFrame*> frames;
    for (int cell = 0; cell < 64; ++cell) {
        eng::SpriteFrame* f =
            eng::SpriteFrame::createWithTexture(atlas, eng::Rect(float(cell % 8 * 32), float(cell / 8 * 32), 32, 32));
        f->retain();
        frames.push_back(f);
    }
    for (int i = 0; i < count; ++i) {
        eng::Sprite* s = eng::Sprite::createWithSpriteFrame(frames[size_t(i % 64)]);
        s->setPosition(float((i * 37) % w), float((i * 53) % h));
        s->setRotation(float(i % 360));
        s->setOpacity(static_cast<uint8_t>(155 + i % 100));
        root->addChild(s);
    }
    for (eng::SpriteFrame* f : frames) f->release();
}

// Quads with their world transforms drawn by hand: transform on the CPU, one
// upload, one premultiplied-alpha texture, and one draw call for every
// kQuadsPerDraw quads (16-bit indices reach 65,536 vertices, as in the
// renderer's batches). Without GL only the transform runs.
class HandDrawnQuads {
public:
    static constexpr size_t kQuadsPerDraw = 65536 / 4;

    HandDrawnQuads(std::vector<eng::V3F_C4B_T2F_Quad> localQuads, std::vector<eng::Mat4> worldTransforms)
        : quads(std::move(localQuads)), transforms(std::move(worldTransforms)), verts(quads.size() * 4) {
        program = eng::GLProgramCache::getInstance()->getGLProgram(
            eng::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        if (!eng::RenderBackend::isGLCurrent()) return;
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
        // One index buffer serves every draw: each starts its vertices at 0.
        const size_t indexed = std::min(quads.size(), kQuadsPerDraw);
        std::vector<uint16_t> indices(indexed * 6);
        for (size_t q = 0; q < indexed; ++q) {
            const auto v = static_cast<uint16_t>(q * 4);
            uint16_t* p = &indices[q * 6];
            p[0] = v, p[1] = uint16_t(v + 1), p[2] = uint16_t(v + 2), p[3] = uint16_t(v + 2), p[4] = uint16_t(v + 1),
            p[5] = uint16_t(v + 3);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    }
    ~HandDrawnQuads() {
        if (eng::RenderBackend::isGLCurrent()) {
            glDeleteBuffers(1, &vbo);
            glDeleteBuffers(1, &ibo);
        }
    }
    HandDrawnQuads(const HandDrawnQuads&) = delete;
    HandDrawnQuads& operator=(const HandDrawnQuads&) = delete;

    size_t drawCalls() const { return (quads.size() + kQuadsPerDraw - 1) / kQuadsPerDraw; }

    void run(const eng::Mat4& projection, eng::Texture2D* texture, int width, int height) {
        for (size_t i = 0; i < quads.size(); ++i) {
            const float* M = transforms[i].m;
            const eng::V3F_C4B_T2F* src = &quads[i].tl;
            eng::V3F_C4B_T2F* dst = &verts[i * 4];
            for (int k = 0; k < 4; ++k) {
                const eng::Vec3& p = src[k].vertices;
                dst[k].vertices = eng::Vec3(M[0] * p.x + M[4] * p.y + M[12], M[1] * p.x + M[5] * p.y + M[13], 0);
                dst[k].colors = src[k].colors;
                dst[k].texCoords = src[k].texCoords;
            }
        }
        eng::RenderBackend* backend = eng::RenderBackend::getCurrent();
        if (!backend || !eng::RenderBackend::isGLCurrent()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, backend->getDefaultFramebuffer());
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(eng::V3F_C4B_T2F)), verts.data(),
                     GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        program->use();
        program->setUniformsForBuiltins(projection, eng::Mat4::IDENTITY);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->getName());
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (size_t first = 0; first < quads.size(); first += kQuadsPerDraw) {
            const size_t offset = first * 4 * sizeof(eng::V3F_C4B_T2F);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(offset));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(offset + 12));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(offset + 16));
            const size_t count = std::min(kQuadsPerDraw, quads.size() - first);
            glDrawElements(GL_TRIANGLES, GLsizei(count * 6), GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }

    // The vertices the last run() transformed.
    const std::vector<eng::V3F_C4B_T2F>& vertices() const { return verts; }

private:
    std::vector<eng::V3F_C4B_T2F_Quad> quads;
    std::vector<eng::Mat4> transforms;
    std::vector<eng::V3F_C4B_T2F> verts;
    GLuint vbo = 0, ibo = 0;
    eng::GLProgram* program = nullptr;
};

// The unit of the per-iteration counters of timeSideBySide.
enum class TimeUnit { Milliseconds, Microseconds };

// Runs a() and hand() in turn each iteration and reports the time of each per
// iteration (counters "<aName>_ms" and "<handName>_ms", or "_us" in
// microseconds) and their ratio a / hand.
template <class A, class B>
void timeSideBySide(benchmark::State& state, A&& a, B&& hand, const std::string& aName,
                    const std::string& handName = "hand", TimeUnit unit = TimeUnit::Milliseconds) {
    double aSeconds = 0, handSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        a();
        auto t1 = std::chrono::steady_clock::now();
        hand();
        auto t2 = std::chrono::steady_clock::now();
        aSeconds += std::chrono::duration<double>(t1 - t0).count();
        handSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    const bool micro = unit == TimeUnit::Microseconds;
    const double scale = micro ? 1e6 : 1e3;
    const std::string suffix = micro ? "_us" : "_ms";
    state.counters[aName + suffix] = aSeconds / n * scale;
    state.counters[handName + suffix] = handSeconds / n * scale;
    state.counters["ratio"] = handSeconds > 0 ? aSeconds / handSeconds : 0;
}

} // namespace bench
