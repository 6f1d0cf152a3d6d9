#pragma once
// Easing: wraps an interval action and reshapes its progress curve.
// The easing curves themselves are plain functions in eng::tweenfunc.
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
