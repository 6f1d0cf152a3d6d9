#include "engine/skeleton/SkeletonAnimation.h"

#include "engine/skeleton/Animation.h"

namespace eng::skel {

class SkeletonAnimation::NodeState : public AnimationState {
public:
    NodeState(const AnimationStateData& data, SkeletonAnimation& owner) : AnimationState(data), _owner(owner) {}
    void entryHook(const Notification& n) { AnimationState::onTrackEntryEvent(n); }

protected:
    void onTrackEntryEvent(const Notification& n) override { _owner.onTrackEntryEvent(n); }
    void onAnimationStateEvent(const Notification& n) override { _owner.onAnimationStateEvent(n); }

private:
    SkeletonAnimation& _owner;
};

SkeletonAnimation* SkeletonAnimation::createWithData(const SkeletonData* data) {
    auto* node = new SkeletonAnimation();
    node->initWithData(data, false);
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& jsonFile, Atlas* atlas, float scale) {
    auto* node = new SkeletonAnimation();
    node->initWithJsonFile(jsonFile, atlas, scale);
    node->autorelease();
    return node;
}

SkeletonAnimation* SkeletonAnimation::createWithFile(const std::string& jsonFile, const std::string& atlasFile,
                                                     float scale) {
    auto* node = new SkeletonAnimation();
    node->initWithJsonFile(jsonFile, atlasFile, scale);
    node->autorelease();
    return node;
}

SkeletonAnimation::SkeletonAnimation() = default;

AnimationState* SkeletonAnimation::getState() const { return _state.get(); }

SkeletonAnimation::~SkeletonAnimation() {
    // Entries refer to animations of the data; drop them before the data goes.
    _state.reset();
    _stateData.reset();
}

void SkeletonAnimation::releasePose() {
    _state.reset();
    _stateData.reset();
    _skeleton.reset();
}

void SkeletonAnimation::makeState() {
    _state.reset();
    _stateData.reset();
    if (!_data) return;
    _stateData = std::make_unique<AnimationStateData>(*_data);
    _state = std::make_unique<NodeState>(*_stateData, *this);
    _state->timeScale = _pendingTimeScale;
}

bool SkeletonAnimation::initWithData(const SkeletonData* data, bool ownsData) {
    bool ok = SkeletonRenderer::initWithData(data, ownsData);
    makeState();
    return ok;
}

bool SkeletonAnimation::initWithJsonFile(const std::string& jsonFile, Atlas* atlas, float scale) {
    bool ok = SkeletonRenderer::initWithJsonFile(jsonFile, atlas, scale);
    makeState();
    return ok;
}

bool SkeletonAnimation::initWithJsonFile(const std::string& jsonFile, const std::string& atlasFile, float scale) {
    bool ok = SkeletonRenderer::initWithJsonFile(jsonFile, atlasFile, scale);
    makeState();
    return ok;
}

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonAnimation::update(float dt) {
    if (!_skeleton || !_state) return;
    _skeleton->update(dt * _state->timeScale);
    _state->update(dt);
    _state->apply(*_skeleton);
    _skeleton->updateWorldTransform();
}

TrackEntry* SkeletonAnimation::setAnimation(int trackIndex, std::string_view name, bool loop) {
    return _state ? _state->setAnimation(trackIndex, name, loop) : nullptr;
}

TrackEntry* SkeletonAnimation::addAnimation(int trackIndex, std::string_view name, bool loop, float delay) {
    return _state ? _state->addAnimation(trackIndex, name, loop, delay) : nullptr;
}

TrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    return _state ? _state->getCurrent(trackIndex) : nullptr;
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    if (_state) _state->clearTrack(trackIndex);
}

void SkeletonAnimation::clearTracks() {
    if (_state) _state->clearTracks();
}

Animation* SkeletonAnimation::findAnimation(std::string_view name) const {
    return _data ? _data->findAnimation(name) : nullptr;
}

bool SkeletonAnimation::setMix(std::string_view fromAnimation, std::string_view toAnimation, float duration) {
    return _stateData && _stateData->setMix(fromAnimation, toAnimation, duration);
}

void SkeletonAnimation::setTimeScale(float scale) {
    _pendingTimeScale = scale;
    if (_state) _state->timeScale = scale;
}

float SkeletonAnimation::getTimeScale() const { return _state ? _state->timeScale : _pendingTimeScale; }

void SkeletonAnimation::onTrackEntryEvent(const Notification& n) {
    if (_state) _state->entryHook(n);
}

void SkeletonAnimation::onAnimationStateEvent(const Notification& n) {
    const Listener* l = nullptr;
    switch (n.type) {
    case EventType::Start: l = &_startListener; break;
    case EventType::End: l = &_endListener; break;
    case EventType::Complete: l = &_completeListener; break;
    case EventType::Event: l = &_eventListener; break;
    }
    if (l && *l) (*l)(n);
}

} // namespace eng::skel
