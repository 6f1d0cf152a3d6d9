#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/ProcessReset.h"
#include "engine/render/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

namespace eng {
namespace {

class NodeTest : public EngineTest {};

void expectNear(const Vec2& got, const Vec2& want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
}

TEST_F(NodeTest, AnchorPlacesTheContentAroundThePosition) {
    struct Case {
        Vec2 anchor;
        bool ignoreAnchor;
        Vec2 cornerInParent;  // where local (0, 0) lands
    };
    const Case cases[] = {
        {{0, 0}, false, {200, 100}},
        {{0.5f, 0.5f}, false, {150, 75}},
        {{1, 1}, false, {100, 50}},
        {{0.5f, 0.5f}, true, {200, 100}},  // positioned by the corner whatever the anchor
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setAnchorPoint(c.anchor);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setPosition(200, 100);
        expectNear(n->convertToWorldSpace(Vec2::ZERO), c.cornerInParent);
        Rect box = n->getBoundingBox();
        expectNear(box.origin, c.cornerInParent);
        EXPECT_FLOAT_EQ(box.size.width, 100);
    }
}

TEST_F(NodeTest, RotationRunsClockwiseAboutTheAnchor) {
    Node* n = Node::create();
    n->setContentSize(Size(20, 20));
    n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    n->setPosition(100, 100);
    n->setRotation(90);
    // The content's right middle (20, 10) sat right of the anchor; a clockwise
    // quarter turn (y up) puts it below.
    expectNear(n->convertToWorldSpace(Vec2(20, 10)), Vec2(100, 90));
    expectNear(n->convertToWorldSpace(Vec2(10, 10)), Vec2(100, 100));
    n->setRotation(-90);
    expectNear(n->convertToWorldSpace(Vec2(20, 10)), Vec2(100, 110));
}

TEST_F(NodeTest, ScaleAndSkewShapeTheContent) {
    Node* n = Node::create();
    n->setScale(2, 3);
    expectNear(n->convertToWorldSpace(Vec2(10, 10)), Vec2(20, 30));
    Node* s = Node::create();
    s->setSkewX(45);
    expectNear(s->convertToWorldSpace(Vec2(0, 10)), Vec2(10, 10));
}

TEST_F(NodeTest, NodeSpaceRoundTripThroughANestedChain) {
    Node* root = Node::create();
    root->setPosition(30, -20);
    root->setRotation(30);
    root->setScale(1.5f);
    Node* mid = Node::create();
    mid->setContentSize(Size(80, 40));
    mid->setAnchorPoint(Vec2(0.25f, 0.75f));
    mid->setPosition(50, 60);
    mid->setRotationSkewX(10);
    mid->setRotationSkewY(25);
    mid->setSkewY(12);
    mid->setScale(0.5f, 2.0f);
    root->addChild(mid);
    Node* leaf = Node::create();
    leaf->setPosition(-7, 9);
    leaf->setRotation(-140);
    mid->addChild(leaf);
    for (Vec2 p : {Vec2(0, 0), Vec2(12.5f, -3), Vec2(400, 300)}) {
        expectNear(leaf->convertToNodeSpace(leaf->convertToWorldSpace(p)), p, 1e-2f);
        expectNear(leaf->convertToWorldSpace(leaf->convertToNodeSpace(p)), p, 1e-2f);
    }
    // The world transform is the parents' transforms applied in turn.
    Vec2 viaParents = root->convertToWorldSpace(mid->getNodeToParentAffineTransform().apply(
        leaf->getNodeToParentAffineTransform().apply(Vec2(1, 2))));
    expectNear(leaf->convertToWorldSpace(Vec2(1, 2)), viaParents);
    // A moved parent moves the child's world position.
    Vec2 before = leaf->convertToWorldSpace(Vec2::ZERO);
    root->setPosition(root->getPosition() + Vec2(5, 5));
    expectNear(leaf->convertToWorldSpace(Vec2::ZERO), before + Vec2(5, 5));
}

TEST_F(NodeTest, ARAndPlainConversionsDifferByTheAnchor) {
    Node* n = Node::create();
    n->setContentSize(Size(40, 40));
    n->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    n->setPosition(100, 100);
    expectNear(n->convertToNodeSpaceAR(Vec2(100, 100)), Vec2(0, 0));
    expectNear(n->convertToNodeSpace(Vec2(100, 100)), Vec2(20, 20));
    expectNear(n->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(100, 100));
}

TEST_F(NodeTest, CascadingOpacityAndColourReachTheSubtree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandChild = Node::create();
    parent->addChild(child);
    child->addChild(grandChild);

    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 255);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 255);  // child does not pass it on
    child->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);  // 128 * 128 / 255
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 64);
    Node* late = Node::create();
    child->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 64);  // a child added later takes it at once
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 128, 0));
    child->setColor(Color3B(128, 255, 255));
    EXPECT_EQ(child->getColor(), Color3B(128, 255, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(grandChild->getDisplayedColor(), Color3B::WHITE);
}

// A node that another node draws without making it a child (a helper kept
// beside the children) is given its colour and opacity through
// updateDisplayedColor / updateDisplayedOpacity. It keeps what it was given
// when it works its own values out again: a child added, its own colour or
// opacity set, its cascading turned off and on.
TEST_F(NodeTest, ParentlessNodeKeepsTheColourAndOpacityItWasGiven) {
    Node* helper = Node::create();
    helper->setCascadeOpacityEnabled(true);
    helper->setCascadeColorEnabled(true);
    helper->updateDisplayedOpacity(100);
    helper->updateDisplayedColor(Color3B(0, 255, 0));
    struct Step {
        const char* what;
        std::function<void()> act;
        uint8_t helperOpacity;
    };
    Node* late = Node::create();
    const Step steps[] = {
        {"a child added", [&] { helper->addChild(late); }, 100},
        {"its opacity set", [&] { helper->setOpacity(51); }, 20},  // 51 x 100 / 255
        {"its colour set", [&] { helper->setColor(Color3B(255, 255, 255)); }, 20},
        {"cascading off", [&] { helper->setCascadeOpacityEnabled(false); }, 20},
        {"cascading on", [&] { helper->setCascadeOpacityEnabled(true); }, 20},
    };
    for (const Step& s : steps) {
        s.act();
        SCOPED_TRACE(s.what);
        EXPECT_EQ(helper->getDisplayedOpacity(), s.helperOpacity);
        EXPECT_EQ(helper->getDisplayedColor(), Color3B(0, 255, 0));
        EXPECT_EQ(late->getDisplayedColor(), Color3B(0, 255, 0));
    }
    EXPECT_EQ(late->getDisplayedOpacity(), 20);
    // Turned off, the helper passes full opacity on and keeps its own share.
    helper->setCascadeOpacityEnabled(false);
    EXPECT_EQ(late->getDisplayedOpacity(), 255);
}

// A child moved from a faded, tinted parent to one that passes nothing on
// shows its own colour and opacity; taken out, it no longer carries the old
// parent's share into its own changes.
TEST_F(NodeTest, MovedChildLeavesTheOldParentsLookBehind) {
    Node* faded = Node::create();
    faded->setCascadeOpacityEnabled(true);
    faded->setCascadeColorEnabled(true);
    faded->setOpacity(0);
    faded->setColor(Color3B(255, 0, 0));
    Node* plain = Node::create();
    Node* child = Node::create();
    child->retain();
    faded->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    child->removeFromParent();
    plain->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
    faded->addChild(child);  // already has a parent: nothing happens
    EXPECT_EQ(child->getParent(), plain);
    child->removeFromParent();
    child->setOpacity(200);
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    faded->addChild(child);
    EXPECT_EQ(child->getDisplayedOpacity(), 0);
    child->removeFromParent();
    child->setColor(Color3B(0, 0, 255));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(0, 0, 255));
    child->release();
}

// Turning a node's own cascading off stops it passing its values on; what its
// parent gives still counts for the node itself.
TEST_F(NodeTest, OwnCascadingOffKeepsTheParentsShare) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(102);
    Node* child = Node::create();
    Node* grandChild = Node::create();
    parent->addChild(child);
    child->addChild(grandChild);
    child->setCascadeOpacityEnabled(true);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 102);
    child->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 102);
    EXPECT_EQ(grandChild->getDisplayedOpacity(), 255);
}

TEST_F(NodeTest, ChildrenSortByZOrderThenArrival) {
    Node* p = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    p->addChild(a, 1);
    p->addChild(b, -1);
    p->addChild(c, 1);
    p->addChild(d, 0);
    p->sortAllChildren();
    EXPECT_EQ(p->getChildren().raw(), (std::vector<Node*>{b, d, a, c}));
    a->setLocalZOrder(1);  // a new arrival within its z-order: it goes after c
    p->sortAllChildren();
    EXPECT_EQ(p->getChildren().raw(), (std::vector<Node*>{b, d, c, a}));
}

TEST_F(NodeTest, LookupByTagAndNameAndTheOwningScene) {
    Scene* s = runScene();
    Node* layer = Layer::create();
    s->addChild(layer);
    Node* n = Node::create();
    layer->addChild(n, 3, 42);
    Node* m = Node::create();
    layer->addChild(m, 0, "named");
    EXPECT_EQ(layer->getChildByTag(42), n);
    EXPECT_EQ(layer->getChildByName("named"), m);
    EXPECT_EQ(layer->getChildByName<Node*>("named"), m);
    EXPECT_EQ(n->getScene(), s);
    EXPECT_TRUE(n->isRunning());
    Node* loose = Node::create();
    EXPECT_EQ(loose->getScene(), nullptr);
    layer->removeChildByTag(42);
    EXPECT_EQ(layer->getChildByTag(42), nullptr);
    EXPECT_FALSE(n->isRunning());
}

TEST_F(NodeTest, LayerColorAndGradientCornerColours) {
    LayerColor* lc = LayerColor::create(Color4B(255, 0, 0, 128), 100, 50);
    EXPECT_EQ(lc->getContentSize(), Size(100, 50));
    EXPECT_EQ(lc->getOpacity(), 128);
    EXPECT_NEAR(lc->getQuadColors()[3].a, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(lc->getQuadColors()[0].r, 1.0f);
    lc->changeWidthAndHeight(10, 20);
    EXPECT_EQ(lc->getContentSize(), Size(10, 20));

    // Default vector (0, -1): start at the top, end at the bottom.
    LayerGradient* g = LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(0, 0, 0, 0));
    const Color4F* q = g->getQuadColors();
    EXPECT_FLOAT_EQ(q[0].r, 0.0f);  // lower left
    EXPECT_FLOAT_EQ(q[1].a, 0.0f);  // lower right
    EXPECT_FLOAT_EQ(q[2].r, 1.0f);  // upper left
    EXPECT_FLOAT_EQ(q[3].a, 1.0f);  // upper right
    g->setVector(Vec2(1, 0));        // start at the left
    EXPECT_FLOAT_EQ(q[0].r, 1.0f);
    EXPECT_FLOAT_EQ(q[1].r, 0.0f);
    g->setVector(Vec2(1, 1));        // diagonal: the other two corners sit half way
    EXPECT_NEAR(q[1].r, 0.5f, 1e-5f);
    EXPECT_NEAR(q[0].r, 1.0f, 1e-5f);
    EXPECT_EQ(g->getEndOpacity(), 0);
    EXPECT_EQ(g->getStartColor(), Color3B::WHITE);
}

TEST_F(NodeTest, LiveCountFollowsEveryNodeMadeAndFreed) {
    const int64_t before = Node::liveCount();
    // A tree of three kinds, held only by the pool.
    Node* root = Node::create();
    root->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 10, 10));
    root->addChild(Node::create());
    EXPECT_EQ(Node::liveCount(), before + 3);
    Node* kept = Node::create();
    kept->retain();
    advance(0);  // the frame drains the pool: the tree goes with its root
    EXPECT_EQ(Node::liveCount(), before + 1);
    kept->release();
    EXPECT_EQ(Node::liveCount(), before);

    // A running scene with children goes with the process reset, and the
    // count stays right across it.
    Scene* scene = runScene();
    scene->addChild(Node::create());
    EXPECT_EQ(Node::liveCount(), before + 2);
    resetProcessState();
    EXPECT_EQ(Node::liveCount(), before);
}

// A kind whose transform has a part of its own, changed without a setter.
class TiltedNode : public Node {
public:
    static TiltedNode* create() { return createWithInit<TiltedNode>(); }
    TiltedNode() { setFlatTransform(false); }
    Mat4 getNodeToParentTransform() const override { return tilt * Node::getNodeToParentTransform(); }
    Mat4 tilt;
};

// The model-view transform each visible node of the tree should hold after a
// visit of `n` under `parent`, worked out from the nodes' own transforms.
void expectModelViews(const Node* n, const Mat4& parent, const std::string& path) {
    if (!n->isVisible()) return;
    const Mat4 want = dynamic_cast<const TiltedNode*>(n) ? parent * n->getNodeToParentTransform()
                                                         : parent.timesAffine(n->getNodeToParentAffineTransform());
    const std::string here = path + "/" + n->getName();
    EXPECT_TRUE(n->getModelViewTransform() == want) << here;
    for (const Node* c : n->getChildren()) expectModelViews(c, want, here);
}

TEST_F(NodeTest, VisitsKeepEveryModelViewTransformRightThroughChanges) {
    Scene* scene = runScene();
    auto make = [](Node* parent, const char* name, float x, float y) {
        Node* n = Node::create();
        n->setName(name);
        n->setContentSize(Size(40, 20));
        n->setPosition(x, y);
        parent->addChild(n);
        return n;
    };
    Node* a = make(scene, "a", 100, 50);
    Node* b = make(a, "b", 10, 0);
    Node* c = make(a, "c", 0, 10);
    Node* d = make(c, "d", 5, 5);
    Node* e = make(scene, "e", 300, 200);
    TiltedNode* t = TiltedNode::create();
    t->setName("t");
    e->addChild(t);
    Node* u = make(t, "u", 1, 2);
    const Mat4 shifted = Mat4::translation(7, -3, 0);
    Node* f = nullptr;

    struct Change {
        const char* what;
        std::function<void()> apply;
        const Mat4* root;  // the matrix the scene is visited under (null: identity)
    };
    const std::vector<Change> changes = {
        {"nothing", [] {}, nullptr},
        {"a parent moves", [&] { a->setPosition(120, 40); }, nullptr},
        {"a leaf scales", [&] { d->setScale(2); }, nullptr},
        {"a size and an anchor", [&] { b->setContentSize(Size(60, 60)); b->setAnchorPoint(Vec2::ANCHOR_MIDDLE); }, nullptr},
        {"skew and turn", [&] { c->setSkewX(15); c->setRotation(30); }, nullptr},
        {"anchor ignored", [&] { b->setIgnoreAnchorPointForPosition(true); }, nullptr},
        {"an extra transform", [&] { AffineTransform x{1, 0, 0.5f, 1, 3, 4}; e->setAdditionalTransform(&x); }, nullptr},
        {"moved there and back", [&] { a->setPosition(0, 0); a->setPosition(120, 40); }, nullptr},
        {"re-parented", [&] { d->retain(); d->removeFromParent(); e->addChild(d); d->release(); }, nullptr},
        {"hidden while its parent moves", [&] { c->setVisible(false); }, nullptr},
        {"shown again after the move", [&] { a->setPosition(90, 70); c->setVisible(true); }, nullptr},
        {"the whole scene under another matrix", [] {}, &shifted},
        {"back under the identity", [] {}, nullptr},
        {"a branch drawn alone under another matrix",
         [&] { c->visit(nullptr, shifted, 0); }, nullptr},
        {"a transform of its own changed without a setter", [&] { t->tilt = Mat4::translation(0, 0, 5); }, nullptr},
        {"z-orders swapped", [&] { b->setLocalZOrder(2); c->setLocalZOrder(1); }, nullptr},
        // The child outlives its parent and joins a new one (which may take
        // the freed parent's memory).
        {"its parent freed",
         [&] {
             u->retain();
             t->removeFromParent();  // the tree held t alone: freed
             f = Node::create();
             f->setName("f");
             f->setPosition(-20, 30);
             e->addChild(f);
             f->addChild(u);
             u->release();
         },
         nullptr},
        {"the new parent moves", [&] { f->setPosition(-25, 35); }, nullptr},
    };
    for (const Change& ch : changes) {
        ch.apply();
        const Mat4& root = ch.root ? *ch.root : Mat4::IDENTITY;
        // Twice: once after the change and once with nothing changed since.
        for (int frame = 0; frame < 2; ++frame) {
            scene->visit(nullptr, root, 0);
            SCOPED_TRACE(std::string(ch.what) + (frame ? ", again" : ""));
            for (const Node* n : scene->getChildren()) expectModelViews(n, scene->getModelViewTransform(), "");
            EXPECT_TRUE(scene->getModelViewTransform() == root.timesAffine(scene->getNodeToParentAffineTransform()));
        }
    }
}

} // namespace
} // namespace eng
