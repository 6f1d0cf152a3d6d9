#pragma once
// Actions that act once, when reached, and take no time.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/math/Math.h"

namespace eng {

// The base instant action: does nothing by itself. Kinds override update().
// A copy or reverse of a kind that does not define its own is a plain instant
// action that does nothing.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant() = default;
    ActionInstant* clone() const override;
    ActionInstant* reverse() const override;
    bool isDone() const override { return _done; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;

    [[nodiscard]] bool init() { return true; }

protected:
    bool _done = false;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    ActionInstant* reverse() const override;  // a Hide
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    ActionInstant* reverse() const override;  // a Show
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override;
    ToggleVisibility* reverse() const override;
    void update(float t) override;
};

// Removes the target from its parent (with cleanup by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool isNeedCleanUp = true);
    [[nodiscard]] bool init(bool isNeedCleanUp);
    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;

protected:
    bool _cleanup = true;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    [[nodiscard]] bool init(const Vec2& position);
    Place* clone() const override;
    Place* reverse() const override;
    void update(float t) override;

protected:
    Vec2 _position;
};

// Node kinds that can be mirrored implement this; FlipX and FlipY do nothing
// on other nodes.
class Flippable {
public:
    virtual ~Flippable() = default;
    virtual void setFlippedX(bool flipped) = 0;
    virtual void setFlippedY(bool flipped) = 0;
};

class FlipX : public ActionInstant {
public:
    static FlipX* create(bool x);
    [[nodiscard]] bool init(bool x);
    FlipX* clone() const override;
    FlipX* reverse() const override;
    void update(float t) override;

protected:
    bool _flip = false;
};

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool y);
    [[nodiscard]] bool init(bool y);
    FlipY* clone() const override;
    FlipY* reverse() const override;
    void update(float t) override;

protected:
    bool _flip = false;
};

// Calls a function.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    [[nodiscard]] bool init(const std::function<void()>& func);
    CallFunc* clone() const override;
    CallFunc* reverse() const override;
    void update(float t) override;
    virtual void execute();

protected:
    std::function<void()> _function;
};

// Calls a function with the target node.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    [[nodiscard]] bool init(const std::function<void(Node*)>& func);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override;
    void execute() override;

protected:
    std::function<void(Node*)> _functionN;
};

} // namespace eng
