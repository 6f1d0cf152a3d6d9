#pragma once
// Animation state: animations playing on numbered tracks, with queues,
// cross-fade mixes and notifications.
//
// Tracks. Each track has at most one current entry and a queue of entries
// waiting behind it. Tracks are applied in index order; a higher track's keys
// override a lower one's. apply() sets only what the current entries key:
// everything else keeps the value it had (the setup pose, or what an earlier
// animation left), so callers reset the skeleton to its setup pose when an
// animation must start from it.
//
// Time. update(dt) scales dt by the state's timeScale (negative plays
// backwards) and each entry's time by the entry's own timeScale. An entry's
// time() is its elapsed time, not wrapped: a looping entry at 2.5 passes of its
// animation reads 2.5 x duration. The pose comes from time wrapped into one
// pass (looping) or clamped to 0..endTime (not looping).
//
// Queue. addAnimation's delay is counted from the start of the entry before it
// in the queue (in that entry's time): the queued entry starts when the entry
// before it has played `delay` seconds; what is left of that frame's step
// carries over into the new entry. A delay <= 0 means "at the end of the entry
// before, less the mix duration, plus delay" (never before its start). On an
// empty track the delay is counted from the call. Queued entries move on only
// while time runs forward.
//
// Mixing. When an entry replaces another (set, or the queue moving on) and the
// state data gives a mix duration for the pair of animations (or a default
// mix), the old entry keeps playing, silently, under the new one, whose weight
// grows linearly from 0 to 1 over the mix duration. On every track, each
// apply() during the mix:
// - poses with the old entry at full weight, then moves what the new entry
//   keys from there towards the new entry's values by the weight;
// - a timeline of the new entry that has not reached its first key counts as
//   keyed with the setup pose: bones, slot colours and deforms blend from the
//   old pose towards their setup values, reach them when the mix ends and
//   stay there until that first key (as if the entry had started from the
//   setup pose). A restart over itself thus fades what its start does not key
//   yet back to the setup pose over the mix;
// - attachments and the draw order do not blend. A slot whose attachment the
//   new animation keys belongs to the new entry from the start of the mix: the
//   old entry's attachment keys for that slot are not applied, and before the
//   new entry's first key the slot shows its setup attachment. Likewise the
//   draw order, when the new animation keys it;
// - what only the old entry keys follows the old entry until the mix ends and
//   then keeps the value it was left at, as after a change without a mix.
// The old entry is let go at the first update after the weight reached 1, so
// the last pose of the mix is the new entry's own. Without a mix, timelines
// before their first key leave the skeleton as it is (see above).
//
// Notifications: Start, End, Complete (loopCount), Event (with the Event).
// - Start: the entry became current. End: it stopped being current (replaced
//   by set, by the queue moving on, or cleared). Entries still waiting in a
//   queue when they are dropped get no notification.
// - Complete: the entry's time crossed the end of a pass: for a looping entry
//   at the end of every loop, for a single pass once when it reaches endTime;
//   backwards, when time crosses the start of a pass (0 for a single pass).
//   One update reports at most one Complete per entry, however long the step;
//   loopCount is the number of the pass boundary crossed (k for k x endTime).
// - Event: an event key passed in this step: keys in (previous time, time],
//   and a key at exactly 0 on the entry's first step. A step longer than one
//   pass reports only the last pass's keys. Backwards, keys are reported in
//   descending time order. A single pass reports no keys beyond endTime.
//
// Order within one update, track by track in index order, for each track:
//   1. Event notifications of the current entry up to the point where it ends
//      (or up to its new time), with its Complete in time order among them
//      (keys at the very end of a pass come before the Complete, keys at the
//      start of the next pass after it);
//   2. when a queued entry takes over in this step: End of the old entry, then
//      Start of the new one, then the new entry's Event and Complete
//      notifications for the rest of the step (and so on along the queue).
// setAnimation: End of the old entry, then Start of the new one. clearTrack:
// End of the current entry. clearTracks: the same, track by track.
//
// Delivery. Notifications are collected, then delivered in order at the end
// of the call that made them (update, setAnimation, addAnimation, clearTrack,
// clearTracks). Each is delivered first to the entry (onTrackEntryEvent,
// which calls the entry's listener), then to the state (onAnimationStateEvent,
// which calls the state's listener); subclasses override the two hooks.
// Listeners may call any operation of the state; what they set or queue takes
// effect at once, and its own notifications are delivered after those already
// collected. apply() makes no notifications.
//
// Lifetime. The state owns its entries. An entry stays valid until the next
// update() after its End was delivered (or after it was dropped from a queue);
// don't keep entry pointers beyond that.
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/skeleton/Animation.h"

namespace eng::skel {

class AnimationState;
class TrackEntry;

enum class EventType { Start, End, Complete, Event };

struct Notification {
    EventType type = EventType::Start;
    TrackEntry* entry = nullptr;
    int trackIndex = 0;
    const Event* event = nullptr;  // Event notifications only
    int loopCount = 0;             // Complete notifications only
};

using NotificationListener = std::function<void(const Notification&)>;

// Mix durations between pairs of animations.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : _data(data) {}
    const SkeletonData& skeletonData() const { return _data; }

    float defaultMix = 0;
    // False when either animation does not exist.
    bool setMix(std::string_view fromName, std::string_view toName, float duration);
    void setMix(const Animation* from, const Animation* to, float duration);
    // The pair's duration, else defaultMix.
    float getMix(const Animation* from, const Animation* to) const;

private:
    const SkeletonData& _data;
    std::map<std::pair<const Animation*, const Animation*>, float> _mixes;
};

class TrackEntry {
public:
    const Animation* animation() const { return _animation; }
    int trackIndex() const { return _trackIndex; }

    bool loop = false;
    float timeScale = 1;
    // Seconds after the start of the entry before it (queued entries).
    float delay = 0;
    // Cross-fade from the entry this one replaces; settable until it starts.
    float mixDuration = 0;
    float mixTime() const { return _mixTime; }

    // Elapsed time of the entry (see the header comment).
    float time() const { return _time; }
    // Moves the entry's time; no events fire for the jump.
    void setTime(float t);
    // End of one pass; the animation's duration unless set.
    float endTime() const { return _endTime; }
    void setEndTime(float t) { _endTime = t; }
    bool isComplete() const { return _time >= _endTime; }
    // Time wrapped (looping) or clamped (single pass) into one pass.
    float animationTime() const;

    // Entry playing out under this one during a mix, or null.
    const TrackEntry* mixingFrom() const { return _mixingFrom; }
    bool isCurrent() const { return _current; }

    NotificationListener listener;
    void* userData = nullptr;

private:
    friend class AnimationState;
    const Animation* _animation = nullptr;
    int _trackIndex = 0;
    float _time = 0;
    float _endTime = 0;
    float _mixTime = 0;
    bool _fresh = true;   // no step has run yet (a key at 0 still fires)
    bool _current = false;
    TrackEntry* _mixingFrom = nullptr;
};

class AnimationState {
public:
    explicit AnimationState(const AnimationStateData& data);
    virtual ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const AnimationStateData& data() const { return _data; }

    float timeScale = 1;

    void update(float dt);
    // Poses the skeleton from every track (no notifications).
    void apply(Skeleton& skeleton) const;

    // Replaces whatever plays on the track; drops its queue. Null when the
    // animation does not exist.
    TrackEntry* setAnimation(int trackIndex, std::string_view name, bool loop);
    TrackEntry* setAnimation(int trackIndex, const Animation* animation, bool loop);
    // Queues behind the track's last entry (see the header comment for delay).
    TrackEntry* addAnimation(int trackIndex, std::string_view name, bool loop, float delay);
    TrackEntry* addAnimation(int trackIndex, const Animation* animation, bool loop, float delay);

    void clearTrack(int trackIndex);
    void clearTracks();

    // The track's current entry, or null.
    TrackEntry* getCurrent(int trackIndex) const;
    // Number of tracks ever used (the highest index used + 1).
    int trackCount() const { return static_cast<int>(_tracks.size()); }
    // Entries waiting on the track, in order.
    std::vector<TrackEntry*> queued(int trackIndex) const;

    void setListener(NotificationListener listener) { _listener = std::move(listener); }

protected:
    // Per-entry hook: calls the entry's listener.
    virtual void onTrackEntryEvent(const Notification& n);
    // State hook: calls the state's listener.
    virtual void onAnimationStateEvent(const Notification& n);

private:
    struct Track {
        TrackEntry* current = nullptr;
        std::vector<TrackEntry*> queue;
        float waited = 0;  // empty track: time since the head of the queue was added
    };

    Track& track(int index);
    TrackEntry* newEntry(int trackIndex, const Animation* animation, bool loop, const Animation* before);
    void setCurrent(int trackIndex, TrackEntry* entry);
    void advance(int trackIndex, TrackEntry* entry, float stateDelta);
    void report(TrackEntry* entry, float from, float to);
    void retire(TrackEntry* entry);
    void applyOutgoing(Skeleton& skeleton, const TrackEntry& from, const Animation& incoming) const;
    void drain();
    void freeRetired();
    void queueNotification(EventType type, TrackEntry* entry, const Event* event = nullptr, int loopCount = 0);

    const AnimationStateData& _data;
    std::vector<Track> _tracks;
    std::vector<Notification> _pending;
    std::vector<TrackEntry*> _retired;
    std::vector<const Event*> _eventScratch;
    mutable std::vector<uint8_t> _ownedSlots;  // apply(): slots the incoming entry keys
    bool _draining = false;
    NotificationListener _listener;
};

} // namespace eng::skel
