#pragma once
// Small actions that fit into the engine's sequences next to its own: six
// instant ones and a delay of random length.
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"

namespace eng {
class Node;
}

// Makes the node given at creation visible (not the action's target).
class YKActionShow : public eng::ActionInstant {
public:
    static YKActionShow* create(eng::Node* node);
    void update(float t) override;

protected:
    eng::Node* _node = nullptr;  // not retained
};

// Makes the node given at creation invisible (not the action's target).
class YKActionHide : public eng::ActionInstant {
public:
    static YKActionHide* create(eng::Node* node);
    void update(float t) override;

protected:
    eng::Node* _node = nullptr;  // not retained
};

// Sets the target's local z-order.
class YKActionSetZOrder : public eng::ActionInstant {
public:
    static YKActionSetZOrder* create(int zOrder);
    void update(float t) override;

protected:
    int _zOrder = 0;
};

// Calls setEnabled(enabled, recursive) on the target's YKBase; other targets
// are left alone.
class YKActionSetEnabled : public eng::ActionInstant {
public:
    static YKActionSetEnabled* create(bool enabled, bool recursive);
    void update(float t) override;

protected:
    bool _enabled = true;
    bool _recursive = false;
};

// Sets the user tag of the target's YKBase; other targets are left alone.
class YKActionSetUserTag : public eng::ActionInstant {
public:
    static YKActionSetUserTag* create(float tag);
    void update(float t) override;

protected:
    float _tag = 0;
};

// Stops a sound effect by its identifier; the target is not used.
class YKActionStopEffect : public eng::ActionInstant {
public:
    static YKActionStopEffect* create(unsigned int soundId);
    void update(float t) override;

protected:
    unsigned int _soundId = 0;
};

// A delay whose length is drawn in [min, max) in steps of 0.0001 s, anew at
// creation and at every start (equal bounds give min).
class YKActionDelayTimeRandom : public eng::DelayTime {
public:
    static YKActionDelayTimeRandom* create(float min, float max);
    void startWithTarget(eng::Node* target) override;
    float getNewDuration();

protected:
    float _min = 0;
    float _max = 0;
};
