/*
 * Fits the game's frame into a window and turns mouse and modifier-key events into one or two
 * engine touches. A window point goes through the letterbox to frame pixels, is kept in _at, and
 * becomes a world point only when a touch is sent. The mirror finger has no position of its own:
 * it is computed from _at, and it is down only while the pointer finger is. The letterbox must be
 * set before the first press, since the default one is empty and rejects every press.
 */
#include "WindowInput.h"

#include <algorithm>
#include <cmath>

#include "engine/events/TouchInput.h"
#include "engine/scene/Director.h"

namespace host {

Letterbox Letterbox::fit(int frameWidth, int frameHeight, int windowWidth, int windowHeight) {
    Letterbox box;
    box.frameWidth = frameWidth;
    box.frameHeight = frameHeight;
    if (frameWidth <= 0 || frameHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return box;
    // The tighter direction decides: an 800x600 frame in a 1000x600 window gives min(1.25, 1.0) =
    // 1.0, so the box is 800x600 at x = 100, y = 0.
    const double scale = std::min(double(windowWidth) / frameWidth, double(windowHeight) / frameHeight);
    // Rounding may pass the window's size or, in a very thin window, give 0; the clamp stops the
    // first, and the second makes the box empty.
    box.width = std::clamp(int(std::lround(frameWidth * scale)), 0, windowWidth);
    box.height = std::clamp(int(std::lround(frameHeight * scale)), 0, windowHeight);
    box.x = (windowWidth - box.width) / 2;
    box.y = (windowHeight - box.height) / 2;
    return box;
}

bool Letterbox::contains(float wx, float wy) const {
    return !empty() && wx >= x && wx < x + width && wy >= y && wy < y + height;
}

eng::Vec2 Letterbox::toFrame(float wx, float wy) const {
    // Returning here also keeps the divisions below from dividing by a zero width or height.
    if (empty()) return eng::Vec2(frameWidth / 2.0f, frameHeight / 2.0f);
    const float fx = (wx - x) * float(frameWidth) / float(width);
    const float fy = (wy - y) * float(frameHeight) / float(height);
    return eng::Vec2(std::clamp(fx, 0.0f, float(frameWidth)), std::clamp(fy, 0.0f, float(frameHeight)));
}

eng::Vec2 WindowInput::world(const eng::Vec2& frame) { return eng::Director::getInstance()->convertToGL(frame); }

// A point reflection about the centre: in an 800x600 frame (100, 200) becomes (700, 400).
eng::Vec2 WindowInput::mirrored() const { return eng::Vec2(_box.frameWidth - _at.x, _box.frameHeight - _at.y); }

void WindowInput::putMirrorDown() {
    if (_mirrorDown) return;
    _mirrorDown = true;
    eng::TouchInput::began(kMirrorFinger, world(mirrored()));
}

void WindowInput::liftMirror() {
    if (!_mirrorDown) return;
    _mirrorDown = false;
    eng::TouchInput::ended(kMirrorFinger, world(mirrored()));
}

void WindowInput::pointerDown(float wx, float wy) {
    if (_down || !_box.contains(wx, wy)) return;
    _down = true;
    _at = _box.toFrame(wx, wy);
    eng::TouchInput::began(kPointerFinger, world(_at));
    if (_mirrorHeld) putMirrorDown();
}

void WindowInput::pointerMoved(float wx, float wy) {
    if (!_down) return;
    const eng::Vec2 at = _box.toFrame(wx, wy);
    // Events that leave the clamped point where it was, such as a drag further out past an edge,
    // send nothing.
    if (at == _at) return;
    _at = at;
    // Both fingers move in one event, as a touch screen reports them.
    std::vector<eng::TouchInput::Finger> fingers = {{kPointerFinger, world(_at)}};
    if (_mirrorDown) fingers.push_back({kMirrorFinger, world(mirrored())});
    eng::TouchInput::touchesMoved(fingers);
}

void WindowInput::pointerUp(float wx, float wy) {
    if (!_down) return;
    // The release point is sent as a move first, so both fingers end where the button came up; the
    // mirror finger is lifted before the pointer finger.
    pointerMoved(wx, wy);
    liftMirror();
    _down = false;
    eng::TouchInput::ended(kPointerFinger, world(_at));
}

void WindowInput::setMirrorHeld(bool held) {
    if (held == _mirrorHeld) return;
    _mirrorHeld = held;
    // With no finger down the key is only remembered, and pointerDown() reads it at the next
    // press.
    if (!_down) return;
    if (held) putMirrorDown();
    else liftMirror();
}

void WindowInput::cancel() {
    _mirrorHeld = false;
    if (!_down) return;
    // The list is made before the flags are cleared, because _mirrorDown decides whether the
    // second finger is in it.
    std::vector<eng::TouchInput::Finger> fingers = {{kPointerFinger, world(_at)}};
    if (_mirrorDown) fingers.push_back({kMirrorFinger, world(mirrored())});
    _down = _mirrorDown = false;
    eng::TouchInput::touchesCancelled(fingers);
}

} // namespace host
