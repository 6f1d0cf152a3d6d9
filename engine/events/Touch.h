#pragma once
// One finger on the screen. Locations are in the engine's world space (points,
// y up); the injected screen coordinates are converted by the director's view.
#include "engine/base/Ref.h"
#include "engine/math/Math.h"

namespace eng {

class Touch : public Ref {
public:
    Touch() = default;
    void setTouchInfo(int id, const Vec2& location) {
        _id = id;
        if (!_startSet) { _start = location; _startSet = true; _prev = location; }
        else _prev = _location;
        _location = location;
    }
    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _prev; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _prev; }

private:
    int _id = 0;
    bool _startSet = false;
    Vec2 _location, _prev, _start;
};

} // namespace eng
