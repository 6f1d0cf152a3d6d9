/*
 * Small actions that make one change in update(), plus a delay of random length. Show and hide act
 * on the node given to create(), while the z-order, enabled and user-tag actions act on the node
 * they run on. Their factories only store parameters, and update() ignores the progress value it
 * is passed.
 */
#include "nodes/YKActions.h"

#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "nodes/YKBase.h"
#include "nodes/YKUtils.h"

YKActionShow* YKActionShow::create(eng::Node* node) {
    return eng::createInitialisedBy<YKActionShow>([&](YKActionShow* a) {
        a->_node = node;
        return true;
    });
}

void YKActionShow::update(float) {
    if (_node) _node->setVisible(true);
}

YKActionHide* YKActionHide::create(eng::Node* node) {
    return eng::createInitialisedBy<YKActionHide>([&](YKActionHide* a) {
        a->_node = node;
        return true;
    });
}

void YKActionHide::update(float) {
    if (_node) _node->setVisible(false);
}

YKActionSetZOrder* YKActionSetZOrder::create(int zOrder) {
    return eng::createInitialisedBy<YKActionSetZOrder>([&](YKActionSetZOrder* a) {
        a->_zOrder = zOrder;
        return true;
    });
}

void YKActionSetZOrder::update(float) {
    if (_target) _target->setLocalZOrder(_zOrder);
}

YKActionSetEnabled* YKActionSetEnabled::create(bool enabled, bool recursive) {
    return eng::createInitialisedBy<YKActionSetEnabled>([&](YKActionSetEnabled* a) {
        a->_enabled = enabled;
        a->_recursive = recursive;
        return true;
    });
}

void YKActionSetEnabled::update(float) {
    // A target that does not convert to YKBase is left as it is, and the action still runs
    // through.
    if (YKBase* yk = YKBase::convertToYKBase(_target)) yk->setEnabled(_enabled, _recursive);
}

YKActionSetUserTag* YKActionSetUserTag::create(float tag) {
    return eng::createInitialisedBy<YKActionSetUserTag>([&](YKActionSetUserTag* a) {
        a->_tag = tag;
        return true;
    });
}

void YKActionSetUserTag::update(float) {
    if (YKBase* yk = YKBase::convertToYKBase(_target)) yk->setUserTag(_tag);
}

YKActionStopEffect* YKActionStopEffect::create(unsigned int soundId) {
    return eng::createInitialisedBy<YKActionStopEffect>([&](YKActionStopEffect* a) {
        a->_soundId = soundId;
        return true;
    });
}

void YKActionStopEffect::update(float) { YKUtils::stopEffect(_soundId); }

YKActionDelayTimeRandom* YKActionDelayTimeRandom::create(float min, float max) {
    return eng::createInitialisedBy<YKActionDelayTimeRandom>([&](YKActionDelayTimeRandom* a) {
        a->_min = min;
        a->_max = max;
        // Gives the action a duration from the outset; startWithTarget() replaces it with a fresh
        // one.
        return a->init(a->getNewDuration());
    });
}

float YKActionDelayTimeRandom::getNewDuration() {
    // Works in steps of 1/10000 s: a minimum of 1 and a maximum of 3 give n = 20000, and r = 5000
    // then yields 1.5 s.
    int n = static_cast<int>((_max - _min) * 10000);
    int r = YKUtils::randomInt(n);
    return _min + static_cast<float>(r) / 10000.0f;
}

void YKActionDelayTimeRandom::startWithTarget(eng::Node* target) {
    // Draws again at each start, so a repeated delay varies from round to round. This precedes the
    // base call so that the delay starts with the new length.
    setDuration(getNewDuration());
    eng::DelayTime::startWithTarget(target);
}
