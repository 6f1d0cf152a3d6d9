// The tween type numbers of the 2.x timeline files and their curves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"

namespace eng {
namespace {

namespace tf = tweenfunc;

// Checks the tween functions against a list of rows, each pairing a number and a name with the
// curve expected for it. A parameterised suite runs once per row and compares the name, five inner
// points and both ends. The plain tests after it cover what the rows do not: values worked out by
// hand, custom easing from an array of points, and the fall back to linear for unknown numbers or
// unusable points.
struct TweenCase {
    int number;  // as written in "EasingData" "Type"
    const char* name;
    std::function<float(float)> curve;
};

// Written out here, apart from the table in the engine, so that a shifted or
// swapped entry there shows up.
const std::vector<TweenCase>& tweenCases() {
    // Built on the first call and then shared, so the suite gets a full list whatever order
    // globals are set up in. The elastic rows need lambdas because those functions take a second
    // argument; tweenTo has to use the same 0.3 to match.
    static const std::vector<TweenCase> cases = {
        {0, "Linear", [](float t) { return t; }},
        {1, "Sine_EaseIn", tf::sineEaseIn},
        {2, "Sine_EaseOut", tf::sineEaseOut},
        {3, "Sine_EaseInOut", tf::sineEaseInOut},
        {4, "Quad_EaseIn", tf::quadEaseIn},
        {5, "Quad_EaseOut", tf::quadEaseOut},
        {6, "Quad_EaseInOut", tf::quadEaseInOut},
        {7, "Cubic_EaseIn", tf::cubicEaseIn},
        {8, "Cubic_EaseOut", tf::cubicEaseOut},
        {9, "Cubic_EaseInOut", tf::cubicEaseInOut},
        {10, "Quart_EaseIn", tf::quartEaseIn},
        {11, "Quart_EaseOut", tf::quartEaseOut},
        {12, "Quart_EaseInOut", tf::quartEaseInOut},
        {13, "Quint_EaseIn", tf::quintEaseIn},
        {14, "Quint_EaseOut", tf::quintEaseOut},
        {15, "Quint_EaseInOut", tf::quintEaseInOut},
        {16, "Expo_EaseIn", tf::expoEaseIn},
        {17, "Expo_EaseOut", tf::expoEaseOut},
        {18, "Expo_EaseInOut", tf::expoEaseInOut},
        {19, "Circ_EaseIn", tf::circEaseIn},
        {20, "Circ_EaseOut", tf::circEaseOut},
        {21, "Circ_EaseInOut", tf::circEaseInOut},
        {22, "Elastic_EaseIn", [](float t) { return tf::elasticEaseIn(t, 0.3f); }},
        {23, "Elastic_EaseOut", [](float t) { return tf::elasticEaseOut(t, 0.3f); }},
        {24, "Elastic_EaseInOut", [](float t) { return tf::elasticEaseInOut(t, 0.3f); }},
        {25, "Back_EaseIn", tf::backEaseIn},
        {26, "Back_EaseOut", tf::backEaseOut},
        {27, "Back_EaseInOut", tf::backEaseInOut},
        {28, "Bounce_EaseIn", tf::bounceEaseIn},
        {29, "Bounce_EaseOut", tf::bounceEaseOut},
        {30, "Bounce_EaseInOut", tf::bounceEaseInOut},
    };
    return cases;
}

class TweenTypeTable : public ::testing::TestWithParam<TweenCase> {};

TEST_P(TweenTypeTable, NumberGivesItsNamedCurve) {
    const TweenCase& c = GetParam();
    EXPECT_TRUE(tf::isTweenType(c.number));
    ASSERT_NE(tf::tweenTypeName(c.number), nullptr);
    EXPECT_STREQ(tf::tweenTypeName(c.number), c.name);
    // Inner points only: EXPECT_FLOAT_EQ allows a few units of rounding, while the ends below must
    // match exactly.
    for (float t : {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}) {
        EXPECT_FLOAT_EQ(tf::tweenTo(t, c.number), c.curve(t)) << c.name << " at " << t;
    }
    // Both ends pass through unchanged.
    EXPECT_EQ(tf::tweenTo(0, c.number), 0.0f);
    EXPECT_EQ(tf::tweenTo(1, c.number), 1.0f);
}

// The row's name becomes the test's suffix, so names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryEntry, TweenTypeTable, ::testing::ValuesIn(tweenCases()),
                         [](const ::testing::TestParamInfo<TweenCase>& i) { return std::string(i.param.name); });

TEST(TweenType, CurvesAreTheEditorsShapes) {
    // A few values worked out by hand, so the table is not only compared with itself.
    EXPECT_NEAR(tf::tweenTo(0.5f, tf::Quad_EaseIn), 0.25f, 1e-6f);
    EXPECT_NEAR(tf::tweenTo(0.5f, tf::Quad_EaseOut), 0.75f, 1e-6f);
    EXPECT_NEAR(tf::tweenTo(0.5f, tf::Cubic_EaseIn), 0.125f, 1e-6f);
    EXPECT_NEAR(tf::tweenTo(0.5f, tf::Sine_EaseOut), std::sin(3.14159265f / 4), 1e-6f);
    // Second arc of the bounce: 0.5 - 1.5/2.75 is about -0.04545, and 7.5625 times its square plus
    // 0.75 gives 0.765625.
    EXPECT_NEAR(tf::tweenTo(0.5f, tf::Bounce_EaseOut), 0.765625f, 1e-6f);
    // Back overshoots below 0 early on.
    EXPECT_LT(tf::tweenTo(0.2f, tf::Back_EaseIn), 0.0f);
}

TEST(TweenType, CustomEasingIsTheBezierOfTheFramePoints) {
    // (0,0) (0.42,0) (0.58,1) (1,1): the usual ease-in-out curve.
    const float points[] = {0, 0, 0.42f, 0, 0.58f, 1, 1, 1};
    EXPECT_EQ(tf::CUSTOM_EASING, -1);
    EXPECT_STREQ(tf::tweenTypeName(-1), "CUSTOM_EASING");
    // The last argument counts floats, not points: 8 is four points, and the 6 further down is
    // three. This curve is symmetric about (0.5, 0.5), so half the time gives half the way.
    EXPECT_NEAR(tf::tweenTo(0.5f, tf::CUSTOM_EASING, points, 8), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(tf::tweenTo(0.25f, tf::CUSTOM_EASING, points, 8), tf::bezierEase(0.42f, 0, 0.58f, 1, 0.25f));
    // The slow start gives about 0.129 here. It also proves the points were used, as the linear
    // fallback would return 0.25.
    EXPECT_LT(tf::tweenTo(0.25f, tf::CUSTOM_EASING, points, 8), 0.25f);
    // Fewer than four points: linear.
    EXPECT_FLOAT_EQ(tf::tweenTo(0.25f, tf::CUSTOM_EASING, points, 6), 0.25f);
    EXPECT_FLOAT_EQ(tf::tweenTo(0.25f, tf::CUSTOM_EASING), 0.25f);
}

TEST(TweenType, NumbersOutsideTheTableAreLinear) {
    // -2 and 31 lie right beside the known numbers, -1 to 30, so a bound that is off by one fails.
    for (int n : {-2, 31, 100, 10000, -1000000}) {
        EXPECT_FALSE(tf::isTweenType(n)) << n;
        EXPECT_EQ(tf::tweenTypeName(n), nullptr) << n;
        EXPECT_FLOAT_EQ(tf::tweenTo(0.3f, n), 0.3f) << n;
    }
}

// The inner points are (inf, -inf) and (inf, inf), so a weighted sum of their y values is NaN. The
// expected result is the time itself, 0.4.
TEST(TweenType, PointsThatGiveNoNumberFallBackToLinear) {
    const float inf = std::numeric_limits<float>::infinity();
    const float points[] = {0, 0, inf, -inf, inf, inf, 1, 1};
    EXPECT_FLOAT_EQ(tf::tweenTo(0.4f, tf::CUSTOM_EASING, points, 8), 0.4f);
}

} // namespace
} // namespace eng
