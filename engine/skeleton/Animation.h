#pragma once
// Animations: keyed timelines that pose a skeleton at a given time.
//
// Value timelines (bone rotate, translate, scale, shear; slot colour; deform)
// interpolate between keys with each key's curve: linear, stepped or a cubic
// Bézier from (0,0) to (1,1) with control points (cx1,cy1) and (cx2,cy2).
// After its last key a timeline holds the last value; before its first key it
// does what its LeadIn says (below). Bone values are relative to the setup
// pose: rotation and translation add to it, scale multiplies it, shear adds to
// it. `alpha` mixes from the current pose (0) to the keyed one (1); attachment
// and draw-order timelines ignore it. Event timelines pose nothing; the
// animation state reads their keys (collectEvents).
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/skeleton/SkeletonData.h"

namespace eng::skel {

class Skeleton;
class VertexAttachment;

enum class TimelineType { Rotate, Translate, Scale, Shear, Attachment, Color, Deform, DrawOrder, Event };

// What a timeline does at a time before its first key.
enum class LeadIn : uint8_t {
    // Leaves the skeleton as it is.
    Hold,
    // Moves towards the setup pose by alpha, as if keyed with it: bone values,
    // slot colours and deforms (the setup shape) blend; attachment timelines
    // show the slot's setup attachment and draw-order timelines the setup order.
    Setup,
};

class Timeline {
public:
    virtual ~Timeline() = default;
    virtual TimelineType type() const = 0;
    virtual void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const = 0;
    int frameCount() const { return static_cast<int>(times.size()); }
    float lastTime() const { return times.empty() ? 0.0f : times.back(); }

    std::vector<float> times;  // key times in seconds, ascending

protected:
    // Index of the last key at or before `time` (-1 before the first key).
    int keyAtOrBefore(float time) const;
};

enum class CurveType : uint8_t { Linear, Stepped, Bezier };

struct Curve {
    CurveType type = CurveType::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;
    // Eased fraction for a linear fraction t in 0..1.
    float apply(float t) const;
};

// Cubic Bézier easing from (0,0) to (1,1) (the engine's one implementation).
using tweenfunc::bezierEase;

// Timelines that interpolate between keys; curves[i] eases from key i to i + 1.
class CurveTimeline : public Timeline {
public:
    std::vector<Curve> curves;

protected:
    // For `time` between keys: the earlier key and the eased fraction towards
    // the next. False before the first key. At or after the last key: the last
    // key and fraction 0.
    bool locate(float time, int& key, float& fraction) const;
};

class RotateTimeline : public CurveTimeline {
public:
    TimelineType type() const override { return TimelineType::Rotate; }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const override;
    int boneIndex = 0;
    std::vector<float> angles;
};

// Translate, scale and shear: two values per key.
class TranslateTimeline : public CurveTimeline {
public:
    TimelineType type() const override { return TimelineType::Translate; }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const override;
    int boneIndex = 0;
    std::vector<float> xs, ys;

protected:
    // The keyed pair at `time`; before the first key the setup pair (true only
    // when the lead-in is Setup).
    bool value(float time, LeadIn lead, float setupX, float setupY, float& x, float& y) const;
};

class ScaleTimeline : public TranslateTimeline {
public:
    TimelineType type() const override { return TimelineType::Scale; }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const override;
};

class ShearTimeline : public TranslateTimeline {
public:
    TimelineType type() const override { return TimelineType::Shear; }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const override;
};

class ColorTimeline : public CurveTimeline {
public:
    TimelineType type() const override { return TimelineType::Color; }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const override;
    int slotIndex = 0;
    std::vector<Color> colors;
};

class AttachmentTimeline : public Timeline {
public:
    TimelineType type() const override { return TimelineType::Attachment; }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const override;
    int slotIndex = 0;
    std::vector<std::string> names;  // empty name: no attachment
};

// Keyed vertex positions of one mesh or bounding box in one slot. Each key holds
// the full vertex array: for a plain attachment the positions, for a weighted
// one the offsets added to each influence.
class DeformTimeline : public CurveTimeline {
public:
    TimelineType type() const override { return TimelineType::Deform; }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const override;
    int slotIndex = 0;
    const VertexAttachment* attachment = nullptr;
    std::vector<std::vector<float>> vertices;
};

class DrawOrderTimeline : public Timeline {
public:
    TimelineType type() const override { return TimelineType::DrawOrder; }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const override;
    // Per key: slot index at each draw position; empty: the setup order.
    std::vector<std::vector<int>> orders;
};

class EventTimeline : public Timeline {
public:
    TimelineType type() const override { return TimelineType::Event; }
    void apply(Skeleton&, float, float, LeadIn) const override {}
    std::vector<Event> events;  // one per key
};

class Animation {
public:
    std::string name;
    float duration = 0;
    // Order: slot timelines, bone timelines, deform, draw order, events.
    std::vector<std::unique_ptr<Timeline>> timelines;

    // Poses the skeleton at `time` (seconds into the animation, already
    // wrapped or clamped by the caller); timelines hold before their first key.
    void apply(Skeleton& skeleton, float time, float alpha) const { apply(skeleton, time, alpha, LeadIn::Hold); }
    void apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const;
    // Poses with looping: time wraps around the duration; without looping it
    // is clamped to 0..duration.
    void apply(Skeleton& skeleton, float time, bool loop, float alpha) const;
    // Events keyed in (from, to], or [from, to] when fromInclusive; in key order.
    void collectEvents(float from, float to, bool fromInclusive, std::vector<const Event*>& out) const;
    bool hasEvents() const;
};

} // namespace eng::skel
