#pragma once
// Named notifications between objects that do not know each other.
//
// An observer is a (target, name) pair with a callback and an optional sender:
// with a sender it hears only notifications posted with that object or with
// none. Observers may be added and removed from inside a callback: one added
// while a notification is being posted does not hear that notification, one
// removed is not called again in it. The centre holds no reference to targets
// or senders; owners remove their observers before they go away.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace eng {

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    // Drops every observer (tests call it between cases).
    static void destroyInstance();

    // A second observer for the same target and name is ignored.
    void addObserver(const void* target, const Callback& callback, const std::string& name, Ref* sender = nullptr);
    void removeObserver(const void* target, const std::string& name);
    // Returns how many observers were removed.
    int removeAllObservers(const void* target);
    void postNotification(const std::string& name, Ref* object = nullptr);

    bool hasObserver(const void* target, const std::string& name) const;
    size_t getObserverCount(const std::string& name) const;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct Observer {
        const void* target;
        Callback callback;
        std::string name;
        Ref* sender;
        bool removed = false;
    };
    void purge();

    std::vector<Observer*> _observers;
    int _posting = 0;  // nesting of posts in progress
};

} // namespace eng
