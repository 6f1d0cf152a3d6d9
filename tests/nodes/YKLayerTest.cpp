// YKLayer: content rectangles, clipping with the scissor test (also during a
// screen capture), the protected background node, picture calls passed on to
// the children, and cloning.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/NodesFixture.h"
#include "engine/render/LayerColor.h"
#include "nodes/YKSprite.h"
#include "nodes/YKUtils.h"

namespace nodestest {
namespace {

// Records its name into a shared list when drawn.
class DrawProbe : public eng::Node {
public:
    // The list is borrowed and must outlive the node's last draw. The node is autoreleased, so it
    // lives on only if a parent takes it before the pool is drained.
    static DrawProbe* create(std::vector<std::string>* order, const std::string& name) {
        auto* p = new DrawProbe();
        p->_order = order;
        p->setName(name);
        p->autorelease();
        return p;
    }
    // The renderer argument is ignored, which is why a visit with a null renderer is enough to
    // record the order.
    void draw(eng::Renderer*, const eng::Mat4&, uint32_t) override { _order->push_back(getName()); }

private:
    std::vector<std::string>* _order = nullptr;
};

// A layer that draws itself into the probe list too.
class ProbeLayer : public YKLayer {
public:
    // The steps of a node factory are repeated by hand, init() included, because YKLayer::create()
    // would make a plain YKLayer without this draw override.
    static ProbeLayer* create(std::vector<std::string>* order) {
        auto* l = new ProbeLayer();
        l->init();
        l->_order = order;
        l->autorelease();
        return l;
    }
    // It pushes a fixed word, not the node's name, and does not call the base draw. The entry
    // marks the moment at which the layer itself is drawn among its children.
    void draw(eng::Renderer*, const eng::Mat4&, uint32_t) override { _order->push_back("layer"); }

private:
    std::vector<std::string>* _order = nullptr;
};

// A layer whose content rectangle is seeded with a fixed point.
class SeededLayer : public YKLayer {
public:
    static SeededLayer* create() {
        auto* l = new SeededLayer();
        l->init();
        l->autorelease();
        return l;
    }
    // Minimum and maximum are the same point, so the seed is a rectangle of no size at (-10, -20).
    // Children can then only widen it, and the corner at (-10, -20) stays covered even when they
    // lie far away.
    void initContentRectInWorldEdge(float* minX, float* minY, float* maxX, float* maxY) override {
        *minX = -10;
        *minY = -20;
        *maxX = -10;
        *maxY = -20;
    }
};

// The fixture puts a recorder in place of the scissor calls, so clipping can be checked by
// comparing lists of boxes and switches, with no graphics context.
class YKLayerTest : public NodesFixture {
protected:
    void SetUp() override {
        NodesFixture::SetUp();
        // Record the scissor calls of clipped draws.
        auto state = std::make_shared<Gl>();
        // The lambdas below capture the shared pointer by value, so the record stays alive for as
        // long as the backend holds them, even beyond the fixture object.
        gl = state;
        YKScissorBackend b;
        b.isEnabled = [state] { return state->enabled; };
        b.getBox = [state] { return state->box; };
        // The switch is stored as well as logged, because isEnabled has to answer with what was
        // last set. A nested clipped layer depends on that answer to know that an outer clip is
        // active.
        b.setEnabled = [state](bool on) {
            state->enabled = on;
            state->log.push_back(on ? "on" : "off");
        };
        // The integers become a float Rect so that tests can compare it directly. `box` is what
        // getBox returns next, while `boxes` keeps the history in call order.
        b.setBox = [state](int x, int y, int w, int h) {
            state->box = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                              static_cast<float>(h));
            state->boxes.push_back(state->box);
        };
        b.restoreViewport = [state] { state->log.push_back("viewport"); };
        YKScissorBackend::current() = b;
    }
    // Position is in the parent's space. The caller gets a borrowed pointer, so a test that takes
    // the layer out of its parent and goes on using it must retain it first.
    YKLayer* layerAt(const Vec2& pos, const Size& size, eng::Node* parent) {
        YKLayer* l = YKLayer::create();
        l->setContentSize(size);
        l->setPosition(pos);
        parent->addChild(l);
        return l;
    }
    // The null renderer and the identity transform make the given node the root of the visit. Only
    // draw order and recorded scissor calls can be checked this way, not pixels.
    void draw(eng::Node* n) { n->visit(nullptr, eng::Mat4::IDENTITY, 0); }

    // `log` holds the on/off switches and viewport restores in order, but not the boxes. A test on
    // how these mix with setBox would need an entry for it as well.
    struct Gl {
        bool enabled = false;
        Rect box;
        std::vector<Rect> boxes;
        std::vector<std::string> log;
    };
    std::shared_ptr<Gl> gl;
};

// --- content rectangles -------------------------------------------------------------------

TEST_F(YKLayerTest, ContentRectangleIsTheUnionOfYKBaseChildrenOnly) {
    YKLayer* layer = layerAt(Vec2(100, 100), Size(300, 200), scene);
    // With the anchor in the corner that corner stays at (100, 100), and the size doubles from 300
    // x 200 to 600 x 400.
    layer->setAnchorPoint(Vec2(0, 0));  // scale about the corner
    layer->setScale(2);
    layer->addChild(eng::Node::create());        // a label, say
    layer->addChild(eng::LayerColor::create());  // a plain coloured rectangle
    // Only plain children: the layer's own transformed box.
    EXPECT_EQ(layer->getContentRectInWorld(), layer->getSelfRectInWorld());
    EXPECT_EQ(layer->getSelfRectInWorld(), Rect(100, 100, 600, 400));

    RecordingNode* sprite = RecordingNode::create(Size(10, 20));
    sprite->setPosition(Vec2(5, 5));
    layer->addChild(sprite);
    // The sprite's corner is at 100 + 2 * 5 = 110 on both axes and its size doubles from 10 x 20
    // to 20 x 40. The layer's own 600 x 400 box no longer counts once there is a YKBase child.
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(110, 110, 20, 40));
    EXPECT_EQ(layer->getContentRectInWorld(), sprite->getContentRectInWorld());
    EXPECT_EQ(layer->getContentScaleSize(), Size(20, 40));
    // Node space undoes the layer's scale and position: (110 - 100) / 2 = 5, and 20 x 40 becomes
    // 10 x 20 again.
    EXPECT_EQ(layer->getContentRectInNode(), Rect(5, 5, 10, 20));
    EXPECT_EQ(layer->getSelfRectInNode(), Rect(0, 0, 300, 200));
}

TEST_F(YKLayerTest, ChildLayersCountByTheirOwnContentAndEmptyLayersByTheirBox) {
    YKLayer* outer = layerAt(Vec2(0, 0), Size(50, 50), scene);
    // Asked before any child is added, so the layer has nothing but its own box to answer with.
    EXPECT_EQ(outer->getContentRectInWorld(), Rect(0, 0, 50, 50));
    YKLayer* inner = layerAt(Vec2(100, 0), Size(10, 10), outer);
    RecordingNode* far = RecordingNode::create(Size(5, 5));
    far->setPosition(Vec2(0, 200));
    inner->addChild(far);
    RecordingNode* near = RecordingNode::create(Size(5, 5));
    near->setPosition(Vec2(-40, -10));
    outer->addChild(near);
    // `far` covers (100, 200) to (105, 205) in the world and `near` covers (-40, -10) to (-35,
    // -5). The union is 105 + 40 = 145 wide and 205 + 10 = 215 high. The inner layer's own box
    // would have reached x = 110 and made it 150 wide, so this also shows that the box is left
    // out.
    EXPECT_EQ(outer->getContentRectInWorld(), Rect(-40, -10, 145, 215));
}

TEST_F(YKLayerTest, TheEdgeHookSeedsTheExtremes) {
    SeededLayer* layer = SeededLayer::create();
    scene->addChild(layer);
    layer->addChild(eng::Node::create());
    // The seed alone: a plain child does not count, the seed does.
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(-10, -20, 0, 0));
    RecordingNode* sprite = RecordingNode::create(Size(10, 10));
    sprite->setPosition(Vec2(30, 40));
    layer->addChild(sprite);
    // The sprite ends at (40, 50), and the seed holds the other corner at (-10, -20): 40 + 10 = 50
    // wide, 50 + 20 = 70 high. Without the seed it would be the sprite's 10 x 10.
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(-10, -20, 50, 70));
}

TEST_F(YKLayerTest, ALayerIsTouchedThroughItsChildrenContent) {
    YKLayer* layer = layerAt(Vec2(0, 0), Size(1000, 700), scene);
    RecordingNode* sprite = RecordingNode::create(Size(20, 20));
    sprite->setPosition(Vec2(300, 300));
    layer->addChild(sprite);
    int clicks = 0;
    layer->setOnClick([&](eng::Node*, YKTouchEvent*) { ++clicks; });
    // The point is well inside the layer's 1000 x 700 box but outside the sprite's square from 300
    // to 320, and only the latter takes touches.
    tap(1, Vec2(100, 100));
    EXPECT_EQ(clicks, 0);
    tap(2, Vec2(310, 310));
    EXPECT_EQ(clicks, 1);
}

// --- the kept content rectangle -------------------------------------------------------------

// What a layer's rectangle in node space is when computed afresh.
Rect freshContentRectInNode(YKLayer* layer) {
    // Both steps produce upright boxes. For a turned layer the result is therefore the box of a
    // box, larger than a tight one around the children, and getContentRectInNode has to give
    // exactly this rectangle.
    return layer->getWorldToNodeAffineTransform().applyRect(layer->getContentRectInWorld());
}

// A YKBase child that measures what it shows (as a skeleton measures its pose),
// not its transform: a layer cannot keep a rectangle that includes it.
class MeasuredNode : public RecordingNode {
public:
    static MeasuredNode* create() {
        auto* n = new MeasuredNode();
        n->autorelease();
        return n;
    }
    // Writing `shown` changes no transform and no child list, so nothing signals to a layer above
    // that the answer is now different. The layer has to ask again each time.
    eng::Rect getContentRectInWorld() override { return shown; }
    Rect shown{10, 10, 20, 20};
};

// A turned and skewed layer under a turned parent, with a sprite child and a
// child layer holding a sprite of its own.
struct KeptRectTree {
    // None of these pointers holds a reference. The nodes live through the tree under `parent`, so
    // one that is taken out needs a retain if it is to be used again.
    eng::Node* parent;
    YKLayer* layer;
    YKSprite* child;
    YKLayer* inner;
    YKSprite* grandchild;
};

// The angles are not multiples of 90 degrees on purpose of the check: only then does the box in
// world space, mapped back, differ from the tight box, so a shortcut that skips world space would
// be noticed.
KeptRectTree keptRectTree(eng::Node* scene) {
    KeptRectTree t{};
    t.parent = eng::Node::create();
    t.parent->setPosition(Vec2(200, 100));
    t.parent->setRotation(20);
    scene->addChild(t.parent);
    t.layer = YKLayer::create();
    // This size plays no part while the layer has YKBase children. It becomes the content
    // rectangle in the case where only plain children are left.
    t.layer->setContentSize(Size(120, 80));
    t.layer->setPosition(Vec2(40, 30));
    t.layer->setRotation(30);
    t.layer->setSkewX(10);
    t.parent->addChild(t.layer);
    t.child = YKSprite::create();
    t.child->setTextureRect(Rect(0, 0, 30, 20));
    t.child->setPosition(Vec2(10, 15));
    t.layer->addChild(t.child);
    t.inner = YKLayer::create();
    t.inner->setContentSize(Size(10, 10));
    t.inner->setPosition(Vec2(60, 5));
    t.inner->setRotation(-45);
    t.layer->addChild(t.inner);
    t.grandchild = YKSprite::create();
    t.grandchild->setTextureRect(Rect(0, 0, 16, 12));
    t.grandchild->setPosition(Vec2(5, 40));
    t.inner->addChild(t.grandchild);
    return t;
}

TEST_F(YKLayerTest, TheKeptContentRectangleFollowsEveryChangeItDependsOn) {
    struct Case {
        const char* what;
        std::function<void(KeptRectTree&)> change;
    };
    // The changes cover what the rectangle is made from: the transforms of the layer, its parent
    // and its descendants, the size of a child, and the child lists at both levels. Turning the
    // layer or its parent matters even in the layer's own space, because the upright box in world
    // space depends on the angle and is then mapped back.
    const Case cases[] = {
        {"layer moved", [](KeptRectTree& t) { t.layer->setPosition(Vec2(-5, 7)); }},
        {"layer turned", [](KeptRectTree& t) { t.layer->setRotation(75); }},
        {"layer skewed", [](KeptRectTree& t) { t.layer->setSkewY(-25); }},
        {"layer scaled", [](KeptRectTree& t) { t.layer->setScaleX(0.5f); }},
        {"layer's anchor moved", [](KeptRectTree& t) { t.layer->setAnchorPoint(Vec2(1, 1)); }},
        {"parent turned", [](KeptRectTree& t) { t.parent->setRotation(-60); }},
        {"child moved", [](KeptRectTree& t) { t.child->setPosition(Vec2(-50, 90)); }},
        {"child resized", [](KeptRectTree& t) { t.child->setTextureRect(Rect(0, 0, 90, 5)); }},
        {"child flipped in scale", [](KeptRectTree& t) { t.child->setScaleY(-3); }},
        {"grandchild moved", [](KeptRectTree& t) { t.grandchild->setPosition(Vec2(80, -60)); }},
        {"inner layer turned", [](KeptRectTree& t) { t.inner->setRotation(135); }},
        {"child added",
         [](KeptRectTree& t) {
             YKSprite* far = YKSprite::create();
             far->setTextureRect(Rect(0, 0, 4, 4));
             far->setPosition(Vec2(300, -200));
             t.layer->addChild(far);
         }},
        {"child removed", [](KeptRectTree& t) { t.inner->removeFromParent(); }},
        {"grandchild removed", [](KeptRectTree& t) { t.grandchild->removeFromParent(); }},
        {"only plain children left",
         [](KeptRectTree& t) {
             // With both YKBase children gone the layer falls back to its own 120 x 80 box. The
             // plain node added last must not count as content.
             t.child->removeFromParent();
             t.inner->removeFromParent();
             t.layer->addChild(eng::Node::create());
         }},
        {"child moved to another parent",
         [](KeptRectTree& t) {
             // Removal drops the parent's reference, which may be the last one. The extra retain
             // carries the child over to its new parent, and the release gives it back once that
             // parent holds it.
             t.child->retain();
             t.child->removeFromParent();
             t.inner->addChild(t.child);
             t.child->release();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own tree, so changes do not add up and a failure points at one change
        // alone.
        KeptRectTree t = keptRectTree(scene);
        // This first call gives the layer the chance to keep its rectangle. Without it the call
        // after the change would be the first one, and a stale value could not show.
        const Rect before = t.layer->getContentRectInNode();
        EXPECT_EQ(before, freshContentRectInNode(t.layer));
        EXPECT_EQ(t.layer->getContentRectInNode(), before);  // asked again, unchanged
        c.change(t);
        const Rect after = t.layer->getContentRectInNode();
        EXPECT_EQ(after, freshContentRectInNode(t.layer));
        EXPECT_NE(after, before);  // the change does move the rectangle
        // Removing the parent takes the whole tree out of the scene. The pointers in `t` must not
        // be used after this.
        t.parent->removeFromParent();
    }
}

TEST_F(YKLayerTest, ALayerWithAChildThatMeasuresWhatItShowsKeepsNoRectangle) {
    KeptRectTree t = keptRectTree(scene);
    MeasuredNode* measured = MeasuredNode::create();
    t.inner->addChild(measured);  // below a child layer: the whole layer depends on it
    // Asking once before the pose changes is what makes the test meaningful: a layer that wrongly
    // kept its rectangle would return this value again below.
    const Rect before = t.layer->getContentRectInNode();
    EXPECT_EQ(before, freshContentRectInNode(t.layer));
    measured->shown = Rect(-400, -300, 10, 10);  // a new pose: no transform changed
    const Rect after = t.layer->getContentRectInNode();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, freshContentRectInNode(t.layer));
    // Without it the layer keeps its rectangle again, and the right one.
    measured->removeFromParent();
    EXPECT_EQ(t.layer->getContentRectInNode(), freshContentRectInNode(t.layer));
}

TEST_F(YKLayerTest, TouchesFollowMovesChildrenCustomRectanglesAndVisibility) {
    eng::Node* parent = eng::Node::create();
    scene->addChild(parent);
    YKLayer* layer = addLayer(Vec2(100, 100), Size(50, 50), parent);
    layer->setRotation(45);  // turned: the rectangle in node space is the box of the box
    int clicks = 0;
    layer->setOnClick([&](eng::Node*, YKTouchEvent*) { ++clicks; });
    int id = 1;
    // The lambda compares the count before and after its own tap, so earlier clicks do not matter.
    // The id goes up with each tap, so no two taps share a touch.
    auto clicked = [&](const Vec2& p) {
        const int was = clicks;
        tap(id++, p);
        return clicks > was;
    };
    // The points tested lie 10 above the layer's position, first (100, 100) and later (300, 300).
    // After the move the same two points must swap their results.
    EXPECT_TRUE(clicked(Vec2(100, 110)));
    EXPECT_FALSE(clicked(Vec2(300, 310)));
    layer->setPosition(Vec2(300, 300));
    EXPECT_TRUE(clicked(Vec2(300, 310)));
    EXPECT_FALSE(clicked(Vec2(100, 110)));
    // A child far away widens the rectangle to the children's content alone.
    YKSprite* child = YKSprite::create();
    child->setTextureRect(Rect(0, 0, 10, 10));
    child->setPosition(Vec2(400, 0));
    layer->addChild(child);
    EXPECT_FALSE(clicked(Vec2(300, 310)));
    // The point is given in the layer's space and converted, because the layer is turned by 45
    // degrees and adding the position alone would miss the child.
    EXPECT_TRUE(clicked(layer->convertToWorldSpace(Vec2(405, 5))));
    child->removeFromParent();
    EXPECT_TRUE(clicked(Vec2(300, 310)));
    // An invisible parent, then the layer itself, then both visible again.
    parent->setVisible(false);
    EXPECT_FALSE(clicked(Vec2(300, 310)));
    parent->setVisible(true);
    layer->setVisible(false);
    EXPECT_FALSE(clicked(Vec2(300, 310)));
    layer->setVisible(true);
    EXPECT_TRUE(clicked(Vec2(300, 310)));
    // A custom rectangle in world space takes over; cancelled, the content again.
    layer->setCustomizeTouchRect(Rect(0, 0, 20, 20), false);
    EXPECT_FALSE(clicked(Vec2(300, 310)));
    EXPECT_TRUE(clicked(Vec2(10, 10)));
    layer->cancelCustomizeTouchRect();
    EXPECT_TRUE(clicked(Vec2(300, 310)));
    EXPECT_FALSE(clicked(Vec2(10, 10)));
}

// --- drawing and the protected node ---------------------------------------------------------

TEST_F(YKLayerTest, ProtectedNodeDrawsAboveNegativeChildrenAndBelowTheRest) {
    std::vector<std::string> order;
    ProbeLayer* layer = ProbeLayer::create(&order);
    scene->addChild(layer);
    // The children are added in the reverse of their z-order, so the expected order can come only
    // from sorting and not from the order of insertion.
    layer->addChild(DrawProbe::create(&order, "front"), 1);
    layer->addChild(DrawProbe::create(&order, "zero"), 0);
    layer->addChild(DrawProbe::create(&order, "back"), -1);
    draw(layer);
    EXPECT_EQ(order, (std::vector<std::string>{"back", "layer", "zero", "front"}));

    // This has to be asked before getProtectedNode(), which creates the node on the first call and
    // returns the same one afterwards.
    EXPECT_FALSE(layer->hasProtectedNode());
    eng::Node* bg = layer->getProtectedNode();
    EXPECT_TRUE(layer->hasProtectedNode());
    EXPECT_EQ(layer->getProtectedNode(), bg);
    // The node is not a child of the layer and has no parent, so the layer itself must draw it and
    // pass on entering, leaving, opacity and colour.
    EXPECT_EQ(bg->getParent(), nullptr);
    // Inside the protected node the z-order counts only among its own children. The 0 here does
    // not compete with the layer's child "zero", which is still drawn later.
    bg->addChild(DrawProbe::create(&order, "background"), 0, YKLayer::BACKGROUND_TAG);
    order.clear();
    draw(layer);
    EXPECT_EQ(order, (std::vector<std::string>{"back", "layer", "background", "zero", "front"}));

    // Hiding the layer must also stop the protected node, which has no parent that could hide it.
    layer->setVisible(false);
    order.clear();
    draw(layer);
    EXPECT_TRUE(order.empty());
}

TEST_F(YKLayerTest, ProtectedNodeLivesWithTheLayer) {
    YKLayer* layer = layerAt(Vec2(0, 0), Size(10, 10), scene);
    eng::Node* bg = layer->getProtectedNode();
    EXPECT_TRUE(bg->isRunning());  // made while the layer runs: entered at once
    // The retain keeps the layer, and with it the protected node, alive while no parent holds it.
    // It is given back only after the scene has taken the layer again.
    layer->retain();
    layer->removeFromParent();
    EXPECT_FALSE(bg->isRunning());
    scene->addChild(layer);
    layer->release();
    EXPECT_TRUE(bg->isRunning());

    layer->setOpacity(100);
    EXPECT_EQ(bg->getDisplayedOpacity(), 100);
    layer->setColor(eng::Color3B(10, 20, 30));
    EXPECT_EQ(bg->getDisplayedColor(), eng::Color3B(10, 20, 30));
    // With the cascade off the node shows its own opacity again, 255 and not 100. The layer's
    // value is thus only passed on for display and does not overwrite the node's own.
    layer->setCascadeOpacityEnabled(false);
    EXPECT_EQ(bg->getDisplayedOpacity(), 255);
    layer->setCascadeColorEnabled(false);
    EXPECT_EQ(bg->getDisplayedColor(), eng::Color3B(255, 255, 255));
}

TEST_F(YKLayerTest, ProtectedNodeMadeLateTakesTheFadedLook) {
    YKLayer* layer = layerAt(Vec2(0, 0), Size(10, 10), scene);
    layer->setOpacity(60);
    layer->setColor(eng::Color3B(10, 20, 30));
    // Opacity and colour were set before the node existed, so no later change would bring them to
    // it. Creating it has to apply the layer's current values.
    eng::Node* bg = layer->getProtectedNode();
    EXPECT_EQ(bg->getDisplayedOpacity(), 60);
    EXPECT_EQ(bg->getDisplayedColor(), eng::Color3B(10, 20, 30));
}

TEST_F(YKLayerTest, ClippedDrawSetsTheBoxInPixelsAndRestoresTheState) {
    director->setFrameSize(2000, 1536);  // design 1363 x 768, no border: scale 2, viewport x -363
    director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
    // No border takes the larger of 2000 / 1363 = 1.47 and 1536 / 768 = 2, so the picture is 2726
    // pixels wide and sticks out (2726 - 2000) / 2 = 363 on each side.
    const Rect vp = director->getViewportRect();
    ASSERT_FLOAT_EQ(director->getScaleX(), 2);
    YKLayer* layer = layerAt(Vec2(100, 50), Size(400, 300), scene);
    layer->setClipArea(Rect(10, 20, 100, 80), false);
    EXPECT_TRUE(layer->isClipAreaEnabled());
    draw(layer);
    ASSERT_EQ(gl->boxes.size(), 1u);
    // The clip corner in design units is (100 + 10, 50 + 20) = (110, 70), which doubles to (220,
    // 140) and moves with the viewport to (-143, 140). The size 100 x 80 doubles to 200 x 160.
    const Rect expected(vp.origin.x + 2 * 110, vp.origin.y + 2 * 70, 200, 160);
    // The backend takes whole pixels, so the expected corner is cut to integers here, while
    // getScissorRect() is compared with the uncut values.
    EXPECT_EQ(gl->boxes[0], Rect(static_cast<int>(expected.origin.x), static_cast<int>(expected.origin.y), 200, 160));
    EXPECT_EQ(layer->getScissorRect(), expected);
    // Scissoring was off before the draw, so it has to be off after it.
    EXPECT_EQ(gl->log, (std::vector<std::string>{"on", "viewport", "off"}));

    // In the parent's space the layer's own position no longer moves the box.
    layer->setClipArea(Rect(10, 20, 100, 80), true);
    draw(layer);
    // The layer's (100, 50) drops out: the corner is twice (10, 20), counted from the viewport's
    // corner.
    EXPECT_EQ(layer->getScissorRect(), Rect(vp.origin.x + 20, vp.origin.y + 40, 200, 160));

    // Switching clipping off is enough to stop the scissor calls; the clip area set above does not
    // have to be cleared.
    layer->setClipEnabled(false);
    gl->boxes.clear();
    draw(layer);
    EXPECT_TRUE(gl->boxes.empty());
}

TEST_F(YKLayerTest, NestedClippedLayersClipToTheIntersection) {
    YKLayer* outer = layerAt(Vec2(0, 0), Size(500, 500), scene);
    outer->setClipArea(Rect(0, 0, 100, 100), false);
    YKLayer* inner = layerAt(Vec2(0, 0), Size(500, 500), outer);
    // This rectangle reaches to (150, 150), but the outer one ends at (100, 100), so what is left
    // is 50 x 50 starting at (50, 50).
    inner->setClipArea(Rect(50, 50, 100, 100), false);
    draw(outer);
    // One box for the outer layer, one for the inner layer, and one to put the outer box back, so
    // that whatever the outer layer draws after the inner one is still clipped to it.
    ASSERT_EQ(gl->boxes.size(), 3u);
    EXPECT_EQ(gl->boxes[0], Rect(0, 0, 100, 100));
    EXPECT_EQ(gl->boxes[1], Rect(50, 50, 50, 50));   // intersection
    EXPECT_EQ(gl->boxes[2], Rect(0, 0, 100, 100));   // the outer box back
    EXPECT_FALSE(gl->enabled);                       // off again after the outer layer

    // Rectangles that do not meet: the inner layer draws nothing.
    inner->setClipArea(Rect(200, 200, 50, 50), false);
    gl->boxes.clear();
    draw(outer);
    ASSERT_EQ(gl->boxes.size(), 3u);
    // The outer box ends at 100 and the inner one starts at 200. The result is set as a box of no
    // size; skipping the call would leave the outer box active and let the inner layer's content
    // show.
    EXPECT_EQ(gl->boxes[1], Rect(0, 0, 0, 0));
    EXPECT_EQ(inner->getScissorRect(), Rect(0, 0, 0, 0));
}

struct CaptureCase {
    const char* name;
    // True when the capture is made in device pixels. When false the kept box is divided by the
    // view scale to get back to design units.
    bool frameSize;
    // Added to the box's corner after any division, so it is in the same units as the captured
    // picture.
    Vec2 offset;
    Rect expected;
};

class CaptureClipTest : public YKLayerTest, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureClipTest, ACaptureReusesTheLastOnScreenBoxMovedByTheOffset) {
    director->setFrameSize(2726, 1536);  // scale 2, viewport at the origin
    director->setDesignResolutionSize(1363, 768, eng::ResolutionPolicy::NO_BORDER);
    YKLayer* layer = layerAt(Vec2(100, 50), Size(400, 300), scene);
    layer->setClipArea(Rect(0, 0, 100, 80), false);
    draw(layer);  // on screen: (200, 100, 200, 160) in pixels
    layer->setPosition(Vec2(900, 900));  // moved for the capture: not used while capturing
    // The flags are set only after the first draw. That draw has to run as a normal screen frame,
    // since it is the one that leaves the box the capture reuses.
    YKUtils::s_isCaptureScreen = true;
    YKUtils::s_isCaptureScreenFrameSize = GetParam().frameSize;
    YKUtils::s_isCaptureScreenOffset = GetParam().offset;
    gl->boxes.clear();
    draw(layer);
    ASSERT_EQ(gl->boxes.size(), 1u);
    EXPECT_EQ(gl->boxes[0], GetParam().expected);
    EXPECT_EQ(layer->getScissorRect(), Rect(200, 100, 200, 160));  // kept from the screen frame
}

// The kept box is (200, 100, 200, 160). In design units it is halved to (100, 50, 100, 80) and the
// offset (-50, -20) gives (50, 30). In device pixels the offset applies directly and gives (150,
// 80) with the size unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureClipTest,
    ::testing::Values(CaptureCase{"designUnits", false, Vec2(-50, -20), Rect(50, 30, 100, 80)},
                      CaptureCase{"devicePixels", true, Vec2(-50, -20), Rect(150, 80, 200, 160)},
                      CaptureCase{"noOffset", false, Vec2(0, 0), Rect(100, 50, 100, 80)}),
    [](const ::testing::TestParamInfo<CaptureCase>& p) { return std::string(p.param.name); });

TEST_F(YKLayerTest, QueuedScissorCommandsRunInTheRenderersPass) {
    std::vector<std::function<void()>> queued;
    std::vector<float> zs;
    // With this function set, the scissor calls arrive as functions to be run later instead of
    // being made during the visit.
    YKScissorBackend::current().queueCommand = [&](eng::Renderer*, float z, const std::function<void()>& fn) {
        zs.push_back(z);
        queued.push_back(fn);
    };
    YKLayer* layer = layerAt(Vec2(0, 0), Size(10, 10), scene);
    layer->setGlobalZOrder(3);
    layer->setClipArea(Rect(0, 0, 10, 10), false);
    draw(layer);
    EXPECT_TRUE(gl->boxes.empty());
    // One command switches the clip on ahead of the layer's content and the other restores the
    // state after it. Both carry the layer's global z of 3, so sorting by z does not pull them
    // apart from the layer.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(zs, (std::vector<float>{3, 3}));
    // The order matters: run the other way round, the commands would end with scissoring switched
    // on.
    for (auto& fn : queued) fn();
    // There is a single box because nothing was clipped before: the second command only has to
    // switch scissoring off, with no earlier box to put back.
    EXPECT_EQ(gl->boxes.size(), 1u);
    EXPECT_FALSE(gl->enabled);
}

// --- pictures and cloning ------------------------------------------------------------------------

TEST_F(YKLayerTest, UnloadHidesAndLoadShowsPassingTheCallToYKBaseChildren) {
    YKLayer* layer = layerAt(Vec2(0, 0), Size(10, 10), scene);
    RecordingNode* sprite = RecordingNode::create(Size(1, 1));
    layer->addChild(sprite);
    eng::Node* plain = eng::Node::create();
    layer->addChild(plain);
    // This node sits below a plain node and must receive nothing, which shows that the calls go to
    // direct YKBase children and are not carried through plain ones.
    RecordingNode* hidden = RecordingNode::create(Size(1, 1));
    plain->addChild(hidden);
    layer->unloadSpriteTexture();
    EXPECT_FALSE(layer->isVisible());
    layer->loadSpriteTexture(true);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(sprite->calls, (std::vector<std::string>{"unload", "load-async"}));
    EXPECT_TRUE(hidden->calls.empty());

    layer->loadSpriteTextureAddSuffix("_", "on", false);
    layer->loadSpriteTextureRemoveSuffix("_", true);
    // The recorded calls are now unload, load-async, add and remove, so the added suffix is at
    // index 2. The ending "async" appears only where the flag passed was true.
    EXPECT_EQ(sprite->calls.back(), "remove:_:async");
    EXPECT_EQ(sprite->calls[2], "add:_:on");
}

TEST_F(YKLayerTest, PressingALayerSwapsItsChildrensPressedPictures) {
    YKLayer* layer = layerAt(Vec2(0, 0), Size(10, 10), scene);
    // The sprite is larger than the 10 x 10 layer, and the tap at (20, 20) lands outside the
    // layer's box. It still counts, because touches go by the children's content.
    RecordingNode* sprite = RecordingNode::create(Size(50, 50));
    layer->addChild(sprite);
    layer->setOnClick([](eng::Node*, YKTouchEvent*) {});
    layer->setSelectedSpriteSuffix("_", "down", false);
    tap(1, Vec2(20, 20));
    // The press adds the suffix and the lift takes it off again, so one tap leaves exactly these
    // two calls and the normal picture.
    EXPECT_EQ(sprite->calls, (std::vector<std::string>{"add:_:down", "remove:_"}));
}

TEST_F(YKLayerTest, CloneCopiesSizeSettingsProtectedNodeAndChildren) {
    YKLayer* layer = layerAt(Vec2(30, 40), Size(120, 80), scene);
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setUserTag(4);
    layer->setOnClick([](eng::Node*, YKTouchEvent*) {});
    // The background hangs below the protected node and not in the child list, so a clone that
    // copied only children would lose it.
    layer->getProtectedNode()->addChild(eng::LayerColor::create(eng::Color4B(1, 2, 3, 4), 5, 6), 0,
                                        YKLayer::BACKGROUND_TAG);
    RecordingNode* child = RecordingNode::create(Size(1, 1));
    layer->addChild(child, 3, 77);
    eng::Node* plain = eng::Node::create();
    layer->addChild(plain);

    YKBase* copyBase = layer->clone(true, true);
    // clone() returns the YKBase side of the copy. The dynamic cast both reaches the layer and
    // checks that the copy is of the same kind.
    auto* copy = dynamic_cast<YKLayer*>(copyBase);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentSize(), Size(120, 80));
    EXPECT_FALSE(copy->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(copy->getPosition(), Vec2(30, 40));
    EXPECT_FLOAT_EQ(copy->getUserTag(), 4);
    EXPECT_TRUE(copy->isClickAble());
    ASSERT_TRUE(copy->hasProtectedNode());
    auto* bg = dynamic_cast<eng::LayerColor*>(copy->getProtectedNode()->getChildByTag(YKLayer::BACKGROUND_TAG));
    ASSERT_NE(bg, nullptr);
    // The four-part colour is split when the layer is made: 1, 2, 3 become the colour and the 4
    // becomes the opacity, so both have to be compared.
    EXPECT_EQ(bg->getColor(), eng::Color3B(1, 2, 3));
    EXPECT_EQ(bg->getOpacity(), 4);
    EXPECT_EQ(bg->getContentSize(), Size(5, 6));
    // The YKBase child is cloned with its z-order and tag; a plain node is no copyable kind.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildByTag(77)->getLocalZOrder(), 3);
    EXPECT_EQ(YKBase::nodeYKInstanceType(copy), 2);
}

TEST_F(YKLayerTest, GradientChildrenAreClonedWithTheirColours) {
    YKLayer* layer = layerAt(Vec2(0, 0), Size(10, 10), scene);
    // A gradient is an engine node and no YKBase, yet it is copied, unlike a plain node. Its two
    // ends carry their own alpha, 40 and 80, which come back as start and end opacity.
    auto* g = eng::LayerGradient::create(eng::Color4B(10, 20, 30, 40), eng::Color4B(50, 60, 70, 80), Vec2(1, 0));
    g->setContentSize(Size(7, 8));
    g->setPosition(Vec2(2, 3));
    layer->addChild(g, -2, 12);
    auto* copy = dynamic_cast<YKLayer*>(layer->clone(false, true));
    auto* cg = dynamic_cast<eng::LayerGradient*>(copy->getChildByTag(12));
    ASSERT_NE(cg, nullptr);
    EXPECT_EQ(cg->getStartColor(), eng::Color3B(10, 20, 30));
    EXPECT_EQ(cg->getEndColor(), eng::Color3B(50, 60, 70));
    EXPECT_EQ(cg->getStartOpacity(), 40);
    EXPECT_EQ(cg->getEndOpacity(), 80);
    EXPECT_EQ(cg->getVector(), Vec2(1, 0));
    EXPECT_EQ(cg->getContentSize(), Size(7, 8));
    EXPECT_EQ(cg->getPosition(), Vec2(2, 3));
    EXPECT_EQ(cg->getLocalZOrder(), -2);
}

TEST_F(YKLayerTest, InstanceKinds) {
    EXPECT_EQ(YKBase::nodeYKInstanceType(nullptr), 0);
    EXPECT_EQ(YKBase::nodeYKInstanceType(eng::Node::create()), 0);
    // Kind 0 does not mean that a node is no YKBase: the recording node counts as a YKBase child
    // of layers in the tests above and still has no kind of its own.
    EXPECT_EQ(YKBase::nodeYKInstanceType(RecordingNode::create(Size(1, 1))), 0);
    YKLayer* layer = YKLayer::create();
    EXPECT_EQ(layer->getYKInstanceType(), 2);
    // YKLayer has both a Node and a YKBase side, whose addresses can differ. The conversions
    // therefore have to be compared after a cast to the same side, not as raw addresses.
    EXPECT_EQ(YKBase::convertToYKBase(layer), static_cast<YKBase*>(layer));
    EXPECT_EQ(YKBase::convertToYKBase(eng::Node::create()), nullptr);
    EXPECT_EQ(static_cast<YKBase*>(layer)->nodeInstance(), static_cast<eng::Node*>(layer));
    EXPECT_TRUE(layer->isCascadeOpacityEnabled());
    EXPECT_TRUE(layer->isCascadeColorEnabled());
    EXPECT_FALSE(layer->isClipAreaEnabled());
}

} // namespace
} // namespace nodestest
