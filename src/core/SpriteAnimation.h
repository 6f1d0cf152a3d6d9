#pragma once
// SpriteAnimation: the game's stock animations, run on nodes by static calls.
//
// - Tips (attention): pulse, glow, blink, breathe, pop and vanish, for
//   sprites, layers and skeletal-animation nodes, at once or after a delay,
//   once or looped; a stop puts back what the tip changed.
// - Show, hide and move animations with fixed timings and easings, and an
//   eased rotation; each returns its whole length in seconds (waits included)
//   so that callers can time what follows.
//
// Every kind runs as one action under its own tag (below), so a new animation
// of a kind replaces the running one on that node and a stop finds it; a tip
// replaces every other tip, and any tip start or stop cancels a delayed tip
// that has not started yet. The running action is the only state.
//
// Scales are relative to the node-library scale saved on the node
// (YKBase::getSavedScale): tips and shows scale around it and back to it.
// Opacities are 0..255. Every easing takes rate 1.
//
// Bad input (a null node, an unknown type) starts nothing, and show, hide and
// moveTo then return 0; a null node also writes a log line.
//
// Main thread only.
#include "engine/math/Math.h"

namespace eng {
class CallFunc;
class Node;
} // namespace eng
class YKBase;
class YKLayer;
class YKSkeletonAnimation;
class YKSprite;

// Tip animations; QMAniTypeTipAll only for stopping.
enum QMAniTypeTip : int {
    QMAniTypeTipAll = 0,
    QMAniTypeTipPulse = 1,    // three pulses to 1.1 times the rest scale
    QMAniTypeTipGlow = 2,     // three glows between opacities 76 and 204, then gone
    QMAniTypeTipBlink = 3,    // three swaps to the "_blink" pictures and back
    QMAniTypeTipBreathe = 4,  // fades in and out for ever
    QMAniTypeTipPop = 5,      // one pop to 1.3 times the rest scale
    QMAniTypeTipVanish = 6,   // grows to 1.5 times while fading out
};

enum QMAniTypeShow : int {
    QMAniTypeShowPopIn = 0,       // from nothing through 1.1 times to the rest scale
    QMAniTypeShowFadeIn = 1,      // fades in, then runs the callback
    QMAniTypeShowShrinkIn = 2,    // from 1.5 times and transparent to the rest scale
    QMAniTypeShowFlashIn = 3,     // fades to 204, 76 and 255
    QMAniTypeShowBounce = 4,      // 1.1, 1, 0.9 times the rest scale (ends at 0.9)
    QMAniTypeShowBounceBack = 5,  // 1, 1.1, 1 times the rest scale
};

enum QMAniTypeHide : int {
    QMAniTypeHideShrink = 0,   // to scale 0, moving to the target when one is given
    QMAniTypeHideFadeOut = 1,  // fades out
    QMAniTypeHideBurst = 2,    // grows to 1.5 times while fading out
};

enum QMAniTypeMove : int {
    QMAniTypeMoveQuick = 0,   // 0.2 s, eased, after the delay, then the callback
    QMAniTypeMoveSmooth = 1,  // 0.5 s, eased, after the delay, then the callback
    QMAniTypeMoveSnap = 2,    // 0.1 s, plain, at once, then the callback
    QMAniTypeMoveTimed = 3,   // the given duration (0.5 s for 0), eased, at once; no callback
    QMAniTypeMoveDrop = 4,    // overshoots 20 below, 10 above, settles; then the callback
    QMAniTypeMoveDip = 5,     // dips 20, then eases in to the target; then the callback
};

class SpriteAnimation {
public:
    SpriteAnimation() = delete;

    // Action tags: a delayed tip's pending start, tip types 1 to 6 (99999 down
    // to 99994), show, hide, move and rotation.
    static constexpr int kTagTipDelay = 100000;
    static constexpr int kTagShow = 99993;
    static constexpr int kTagHide = 99992;
    static constexpr int kTagMove = 99991;
    static constexpr int kTagRotation = 99990;
    static constexpr int tipTag(int type) { return kTagTipDelay - type; }
    // hide(): no target to move to.
    static constexpr eng::Vec2 kNoTarget{-9999, -9999};

    // Stops every tip of the node, then runs tip `type`: now when `delay` is
    // 0, else after `delay` seconds. The looped pulse pauses 5 s on a sprite
    // and 3 s on a layer or a skeleton; breathe always loops; pop and vanish
    // never do.
    static void playAnimation(YKSprite* node, QMAniTypeTip type, bool loop, float delay);
    static void playAnimation(YKLayer* node, QMAniTypeTip type, bool loop, float delay);
    static void playAnimation(YKSkeletonAnimation* node, QMAniTypeTip type, bool loop, float delay);

    // Cancels a delayed tip, then stops tip `type` (QMAniTypeTipAll: every tip
    // that runs) and restores what it changes: pulse and pop the rest scale,
    // glow opacity 0, blink the normal pictures, breathe opacity 255, vanish
    // the rest scale and opacity 0. A named type is restored whether it ran
    // or not. The sprite and layer forms also stop a rotation; the skeleton
    // form leaves it.
    static void stopAnimation(YKSprite* node, QMAniTypeTip type);
    static void stopAnimation(YKLayer* node, QMAniTypeTip type);
    static void stopAnimation(YKSkeletonAnimation* node, QMAniTypeTip type);

    // A show animation, replacing a running one; only the fade-in runs
    // `callback` (at its end). The start state (scale or opacity) is set at
    // once, the node is made visible after `delay`. A node that is not a
    // node-library node scales around its present scale.
    static float show(eng::Node* node, QMAniTypeShow type, float delay, eng::CallFunc* callback);
    // A hide animation, replacing a running one; ends with the node invisible
    // and, with `remove`, removed from its parent (with cleanup).
    static float hide(YKSprite* node, QMAniTypeHide type, const eng::Vec2& target, bool remove);
    // A move animation, replacing a running one. `duration` is read by the
    // timed move only, and the snap and the timed move ignore `delay`.
    static float moveTo(eng::Node* node, QMAniTypeMove type, const eng::Vec2& target, float delay, float duration,
                        eng::CallFunc* callback);
    // After `delay` s, an eased turn to `angle` degrees over `duration` s,
    // replacing a running rotation.
    static float rotation(eng::Node* node, float angle, float duration, float delay);

private:
    static void playTip(eng::Node* node, YKBase* yk, int type, bool loop, float delay, float pulsePause,
                        bool stopsRotation);
    static void stopTip(eng::Node* node, YKBase* yk, int type, bool stopsRotation);
};
