/*
 * Bends the progress of interval actions: an ease takes t, passes it through a curve and hands the
 * result to its inner action's update. The curves are plain functions in tweenfunc, and tweenTo
 * reaches most of them by number through a table. ActionEase holds the inner action and its
 * lifecycle, while the macros near the end write create, clone, reverse and update for each ease
 * class. The inner action is started and stopped along with the ease but gets no step from it.
 * init must have succeeded before the other calls, since they use the inner action without a
 * check.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

#include "engine/base/Log.h"

namespace eng {

// --- curves ------------------------------------------------------------------

namespace tweenfunc {
namespace {
constexpr float kHalfPi = kPi / 2;
// Sets how far the back curves swing past their ends: with this value backEaseIn dips to about
// -0.1 near t = 0.42 before it rises.
constexpr float kBackOvershoot = 1.70158f;
// The in-out curve halves its result, so it needs a larger value to keep a dip of about 0.1.
constexpr float kBackInOutOvershoot = 1.70158f * 1.525f;
} // namespace

float easeIn(float t, float rate) { return std::pow(t, rate); }
// The inverse function of easeIn at the same rate: at rate 2, easeIn takes 0.5 to 0.25 and easeOut
// takes 0.25 back to 0.5. The rate must not be 0.
float easeOut(float t, float rate) { return std::pow(t, 1 / rate); }
// Doubles t so that each half of the time runs a full curve at half height, the second half
// mirrored. At rate 2, 0.25 gives 0.5 * 0.5^2 = 0.125 and 0.75 gives 1 - 0.125 = 0.875. The other
// in-out curves are built on the same idea.
float easeInOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}

float sineEaseIn(float t) { return 1 - std::cos(t * kHalfPi); }
float sineEaseOut(float t) { return std::sin(t * kHalfPi); }
float sineEaseInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

float quadEaseIn(float t) { return t * t; }
// Equals 1 - (1 - t)^2, the ease-in turned around: 0.5 gives 0.75.
float quadEaseOut(float t) { return -t * (t - 2); }
float quadEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t;
    t -= 1;
    return -0.5f * (t * (t - 2) - 1);
}

float cubicEaseIn(float t) { return t * t * t; }
float cubicEaseOut(float t) {
    // Shifts t to -1..0, where the cube rises from -1 to 0, and the added 1 lifts it to 0..1: 0.5
    // gives -0.125 + 1 = 0.875.
    t -= 1;
    return t * t * t + 1;
}
float cubicEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t;
    // The second half now runs from -1 to 0: 0.75 is doubled to 1.5, becomes -0.5 and gives 0.5 *
    // (-0.125 + 2) = 0.9375.
    t -= 2;
    return 0.5f * (t * t * t + 2);
}

float quartEaseIn(float t) { return t * t * t * t; }
float quartEaseOut(float t) {
    t -= 1;
    // An even power loses the sign of the shifted t, so the term is negated here, unlike in the
    // cubic and quintic curves: 0.5 gives -(0.0625 - 1) = 0.9375.
    return -(t * t * t * t - 1);
}
float quartEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t;
    t -= 2;
    return -0.5f * (t * t * t * t - 2);
}

float quintEaseIn(float t) { return t * t * t * t * t; }
float quintEaseOut(float t) {
    t -= 1;
    return t * t * t * t * t + 1;
}
float quintEaseInOut(float t) {
    t *= 2;
    if (t < 1) return 0.5f * t * t * t * t * t;
    t -= 2;
    return 0.5f * (t * t * t * t * t + 2);
}

// The power is still 2^-10, about 0.001, at t = 0, so the start is returned as an exact 0.
// expoEaseOut does the same for its end at 1.
float expoEaseIn(float t) { return t == 0 ? 0 : std::pow(2.0f, 10 * (t - 1)); }
float expoEaseOut(float t) { return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float expoEaseInOut(float t) {
    if (t == 0 || t == 1) return t;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

// The max keeps the root's argument from going below 0 when t lies past 1, as it can when one ease
// wraps another; the root would otherwise be NaN.
float circEaseIn(float t) { return 1 - std::sqrt(std::max(0.0f, 1 - t * t)); }
float circEaseOut(float t) {
    t -= 1;
    return std::sqrt(std::max(0.0f, 1 - t * t));
}
float circEaseInOut(float t) {
    t *= 2;
    if (t < 1) return -0.5f * (std::sqrt(std::max(0.0f, 1 - t * t)) - 1);
    t -= 2;
    return 0.5f * (std::sqrt(std::max(0.0f, 1 - t * t)) + 1);
}

float elasticEaseIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    // A quarter period of shift puts the sine at -1 when the shifted t reaches 0, so the curve
    // arrives at exactly 1. The far end keeps a small remainder of the swing, which is why 0 and 1
    // are returned directly above. The period must not be 0.
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}
float elasticEaseOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}
float elasticEaseInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    // Runs from -1 to 1, with the swing largest at 0. Both branches give 0.5 there, so the halves
    // join without a jump.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

float backEaseIn(float t) {
    const float s = kBackOvershoot;
    return t * t * ((s + 1) * t - s);
}
float backEaseOut(float t) {
    const float s = kBackOvershoot;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
float backEaseInOut(float t) {
    const float s = kBackInOutOvershoot;
    t *= 2;
    if (t < 1) return t * t * ((s + 1) * t - s) / 2;
    t -= 2;
    return t * t * ((s + 1) * t + s) / 2 + 1;
}

namespace {
// Four parabolas of the same steepness, 7.5625 = 2.75^2, that meet at height 1. The first reaches
// 1 at t = 1/2.75. The second has its lowest point, 0.75, at 1.5/2.75 and is back at 1 at 2/2.75,
// since 7.5625 * (0.5/2.75)^2 = 0.25. The last two dip to 0.9375 and 0.984375. Changing one
// constant alone would break the joins.
float bounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
} // namespace

float bounceEaseIn(float t) { return 1 - bounce(1 - t); }
float bounceEaseOut(float t) { return bounce(t); }
float bounceEaseInOut(float t) {
    // The first half is bounceEaseIn at double speed and half height; the line below does the same
    // with bounceEaseOut, raised by 0.5.
    if (t < 0.5f) return (1 - bounce(1 - t * 2)) * 0.5f;
    return bounce(t * 2 - 1) * 0.5f + 0.5f;
}

// Eases along a cubic curve from (0, 0) to (1, 1) with two control points, where x is time and y
// is progress. It first finds the curve parameter whose x is xIn and then returns the y there.
// Control x values within 0..1 keep x from running backwards, so that there is a single answer;
// the y values may lie outside to overshoot.
float bezierEase(float cx1, float cy1, float cx2, float cy2, float xIn) {
    if (xIn <= 0) return 0;
    if (xIn >= 1) return 1;
    const double x = xIn;
    // B(t) = 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3, per coordinate.
    auto bez = [](double p1, double p2, double t) {
        double mt = 1 - t;
        return 3 * mt * mt * t * p1 + 3 * mt * t * t * p2 + t * t * t;
    };
    auto dbez = [](double p1, double p2, double t) {
        double mt = 1 - t;
        return 3 * mt * mt * p1 + 6 * mt * t * (p2 - p1) + 3 * t * t * (1 - p2);
    };
    // Solve x(t) = x: Newton steps kept inside a shrinking bracket.
    double lo = 0, hi = 1, t = x;
    // The 50 rounds are a cap; the loop normally leaves as soon as x is matched to within 1e-9.
    for (int i = 0; i < 50; ++i) {
        double err = bez(cx1, cx2, t) - x;
        if (std::fabs(err) < 1e-9) break;
        // The sign of the error tells which side of the solution t is on, so the solution stays
        // between lo and hi.
        if (err > 0) hi = t;
        else lo = t;
        double slope = dbez(cx1, cx2, t);
        // A nearly flat curve would send the Newton step far away, so the middle of the bracket is
        // taken instead.
        double next = std::fabs(slope) > 1e-12 ? t - err / slope : (lo + hi) / 2;
        // Also bisects when the step lands on or outside the bracket. Written as a negation so
        // that a NaN, for which both comparisons are false, is replaced as well.
        if (!(next > lo && next < hi)) next = (lo + hi) / 2;
        t = next;
    }
    return static_cast<float>(bez(cy1, cy2, t));
}


// --- tween types ---------------------------------------------------------------

namespace {
// Fixed here because the table's curves take t alone and have no room for a period.
constexpr float kElasticPeriod = 0.3f;
float linear(float t) { return t; }

// A null curve marks the type whose shape comes from the caller's points; linear has a real
// function so that the two stay apart.
struct TweenEntry {
    TweenType type;
    const char* name;
    float (*curve)(float);
};

// The one table of tween type numbers; entry i has the number i - 1.
constexpr TweenEntry kTweens[] = {
    {CUSTOM_EASING, "CUSTOM_EASING", nullptr},
    {Linear, "Linear", linear},
    {Sine_EaseIn, "Sine_EaseIn", sineEaseIn},
    {Sine_EaseOut, "Sine_EaseOut", sineEaseOut},
    {Sine_EaseInOut, "Sine_EaseInOut", sineEaseInOut},
    {Quad_EaseIn, "Quad_EaseIn", quadEaseIn},
    {Quad_EaseOut, "Quad_EaseOut", quadEaseOut},
    {Quad_EaseInOut, "Quad_EaseInOut", quadEaseInOut},
    {Cubic_EaseIn, "Cubic_EaseIn", cubicEaseIn},
    {Cubic_EaseOut, "Cubic_EaseOut", cubicEaseOut},
    {Cubic_EaseInOut, "Cubic_EaseInOut", cubicEaseInOut},
    {Quart_EaseIn, "Quart_EaseIn", quartEaseIn},
    {Quart_EaseOut, "Quart_EaseOut", quartEaseOut},
    {Quart_EaseInOut, "Quart_EaseInOut", quartEaseInOut},
    {Quint_EaseIn, "Quint_EaseIn", quintEaseIn},
    {Quint_EaseOut, "Quint_EaseOut", quintEaseOut},
    {Quint_EaseInOut, "Quint_EaseInOut", quintEaseInOut},
    {Expo_EaseIn, "Expo_EaseIn", expoEaseIn},
    {Expo_EaseOut, "Expo_EaseOut", expoEaseOut},
    {Expo_EaseInOut, "Expo_EaseInOut", expoEaseInOut},
    {Circ_EaseIn, "Circ_EaseIn", circEaseIn},
    {Circ_EaseOut, "Circ_EaseOut", circEaseOut},
    {Circ_EaseInOut, "Circ_EaseInOut", circEaseInOut},
    {Elastic_EaseIn, "Elastic_EaseIn", [](float t) { return elasticEaseIn(t, kElasticPeriod); }},
    {Elastic_EaseOut, "Elastic_EaseOut", [](float t) { return elasticEaseOut(t, kElasticPeriod); }},
    {Elastic_EaseInOut, "Elastic_EaseInOut", [](float t) { return elasticEaseInOut(t, kElasticPeriod); }},
    {Back_EaseIn, "Back_EaseIn", backEaseIn},
    {Back_EaseOut, "Back_EaseOut", backEaseOut},
    {Back_EaseInOut, "Back_EaseInOut", backEaseInOut},
    {Bounce_EaseIn, "Bounce_EaseIn", bounceEaseIn},
    {Bounce_EaseOut, "Bounce_EaseOut", bounceEaseOut},
    {Bounce_EaseInOut, "Bounce_EaseInOut", bounceEaseInOut},
};
constexpr int kTweenCount = static_cast<int>(sizeof(kTweens) / sizeof(kTweens[0]));

// Checked at compile time because entryFor finds an entry by position without comparing its type.
// An entry added out of order stops the build.
constexpr bool tableInOrder() {
    for (int i = 0; i < kTweenCount; ++i) {
        if (kTweens[i].type != i - 1) return false;
    }
    return true;
}
static_assert(tableInOrder(), "entry i of the tween table has the number i - 1");

const TweenEntry* entryFor(int type) {
    // The table has 32 entries, so types -1 to 30 are accepted: -1 reads entry 0 and 30 reads
    // entry 31. Other numbers give null.
    return type >= -1 && type < kTweenCount - 1 ? &kTweens[type + 1] : nullptr;
}
} // namespace

const char* tweenTypeName(int type) {
    const TweenEntry* e = entryFor(type);
    return e ? e->name : nullptr;
}

bool isTweenType(int type) { return entryFor(type) != nullptr; }

float tweenTo(float t, int type, const float* points, size_t pointCount) {
    // The ends are returned before the type is looked at, so a tween starts and lands exactly
    // whatever its curve.
    if (t == 0 || t == 1) return t;
    const TweenEntry* e = entryFor(type);
    float v = t;
    if (e && e->curve) {
        v = e->curve(t);
    } else if (e && points && pointCount >= 4 * 2) {
        // The points are four x-y pairs, eight floats. Just the middle two pairs are read, since
        // bezierEase fixes the ends at (0, 0) and (1, 1).
        v = bezierEase(points[2], points[3], points[4], points[5], t);
    }
    // An unknown type or too few points has left v at t, so the tween runs evenly; a curve result
    // that is infinite or NaN falls back to the same.
    return std::isfinite(v) ? v : t;
}
} // namespace tweenfunc

// --- ActionEase --------------------------------------------------------------

bool ActionEase::init(ActionInterval* action) {
    if (!action) {
        logPrint(LOG_WARN, "Action", "ease: no inner action");
        return false;
    }
    // This reference is the one the destructor gives back.
    action->retain();
    _inner = action;
    // The ease takes over the inner action's length as it is now; a later setDuration on the inner
    // action does not change it.
    return ActionInterval::init(action->getDuration());
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Undoes startWithTarget in the opposite order, so the ease is still bound while its inner
    // action stops.
    _inner->stop();
    ActionInterval::stop();
}

// Passes t on unbent; the classes made by the macros override this with their curve.
void ActionEase::update(float t) { _inner->update(t); }

const Action* ActionEase::stepsInto() const { return _inner; }

bool EaseRateAction::init(ActionInterval* action, float rate) {
    _rate = rate;
    return ActionEase::init(action);
}

bool EaseElastic::init(ActionInterval* action, float period) {
    _period = period;
    return ActionEase::init(action);
}

// Curves fixed at both ends: t = 0 and t = 1 pass through exactly.
#define ENG_DEFINE_EASE(Name, curve, Reverse)                                            \
    Name* Name::create(ActionInterval* action) { return createWithInit<Name>(action); }   \
    Name* Name::clone() const { return create(_inner->clone()); }                         \
    ActionEase* Name::reverse() const { return Reverse::create(_inner->reverse()); }      \
    void Name::update(float t) { _inner->update(t == 0 || t == 1 ? t : curve(t)); }

// reverseRate is an expression placed inside reverse, so _rate in it means the rate of the ease
// being reversed.
#define ENG_DEFINE_EASE_RATE(Name, curve, Reverse, reverseRate)                                   \
    Name* Name::create(ActionInterval* action, float rate) { return createWithInit<Name>(action, rate); } \
    Name* Name::clone() const { return create(_inner->clone(), _rate); }                          \
    ActionEase* Name::reverse() const { return Reverse::create(_inner->reverse(), reverseRate); } \
    void Name::update(float t) { _inner->update(t == 0 || t == 1 ? t : curve(t, _rate)); }

// Needs no test for the ends in update, since the elastic curves return 0 and 1 unchanged
// themselves.
#define ENG_DEFINE_EASE_ELASTIC(Name, curve, Reverse)                                                      \
    Name* Name::create(ActionInterval* action, float period) { return createWithInit<Name>(action, period); } \
    Name* Name::clone() const { return create(_inner->clone(), _period); }                                 \
    ActionEase* Name::reverse() const { return Reverse::create(_inner->reverse(), _period); }              \
    void Name::update(float t) { _inner->update(curve(t, _period)); }

// In and Out eases reverse to each other, and the InOut ones, symmetric about the middle, to
// themselves. For the quadratic pair, quadEaseOut(0.25) = 0.4375 is exactly 1 - quadEaseIn(0.75),
// so the reversed action retraces the same path in time.
ENG_DEFINE_EASE_RATE(EaseIn, tweenfunc::easeIn, EaseOut, _rate)
ENG_DEFINE_EASE_RATE(EaseOut, tweenfunc::easeOut, EaseIn, _rate)
ENG_DEFINE_EASE_RATE(EaseInOut, tweenfunc::easeInOut, EaseInOut, _rate)
ENG_DEFINE_EASE(EaseSineIn, tweenfunc::sineEaseIn, EaseSineOut)
ENG_DEFINE_EASE(EaseSineOut, tweenfunc::sineEaseOut, EaseSineIn)
ENG_DEFINE_EASE(EaseSineInOut, tweenfunc::sineEaseInOut, EaseSineInOut)
ENG_DEFINE_EASE(EaseQuadraticActionIn, tweenfunc::quadEaseIn, EaseQuadraticActionOut)
ENG_DEFINE_EASE(EaseQuadraticActionOut, tweenfunc::quadEaseOut, EaseQuadraticActionIn)
ENG_DEFINE_EASE(EaseQuadraticActionInOut, tweenfunc::quadEaseInOut, EaseQuadraticActionInOut)
ENG_DEFINE_EASE(EaseCubicActionIn, tweenfunc::cubicEaseIn, EaseCubicActionOut)
ENG_DEFINE_EASE(EaseCubicActionOut, tweenfunc::cubicEaseOut, EaseCubicActionIn)
ENG_DEFINE_EASE(EaseCubicActionInOut, tweenfunc::cubicEaseInOut, EaseCubicActionInOut)
ENG_DEFINE_EASE(EaseQuarticActionIn, tweenfunc::quartEaseIn, EaseQuarticActionOut)
ENG_DEFINE_EASE(EaseQuarticActionOut, tweenfunc::quartEaseOut, EaseQuarticActionIn)
ENG_DEFINE_EASE(EaseQuarticActionInOut, tweenfunc::quartEaseInOut, EaseQuarticActionInOut)
ENG_DEFINE_EASE(EaseQuinticActionIn, tweenfunc::quintEaseIn, EaseQuinticActionOut)
ENG_DEFINE_EASE(EaseQuinticActionOut, tweenfunc::quintEaseOut, EaseQuinticActionIn)
ENG_DEFINE_EASE(EaseQuinticActionInOut, tweenfunc::quintEaseInOut, EaseQuinticActionInOut)
ENG_DEFINE_EASE(EaseExponentialIn, tweenfunc::expoEaseIn, EaseExponentialOut)
ENG_DEFINE_EASE(EaseExponentialOut, tweenfunc::expoEaseOut, EaseExponentialIn)
ENG_DEFINE_EASE(EaseExponentialInOut, tweenfunc::expoEaseInOut, EaseExponentialInOut)
ENG_DEFINE_EASE(EaseCircleActionIn, tweenfunc::circEaseIn, EaseCircleActionOut)
ENG_DEFINE_EASE(EaseCircleActionOut, tweenfunc::circEaseOut, EaseCircleActionIn)
ENG_DEFINE_EASE(EaseCircleActionInOut, tweenfunc::circEaseInOut, EaseCircleActionInOut)
ENG_DEFINE_EASE_ELASTIC(EaseElasticIn, tweenfunc::elasticEaseIn, EaseElasticOut)
ENG_DEFINE_EASE_ELASTIC(EaseElasticOut, tweenfunc::elasticEaseOut, EaseElasticIn)
ENG_DEFINE_EASE_ELASTIC(EaseElasticInOut, tweenfunc::elasticEaseInOut, EaseElasticInOut)
ENG_DEFINE_EASE(EaseBackIn, tweenfunc::backEaseIn, EaseBackOut)
ENG_DEFINE_EASE(EaseBackOut, tweenfunc::backEaseOut, EaseBackIn)
ENG_DEFINE_EASE(EaseBackInOut, tweenfunc::backEaseInOut, EaseBackInOut)
ENG_DEFINE_EASE(EaseBounceIn, tweenfunc::bounceEaseIn, EaseBounceOut)
ENG_DEFINE_EASE(EaseBounceOut, tweenfunc::bounceEaseOut, EaseBounceIn)
ENG_DEFINE_EASE(EaseBounceInOut, tweenfunc::bounceEaseInOut, EaseBounceInOut)

#undef ENG_DEFINE_EASE
#undef ENG_DEFINE_EASE_RATE
#undef ENG_DEFINE_EASE_ELASTIC

} // namespace eng
