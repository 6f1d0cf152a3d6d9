#pragma once
// The public way to feed fingers and keys into the engine, used by the host and
// by tests. Locations are world points (the design-resolution space). The list
// of current touches is what the platform view would report as "touches down".
#include <vector>

#include "engine/events/Event.h"
#include "engine/math/Math.h"

namespace eng {

class TouchInput {
public:
    struct Finger {
        int id;
        Vec2 location;
    };
    static void touchesBegan(const std::vector<Finger>& fingers);
    static void touchesMoved(const std::vector<Finger>& fingers);
    static void touchesEnded(const std::vector<Finger>& fingers);
    static void touchesCancelled(const std::vector<Finger>& fingers);

    // One finger shorthands.
    static void began(int id, const Vec2& p) { touchesBegan({{id, p}}); }
    static void moved(int id, const Vec2& p) { touchesMoved({{id, p}}); }
    static void ended(int id, const Vec2& p) { touchesEnded({{id, p}}); }
    static void cancelled(int id, const Vec2& p) { touchesCancelled({{id, p}}); }

    static void keyPressed(EventKeyboard::KeyCode code);
    static void keyReleased(EventKeyboard::KeyCode code);

    // Touches currently down, in the order they began.
    static std::vector<Touch*> getAllTouches();
    // Forgets every touch (on scene teardown in tests).
    static void reset();
};

} // namespace eng
