#include "engine/events/TouchInput.h"

#include <algorithm>

#include "engine/events/EventDispatcher.h"
#include "engine/events/Touch.h"
#include "engine/scene/Director.h"

namespace eng {

namespace {
// The fingers currently down, in the order they began; each holds one reference.
std::vector<Touch*> s_touches;

Touch* findTouch(int id) {
    for (Touch* t : s_touches)
        if (t->getId() == id) return t;
    return nullptr;
}

bool contains(const std::vector<Touch*>& v, const Touch* t) { return std::find(v.begin(), v.end(), t) != v.end(); }

// `batch` holds one reference per touch for the length of the dispatch, so a
// handler that resets the input cannot pull a touch away under the dispatcher.
void dispatchBatch(EventTouch::EventCode code, const std::vector<Touch*>& batch) {
    if (batch.empty()) return;
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(batch);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// Ended and cancelled: the touches leave the list of current touches before
// the listeners hear of it.
void finish(EventTouch::EventCode code, const std::vector<TouchInput::Finger>& fingers) {
    std::vector<Touch*> batch;
    for (const auto& f : fingers) {
        Touch* t = findTouch(f.id);
        if (!t) continue;
        t->setTouchInfo(f.id, f.location);
        s_touches.erase(std::find(s_touches.begin(), s_touches.end(), t));
        batch.push_back(t);  // takes over the list's reference
    }
    dispatchBatch(code, batch);
    for (Touch* t : batch) t->release();
}
} // namespace

void TouchInput::touchesBegan(const std::vector<Finger>& fingers) {
    std::vector<Touch*> batch;
    for (const auto& f : fingers) {
        if (findTouch(f.id)) continue;  // that finger is already down
        auto* t = new Touch();
        t->setTouchInfo(f.id, f.location);
        s_touches.push_back(t);
        t->retain();
        batch.push_back(t);
    }
    dispatchBatch(EventTouch::EventCode::BEGAN, batch);
    for (Touch* t : batch) t->release();
}

void TouchInput::touchesMoved(const std::vector<Finger>& fingers) {
    std::vector<Touch*> batch;
    for (const auto& f : fingers) {
        Touch* t = findTouch(f.id);
        if (!t) continue;
        t->setTouchInfo(f.id, f.location);
        if (contains(batch, t)) continue;
        t->retain();
        batch.push_back(t);
    }
    dispatchBatch(EventTouch::EventCode::MOVED, batch);
    for (Touch* t : batch) t->release();
}

void TouchInput::touchesEnded(const std::vector<Finger>& fingers) { finish(EventTouch::EventCode::ENDED, fingers); }

void TouchInput::touchesCancelled(const std::vector<Finger>& fingers) {
    finish(EventTouch::EventCode::CANCELLED, fingers);
}

void TouchInput::keyPressed(EventKeyboard::KeyCode code) {
    EventKeyboard event(code, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void TouchInput::keyReleased(EventKeyboard::KeyCode code) {
    EventKeyboard event(code, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

std::vector<Touch*> TouchInput::getAllTouches() { return s_touches; }

void TouchInput::reset() {
    std::vector<Touch*> old;
    old.swap(s_touches);
    for (Touch* t : old) t->release();
}

} // namespace eng
