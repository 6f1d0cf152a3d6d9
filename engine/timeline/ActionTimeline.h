#pragma once
// The frame timeline: an action that plays key frames on a tree of nodes.
//
// A timeline has a duration in frames (frames 0 to duration), a time speed
// (60 x speed frames a second), ordered tracks (TimelineTrack, each the key
// frames of one property) and named ranges (AnimationInfo: a name, a start
// and an end frame).
//
// Binding. Running the timeline on a node (startWithTarget) binds its tracks:
// the descendants of that node (not the node itself) are visited in child-list
// order, each before its own children; a descendant whose key is not 0 gets
// every track whose action tag equals the key (when two share a key, the one
// visited last keeps the tracks). The key is actionTagOf(node): by default the
// integer kept in the node's user data (setNodeActionTag). Derived timelines
// may choose other keys, keep the walk out of some subtrees (bindsInto) or
// bind differently (bindTracks). Tracks that find no node stay unbound and
// change nothing.
//
// Playing. gotoFrameAndPlay(start, end, loop) shows frame start and plays
// toward end; gotoFrameAndPause(frame) shows a frame and stops there; play(name)
// plays a named range. Frames and ranges are clamped to 0..duration (an end
// before its start is taken as the start). Timing follows the interval
// actions: the first step after a play starts shows the start frame without
// taking time; after that, the playhead stands on frame
//     start + floor(elapsed seconds x 60 x speed)
// so a range of n frames lasts n / (60 x speed) seconds. Reaching the end frame
// calls the last-frame handler; without loop the timeline then stops playing
// (it stays on the end frame), with loop it goes on from the start frame (the
// end frame and the next lap's start are the same moment). A range of no
// frames shows its start and, without loop, ends at once.
//
// Handlers: the frame-event handler receives every event frame the playhead
// stands on; the last-frame handler runs whenever the playhead reaches the
// end frame. Either may play, pause, stop or edit the timeline; the step that
// called it then ends.
//
// The timeline is never done by itself: it stays on its node until stopped.
// clone() copies duration, speed, tracks (with cloned frames) and ranges; not
// the handlers, the binding or the play state.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Vector.h"
#include "engine/timeline/Frame.h"
#include "engine/timeline/TimelineTrack.h"

namespace eng {

struct AnimationInfo {
    std::string name;
    int startIndex = 0;
    int endIndex = 0;
};

class ActionTimeline : public Action {
public:
    // Frames a second at speed 1.
    static constexpr float kFramesPerSecond = 60.0f;
    // The tag under which a node runs its own timeline, for the inner-action
    // frames of an outer one (InnerActionFrame's default lookup).
    static constexpr int kInnerTimelineTag = 0x54696d65;

    using FrameEventHandler = std::function<void(Frame*)>;
    using LastFrameHandler = std::function<void()>;

    static ActionTimeline* create();
    ActionTimeline();
    ~ActionTimeline() override;
    virtual bool init();

    // --- length and speed ----------------------------------------------------
    int getDuration() const { return _duration; }
    // Negative values are taken as 0.
    void setDuration(int frames);
    float getTimeSpeed() const { return _timeSpeed; }
    // A speed that is negative or not a finite number is refused (log line).
    void setTimeSpeed(float speed);
    // Seconds that `frames` frames last at the current speed (0 at speed 0).
    float secondsForFrames(double frames) const;

    // --- playing ------------------------------------------------------------
    // From start to the last frame of the timeline.
    void gotoFrameAndPlay(int startIndex, bool loop = true);
    void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    // The range [start, end], beginning at `current` (clamped into the range).
    void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // Shows a frame and pauses. A later resume plays on within the last range
    // when the frame lies in it, else from the frame to the last frame.
    void gotoFrameAndPause(int frame);
    // Plays the named range; false (and a log line) when there is none.
    bool play(const std::string& name, bool loop);
    void pause() { _playing = false; }
    void resume();
    bool isPlaying() const { return _playing; }
    bool isLooping() const { return _loop; }
    int getStartFrame() const { return _startFrame; }
    int getEndFrame() const { return _endFrame; }
    int getCurrentFrame() const { return _currentFrame; }

    // --- tracks ----------------------------------------------------------------
    void addTrack(TimelineTrack* track);
    void removeTrack(TimelineTrack* track);
    const Vector<TimelineTrack*>& getTracks() const { return _tracks; }

    // --- named ranges -----------------------------------------------------------
    // A range of a name already known replaces it (in its place).
    void addAnimationInfo(const AnimationInfo& info);
    void removeAnimationInfo(const std::string& name);
    bool isAnimationInfoExists(const std::string& name) const { return getAnimationInfo(name) != nullptr; }
    const AnimationInfo* getAnimationInfo(const std::string& name) const;
    const std::vector<AnimationInfo>& getAnimationInfos() const { return _ranges; }

    // --- handlers ---------------------------------------------------------------
    void setFrameEventCallFunc(FrameEventHandler handler) { _frameEventHandler = std::move(handler); }
    void clearFrameEventCallFunc() { _frameEventHandler = nullptr; }
    void setLastFrameCallFunc(LastFrameHandler handler) { _lastFrameHandler = std::move(handler); }
    void clearLastFrameCallFunc() { _lastFrameHandler = nullptr; }
    // Called by event frames.
    void emitFrameEvent(Frame* frame);

    // --- the action ----------------------------------------------------------------
    ActionTimeline* clone() const override;
    // Timelines do not run backwards: a copy (and a log line).
    ActionTimeline* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    // The binding key kept in a node's user data.
    static void setNodeActionTag(Node* node, int tag);
    static int nodeActionTag(const Node* node);

protected:
    // Binds the tracks for a run on `target` (by default bindTracksByTag).
    virtual void bindTracks(Node* target);
    // The key of a descendant (0: none); by default nodeActionTag.
    virtual int actionTagOf(Node* node) const;
    // Whether the binding walk visits the children of `node` (default: yes).
    virtual bool bindsInto(Node* node) const;
    // Unbinds every track, then binds by key (see the top of this file).
    void bindTracksByTag(Node* root);
    // Binds every track to `node`.
    void bindAllTracksTo(Node* node);
    // Copies duration, speed, cloned tracks and ranges into `to`; returns it.
    ActionTimeline* copyInto(ActionTimeline* to) const;

private:
    class PassGuard;
    void restartAt(int frame);
    void moveTo(int64_t frame);
    void reachEnd();
    void callLastFrame();

    int _duration = 0;
    float _timeSpeed = 1.0f;
    Vector<TimelineTrack*> _tracks;
    std::vector<AnimationInfo> _ranges;
    FrameEventHandler _frameEventHandler;
    LastFrameHandler _lastFrameHandler;

    bool _playing = false;
    bool _loop = false;
    bool _firstTick = false;
    int _startFrame = 0;
    int _endFrame = 0;
    int _currentFrame = 0;
    double _elapsedFrames = 0;  // frames played since the start frame, fractions included
    // Bumped by every play, jump and track change, so that a step notices
    // when a handler took over and stops.
    uint64_t _generation = 0;
    int _passDepth = 0;                    // passes over the tracks under way
    Vector<TimelineTrack*> _removedInPass;  // released when the outermost pass ends
};

} // namespace eng
