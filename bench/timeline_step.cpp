// A 120-frame timeline driving 200 nodes with every frame kind (position,
// scale, rotation skew, anchor, colour, alpha with tweens of several types;
// visibility, z-order, texture, event and inner action), looping: the
// microseconds of one step of the action manager, beside a hand-written loop
// that sets the same in-between values on the same nodes in the same run.
// Counters: timeline_us and hand_us per step, and their ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "BenchSupport.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/timeline/ActionTimeline.h"

using namespace eng;

namespace {

constexpr int kNodes = 200;
constexpr int kDuration = 120;
constexpr int kTweenStep = 10;     // a key frame every 10 frames for the tweened kinds
constexpr int kDiscreteStep = 30;  // and every 30 for the others
constexpr float kDt = 1.0f / 60.0f;

template <typename F>
void keys(TimelineTrack* track, int step, F&& make) {
    // The range includes frame 120, so the last interval has a closing key. Each step passed in
    // (10, 20, 30, 60) divides 120, giving 13, 7, 5 and 3 keys; a step that doesn't would leave
    // the end without a key.
    for (int f = 0; f <= kDuration; f += step) {
        // Each lambda returns its own frame class, so the template takes any callable whose result
        // converts to Frame*.
        Frame* frame = make(f);
        frame->setFrameIndex(f);
        // The type follows the key's number, not its frame: at step 10, frame 60 gets type 6 and
        // frame 70 starts again at 0. HandLoop::run repeats this formula, so the two must change
        // together.
        frame->setTweenType((f / step) % 7);  // linear, sine, quad, ... in turn
        track->addFrame(frame);
    }
}

struct World {
    // Owned here because setCurrent is handed only the raw pointer; it has to stay alive as long
    // as drawing objects use it.
    std::unique_ptr<NullRenderBackend> backend = std::make_unique<NullRenderBackend>(64, 64);
    Scene* scene = nullptr;
    Node* root = nullptr;
    ActionTimeline* timeline = nullptr;
    std::vector<Sprite*> nodes;
    std::vector<Node*> inners;
    int events = 0;

    World() {
        setLogToStderr(false);
        RenderBackend::setCurrent(backend.get());
        // 1024 bytes, four for each pixel of a 16 by 16 picture, matching the size passed to
        // initWithRawData below.
        std::vector<unsigned char> px(16 * 16 * 4, 255);
        // Pictures as sprite frames, as a layout's texture frames name them.
        for (const char* key : {"bench/a.png", "bench/b.png"}) {
            Image img;
            if (!img.initWithRawData(px.data(), px.size(), 16, 16)) abort();
            Texture2D* t = TextureCache::getInstance()->addImage(&img, key);
            SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(t, Rect(0, 0, 16, 16)), key);
        }
        Director* d = Director::getInstance();
        scene = Scene::create();
        d->runWithScene(scene);
        root = Node::create();
        scene->addChild(root);
        timeline = ActionTimeline::create();
        timeline->setDuration(kDuration);
        for (int i = 0; i < kNodes; ++i) {
            Sprite* s = Sprite::create();
            // Tags run from 1 to 200 and are the only link between a node and its tracks: the
            // track lambda below gives its tracks the same i + 1.
            ActionTimeline::setNodeActionTag(s, i + 1);
            root->addChild(s);
            nodes.push_back(s);
            // The nested node: its own 30-frame timeline moving a child.
            Node* child = Node::create();
            ActionTimeline::setNodeActionTag(child, 1);
            s->addChild(child);
            inners.push_back(child);
            ActionTimeline* inner = ActionTimeline::create();
            inner->setDuration(30);
            inner->setTag(ActionTimeline::kInnerTimelineTag);
            TimelineTrack* it = TimelineTrack::create();
            it->setActionTag(1);
            // Keys at 0, 15 and 30 with x equal to the frame number, so the child moves one unit a
            // frame. HandLoop copies this as frame % 30.
            for (int f = 0; f <= 30; f += 15) {
                PositionFrame* p = PositionFrame::create();
                p->setFrameIndex(f);
                p->setPosition(Vec2(float(f), 0));
                it->addFrame(p);
            }
            inner->addTrack(it);
            s->runAction(inner);

            // The track joins the timeline before keys() fills it. It is called eleven times per
            // node, which makes 2200 tracks for 200 nodes.
            auto track = [&] {
                TimelineTrack* t = TimelineTrack::create();
                t->setActionTag(i + 1);
                timeline->addTrack(t);
                return t;
            };
            const float k = float(i);
            // The values of the six tweened kinds are linear in f, so the hand loop can
            // interpolate f once and apply the same formulas to the result.
            keys(track(), kTweenStep, [&](int f) { auto* p = PositionFrame::create(); p->setPosition(Vec2(k + f, k - f)); return p; });
            keys(track(), kTweenStep, [&](int f) { auto* p = ScaleFrame::create(); p->setScale(1 + f * 0.01f, 1 - f * 0.005f); return p; });
            keys(track(), kTweenStep, [&](int f) { auto* p = RotationSkewFrame::create(); p->setSkew(float(f), float(2 * f)); return p; });
            keys(track(), kTweenStep, [&](int f) { auto* p = AnchorPointFrame::create(); p->setAnchorPoint(Vec2(f / 120.0f, 0.5f)); return p; });
            // At the last key, f = 120, this gives (240, 100, 135), and the alpha below reaches
            // exactly 255. A longer kDuration would wrap these bytes.
            keys(track(), kTweenStep, [&](int f) { auto* p = ColorFrame::create(); p->setColor(Color3B(uint8_t(f * 2), 100, uint8_t(255 - f))); return p; });
            keys(track(), kTweenStep, [&](int f) { auto* p = AlphaFrame::create(); p->setAlpha(uint8_t(135 + f)); return p; });
            // Shown at 0, 60 and 120, hidden at 30 and 90; the texture track switches on the same
            // frames.
            keys(track(), kDiscreteStep, [&](int f) { auto* p = VisibleFrame::create(); p->setVisible(f % 60 == 0); return p; });
            keys(track(), kDiscreteStep, [&](int f) { auto* p = ZOrderFrame::create(); p->setZOrder(f / 30); return p; });
            keys(track(), kDiscreteStep, [&](int f) { auto* p = TextureFrame::create(); p->setTextureName(f % 60 ? "bench/a.png" : "bench/b.png"); return p; });
            keys(track(), 20, [&](int) { auto* p = EventFrame::create(); p->setEvent("tick"); return p; });
            keys(track(), 60, [&](int) {
                auto* p = InnerActionFrame::create();
                p->setInnerActionType(InnerActionFrame::LoopAction);
                p->setEnterWithName(true);
                p->setAnimationName(InnerActionFrame::kAllFrames);
                return p;
            });
        }
        timeline->setFrameEventCallFunc([this](Frame*) { ++events; });
        root->runAction(timeline);
        timeline->gotoFrameAndPlay(0, true);
        d->advance(0);
        // The vectors hold plain pointers, so the nodes live only as long as the tree under this
        // scene does.
        scene->retain();
    }
};

World& world() {
    // Built on first use, inside the benchmark, and then shared: the timeline and the hand loop
    // write to the same nodes.
    static World w;
    return w;
}

// The same in-between values set by hand: for each node, the key frames
// around the current frame, their eased progress and the values.
struct HandLoop {
    int frame = 0;
    void run() {
        World& w = world();
        // Advances one frame per call and wraps from 119 to 0, so k0 + kTweenStep never passes
        // 120, the last key.
        frame = (frame + 1) % kDuration;
        const int k0 = frame / kTweenStep * kTweenStep;
        const int type = (k0 / kTweenStep) % 7;
        // The easing belongs to the key that starts the interval. At frame 37, k0 is 30, the type
        // is 3 and the raw progress 0.7. All tweened tracks share their key frames, so one eased
        // value serves every node and property.
        const float p = tweenfunc::tweenTo(float(frame - k0) / kTweenStep, type);
        const auto lerp = [p](float a, float b) { return a + (b - a) * p; };
        const float f0 = float(k0), f1 = float(k0 + kTweenStep);
        for (int i = 0; i < kNodes; ++i) {
            Sprite* s = w.nodes[size_t(i)];
            const float k = float(i);
            // At frame 5 the type is 0, linear, so the interpolated f is 5: node k goes to (k + 5,
            // k - 5) with scale 1.05 by 0.975, and further down its colour is (10, 100, 250) and
            // its opacity 140.
            s->setPosition(Vec2(k + lerp(f0, f1), k - lerp(f0, f1)));
            s->setScaleX(1 + lerp(f0, f1) * 0.01f);
            s->setScaleY(1 - lerp(f0, f1) * 0.005f);
            s->setRotationSkewX(lerp(f0, f1));
            s->setRotationSkewY(2 * lerp(f0, f1));
            s->setAnchorPoint(Vec2(lerp(f0, f1) / 120.0f, 0.5f));
            s->setColor(Color3B(uint8_t(lerp(f0, f1) * 2), 100, uint8_t(255 - lerp(f0, f1))));
            s->setOpacity(uint8_t(135 + lerp(f0, f1)));
            // These kinds hold their value between keys, so they are set only on frames 0, 30, 60
            // and 90. This works because frame moves by exactly one and can't jump over a key.
            if (frame % kDiscreteStep == 0) {
                s->setVisible(frame % 60 == 0);
                s->setLocalZOrder(frame / 30);
                s->setSpriteFrame(frame % 60 ? "bench/a.png" : "bench/b.png");
            }
            w.inners[size_t(i)]->setPosition(Vec2(float(frame % 30), 0));
        }
    }
};

void BM_TimelineStep(benchmark::State& state) {
    World& w = world();
    ActionManager* actions = Director::getInstance()->getActionManager();
    // A fresh HandLoop starts at frame 0 on every call, while the timeline in the shared world
    // carries on from where it was.
    HandLoop hand;
    bench::timeSideBySide(
        state, [&] { actions->update(kDt); }, [&] { hand.run(); }, "timeline", "hand", bench::TimeUnit::Microseconds);
    const double n = double(state.iterations());
    state.counters["tracks"] = double(w.timeline->getTracks().size());
    state.counters["events_per_step"] = double(w.events) / n;
    // The library may call this function several times with growing iteration counts. Without the
    // reset, events of an earlier call would be divided by the iterations of a later one.
    w.events = 0;
}
BENCHMARK(BM_TimelineStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }
