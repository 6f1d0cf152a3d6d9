// One frame of a busy scene: 2,000 nodes in 40 groups, 500 of them running a
// repeating move/turn sequence, 200 of those touchable YKBase nodes with their
// scene-graph touch listeners. A frame is the director's pump (scheduler,
// actions, pool) plus a transform visit of the tree without drawing. For
// comparison the same transform arithmetic runs over a flat array of plain
// structs; the report prints both and their ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "core/CoreLibrary.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "nodes/YKLayer.h"

using namespace eng;

namespace {

constexpr int kGroups = 40;
constexpr int kPerGroup = 49;  // 40 groups + 40 * 49 children = 2,000 nodes
constexpr int kAnimated = 500;
// The first 200 animated nodes are touchable library nodes (clickable and
// draggable), each with its scene-graph one-by-one listener.
constexpr int kTouchListeners = 200;

struct World {
    Scene* scene = nullptr;
    std::vector<Node*> nodes;
    int touchable = 0;
    int clicks = 0;
};

// A touchable node laid out like the plain ones (placed by its anchor).
Node* makeTouchable(World& w) {
    YKLayer* n = YKLayer::create();
    n->setIgnoreAnchorPointForPosition(false);
    n->setOnClick([&w](Node*, YKTouchEvent*) { ++w.clicks; });
    n->setOnMoving([](Node*, YKTouchEvent*) {});
    ++w.touchable;
    return n;
}

World& world() {
    static World w = [] {
        World built;
        Clock::setVirtual(true);
        Clock::reset(1700000000000);
        Director* d = Director::getInstance();
        d->setDesignResolutionSize(1363, 768, ResolutionPolicy::NO_BORDER);
        Scene* scene = Scene::create();
        scene->retain();
        d->runWithScene(scene);
        d->advance(0);
        int animated = 0;
        for (int g = 0; g < kGroups; ++g) {
            Node* group = Node::create();
            group->setPosition(30.0f * g, 20.0f * (g % 7));
            group->setRotation(3.0f * g);
            scene->addChild(group);
            built.nodes.push_back(group);
            for (int i = 0; i < kPerGroup; ++i) {
                const bool animate = animated < kAnimated && i % 4 == 0;
                Node* n = animate && built.touchable < kTouchListeners ? makeTouchable(built) : Node::create();
                n->setContentSize(Size(40, 30));
                n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
                n->setPosition(7.0f * i, 5.0f * (i % 9));
                n->setScale(1.0f + 0.01f * i);
                n->setRotation(2.0f * i);
                group->addChild(n, i % 3);
                built.nodes.push_back(n);
                if (animate) {
                    n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)),
                                                                        RotateBy::create(0.5f, 90),
                                                                        MoveBy::create(0.5f, Vec2(-10, 0)), nullptr)));
                    ++animated;
                }
            }
        }
        d->advance(0);  // drain the pool; the tree holds every node
        built.scene = scene;
        return built;
    }();
    return w;
}

void frame(World& w) {
    Director::getInstance()->advance(1.0f / 60.0f);
    w.scene->visit(nullptr, Mat4::IDENTITY, 0);
}

// A frame with a tap that misses every node: each of the 200 listeners hit-tests it.
void frameWithTap(World& w) {
    TouchInput::began(1, Vec2(-400, -400));
    TouchInput::ended(1, Vec2(-400, -400));
    frame(w);
}

// The flat form: the same numbers, no objects.
struct FlatNode {
    float x, y, anchorX, anchorY, rotation, scaleX, scaleY;
    int parent;  // index, -1 for the scene
};

std::vector<FlatNode> flatCopy(const World& w) {
    std::vector<FlatNode> flat;
    flat.reserve(w.nodes.size());
    int groupIndex = -1;
    for (Node* n : w.nodes) {
        FlatNode f{n->getPositionX(), n->getPositionY(), n->getAnchorPointInPoints().x, n->getAnchorPointInPoints().y,
                   n->getRotation(), n->getScaleX(), n->getScaleY(), -1};
        if (n->getParent() == w.scene) {
            groupIndex = static_cast<int>(flat.size());
        } else {
            f.parent = groupIndex;
        }
        flat.push_back(f);
    }
    return flat;
}

void flatTransforms(const std::vector<FlatNode>& flat, std::vector<Mat4>& world) {
    for (size_t i = 0; i < flat.size(); ++i) {
        const FlatNode& f = flat[i];
        const float r = -f.rotation * kPi / 180.0f;
        const float c = std::cos(r), s = std::sin(r);
        AffineTransform t{c * f.scaleX, s * f.scaleX, -s * f.scaleY, c * f.scaleY, f.x, f.y};
        t = t.concatAfter(AffineTransform{1, 0, 0, 1, -f.anchorX, -f.anchorY});
        const Mat4& parent = f.parent < 0 ? Mat4::IDENTITY : world[static_cast<size_t>(f.parent)];
        world[i] = parent * Mat4::fromAffine(t);
    }
}

double g_frameNs = 0, g_flatNs = 0;

void BM_NodeFrame(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        frame(w);
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = static_cast<double>(w.nodes.size());
    state.counters["actions"] = kAnimated;
    state.counters["touchable"] = w.touchable;
}
BENCHMARK(BM_NodeFrame)->Unit(benchmark::kMicrosecond);

void BM_NodeFrameWithTap(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        frameWithTap(w);
        benchmark::ClobberMemory();
    }
    state.counters["touchable"] = w.touchable;
    state.counters["clicks"] = w.clicks;
}
BENCHMARK(BM_NodeFrameWithTap)->Unit(benchmark::kMicrosecond);

void BM_FlatTransforms(benchmark::State& state) {
    std::vector<FlatNode> flat = flatCopy(world());
    std::vector<Mat4> out(flat.size());
    for (auto _ : state) {
        flatTransforms(flat, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlatTransforms)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
            if (r.benchmark_name() == "BM_NodeFrame") g_frameNs = ns;
            if (r.benchmark_name().find("BM_FlatTransforms") == 0) g_flatNs = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    registerGameLibraries();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_frameNs > 0 && g_flatNs > 0) {
        std::printf("frame: %.1f us  flat transforms: %.1f us  ratio: %.2f\n", g_frameNs / 1e3, g_flatNs / 1e3,
                    g_frameNs / g_flatNs);
    }
    benchmark::Shutdown();
    return 0;
}
