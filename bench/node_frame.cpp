// One frame of a busy scene of n nodes (the benchmark's argument): groups of
// 49 children, a quarter of the nodes running a repeating move/turn/move
// sequence, a tenth of them touchable library nodes (clickable and draggable)
// with their scene-graph touch listeners. A frame is a tap that misses every
// node (each listener hit-tests it), the director's pump (scheduler, actions,
// pool) and a transform visit of the tree without drawing. The three parts'
// wall times a frame are counters of their own (tap_us, adv_us, visit_us),
// to tell where a frame's time goes as the scene grows.
//
// BM_FlatFrame is the same work over flat arrays of plain structs: the same
// sequences advanced, the local transforms of the moved nodes recomputed,
// every node's world transform, and the tap hit-testing the same nodes front
// to back. After the table the ratio of each size is printed (from the median
// rows under --benchmark_repetitions).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "nodes/YKLayer.h"

using namespace eng;

namespace {

constexpr int kPerGroup = 49;  // a group node and its 49 children: 50 nodes
constexpr float kDt = 1.0f / 60.0f;
const Vec2 kMiss(-400, -400);  // outside every node

struct World {
    int size = 0;
    Scene* scene = nullptr;
    std::vector<Node*> nodes;  // groups and their children, in the order they were added
    std::vector<bool> animated;
    std::vector<Node*> touchable;
    int clicks = 0;
};

// A touchable node laid out like the plain ones (placed by its anchor).
Node* makeTouchable(World& w) {
    YKLayer* n = YKLayer::create();
    n->setIgnoreAnchorPointForPosition(false);
    n->setOnClick([&w](Node*, YKTouchEvent*) { ++w.clicks; });
    n->setOnMoving([](Node*, YKTouchEvent*) {});
    return n;
}

// Builds the scene of `size` nodes and makes it the running one.
std::unique_ptr<World> build(int size) {
    auto w = std::make_unique<World>();
    w->size = size;
    const int groups = size / (kPerGroup + 1), animatedCap = size / 4, touchableCap = size / 10;
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    scene->retain();
    d->replaceScene(scene);
    d->advance(0);
    int animated = 0;
    for (int g = 0; g < groups; ++g) {
        Node* group = Node::create();
        group->setPosition(30.0f * static_cast<float>(g % 40), 20.0f * static_cast<float>(g % 7));
        group->setRotation(3.0f * static_cast<float>(g % 40));
        scene->addChild(group);
        w->nodes.push_back(group);
        w->animated.push_back(false);
        for (int i = 0; i < kPerGroup; ++i) {
            const bool animate = animated < animatedCap && i % 4 == 0;
            const bool touchable = animate && static_cast<int>(w->touchable.size()) < touchableCap;
            Node* n = touchable ? makeTouchable(*w) : Node::create();
            n->setContentSize(Size(40, 30));
            n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            n->setPosition(7.0f * static_cast<float>(i), 5.0f * static_cast<float>(i % 9));
            n->setScale(1.0f + 0.01f * static_cast<float>(i));
            n->setRotation(2.0f * static_cast<float>(i));
            group->addChild(n, i % 3);
            w->nodes.push_back(n);
            w->animated.push_back(animate);
            if (touchable) w->touchable.push_back(n);
            if (animate) {
                n->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)),
                                                                    RotateBy::create(0.5f, 90),
                                                                    MoveBy::create(0.5f, Vec2(-10, 0)), nullptr)));
                ++animated;
            }
        }
    }
    d->advance(0);  // drain the pool; the tree holds every node
    w->scene = scene;
    return w;
}

// One world at a time: asking for another size replaces the scene.
World& world(int size) {
    static std::unique_ptr<World> current;
    if (!current || current->size != size) {
        if (current) current->scene->release();
        current.reset();
        Clock::setVirtual(true);
        Director::getInstance()->setDesignResolutionSize(1363, 768, ResolutionPolicy::NO_BORDER);
        current = build(size);
    }
    return *current;
}

// --- the flat form: the same numbers and the same steps, no objects -----------

struct FlatNode {
    float x, y, anchorX, anchorY, rotation, scaleX, scaleY;
    int parent;  // index, -1 for the scene
    bool dirty;
    // The running sequence: move by +10 in x, turn by 90, move by -10, 0.5 s each.
    bool animated;
    float elapsed;
    int part;
    float partStart;  // x or rotation when the part began
};

struct FlatTouchable {
    int node;
    float width, height;
};

struct FlatWorld {
    std::vector<FlatNode> nodes;
    std::vector<AffineTransform> local;
    std::vector<Mat4> world;
    std::vector<FlatTouchable> frontToBack;
    int hits = 0;
};

FlatWorld flatCopy(const World& w) {
    FlatWorld f;
    f.nodes.reserve(w.nodes.size());
    int groupIndex = -1;
    for (size_t i = 0; i < w.nodes.size(); ++i) {
        const Node* n = w.nodes[i];
        FlatNode fn{n->getPositionX(), n->getPositionY(), n->getAnchorPointInPoints().x,
                    n->getAnchorPointInPoints().y, n->getRotation(), n->getScaleX(), n->getScaleY(),
                    -1, true, w.animated[i], 0, 0, n->getPositionX()};
        if (n->getParent() == w.scene) groupIndex = static_cast<int>(f.nodes.size());
        else fn.parent = groupIndex;
        f.nodes.push_back(fn);
    }
    f.local.resize(f.nodes.size());
    f.world.resize(f.nodes.size());
    // Front to back: later groups first, and in a group the later children first.
    for (auto it = w.touchable.rbegin(); it != w.touchable.rend(); ++it) {
        const auto at = std::find(w.nodes.begin(), w.nodes.end(), *it) - w.nodes.begin();
        f.frontToBack.push_back({static_cast<int>(at), (*it)->getContentSize().width, (*it)->getContentSize().height});
    }
    return f;
}

void advanceSequence(FlatNode& n, float dt) {
    constexpr float kPart = 0.5f;
    n.elapsed += dt;
    while (n.elapsed >= kPart) {
        // The part ends at its full amount and the next one starts from there.
        n.elapsed -= kPart;
        if (n.part == 1) n.rotation = n.partStart + 90;
        else n.x = n.partStart + (n.part == 0 ? 10.0f : -10.0f);
        n.part = (n.part + 1) % 3;
        n.partStart = n.part == 1 ? n.rotation : n.x;
    }
    const float t = n.elapsed / kPart;
    if (n.part == 1) n.rotation = n.partStart + 90 * t;
    else n.x = n.partStart + (n.part == 0 ? 10.0f : -10.0f) * t;
    n.dirty = true;
}

void flatFrame(FlatWorld& f) {
    // The tap: each touchable node, front to back, takes the point into its space.
    for (const FlatTouchable& t : f.frontToBack) {
        const Vec2 p = f.world[static_cast<size_t>(t.node)].toAffine().inverse().apply(kMiss);
        if (p.x >= 0 && p.y >= 0 && p.x <= t.width && p.y <= t.height) ++f.hits;
    }
    for (FlatNode& n : f.nodes)
        if (n.animated) advanceSequence(n, kDt);
    for (size_t i = 0; i < f.nodes.size(); ++i) {
        FlatNode& n = f.nodes[i];
        if (n.dirty) {
            const float r = -degToRad(n.rotation);
            const float c = std::cos(r), s = std::sin(r);
            AffineTransform t{c * n.scaleX, s * n.scaleX, -s * n.scaleY, c * n.scaleY, n.x, n.y};
            f.local[i] = t.concatAfter(AffineTransform{1, 0, 0, 1, -n.anchorX, -n.anchorY});
            n.dirty = false;
        }
        const Mat4& parent = n.parent < 0 ? Mat4::IDENTITY : f.world[static_cast<size_t>(n.parent)];
        f.world[i] = parent * Mat4::fromAffine(f.local[i]);
    }
}

void BM_NodeFrame(benchmark::State& state) {
    World& w = world(static_cast<int>(state.range(0)));
    using C = std::chrono::steady_clock;
    C::duration tap{}, advance{}, visit{};
    for (auto _ : state) {
        const auto t0 = C::now();
        TouchInput::began(1, kMiss);
        TouchInput::ended(1, kMiss);
        const auto t1 = C::now();
        Director::getInstance()->advance(kDt);
        const auto t2 = C::now();
        w.scene->visit(nullptr, Mat4::IDENTITY, 0);
        const auto t3 = C::now();
        tap += t1 - t0;
        advance += t2 - t1;
        visit += t3 - t2;
        benchmark::ClobberMemory();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["tap_us"] = std::chrono::duration<double, std::micro>(tap).count() / frames;
    state.counters["adv_us"] = std::chrono::duration<double, std::micro>(advance).count() / frames;
    state.counters["visit_us"] = std::chrono::duration<double, std::micro>(visit).count() / frames;
    state.counters["nodes"] = static_cast<double>(w.nodes.size());
    state.counters["touchable"] = static_cast<double>(w.touchable.size());
    state.counters["clicks"] = w.clicks;
}

void BM_FlatFrame(benchmark::State& state) {
    FlatWorld f = flatCopy(world(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        flatFrame(f);
        benchmark::DoNotOptimize(f.world.data());
        benchmark::ClobberMemory();
    }
    state.counters["nodes"] = static_cast<double>(f.nodes.size());
    state.counters["hits"] = f.hits;
}

} // namespace

int main(int argc, char** argv) {
    // Size by size, so that each scene is built once for both.
    for (int size : {500, 2000, 8000, 32000}) {
        benchmark::RegisterBenchmark("BM_NodeFrame", BM_NodeFrame)->Arg(size)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_FlatFrame", BM_FlatFrame)->Arg(size)->Unit(benchmark::kMicrosecond);
    }
    return bench::runBenchmarks(argc, argv, {{"BM_NodeFrame", "BM_FlatFrame", "node", true}});
}
