/*
 * Implements the actions that run over a length of time. ActionInterval::step() turns frame time
 * into progress from 0 to 1 and passes it to the virtual update(). Leaf actions read the node's
 * state in startWithTarget() and write interpolated values in update(). Containers such as
 * Sequence, Spawn and Repeat drive their parts through startWithTarget(), update() and stop(), in
 * that order, and map their own progress to that of each part. A part's update may run code that
 * stops its container, so containers test _target again after such calls before they touch their
 * state.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

// A long pass of the action manager reads a repeat and the usual parts of a
// sequence on one or two cache lines each: keep them this small.
static_assert(sizeof(RepeatForever) <= 64 && sizeof(MoveBy) <= 80 && sizeof(RotateBy) <= 72);
namespace {
// One time tolerance serves the end tests of single actions and containers, so rounding in the
// summed frame times does not push an end into the next frame.
constexpr double kEps = kActionTimeEpsilon;

// Being a template, it returns the copy in the caller's own type. The copy still runs to the same
// absolute end, so a MoveTo in a reversed Sequence moves to its original destination.
template <typename T>
T* noReverse(const T* self, const char* name) {
    logPrint(LOG_WARN, "Action", "%s has no reverse; using a copy", name);
    return self->clone();
}

// Rounded, so that float noise in the progress does not cost a step.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clampf(v, 0.0f, 255.0f))); }

// One coordinate of a cubic Bézier curve from a to d with control values b and c. The four weights
// add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
} // namespace

// --- ActionInterval ----------------------------------------------------------

bool ActionInterval::init(float duration) {
    // A negative length becomes 0. So does NaN, because std::max returns its first argument when
    // the comparison is false.
    _duration = std::max(0.0f, duration);
    _elapsed = 0;
    _firstTick = true;
    return true;
}

// Until the first step has run, the action is not done whatever its length. A zero-length action
// therefore still gets its update(1) before it can be dropped.
bool ActionInterval::isDone() const {
    return !_firstTick && (_duration <= 0 || _elapsed + kEps >= _duration);
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

// The first step after a start ignores dt, so an action begins at progress 0 however long the
// frame was. With a length of 1 and steps of 0.25, the updates get 0, 0.25, 0.5, 0.75 and 1.
void ActionInterval::step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed += dt;
    }
    float t;
    // Progress is set to exactly 1 at the end, because the leaf actions test t == 1 to write their
    // exact end values. Testing the length first also avoids a division by zero.
    if (_duration <= 0 || _elapsed + kEps >= _duration) {
        t = 1;
    } else {
        t = static_cast<float>(std::max(0.0, _elapsed / _duration));
    }
    update(t);
}

// --- Sequence ----------------------------------------------------------------

Sequence* Sequence::createFromList(FiniteTimeAction* const* list, size_t n) {
    // The list ends at n or at the first null, whichever comes first, so entries behind a null are
    // not added.
    Vector<FiniteTimeAction*> v;
    for (size_t i = 0; i < n && list[i]; ++i) v.pushBack(list[i]);
    return create(v);
}

Sequence* Sequence::create(const Vector<FiniteTimeAction*>& actions) { return createWithInit<Sequence>(actions); }

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return create(one, two, nullptr);
}

bool Sequence::init(const Vector<FiniteTimeAction*>& actions) {
    _actions = actions;
    // The base init() writes _duration, so it must run before refreshTimes(), which replaces the 0
    // with the real total.
    if (!ActionInterval::init(0)) return false;
    refreshTimes();
    return true;
}

// Parts may choose their length when they start (a random delay): the ends and
// the total follow the parts' present lengths.
void Sequence::refreshTimes() {
    // Each entry of _parts pairs an action with its end time within the sequence: lengths 1, 0 and
    // 2 give the ends 1, 1 and 3. _parts has the same order and size as _actions, and the two are
    // used with the same index.
    _parts.clear();
    double total = 0;
    for (FiniteTimeAction* a : _actions) {
        total += a->getDuration();
        _parts.push_back({a, total});
    }
    _duration = static_cast<float>(total);
}

// Parts are cloned one by one, since each carries the state of its own run. The tag is copied
// here, but reverse() does not copy it.
Sequence* Sequence::clone() const {
    Vector<FiniteTimeAction*> v;
    for (FiniteTimeAction* a : _actions)
        if (FiniteTimeAction* c = a->clone()) v.pushBack(c);
    Sequence* s = create(v);
    if (s) s->setTag(_tag);
    return s;
}

Sequence* Sequence::reverse() const {
    Vector<FiniteTimeAction*> v;
    for (auto it = _actions.raw().rbegin(); it != _actions.raw().rend(); ++it)
        if (FiniteTimeAction* r = (*it)->reverse()) v.pushBack(r);
    return create(v);
}

// No part is started here. update() starts each one when its turn comes, so a MoveTo reads the
// position that the parts before it left behind.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    refreshTimes();
    _current = 0;
    _currentStarted = false;
}

// Starting may change the part's length, which moves its own end, all later ends and _duration. An
// unchanged length compares equal exactly, so the common case skips the recalculation.
void Sequence::startPart(size_t i) {
    FiniteTimeAction* a = _actions[i];
    const float before = a->getDuration();
    a->startWithTarget(_target);
    _currentStarted = true;
    if (a->getDuration() != before) refreshTimes();
}

// At most one part is running at a time: earlier ones were stopped by update() as they ended, and
// later ones have not been started.
void Sequence::stop() {
    if (_current < _actions.size() && _currentStarted) _actions[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

// Converts progress to a time e, finishes the parts whose end has passed, then updates the one in
// progress. With lengths 1, 0 and 2 and t = 0.5, e is 1.5: the first two parts get update(1) and
// stop(), and the third gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float tIn) {
    const size_t n = _parts.size();
    if (n == 0 || !_target) return;
    const double t = clampf(tIn, 0.0f, 1.0f);
    const double e = t * _duration;
    // The first action that has not reached its end at time e.
    size_t idx = 0;
    while (idx < n && !(e + kEps < _parts[idx].end)) ++idx;
    // With a total length of 0 every end is already reached in the loop above, yet before t = 1 no
    // part counts as over, so the position is the first part.
    if (_duration <= 0 && t < 1) idx = 0;

    if (idx < _current) {  // time went backwards: leave the current action and restart an earlier one
        if (_current < n && _currentStarted) {
            // Puts the node back to where this part began before leaving it, so that the earlier
            // part does not start from a half-finished state.
            _parts[_current].action->update(0);
            if (!_target) return;
            _parts[_current].action->stop();
        }
        _current = idx;
        _currentStarted = false;
    }
    // Finish every action whose end has passed (several at once on a long frame).
    // (The ends are read afresh: a part that chose a new length on starting moves them.)
    auto over = [&](size_t i) { return (_duration > 0 || t >= 1) && !(e + kEps < _parts[i].end); };
    while (_current < n && over(_current)) {
        FiniteTimeAction* a = _parts[_current].action;
        if (!_currentStarted) {
            startPart(_current);
            // Example: a part of length 0 at time 1 picks length 0.5 on starting. Its end moves
            // from 1 to 1.5, so the loop is left and the part gets its partial progress below.
            if (!over(_current)) break;  // it grew when it started: not over yet
        }
        a->update(1);
        // The sequence's stop() has already stopped the part and reset _currentStarted; going on
        // would stop it twice and advance _current.
        if (!_target) return;  // an action stopped this sequence
        a->stop();
        ++_current;
        _currentStarted = false;
    }
    // Reached with the first part that is not yet over. A sequence of total length 0 is left out,
    // because its parts have no partial progress and act only at t = 1.
    if (_current < n && !(_duration <= 0)) {
        FiniteTimeAction* a = _parts[_current].action;
        if (!_currentStarted) startPart(_current);
        const double start = _current == 0 ? 0.0 : _parts[_current - 1].end;
        const double d = _parts[_current].end - start;
        // The clamp is needed because e was computed before a part could change its length on
        // starting, so it may lie outside the part's new span.
        const float local = d > 0 ? static_cast<float>(std::clamp((e - start) / d, 0.0, 1.0)) : 1.0f;
        a->update(local);
    }
}

// --- Spawn -------------------------------------------------------------------

Spawn* Spawn::createFromList(FiniteTimeAction* const* list, size_t n) {
    Vector<FiniteTimeAction*> v;
    for (size_t i = 0; i < n && list[i]; ++i) v.pushBack(list[i]);
    return create(v);
}

Spawn* Spawn::create(const Vector<FiniteTimeAction*>& actions) { return createWithInit<Spawn>(actions); }

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) { return create(one, two, nullptr); }

bool Spawn::init(const Vector<FiniteTimeAction*>& actions) {
    _actions = actions;
    float longest = 0;
    for (FiniteTimeAction* a : _actions) longest = std::max(longest, a->getDuration());
    // -1 lies outside the normal progress range and marks a part that has had no update in this
    // run.
    _last.assign(_actions.size(), -1.0f);
    return ActionInterval::init(longest);
}

Spawn* Spawn::clone() const {
    Vector<FiniteTimeAction*> v;
    for (FiniteTimeAction* a : _actions)
        if (FiniteTimeAction* c = a->clone()) v.pushBack(c);
    Spawn* s = create(v);
    if (s) s->setTag(_tag);
    return s;
}

Spawn* Spawn::reverse() const {
    // Each part reversed; shorter parts wait first so that all end together.
    Vector<FiniteTimeAction*> v;
    for (FiniteTimeAction* a : _actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) continue;
        // Example: with parts of length 3 and 1, the shorter one is reversed behind a delay of 2.
        // It ended 2 before the spawn did, so in reverse it must start 2 late.
        float gap = _duration - a->getDuration();
        if (gap > kEps) r = Sequence::create(DelayTime::create(gap), r, nullptr);
        v.pushBack(r);
    }
    return create(v);
}

// Unlike a Sequence, all parts start at once and so read the node's state at the same moment. The
// length is measured again after that, since parts may settle theirs on starting.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    std::fill(_last.begin(), _last.end(), -1.0f);
    float longest = 0;
    for (FiniteTimeAction* a : _actions) {
        a->startWithTarget(target);
        longest = std::max(longest, a->getDuration());  // as the parts chose it on starting
    }
    _duration = longest;
}

// Shorter parts are stopped here together with the rest, not at their own end; until then update()
// holds them at progress 1.
void Spawn::stop() {
    for (FiniteTimeAction* a : _actions) a->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (!_target) return;  // a part stopped the spawn
        FiniteTimeAction* a = _actions[i];
        const float d = a->getDuration();
        float local;
        if (d <= 0 || _duration <= 0) {
            local = 1;
        } else if (t == 1) {
            local = 1;
        } else {
            // Rescales progress to the part's own length. In a spawn of length 4, a part of length
            // 1 gets 0.5 at t = 0.125 and is held at 1 from t = 0.25. A part of full length is not
            // capped, so progress above 1 from an overshooting easing curve still reaches it.
            local = t * (_duration / d);
            if (d + kEps < _duration) local = std::min(local, 1.0f);  // shorter parts hold their end
        }
        if (local == _last[i]) continue;  // instant parts act once
        // Stored before the call, so that if the update restarts this spawn, the fresh -1 marks
        // are not overwritten afterwards.
        _last[i] = local;
        a->update(local);
    }
}

// --- Repeat ------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) { return createWithInit<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    // Rejecting null before anything is stored leaves _inner null, so the destructor has nothing
    // to release. Past this point the repeat owns one reference.
    if (!action) {
        logPrint(LOG_WARN, "Action", "Repeat: no inner action");
        return false;
    }
    action->retain();
    _inner = action;
    _times = times;
    return ActionInterval::init(action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

// The inner action is cloned as well, because it holds the state of a run and two repeats must not
// share it.
Repeat* Repeat::clone() const {
    Repeat* r = create(_inner->clone(), _times);
    if (r) r->setTag(_tag);
    return r;
}

Repeat* Repeat::reverse() const { return create(_inner->reverse(), _times); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _count = 0;
    _inner->startWithTarget(target);
    _innerStarted = true;
    // Computed after the inner action has started, because its length may only be settled then.
    _duration = _inner->getDuration() * static_cast<float>(_times);
}

void Repeat::stop() {
    if (_innerStarted) _inner->stop();
    _innerStarted = false;
    ActionInterval::stop();
}

const Action* Repeat::stepsInto() const { return _inner; }

// Works out how many runs should be complete at this time, catches up with them, then updates the
// run in progress. With an inner length of 2, three runs and t = 0.75, e is 4.5: two runs are
// finished and the third gets (4.5 - 4) / 2 = 0.25.
void Repeat::update(float tIn) {
    if (_times == 0 || !_target) return;
    const double d = _inner->getDuration();
    const double t = clampf(tIn, 0.0f, 1.0f);
    const double e = t * _duration;
    unsigned int finished;
    if (d <= 0) {
        // Runs of length 0 cannot be spread over time, so all of them happen together when
        // progress reaches 1.
        finished = t >= 1 ? _times : 0;
    } else {
        double runs = std::floor((e + kEps) / d);
        // The comparison is made in double before the cast, because a quotient too large for
        // unsigned int could not be converted.
        finished = runs >= _times ? _times : static_cast<unsigned int>(runs);
    }
    // Stepping back only lowers the count; the block at the end then starts the inner action
    // afresh and gives it its place within that run.
    if (finished < _count) {  // time went backwards
        if (_innerStarted) _inner->stop();
        _innerStarted = false;
        _count = finished;
    }
    while (_count < finished) {
        if (!_innerStarted) {
            _inner->startWithTarget(_target);
            _innerStarted = true;
        }
        _inner->update(1);
        // stop() has already stopped the inner action and cleared _innerStarted, so neither may be
        // touched again here.
        if (!_target) return;  // the inner action stopped this repeat
        _inner->stop();
        _innerStarted = false;
        ++_count;
    }
    // After the last run nothing is left to update, and an inner length of 0 would divide by zero.
    if (_count < _times && d > 0) {
        if (!_innerStarted) {
            _inner->startWithTarget(_target);
            _innerStarted = true;
        }
        _inner->update(static_cast<float>(std::clamp((e - _count * d) / d, 0.0, 1.0)));
    }
}

// --- RepeatForever -----------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) { return createWithInit<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        logPrint(LOG_WARN, "Action", "RepeatForever: no inner action");
        return false;
    }
    action->retain();
    _inner = action;
    // The length recorded here is that of a single run.
    return ActionInterval::init(action->getDuration());
}

const Action* RepeatForever::stepsInto() const { return _inner; }

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const {
    RepeatForever* r = create(_inner->clone());
    if (r) r->setTag(_tag);
    return r;
}

RepeatForever* RepeatForever::reverse() const { return create(_inner->reverse()); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Passes frame time straight to the inner action's step() instead of computing progress of its
// own, so the inner action keeps its own clock and decides when a run ends.
void RepeatForever::step(float dt) {
    if (!_target) return;
    _firstTick = false;
    _inner->step(dt);
    if (!_target || !_inner->isDone()) return;
    // Start the next run and hand it the time beyond the end of this one. One run
    // ends per frame at most; an inner action of length 0 runs once a frame.
    const double over = _inner->getElapsedPrecise() - _inner->getDuration();
    // The surplus time had to be read before this point, because starting the inner action sets
    // its elapsed time back to 0.
    _inner->stop();
    _inner->startWithTarget(_target);
    if (_inner->getDuration() > kEps) {
        // The first step after a start discards its time, so a step of 0 uses it up and the next
        // one can carry the surplus. If a run of length 1 ended at 1.1, the new run continues at
        // 0.1 and the loop keeps time.
        _inner->step(0);
        if (!_target) return;
        _inner->step(static_cast<float>(over));
    }
}

// --- ReverseTime -------------------------------------------------------------

ReverseTime* ReverseTime::create(FiniteTimeAction* action) { return createWithInit<ReverseTime>(action); }

bool ReverseTime::init(FiniteTimeAction* action) {
    if (!action) {
        logPrint(LOG_WARN, "Action", "ReverseTime: no inner action");
        return false;
    }
    action->retain();
    _inner = action;
    return ActionInterval::init(action->getDuration());
}

ReverseTime::~ReverseTime() {
    if (_inner) _inner->release();
}

ReverseTime* ReverseTime::clone() const { return create(_inner->clone()); }
ReverseTime* ReverseTime::reverse() const { return create(_inner->reverse()); }

void ReverseTime::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ReverseTime::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Plays the inner action from its end to its start: the first update gives it 1 and the last gives
// it 0. For an inner Sequence, this runs all parts to their end at once and then takes its path
// for time going backwards.
void ReverseTime::update(float t) {
    if (_target) _inner->update(1 - t);
}

// --- TargetedAction ----------------------------------------------------------

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    return createWithInit<TargetedAction>(target, action);
}

bool TargetedAction::init(Node* target, FiniteTimeAction* action) {
    if (!action) {
        logPrint(LOG_WARN, "Action", "TargetedAction: no inner action");
        return false;
    }
    action->retain();
    _inner = action;
    setForcedTarget(target);
    return ActionInterval::init(action->getDuration());
}

TargetedAction::~TargetedAction() {
    if (_inner) _inner->release();
    if (_forcedTarget) _forcedTarget->release();
}

// Holds one reference to the forced node. Changing it during a run takes effect at the next start,
// because the inner action has already been given its node.
void TargetedAction::setForcedTarget(Node* target) {
    if (target == _forcedTarget) return;
    if (target) target->retain();
    if (_forcedTarget) _forcedTarget->release();
    _forcedTarget = target;
}

TargetedAction* TargetedAction::clone() const { return create(_forcedTarget, _inner->clone()); }
TargetedAction* TargetedAction::reverse() const { return create(_forcedTarget, _inner->reverse()); }

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Without a forced node the inner action works on the node this action is run on.
    _inner->startWithTarget(_forcedTarget ? _forcedTarget : target);
}

void TargetedAction::stop() {
    _inner->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float t) {
    // _target is the node this action runs on, not the forced one; it serves here only to tell
    // that the action has not been stopped.
    if (_target) _inner->update(t);
}

// --- DelayTime ---------------------------------------------------------------

DelayTime* DelayTime::create(float duration) { return createWithInit<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return create(_duration); }
DelayTime* DelayTime::reverse() const { return create(_duration); }
// A delay changes nothing on the node; only its length counts, as in the gaps Spawn::reverse()
// inserts.
void DelayTime::update(float) {}

// --- MoveBy / MoveTo ---------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createWithInit<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    _delta = delta;
    return ActionInterval::init(duration);
}

MoveBy* MoveBy::clone() const { return create(_duration, _delta); }
MoveBy* MoveBy::reverse() const { return create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previous = _start = target->getPosition();
}

// Movement made by others between updates is added to _start, so several relative moves on one
// node add up. Example: a move by 10 is at 5 when something shifts the node by 3, to 8. _start
// goes from 0 to 3, and at t = 0.6 the node is placed at 3 + 6 = 9.
void MoveBy::update(float t) {
    if (!_target) return;
    const Vec2& current = _target->getPosition();
    _start += current - _previous;  // keep what others moved meanwhile
    Vec2 p = _start + _delta * t;
    _target->setPosition(p);
    _previous = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createWithInit<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    _end = position;
    return ActionInterval::init(duration);
}

MoveTo* MoveTo::clone() const { return create(_duration, _end); }
MoveTo* MoveTo::reverse() const { return noReverse(this, "MoveTo"); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
    // The distance is known only now, since it depends on where the node stands when the action
    // starts.
    _delta = _end - _start;
}

void MoveTo::update(float t) {
    if (!_target) return;
    // Unlike MoveBy, this overwrites movement made by others. At t == 1 the stored end is used,
    // because _start + _delta may differ from it by rounding.
    _target->setPosition(t == 1 ? _end : _start + _delta * t);
}

// --- JumpBy / JumpTo ---------------------------------------------------------

namespace {
// Each jump is a parabola, 4 * frac * (1 - frac), that is 0 at both ends and 1 in the middle,
// added to a straight line along delta. With 2 jumps and height 40, t = 0.25 gives frac = 0.5, so
// the node is 40 above the line.
Vec2 jumpOffset(const Vec2& delta, float height, int jumps, float t) {
    float frac = std::fmod(t * static_cast<float>(jumps), 1.0f);
    // An easing curve can give progress below 0, and fmod keeps the sign: -0.1 becomes 0.9, which
    // stays on the parabola.
    if (frac < 0) frac += 1;
    float y = height * 4 * frac * (1 - frac) + delta.y * t;
    return {delta.x * t, y};
}
} // namespace

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return createWithInit<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    _delta = delta;
    _height = height;
    _jumps = std::max(1, jumps);
    return ActionInterval::init(duration);
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }
JumpBy* JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previous = _start = target->getPosition();
}

void JumpBy::update(float t) {
    if (!_target) return;
    _start += _target->getPosition() - _previous;
    // At the end the plain delta is used, so the node lands without the rounding error of the
    // curve.
    Vec2 p = _start + (t == 1 ? _delta : jumpOffset(_delta, _height, _jumps, t));
    _target->setPosition(p);
    _previous = p;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return createWithInit<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    _end = position;
    _height = height;
    _jumps = std::max(1, jumps);
    return ActionInterval::init(duration);
}

JumpTo* JumpTo::clone() const { return create(_duration, _end, _height, _jumps); }
JumpTo* JumpTo::reverse() const { return noReverse(this, "JumpTo"); }

void JumpTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
    _delta = _end - _start;
}

void JumpTo::update(float t) {
    if (!_target) return;
    _target->setPosition(t == 1 ? _end : _start + jumpOffset(_delta, _height, _jumps, t));
}

// --- BezierBy / BezierTo -----------------------------------------------------

namespace {
// The curve starts at (0, 0), so the config must be relative to the node's start position.
Vec2 bezierPoint(const ccBezierConfig& c, float t) {
    return {bezierAt(0, c.controlPoint_1.x, c.controlPoint_2.x, c.endPosition.x, t),
            bezierAt(0, c.controlPoint_1.y, c.controlPoint_2.y, c.endPosition.y, t)};
}
} // namespace

BezierBy* BezierBy::create(float duration, const ccBezierConfig& config) {
    return createWithInit<BezierBy>(duration, config);
}

bool BezierBy::init(float duration, const ccBezierConfig& config) {
    _config = config;
    return ActionInterval::init(duration);
}

BezierBy* BezierBy::clone() const { return create(_duration, _config); }

// The reversed curve starts at the old end, so the control points swap places and are measured
// from there. End (10, 0) with controls (2, 5) and (8, 5) becomes end (-10, 0) with controls (-2,
// 5) and (-8, 5).
BezierBy* BezierBy::reverse() const {
    ccBezierConfig r;
    r.endPosition = -_config.endPosition;
    r.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    r.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _previous = _start = target->getPosition();
}

void BezierBy::update(float t) {
    if (!_target) return;
    _start += _target->getPosition() - _previous;
    Vec2 p = _start + (t == 1 ? _config.endPosition : bezierPoint(_config, t));
    _target->setPosition(p);
    _previous = p;
}

BezierTo* BezierTo::create(float duration, const ccBezierConfig& config) {
    return createWithInit<BezierTo>(duration, config);
}

bool BezierTo::init(float duration, const ccBezierConfig& config) {
    _toConfig = config;
    return ActionInterval::init(duration);
}

BezierTo* BezierTo::clone() const { return create(_duration, _toConfig); }
BezierTo* BezierTo::reverse() const { return noReverse(this, "BezierTo"); }

void BezierTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getPosition();
}

// The config holds absolute positions. They are made relative to _start for bezierPoint(), and
// _start is added back to the result.
void BezierTo::update(float t) {
    if (!_target) return;
    if (t == 1) {
        _target->setPosition(_toConfig.endPosition);
        return;
    }
    ccBezierConfig rel{_toConfig.endPosition - _start, _toConfig.controlPoint_1 - _start,
                       _toConfig.controlPoint_2 - _start};
    _target->setPosition(_start + bezierPoint(rel, t));
}

// --- ScaleTo / ScaleBy -------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s) { return createWithInit<ScaleTo>(duration, s, s); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return createWithInit<ScaleTo>(duration, sx, sy); }

bool ScaleTo::init(float duration, float sx, float sy) {
    _endX = sx;
    _endY = sy;
    return ActionInterval::init(duration);
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }
ScaleTo* ScaleTo::reverse() const { return noReverse(this, "ScaleTo"); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    // update() reads _final and _delta only, while _end keeps the requested value. This lets
    // ScaleBy treat _end as a factor and replace the derived fields.
    _finalX = _endX;
    _finalY = _endY;
    _deltaX = _finalX - _startX;
    _deltaY = _finalY - _startY;
}

void ScaleTo::update(float t) {
    if (!_target) return;
    if (t == 1) {
        _target->setScale(_finalX, _finalY);
    } else {
        _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
    }
}

ScaleBy* ScaleBy::create(float duration, float s) { return createWithInit<ScaleBy>(duration, s, s); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) { return createWithInit<ScaleBy>(duration, sx, sy); }
ScaleBy* ScaleBy::clone() const { return create(_duration, _endX, _endY); }

ScaleBy* ScaleBy::reverse() const {
    // A factor of 2 reverses to 0.5. A factor of 0 has no inverse and stays 0, which avoids a
    // division by zero.
    return create(_duration, _endX != 0 ? 1 / _endX : 0, _endY != 0 ? 1 / _endY : 0);
}

void ScaleBy::startWithTarget(Node* target) {
    // The base call must come first, because it reads the start scale used below. A node at 1.5
    // with a factor of 2 ends at 3.
    ScaleTo::startWithTarget(target);
    _finalX = _startX * _endX;
    _finalY = _startY * _endY;
    _deltaX = _finalX - _startX;
    _deltaY = _finalY - _startY;
}

// --- RotateTo / RotateBy -----------------------------------------------------

namespace {
void applyRotation(Node* n, float x, float y) {
    // Equal angles are a plain rotation and need a single call; different ones are set per axis.
    if (x == y) {
        n->setRotation(x);
    } else {
        n->setRotationSkewX(x);
        n->setRotationSkewY(y);
    }
}

// The turn from `start` to `end` the short way round ([-180, 180]). The start
// is re-expressed as end - turn (the same angle on screen), so the action ends
// exactly at the requested angle.
void shortestTurn(float& start, float end, float& diff) {
    // Example: from 350 to 10, fmod gives -340, which becomes a turn of 20, and the start is
    // rewritten as -10. The node then turns from -10 to 10 instead of almost a full circle back.
    diff = std::fmod(end - start, 360.0f);
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    start = end - diff;
}
} // namespace

RotateTo* RotateTo::create(float duration, float angle) { return createWithInit<RotateTo>(duration, angle, angle); }
RotateTo* RotateTo::create(float duration, float ax, float ay) { return createWithInit<RotateTo>(duration, ax, ay); }

bool RotateTo::init(float duration, float ax, float ay) {
    _endX = ax;
    _endY = ay;
    return ActionInterval::init(duration);
}

RotateTo* RotateTo::clone() const { return create(_duration, _endX, _endY); }
RotateTo* RotateTo::reverse() const { return noReverse(this, "RotateTo"); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getRotationSkewX();
    _startY = target->getRotationSkewY();
    shortestTurn(_startX, _endX, _diffX);
    shortestTurn(_startY, _endY, _diffY);
}

void RotateTo::update(float t) {
    if (!_target) return;
    if (t == 1) {
        applyRotation(_target, _endX, _endY);
    } else {
        applyRotation(_target, _startX + _diffX * t, _startY + _diffY * t);
    }
}

RotateBy* RotateBy::create(float duration, float angle) { return createWithInit<RotateBy>(duration, angle, angle); }
RotateBy* RotateBy::create(float duration, float ax, float ay) { return createWithInit<RotateBy>(duration, ax, ay); }

bool RotateBy::init(float duration, float ax, float ay) {
    _deltaX = ax;
    _deltaY = ay;
    return ActionInterval::init(duration);
}

RotateBy* RotateBy::clone() const { return create(_duration, _deltaX, _deltaY); }
RotateBy* RotateBy::reverse() const { return create(_duration, -_deltaX, -_deltaY); }

// The start angles are read once, so rotation set by others during the run is overwritten. The
// angle is not reduced, so 720 means two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getRotationSkewX();
    _startY = target->getRotationSkewY();
}

void RotateBy::update(float t) {
    if (_target) applyRotation(_target, _startX + _deltaX * t, _startY + _deltaY * t);
}

// --- SkewTo / SkewBy ---------------------------------------------------------

SkewTo* SkewTo::create(float duration, float sx, float sy) { return createWithInit<SkewTo>(duration, sx, sy); }

bool SkewTo::init(float duration, float sx, float sy) {
    _endX = sx;
    _endY = sy;
    return ActionInterval::init(duration);
}

SkewTo* SkewTo::clone() const { return create(_duration, _endX, _endY); }
SkewTo* SkewTo::reverse() const { return noReverse(this, "SkewTo"); }

void SkewTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getSkewX();
    _startY = target->getSkewY();
    _finalX = _endX;
    _finalY = _endY;
    _deltaX = _finalX - _startX;
    _deltaY = _finalY - _startY;
}

void SkewTo::update(float t) {
    if (!_target) return;
    if (t == 1) {
        _target->setSkewX(_finalX);
        _target->setSkewY(_finalY);
    } else {
        _target->setSkewX(_startX + _deltaX * t);
        _target->setSkewY(_startY + _deltaY * t);
    }
}

SkewBy* SkewBy::create(float duration, float sx, float sy) { return createWithInit<SkewBy>(duration, sx, sy); }
SkewBy* SkewBy::clone() const { return create(_duration, _endX, _endY); }
SkewBy* SkewBy::reverse() const { return create(_duration, -_endX, -_endY); }

// Here _end holds the amount to add, not a target. The base call supplies the start values, and
// then the delta and final values are derived anew.
void SkewBy::startWithTarget(Node* target) {
    SkewTo::startWithTarget(target);
    _deltaX = _endX;
    _deltaY = _endY;
    _finalX = _startX + _deltaX;
    _finalY = _startY + _deltaY;
}

// --- FadeTo / FadeIn / FadeOut -----------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createWithInit<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    _toOpacity = opacity;
    return ActionInterval::init(duration);
}

FadeTo* FadeTo::clone() const { return create(_duration, _toOpacity); }
FadeTo* FadeTo::reverse() const { return noReverse(this, "FadeTo"); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _fromOpacity = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    if (t == 1) {
        _target->setOpacity(_toOpacity);
    } else {
        // toByte() rounds and clamps: from 0 to 255 at t = 0.5 the result is 127.5, stored as 128.
        // The clamp matters when an easing curve takes t outside 0 to 1, as the value would
        // otherwise not fit in a byte.
        _target->setOpacity(toByte(_fromOpacity + (static_cast<float>(_toOpacity) - _fromOpacity) * t));
    }
}

FadeIn* FadeIn::create(float duration) { return createWithInit<FadeIn>(duration, uint8_t{255}); }

FadeIn* FadeIn::clone() const { return create(_duration); }
// The reverse fades to 0, whatever opacity the node had before the fade in.
FadeTo* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) { return createWithInit<FadeOut>(duration, uint8_t{0}); }

FadeOut* FadeOut::clone() const { return create(_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(_duration); }

// --- TintTo / TintBy ---------------------------------------------------------

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return createWithInit<TintTo>(duration, r, g, b);
}
TintTo* TintTo::create(float duration, const Color3B& c) { return create(duration, c.r, c.g, c.b); }

bool TintTo::init(float duration, uint8_t r, uint8_t g, uint8_t b) {
    _to = Color3B(r, g, b);
    return ActionInterval::init(duration);
}

TintTo* TintTo::clone() const { return create(_duration, _to); }
TintTo* TintTo::reverse() const { return noReverse(this, "TintTo"); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    if (t == 1) {
        _target->setColor(_to);
        return;
    }
    // Each colour channel is interpolated by itself in float and then rounded and clamped to a
    // byte.
    auto lerp = [t](uint8_t a, uint8_t b) { return toByte(a + (static_cast<float>(b) - a) * t); };
    _target->setColor(Color3B(lerp(_from.r, _to.r), lerp(_from.g, _to.g), lerp(_from.b, _to.b)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return createWithInit<TintBy>(duration, dr, dg, db);
}

bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
    _deltaR = dr;
    _deltaG = dg;
    _deltaB = db;
    return ActionInterval::init(duration);
}

TintBy* TintBy::clone() const { return create(_duration, _deltaR, _deltaG, _deltaB); }

TintBy* TintBy::reverse() const {
    // Negating an int16_t gives an int, hence the casts back.
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    const Color3B& c = target->getColor();
    _fromR = c.r;
    _fromG = c.g;
    _fromB = c.b;
}

void TintBy::update(float t) {
    if (!_target) return;
    // Channels saturate instead of wrapping: red 200 with a delta of 100 stops at 255. The reverse
    // then starts from 255 and ends at 155, so it does not restore a colour that was clamped.
    _target->setColor(Color3B(toByte(_fromR + _deltaR * t), toByte(_fromG + _deltaG * t), toByte(_fromB + _deltaB * t)));
}

// --- Blink -------------------------------------------------------------------

Blink* Blink::create(float duration, int blinks) { return createWithInit<Blink>(duration, blinks); }

bool Blink::init(float duration, int blinks) {
    // At least one blink, because update() divides by _times.
    _times = std::max(1, blinks);
    return ActionInterval::init(duration);
}

Blink* Blink::clone() const { return create(_duration, _times); }
Blink* Blink::reverse() const { return create(_duration, _times); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target->isVisible();
}

void Blink::stop() {
    // The visibility found at the start is put back on any stop, also in the middle of a blink. It
    // must happen before the base stop(), while _target is still set.
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

// Each blink is hidden in its first half and visible in its second. With 2 blinks a slice is 0.5:
// hidden up to t = 0.25, visible until 0.5, then the same again. At t = 1 nothing is set, since
// stop() restores the original visibility.
void Blink::update(float t) {
    if (!_target || t >= 1) return;
    const float slice = 1.0f / static_cast<float>(_times);
    const float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2);
}

} // namespace eng
