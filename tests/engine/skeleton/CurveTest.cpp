// Key curves: linear, stepped and cubic Bézier, in both written forms.
#include "support/SkelTestUtil.h"

using namespace eng::skel;

TEST(CurveTest, BezierEaseValues) {
    // Expected values solved independently (bisection on x(t), then y(t)).
    struct Case {
        float cx1, cy1, cx2, cy2, x, y;
    };
    const Case cases[] = {
        {0.25f, 0, 0.75f, 1, 0.5f, 0.5f},            // symmetric ease: the middle stays
        {0.25f, 0, 0.75f, 1, 0.25f, 0.1823561f},
        {0.25f, 0, 0.75f, 1, 0.1f, 0.0397886f},
        {0.359f, 0.47f, 0.647f, 0.75f, 0.3f, 0.3674328f},  // a curve of the goblins' walk
        {0.42f, 0, 1, 1, 0.7f, 0.5548140f},
        {1, 0, 1, 0, 0.5f, 0.0087800f},              // steep at the end
        {0, 1, 0, 1, 0.5f, 0.9912200f},              // steep at the start
        {0, 0, 1, 1, 0.37f, 0.37f},                  // control points on the diagonal: linear
        {0.25f, 0, 0.75f, 1, 0, 0},
        {0.25f, 0, 0.75f, 1, 1, 1},
        {0.25f, 0, 0.75f, 1, -0.5f, 0},
        {0.25f, 0, 0.75f, 1, 1.5f, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(bezierEase(c.cx1, c.cy1, c.cx2, c.cy2, c.x), c.y, 1e-5f)
            << c.cx1 << " " << c.cy1 << " " << c.cx2 << " " << c.cy2 << " at " << c.x;
}

TEST(CurveTest, LinearAndStepped) {
    Curve linear;
    Curve stepped;
    stepped.type = CurveType::Stepped;
    for (float t : {0.0f, 0.3f, 0.99f}) {
        EXPECT_FLOAT_EQ(linear.apply(t), t);
        EXPECT_FLOAT_EQ(stepped.apply(t), 0);
    }
    EXPECT_FLOAT_EQ(stepped.apply(1), 1);
}

TEST(CurveTest, CurvesShapeTheKeyedValues) {
    auto l = skeltest::load(skeltest::fixture("puppet.json"));
    ASSERT_TRUE(l.data) << l.error;
    Skeleton sk(*l.data);
    const Animation& ease = *l.data->findAnimation("ease");   // "curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1
    const Animation& grow = *l.data->findAnimation("grow");   // "curve": [0.25, 0, 0.75, 1] over 2 s
    const Animation& jump = *l.data->findAnimation("jump");   // "curve": "stepped" until 0.5
    struct Case {
        const Animation* anim;
        float time;
        const char* bone;
        float Bone::*field;
        float expected;
    };
    const Case cases[] = {
        {&ease, 0.25f, "root", &Bone::x, 100 * 0.1823561f},
        {&ease, 0.5f, "root", &Bone::x, 50},
        {&ease, 1.0f, "root", &Bone::x, 100},
        // setup scale 2 x (1 + (2 - 1) 0.1823561); linear fraction 0.5 / 2 = 0.25
        {&grow, 0.5f, "arm", &Bone::scaleX, 2 * (1 + 0.1823561f)},
        {&grow, 0.5f, "arm", &Bone::scaleY, 0.5f * (1 + 2 * 0.1823561f)},
        {&grow, 1.0f, "arm", &Bone::scaleX, 2 * 1.5f},
        {&jump, 0.0f, "body", &Bone::y, 20},
        {&jump, 0.49f, "body", &Bone::y, 20},
        {&jump, 0.5f, "body", &Bone::y, 120},
    };
    for (const Case& c : cases) {
        sk.setToSetupPose();
        c.anim->apply(sk, c.time, 1.0f);
        EXPECT_NEAR(sk.findBone(c.bone)->*c.field, c.expected, 1e-3f) << c.anim->name << " at " << c.time;
    }
}

TEST(CurveTest, RealExportCurve) {
    ZELLY_REQUIRE_REALDATA();
    auto l = skeltest::load(skeltest::realdata("skeleton-2x/Gauge.json"));
    ASSERT_TRUE(l.data) << l.error;
    Skeleton sk(*l.data);
    // "Fill": Bar scale x from 0.002 to 1 over 1 s with [0.25, 0, 0.75, 1]:
    // at 0.25 s, 0.002 + 0.998 x 0.1823561 = 0.1839914.
    l.data->findAnimation("Fill")->apply(sk, 0.25f, false, 1.0f);
    EXPECT_NEAR(sk.findBone("Bar")->scaleX, 0.1839914f, 1e-5f);
    EXPECT_NEAR(sk.findBone("Bar")->scaleY, 1, 1e-6f);
}
