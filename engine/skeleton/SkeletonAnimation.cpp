/*
 * Plays animations on a rendered skeleton node. Initialising goes through the renderer base first,
 * since the animation state is built from the data it holds; until then the playback calls do
 * nothing or return null or false. Each update advances the clocks, lets the state write the pose,
 * then rebuilds the world transforms. Notifications come back from the state through NodeState to
 * the node, which passes them to a track entry's own listener or to the node-wide listeners.
 */
#include "engine/skeleton/SkeletonAnimation.h"

namespace eng {

// Hands the state's two hooks to the node.
class SkeletonAnimation::NodeState : public skel::AnimationState {
public:
    NodeState(const skel::AnimationStateData& data, SkeletonAnimation& node) : AnimationState(data), _node(node) {}

protected:
    void onTrackEntryEvent(const skel::Notification& n) override { _node.onTrackEntryEvent(n); }
    void onAnimationStateEvent(const skel::Notification& n) override { _node.onAnimationStateEvent(n); }

private:
    // Plain reference: the node owns this state and outlives it.
    SkeletonAnimation& _node;
};

SkeletonAnimation* SkeletonAnimation::createWithData(skel::SkeletonData* data, bool ownsData) {
    return createInitialisedBy<SkeletonAnimation>([&](SkeletonAnimation* n) { return n->initWithData(data, ownsData); });
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& jsonFile, skel::Atlas* atlas, float scale) {
    return createInitialisedBy<SkeletonAnimation>([&](SkeletonAnimation* n) { return n->initWithJsonFile(jsonFile, atlas, scale); });
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                                     float scale) {
    return createInitialisedBy<SkeletonAnimation>([&](SkeletonAnimation* n) { return n->initWithJsonFile(jsonFile, atlasFile, scale); });
}

SkeletonAnimation::SkeletonAnimation() = default;

SkeletonAnimation::~SkeletonAnimation() {
    // The state's entries refer to the data's animations: the state goes first.
    _state.reset();
    _stateData.reset();
}

// Needs _data, so it runs only after the base has initialised. The mix data is made first because
// the state is built on it.
void SkeletonAnimation::makeState() {
    _stateData = std::make_unique<skel::AnimationStateData>(*_data);
    _state = std::make_unique<NodeState>(*_stateData, *this);
}

bool SkeletonAnimation::initWithData(skel::SkeletonData* data, bool ownsData) {
    if (!SkeletonRenderer::initWithData(data, ownsData)) return false;
    makeState();
    return true;
}

bool SkeletonAnimation::initWithJsonFile(const std::string& jsonFile, skel::Atlas* atlas, float scale) {
    if (!SkeletonRenderer::initWithJsonFile(jsonFile, atlas, scale)) return false;
    makeState();
    return true;
}

bool SkeletonAnimation::initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    if (!SkeletonRenderer::initWithJsonFile(jsonFile, atlasFile, scale)) return false;
    makeState();
    return true;
}

// The base enters first, and onExit undoes the steps in reverse, so updates are scheduled only
// between the two.
void SkeletonAnimation::onEnter() {
    SkeletonRenderer::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    unscheduleUpdate();
    SkeletonRenderer::onExit();
}

void SkeletonAnimation::update(float dt) {
    if (!_state) return;
    const float scaled = dt * _timeScale;
    // Skeleton time moves first, so an attachment switched during apply is stamped with the new
    // time. With dt 0.1 and _timeScale 2 both clocks advance by 0.2.
    _skeleton->update(scaled);
    _state->update(scaled);
    _state->apply(*_skeleton);
    // Comes last because apply changes the local pose, and the world matrices would otherwise stay
    // a frame behind.
    _skeleton->updateWorldTransform();
}

bool SkeletonAnimation::setMix(const std::string& from, const std::string& to, float duration) {
    return _stateData && _stateData->setMix(from, to, duration);
}

skel::TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    return _state ? _state->setAnimation(trackIndex, name, loop) : nullptr;
}

skel::TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    return _state ? _state->addAnimation(trackIndex, name, loop, delay) : nullptr;
}

skel::TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    return _state ? _state->getCurrent(trackIndex) : nullptr;
}

skel::Animation* SkeletonAnimation::findAnimation(const std::string& name) const {
    return _data ? _data->findAnimation(name) : nullptr;
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    if (_state) _state->clearTrack(trackIndex);
}

void SkeletonAnimation::clearTracks() {
    if (_state) _state->clearTracks();
}

namespace {
// Wraps the entry's present listener in a new one that calls it first and then the addition.
// Listeners therefore pile up: setting a start listener twice runs both, in the order they were
// set, and adding an end listener leaves them in place. A null entry, such as setAnimation returns
// before initialisation, is ignored.
void chain(skel::TrackEntry* entry, std::function<void(const skel::Notification&)> add) {
    if (!entry) return;
    auto before = std::move(entry->listener);
    entry->listener = [before = std::move(before), add = std::move(add)](const skel::Notification& n) {
        if (before) before(n);
        add(n);
    };
}
} // namespace

void SkeletonAnimation::setTrackStartListener(skel::TrackEntry* entry, TrackListener listener) {
    chain(entry, [l = std::move(listener)](const skel::Notification& n) {
        // The combined listener sees notifications of every type, so each wrapper filters for its
        // own. An empty listener is accepted but does not remove earlier ones.
        if (n.type == skel::EventType::Start && l) l(n.trackIndex);
    });
}

void SkeletonAnimation::setTrackEndListener(skel::TrackEntry* entry, TrackListener listener) {
    chain(entry, [l = std::move(listener)](const skel::Notification& n) {
        if (n.type == skel::EventType::End && l) l(n.trackIndex);
    });
}

void SkeletonAnimation::setTrackCompleteListener(skel::TrackEntry* entry, CompleteListener listener) {
    chain(entry, [l = std::move(listener)](const skel::Notification& n) {
        if (n.type == skel::EventType::Complete && l) l(n.trackIndex, n.loopCount);
    });
}

void SkeletonAnimation::setTrackEventListener(skel::TrackEntry* entry, EventListener listener) {
    chain(entry, [l = std::move(listener)](const skel::Notification& n) {
        if (n.type == skel::EventType::Event && l) l(n.trackIndex, n.event);
    });
}

// Serves the chained listeners of one entry; onAnimationStateEvent serves those set on the node
// for all tracks.
void SkeletonAnimation::onTrackEntryEvent(const skel::Notification& n) {
    if (n.entry && n.entry->listener) n.entry->listener(n);
}

void SkeletonAnimation::onAnimationStateEvent(const skel::Notification& n) {
    switch (n.type) {
    case skel::EventType::Start:
        if (_startListener) _startListener(n.trackIndex);
        break;
    case skel::EventType::End:
        if (_endListener) _endListener(n.trackIndex);
        break;
    case skel::EventType::Complete:
        if (_completeListener) _completeListener(n.trackIndex, n.loopCount);
        break;
    case skel::EventType::Event:
        if (_eventListener) _eventListener(n.trackIndex, n.event);
        break;
    }
}

} // namespace eng
