/*
 * Allocates records without throwing and returns them autoreleased, so a caller that keeps one
 * must retain it.
 */
#include "core/GameEvent.h"

GameEvent* GameEvent::create() {
    auto* event = new (std::nothrow) GameEvent();
    if (event) event->autorelease();
    return event;
}

SceneEvent* SceneEvent::create() {
    auto* event = new (std::nothrow) SceneEvent();
    if (event) event->autorelease();
    return event;
}
