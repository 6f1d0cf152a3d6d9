// Physics shapes: 100 bodies (ten of each house piece) built from the shape
// list and stepped, beside the same bodies built by hand with the Box2D API,
// in the same run; and the time to load the shape list.
//
// One iteration builds both worlds (timed apart as "build") and steps each
// for kSteps fixed steps of 1/60 s while the pieces fall, hit the floor and
// each other; counters give the microseconds per step of each, their ratio
// (aim: 1.0, the loader adds nothing per step), and the build times.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "BenchSupport.h"
#include "platform/PhysicsLoader.h"

namespace {

constexpr int kBodies = 100;
constexpr int kSteps = 240;
constexpr float kPtm = 32;

std::string piecesFile() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../tests/fixtures/physics/pieces.plist";
}

std::string pieceName(int i) {
    const int id = i % 10 + 1;
    return std::string("piece1_") + (id < 10 ? "0" : "") + std::to_string(id);
}

// The pieces of pieces.plist as the hand-built peer makes them (points in
// file units, before the ratio; the file shifts them by (-48, -32)).
struct HandPiece {
    std::vector<std::vector<b2Vec2>> polygons;
    float circleRadius = 0;  // > 0: one circle instead
};
const std::vector<HandPiece>& handPieces() {
    static const std::vector<HandPiece> pieces = {
        {{{{0, 0}, {96, 0}, {96, 64}, {0, 64}}}},
        {{{{0, 0}, {96, 0}, {96, 64}, {0, 64}}, {{0, 64}, {96, 64}, {48, 96}}}},
        {{{{0, 0}, {128, 0}, {64, 48}}}},
        {{{{0, 0}, {32, 0}, {32, 80}, {0, 80}}, {{32, 0}, {64, 0}, {64, 24}, {32, 24}}}},
        {{{{0, 0}, {40, 0}, {40, 72}, {20, 80}, {0, 72}}}},
        {{}, 30},
        {{{{0, 0}, {120, 0}, {120, 20}, {0, 20}}, {{10, 20}, {110, 20}, {100, 40}, {20, 40}}}},
        {{{{0, 0}, {64, 0}, {64, 64}, {0, 64}}, {{64, 0}, {96, 16}, {96, 48}, {64, 64}}}},
        {{{{0, 0}, {80, 0}, {80, 30}, {60, 50}, {20, 50}, {0, 30}}}},
        {{{{0, 0}, {50, 0}, {50, 50}}, {{0, 0}, {50, 50}, {0, 50}}, {{50, 0}, {90, 20}, {50, 50}}}},
    };
    return pieces;
}

// A floor with walls; the bodies in ten rows of ten above it.
struct PileWorld {
    b2World world{b2Vec2(0, -10)};
    std::vector<b2Body*> bodies;
    PileWorld() {
        b2BodyDef groundDef;
        b2Body* ground = world.CreateBody(&groundDef);
        b2EdgeShape edge;
        edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(40, 0));
        ground->CreateFixture(&edge, 0);
        edge.SetTwoSided(b2Vec2(0, 0), b2Vec2(0, 80));
        ground->CreateFixture(&edge, 0);
        edge.SetTwoSided(b2Vec2(40, 0), b2Vec2(40, 80));
        ground->CreateFixture(&edge, 0);
    }
    b2Body* newBody(int i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(3.0f + float(i % 10) * 3.7f + float(i / 10 % 2), 3.0f + float(i / 10) * 4.0f);
        b2Body* b = world.CreateBody(&def);
        bodies.push_back(b);
        return b;
    }
};

std::unique_ptr<PileWorld> buildFromShapeList() {
    auto w = std::make_unique<PileWorld>();
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    for (int i = 0; i < kBodies; ++i) loader->addFixturesToBody(w->newBody(i), pieceName(i), 1, 0xFFFF, 0);
    return w;
}

std::unique_ptr<PileWorld> buildByHand() {
    auto w = std::make_unique<PileWorld>();
    for (int i = 0; i < kBodies; ++i) {
        b2Body* body = w->newBody(i);
        const HandPiece& piece = handPieces()[size_t(i % 10)];
        b2FixtureDef def;
        def.density = 1;
        def.friction = 0.6f;
        def.restitution = 0.1f;
        def.filter.categoryBits = 1;
        def.filter.maskBits = 0xFFFF;
        def.filter.groupIndex = 0;
        if (piece.circleRadius > 0) {
            b2CircleShape circle;
            circle.m_radius = piece.circleRadius / kPtm;
            def.shape = &circle;
            body->CreateFixture(&def);
            continue;
        }
        for (const auto& points : piece.polygons) {
            std::vector<b2Vec2> v;
            for (const b2Vec2& p : points) v.emplace_back((p.x - 48) / kPtm, (p.y - 32) / kPtm);
            b2PolygonShape polygon;
            polygon.Set(v.data(), int32(v.size()));
            def.shape = &polygon;
            body->CreateFixture(&def);
        }
    }
    return w;
}

double secondsOf(const std::chrono::steady_clock::time_point& a, const std::chrono::steady_clock::time_point& b) {
    return std::chrono::duration<double>(b - a).count();
}

void stepWorld(PileWorld& w) {
    for (int s = 0; s < kSteps; ++s) w.world.Step(1.0f / 60.0f, 8, 1);
}

void BM_StepShapeListVersusHand(benchmark::State& state) {
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    loader->reset();
    if (!loader->addShapesWithFile(piecesFile())) {
        state.SkipWithError("pieces.plist not found");
        return;
    }
    double listBuild = 0, handBuild = 0, listStep = 0, handStep = 0;
    bool same = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto list = buildFromShapeList();
        auto t1 = std::chrono::steady_clock::now();
        auto hand = buildByHand();
        auto t2 = std::chrono::steady_clock::now();
        stepWorld(*list);
        auto t3 = std::chrono::steady_clock::now();
        stepWorld(*hand);
        auto t4 = std::chrono::steady_clock::now();
        listBuild += secondsOf(t0, t1);
        handBuild += secondsOf(t1, t2);
        listStep += secondsOf(t2, t3);
        handStep += secondsOf(t3, t4);
        for (int i = 0; i < kBodies; ++i) {
            const b2Vec2 a = list->bodies[size_t(i)]->GetPosition(), b = hand->bodies[size_t(i)]->GetPosition();
            same = same && a.x == b.x && a.y == b.y;
        }
    }
    if (!same) state.SkipWithError("the two worlds did not move alike: the hand-built pieces differ from the file");
    const double n = double(state.iterations());
    state.counters["list_step_us"] = listStep / n / kSteps * 1e6;
    state.counters["hand_step_us"] = handStep / n / kSteps * 1e6;
    state.counters["ratio"] = handStep > 0 ? listStep / handStep : 0;
    state.counters["list_build_us"] = listBuild / n * 1e6;
    state.counters["hand_build_us"] = handBuild / n * 1e6;
}
BENCHMARK(BM_StepShapeListVersusHand)->Unit(benchmark::kMillisecond);

// Reading the shape list: reset and load the ten-piece file.
void BM_LoadShapeList(benchmark::State& state) {
    PhysicsLoader* loader = PhysicsLoader::getInstance();
    const std::string file = piecesFile();
    for (auto _ : state) {
        loader->reset();
        if (!loader->addShapesWithFile(file)) {
            state.SkipWithError("pieces.plist not found");
            return;
        }
    }
    state.counters["bodies"] = double(loader->getBodyCount());
}
BENCHMARK(BM_LoadShapeList)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
