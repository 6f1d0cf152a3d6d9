#pragma once
// Listeners registered with the EventDispatcher.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Event.h"

namespace eng {

class Node;

// A range of memory a listener's handlers read (see setFetchAhead).
struct ListenerFetchRange {
    const void* at = nullptr;
    uint32_t bytes = 0;
};

class alignas(64) EventListener : public Ref {
public:
    enum class Type { UNKNOWN, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };

    Type getType() const { return _type; }
    // Custom listeners: the event name; others a fixed id per type.
    const std::string& getListenerID() const { return _listenerID; }
    void setEnabled(bool e) { _enabled = e; }
    bool isEnabled() const { return _enabled; }
    bool isPaused() const { return _paused; }
    bool isRegistered() const { return _registered; }
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    virtual bool checkAvailable() const = 0;

    // Memory the handlers read besides the listener and its node (a
    // touchable node's own touch state, say), in up to two ranges: asked for
    // ahead when an event goes to many listeners in a row. Only a hint:
    // nothing reads through it, and asking for memory never faults, so a
    // range left behind by a freed owner does no harm. The dispatcher takes
    // the ranges when it next makes its calling order (as after a listener
    // is added), so they are best set before the listener is added.
    void setFetchAhead(ListenerFetchRange first, ListenerFetchRange second = {}) { _fetchAhead = {first, second}; }

protected:
    EventListener(Type t, std::string id) : _type(t), _listenerID(std::move(id)) {}

private:
    friend class EventDispatcher;
    // What a dispatch reads of every listener it passes comes first, so that
    // with a one-by-one listener's began handler it fills two cache lines
    // (listeners start on a line of their own); the id, read when the order
    // is made, comes last.
    Type _type;
    bool _enabled = true;
    bool _paused = true;       // scene-graph listeners start paused until their node runs
    bool _registered = false;
    int _fixedPriority = 0;
    Node* _node = nullptr;     // scene-graph priority target; null for fixed priority
    std::array<ListenerFetchRange, 2> _fetchAhead{};
    std::string _listenerID;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__eng_touch_one_by_one";
    static EventListenerTouchOneByOne* create();
    void setSwallowTouches(bool s) { _swallow = s; }
    bool isSwallowTouches() const { return _swallow; }
    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Touches this listener claimed (began returned true), still in progress.
    std::vector<Touch*> claimedTouches;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE, LISTENER_ID) {}
    bool _swallow = false;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__eng_touch_all_at_once";
    static EventListenerTouchAllAtOnce* create();
    bool checkAvailable() const override {
        return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
    }
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, const std::function<void(EventCustom*)>& cb);
    bool checkAvailable() const override { return static_cast<bool>(_callback); }
    void invoke(EventCustom* e) { if (_callback) _callback(e); }

private:
    EventListenerCustom(const std::string& name, const std::function<void(EventCustom*)>& cb)
        : EventListener(Type::CUSTOM, name), _callback(cb) {}
    std::function<void(EventCustom*)> _callback;
};

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__eng_keyboard";
    static EventListenerKeyboard* create();
    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyPressed;
    std::function<void(EventKeyboard::KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD, LISTENER_ID) {}
};

} // namespace eng
