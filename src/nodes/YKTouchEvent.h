#pragma once
// The record handed to every touch callback of a YKBase node. It lives only for
// the dispatch step that built it: callbacks must not keep the pointer.
#include <cstdint>

#include "engine/math/Math.h"

namespace eng {
class Touch;
}
class YKBase;

class YKTouchEvent {
public:
    // Touch location in the parent's space; for will-move-to the proposed node
    // position, which the callback may change.
    eng::Vec2 position;
    eng::Vec2 offsetInParent;  // location minus the touch start, parent space
    eng::Vec2 offsetInWorld;   // location minus the touch start, world space
    eng::Vec2 maxOffset;       // largest absolute world offset per axis so far
    eng::Vec2 delta;           // world location minus the last handled location
    eng::Vec2 dragOffset;      // world location minus the last change of direction
    int64_t elapsed = 0;       // milliseconds since the touch began
    eng::Touch* touch = nullptr;
    YKBase* sender = nullptr;

    // Read and write whether the touch still counts as a click.
    bool isClick() const;
    void setIsClick(bool click);

    // Swipe tests on offsetInWorld and maxOffset: a = along-axis weight,
    // b = cross-axis limit, d = minimum travel.
    bool isDragOutLeft(float a, float b, float d) const;
    bool isDragOutRight(float a, float b, float d) const;
    bool isDragOutLeftRight(float a, float b, float d) const;
    bool isDragOutUp(float a, float b, float d) const;
    bool isDragOutDown(float a, float b, float d) const;
    bool isDragOutUpDown(float a, float b, float d) const;
    bool isDragOut(float a, float b, float d) const;
};
