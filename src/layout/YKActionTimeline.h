#pragma once
// YKActionTimeline: the frame timeline of a 2.x layout, read from the file's
// "Content"/"Content" object ("Animation" with "Duration", "Speed" and
// "Timelines"; "AnimationList" with the named ranges) into the engine's
// timeline action (engine/timeline).
//
// Binding: run on a node, its tracks bind to that node's descendants by key:
// a YKBase's animation action tag, any other node's action tag kept in its
// user data (eng::ActionTimeline::setNodeActionTag). The walk does not go
// into nested layouts (YKLayerJson children); see foreachNodeDescendant.
// With an animation target set, every track drives that one node instead.
//
// A layout keeps its own timeline (shown at frame 0, never run); every play
// runs a clone (YKLayerJson2x). A clone that played without loop is done once
// it reaches the end of its range, and leaves its node.
//
// Reading follows the file: a track whose "Property" is not one of the frame
// kinds stays empty; frames are put in order of "FrameIndex"; numbers that do
// not fit are clamped (ints) or cut to two decimals (positions, scales, skews,
// anchors). Main thread only.
#include <functional>

#include "engine/data/Json.h"
#include "engine/timeline/ActionTimeline.h"

class YKActionTimeline : public eng::ActionTimeline {
public:
    // The action tag of every clone a layout plays.
    static constexpr int kLayoutTimelineTag = 32019;

    static YKActionTimeline* create();
    YKActionTimeline();
    ~YKActionTimeline() override;

    // --- reading ------------------------------------------------------------------
    // The timeline of a 2.x layout's "Content"/"Content" object (autoreleased),
    // or null when there is no "Animation" or its "Duration" is below 1.
    static YKActionTimeline* createActionTimeline(eng::JsonValue content);
    // One track: its "ActionTag" and the frames of its "Property".
    static eng::TimelineTrack* readTimeline(eng::JsonValue track);
    // The tween type of "EasingData" and, only with it, the frame's "Points".
    static void readFrameEasingData(eng::Frame* frame, eng::JsonValue frameObject);
    static eng::Frame* readVisibleFrame(eng::JsonValue frame);
    static eng::Frame* readPositionFrame(eng::JsonValue frame);
    static eng::Frame* readScaleFrame(eng::JsonValue frame);
    static eng::Frame* readRotationSkewFrame(eng::JsonValue frame);
    static eng::Frame* readColorFrame(eng::JsonValue frame);
    static eng::Frame* readTextureFrame(eng::JsonValue frame);
    static eng::Frame* readEventFrame(eng::JsonValue frame);
    static eng::Frame* readAlphaFrame(eng::JsonValue frame);
    static eng::Frame* readAnchorPointFrame(eng::JsonValue frame);
    static eng::Frame* readZOrderFrame(eng::JsonValue frame);
    static eng::Frame* readInnerActionFrame(eng::JsonValue frame);

    // --- the action -----------------------------------------------------------------
    // Duration, speed, tracks and ranges; not the action tag nor the animation target.
    YKActionTimeline* clone() const override;
    // False while playing; once stopped, true when the end frame was reached.
    bool isDone() const override;

    void setAnimationTarget(eng::Node* node) { animationTarget = node; }
    eng::Node* getAnimationTarget() const { return animationTarget; }
    // Binds to `node` and shows frame 0, paused (the frame argument is not used).
    void gotoFrame(eng::Node* node, int frame);
    // Every descendant of `node` that this timeline animates stops all its actions.
    void stopAllNodeAction(eng::Node* node);
    // Seconds: the whole timeline for a null or empty name, a named range's
    // end - start frames, 0 for a name without a range (and at speed 0).
    float getAnimationDuration(const char* name) const;
    // Keeps only the tracks that reach into the range of `name` (and with
    // removeFrames only their frames inside it); nothing without such a range.
    void removeOtherAnimationTimeline(const char* name, bool removeFrames);

    // --- position-frame edits (every position frame of every track) ---------------------
    void setPositionFrameRelative(eng::Node* node);
    void setPositionFrameOffset(const eng::Vec2& offset);
    // Only the frames whose track is bound to a node of that engine name.
    void setPositionFrameOffset(const char* name, const eng::Vec2& offset);
    // In each track, the first position frame bound to a node takes its current position.
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const eng::Vec2& position);
    void setKeyframePosition(int index, const eng::Vec2& position);

protected:
    void bindTracks(eng::Node* target) override;
    int actionTagOf(eng::Node* node) const override;
    bool bindsInto(eng::Node* node) const override;

private:
    eng::Node* animationTarget = nullptr;  // not retained
};

// Calls fn on every child of node in child-list order, each before its own
// children, except that the children of a nested layout (YKLayerJson) are not
// visited. The node itself is not visited.
void foreachNodeDescendant(eng::Node* node, const std::function<void(eng::Node*)>& fn);

// The inner-action frame of a 2.x timeline: starts a clone of a nested
// layout's timeline when the outer playhead stands on the frame's own index.
class YKInnerActionFrame : public eng::InnerActionFrame {
public:
    static YKInnerActionFrame* create();
    eng::Frame* clone() const override;
    void onEnter(eng::Frame* next, int currentFrameIndex) override;
};
