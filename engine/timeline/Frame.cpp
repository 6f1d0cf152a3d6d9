/*
 * Gives each kind of key frame its effect on the node its track is bound to. The track calls
 * onEnter when the playhead enters a key frame, then tween with linear progress; tween eases that
 * progress and hands it to the kind's apply, which blends with lerpFrameValue and writes through
 * the kind's static set. Discrete kinds act in onEnter alone. Node and timeline are reached
 * through the track, so a frame outside a track, or on an unbound one, changes no node.
 */
#include "engine/timeline/Frame.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionEase.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Node.h"
#include "engine/timeline/ActionTimeline.h"
#include "engine/timeline/TimelineTrack.h"

namespace eng {

namespace {
// A new frame of a kind, autoreleased.
template <typename T>
T* newFrame() {
    auto* f = new T();
    f->autorelease();
    return f;
}
} // namespace

// --- Frame -------------------------------------------------------------------

Frame::~Frame() = default;

// Looked up through the track on each call, so binding the track to another node takes effect
// without touching its frames. Callers must expect null.
Node* Frame::getNode() const { return _track ? _track->getNode() : nullptr; }

ActionTimeline* Frame::getTimeline() const { return _track ? _track->getActionTimeline() : nullptr; }

// apply uses the target that onEnter stored, so the frame must have been entered first. The eased
// progress may leave 0..1 when a curve overshoots.
void Frame::tween(float progress) {
    if (!_tween) return;
    apply(tweenfunc::tweenTo(progress, _tweenType, _easingParams.data(), _easingParams.size()));
}

// The track pointer is left out on purpose: addFrame and removeFrame rely on it to tell who holds
// a frame. A new shared field must be copied here or clones lose it.
Frame* Frame::copyCommonTo(Frame* to) const {
    to->_frameIndex = _frameIndex;
    to->_tween = _tween;
    to->_tweenType = _tweenType;
    to->_easingParams = _easingParams;
    return to;
}

// --- in-between values ------------------------------------------------------------

Vec2 lerpFrameValue(const Vec2& a, const Vec2& b, float p) { return a + (b - a) * p; }

// Worked in float because b - a may be negative and p may overshoot: 10 to 20 at 0.25 gives 12.5,
// stored as 13; 200 to 250 at 1.2 gives about 260, stored as 255.
uint8_t lerpFrameValue(uint8_t a, uint8_t b, float p) {
    const float v = float(a) + (float(b) - float(a)) * p;
    if (!(v > 0)) return 0;  // nan too
    if (v >= 255) return 255;
    return static_cast<uint8_t>(std::lround(v));
}

Color3B lerpFrameValue(const Color3B& a, const Color3B& b, float p) {
    return {lerpFrameValue(a.r, b.r, p), lerpFrameValue(a.g, b.g, p), lerpFrameValue(a.b, b.b, p)};
}

// --- tweened kinds -----------------------------------------------------------------

PositionFrame* PositionFrame::create() { return newFrame<PositionFrame>(); }
// Expects a node that is not null; TweenFrame checks before calling, both on entering and while
// tweening.
void PositionFrame::set(Node* node, const Vec2& v) { node->setPosition(v); }

ScaleFrame* ScaleFrame::create() { return newFrame<ScaleFrame>(); }
void ScaleFrame::set(Node* node, const Vec2& v) {
    node->setScaleX(v.x);
    node->setScaleY(v.y);
}

RotationSkewFrame* RotationSkewFrame::create() { return newFrame<RotationSkewFrame>(); }
void RotationSkewFrame::set(Node* node, const Vec2& v) {
    node->setRotationSkewX(v.x);
    node->setRotationSkewY(v.y);
}

AnchorPointFrame* AnchorPointFrame::create() { return newFrame<AnchorPointFrame>(); }
void AnchorPointFrame::set(Node* node, const Vec2& v) { node->setAnchorPoint(v); }

ColorFrame* ColorFrame::create() { return newFrame<ColorFrame>(); }
void ColorFrame::set(Node* node, const Color3B& c) { node->setColor(c); }

AlphaFrame* AlphaFrame::create() { return newFrame<AlphaFrame>(); }
void AlphaFrame::set(Node* node, uint8_t a) { node->setOpacity(a); }

// --- discrete kinds -------------------------------------------------------------------

VisibleFrame* VisibleFrame::create() { return newFrame<VisibleFrame>(); }
// No index check here, unlike event frames: a jump past the key frame must still leave the node in
// the state it sets.
void VisibleFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setVisible(_value);
}

ZOrderFrame* ZOrderFrame::create() { return newFrame<ZOrderFrame>(); }
void ZOrderFrame::onEnter(Frame*, int) {
    if (Node* node = getNode()) node->setLocalZOrder(_value);
}

TextureFrame* TextureFrame::create() { return newFrame<TextureFrame>(); }
void TextureFrame::onEnter(Frame*, int) {
    auto* sprite = dynamic_cast<Sprite*>(getNode());
    // The cast gives null both for an unbound track and for a node of another type.
    if (!sprite || _value.empty()) return;
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(_value)) {
        sprite->setSpriteFrame(frame);
    } else {
        sprite->setTexture(_value);
    }
}

EventFrame* EventFrame::create() { return newFrame<EventFrame>(); }
void EventFrame::onEnter(Frame*, int currentFrameIndex) {
    // The track also enters its first key frame early: with a key at 10 and the playhead at 0,
    // onEnter gets 0 and must stay silent. It is entered again with 10 when play arrives.
    if (currentFrameIndex != getFrameIndex()) return;
    if (ActionTimeline* timeline = getTimeline()) timeline->emitFrameEvent(this);
}

// --- inner actions -----------------------------------------------------------------------

InnerActionFrame* InnerActionFrame::create() { return newFrame<InnerActionFrame>(); }

Frame* InnerActionFrame::copyInnerTo(InnerActionFrame* to) const {
    to->_type = _type;
    to->_startFrameIndex = _startFrameIndex;
    to->_endFrameIndex = _endFrameIndex;
    to->_singleFrameIndex = _singleFrameIndex;
    to->_animationName = _animationName;
    to->_enterWithName = _enterWithName;
    return copyCommonTo(to);
}

Frame* InnerActionFrame::clone() const { return copyInnerTo(newFrame<InnerActionFrame>()); }

ActionTimeline* InnerActionFrame::innerTimelineOf(Node* node) const {
    return node ? dynamic_cast<ActionTimeline*>(node->getActionByTag(ActionTimeline::kInnerTimelineTag)) : nullptr;
}

void InnerActionFrame::onEnter(Frame*, int currentFrameIndex) {
    if (currentFrameIndex != getFrameIndex()) return;
    if (ActionTimeline* inner = innerTimelineOf(getNode())) playInner(inner);
}

void InnerActionFrame::playInner(ActionTimeline* inner) const {
    if (!inner) return;
    // A single frame ignores the name, the range and the cut to the outer length below.
    if (_type == SingleFrame) {
        inner->gotoFrameAndPause(_singleFrameIndex);
        return;
    }
    int64_t start = _startFrameIndex, end = _endFrameIndex;
    if (_enterWithName) {
        if (_animationName == kAllFrames) {
            start = 0;
            end = inner->getDuration();
        } else if (const AnimationInfo* info = inner->getAnimationInfo(_animationName)) {
            start = info->startIndex;
            end = info->endIndex;
        }
    }
    // The inner play ends no later than the outer timeline does.
    const ActionTimeline* outer = getTimeline();
    // With an outer duration of 100 and this frame at 80, 20 frames remain, so an inner range of
    // 10 to 50 is cut to 10 to 30. A frame without a timeline leaves the range uncut.
    if (outer) {
        const int64_t remaining = int64_t(outer->getDuration()) - getFrameIndex();
        if (start + remaining < end) end = start + remaining;
    }
    // The sums above are 64-bit so that extreme indices cannot overflow; they are brought back
    // into int range only here.
    const auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    inner->gotoFrameAndPlay(clampInt(start), clampInt(end), _type == LoopAction);
}

} // namespace eng
