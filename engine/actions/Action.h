#pragma once
// Actions change a node over time. The action manager steps every running
// action once per frame; an action is done when isDone() says so, and is then
// stopped and released.
//
// Lifecycle: startWithTarget(node) binds the action (an action runs on one node
// at a time), step(dt) advances it, update(t) applies progress t (0 at the
// start, 1 at the end; easings may go beyond), stop() unbinds it. clone() gives
// a fresh copy that is not running; reverse() gives the action that undoes it.
#include "engine/base/Ref.h"

namespace eng {

class Node;

// Time comparisons in actions allow this slack so that sums of float frame
// steps meant to equal a duration count as equal.
constexpr float kActionTimeEpsilon = 1e-5f;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    virtual Action* clone() const = 0;
    virtual Action* reverse() const = 0;

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt);
    virtual void update(float t);
    // The action a step of this one goes on to (the inner action of a repeat,
    // a speed or an ease, a sequence's running part), or null: a pass over
    // many actions asks for their memory ahead along it.
    virtual const Action* stepsInto() const { return nullptr; }

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* target) { _originalTarget = target; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    // Free bits for the game (the engine does not read them).
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

protected:
    Action() = default;
    Action(const Action&) = delete;

    // The tag first: it fills the four bytes after the reference count, so
    // that an interval action's own members start within its first 64 bytes.
    int _tag = INVALID_TAG;
    // The node the action changes right now (not retained: the action manager
    // retains the node while it has actions).
    Node* _target = nullptr;
    // The node the action was started on (TargetedAction points _target elsewhere).
    Node* _originalTarget = nullptr;
    unsigned int _flags = 0;
};

// An action with a known length in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    FiniteTimeAction() = default;
    float _duration = 0;
};

class ActionInterval;

// Runs an inner interval action at a different rate (2 = twice as fast).
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    ~Speed() override;

    float getSpeed() const { return _speed; }
    void setSpeed(float s) { _speed = s; }
    ActionInterval* getInnerAction() const { return _inner; }
    void setInnerAction(ActionInterval* action);

    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    const Action* stepsInto() const override;

    Speed() = default;
    [[nodiscard]] bool init(ActionInterval* action, float speed);

protected:
    ActionInterval* _inner = nullptr;
    float _speed = 1;
};

} // namespace eng
