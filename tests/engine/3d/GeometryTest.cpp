// Boxes, rays, quaternions and the 3D matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Geometry3D.h"

namespace {
using eng::AABB;
using eng::Mat4;
using eng::OBB;
using eng::Quaternion;
using eng::Ray;
using eng::Vec3;

::testing::AssertionResult near3(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    // A NaN in a component makes its comparison false, so such a point counts as different and the
    // test fails.
    if (std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

TEST(Geometry3D, BoxCornersFaceByFaceWithOppositeCornersSharingXAndY) {
    AABB box(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    Vec3 c[8];
    box.getCorners(c);
    EXPECT_EQ(c[0], Vec3(-1, 2, 3));
    EXPECT_EQ(c[1], Vec3(-1, -2, 3));
    EXPECT_EQ(c[2], Vec3(1, -2, 3));
    EXPECT_EQ(c[3], Vec3(1, 2, 3));
    // Corner i pairs with corner 7 - i: 0 with 7, 1 with 6, and so on. A pair shares x and y and
    // differs only in z, so the first four form the face at z = 3 and the last four the one at z =
    // -3.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c[i].z, 3);
        EXPECT_EQ(c[7 - i].z, -3);
        EXPECT_EQ(c[i].x, c[7 - i].x);
        EXPECT_EQ(c[i].y, c[7 - i].y);
    }
}

TEST(Geometry3D, EmptyBoxesMergeToTheOther) {
    AABB empty;
    EXPECT_TRUE(empty.isEmpty());
    AABB box(Vec3(0, 0, 0), Vec3(1, 1, 1));
    empty.merge(box);
    EXPECT_EQ(empty, box);
    // Merging in an empty box must change nothing. If its bounds took part as ordinary numbers,
    // they could stretch the box.
    box.merge(AABB());
    EXPECT_EQ(box, AABB(Vec3(0, 0, 0), Vec3(1, 1, 1)));
    // The added box is flat in z and starts at y = 2, above the first one's top at 1. The result
    // covers the gap too, so y runs from 0 to 3.
    box.merge(AABB(Vec3(-1, 2, 0.5f), Vec3(0, 3, 0.5f)));
    EXPECT_EQ(box, AABB(Vec3(-1, 0, 0), Vec3(1, 3, 1)));
    AABB turned = AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    turned.transform(Mat4::rotation(Quaternion::fromAxisAngle(Vec3::UNIT_Z, eng::kPi / 4)));
    // The box stays aligned to the axes and grows around the turned corners: corner (1, -1) lies
    // sqrt(2) from the centre and lands on the x axis, so max.x goes from 1 to about 1.414.
    EXPECT_NEAR(turned.max.x, std::sqrt(2.f), 1e-5f);
}

TEST(Geometry3D, QuaternionsTurnCounterClockwise) {
    const Quaternion q = Quaternion::fromAxisAngle(Vec3::UNIT_Z, eng::kPi / 2);
    EXPECT_TRUE(near3(q.rotate(Vec3(1, 0, 0)), Vec3(0, 1, 0)));
    // Around y, counter-clockwise takes z to x, the right-handed sense.
    EXPECT_TRUE(near3(Quaternion::fromEulerDegrees(Vec3(0, 90, 0)).rotate(Vec3(0, 0, 1)), Vec3(1, 0, 0)));
    // x first, then z: (0, 1, 0) -> (0, 0, 1) -> stays.
    EXPECT_TRUE(near3(Quaternion::fromEulerDegrees(Vec3(90, 0, 90)).rotate(Vec3(0, 1, 0)), Vec3(0, 0, 1)));
    const Quaternion half = Quaternion::slerp(Quaternion::IDENTITY, q, 0.5f);
    // Half of the quarter turn is 45 degrees, so x and y both become about 0.707.
    EXPECT_TRUE(near3(half.rotate(Vec3(1, 0, 0)), Vec3(std::sqrt(0.5f), std::sqrt(0.5f), 0)));
    // A quaternion of length 0 can't be divided by its length, so it becomes the turn that does
    // nothing.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).getNormalized(), Quaternion::IDENTITY);
}

TEST(Geometry3D, TrsAndLookAt) {
    const Mat4 m = Mat4::fromTRS(Vec3(1, 2, 3), Quaternion::fromAxisAngle(Vec3::UNIT_Z, eng::kPi / 2), Vec3(2, 2, 2));
    // Scale comes first, then the turn, then the move: (1, 0, 0) becomes (2, 0, 0), then (0, 2,
    // 0), then (1, 4, 3). Another order would give another point.
    EXPECT_TRUE(near3(m.transformPoint(Vec3(1, 0, 0)), Vec3(1, 4, 3)));
    const Mat4 view = Mat4::lookAt(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3::UNIT_Y);
    // The view looks along -z, so a target 10 units in front of the eye gets z = -10.
    EXPECT_TRUE(near3(view.transformPoint(Vec3(0, 0, 0)), Vec3(0, 0, -10)));
    EXPECT_TRUE(near3(view.transformPoint(Vec3(1, 2, 0)), Vec3(1, 2, -10)));
    EXPECT_TRUE(near3((m * m.inverse()).transformPoint(Vec3(5, 6, 7)), Vec3(5, 6, 7)));
}

// The distance is compared only when a hit is expected, so the 0 in the missing cases has no
// meaning.
struct RayCase {
    const char* what;
    Vec3 origin, direction;
    bool hits;
    float distance;
};

class RayAgainstBoxes : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayAgainstBoxes, HitsAndMisses) {
    const RayCase& c = GetParam();
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    float d = -1;
    EXPECT_EQ(Ray(c.origin, c.direction).intersects(box, &d), c.hits);
    if (c.hits) {
        EXPECT_NEAR(d, c.distance, 1e-4f);
    }
    // The same box as an oriented box gives the same answer.
    EXPECT_EQ(Ray(c.origin, c.direction).intersects(OBB(box)), c.hits);
}

// A ray touching the edge counts as a hit, and one starting inside hits at distance 0. The slanted
// ray goes from (5, 0, 5) to (1, 0, 1), 4 along each axis; expecting 4 * sqrt(2) means distances
// are true lengths, though the direction is given as (-1, 0, -1) and not as a unit vector.
INSTANTIATE_TEST_SUITE_P(Rays, RayAgainstBoxes,
                         ::testing::Values(RayCase{"straight on", {0, 0, 10}, {0, 0, -1}, true, 9},
                                           RayCase{"past the side", {1.5f, 0, 10}, {0, 0, -1}, false, 0},
                                           RayCase{"on the edge", {1, 0, 10}, {0, 0, -1}, true, 9},
                                           RayCase{"pointing away", {0, 0, 10}, {0, 0, 1}, false, 0},
                                           RayCase{"from inside", {0, 0, 0}, {0, 1, 0}, true, 0},
                                           RayCase{"slanted in", {5, 0, 5}, {-1, 0, -1}, true,
                                                   4 * std::sqrt(2.f)},
                                           RayCase{"slanted past", {5, 0, 5}, {-1, 0, 1}, false, 0},
                                           RayCase{"parallel outside", {0, 2, 5}, {0, 0, -1}, false, 0}));

TEST(Geometry3D, AnOrientedBoxFollowsItsTransform) {
    OBB box(AABB(Vec3(-1, -0.1f, -1), Vec3(1, 0.1f, 1)));
    // Turned 90 degrees around z, scaled 10 and moved to (100, 0, 0): a slab
    // standing up, 20 high and 2 thin along x.
    box.transform(Mat4::translation(100, 0, 0) * Mat4::rotation(Quaternion::fromAxisAngle(Vec3::UNIT_Z, eng::kPi / 2)) *
                  Mat4::scale(10, 10, 10));
    EXPECT_TRUE(near3(box.center, Vec3(100, 0, 0)));
    // Extents are half sizes along the box's own axes, which turn with it. Its x extent is 1 * 10
    // = 10 though that axis now points up, and its y extent is 0.1 * 10 = 1.
    EXPECT_NEAR(box.extents.x, 10, 1e-4f);
    EXPECT_NEAR(box.extents.y, 1, 1e-4f);
    // In world x the slab covers 99 to 101, so 100.5 hits and 102 misses, while y = 9 is still
    // inside its reach of 10.
    EXPECT_TRUE(Ray(Vec3(100.5f, 9, 50), Vec3(0, 0, -1)).intersects(box));
    EXPECT_FALSE(Ray(Vec3(102, 0, 50), Vec3(0, 0, -1)).intersects(box));
    EXPECT_TRUE(box.containPoint(Vec3(100, -9.5f, 0)));
    // Without the turn the box would reach from 90 to 110 in x and hold this point, so the check
    // fails if the rotation is lost.
    EXPECT_FALSE(box.containPoint(Vec3(105, 0, 0)));
}

} // namespace
