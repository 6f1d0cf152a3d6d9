/*
 * Carries what happened to the listeners: a base event with a stop flag and a current target, and
 * subclasses for touches, keys and named custom events. The dispatcher chooses the handlers by the
 * event's type, sets the target before it calls one and looks at the stop flag afterwards.
 */
#pragma once
// Events handed to listeners by the EventDispatcher.
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/Touch.h"

namespace eng {

class Node;

class Event : public Ref {
public:
    // The dispatcher casts to the subclass on this value alone, so a subclass must pass the one
    // that matches its class.
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    explicit Event(Type t) : _type(t) {}
    Type getType() const { return _type; }
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the scene-graph listener being called, null for fixed ones.
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* n) { _currentTarget = n; }

private:
    Type _type;
    // Nothing here sets it back, so a stopped event that is dispatched again ends after the first
    // listener called.
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch() : Event(Type::TOUCH) {}
    EventCode getEventCode() const { return _code; }
    void setEventCode(EventCode c) { _code = c; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& t) { _touches = t; }

private:
    EventCode _code = EventCode::BEGAN;
    // Plain pointers, neither retained nor released here: the touches must stay alive while the
    // event is in use.
    std::vector<Touch*> _touches;
};

class EventCustom : public Event {
public:
    explicit EventCustom(std::string name) : Event(Type::CUSTOM), _name(std::move(name)) {}
    const std::string& getEventName() const { return _name; }
    void setUserData(void* d) { _userData = d; }
    void* getUserData() const { return _userData; }

private:
    std::string _name;
    // Not owned. Sender and listener must agree on the type behind it.
    void* _userData = nullptr;
};

class EventKeyboard : public Event {
public:
    // The engine's key codes; the game reads BACK (6, also escape) and MENU (18).
    enum class KeyCode : int {
        KEY_NONE = 0,
        KEY_PAUSE = 1,
        KEY_SCROLL_LOCK = 2,
        KEY_PRINT = 3,
        KEY_SYSREQ = 4,
        KEY_BREAK = 5,
        KEY_BACK = 6,
        // Same value as KEY_BACK: the two compare equal and cannot be separate cases of one
        // switch.
        KEY_ESCAPE = 6,
        KEY_BACKSPACE = 7,
        KEY_TAB = 8,
        KEY_BACK_TAB = 9,
        KEY_RETURN = 10,
        KEY_CAPS_LOCK = 11,
        KEY_SHIFT = 12,
        KEY_CTRL = 14,
        KEY_ALT = 16,
        KEY_MENU = 18,
        KEY_SPACE = 59,
        KEY_ENTER = 164,
    };
    EventKeyboard(KeyCode code, bool pressed) : Event(Type::KEYBOARD), _keyCode(code), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _keyCode; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _keyCode;
    bool _pressed;
};

} // namespace eng
