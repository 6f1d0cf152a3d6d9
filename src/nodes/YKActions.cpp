#include "nodes/YKActions.h"

#include "engine/scene/Node.h"
#include "nodes/YKBase.h"
#include "nodes/YKUtils.h"

namespace {
template <typename T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}
} // namespace

YKActionShow* YKActionShow::create(eng::Node* node) {
    auto* a = new YKActionShow();
    a->_node = node;
    return autoreleased(a);
}

void YKActionShow::update(float) {
    if (_node) _node->setVisible(true);
}

YKActionHide* YKActionHide::create(eng::Node* node) {
    auto* a = new YKActionHide();
    a->_node = node;
    return autoreleased(a);
}

void YKActionHide::update(float) {
    if (_node) _node->setVisible(false);
}

YKActionSetZOrder* YKActionSetZOrder::create(int zOrder) {
    auto* a = new YKActionSetZOrder();
    a->_zOrder = zOrder;
    return autoreleased(a);
}

void YKActionSetZOrder::update(float) {
    if (_target) _target->setLocalZOrder(_zOrder);
}

YKActionSetEnabled* YKActionSetEnabled::create(bool enabled, bool recursive) {
    auto* a = new YKActionSetEnabled();
    a->_enabled = enabled;
    a->_recursive = recursive;
    return autoreleased(a);
}

void YKActionSetEnabled::update(float) {
    if (YKBase* yk = YKBase::convertToYKBase(_target)) yk->setEnabled(_enabled, _recursive);
}

YKActionSetUserTag* YKActionSetUserTag::create(float tag) {
    auto* a = new YKActionSetUserTag();
    a->_tag = tag;
    return autoreleased(a);
}

void YKActionSetUserTag::update(float) {
    if (YKBase* yk = YKBase::convertToYKBase(_target)) yk->setUserTag(_tag);
}

YKActionStopEffect* YKActionStopEffect::create(unsigned int soundId) {
    auto* a = new YKActionStopEffect();
    a->_soundId = soundId;
    return autoreleased(a);
}

void YKActionStopEffect::update(float) { YKUtils::stopEffect(_soundId); }

YKActionDelayTimeRandom* YKActionDelayTimeRandom::create(float min, float max) {
    auto* a = new YKActionDelayTimeRandom();
    a->_min = min;
    a->_max = max;
    a->init(a->getNewDuration());
    return autoreleased(a);
}

float YKActionDelayTimeRandom::getNewDuration() {
    int n = static_cast<int>((_max - _min) * 10000);
    int r = YKUtils::randomInt(n);
    return _min + static_cast<float>(r) / 10000.0f;
}

void YKActionDelayTimeRandom::startWithTarget(eng::Node* target) {
    setDuration(getNewDuration());
    eng::DelayTime::startWithTarget(target);
}
