#pragma once
// Delivers touch, keyboard and custom events to listeners.
//
// Scene-graph listeners are called front to back in draw order (the node drawn
// last first) and only while their node runs and is not paused; fixed-priority
// listeners with a negative priority come before them and positive ones after,
// lower values first. Listeners added or removed during a dispatch take effect
// after it (a removed listener is not called again in that dispatch).
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/events/EventListener.h"

namespace eng {

class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The dispatcher retains the listener until it is removed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);  // priority != 0
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForType(EventListener::Type type);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // Changes a fixed-priority listener's priority.
    void setPriority(EventListener* listener, int fixedPriority);

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // Input (touches and keys) alone; custom events still flow while it is off.
    // Scene transitions switch input off while they run.
    void setInputEnabled(bool enabled) { _inputEnabled = enabled; }
    bool isInputEnabled() const { return _inputEnabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    bool hasEventListener(const std::string& listenerID) const;

private:
    struct Impl;
    Impl* _impl;
    bool _enabled = true;
    bool _inputEnabled = true;
};

} // namespace eng
