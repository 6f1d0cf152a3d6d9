#pragma once
// The engine's skeletal-animation node: a SkeletonRenderer with an animation
// state that advances every frame on the engine's scheduler (from onEnter to
// onExit): the state moves by dt x the node's time scale (negative plays
// backwards), poses the skeleton, and the world transforms follow.
//
// Notifications of the state (see AnimationState.h for what and in which
// order) pass through two virtual hooks that subclasses override:
// onTrackEntryEvent for the entry's own listeners, then onAnimationStateEvent,
// whose default calls the node's start, end, complete and event listeners.
#include <functional>
#include <memory>
#include <string>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonRenderer.h"

namespace eng {

class SkeletonAnimation : public SkeletonRenderer {
public:
    using TrackListener = std::function<void(int trackIndex)>;
    using CompleteListener = std::function<void(int trackIndex, int loopCount)>;
    using EventListener = std::function<void(int trackIndex, const skel::Event* event)>;

    static SkeletonAnimation* createWithData(skel::SkeletonData* data, bool ownsData = false);
    static SkeletonAnimation* createWithFile(const std::string& jsonFile, skel::Atlas* atlas, float scale = 1);
    static SkeletonAnimation* createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                             float scale = 1);

    SkeletonAnimation();
    ~SkeletonAnimation() override;

    [[nodiscard]] bool initWithData(skel::SkeletonData* data, bool ownsData);
    [[nodiscard]] bool initWithJsonFile(const std::string& jsonFile, skel::Atlas* atlas, float scale);
    [[nodiscard]] bool initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale);

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float scale) { _timeScale = scale; }

    skel::AnimationState* getState() const { return _state.get(); }
    skel::AnimationStateData* getStateData() const { return _stateData.get(); }

    // False when either animation does not exist.
    bool setMix(const std::string& fromAnimation, const std::string& toAnimation, float duration);
    skel::TrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    skel::TrackEntry* addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0);
    skel::TrackEntry* getCurrent(int trackIndex = 0) const;
    skel::Animation* findAnimation(const std::string& name) const;
    void clearTrack(int trackIndex = 0);
    void clearTracks();

    void setStartListener(TrackListener listener) { _startListener = std::move(listener); }
    void setEndListener(TrackListener listener) { _endListener = std::move(listener); }
    void setCompleteListener(CompleteListener listener) { _completeListener = std::move(listener); }
    void setEventListener(EventListener listener) { _eventListener = std::move(listener); }
    // Listeners of one entry (added to what the entry already has).
    void setTrackStartListener(skel::TrackEntry* entry, TrackListener listener);
    void setTrackEndListener(skel::TrackEntry* entry, TrackListener listener);
    void setTrackCompleteListener(skel::TrackEntry* entry, CompleteListener listener);
    void setTrackEventListener(skel::TrackEntry* entry, EventListener listener);

    // Every notification of every track passes here; the default calls the
    // node's listeners.
    virtual void onAnimationStateEvent(const skel::Notification& n);
    // Per-entry hook: the default calls the entry's own listener.
    virtual void onTrackEntryEvent(const skel::Notification& n);

private:
    class NodeState;
    void makeState();

    std::unique_ptr<skel::AnimationStateData> _stateData;
    std::unique_ptr<skel::AnimationState> _state;
    float _timeScale = 1;
    TrackListener _startListener, _endListener;
    CompleteListener _completeListener;
    EventListener _eventListener;
};

} // namespace eng
