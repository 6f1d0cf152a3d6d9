// The skeleton instance: world transforms, mirroring, skins and attachments,
// timelines applied to the pose, bounding boxes and the point-in-polygon test.
#include "support/SkelTestUtil.h"

using namespace eng::skel;
using skeltest::FakeTextures;

namespace {

constexpr float kTol = 1e-3f;

struct Puppet {
    skeltest::Loaded loaded = skeltest::load(skeltest::fixture("puppet.json"));
    std::unique_ptr<Skeleton> skeleton;
    Puppet() {
        if (loaded.data) {
            skeleton = std::make_unique<Skeleton>(*loaded.data);
            skeleton->updateWorldTransform();
        }
    }
    const Animation& anim(const char* name) const { return *loaded.data->findAnimation(name); }
};

} // namespace

TEST(SkeletonTest, GoblinBoneWorldPositionInTheWalkWorkedOutByHand) {
    ZELLY_REQUIRE_REALDATA();
    FakeTextures textures;
    auto l = skeltest::load(skeltest::realdata("skeleton-3x/goblins-ess.json"),
                            skeltest::realdata("skeleton-3x/goblins.atlas"));
    ASSERT_TRUE(l.data) << l.error;
    Skeleton sk(*l.data);
    ASSERT_TRUE(sk.setSkin("goblin"));
    AnimationStateData stateData(*l.data);
    AnimationState state(stateData);
    ASSERT_TRUE(state.setAnimation(0, "walk", true));
    skeltest::step(state, 0.1f);
    state.apply(sk);
    sk.updateWorldTransform();

    // "walk" at t = 0.1 lies in the first segment of every key list used here,
    // and none of those first keys has a curve, so all values are linear.
    //   hip: translate y from -4.16 (t 0) to -7.06 (t 0.1333): f = 0.1 / 0.1333 = 0.750188
    //        y = -4.16 + (-7.06 + 4.16) * 0.750188 = -6.335544; local = (0.65, 114.41 - 6.335544)
    //        = (0.65, 108.074456), no rotation: world = local (root at the origin).
    //   left-upper-leg: setup (14.45, 2.81), rotation -89.1
    //        translate from (-1.32, 1.71) (t 0) to (-0.06, 2.43) (t 0.3667): f = 0.272703
    //        local = (14.45 - 1.32 + 1.26 f, 2.81 + 1.71 + 0.72 f) = (13.473605, 4.716346)
    //        world = hip + local = (14.123605, 112.790802)
    //        rotate from -26.56 to -8.79 (t 0.1333): -26.56 + 17.77 f(0.750188) = -13.229167
    //        world rotation = -89.1 - 13.229167 = -102.329167 degrees
    //   left-lower-leg: setup (56.34, 0.99)
    //        translate from (0, 0) to (2.56, -0.47) (t 0.2333): f = 0.428633
    //        local = (56.34 + 1.097300, 0.99 - 0.201458) = (57.437300, 0.788543)
    //        world = upper + R(-102.329167) local, cos = -0.213528, sin = -0.976937:
    //        x = 14.123605 + (-0.213528)(57.437300) - (-0.976937)(0.788543) = 2.629505
    //        y = 112.790802 + (-0.976937)(57.437300) + (-0.213528)(0.788543) = 56.509803
    const Bone* upper = sk.findBone("left-upper-leg");
    const Bone* lower = sk.findBone("left-lower-leg");
    ASSERT_TRUE(upper && lower);
    EXPECT_NEAR(upper->worldX, 14.123605f, kTol);
    EXPECT_NEAR(upper->worldY, 112.790802f, kTol);
    EXPECT_NEAR(upper->worldRotationX(), -102.329167f, kTol);
    EXPECT_NEAR(lower->worldX, 2.629505f, kTol);
    EXPECT_NEAR(lower->worldY, 56.509803f, kTol);
}

TEST(SkeletonTest, OlderExportChainWorkedOutByHand) {
    ZELLY_REQUIRE_REALDATA();
    auto l = skeltest::load(skeltest::realdata("skeleton-2x/Raggedy Spineboy.json"));
    ASSERT_TRUE(l.data) << l.error;
    ASSERT_TRUE(l.data->legacyTransforms);
    Skeleton sk(*l.data);
    sk.updateWorldTransform();
    // Setup pose: hip (-0.79, 91.41); abdomen at (0, -0.1) in hip, rotation 89.54
    // -> world (-0.79, 91.31); chest at (38.07, 0.72) in abdomen:
    //   x = -0.79 + cos(89.54) 38.07 - sin(89.54) 0.72 = -0.79 + 0.305642 - 0.719977 = -1.204335
    //   y = 91.31 + sin(89.54) 38.07 + cos(89.54) 0.72 = 91.31 + 38.068773 + 0.005780 = 129.384554
    const Bone* chest = sk.findBone("chest");
    EXPECT_NEAR(chest->worldX, -1.204335f, kTol);
    EXPECT_NEAR(chest->worldY, 129.384554f, kTol);
    EXPECT_NEAR(chest->worldRotationX(), 89.54f, kTol);
}

TEST(SkeletonTest, SetupPoseWorldTransformsOfThePuppet) {
    Puppet p;
    ASSERT_TRUE(p.skeleton) << p.loaded.error;
    const Skeleton& sk = *p.skeleton;
    // body: (10, 20), turned 90 degrees: x axis (0, 1), y axis (-1, 0).
    // arm: (50, 0) in body -> (10, 70); turned -90 in body and scaled (2, 0.5):
    //      world axes (2, 0) and (0, 0.5).
    // hat: (60, 0) in body -> (10, 80); takes only the translation.
    struct Case {
        const char* bone;
        float x, y, a, b, c, d;
    };
    const Case cases[] = {
        {"root", 0, 0, 1, 0, 0, 1},
        {"body", 10, 20, 0, -1, 1, 0},
        {"arm", 10, 70, 2, 0, 0, 0.5f},
        {"hat", 10, 80, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const Bone* b = sk.findBone(c.bone);
        ASSERT_TRUE(b) << c.bone;
        EXPECT_NEAR(b->worldX, c.x, kTol) << c.bone;
        EXPECT_NEAR(b->worldY, c.y, kTol) << c.bone;
        EXPECT_NEAR(b->a, c.a, kTol) << c.bone;
        EXPECT_NEAR(b->b, c.b, kTol) << c.bone;
        EXPECT_NEAR(b->c, c.c, kTol) << c.bone;
        EXPECT_NEAR(b->d, c.d, kTol) << c.bone;
    }
    const Bone* arm = sk.findBone("arm");
    EXPECT_NEAR(arm->worldRotationX(), 0, kTol);
    EXPECT_NEAR(arm->worldScaleX(), 2, kTol);
    EXPECT_NEAR(arm->worldScaleY(), 0.5f, kTol);
    float lx, ly, wx, wy;
    arm->localToWorld(3, 4, wx, wy);
    EXPECT_NEAR(wx, 16, kTol);
    EXPECT_NEAR(wy, 72, kTol);
    arm->worldToLocal(wx, wy, lx, ly);
    EXPECT_NEAR(lx, 3, kTol);
    EXPECT_NEAR(ly, 4, kTol);

    // Attachments in world space.
    auto* body = static_cast<const RegionAttachment*>(sk.findSlot("body")->attachment());
    float quad[8];
    body->computeWorldVertices(*sk.findBone("body"), quad);
    const float expectQuad[8] = {-10, 15, -10, 75, 30, 75, 30, 15};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(quad[i], expectQuad[i], kTol) << i;
    auto* mesh = static_cast<const MeshAttachment*>(sk.findSlot("arm")->attachment());
    float mv[8];
    mesh->computeWorldVertices(*sk.findSlot("arm"), mv);
    const float expectMesh[8] = {10, 67.5f, 10, 72.5f, 70, 72.5f, 70, 67.5f};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(mv[i], expectMesh[i], kTol) << i;
    float minX, minY, maxX, maxY;
    ASSERT_TRUE(sk.getBounds(minX, minY, maxX, maxY));
    EXPECT_NEAR(minX, -10, kTol);
    EXPECT_NEAR(minY, 15, kTol);
    EXPECT_NEAR(maxX, 70, kTol);
    EXPECT_NEAR(maxY, 85, kTol);
}

TEST(SkeletonTest, NegativeSkeletonScaleMirrorsEveryBone) {
    Puppet plain, mirrored, upside;
    ASSERT_TRUE(plain.skeleton && mirrored.skeleton && upside.skeleton);
    mirrored.skeleton->setFlipX(true);
    upside.skeleton->scaleY = -1;
    EXPECT_TRUE(mirrored.skeleton->flipX());
    mirrored.skeleton->updateWorldTransform();
    upside.skeleton->updateWorldTransform();
    for (const char* name : {"body", "arm", "hat"}) {
        const Bone* p = plain.skeleton->findBone(name);
        const Bone* m = mirrored.skeleton->findBone(name);
        const Bone* u = upside.skeleton->findBone(name);
        EXPECT_NEAR(m->worldX, -p->worldX, kTol) << name;
        EXPECT_NEAR(m->worldY, p->worldY, kTol) << name;
        EXPECT_NEAR(u->worldX, p->worldX, kTol) << name;
        EXPECT_NEAR(u->worldY, -p->worldY, kTol) << name;
    }
    // The hit box follows: x -10..30 becomes -30..10.
    SkeletonBounds plainBounds, mirroredBounds;
    plainBounds.update(*plain.skeleton);
    mirroredBounds.update(*mirrored.skeleton);
    EXPECT_TRUE(plainBounds.containsPoint(20, 50));
    EXPECT_FALSE(mirroredBounds.containsPoint(20, 50));
    EXPECT_TRUE(mirroredBounds.containsPoint(-20, 50));
    EXPECT_NEAR(mirroredBounds.minX, -30, kTol);
    EXPECT_NEAR(mirroredBounds.maxX, 10, kTol);
}

TEST(SkeletonTest, TransformModesOfAChildBone) {
    // Parent turned 90 degrees and scaled 2; child at (10, 0) with no turn.
    struct Case {
        const char* mode;
        float rotation, scaleX, scaleY;
    };
    const Case cases[] = {
        {"normal", 90, 2, 2},
        {"onlyTranslation", 0, 1, 1},
        {"noRotationOrReflection", 0, 2, 2},
        {"noScale", 90, 1, 1},
        {"noScaleOrReflection", 90, 1, 1},
    };
    for (const Case& c : cases) {
        std::string json = std::string(R"({ "bones": [ { "name": "root" },
            { "name": "p", "parent": "root", "rotation": 90, "scaleX": 2, "scaleY": 2 },
            { "name": "c", "parent": "p", "x": 10, "transform": ")") + c.mode + R"(" } ] })";
        SkeletonJson reader(static_cast<AttachmentLoader*>(nullptr));
        auto d = reader.readSkeletonData(json);
        ASSERT_TRUE(d) << reader.error();
        Skeleton sk(*d);
        sk.updateWorldTransform();
        const Bone* b = sk.findBone("c");
        // The position always follows the parent: (0, 0) + turned and scaled (10, 0).
        EXPECT_NEAR(b->worldX, 0, kTol) << c.mode;
        EXPECT_NEAR(b->worldY, 20, kTol) << c.mode;
        EXPECT_NEAR(b->worldRotationX(), c.rotation, kTol) << c.mode;
        EXPECT_NEAR(b->worldScaleX(), c.scaleX, kTol) << c.mode;
        EXPECT_NEAR(b->worldScaleY(), c.scaleY, kTol) << c.mode;
    }
}

TEST(SkeletonTest, OlderExportsScaleAlongTheChildsOwnAxes) {
    // A parent stretched 2 along x and a child turned 90 degrees: the older
    // exports hand the parent's x scale to the child's own x axis; the newer
    // ones stretch the world x direction, which the turned child's y axis lies on.
    struct Case {
        const char* version;
        const char* flags;
        float scaleX, scaleY, rotation;
    };
    const Case cases[] = {
        {"2.1.27", "", 2, 1, 90},
        {"2.1.27", R"(, "inheritScale": false)", 1, 1, 90},
        {"2.1.27", R"(, "inheritRotation": false)", 2, 1, 90},
        {"3.6.32", "", 1, 2, 90},
    };
    for (const Case& c : cases) {
        std::string json = std::string(R"({ "skeleton": { "spine": ")") + c.version + R"(" }, "bones": [
            { "name": "root" }, { "name": "p", "parent": "root", "scaleX": 2 },
            { "name": "c", "parent": "p", "rotation": 90)" + c.flags + R"( } ] })";
        SkeletonJson reader(static_cast<AttachmentLoader*>(nullptr));
        auto d = reader.readSkeletonData(json);
        ASSERT_TRUE(d) << reader.error();
        Skeleton sk(*d);
        sk.updateWorldTransform();
        const Bone* b = sk.findBone("c");
        EXPECT_NEAR(b->worldScaleX(), c.scaleX, kTol) << c.version << c.flags;
        EXPECT_NEAR(b->worldScaleY(), c.scaleY, kTol) << c.version << c.flags;
        EXPECT_NEAR(b->worldRotationX(), c.rotation, kTol) << c.version << c.flags;
    }
}

TEST(SkeletonTest, SkinsByNameAndAttachmentLookup) {
    ZELLY_REQUIRE_REALDATA();
    FakeTextures textures;
    auto l = skeltest::load(skeltest::realdata("skeleton-3x/goblins-ess.json"),
                            skeltest::realdata("skeleton-3x/goblins.atlas"));
    ASSERT_TRUE(l.data) << l.error;
    Skeleton sk(*l.data);
    Slot* head = sk.findSlot("head");
    Slot* leftItem = sk.findSlot("left-hand-item");
    // Without a skin only the default skin's attachments show.
    EXPECT_EQ(head->attachment(), nullptr);
    ASSERT_TRUE(leftItem->attachment());
    EXPECT_EQ(leftItem->attachment()->name(), "spear");

    ASSERT_TRUE(sk.setSkin("goblin"));
    ASSERT_TRUE(head->attachment());
    EXPECT_EQ(head->attachment()->name(), "goblin/head");
    ASSERT_TRUE(sk.setSkin("goblingirl"));
    EXPECT_EQ(head->attachment()->name(), "goblingirl/head");
    EXPECT_EQ(leftItem->attachment()->name(), "spear");  // default-skin attachment stays
    EXPECT_FALSE(sk.setSkin("elf"));
    EXPECT_EQ(sk.skin()->name(), "goblingirl");

    // Lookup: the current skin first, then the default skin.
    EXPECT_EQ(sk.getAttachment("head", "head")->name(), "goblingirl/head");
    EXPECT_EQ(sk.getAttachment("left-hand-item", "dagger")->name(), "dagger");
    EXPECT_EQ(sk.getAttachment("head", "nose"), nullptr);
    EXPECT_EQ(sk.getAttachment("nope", "head"), nullptr);

    EXPECT_TRUE(sk.setAttachment("left-hand-item", "dagger"));
    EXPECT_EQ(leftItem->attachment()->name(), "dagger");
    EXPECT_FALSE(sk.setAttachment("left-hand-item", "axe"));
    EXPECT_FALSE(sk.setAttachment("tail", "dagger"));
    EXPECT_TRUE(sk.setAttachment("left-hand-item", ""));
    EXPECT_EQ(leftItem->attachment(), nullptr);
    sk.setSlotsToSetupPose();
    EXPECT_EQ(leftItem->attachment()->name(), "spear");
    EXPECT_EQ(head->attachment()->name(), "goblingirl/head");
}

TEST(SkeletonTest, SkinFromNoneTakesTheSetupAttachmentNames) {
    Puppet p;
    ASSERT_TRUE(p.skeleton);
    Skeleton& sk = *p.skeleton;
    Slot* hat = sk.findSlot("hat");
    EXPECT_EQ(hat->attachment()->name(), "cap");
    ASSERT_TRUE(sk.setSkin("red"));
    EXPECT_EQ(hat->attachment()->name(), "red-cap");
    // Removing the skin leaves what shows; the setup pose looks in the default skin again.
    ASSERT_TRUE(sk.setSkin(""));
    EXPECT_EQ(hat->attachment()->name(), "red-cap");
    sk.setToSetupPose();
    EXPECT_EQ(hat->attachment()->name(), "cap");
}

TEST(SkeletonTest, TimelinesPoseTheSkeletonAndSetupPoseUndoesThem) {
    Puppet p;
    ASSERT_TRUE(p.skeleton);
    Skeleton& sk = *p.skeleton;
    Slot* hat = sk.findSlot("hat");
    struct Case {
        float time;
        const char* attachment;  // null: none
        float alpha;
        std::vector<const char*> order;
    };
    const Case cases[] = {
        {0.25f, "cap", 0.75f, {"body", "arm", "hit", "hat"}},
        {0.5f, "crown", 0.5f, {"arm", "hit", "body", "hat"}},
        {0.9f, "crown", 0.1f, {"arm", "hit", "body", "hat"}},
        {1.0f, nullptr, 0.0f, {"body", "arm", "hit", "hat"}},
    };
    for (const Case& c : cases) {
        p.anim("blink").apply(sk, c.time, 1.0f);
        if (c.attachment) {
            ASSERT_TRUE(hat->attachment()) << c.time;
            EXPECT_EQ(hat->attachment()->name(), c.attachment) << c.time;
        } else {
            EXPECT_EQ(hat->attachment(), nullptr) << c.time;
        }
        EXPECT_NEAR(hat->color.a, c.alpha, kTol) << c.time;
        EXPECT_NEAR(hat->color.r, c.alpha, kTol) << c.time;
        for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(sk.drawOrder()[i]->name(), c.order[i]) << c.time;
    }

    p.anim("walk").apply(sk, 0.5f, 1.0f);
    EXPECT_NEAR(sk.findBone("body")->rotation, 135, kTol);  // setup 90 + half of 90
    p.anim("jump").apply(sk, 0.25f, 1.0f);                   // stepped: still the first key
    EXPECT_NEAR(sk.findBone("body")->y, 20, kTol);
    p.anim("jump").apply(sk, 0.5f, 1.0f);
    EXPECT_NEAR(sk.findBone("body")->y, 120, kTol);
    p.anim("ease").apply(sk, 0.3f, 1.0f);
    EXPECT_NEAR(sk.findBone("hat")->shearX, 10, kTol);
    EXPECT_NEAR(sk.findBone("hat")->shearY, 20, kTol);

    sk.setToSetupPose();
    EXPECT_NEAR(sk.findBone("body")->rotation, 90, kTol);
    EXPECT_NEAR(sk.findBone("body")->y, 20, kTol);
    EXPECT_NEAR(sk.findBone("hat")->shearX, 0, kTol);
    EXPECT_EQ(hat->attachment()->name(), "cap");
    EXPECT_NEAR(hat->color.a, 1, kTol);
    EXPECT_NEAR(sk.findSlot("body")->color.a, 0x80 / 255.f, kTol);
}

TEST(SkeletonTest, DeformMovesMeshVerticesUntilTheAttachmentChanges) {
    Puppet p;
    ASSERT_TRUE(p.skeleton);
    Skeleton& sk = *p.skeleton;
    Slot* arm = sk.findSlot("arm");
    p.anim("squash").apply(sk, 0.5f, 1.0f);
    // Halfway: vertices 1 and 2 moved up by 5 in the arm's space (0.5 in world y).
    ASSERT_EQ(arm->deform.size(), 8u);
    float v[8];
    static_cast<const MeshAttachment*>(arm->attachment())->computeWorldVertices(*arm, v);
    EXPECT_NEAR(v[3], 72.5f + 2.5f, kTol);
    EXPECT_NEAR(v[5], 72.5f + 2.5f, kTol);
    EXPECT_NEAR(v[1], 67.5f, kTol);
    Attachment* mesh = arm->attachment();
    arm->setAttachment(nullptr);
    arm->setAttachment(mesh);
    EXPECT_TRUE(arm->deform.empty());
}

TEST(SkeletonTest, PointInPolygon) {
    const std::vector<float> square{0, 0, 10, 0, 10, 10, 0, 10};
    // An L: the square with its top-right quarter cut out.
    const std::vector<float> ell{0, 0, 10, 0, 10, 4, 4, 4, 4, 10, 0, 10};
    const std::vector<float> triangle{0, 0, 10, 0, 5, 8};
    struct Case {
        const std::vector<float>* poly;
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {&square, 5, 5, true},   {&square, 15, 5, false}, {&square, -1, 5, false}, {&square, 5, 11, false},
        {&square, 9.9f, 0.1f, true},
        {&ell, 2, 8, true},      {&ell, 8, 2, true},      {&ell, 8, 8, false},     {&ell, 4.5f, 4.5f, false},
        {&triangle, 5, 4, true}, {&triangle, 1, 7, false}, {&triangle, 9, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointInPolygon(c.poly->data(), c.poly->size(), c.x, c.y), c.inside) << c.x << "," << c.y;
    const std::vector<float> line{0, 0, 10, 10};
    EXPECT_FALSE(pointInPolygon(line.data(), line.size(), 5, 5));
    EXPECT_FALSE(pointInPolygon(nullptr, 0, 0, 0));
}

TEST(SkeletonTest, BoundingBoxPolygonsOfARealExport) {
    ZELLY_REQUIRE_REALDATA();
    auto l = skeltest::load(skeltest::realdata("skeleton-2x/Raggedy Spineboy.json"));
    ASSERT_TRUE(l.data) << l.error;
    Skeleton sk(*l.data);
    sk.updateWorldTransform();
    SkeletonBounds bounds;
    bounds.update(sk);
    EXPECT_TRUE(bounds.polygons().empty());  // the boxes are not shown in the setup pose
    EXPECT_FALSE(bounds.aabbContainsPoint(0, 0));

    ASSERT_TRUE(sk.setAttachment("torso", "ragdoll"));
    ASSERT_TRUE(sk.setAttachment("head", "ragdoll"));
    bounds.update(sk);
    ASSERT_EQ(bounds.polygons().size(), 2u);
    const SkeletonBounds::Polygon* torso = bounds.polygonForSlot("torso");
    ASSERT_TRUE(torso);
    EXPECT_EQ(torso->vertices.size(), 8u);
    EXPECT_EQ(bounds.polygonFor(static_cast<const BoundingBoxAttachment*>(sk.findSlot("torso")->attachment())), torso);
    // The torso box's first vertex (0.62625, -28.95774) in abdomen space, worked
    // through the abdomen's world transform, is where the polygon starts.
    const Bone& abdomen = *sk.findBone("abdomen");
    float wx, wy;
    abdomen.localToWorld(0.62625f, -28.95774f, wx, wy);
    EXPECT_NEAR(torso->vertices[0], wx, kTol);
    EXPECT_NEAR(torso->vertices[1], wy, kTol);
    // The centre of the torso box is inside it and inside the box of the whole;
    // a point far to the side is in neither.
    float cx, cy;
    abdomen.localToWorld(18, 0, cx, cy);
    EXPECT_EQ(bounds.containsPoint(cx, cy), torso);
    EXPECT_TRUE(bounds.aabbContainsPoint(cx, cy));
    EXPECT_EQ(bounds.containsPoint(cx + 300, cy), nullptr);
}
