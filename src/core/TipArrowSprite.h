#pragma once
// TipArrowSprite: the hint arrow. It rests invisible (opacity 0) until a hint
// is wanted, then fades in, points by a short movement along the way it
// faces, a pulse or a turn, fades out, and repeats when looped.
//
// The way it faces is (-cos r, sin r) for its rotation r in degrees (clockwise
// on the screen): at rotation 0 it points left, at 90 up, at 180 right.
// Its rest state is the node-library state saved on it: the rotation when it
// is made, the position, scale, z-order and enabled state when it enters the
// scene (until then, where it stands). Every cycle starts from that rest
// state, so an interrupted animation leaves no drift.
//
// Main thread only.
#include "engine/math/Math.h"
#include "nodes/YKSprite.h"

enum QMAniTypeArrow : int {
    QMAniTypeArrowNudge = 0,       // three nudges of 10 along its way and back
    QMAniTypeArrowPulse = 1,       // unrotated, three pulses to 1.1 times its scale
    QMAniTypeArrowSlide = 2,       // three slides of 50 along its way, each fading in and out
    QMAniTypeArrowTurn = 3,        // three turns of 45 degrees (-45 when mirrored), fading in and out
    QMAniTypeArrowShortSlide = 4,  // the slide with 20
};

class TipArrowSprite : public YKSprite {
public:
    // An invisible arrow from a picture, turned to `rotation` (its rest
    // rotation); null when the picture cannot be loaded.
    static TipArrowSprite* create(const char* file, float rotation);
    // An invisible arrow with another sprite's picture and node-library
    // properties, its present rotation as rest rotation; null for a null
    // sprite or when the picture cannot be loaded.
    static TipArrowSprite* create(YKSprite* source);

    // Saves the position and scale as rest state, turns back to the rest
    // rotation, saves the z-order and the enabled state (with children).
    void onEnter() override;

    // Stops what runs, back to rest, then plays one cycle of `type`; looped,
    // a cycle and a wait of `pause` seconds for ever. Another type leaves the
    // arrow hidden at rest.
    void playTipAni(QMAniTypeArrow type, bool loop, float pause);
    // playTipAni after `delay` seconds (at once for 0). A later delayed start
    // replaces one still pending; any playTipAni or stopTipAni cancels it.
    void playTipAniDelay(QMAniTypeArrow type, bool loop, float delay, float pause);
    // playTipAni(type, loop, 0) on the next frame (at once when `delay` is 0).
    void playTipAniFrontDelay(QMAniTypeArrow type, bool loop, float delay);
    // Stops, back to rest, invisible at opacity 0.
    void stopTipAni();

    // The unit vector an arrow turned by `rotation` degrees points along.
    static eng::Vec2 direction(float rotation);

    // The action tag of a pending delayed start.
    static constexpr int kTagPendingStart = 100001;

private:
    void restoreRest();
    float restScale() const;
    void hideAtRest();
};
