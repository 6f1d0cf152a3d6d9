#pragma once
// Key frames of a frame timeline (see ActionTimeline.h).
//
// A frame belongs to one track (TimelineTrack) and changes the node that track
// is bound to. When the playhead enters a key frame the track calls
// onEnter(next, currentFrameIndex): value frames set their value, event frames
// report their event, inner-action frames start a nested timeline. While the
// playhead stands between a frame with tweening on and the next key frame of
// its track, the track calls tween(progress) with the linear progress from
// this frame (0) to the next (1); the frame eases it by its tween type (and,
// for CUSTOM_EASING, its easing points) and sets the in-between value.
//
// Tweened kinds: position, scale, rotation skew, anchor point, colour and
// alpha. Discrete kinds: visibility, texture, z-order, event, inner action.
// A value frame tweens only toward a next frame of its own kind.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/math/Math.h"

namespace eng {

class ActionTimeline;
class Node;
class TimelineTrack;

class Frame : public Ref {
public:
    ~Frame() override;

    int getFrameIndex() const { return _frameIndex; }
    void setFrameIndex(int index) { _frameIndex = index; }
    bool isTween() const { return _tween; }
    void setTween(bool tween) { _tween = tween; }
    // A tweenfunc::TweenType number (Linear by default).
    int getTweenType() const { return _tweenType; }
    void setTweenType(int type) { _tweenType = type; }
    // x0, y0, x1, y1, ...: the points of a CUSTOM_EASING curve.
    const std::vector<float>& getEasingParams() const { return _easingParams; }
    void setEasingParams(std::vector<float> params) { _easingParams = std::move(params); }

    // The track holding the frame (set when it is added to one), its node and its timeline.
    TimelineTrack* getTrack() const { return _track; }
    Node* getNode() const;
    ActionTimeline* getTimeline() const;

    // A copy that belongs to no track: index, tween flag, tween type, easing
    // points and the kind's own values.
    virtual Frame* clone() const = 0;

    // The playhead entered this key frame; `next` is the track's following
    // key frame (null for the last), `currentFrameIndex` the frame the
    // playhead stands on (this frame's index, or a later frame of the same
    // key when the playhead jumped there).
    virtual void onEnter(Frame* next, int currentFrameIndex) = 0;
    // Linear progress toward the next key frame; does nothing unless tweening is on.
    void tween(float progress);

protected:
    Frame() = default;
    // Sets the in-between value for the eased progress.
    virtual void apply(float easedProgress) { (void)easedProgress; }
    // Copies what every kind shares into `to`; returns it.
    Frame* copyCommonTo(Frame* to) const;

private:
    friend class TimelineTrack;
    int _frameIndex = 0;
    bool _tween = true;
    int _tweenType = 0;
    std::vector<float> _easingParams;
    TimelineTrack* _track = nullptr;  // not retained: the track holds the frame
};

// In-between values of the tweened kinds. Colour channels and alpha are
// rounded and kept within 0..255, so easings that overshoot stop at the ends.
Vec2 lerpFrameValue(const Vec2& a, const Vec2& b, float p);
Color3B lerpFrameValue(const Color3B& a, const Color3B& b, float p);
uint8_t lerpFrameValue(uint8_t a, uint8_t b, float p);

// The shared shape of the kinds with one value: the value and the clone.
template <typename Derived, typename T>
class ValueFrame : public Frame {
public:
    const T& getValue() const { return _value; }
    void setValue(const T& v) { _value = v; }

    Frame* clone() const override {
        auto* f = new Derived();
        f->autorelease();
        f->setValue(_value);
        return copyCommonTo(f);
    }

protected:
    explicit ValueFrame(const T& initial = T{}) : _value(initial) {}
    T _value;
};

// The shared shape of the tweened kinds: the value tweened toward (the next
// key frame's, when it is of the same kind), and Derived::set, which puts a
// value on the node.
template <typename Derived, typename T>
class TweenFrame : public ValueFrame<Derived, T> {
public:
    void onEnter(Frame* next, int) override {
        auto* to = dynamic_cast<Derived*>(next);
        _hasTarget = to != nullptr;
        if (to) _to = to->getValue();
        if (Node* node = this->getNode()) Derived::set(node, this->_value);
    }

protected:
    explicit TweenFrame(const T& initial = T{}) : ValueFrame<Derived, T>(initial) {}
    void apply(float p) override {
        if (!_hasTarget) return;
        if (Node* node = this->getNode()) Derived::set(node, lerpFrameValue(this->_value, _to, p));
    }
    T _to{};
    bool _hasTarget = false;
};

class PositionFrame : public TweenFrame<PositionFrame, Vec2> {
public:
    static PositionFrame* create();
    void setPosition(const Vec2& p) { setValue(p); }
    const Vec2& getPosition() const { return getValue(); }
    static void set(Node* node, const Vec2& v);
};

// X and Y are the node's two scales; (1, 1) by default.
class ScaleFrame : public TweenFrame<ScaleFrame, Vec2> {
public:
    static ScaleFrame* create();
    ScaleFrame() : TweenFrame(Vec2(1, 1)) {}
    void setScale(float sx, float sy) { setValue(Vec2(sx, sy)); }
    float getScaleX() const { return getValue().x; }
    float getScaleY() const { return getValue().y; }
    static void set(Node* node, const Vec2& v);
};

// X and Y are the node's two rotation skews, in degrees.
class RotationSkewFrame : public TweenFrame<RotationSkewFrame, Vec2> {
public:
    static RotationSkewFrame* create();
    void setSkew(float x, float y) { setValue(Vec2(x, y)); }
    float getSkewX() const { return getValue().x; }
    float getSkewY() const { return getValue().y; }
    static void set(Node* node, const Vec2& v);
};

class AnchorPointFrame : public TweenFrame<AnchorPointFrame, Vec2> {
public:
    static AnchorPointFrame* create();
    void setAnchorPoint(const Vec2& p) { setValue(p); }
    const Vec2& getAnchorPoint() const { return getValue(); }
    static void set(Node* node, const Vec2& v);
};

// The node's colour; white by default.
class ColorFrame : public TweenFrame<ColorFrame, Color3B> {
public:
    static ColorFrame* create();
    void setColor(const Color3B& c) { setValue(c); }
    const Color3B& getColor() const { return getValue(); }
    static void set(Node* node, const Color3B& c);
};

// The node's opacity; 255 by default.
class AlphaFrame : public TweenFrame<AlphaFrame, uint8_t> {
public:
    static AlphaFrame* create();
    AlphaFrame() : TweenFrame(255) {}
    void setAlpha(uint8_t a) { setValue(a); }
    uint8_t getAlpha() const { return getValue(); }
    static void set(Node* node, uint8_t a);
};

class VisibleFrame : public ValueFrame<VisibleFrame, bool> {
public:
    static VisibleFrame* create();
    VisibleFrame() : ValueFrame(true) {}
    bool isVisible() const { return getValue(); }
    void setVisible(bool v) { setValue(v); }
    void onEnter(Frame* next, int currentFrameIndex) override;
};

class ZOrderFrame : public ValueFrame<ZOrderFrame, int> {
public:
    static ZOrderFrame* create();
    int getZOrder() const { return getValue(); }
    void setZOrder(int z) { setValue(z); }
    // The node's local z-order (its parent re-sorts its children).
    void onEnter(Frame* next, int currentFrameIndex) override;
};

// Shows a picture on a sprite: the sprite frame of that name when the sprite
// frame cache has one, else the texture of that file. Nodes that are not
// sprites, and names that load nothing, are left as they are.
class TextureFrame : public ValueFrame<TextureFrame, std::string> {
public:
    static TextureFrame* create();
    const std::string& getTextureName() const { return getValue(); }
    void setTextureName(const std::string& name) { setValue(name); }
    void onEnter(Frame* next, int currentFrameIndex) override;
};

// Reports its event to the timeline's frame-event handler when the playhead
// stands on the frame's own index (a jump past it reports nothing).
class EventFrame : public ValueFrame<EventFrame, std::string> {
public:
    static EventFrame* create();
    const std::string& getEvent() const { return getValue(); }
    void setEvent(const std::string& e) { setValue(e); }
    void onEnter(Frame* next, int currentFrameIndex) override;
};

// Starts the timeline of a nested node when the playhead stands on the frame's
// own index: the whole timeline or a named range of it, looping, once, or one
// frame shown and paused. Which timeline belongs to the node is the question
// of innerTimelineOf (by default the ActionTimeline the node runs with the tag
// ActionTimeline::kInnerTimelineTag). The inner play never runs past the
// outer timeline's last frame.
class InnerActionFrame : public Frame {
public:
    enum InnerActionType { LoopAction = 0, NoLoopAction = 1, SingleFrame = 2 };
    // The range name that stands for the whole inner timeline.
    static constexpr const char* kAllFrames = "-- ALL --";

    static InnerActionFrame* create();

    InnerActionType getInnerActionType() const { return _type; }
    void setInnerActionType(InnerActionType t) { _type = t; }
    int getStartFrameIndex() const { return _startFrameIndex; }
    void setStartFrameIndex(int i) { _startFrameIndex = i; }
    int getEndFrameIndex() const { return _endFrameIndex; }
    void setEndFrameIndex(int i) { _endFrameIndex = i; }
    int getSingleFrameIndex() const { return _singleFrameIndex; }
    void setSingleFrameIndex(int i) { _singleFrameIndex = i; }
    // Entering by name takes the range from the inner timeline (kAllFrames:
    // all of it; an unknown name keeps the start and end indices).
    const std::string& getAnimationName() const { return _animationName; }
    void setAnimationName(const std::string& name) { _animationName = name; }
    bool isEnterWithName() const { return _enterWithName; }
    void setEnterWithName(bool on) { _enterWithName = on; }

    Frame* clone() const override;
    void onEnter(Frame* next, int currentFrameIndex) override;

protected:
    // The timeline the nested node plays; null when it has none.
    virtual ActionTimeline* innerTimelineOf(Node* node) const;
    // Plays `inner` as this frame says (it is already bound to its nodes).
    void playInner(ActionTimeline* inner) const;
    // Copies the inner-action fields and the common ones into `to`.
    Frame* copyInnerTo(InnerActionFrame* to) const;

private:
    InnerActionType _type = SingleFrame;
    int _startFrameIndex = 0;
    int _endFrameIndex = 0;
    int _singleFrameIndex = 0;
    std::string _animationName;
    bool _enterWithName = false;
};

} // namespace eng
