#include "engine/timeline/TimelineTrack.h"

#include <algorithm>

#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"
#include "engine/timeline/Frame.h"

namespace eng {

namespace {
constexpr int kNoneEntered = -2;
constexpr int kAheadOfFirst = -1;
} // namespace

TimelineTrack* TimelineTrack::create() {
    auto* t = new TimelineTrack();
    t->autorelease();
    return t;
}

TimelineTrack::~TimelineTrack() {
    for (Frame* f : _frames) f->_track = nullptr;
    if (_node) _node->release();
}

void TimelineTrack::addFrame(Frame* frame) {
    if (!frame || frame->_track == this) return;
    if (frame->_track) frame->_track->removeFrame(frame);
    // After the last frame whose index is not greater: sorted, stable for equal indices.
    const auto& raw = _frames.raw();
    auto it = std::upper_bound(raw.begin(), raw.end(), frame->getFrameIndex(),
                               [](int index, const Frame* f) { return index < f->getFrameIndex(); });
    _frames.insert(static_cast<size_t>(it - raw.begin()), frame);
    frame->_track = this;
    resetPlayback();
}

void TimelineTrack::removeFrame(Frame* frame) {
    if (!frame || frame->_track != this) return;
    frame->_track = nullptr;
    _frames.eraseObject(frame);
    resetPlayback();
}

void TimelineTrack::setNode(Node* node) {
    if (node == _node) return;
    if (node) node->retain();
    if (_node) _node->release();
    _node = node;
    resetPlayback();
}

TimelineTrack* TimelineTrack::clone() const {
    TimelineTrack* t = create();
    t->_actionTag = _actionTag;
    t->_frames.reserve(_frames.size());
    for (Frame* f : _frames) {
        Frame* copy = f->clone();
        copy->_track = t;
        t->_frames.pushBack(copy);  // already in order
    }
    return t;
}

void TimelineTrack::resetPlayback() {
    _entered = kNoneEntered;
    ++_epoch;
}

int TimelineTrack::keyAt(int frame) const {
    const auto& raw = _frames.raw();
    auto it = std::upper_bound(raw.begin(), raw.end(), frame,
                               [](int index, const Frame* f) { return index < f->getFrameIndex(); });
    return static_cast<int>(it - raw.begin()) - 1;
}

void TimelineTrack::enter(int key, int currentFrameIndex) {
    const int count = static_cast<int>(_frames.size());
    if (count == 0) return;
    _entered = key;
    const int shown = key < 0 ? 0 : key;
    if (shown >= count) return;
    Frame* next = key >= 0 && shown + 1 < count ? _frames[static_cast<size_t>(shown + 1)] : nullptr;
    _keyIndex = _frames[static_cast<size_t>(shown)]->getFrameIndex();
    _nextIndex = key < 0 ? _keyIndex : (next ? next->getFrameIndex() : INT64_MAX);
    RefPtr<Frame> frame(_frames[static_cast<size_t>(shown)]);
    // Ahead of the first key frame its values show, without tweening toward the next.
    frame->onEnter(next, currentFrameIndex);
}

void TimelineTrack::tweenAt(int frame) {
    if (_entered < 0 || _nextIndex == INT64_MAX) return;
    const int64_t span = _nextIndex - _keyIndex;
    const int64_t into = int64_t(frame) - _keyIndex;
    if (span <= 0 || into <= 0) return;  // the key frame itself shows its own value
    const size_t k = static_cast<size_t>(_entered);
    if (k < _frames.size()) _frames[k]->tween(static_cast<float>(double(into) / double(span)));
}

void TimelineTrack::jumpTo(int frame) {
    if (_frames.empty()) return;
    enter(keyAt(frame), frame);
    tweenAt(frame);
}

void TimelineTrack::playTo(int from, int to) {
    if (_frames.empty()) return;
    // Most steps stay between two key frames: only the tween moves on.
    if (_entered != kNoneEntered && to < _nextIndex) {
        tweenAt(to);
        return;
    }
    const uint64_t epoch = _epoch;
    if (_entered == kNoneEntered) enter(keyAt(from), from);
    // Every key frame in (from, to] is entered at its own index, in order. A
    // frame's onEnter may reach a handler that plays, jumps or edits the
    // track: then this pass ends.
    while (epoch == _epoch) {
        const int nextKey = _entered + 1;
        if (nextKey < 0 || static_cast<size_t>(nextKey) >= _frames.size()) break;
        const int index = _frames[static_cast<size_t>(nextKey)]->getFrameIndex();
        if (index > to) break;
        if (index <= from && _entered != kAheadOfFirst) {
            // A frame sorted in behind the one entered: skip it.
            _entered = nextKey;
            continue;
        }
        enter(nextKey, index);
    }
    if (epoch == _epoch) tweenAt(to);
}

} // namespace eng
