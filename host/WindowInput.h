#pragma once
// What the window mode does with a window, without the window itself: where
// the game's frame lies in a window of any size, and how the mouse and a
// modifier key become fingers on the game's screen.
//
// The frame is always drawn at the game's frame size and scaled to fit the
// window, centred, with black bars where the window's shape differs from the
// frame's (letterboxed): the game never sees a window size, and its layout,
// touches and screenshots are exactly those of a headless run.
//
// The mouse is one finger: the left button puts it down, moving with the
// button held moves it, releasing the button lifts it. A press on a black bar
// touches nothing; a finger dragged off the picture stays on its edge. While
// the mirror key (Ctrl) is held with the finger down, a second finger stands
// at the mirror image of the first about the frame's centre, so moving the
// mouse towards the centre pinches and away from it spreads, around the
// middle of the screen. Pressing the key puts the second finger down,
// releasing it lifts the second finger; the first stays down.
#include "engine/math/Math.h"

namespace host {

// The picture's rectangle in a window, in window pixels (origin top left).
struct Letterbox {
    int frameWidth = 0, frameHeight = 0;
    int x = 0, y = 0, width = 0, height = 0;

    // The largest rectangle of the frame's shape that fits the window, centred.
    // Empty (width or height 0) for an empty window or frame.
    static Letterbox fit(int frameWidth, int frameHeight, int windowWidth, int windowHeight);
    bool empty() const { return width <= 0 || height <= 0; }
    // True when a window point lies on the picture.
    bool contains(float wx, float wy) const;
    // A window point as a point of the frame in pixels (origin top left),
    // clamped to the frame; the frame's centre when the picture is empty.
    eng::Vec2 toFrame(float wx, float wy) const;
};

class WindowInput {
public:
    // The finger ids of the mouse and of its mirror image, apart from the small
    // ids scenarios use, so a scenario playing at the same time keeps its fingers.
    static constexpr int kPointerFinger = 100;
    static constexpr int kMirrorFinger = 101;

    // Where the picture lies in the window now (set again whenever the window's
    // size changes, before its next pointer event).
    void setLetterbox(const Letterbox& box) { _box = box; }
    const Letterbox& letterbox() const { return _box; }

    // The left button went down, moved or came up at a window point.
    void pointerDown(float wx, float wy);
    void pointerMoved(float wx, float wy);
    void pointerUp(float wx, float wy);
    // The mirror key is held or let go.
    void setMirrorHeld(bool held);
    // The window lost the pointer and keys (focus went elsewhere): every finger
    // down is cancelled, and the mirror key counts as let go.
    void cancel();

    bool isPointerDown() const { return _down; }
    bool isMirrorDown() const { return _mirrorDown; }

private:
    // A frame point as the engine's world point.
    static eng::Vec2 world(const eng::Vec2& frame);
    eng::Vec2 mirrored() const;
    void putMirrorDown();
    void liftMirror();

    Letterbox _box;
    bool _down = false;
    bool _mirrorHeld = false;
    bool _mirrorDown = false;
    eng::Vec2 _at;  // the pointer finger, in frame pixels
};

} // namespace host
