/*
 * Gives each node test a scene to build in, touches fed straight into TouchInput, and two
 * recorders that turn callbacks into strings. A test adds a layer or a RecordingNode to the scene,
 * attaches a CallLog before the first touch, drives it with the touch and frame helpers, and then
 * compares the logged strings in order. CallLog holds touch callbacks and RecordingNode holds
 * picture requests, in separate lists, so the order between the two kinds is not recorded.
 */
#pragma once
// A running scene on the virtual clock for the node-library tests, with touch
// injection helpers and a few node kinds that record what the library asks of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "nodes/YKBase.h"
#include "nodes/YKLayer.h"
#include "support/EngineFixture.h"

namespace nodestest {

using eng::Color3B;
using eng::Rect;
using eng::Size;
using eng::Vec2;
using Calls = std::vector<std::string>;

class NodesFixture : public eng::EngineTest {
protected:
    // The base set-up comes first, so that the director is fetched and the scene started on the
    // state it leaves.
    void SetUp() override {
        eng::EngineTest::SetUp();
        director = eng::Director::getInstance();
        scene = runScene();
    }

    // One frame of dt seconds: scheduler, actions, autorelease drain.
    void frame(float dt = kFrame) { advance(dt); }
    // Moves the clock without running a frame (exact milliseconds).
    static void advanceMs(int ms) { eng::Clock::advance(ms / 1000.0); }

    // A touchable layer of the given size, lower left corner at `pos`, in the scene.
    YKLayer* addLayer(const eng::Vec2& pos, const eng::Size& size, eng::Node* parent = nullptr, int z = 0) {
        YKLayer* layer = YKLayer::create();
        layer->setContentSize(size);
        // Taken in the coordinates of the node the layer is added to, so under a moved parent this
        // is not a world position.
        layer->setPosition(pos);
        (parent ? parent : scene)->addChild(layer, z);
        return layer;
    }

    static void down(int id, const eng::Vec2& p) { eng::TouchInput::began(id, p); }
    static void move(int id, const eng::Vec2& p) { eng::TouchInput::moved(id, p); }
    static void up(int id, const eng::Vec2& p) { eng::TouchInput::ended(id, p); }
    // Presses and releases at one point without running a frame or advancing the clock in between.
    // A test that needs time between two taps must call advanceMs or frame itself.
    static void tap(int id, const eng::Vec2& p) {
        down(id, p);
        up(id, p);
    }

    eng::Director* director = nullptr;
    eng::Scene* scene = nullptr;
};

// Records the calls of each touch step, in order.
struct CallLog {
    std::vector<std::string> calls;
    // The callbacks capture the address of this log, so it must outlive their use by the node and
    // must not be moved to another place after attaching.
    void attach(YKBase* yk, bool click = true, bool move = false) {
        yk->setOnTouchAble([this](eng::Node*, YKTouchEvent*) {
            calls.push_back("touchable");
            return true;
        });
        if (click) {
            yk->setOnClick([this](eng::Node*, YKTouchEvent*) { calls.push_back("click"); });
            yk->setOnDoubleClick([this](eng::Node*, YKTouchEvent*) { calls.push_back("dblclick"); });
        }
        // Off by default, so a plain click test runs without move callbacks from this log and sees
        // no willmove, moving or moveended entries.
        if (move) {
            yk->setOnWillMoveTo([this](eng::Node*, YKTouchEvent*) {
                calls.push_back("willmove");
                return true;
            });
            yk->setOnMoving([this](eng::Node*, YKTouchEvent*) { calls.push_back("moving"); });
            yk->setOnMoveEnded([this](eng::Node*, YKTouchEvent*) { calls.push_back("moveended"); });
        }
        yk->setOnTouchEnded([this](eng::Node*, YKTouchEvent*) { calls.push_back("ended"); });
        yk->setOnTouchCancelled([this](eng::Node*, YKTouchEvent*) { calls.push_back("cancelled"); });
    }
    size_t count(const std::string& what) const {
        size_t n = 0;
        // Adds 1 for an exact match and 0 otherwise: after click, dblclick, click the count of
        // "click" is 2.
        for (auto& c : calls) n += c == what;
        return n;
    }
    // Empties the list but leaves the callbacks attached, so one log can check several gestures in
    // turn.
    void clear() { calls.clear(); }
};

// A picture-less YKBase node kind that records the picture calls it receives.
class RecordingNode : public eng::Node, public YKBase {
public:
    static RecordingNode* create(const eng::Size& size) {
        auto* n = new RecordingNode();
        n->setContentSize(size);
        // The pool holds the first reference, so a node needed after the next drain must be added
        // to a parent or retained before it.
        n->autorelease();
        return n;
    }
    // YKBase is told by hand, before eng::Node does its own entering; onExit keeps the same order.
    void onEnter() override {
        doOnEnter();
        eng::Node::onEnter();
    }
    void onExit() override {
        doOnExit();
        eng::Node::onExit();
    }
    void loadSpriteTexture(bool async) override { calls.push_back(async ? "load-async" : "load"); }
    void unloadSpriteTexture() override { calls.push_back("unload"); }
    eng::Size getContentScaleSize() override { return getContentRectInWorld().size; }
    // Maps the content box through the node's and its parents' transforms: an unscaled 10 by 20
    // node under a parent scaled by 2 gives 20 by 40, which is also what getContentScaleSize
    // returns.
    eng::Rect getContentRectInWorld() override {
        const eng::Size& s = getContentSize();
        return getNodeToWorldAffineTransform().applyRect(eng::Rect(0, 0, s.width, s.height));
    }
    eng::Rect getContentRectInNode() override {
        const eng::Size& s = getContentSize();
        return eng::Rect(0, 0, s.width, s.height);
    }
    // Properties are copied before the sub nodes are cloned. withPlainNodes matters only to the
    // second step, and the calls recorded so far are not handed to the copy here.
    YKBase* clone(bool withTouch, bool withPlainNodes) override {
        RecordingNode* copy = create(getContentSize());
        copyProperties(this, copy, withTouch);
        cloneSubNodes(this, copy, withTouch, withPlainNodes);
        return copy;
    }
    void loadSpriteTextureAddSuffix(const char* separator, const char* suffix, bool async) override {
        // Separator "_" and suffix "hd" with async set are logged as "add:_:hd:async". Both
        // pointers must be non-null, because they are appended to a std::string.
        calls.push_back(std::string("add:") + separator + ":" + suffix + (async ? ":async" : ""));
    }
    void loadSpriteTextureRemoveSuffix(const char* separator, bool async) override {
        calls.push_back(std::string("remove:") + separator + (async ? ":async" : ""));
    }
    std::vector<std::string> calls;
};

} // namespace nodestest
