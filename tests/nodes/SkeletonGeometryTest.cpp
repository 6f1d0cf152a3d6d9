// Geometry of the skeleton node: bone and slot positions, rectangles that
// follow scale, mirroring and rotation, the touch test, bone bindings, and
// the ways a node is made and cloned.
#include "support/SkeletonNodesFixture.h"

#include <cmath>

#include "engine/events/Touch.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

using namespace skeletonnodes;

namespace {

// Pins down the numbers a skeleton node reports, using the puppet's setup pose as known input.
// Positions and rectangles start in the skeleton's own space, pass through the node's scale,
// mirroring, rotation and place into its parent, and through the ancestors into the world. Touch
// tests check the same mapping from world points. Bindings move other nodes by these values, so a
// frame has to run before a bound node is read. The last two tests turn to who owns or shares the
// skeleton data for the ways of making and cloning a node.
class SkeletonGeometryTest : public SkeletonNodesTest {};

::testing::AssertionResult rectNear(const eng::Rect& got, const eng::Rect& want, float tol = 1e-3f) {
    // Each of the four numbers may be off by tol, 0.001 unless given, because scaled and rotated
    // results carry rounding errors. The result object lets a failure print both rectangles.
    if (std::fabs(got.origin.x - want.origin.x) <= tol && std::fabs(got.origin.y - want.origin.y) <= tol &&
        std::fabs(got.size.width - want.size.width) <= tol && std::fabs(got.size.height - want.size.height) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.origin.x << ", " << got.origin.y << ", " << got.size.width
                                         << ", " << got.size.height << ") want (" << want.origin.x << ", "
                                         << want.origin.y << ", " << want.size.width << ", " << want.size.height << ")";
}

::testing::AssertionResult vecNear(const eng::Vec2& got, const eng::Vec2& want, float tol = 1e-3f) {
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ") want (" << want.x << ", "
                                         << want.y << ")";
}

// The puppet's shown pictures span x 12 .. 56 and y 4 .. 42 in its own space.
const eng::Rect kPuppetBounds(12, 4, 44, 38);

TEST_F(SkeletonGeometryTest, BoneAndSlotPositions) {
    // Bone positions stay in skeleton space whatever the node's scale. The world versions apply
    // it: the hand at (24, 24), doubled and moved by (100, 50), is at (148, 98).
    YKSkeletonAnimation* node = addPuppet(eng::Vec2(100, 50));
    node->setScale(2);
    EXPECT_TRUE(vecNear(node->getBonePosition("hand"), eng::Vec2(24, 24)));
    EXPECT_TRUE(vecNear(node->getBonePosition("body"), eng::Vec2(16, 12)));
    EXPECT_TRUE(vecNear(node->getBoneWorldPosition("hand"), eng::Vec2(148, 98)));
    EXPECT_TRUE(vecNear(node->getSlotPosition("hat"), eng::Vec2(24, 24)));
    EXPECT_TRUE(vecNear(node->getSlotWorldPosition("arm"), eng::Vec2(148, 74)));
    // An unknown name gives (0, 0), which a caller cannot tell from a bone that really sits at the
    // origin.
    EXPECT_EQ(node->getBonePosition("nope"), eng::Vec2(0, 0));
    EXPECT_EQ(node->getSlotPosition("nope"), eng::Vec2(0, 0));

    // The anchor is the bone's origin as a fraction of the picture, so it may lie far outside 0 to
    // 1. The cap is 14 along its bone and 8 wide: -14 / 8 + 0.5 = -1.25. A mesh or an unknown slot
    // gives the centre.
    struct AnchorCase {
        const char* slot;
        eng::Vec2 anchor;
    };
    // (-x cos a - y sin a) / (w sx) + 0.5, (-y cos a + x sin a) / (h sy) + 0.5
    const AnchorCase anchors[] = {
        {"hat", {-14.0f / 8 + 0.5f, 0.5f}}, {"glow", {0, 0.5f}},  {"body", {0.5f, 0.5f}},
        {"sign", {-52.0f / 8 + 0.5f, -36.0f / 8 + 0.5f}},      {"flag", {0.5f, 0.5f}},  // a mesh
        {"empty", {0.5f, 0.5f}},           {"nope", {0.5f, 0.5f}},
    };
    for (const AnchorCase& c : anchors) EXPECT_TRUE(vecNear(node->getSlotAnchorPoint(c.slot), c.anchor)) << c.slot;

    eng::Vec2 anchor, position;
    eng::Size size;
    float rotation = -1;
    // The position is the node's place plus the bone's position, without the node's scale of 2:
    // 124 across, where getSlotWorldPosition gives 148. The size is unscaled too.
    node->getSlotInfo("arm", &anchor, &position, &size, &rotation);
    EXPECT_TRUE(vecNear(anchor, eng::Vec2(0.5f, 0.5f)));
    EXPECT_TRUE(vecNear(position, eng::Vec2(100 + 24, 50 + 12)));
    EXPECT_EQ(size, eng::Size(8, 8));
    EXPECT_EQ(rotation, 90);  // the arm bone's own turn
    // Outputs that are not wanted may be null. The hand points up like the arm, but its turn
    // relative to the arm is 0, and that is what is reported.
    node->getSlotInfo("hand", nullptr, nullptr, &size, &rotation);
    EXPECT_EQ(size, eng::Size(16, 8));
    EXPECT_EQ(rotation, 0);
}

TEST_F(SkeletonGeometryTest, RectanglesFollowScaleMirroringAndRotation) {
    YKLayer* layer = addLayer(eng::Vec2(10, 20), eng::Size(10, 10));
    layer->setScale(2);
    YKSkeletonAnimation* node = addPuppet(eng::Vec2(100, 50), layer);
    struct Case {
        float sx, sy, rotation;
        eng::Rect box;  // in the layer's space
    };
    // Each box is the bounds 12..56 by 4..42 after scaling, turning and moving by (100, 50).
    // Mirrored in x, 12..56 becomes -56..-12, so the box starts at 44. At -0.5 in y, 4..42 becomes
    // -21..-2, so it starts at 29 and is 19 high. Sizes stay positive.
    const Case cases[] = {
        {1, 1, 0, {112, 54, 44, 38}},
        {2, 1, 0, {124, 54, 88, 38}},
        {-1, 1, 0, {44, 54, 44, 38}},
        {1, -0.5f, 0, {112, 29, 44, 19}},
        // Turned 90 degrees clockwise: (x, y) goes to (y, -x).
        {1, 1, 90, {104, -6, 38, 44}},
    };
    for (const Case& c : cases) {
        node->setScaleX(c.sx);
        node->setScaleY(c.sy);
        node->setRotation(c.rotation);
        // The rectangle in the node's own space must not react to the node's scale or rotation;
        // only the one in the parent's space does.
        EXPECT_TRUE(rectNear(node->getContentRectInNode(), kPuppetBounds)) << c.sx << " " << c.sy << " " << c.rotation;
        EXPECT_TRUE(rectNear(node->getBoundingBox(), c.box)) << c.sx << " " << c.sy << " " << c.rotation;
        EXPECT_EQ(node->getContentScaleSize(), node->getBoundingBox().size);
        // The world rectangle is the parent-space box taken through the layer's transform, so the
        // layer's scale of 2 counts here and not in the box above.
        eng::Rect world = node->getContentRectInWorld();
        EXPECT_TRUE(rectNear(world, layer->getNodeToWorldAffineTransform().applyRect(c.box)))
            << c.sx << " " << c.sy << " " << c.rotation;
    }
}

TEST_F(SkeletonGeometryTest, TouchOnAMirroredSkeletonHitsTheMirroredArea) {
    YKSkeletonAnimation* node = addPuppet(eng::Vec2(200, 100));
    node->setScaleX(-1);
    int clicks = 0;
    node->setOnClick([&](eng::Node*, YKTouchEvent*) { ++clicks; });
    // World x is 200 minus skeleton x. (150, 130) is the point (50, 30), where no picture lies,
    // yet it hits because the whole bounds count. (216, 112) would hit the body if the node were
    // not mirrored.
    struct Case {
        eng::Vec2 world;
        bool hit;
    };
    // The body at x 12 .. 20 of the skeleton shows at world x 180 .. 188.
    const Case cases[] = {
        {{184, 112}, true},  {{150, 130}, true},   {{145, 104.5f}, true}, {{216, 112}, false},
        {{190, 112}, false}, {{184, 150}, false},  {{143, 112}, false},
    };
    int id = 1;
    for (const Case& c : cases) {
        eng::Touch touch;
        touch.setTouchInfo(id, c.world);
        EXPECT_EQ(node->containsTouchLocation(&touch), c.hit) << c.world.x << ", " << c.world.y;
        const int before = clicks;
        // The same point is tried twice, by asking the node directly and by a tap sent through the
        // engine, so the two must agree. Each tap gets a new touch id.
        tap(id++, c.world);
        frame();
        EXPECT_EQ(clicks - before, c.hit ? 1 : 0) << c.world.x << ", " << c.world.y;
    }
}

TEST_F(SkeletonGeometryTest, TouchAbleSizeMakesACustomRectangleAroundTheAnchor) {
    YKSkeletonAnimation* node = addPuppet(eng::Vec2(300, 300));
    node->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // The rectangle is placed so that the anchor falls on the node's origin: 0.5 x 40 and 0.5 x 20
    // give a corner at (-20, -10). In the world it covers 280..320 by 290..310.
    node->setTouchAbleSize(eng::Size(40, 20));
    EXPECT_TRUE(node->isCustomizeTouchRectEnabled());
    EXPECT_EQ(node->getCustomizeTouchRect(), eng::Rect(-20, -10, 40, 20));
    struct Case {
        eng::Vec2 world;
        bool hit;
    };
    const Case cases[] = {{{300, 300}, true}, {{285, 295}, true}, {{325, 310}, false}, {{300, 312}, false}};
    for (const Case& c : cases) {
        eng::Touch touch;
        touch.setTouchInfo(0, c.world);
        EXPECT_EQ(node->containsTouchLocation(&touch), c.hit) << c.world.x << ", " << c.world.y;
    }
}

// A bound child of the skeleton turns by -(bone + root world rotation),
// whatever the skeleton node and its ancestors are turned by.
TEST_F(SkeletonGeometryTest, BoundChildFollowsBoneRotationWhateverItsAncestorsTurn) {
    struct Case {
        float skeletonRotation, layerRotation;
    };
    // The bound node is a child of the skeleton, so it already turns with the skeleton and the
    // layer. Every case must give the same local rotation; adding the ancestors' turn again would
    // show in the last three.
    const Case cases[] = {{0, 0}, {30, 0}, {-45, 15}, {170, -60}};
    for (const Case& c : cases) {
        YKLayer* layer = addLayer(eng::Vec2(50, 60), eng::Size(10, 10));
        layer->setRotation(c.layerRotation);
        YKSkeletonAnimation* node = addPuppet(eng::Vec2(100, 50), layer);
        node->setRotation(c.skeletonRotation);
        eng::Node* bound = eng::Node::create();
        node->addChild(bound);
        ASSERT_TRUE(node->bindNodeToBone(bound, "hand", eng::Vec2(2, 3), true, 0));
        frame();
        // Bones turn counterclockwise for positive angles and nodes clockwise, so the hand's world
        // rotation of 90 becomes -90.
        EXPECT_NEAR(bound->getRotation(), -90, 1e-3) << c.skeletonRotation << " " << c.layerRotation;
        // The offset is added in skeleton space without being turned by the bone: (24, 24) + (2,
        // 3). Turned by 90 degrees it would give (21, 26).
        EXPECT_TRUE(vecNear(bound->getPosition(), eng::Vec2(26, 27), 1e-3f));

        node->playAnimation("wave", false);  // the hand turns to -45 on the arm at 0.3 s
        // The arm's 90 and the hand's -45 add up to 45 for the bone, so the child is at -45.
        runFor(0.3);
        EXPECT_NEAR(bound->getRotation(), -45, 1e-2) << c.skeletonRotation << " " << c.layerRotation;
        node->removeBindNode(bound);
        layer->removeFromParent();
    }
}

// A bound node outside the skeleton does not inherit the skeleton's transform, so the binding has
// to work the node's turn and scale into the values it sets.
TEST_F(SkeletonGeometryTest, BoundNodeElsewhereTakesPositionRotationAndScale) {
    YKLayer* layer = addLayer(eng::Vec2(0, 0), eng::Size(10, 10));
    layer->setScale(1.5f);
    YKSkeletonAnimation* node = addPuppet(eng::Vec2(100, 50), layer);
    node->setRotation(30);
    node->setScale(2);
    eng::Node* bound = eng::Node::create();
    eng::Node* plain = eng::Node::create();
    scene->addChild(bound);
    scene->addChild(plain);
    ASSERT_TRUE(node->bindNodeToBone(bound, "hand", eng::Vec2(0, 0), true, 10, true, 0.5f));
    ASSERT_TRUE(node->bindNodeToBone(plain, "body"));
    // Binding to a bone that does not exist is refused and adds nothing, so the count stays at 2
    // and the earlier binding of plain still holds.
    EXPECT_FALSE(node->bindNodeToBone(plain, "tail"));
    EXPECT_EQ(node->boneBindingCount(), 2u);
    frame();
    // rotation: 10 - 90 (hand) - 0 (root) + 30 (node) - 0 (scene)
    EXPECT_NEAR(bound->getRotation(), -50, 1e-3);
    // scale: 1 x 1 x (2 x 1.5) / 1 x 0.5
    EXPECT_NEAR(bound->getScaleX(), 1.5f, 1e-5);
    EXPECT_NEAR(bound->getScaleY(), 1.5f, 1e-5);
    EXPECT_TRUE(vecNear(bound->getPosition(), node->convertToWorldSpace(eng::Vec2(24, 24))));
    EXPECT_TRUE(vecNear(plain->getPosition(), node->convertToWorldSpace(eng::Vec2(16, 12))));
    EXPECT_EQ(plain->getRotation(), 0);  // position only

    // Without a parent a bound node is left where it is.
    plain->retain();
    plain->removeFromParent();
    plain->setPosition(eng::Vec2(-1, -1));
    frame();
    EXPECT_EQ(plain->getPosition(), eng::Vec2(-1, -1));
    node->removeBindNode(plain);
    plain->release();
    EXPECT_EQ(node->boneBindingCount(), 1u);
    node->removeBindNode(bound);
    // After unbinding, the node belongs to its owner again: a position set by hand survives the
    // next frame.
    bound->setPosition(eng::Vec2(5, 5));
    frame();
    EXPECT_EQ(bound->getPosition(), eng::Vec2(5, 5));
}

TEST_F(SkeletonGeometryTest, WaysOfMakingANodeAndWhatTheyHold) {
    // The scale of 3 has no effect on a node made through the cache, because the data is shared by
    // all nodes on that path. A node that reads its own files does use its scale, as the (48, 48)
    // further down shows.
    YKSkeletonAnimation* cached = YKSkeletonAnimation::createWithFile(puppetJson(), puppetAtlas(), 3);
    YKSkeletonData* holder = cache->getSkeletonData(puppetJson());
    ASSERT_TRUE(holder);
    EXPECT_EQ(cached->getSkeletonDataHolder(), holder);
    EXPECT_EQ(holder->getReferenceCount(), 2u);
    EXPECT_FALSE(cached->isOwnsSkeletonData());
    EXPECT_EQ(cached->getSkeletonDataFile(), "");  // not recorded by the factory
    EXPECT_TRUE(vecNear(cached->getBonePosition("hand"), eng::Vec2(24, 24)));  // read at scale 1

    // The path without an extension leads to the same JSON path, and so to the entry already
    // cached.
    YKSkeletonAnimation* byBase = YKSkeletonAnimation::createWithFile(fixture("puppet"));
    EXPECT_EQ(byBase->getSkeletonDataHolder(), holder);

    auto* fromFiles = new YKSkeletonAnimation(puppetJson(), puppetAtlas(), 2);
    fromFiles->autorelease();
    EXPECT_TRUE(fromFiles->isOwnsSkeletonData());
    EXPECT_FALSE(fromFiles->getSkeletonDataHolder());
    EXPECT_EQ(fromFiles->getSkeletonDataFile(), puppetJson());
    EXPECT_EQ(fromFiles->getAtlasFile(), puppetAtlas());
    EXPECT_TRUE(vecNear(fromFiles->getBonePosition("hand"), eng::Vec2(48, 48)));  // its own scale

    std::unique_ptr<eng::skel::Atlas> atlas = eng::skel::Atlas::createFromFile(puppetAtlas());
    // The atlas is only lent: the node owns the data it read, while the atlas stays with the local
    // pointer and must outlive the node.
    YKSkeletonAnimation* onAtlas = YKSkeletonAnimation::createWithFile(puppetJson(), atlas.get(), 1);
    EXPECT_TRUE(onAtlas->isOwnsSkeletonData());
    YKSkeletonAnimation* onData = YKSkeletonAnimation::createWithData(holder->getSkeletonData());
    EXPECT_FALSE(onData->isOwnsSkeletonData());
    EXPECT_FALSE(onData->getSkeletonDataHolder());
    // The three references are the cache's and those of the two nodes made through it. A node made
    // from bare data adds none, so someone else has to keep that data alive.
    EXPECT_EQ(holder->getReferenceCount(), 3u);
    EXPECT_EQ(YKBase::nodeYKInstanceType(cached), 3);

    // Pictures come with the atlas: these do nothing.
    cached->loadSpriteTexture(true);
    cached->unloadSpriteTexture();
    cached->loadSpriteTextureAddSuffix("_", "on", false);
    cached->loadSpriteTextureRemoveSuffix("_", false);
    EXPECT_TRUE(cached->isVisible());
    frame();  // the nodes go before the atlas one of them reads
}

// A clone takes over the node's settings and its skeleton children, but starts in a fresh pose: no
// animation and slots at full opacity. Of the two children only the skeleton is copied, with its z
// order 3 and tag 77.
TEST_F(SkeletonGeometryTest, ClonesShareDataAndCopyProperties) {
    YKSkeletonAnimation* node = addPuppet(eng::Vec2(40, 30));
    node->setScale(1.5f);
    node->setName("goblin");
    node->setUserTag(4);
    node->setOpacity(120);
    node->setColor(eng::Color3B(10, 20, 30));
    int clicks = 0;
    node->setOnClick([&](eng::Node*, YKTouchEvent*) { ++clicks; });
    node->setSkeletonDataFile("a.json");
    node->setAtlasFile("a.atlas");
    node->addChild(YKSkeletonAnimation::createWithFile(puppetJson(), puppetAtlas()), 3, 77);
    node->addChild(eng::Node::create());  // a plain node is not copied
    node->playAnimation("walk", true);
    node->setSlotOpacity("hat", 0);

    auto* copy = dynamic_cast<YKSkeletonAnimation*>(node->clone(true, true));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getSkeletonDataHolder(), node->getSkeletonDataHolder());
    EXPECT_EQ(copy->getPosition(), eng::Vec2(40, 30));
    EXPECT_EQ(copy->getScaleX(), 1.5f);
    EXPECT_EQ(copy->getName(), "goblin");
    EXPECT_EQ(copy->getUserTag(), 4);
    EXPECT_EQ(copy->getOpacity(), 120);
    EXPECT_EQ(copy->getColor(), eng::Color3B(10, 20, 30));
    EXPECT_TRUE(copy->isClickAble());
    EXPECT_EQ(copy->getSkeletonDataFile(), "a.json");
    EXPECT_EQ(copy->getAtlasFile(), "a.atlas");
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(copy->getChildByTag(77)->getLocalZOrder(), 3);
    EXPECT_EQ(copy->getPlayingAnimationName(0), "");  // the animation is not copied
    EXPECT_EQ(copy->getSlotOpacity("hat"), 255);      // nor the slot state

    // Owning its files: the clone goes through the cache.
    auto* owner = new YKSkeletonAnimation(puppetJson(), puppetAtlas(), 1);
    owner->autorelease();
    auto* viaCache = static_cast<YKSkeletonAnimation*>(owner->clone(false, false));
    EXPECT_EQ(viaCache->getSkeletonDataHolder(), cache->getSkeletonData(puppetJson()));
    EXPECT_FALSE(viaCache->isOwnsSkeletonData());
    EXPECT_EQ(viaCache->getSkeletonDataFile(), "");  // the factory records no names
    EXPECT_EQ(viaCache->getAtlasFile(), "");
    // On runtime data held elsewhere: the names go with the copy.
    YKSkeletonAnimation* onData = YKSkeletonAnimation::createWithData(node->getSkeletonData());
    onData->setSkeletonDataFile("b.json");
    onData->setAtlasFile("b.atlas");
    auto* onDataCopy = static_cast<YKSkeletonAnimation*>(onData->clone(false, false));
    EXPECT_EQ(onDataCopy->getSkeletonData(), node->getSkeletonData());
    EXPECT_FALSE(onDataCopy->getSkeletonDataHolder());
    EXPECT_EQ(onDataCopy->getSkeletonDataFile(), "b.json");
    EXPECT_EQ(onDataCopy->getAtlasFile(), "b.atlas");

    // This copy shares the data but takes no reference to the holder, so it depends on the
    // original or the cache to keep the data alive.
    YKSkeletonAnimation* light = node->cloneWithSkeletonData(true, false);
    EXPECT_EQ(light->getSkeletonData(), node->getSkeletonData());
    EXPECT_FALSE(light->getSkeletonDataHolder());
    EXPECT_EQ(light->getPosition(), eng::Vec2(40, 30));
    EXPECT_FALSE(light->isClickAble());
    EXPECT_EQ(light->getChildrenCount(), 0u);
    // The first flag decides whether properties are copied: with false the position stays at (0,
    // 0) instead of (40, 30).
    YKSkeletonAnimation* bare = node->cloneWithSkeletonData(false, false);
    EXPECT_EQ(bare->getPosition(), eng::Vec2(0, 0));
}

} // namespace
