#pragma once
// The animated skeleton node: a SkeletonRenderer with an animation state.
//
// Every frame while the node runs (it schedules its update on enter):
//     skeleton time += dt x time scale; state.update(dt); state.apply(skeleton);
//     skeleton.updateWorldTransform().
// The node's time scale is the state's (negative plays backwards).
//
// Notifications of the state (start, end, complete, event) go first through
// onTrackEntryEvent (which calls the entry's own listener), then through
// onAnimationStateEvent (which calls the node's listener for that kind);
// subclasses override either hook. See AnimationState.h for their order.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonRenderer.h"

namespace eng::skel {

class SkeletonAnimation : public SkeletonRenderer {
public:
    using Listener = std::function<void(const Notification&)>;

    static SkeletonAnimation* createWithData(const SkeletonData* data);
    static SkeletonAnimation* createWithFile(const std::string& jsonFile, Atlas* atlas, float scale = 1);
    static SkeletonAnimation* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                             float scale = 1);

    SkeletonAnimation();
    ~SkeletonAnimation() override;

    // Builds the state once the data is known; the init forms of the renderer
    // are wrapped so that every node with a skeleton has a state.
    bool initWithData(const SkeletonData* data, bool ownsData = false);
    bool initWithJsonFile(const std::string& jsonFile, Atlas* atlas, float scale);
    bool initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    AnimationState* getState() const;
    AnimationStateData* getStateData() const { return _stateData.get(); }

    TrackEntry* setAnimation(int trackIndex, std::string_view name, bool loop);
    TrackEntry* addAnimation(int trackIndex, std::string_view name, bool loop, float delay = 0);
    TrackEntry* getCurrent(int trackIndex = 0) const;
    void clearTrack(int trackIndex = 0);
    void clearTracks();
    Animation* findAnimation(std::string_view name) const;

    // Cross-fade duration between two animations; false when either is missing.
    bool setMix(std::string_view fromAnimation, std::string_view toAnimation, float duration);
    void setTimeScale(float scale);
    float getTimeScale() const;

    void setStartListener(Listener l) { _startListener = std::move(l); }
    void setEndListener(Listener l) { _endListener = std::move(l); }
    void setCompleteListener(Listener l) { _completeListener = std::move(l); }
    void setEventListener(Listener l) { _eventListener = std::move(l); }

    // The hooks every notification passes through (entry hook first).
    virtual void onAnimationStateEvent(const Notification& n);
    virtual void onTrackEntryEvent(const Notification& n);

protected:
    // Drops the state and the pose (for owners that free shared data before
    // the node's own destruction has run).
    void releasePose();

private:
    class NodeState;
    void makeState();

    std::unique_ptr<AnimationStateData> _stateData;
    std::unique_ptr<NodeState> _state;
    float _pendingTimeScale = 1;
    Listener _startListener, _endListener, _completeListener, _eventListener;
};

} // namespace eng::skel
