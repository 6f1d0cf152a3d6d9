#pragma once
// One track of a frame timeline: the key frames of one property of one node.
//
// The track's frames stay sorted by frame index (a frame added out of order
// goes to its place; frames of equal index keep the order they came in). The
// track is bound to a node (retained while bound) by its timeline, which
// finds the node by the track's action tag (ActionTimeline.h).
//
// Playback, driven by the timeline:
//  - the key frame of a playhead position is the last frame whose index is at
//    or before it. Before the first key frame the track shows the first key
//    frame's values (entering it with the playhead's position, so an event
//    or inner action there waits until the playhead reaches it);
//  - the track enters a key frame once, when the playhead reaches it, and
//    then tweens toward the next key frame on every later position before it.
//  - playing forward from one position to another enters every key frame in
//    between at its own index (so no event is missed when one step covers
//    several frames); jumping enters only the key frame of the target.
#include <cstdint>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace eng {

class ActionTimeline;
class Frame;
class Node;

class TimelineTrack : public Ref {
public:
    static TimelineTrack* create();
    ~TimelineTrack() override;

    int getActionTag() const { return _actionTag; }
    void setActionTag(int tag) { _actionTag = tag; }

    // --- frames ------------------------------------------------------------
    void addFrame(Frame* frame);
    void removeFrame(Frame* frame);
    const Vector<Frame*>& getFrames() const { return _frames; }

    // --- binding -------------------------------------------------------------
    void setNode(Node* node);
    Node* getNode() const { return _node; }
    ActionTimeline* getActionTimeline() const { return _timeline; }

    // A copy of the action tag and of every frame (cloned); unbound, in no timeline.
    TimelineTrack* clone() const;

    // --- playback (called by the timeline, which keeps the track alive meanwhile) ---
    // Forgets which key frame was entered: the next position enters afresh.
    void resetPlayback();
    // Shows the position `frame`, entering its key frame with that position.
    void jumpTo(int frame);
    // The playhead moved forward from `from` to `to` (from < to).
    void playTo(int from, int to);

private:
    friend class ActionTimeline;
    TimelineTrack() = default;
    // Index of the key frame at or before `frame` (-1 before the first).
    int keyAt(int frame) const;
    void enter(int key, int currentFrameIndex);
    void tweenAt(int frame);

    int _actionTag = 0;
    Vector<Frame*> _frames;
    Node* _node = nullptr;                  // retained while bound
    ActionTimeline* _timeline = nullptr;    // not retained: the timeline holds the track
    // The key frame entered last: -2 none, -1 the first key frame shown ahead of it.
    int _entered = -2;
    // Frame indices of the entered key frame and of the next one (INT64_MAX
    // after the last), so that a step between them needs no frame.
    int64_t _keyIndex = 0;
    int64_t _nextIndex = 0;
    // Bumped whenever the playback state is reset, so that a pass notices.
    uint64_t _epoch = 0;
};

} // namespace eng
