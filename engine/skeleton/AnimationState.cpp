/*
 * Plays animations on numbered tracks: moves entries through time, hands over from one to the next
 * with an optional cross-fade, and turns the steps into notifications. update() steps the tracks
 * through advance(), which calls report() to record crossed keys and pass ends and setCurrent() to
 * switch entries; apply() then poses a skeleton from the result. Notifications gather in _pending
 * until drain() delivers them, so no listener runs while tracks are being stepped. Entries no
 * longer in use wait in _retired until a later update() or the destructor deletes them, which
 * keeps the pointers in undelivered notifications valid.
 */
#include "engine/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/skeleton/Skeleton.h"

namespace eng::skel {

// ---- AnimationStateData ----

bool AnimationStateData::setMix(std::string_view fromName, std::string_view toName, float duration) {
    const Animation* from = _data.findAnimation(fromName);
    const Animation* to = _data.findAnimation(toName);
    if (!from || !to) return false;
    setMix(from, to, duration);
    return true;
}

// The pair is ordered: a mix set from A to B does not apply from B to A. Setting a pair again
// replaces its duration.
void AnimationStateData::setMix(const Animation* from, const Animation* to, float duration) {
    _mixes[{from, to}] = duration;
}

// A pair stored with duration 0 is still found, so it switches without a mix even when defaultMix
// is positive.
float AnimationStateData::getMix(const Animation* from, const Animation* to) const {
    auto it = _mixes.find({from, to});
    return it == _mixes.end() ? defaultMix : it->second;
}

// ---- TrackEntry ----

void TrackEntry::setTime(float t) {
    _time = t;
    // After a jump the next step excludes its starting point, so setTime(0) on a new entry also
    // suppresses a key at exactly 0.
    _fresh = false;
}

float TrackEntry::animationTime() const {
    if (loop && _endTime > 0) {
        // fmod keeps the sign of its first argument, so time run backwards past 0 needs one pass
        // added: with an end time of 2, -0.5 becomes 1.5. A time exactly on a pass end wraps to 0.
        float t = std::fmod(_time, _endTime);
        return t < 0 ? t + _endTime : t;
    }
    // The inner max keeps the upper bound from falling below 0, as std::clamp requires ordered
    // bounds and setEndTime() accepts negative values.
    return std::clamp(_time, 0.0f, std::max(_endTime, 0.0f));
}

// ---- AnimationState ----

AnimationState::AnimationState(const AnimationStateData& data) : _data(data) {}

AnimationState::~AnimationState() {
    std::vector<TrackEntry*> all;
    for (auto& t : _tracks) {
        if (t.current) {
            // One level is enough: setCurrent() detaches the older outgoing entry before it starts
            // another mix, so these links never form a longer chain.
            if (t.current->_mixingFrom) all.push_back(t.current->_mixingFrom);
            all.push_back(t.current);
        }
        for (TrackEntry* q : t.queue) all.push_back(q);
    }
    for (TrackEntry* e : _retired) all.push_back(e);
    // Sorting brings equal pointers together for unique(), so an entry collected from two places
    // is deleted once.
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (TrackEntry* e : all) delete e;
}

// Grows the list on demand, leaving empty tracks below a new highest index. Growth invalidates
// Track references held elsewhere, and the index must not be negative; setAnimation() and
// addAnimation() check that first.
AnimationState::Track& AnimationState::track(int index) {
    if (static_cast<size_t>(index) >= _tracks.size()) _tracks.resize(index + 1);
    return _tracks[index];
}

TrackEntry* AnimationState::getCurrent(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= _tracks.size()) return nullptr;
    return _tracks[trackIndex].current;
}

std::vector<TrackEntry*> AnimationState::queued(int trackIndex) const {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= _tracks.size()) return {};
    return _tracks[trackIndex].queue;
}

TrackEntry* AnimationState::newEntry(int trackIndex, const Animation* animation, bool loop, const Animation* before) {
    auto* e = new TrackEntry();
    e->_animation = animation;
    e->_trackIndex = trackIndex;
    e->loop = loop;
    e->_endTime = animation->duration;
    // With no entry before it there is nothing to fade from, so the mix is 0.
    e->mixDuration = before ? _data.getMix(before, animation) : 0.0f;
    return e;
}

// Puts off deletion, because _pending may still point at the entry. The caller must also remove it
// from its track, queue or _mixingFrom link, or that pointer would dangle after freeRetired().
void AnimationState::retire(TrackEntry* entry) {
    if (!entry) return;
    entry->_current = false;
    _retired.push_back(entry);
}

void AnimationState::queueNotification(EventType type, TrackEntry* entry, const Event* event, int loopCount) {
    Notification n;
    n.type = type;
    n.entry = entry;
    n.trackIndex = entry->_trackIndex;
    n.event = event;
    n.loopCount = loopCount;
    _pending.push_back(n);
}

// Makes an entry current and settles what becomes of the old one: kept as _mixingFrom when there
// is a mix, retired otherwise. It only records End and then Start; the public caller has to
// drain().
void AnimationState::setCurrent(int trackIndex, TrackEntry* entry) {
    Track& t = track(trackIndex);
    TrackEntry* old = t.current;
    t.current = entry;
    entry->_current = true;
    if (old) {
        old->_current = false;
        queueNotification(EventType::End, old);
        // Only one entry plays out under the current one.
        if (old->_mixingFrom) {
            retire(old->_mixingFrom);
            old->_mixingFrom = nullptr;
        }
        if (entry->mixDuration > 0) {
            entry->_mixingFrom = old;
            entry->_mixTime = 0;
        } else {
            retire(old);
        }
    }
    queueNotification(EventType::Start, entry);
}

TrackEntry* AnimationState::setAnimation(int trackIndex, std::string_view name, bool loop) {
    const Animation* a = _data.skeletonData().findAnimation(name);
    if (!a) {
        logPrint(LOG_DEBUG, "skeleton", "animation not found: %.*s", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    return setAnimation(trackIndex, a, loop);
}

TrackEntry* AnimationState::setAnimation(int trackIndex, const Animation* animation, bool loop) {
    if (!animation || trackIndex < 0) return nullptr;
    Track& t = track(trackIndex);
    for (TrackEntry* q : t.queue) retire(q);
    t.queue.clear();
    t.waited = 0;
    // The mix is looked up from the entry still playing, so this must come before setCurrent()
    // replaces it.
    TrackEntry* entry = newEntry(trackIndex, animation, loop, t.current ? t.current->_animation : nullptr);
    setCurrent(trackIndex, entry);
    drain();
    return entry;
}

TrackEntry* AnimationState::addAnimation(int trackIndex, std::string_view name, bool loop, float delay) {
    const Animation* a = _data.skeletonData().findAnimation(name);
    if (!a) {
        logPrint(LOG_DEBUG, "skeleton", "animation not found: %.*s", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    return addAnimation(trackIndex, a, loop, delay);
}

TrackEntry* AnimationState::addAnimation(int trackIndex, const Animation* animation, bool loop, float delay) {
    if (!animation || trackIndex < 0) return nullptr;
    Track& t = track(trackIndex);
    TrackEntry* last = t.queue.empty() ? t.current : t.queue.back();
    TrackEntry* entry = newEntry(trackIndex, animation, loop, last ? last->_animation : nullptr);
    // Turns a relative delay into an absolute one, once, at the time of the call. With a previous
    // end time of 2 and a mix of 0.5, delay 0 gives 1.5 and -0.25 gives 1.25; -3 is held at 0.
    // Later changes to either entry's end time or mix do not move it.
    if (delay <= 0) delay = last ? std::max(0.0f, last->_endTime - entry->mixDuration + delay) : 0.0f;
    entry->delay = delay;
    // On an idle track a zero delay starts the entry within this call; a positive one leaves it
    // queued for update() to count down in `waited`.
    if (!t.current && t.queue.empty()) {
        t.waited = 0;
        if (delay <= 0) {
            setCurrent(trackIndex, entry);
            drain();
            return entry;
        }
    }
    t.queue.push_back(entry);
    return entry;
}

void AnimationState::clearTrack(int trackIndex) {
    if (trackIndex < 0 || static_cast<size_t>(trackIndex) >= _tracks.size()) return;
    Track& t = _tracks[trackIndex];
    for (TrackEntry* q : t.queue) retire(q);
    t.queue.clear();
    t.waited = 0;
    if (TrackEntry* cur = t.current) {
        t.current = nullptr;
        // The entry is retired, not deleted, so this notification can still refer to it when
        // drain() runs.
        queueNotification(EventType::End, cur);
        if (cur->_mixingFrom) {
            retire(cur->_mixingFrom);
            cur->_mixingFrom = nullptr;
        }
        retire(cur);
    }
    drain();
}

void AnimationState::clearTracks() {
    // When a listener makes this call, the delivery loop already running picks up the new
    // notifications, so only the outermost call resets the flag and drains.
    bool outer = !_draining;
    _draining = true;  // one delivery pass for all tracks
    for (size_t i = 0; i < _tracks.size(); ++i) clearTrack(static_cast<int>(i));
    if (outer) {
        _draining = false;
        drain();
    }
}

void AnimationState::update(float dt) {
    // Runs before any stepping, so entries retired during this update outlive the delivery at its
    // end.
    freeRetired();
    const float delta = dt * timeScale;
    for (size_t i = 0; i < _tracks.size(); ++i) {
        const int index = static_cast<int>(i);
        TrackEntry* cur = _tracks[i].current;
        if (cur) {
            advance(index, cur, delta);
            continue;
        }
        Track& t = _tracks[i];
        if (t.queue.empty() || delta <= 0) continue;
        // Waiting is measured in state time, as no entry is playing whose timeScale could apply.
        // With delay 1, 0.75 already waited and a delta of 0.5, the head starts and is advanced by
        // the remaining 0.25.
        t.waited += delta;
        TrackEntry* head = t.queue.front();
        if (t.waited < head->delay) continue;
        float leftover = t.waited - head->delay;
        t.waited = 0;
        t.queue.erase(t.queue.begin());
        setCurrent(index, head);
        advance(index, head, leftover);
    }
    drain();
}

// Moves the entry by one step and, if the queue's head falls due within it, splits the step there
// and recurses with the rest. A long step can thus pass through several queued entries.
void AnimationState::advance(int trackIndex, TrackEntry* entry, float stateDelta) {
    const float d = stateDelta * entry->timeScale;

    if (TrackEntry* from = entry->_mixingFrom) {
        // Let go only once a pose at full weight has been applied, so the mix
        // ends on the incoming entry's own pose.
        if (entry->_mixTime >= entry->mixDuration) {
            entry->_mixingFrom = nullptr;
            retire(from);
        } else {
            // The outgoing entry moves at its own speed and without report(), which is what keeps
            // it silent.
            from->_time += stateDelta * from->timeScale;
            // The mix runs on the incoming entry's time scale; the absolute value lets it progress
            // during backwards play, while a time scale of 0 halts it.
            entry->_mixTime += std::fabs(d);
        }
    }

    const float start = entry->_time;
    const float end = start + d;
    Track& t = _tracks[trackIndex];
    if (d > 0 && !t.queue.empty()) {
        TrackEntry* next = t.queue.front();
        // The delay is compared with unwrapped time, so a looping entry can play several passes
        // before handing over. If the delay has already gone by, the switch happens at `start` and
        // time does not move back.
        if (end >= next->delay) {
            // The next entry takes over at `next->delay` in this entry's time.
            float stop = std::max(start, next->delay);
            report(entry, start, stop);
            entry->_time = stop;
            entry->_fresh = false;
            // Converts the unused part from entry time back to state time. With stateDelta 0.5 and
            // timeScale 2, going from 1.5 to 2.5 with a delay of 2 leaves half the step, 0.25,
            // which the next entry scales by its own timeScale.
            float rest = stateDelta * ((end - stop) / d);
            // Removed before the recursion, which must see the following entry at the front of the
            // queue.
            t.queue.erase(t.queue.begin());
            setCurrent(trackIndex, next);
            advance(trackIndex, next, rest);
            return;
        }
    }
    report(entry, start, end);
    entry->_time = end;
    // A step of no length leaves the entry fresh, so its key at 0 is still reported once time
    // moves.
    if (d != 0) entry->_fresh = false;
}

// Event and Complete notifications for a step of `entry` from `from` to `to`.
// Passes are numbered from 0; pass p covers p x dur .. (p + 1) x dur. Every
// boundary and key is decided from the step's two end points alone, so
// consecutive steps share no key and skip none.
void AnimationState::report(TrackEntry* entry, float from, float to) {
    if (from == to) return;
    const Animation& anim = *entry->_animation;
    const double dur = entry->_endTime;
    const bool hasEvents = anim.hasEvents();
    // Sharing one buffer works because queueNotification() calls no listener that could re-enter
    // report().
    std::vector<const Event*>& ev = _eventScratch;

    auto collect = [&](double a, double b, bool inclusive) {
        ev.clear();
        if (a <= b) anim.collectEvents(static_cast<float>(a), static_cast<float>(b), inclusive, ev);
    };
    auto emit = [&](bool descending) {
        if (descending) std::reverse(ev.begin(), ev.end());
        for (const Event* e : ev) queueNotification(EventType::Event, entry, e);
        ev.clear();
    };

    if (to > from) {
        if (!entry->loop || dur <= 0) {
            // Keys in (from, min(to, dur)].
            if (hasEvents && dur >= 0 && from <= dur) {
                // A fresh entry includes its starting point, which is how a key at 0 is reported,
                // even when the duration is 0.
                collect(from, std::min<double>(to, dur), entry->_fresh);
                emit(false);
            }
            // With a duration of 0 or less no end can be crossed, so a single pass completes on
            // its first step and a looping entry on every forward step.
            bool completes = dur <= 0 ? (entry->loop || entry->_fresh) : (from < dur && to >= dur);
            if (completes) queueNotification(EventType::Complete, entry, nullptr, 1);
            return;
        }
        // Looping: keys in (lo, to], at most one pass of them.
        double lo = from;
        bool inclusive = entry->_fresh;
        // Trims a long step to its last pass. With duration 2, a step from 0.5 to 5.5 becomes
        // (3.5, 5.5] and crosses only the boundary at 4, giving one Complete with loopCount 2.
        if (to - lo > dur) {
            lo = to - dur;
            inclusive = false;
        }
        const long firstPass = static_cast<long>(std::floor(lo / dur));
        const long lastPass = static_cast<long>(std::floor(to / dur));
        for (long p = firstPass; p <= lastPass; ++p) {
            const double base = static_cast<double>(p) * dur;
            if (p > firstPass) queueNotification(EventType::Complete, entry, nullptr, static_cast<int>(p));
            if (!hasEvents) continue;
            // Later passes include their key at 0. When a step ends exactly on a boundary, that
            // key is reported now, and the next step excludes it as its starting point.
            if (p == firstPass) collect(lo - base, std::min(to - base, dur), inclusive);
            else collect(0, std::min(to - base, dur), true);
            emit(false);
        }
        return;
    }

    // Backwards: keys in [to, from), reported in descending time order.
    if (!entry->loop || dur <= 0) {
        if (hasEvents && dur > 0) {
            double hi = std::min<double>(from, dur);
            collect(std::max<double>(to, 0), hi, true);
            // collectEvents() includes the upper end, but a key at `from` belongs to the step
            // before. When `from` lies beyond the duration, a key at the very end is kept.
            ev.erase(std::remove_if(ev.begin(), ev.end(), [&](const Event* e) { return e->time >= from; }),
                     ev.end());
            emit(true);
        }
        bool completes = dur > 0 ? (to <= 0 && from > 0) : entry->loop;
        if (completes) queueNotification(EventType::Complete, entry, nullptr, 0);
        return;
    }
    double hi = from;
    if (hi - to > dur) hi = to + dur;
    const long firstPass = static_cast<long>(std::floor(hi / dur));
    // Rounding up and subtracting 1 brings in the pass below when `to` is exactly on a boundary,
    // so a key at that pass's end is reported. With duration 2 and `to` 2, the last pass is 0.
    const long lastPass = static_cast<long>(std::ceil(to / dur)) - 1;
    for (long p = firstPass; p >= lastPass; --p) {
        const double base = static_cast<double>(p) * dur;
        if (hasEvents) {
            const double top = hi - base;
            collect(std::max(to - base, 0.0), std::min(top, dur), true);
            // Drops keys at the step's starting point. In lower passes `top` exceeds the duration,
            // so their end keys stay.
            ev.erase(std::remove_if(ev.begin(), ev.end(), [&](const Event* e) { return e->time >= top; }),
                     ev.end());
            emit(true);
        }
        // The start of pass p is crossed going down.
        if (base >= to && base < hi) queueNotification(EventType::Complete, entry, nullptr, static_cast<int>(p));
    }
}

void AnimationState::apply(Skeleton& skeleton) const {
    for (const Track& t : _tracks) {
        const TrackEntry* e = t.current;
        if (!e) continue;
        const TrackEntry* from = e->_mixingFrom;
        if (!from) {
            e->_animation->apply(skeleton, e->animationTime(), 1.0f);
            continue;
        }
        applyOutgoing(skeleton, *from, *e->_animation);
        // mixDuration is public and may become 0 during a mix; the test avoids dividing by it.
        const float weight = e->mixDuration > 0 ? std::min(1.0f, e->_mixTime / e->mixDuration) : 1.0f;
        // Must follow applyOutgoing(), since the weight blends from the pose already in the
        // skeleton.
        e->_animation->apply(skeleton, e->animationTime(), weight, LeadIn::Setup);
    }
}

// The outgoing entry at full weight, less the attachment keys of the slots
// whose attachment the incoming animation keys and, when it keys the draw
// order, its draw-order keys: those belong to the incoming entry for the whole mix.
void AnimationState::applyOutgoing(Skeleton& skeleton, const TrackEntry& from, const Animation& incoming) const {
    std::vector<uint8_t>& owned = _ownedSlots;
    // Clears the marks left by another mixing track or an earlier call.
    owned.assign(skeleton.slots().size(), 0);
    bool ownsDrawOrder = false;
    for (const auto& tl : incoming.timelines) {
        if (tl->type() == TimelineType::DrawOrder) ownsDrawOrder = true;
        // The type test must come before the cast, which is valid only for attachment timelines.
        if (tl->type() != TimelineType::Attachment) continue;
        const int slot = static_cast<const AttachmentTimeline*>(tl.get())->slotIndex;
        if (slot >= 0 && static_cast<size_t>(slot) < owned.size()) owned[static_cast<size_t>(slot)] = 1;
    }
    const float time = from.animationTime();
    for (const auto& tl : from._animation->timelines) {
        if (tl->type() == TimelineType::DrawOrder && ownsDrawOrder) continue;
        if (tl->type() == TimelineType::Attachment) {
            const int slot = static_cast<const AttachmentTimeline*>(tl.get())->slotIndex;
            if (slot >= 0 && static_cast<size_t>(slot) < owned.size() && owned[static_cast<size_t>(slot)]) continue;
        }
        tl->apply(skeleton, time, 1.0f, LeadIn::Hold);
    }
}

void AnimationState::onTrackEntryEvent(const Notification& n) {
    if (n.entry && n.entry->listener) n.entry->listener(n);
}

void AnimationState::onAnimationStateEvent(const Notification& n) {
    if (_listener) _listener(n);
}

// Delivers everything pending in order. A nested call returns at once, leaving its notifications
// to the loop already running.
void AnimationState::drain() {
    if (_draining) return;
    _draining = true;
    // The size is read again on each pass, so notifications added by listeners are delivered in
    // this same loop.
    for (size_t i = 0; i < _pending.size(); ++i) {
        Notification n = _pending[i];  // copy: delivery may add to the list
        onTrackEntryEvent(n);
        onAnimationStateEvent(n);
    }
    _pending.clear();
    _draining = false;
}

void AnimationState::freeRetired() {
    // A listener may call update() while _pending still refers to retired entries, so deletion
    // waits for an update outside delivery.
    if (_draining) return;
    std::vector<TrackEntry*> doomed;
    doomed.swap(_retired);
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    for (TrackEntry* e : doomed) delete e;
}

} // namespace eng::skel
