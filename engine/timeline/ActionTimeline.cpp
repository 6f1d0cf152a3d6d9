/*
 * Plays a set of tracks over a range of whole frames. A goto call sets the range and puts the
 * tracks on a frame; step() then adds scaled time to a fractional frame count and moves the tracks
 * on to the whole frame reached. Handlers may call back into the timeline during a pass over the
 * tracks, so restarts, rebinding and changes to the track list raise a generation number, and a
 * pass that finds it changed stops. Tracks get their nodes by matching action tags below the
 * target, or all at once from a single node.
 */
#include "engine/timeline/ActionTimeline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace eng {

namespace {
// Floating-point slack when elapsed time is turned into whole frames, so that
// sums of 1/60 s steps that should land on a frame do.
constexpr double kFrameSlack = 1e-4;

// Visits the descendants of `root` in child-list order, each before its children.
template <typename Visit, typename Descend>
void walkDescendants(Node* root, Visit&& visit, Descend&& descend) {
    std::vector<Node*> stack;
    auto pushChildren = [&stack](Node* n) {
        // Children go on the stack in reverse so that the first one is popped first.
        const auto& children = n->getChildren().raw();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    };
    pushChildren(root);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        // The children are read after the visit, but siblings already wait on the stack as plain
        // pointers, so a visit must not destroy nodes.
        visit(n);
        if (descend(n)) pushChildren(n);
    }
}
} // namespace

ActionTimeline* ActionTimeline::create() { return createWithInit<ActionTimeline>(); }

ActionTimeline::ActionTimeline() = default;

ActionTimeline::~ActionTimeline() {
    // A track may outlive the timeline through another reference and must not keep a dangling back
    // pointer.
    for (TimelineTrack* t : _tracks) t->_timeline = nullptr;
}

bool ActionTimeline::init() { return true; }

// --- length and speed ----------------------------------------------------------

void ActionTimeline::setDuration(int frames) { _duration = std::max(0, frames); }

void ActionTimeline::setTimeSpeed(float speed) {
    // Written as a negation so that NaN is refused too. Zero is accepted and holds the timeline on
    // its frame.
    if (!(speed >= 0) || !std::isfinite(speed)) {
        logPrint(LOG_WARN, "ActionTimeline", "time speed %g refused", static_cast<double>(speed));
        return;
    }
    _timeSpeed = speed;
}

float ActionTimeline::secondsForFrames(double frames) const {
    // At speed 0 no time would ever be enough; 0 is returned instead of dividing by zero.
    if (_timeSpeed <= 0) return 0;
    return static_cast<float>(frames / (double(kFramesPerSecond) * _timeSpeed));
}

// --- playing ---------------------------------------------------------------------

void ActionTimeline::gotoFrameAndPlay(int startIndex, bool loop) { gotoFrameAndPlay(startIndex, _duration, startIndex, loop); }

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, bool loop) {
    gotoFrameAndPlay(startIndex, endIndex, startIndex, loop);
}

void ActionTimeline::gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop) {
    _startFrame = std::clamp(startIndex, 0, _duration);
    // The end is clamped against the clamped start, so a reversed range shrinks to one frame: 40
    // to 20 in a timeline of 100 becomes 40 to 40.
    _endFrame = std::clamp(endIndex, _startFrame, _duration);
    _loop = loop;
    _playing = true;
    _firstTick = true;
    const int current = std::clamp(currentFrameIndex, _startFrame, _endFrame);
    _elapsedFrames = current - _startFrame;
    // Comes last because the tracks may run handlers, which must find the new range and play state
    // in place and may start another goto themselves.
    restartAt(current);
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    _playing = false;
    const int f = std::clamp(frame, 0, _duration);
    // A later resume plays on within the last range when the frame lies in
    // it, else from the frame to the end of the timeline.
    if (f < _startFrame || f > _endFrame || _endFrame == _startFrame) {
        _startFrame = f;
        _endFrame = _duration;
    }
    // Elapsed frames count from the range start. With a range of 10 to 20, pausing at 15 keeps the
    // range and gives 5; pausing at 40 in a timeline of 100 makes the range 40 to 100 and gives 0.
    _elapsedFrames = f - _startFrame;
    restartAt(f);
}

bool ActionTimeline::play(const std::string& name, bool loop) {
    const AnimationInfo* info = getAnimationInfo(name);
    if (!info) {
        logPrint(LOG_WARN, "ActionTimeline", "no animation named '%s'", name.c_str());
        return false;
    }
    // The indices are passed as plain ints, so a handler that edits the ranges during the call
    // cannot disturb them.
    gotoFrameAndPlay(info->startIndex, info->endIndex, info->startIndex, loop);
    return true;
}

void ActionTimeline::resume() {
    if (_playing) return;
    _playing = true;
    _firstTick = true;
}

// Keeps the timeline, and the tracks that handlers remove, alive until the
// outermost pass over the tracks ends.
class ActionTimeline::PassGuard {
public:
    explicit PassGuard(ActionTimeline* t) : _t(t) {
        // A handler may drop the last outside reference to the timeline while its tracks are still
        // being walked.
        _t->retain();
        ++_t->_passDepth;
    }
    ~PassGuard() {
        // Passes can nest, so removed tracks are let go only when the outermost one ends, and
        // before the release, which may destroy the timeline.
        if (--_t->_passDepth == 0) _t->_removedInPass.clear();
        _t->release();
    }
    PassGuard(const PassGuard&) = delete;
    PassGuard& operator=(const PassGuard&) = delete;

private:
    ActionTimeline* _t;
};

void ActionTimeline::restartAt(int frame) {
    // Raised before the loop, so a pass already running further out stops once control returns to
    // it.
    ++_generation;
    _currentFrame = frame;
    PassGuard guard(this);
    const uint64_t generation = _generation;
    // Indexed, since a handler may change the track list and invalidate iterators.
    for (size_t i = 0; i < _tracks.size(); ++i) {
        TimelineTrack* track = _tracks[i];
        track->resetPlayback();
        track->jumpTo(frame);
        if (_generation != generation) return;  // a handler took over
    }
}

void ActionTimeline::moveTo(int64_t frame) {
    // Moves forward only. A step too short to reach a new whole frame ends here without touching
    // the tracks.
    if (frame <= _currentFrame) return;
    const int from = _currentFrame;
    const int to = static_cast<int>(frame);
    // Set before the tracks play, so handlers already see the new frame.
    _currentFrame = to;
    PassGuard guard(this);
    const uint64_t generation = _generation;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        _tracks[i]->playTo(from, to);
        if (_generation != generation) return;
    }
}

void ActionTimeline::callLastFrame() {
    if (!_lastFrameHandler) return;
    LastFrameHandler handler = _lastFrameHandler;  // the handler may replace itself
    handler();
}

void ActionTimeline::step(float dt) {
    if (!_playing) return;
    // The first step after a start or resume adds no time, so the current frame is held until the
    // next one.
    if (_firstTick) {
        _firstTick = false;
        return;
    }
    if (!(dt > 0) || !std::isfinite(dt)) return;
    PassGuard guard(this);
    const uint64_t generation = _generation;
    const int64_t length = int64_t(_endFrame) - _startFrame;
    _elapsedFrames += double(dt) * _timeSpeed * kFramesPerSecond;
    // A one-frame range has nothing to play: without looping it finishes on this step, with
    // looping it just stays on its frame.
    if (length <= 0) {
        if (!_loop) {
            _playing = false;
            callLastFrame();
        }
        return;
    }
    if (_elapsedFrames + kFrameSlack < double(length)) {
        // The slack turns a sum such as 2.99995 into frame 3, where a bare floor would give 2.
        moveTo(_startFrame + static_cast<int64_t>(std::floor(_elapsedFrames + kFrameSlack)));
        return;
    }
    // The end frame is reached.
    moveTo(_endFrame);
    if (_generation != generation) return;
    if (!_loop) {
        // Cleared before the handler runs, so that a handler which starts playback again is not
        // overruled.
        _playing = false;
        _elapsedFrames = double(length);
        callLastFrame();
        return;
    }
    callLastFrame();
    // The handler may have restarted or paused the timeline; the next lap must not undo that.
    if (_generation != generation || !_playing) return;
    // Next lap: what is left over after whole laps (a long step skips laps).
    double over = std::fmod(_elapsedFrames, double(length));
    // A remainder within the slack of a full lap counts as 0, or the new lap would begin at its
    // end. For a length of 60, 130.5 elapsed frames leave 10.5: the tracks restart and then move
    // on 10 frames.
    if (!(over >= 0) || over + kFrameSlack >= double(length)) over = 0;
    _elapsedFrames = over;
    restartAt(_startFrame);
    // restartAt() raises the number by one itself; any other value means a handler stepped in.
    if (_generation != generation + 1) return;
    moveTo(_startFrame + static_cast<int64_t>(std::floor(over + kFrameSlack)));
}

// --- tracks and ranges ------------------------------------------------------------------

void ActionTimeline::addTrack(TimelineTrack* track) {
    if (!track || track->_timeline == this) return;
    if (track->_timeline) track->_timeline->removeTrack(track);
    _tracks.pushBack(track);
    track->_timeline = this;
    ++_generation;
}

void ActionTimeline::removeTrack(TimelineTrack* track) {
    if (!track || track->_timeline != this) return;
    track->_timeline = nullptr;
    // Parked before the erase below, which may drop the last other reference.
    if (_passDepth > 0) _removedInPass.pushBack(track);  // it may be playing right now
    _tracks.eraseObject(track);
    ++_generation;
}

void ActionTimeline::addAnimationInfo(const AnimationInfo& info) {
    for (AnimationInfo& r : _ranges) {
        if (r.name == info.name) {
            // Names stay unique: adding a known one replaces its range in place.
            r = info;
            return;
        }
    }
    _ranges.push_back(info);
}

void ActionTimeline::removeAnimationInfo(const std::string& name) {
    _ranges.erase(std::remove_if(_ranges.begin(), _ranges.end(), [&](const AnimationInfo& r) { return r.name == name; }),
                  _ranges.end());
}

// The pointer leads into the range list, so adding or removing a range may invalidate it.
const AnimationInfo* ActionTimeline::getAnimationInfo(const std::string& name) const {
    for (const AnimationInfo& r : _ranges) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

void ActionTimeline::emitFrameEvent(Frame* frame) {
    if (!_frameEventHandler) return;
    FrameEventHandler handler = _frameEventHandler;
    handler(frame);
}

// --- the action --------------------------------------------------------------------------

ActionTimeline* ActionTimeline::copyInto(ActionTimeline* to) const {
    // Length, speed, ranges and cloned tracks carry over; the play position, the current range and
    // the handlers do not.
    to->_duration = _duration;
    to->_timeSpeed = _timeSpeed;
    to->_ranges = _ranges;
    for (TimelineTrack* t : _tracks) to->addTrack(t->clone());
    return to;
}

ActionTimeline* ActionTimeline::clone() const {
    ActionTimeline* t = create();
    return t ? copyInto(t) : nullptr;
}

ActionTimeline* ActionTimeline::reverse() const {
    logPrint(LOG_WARN, "ActionTimeline", "a timeline has no reverse; using a copy");
    return clone();
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    if (target) bindTracks(target);
}

void ActionTimeline::bindTracks(Node* target) { bindTracksByTag(target); }

int ActionTimeline::actionTagOf(Node* node) const { return nodeActionTag(node); }

// A false answer would keep the walk out of the node's children; the node itself has been visited
// by then.
bool ActionTimeline::bindsInto(Node*) const { return true; }

void ActionTimeline::bindTracksByTag(Node* root) {
    ++_generation;
    // Several tracks may share one tag, for example to drive different properties of the same
    // node.
    std::unordered_multimap<int, TimelineTrack*> byTag;
    byTag.reserve(_tracks.size());
    for (TimelineTrack* t : _tracks) {
        // Every track is unbound first, so one whose tag matches nothing ends with no node instead
        // of its previous one.
        t->setNode(nullptr);
        if (t->getActionTag() != 0) byTag.emplace(t->getActionTag(), t);
    }
    if (!root || byTag.empty()) return;
    walkDescendants(
        root,
        [&](Node* n) {
            const int key = actionTagOf(n);
            if (key == 0) return;
            auto range = byTag.equal_range(key);
            // If two nodes carry the same tag, the one visited later keeps the tracks. The root
            // itself is not matched, only its descendants.
            for (auto it = range.first; it != range.second; ++it) it->second->setNode(n);
        },
        [&](Node* n) { return bindsInto(n); });
}

void ActionTimeline::bindAllTracksTo(Node* node) {
    ++_generation;
    for (TimelineTrack* t : _tracks) t->setNode(node);
}

void ActionTimeline::setNodeActionTag(Node* node, int tag) {
    // The tag is stored as the user data pointer's own value, so other use of that pointer on the
    // node replaces the tag.
    if (node) node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(tag)));
}

int ActionTimeline::nodeActionTag(const Node* node) {
    if (!node) return 0;
    const intptr_t v = reinterpret_cast<intptr_t>(node->getUserData());
    // A value too wide for a 32-bit int reads as 0, which means untagged.
    return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : 0;
}

} // namespace eng
