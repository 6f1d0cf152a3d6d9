#pragma once
// Easing: wraps an interval action and reshapes its progress curve.
// The easing curves themselves are plain functions in eng::tweenfunc; the
// frame timelines (engine/timeline) pick them by tween type number.
#include <cstddef>

#include "engine/actions/ActionInterval.h"

namespace eng {

namespace tweenfunc {
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float quadEaseIn(float t);
float quadEaseOut(float t);
float quadEaseInOut(float t);
float cubicEaseIn(float t);
float cubicEaseOut(float t);
float cubicEaseInOut(float t);
float quartEaseIn(float t);
float quartEaseOut(float t);
float quartEaseInOut(float t);
float quintEaseIn(float t);
float quintEaseOut(float t);
float quintEaseInOut(float t);
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
float circEaseIn(float t);
float circEaseOut(float t);
float circEaseInOut(float t);
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
float elasticEaseInOut(float t, float period);
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);

// Cubic Bézier easing from (0, 0) to (1, 1) with the control points
// (cx1, cy1) and (cx2, cy2): the y of the curve point whose x is `x`.
float bezierEase(float cx1, float cy1, float cx2, float cy2, float x);

// The tween types of the editor's 2.x timeline files ("EasingData" "Type"),
// numbered as those files number them. Every number and its curve are in one
// table in ActionEase.cpp.
enum TweenType : int {
    CUSTOM_EASING = -1,  // a Bézier through the frame's easing points
    Linear = 0,
    Sine_EaseIn = 1,
    Sine_EaseOut = 2,
    Sine_EaseInOut = 3,
    Quad_EaseIn = 4,
    Quad_EaseOut = 5,
    Quad_EaseInOut = 6,
    Cubic_EaseIn = 7,
    Cubic_EaseOut = 8,
    Cubic_EaseInOut = 9,
    Quart_EaseIn = 10,
    Quart_EaseOut = 11,
    Quart_EaseInOut = 12,
    Quint_EaseIn = 13,
    Quint_EaseOut = 14,
    Quint_EaseInOut = 15,
    Expo_EaseIn = 16,
    Expo_EaseOut = 17,
    Expo_EaseInOut = 18,
    Circ_EaseIn = 19,
    Circ_EaseOut = 20,
    Circ_EaseInOut = 21,
    Elastic_EaseIn = 22,   // period 0.3
    Elastic_EaseOut = 23,
    Elastic_EaseInOut = 24,
    Back_EaseIn = 25,
    Back_EaseOut = 26,
    Back_EaseInOut = 27,
    Bounce_EaseIn = 28,
    Bounce_EaseOut = 29,
    Bounce_EaseInOut = 30,
};

// The name of a tween type ("Sine_EaseIn"), or null for a number outside the table.
const char* tweenTypeName(int type);
bool isTweenType(int type);

// Progress t (0..1) eased by `type`. CUSTOM_EASING reads `points` as x0, y0,
// x1, y1, x2, y2, x3, y3: the curve runs from (0, 0) to (1, 1) with the second
// and third points as its control points; with fewer than four points it is
// linear. A number outside the table is linear. t = 0 and t = 1 pass through
// unchanged, and a curve that gives no finite number gives t.
float tweenTo(float t, int type, const float* points = nullptr, size_t pointCount = 0);
} // namespace tweenfunc

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    [[nodiscard]] bool init(ActionInterval* action);
    ActionInterval* getInnerAction() const { return _inner; }

    ActionEase* clone() const override = 0;
    ActionEase* reverse() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const Action* stepsInto() const override;

protected:
    ActionEase() = default;
    ActionInterval* _inner = nullptr;
};

// Easings with a rate (the exponent of the power curve).
class EaseRateAction : public ActionEase {
public:
    [[nodiscard]] bool init(ActionInterval* action, float rate);
    float getRate() const { return _rate; }
    void setRate(float r) { _rate = r; }

protected:
    EaseRateAction() = default;
    float _rate = 2;
};

// Elastic easings with a period (0.3 by default).
class EaseElastic : public ActionEase {
public:
    [[nodiscard]] bool init(ActionInterval* action, float period);
    float getPeriod() const { return _period; }
    void setPeriod(float p) { _period = p; }

protected:
    EaseElastic() = default;
    float _period = 0.3f;
};

#define ENG_DECLARE_EASE(Name)                          \
    class Name : public ActionEase {                    \
    public:                                             \
        static Name* create(ActionInterval* action);    \
        Name() = default;                               \
        Name* clone() const override;                   \
        ActionEase* reverse() const override;           \
        void update(float t) override;                  \
    };

#define ENG_DECLARE_EASE_RATE(Name)                                  \
    class Name : public EaseRateAction {                             \
    public:                                                          \
        static Name* create(ActionInterval* action, float rate);     \
        Name() = default;                                            \
        Name* clone() const override;                                \
        ActionEase* reverse() const override;                        \
        void update(float t) override;                               \
    };

#define ENG_DECLARE_EASE_ELASTIC(Name)                                         \
    class Name : public EaseElastic {                                          \
    public:                                                                    \
        static Name* create(ActionInterval* action, float period = 0.3f);      \
        Name() = default;                                                      \
        Name* clone() const override;                                          \
        ActionEase* reverse() const override;                                  \
        void update(float t) override;                                         \
    };

ENG_DECLARE_EASE_RATE(EaseIn)
ENG_DECLARE_EASE_RATE(EaseOut)
ENG_DECLARE_EASE_RATE(EaseInOut)
ENG_DECLARE_EASE(EaseSineIn)
ENG_DECLARE_EASE(EaseSineOut)
ENG_DECLARE_EASE(EaseSineInOut)
ENG_DECLARE_EASE(EaseQuadraticActionIn)
ENG_DECLARE_EASE(EaseQuadraticActionOut)
ENG_DECLARE_EASE(EaseQuadraticActionInOut)
ENG_DECLARE_EASE(EaseCubicActionIn)
ENG_DECLARE_EASE(EaseCubicActionOut)
ENG_DECLARE_EASE(EaseCubicActionInOut)
ENG_DECLARE_EASE(EaseQuarticActionIn)
ENG_DECLARE_EASE(EaseQuarticActionOut)
ENG_DECLARE_EASE(EaseQuarticActionInOut)
ENG_DECLARE_EASE(EaseQuinticActionIn)
ENG_DECLARE_EASE(EaseQuinticActionOut)
ENG_DECLARE_EASE(EaseQuinticActionInOut)
ENG_DECLARE_EASE(EaseExponentialIn)
ENG_DECLARE_EASE(EaseExponentialOut)
ENG_DECLARE_EASE(EaseExponentialInOut)
ENG_DECLARE_EASE(EaseCircleActionIn)
ENG_DECLARE_EASE(EaseCircleActionOut)
ENG_DECLARE_EASE(EaseCircleActionInOut)
ENG_DECLARE_EASE_ELASTIC(EaseElasticIn)
ENG_DECLARE_EASE_ELASTIC(EaseElasticOut)
ENG_DECLARE_EASE_ELASTIC(EaseElasticInOut)
ENG_DECLARE_EASE(EaseBackIn)
ENG_DECLARE_EASE(EaseBackOut)
ENG_DECLARE_EASE(EaseBackInOut)
ENG_DECLARE_EASE(EaseBounceIn)
ENG_DECLARE_EASE(EaseBounceOut)
ENG_DECLARE_EASE(EaseBounceInOut)

#undef ENG_DECLARE_EASE
#undef ENG_DECLARE_EASE_RATE
#undef ENG_DECLARE_EASE_ELASTIC

// Shorter names for the polynomial easings.
using EaseQuadraticIn = EaseQuadraticActionIn;
using EaseQuadraticOut = EaseQuadraticActionOut;
using EaseQuadraticInOut = EaseQuadraticActionInOut;
using EaseCubicIn = EaseCubicActionIn;
using EaseCubicOut = EaseCubicActionOut;
using EaseCubicInOut = EaseCubicActionInOut;
using EaseQuarticIn = EaseQuarticActionIn;
using EaseQuarticOut = EaseQuarticActionOut;
using EaseQuarticInOut = EaseQuarticActionInOut;
using EaseQuinticIn = EaseQuinticActionIn;
using EaseQuinticOut = EaseQuinticActionOut;
using EaseQuinticInOut = EaseQuinticActionInOut;
using EaseCircleIn = EaseCircleActionIn;
using EaseCircleOut = EaseCircleActionOut;
using EaseCircleInOut = EaseCircleActionInOut;

} // namespace eng
