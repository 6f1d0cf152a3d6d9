/*
 * Gives actions their default binding to a node, with step and update doing nothing until a
 * subclass overrides them. Speed builds on that by forwarding start, stop and step to an inner
 * action it retains, with the frame time scaled on the way.
 */
#include "engine/actions/Action.h"

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    _originalTarget = _target = target;
}

void Action::stop() { _target = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

// --- Speed -------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) { return createWithInit<Speed>(action, speed); }

bool Speed::init(ActionInterval* action, float speed) {
    if (!action) {
        logPrint(LOG_WARN, "Action", "Speed: no inner action");
        return false;
    }
    setInnerAction(action);
    _speed = speed;
    return true;
}

Speed::~Speed() {
    if (_inner) _inner->release();
}

void Speed::setInnerAction(ActionInterval* action) {
    if (action == _inner) return;
    // Retained before the old one is released, in case the old action holds the last reference to
    // the new one.
    if (action) action->retain();
    if (_inner) _inner->release();
    _inner = action;
}

Speed* Speed::clone() const { return _inner ? Speed::create(_inner->clone(), _speed) : nullptr; }
Speed* Speed::reverse() const { return _inner ? Speed::create(_inner->reverse(), _speed) : nullptr; }

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (_inner) _inner->startWithTarget(target);
}

void Speed::stop() {
    if (_inner) _inner->stop();
    Action::stop();
}

void Speed::step(float dt) {
    // At speed 2 a frame of 0.1 s moves the inner action on by 0.2 s; at speed 0 it stands still.
    if (_inner) _inner->step(dt * _speed);
}

bool Speed::isDone() const { return !_inner || _inner->isDone(); }

const Action* Speed::stepsInto() const { return _inner; }

} // namespace eng
