#pragma once
// Actions that take time: moves, scales, rotations, fades, tints, skews, jumps,
// Bezier paths, blinking, delays, and the combinators (sequence, spawn, repeat,
// repeat forever, reverse time, targeted).
//
// Timing: the first step after start applies progress 0 without consuming time;
// each later step adds its dt. An action of duration d started between frames
// therefore applies its end state on the frame that completes d seconds after
// its first frame.
//
// "By" moves (MoveBy, JumpBy, BezierBy) stack: when something else moves the
// node meanwhile, that displacement is kept. "To" actions end exactly at their
// destination value. A "to" action has no inverse: its reverse() logs a warning
// and gives a copy, so a sequence built from it keeps its length.
#include <cstdint>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/SmallVector.h"
#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/math/Math.h"

namespace eng {

class ActionInterval : public FiniteTimeAction {
public:
    float getElapsed() const { return static_cast<float>(_elapsed); }
    double getElapsedPrecise() const { return _elapsed; }
    bool isFirstTick() const { return _firstTick; }

    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    // Amplitude hooks for eased grid-style actions; plain actions ignore them.
    virtual void setAmplitudeRate(float rate) { _amplitudeRate = rate; }
    virtual float getAmplitudeRate() const { return _amplitudeRate; }

    [[nodiscard]] bool init(float duration);

protected:
    ActionInterval() = default;
    double _elapsed = 0;
    float _amplitudeRate = 1;
    bool _firstTick = true;
};

// --- combinators -------------------------------------------------------------

// Runs actions one after the other.
class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c, nullptr): the list ends at the first null.
    template <typename... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        FiniteTimeAction* list[] = {first, rest...};
        return createFromList(list, 1 + sizeof...(rest));
    }
    static Sequence* create(const Vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Sequence() = default;
    [[nodiscard]] bool init(const Vector<FiniteTimeAction*>& actions);

    const Vector<FiniteTimeAction*>& getActions() const { return _actions; }

    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const Action* stepsInto() const override {
        return _current < _parts.size() ? _parts[_current].action : nullptr;
    }

private:
    static Sequence* createFromList(FiniteTimeAction* const* list, size_t n);
    void refreshTimes();
    void startPart(size_t i);
    // What every step reads comes first, right after the interval's own
    // members: the running part, then the parts (the actions again, held by
    // _actions, each with its cumulative end time), inside the sequence for
    // short ones.
    size_t _current = 0;  // actions before this one are finished
    bool _currentStarted = false;
    struct Part {
        FiniteTimeAction* action;
        double end;
    };
    SmallVector<Part, 4> _parts;
    Vector<FiniteTimeAction*> _actions;
};

// Runs actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <typename... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        FiniteTimeAction* list[] = {first, rest...};
        return createFromList(list, 1 + sizeof...(rest));
    }
    static Spawn* create(const Vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);

    Spawn() = default;
    [[nodiscard]] bool init(const Vector<FiniteTimeAction*>& actions);

    const Vector<FiniteTimeAction*>& getActions() const { return _actions; }

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    static Spawn* createFromList(FiniteTimeAction* const* list, size_t n);
    Vector<FiniteTimeAction*> _actions;
    std::vector<float> _last;  // last progress handed to each action
};

// Runs an action a number of times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    Repeat() = default;
    ~Repeat() override;
    [[nodiscard]] bool init(FiniteTimeAction* action, unsigned int times);

    FiniteTimeAction* getInnerAction() const { return _inner; }
    unsigned int getTimes() const { return _times; }

    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    const Action* stepsInto() const override;

private:
    FiniteTimeAction* _inner = nullptr;
    unsigned int _times = 0;
    unsigned int _count = 0;  // finished runs
    bool _innerStarted = false;
};

// Runs an interval action again and again; never done.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever() = default;
    ~RepeatForever() override;
    [[nodiscard]] bool init(ActionInterval* action);

    ActionInterval* getInnerAction() const { return _inner; }

    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    const Action* stepsInto() const override;

private:
    ActionInterval* _inner = nullptr;
};

// Plays an action backwards in time.
class ReverseTime : public ActionInterval {
public:
    static ReverseTime* create(FiniteTimeAction* action);
    ReverseTime() = default;
    ~ReverseTime() override;
    [[nodiscard]] bool init(FiniteTimeAction* action);

    ReverseTime* clone() const override;
    ReverseTime* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* _inner = nullptr;
};

// Runs an action on another node than the one it was run on.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    TargetedAction() = default;
    ~TargetedAction() override;
    [[nodiscard]] bool init(Node* target, FiniteTimeAction* action);

    Node* getForcedTarget() const { return _forcedTarget; }
    void setForcedTarget(Node* target);

    TargetedAction* clone() const override;
    TargetedAction* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteTimeAction* _inner = nullptr;
    Node* _forcedTarget = nullptr;  // retained
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime() = default;
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float t) override;
};

// --- moves -------------------------------------------------------------------

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy() = default;
    [[nodiscard]] bool init(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    Vec2 _start;
    Vec2 _previous;
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo() = default;
    [[nodiscard]] bool init(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _end;
    Vec2 _start;
    Vec2 _delta;
};

class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    JumpBy() = default;
    [[nodiscard]] bool init(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    float _height = 0;
    int _jumps = 1;
    Vec2 _start;
    Vec2 _previous;
};

class JumpTo : public ActionInterval {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    JumpTo() = default;
    [[nodiscard]] bool init(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _end;
    float _height = 0;
    int _jumps = 1;
    Vec2 _start;
    Vec2 _delta;
};

// A cubic Bezier path: from the start through two control points to the end.
struct ccBezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};
using BezierConfig = ccBezierConfig;

// Control points and end relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const ccBezierConfig& config);
    BezierBy() = default;
    [[nodiscard]] bool init(float duration, const ccBezierConfig& config);
    BezierBy* clone() const override;
    BezierBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ccBezierConfig _config;
    Vec2 _start;
    Vec2 _previous;
};

// Control points and end in the parent's space.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float duration, const ccBezierConfig& config);
    BezierTo() = default;
    [[nodiscard]] bool init(float duration, const ccBezierConfig& config);
    BezierTo* clone() const override;
    BezierTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ccBezierConfig _toConfig;
    Vec2 _start;
};

// --- scale, rotation, skew ---------------------------------------------------

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo() = default;
    [[nodiscard]] bool init(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 1, _endY = 1;  // the scale to reach (ScaleBy: the factors)
    float _startX = 1, _startY = 1;
    float _deltaX = 0, _deltaY = 0;
    float _finalX = 1, _finalY = 1;  // set exactly at the end
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy() = default;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

// Turns to an angle (degrees, clockwise) the short way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float angle);
    static RotateTo* create(float duration, float angleX, float angleY);
    RotateTo() = default;
    [[nodiscard]] bool init(float duration, float angleX, float angleY);
    RotateTo* clone() const override;
    RotateTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 0, _endY = 0;
    float _startX = 0, _startY = 0;
    float _diffX = 0, _diffY = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float angle);
    static RotateBy* create(float duration, float angleX, float angleY);
    RotateBy() = default;
    [[nodiscard]] bool init(float duration, float angleX, float angleY);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _deltaX = 0, _deltaY = 0;
    float _startX = 0, _startY = 0;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float duration, float sx, float sy);
    SkewTo() = default;
    [[nodiscard]] bool init(float duration, float sx, float sy);
    SkewTo* clone() const override;
    SkewTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 0, _endY = 0;  // the skew to reach (SkewBy: the change)
    float _startX = 0, _startY = 0;
    float _deltaX = 0, _deltaY = 0;
    float _finalX = 0, _finalY = 0;  // set exactly at the end
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float duration, float sx, float sy);
    SkewBy() = default;
    SkewBy* clone() const override;
    SkewBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

// --- opacity, colour, visibility ---------------------------------------------

// Changes the node's opacity (setOpacity) to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo() = default;
    [[nodiscard]] bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _toOpacity = 255;
    uint8_t _fromOpacity = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn() = default;
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a FadeOut
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut() = default;
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a FadeIn
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    static TintTo* create(float duration, const Color3B& color);
    TintTo() = default;
    [[nodiscard]] bool init(float duration, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    TintTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B _to;
    Color3B _from;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy() = default;
    [[nodiscard]] bool init(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    int16_t _fromR = 0, _fromG = 0, _fromB = 0;
};

// Toggles visibility `blinks` times over the duration; restores it when stopped.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    Blink() = default;
    [[nodiscard]] bool init(float duration, int blinks);
    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    int _times = 1;
    bool _originalVisible = true;
};

} // namespace eng
