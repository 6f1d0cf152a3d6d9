/*
 * Implements the actions that take effect in a single step. When such an action runs by itself,
 * step() marks it done and calls update(), where each kind puts its effect; the base version does
 * nothing. Sequence, Spawn and Repeat call update() directly, without step(), so an effect must
 * live in update() and must not rely on _done. The updates here ignore the progress value they
 * receive.
 */
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace eng {

// --- ActionInstant -----------------------------------------------------------

ActionInstant* ActionInstant::clone() const { return createWithInit<ActionInstant>(); }
ActionInstant* ActionInstant::reverse() const { return createWithInit<ActionInstant>(); }

// Clearing _done lets the same object run again; otherwise isDone() would still report the end of
// the previous run.
void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    _done = true;  // before update: the update may stop and restart this action
    update(1);
}

void ActionInstant::update(float) {}

// --- visibility --------------------------------------------------------------

Show* Show::create() { return createWithInit<Show>(); }
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return createWithInit<Hide>(); }
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return createWithInit<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
// Toggling is its own inverse: two toggles give back the first visibility.
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }
void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}

// --- RemoveSelf --------------------------------------------------------------

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) { return createWithInit<RemoveSelf>(isNeedCleanUp); }

bool RemoveSelf::init(bool isNeedCleanUp) {
    _cleanup = isNeedCleanUp;
    return true;
}

RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }
// A removal cannot be undone, so the reverse removes as well. In a reversed Sequence it comes
// before the parts it used to follow.
RemoveSelf* RemoveSelf::reverse() const { return create(_cleanup); }

void RemoveSelf::update(float) {
    // The action manager holds the node until the end of its pass.
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

// --- Place -------------------------------------------------------------------

Place* Place::create(const Vec2& position) { return createWithInit<Place>(position); }

bool Place::init(const Vec2& position) {
    _position = position;
    return true;
}

Place* Place::clone() const { return create(_position); }
// The position the node had before is not recorded, so the reverse places it at the same point.
Place* Place::reverse() const { return create(_position); }
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

// --- FlipX / FlipY -----------------------------------------------------------

FlipX* FlipX::create(bool x) { return createWithInit<FlipX>(x); }
bool FlipX::init(bool x) {
    _flip = x;
    return true;
}
FlipX* FlipX::clone() const { return create(_flip); }
// The reverse sets the opposite flag, not the earlier state: FlipX(true) reversed unflips a node
// even if it was flipped beforehand.
FlipX* FlipX::reverse() const { return create(!_flip); }
void FlipX::update(float) {
    // The cast yields null for a null _target too, so this one test covers both a stopped action
    // and a node that cannot be mirrored.
    if (auto* f = dynamic_cast<Flippable*>(_target)) f->setFlippedX(_flip);
}

FlipY* FlipY::create(bool y) { return createWithInit<FlipY>(y); }
bool FlipY::init(bool y) {
    _flip = y;
    return true;
}
FlipY* FlipY::clone() const { return create(_flip); }
FlipY* FlipY::reverse() const { return create(!_flip); }
void FlipY::update(float) {
    if (auto* f = dynamic_cast<Flippable*>(_target)) f->setFlippedY(_flip);
}

// --- CallFunc / CallFuncN ----------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& func) { return createWithInit<CallFunc>(func); }

bool CallFunc::init(const std::function<void()>& func) {
    _function = func;
    return true;
}

CallFunc* CallFunc::clone() const { return create(_function); }
CallFunc* CallFunc::reverse() const { return create(_function); }
// Goes through the virtual execute(), so CallFuncN changes the call without its own update().
void CallFunc::update(float) { execute(); }

void CallFunc::execute() {
    if (!_function) return;
    // Keep this action (and the function object) alive through the call, which may
    // stop every action of the node.
    retain();
    // Calling a copy keeps the running closure intact even if _function is replaced during the
    // call.
    std::function<void()> fn = _function;
    fn();
    release();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) { return createWithInit<CallFuncN>(func); }

// Leaves the base _function empty; only the overridden execute() reads _functionN.
bool CallFuncN::init(const std::function<void(Node*)>& func) {
    _functionN = func;
    return true;
}

CallFuncN* CallFuncN::clone() const { return create(_functionN); }
CallFuncN* CallFuncN::reverse() const { return create(_functionN); }

void CallFuncN::execute() {
    if (!_functionN) return;
    retain();
    std::function<void(Node*)> fn = _functionN;
    fn(_target);
    release();
}

} // namespace eng
