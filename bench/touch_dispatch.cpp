// A tap on a scene of n touchable library nodes (the benchmark's argument):
// groups of 50 clickable and draggable nodes under plain group nodes, each
// with its scene-graph touch listener. The tap misses every node, so every
// listener is offered it and hit-tests it.
//
//   BM_Tap/n             the tap on an unchanged scene (the common case)
//   BM_TapEngineListeners/n  the same tree of plain engine nodes whose
//                        listeners hit-test as the peer does: the dispatcher's
//                        own cost, without the library's hit test
//   BM_TapAfterChange/n  a node moved in the draw order before each tap, so
//                        the dispatcher orders its listeners anew
//   BM_HandHitTest/n     the peer: a plain loop taking the point into each
//                        node's space front to back and testing its rectangle
//
// After the table the ratio of each size to the peer is printed (from the
// median rows under --benchmark_repetitions), with the time per listener.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/base/Clock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "nodes/YKLayer.h"

using namespace eng;

namespace {

constexpr int kPerGroup = 50;
const Vec2 kMiss(-400, -400);  // outside every node

struct World {
    int size = 0;
    bool plain = false;  // engine nodes and listeners instead of library nodes
    Scene* scene = nullptr;
    std::vector<Node*> touchable;  // in the order they were added
    int clicks = 0;
};

// A plain node with a listener that claims touches inside its rectangle.
Node* plainTouchable(World& w) {
    Node* n = Node::create();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [n, &w](Touch* t, Event*) {
        const Size& s = n->getContentSize();
        const bool hit = Rect(0, 0, s.width, s.height).containsPoint(n->convertTouchToNodeSpace(t));
        if (hit) ++w.clicks;
        return hit;
    };
    n->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    return n;
}

std::unique_ptr<World> build(int size, bool plain) {
    auto w = std::make_unique<World>();
    w->size = size;
    w->plain = plain;
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    scene->retain();
    d->replaceScene(scene);
    d->advance(0);
    for (int g = 0; g * kPerGroup < size; ++g) {
        Node* group = Node::create();
        group->setPosition(25.0f * static_cast<float>(g % 40), 15.0f * static_cast<float>(g % 9));
        group->setRotation(2.0f * static_cast<float>(g % 40));
        scene->addChild(group);
        for (int i = 0; i < kPerGroup && g * kPerGroup + i < size; ++i) {
            Node* n = nullptr;
            if (plain) {
                n = plainTouchable(*w);
            } else {
                YKLayer* yk = YKLayer::create();
                yk->setIgnoreAnchorPointForPosition(false);
                yk->setOnClick([raw = w.get()](Node*, YKTouchEvent*) { ++raw->clicks; });
                yk->setOnMoving([](Node*, YKTouchEvent*) {});
                n = yk;
            }
            n->setContentSize(Size(40, 30));
            n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            n->setPosition(7.0f * static_cast<float>(i), 5.0f * static_cast<float>(i % 9));
            n->setRotation(3.0f * static_cast<float>(i));
            group->addChild(n, i % 3);
            w->touchable.push_back(n);
        }
    }
    d->advance(0);  // drain the pool; the tree holds every node
    scene->visit(nullptr, Mat4::IDENTITY, 0);
    w->scene = scene;
    return w;
}

World& world(int size, bool plain = false) {
    static std::unique_ptr<World> current;
    if (!current || current->size != size || current->plain != plain) {
        if (current) current->scene->release();
        current.reset();
        Clock::setVirtual(true);
        Director::getInstance()->setDesignResolutionSize(1363, 768, ResolutionPolicy::NO_BORDER);
        current = build(size, plain);
    }
    return *current;
}

void tap() {
    TouchInput::began(1, kMiss);
    TouchInput::ended(1, kMiss);
}

void taps(benchmark::State& state, bool plain) {
    World& w = world(static_cast<int>(state.range(0)), plain);
    for (auto _ : state) {
        tap();
        benchmark::ClobberMemory();
    }
    state.counters["listeners"] = static_cast<double>(w.touchable.size());
    state.counters["clicks"] = w.clicks;
}

void BM_Tap(benchmark::State& state) { taps(state, false); }
void BM_TapEngineListeners(benchmark::State& state) { taps(state, true); }

void BM_TapAfterChange(benchmark::State& state) {
    World& w = world(static_cast<int>(state.range(0)));
    Node* moved = w.touchable[w.touchable.size() / 2];
    int z = 0;
    for (auto _ : state) {
        moved->setLocalZOrder(z++ % 3);
        tap();
        benchmark::ClobberMemory();
    }
    state.counters["listeners"] = static_cast<double>(w.touchable.size());
}

// The peer: the nodes' world transforms flat, front to back.
struct HandHitTest {
    struct Target {
        AffineTransform world;
        float width, height;
    };
    std::vector<Target> frontToBack;
    int hits = 0;

    explicit HandHitTest(const World& w) {
        for (auto it = w.touchable.rbegin(); it != w.touchable.rend(); ++it)
            frontToBack.push_back({(*it)->getNodeToWorldAffineTransform(), (*it)->getContentSize().width,
                                   (*it)->getContentSize().height});
    }
    void run() {
        for (const Target& t : frontToBack) {
            const Vec2 p = t.world.inverse().apply(kMiss);
            if (p.x >= 0 && p.y >= 0 && p.x <= t.width && p.y <= t.height) ++hits;
        }
    }
};

void BM_HandHitTest(benchmark::State& state) {
    HandHitTest hand(world(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        hand.run();
        benchmark::ClobberMemory();
    }
    state.counters["listeners"] = static_cast<double>(hand.frontToBack.size());
    state.counters["hits"] = hand.hits;
}

} // namespace

int main(int argc, char** argv) {
    // Size by size, so that each scene is built once.
    for (int size : {500, 2000, 8000, 32000}) {
        benchmark::RegisterBenchmark("BM_Tap", BM_Tap)->Arg(size)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_TapAfterChange", BM_TapAfterChange)->Arg(size)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_HandHitTest", BM_HandHitTest)->Arg(size)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_TapEngineListeners", BM_TapEngineListeners)
            ->Arg(size)
            ->Unit(benchmark::kMicrosecond);
    }
    return bench::runBenchmarks(argc, argv,
                                {{"BM_Tap", "BM_HandHitTest", "listener", true},
                                 {"BM_TapAfterChange", "BM_HandHitTest", "listener", true},
                                 {"BM_TapEngineListeners", "BM_HandHitTest", "listener", true}});
}
