/*
 * Poses a skeleton from keyframes. Animation::apply turns a play time into a position within the
 * animation and passes it to its timelines, which find the surrounding keys, interpolate, and
 * write to a bone, a slot or the draw order. Keyed bone values are relative to the setup pose, and
 * alpha blends from the current pose towards the result. Before the first key, LeadIn decides
 * between leaving the pose alone and moving to the setup value. Events are not fired by posing;
 * collectEvents gathers them for a time span.
 */
#include "engine/skeleton/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace eng::skel {

namespace {

// Shortest signed angle difference, in -180..180.
float wrapAngle(float degrees) { return std::remainder(degrees, 360.0f); }

// Null for an index out of range, which makes the calling timeline do nothing.
Bone* boneAt(Skeleton& skeleton, int index) {
    const auto& bones = skeleton.bones();
    return index >= 0 && static_cast<size_t>(index) < bones.size() ? bones[index].get() : nullptr;
}

Slot* slotAt(Skeleton& skeleton, int index) {
    const auto& slots = skeleton.slots();
    return index >= 0 && static_cast<size_t>(index) < slots.size() ? slots[index].get() : nullptr;
}

// Full alpha returns the target itself, so no rounding creeps in and values above 1 do not
// overshoot. From 10 to 20 at alpha 0.25 gives 12.5.
float mixTo(float current, float target, float alpha) {
    return alpha >= 1 ? target : current + (target - current) * alpha;
}

} // namespace

float Curve::apply(float t) const {
    switch (type) {
    case CurveType::Linear: return t;
    // Holds the earlier key's value for the whole span; the next key takes over once its own time
    // is reached.
    case CurveType::Stepped: return t >= 1 ? 1.0f : 0.0f;
    case CurveType::Bezier: return bezierEase(cx1, cy1, cx2, cy2, t);
    }
    return t;
}

// Needs ascending times. Returns -1 before the first key, and the last of several keys sharing a
// time: for 0, 1, 1, 2 at time 1 it gives index 2.
int Timeline::keyAtOrBefore(float time) const {
    auto it = std::upper_bound(times.begin(), times.end(), time);
    return static_cast<int>(it - times.begin()) - 1;
}

// Returns false, leaving key and fraction unset, before the first key or without keys. With times
// 0, 2, 4 and a linear curve, time 3 gives key 1 and fraction 0.5.
bool CurveTimeline::locate(float time, int& key, float& fraction) const {
    if (times.empty() || time < times.front()) return false;
    int k = keyAtOrBefore(time);
    int last = static_cast<int>(times.size()) - 1;
    // At or past the last key the fraction is 0, so callers hold that value and never read a
    // following key.
    if (k >= last) {
        key = last;
        fraction = 0;
        return true;
    }
    float t0 = times[k], t1 = times[k + 1];
    float linear = t1 > t0 ? (time - t0) / (t1 - t0) : 1.0f;
    key = k;
    fraction = static_cast<size_t>(k) < curves.size() ? curves[k].apply(linear) : linear;
    return true;
}

void RotateTimeline::apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const {
    Bone* bone = boneAt(skeleton, boneIndex);
    if (!bone) return;
    int k;
    float f;
    float value = 0;  // before the first key: the setup rotation
    if (locate(time, k, f)) {
        value = angles[k];
        // Turns the short way round: from 170 to -170 the raw difference of -340 wraps to 20, so
        // halfway is 180.
        if (f != 0 && static_cast<size_t>(k + 1) < angles.size()) value += wrapAngle(angles[k + 1] - angles[k]) * f;
    } else if (lead == LeadIn::Hold) {
        return;
    }
    float target = bone->data().rotation + value;
    // The blend also wraps, since the current rotation and the target may lie whole turns apart.
    if (alpha >= 1) bone->rotation = target;
    else bone->rotation += wrapAngle(target - bone->rotation) * alpha;
}

// Shared by the translate, scale and shear timelines. False tells the caller to leave the bone
// alone; the setup values passed in are the neutral ones, 0 for offsets and 1 for factors.
bool TranslateTimeline::value(float time, LeadIn lead, float setupX, float setupY, float& x, float& y) const {
    int k;
    float f;
    if (!locate(time, k, f)) {
        x = setupX;
        y = setupY;
        return lead == LeadIn::Setup;
    }
    x = xs[k];
    y = ys[k];
    if (f != 0 && static_cast<size_t>(k + 1) < xs.size()) {
        x += (xs[k + 1] - xs[k]) * f;
        y += (ys[k + 1] - ys[k]) * f;
    }
    return true;
}

void TranslateTimeline::apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const {
    Bone* bone = boneAt(skeleton, boneIndex);
    float x, y;
    if (!bone || !value(time, lead, 0, 0, x, y)) return;
    bone->x = mixTo(bone->x, bone->data().x + x, alpha);
    bone->y = mixTo(bone->y, bone->data().y + y, alpha);
}

void ScaleTimeline::apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const {
    Bone* bone = boneAt(skeleton, boneIndex);
    float x, y;
    if (!bone || !value(time, lead, 1, 1, x, y)) return;
    // Keys multiply the setup scale: setup 2 with key 1.5 gives 3.
    bone->scaleX = mixTo(bone->scaleX, bone->data().scaleX * x, alpha);
    bone->scaleY = mixTo(bone->scaleY, bone->data().scaleY * y, alpha);
}

void ShearTimeline::apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const {
    Bone* bone = boneAt(skeleton, boneIndex);
    float x, y;
    if (!bone || !value(time, lead, 0, 0, x, y)) return;
    bone->shearX = mixTo(bone->shearX, bone->data().shearX + x, alpha);
    bone->shearY = mixTo(bone->shearY, bone->data().shearY + y, alpha);
}

void ColorTimeline::apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const {
    Slot* slot = slotAt(skeleton, slotIndex);
    if (!slot) return;
    int k;
    float f;
    Color c = slot->data().color;  // before the first key: the setup colour
    if (locate(time, k, f)) {
        c = colors[k];
    } else if (lead == LeadIn::Hold) {
        return;
    } else {
        // locate() left the fraction unset, and the test below reads it.
        f = 0;
    }
    if (f != 0 && static_cast<size_t>(k + 1) < colors.size()) {
        const Color& n = colors[k + 1];
        c.r += (n.r - c.r) * f;
        c.g += (n.g - c.g) * f;
        c.b += (n.b - c.b) * f;
        c.a += (n.a - c.a) * f;
    }
    slot->color.r = mixTo(slot->color.r, c.r, alpha);
    slot->color.g = mixTo(slot->color.g, c.g, alpha);
    slot->color.b = mixTo(slot->color.b, c.b, alpha);
    slot->color.a = mixTo(slot->color.a, c.a, alpha);
}

// Attachments cannot be blended, so alpha is ignored and the switch is complete even at a small
// weight. An empty name clears the slot.
void AttachmentTimeline::apply(Skeleton& skeleton, float time, float, LeadIn lead) const {
    Slot* slot = slotAt(skeleton, slotIndex);
    if (!slot) return;
    int k = keyAtOrBefore(time);
    if (k < 0 && lead == LeadIn::Hold) return;
    const std::string& name = k < 0 ? slot->data().attachmentName : names[k];
    slot->setAttachment(name.empty() ? nullptr : skeleton.getAttachment(slotIndex, name));
}

void DeformTimeline::apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const {
    Slot* slot = slotAt(skeleton, slotIndex);
    if (!slot || !slot->attachment()) return;
    AttachmentType t = slot->attachment()->type();
    // The cast below is valid only for attachments that carry vertices.
    if (t != AttachmentType::Mesh && t != AttachmentType::BoundingBox) return;
    auto* va = static_cast<const VertexAttachment*>(slot->attachment());
    if (!va->appliesDeform(attachment)) return;
    std::vector<float>& out = slot->deform;
    // The setup shape: the attachment's own positions, or no offsets for a weighted one.
    auto setupShape = [&](size_t n) {
        if (!va->isWeighted() && va->vertices.size() == n) out = va->vertices;
        else out.assign(n, 0.0f);
    };
    int k;
    float f;
    if (!locate(time, k, f)) {
        // An empty deform already stands for the setup shape, so there is nothing to blend back.
        if (lead == LeadIn::Hold || out.empty()) return;
        if (alpha >= 1) {
            out.clear();  // no deform: the setup shape
            return;
        }
        // Copied because setupShape() overwrites the same vector.
        const std::vector<float> from = out;
        setupShape(from.size());
        for (size_t i = 0; i < out.size(); ++i) out[i] = from[i] + (out[i] - from[i]) * alpha;
        return;
    }
    const std::vector<float>& a = vertices[k];
    const size_t n = a.size();
    // Must come before the resize: offsets of another length belong to a different shape and would
    // be a wrong starting point for the blend.
    if (alpha < 1 && out.size() != n) setupShape(n);  // mix from the setup shape
    out.resize(n);
    // Null when the time sits on a key or no later key exists; the keyed values are then used as
    // they are.
    const std::vector<float>* b = f != 0 && static_cast<size_t>(k + 1) < vertices.size() ? &vertices[k + 1] : nullptr;
    for (size_t i = 0; i < n; ++i) {
        float v = a[i];
        if (b && i < b->size()) v += ((*b)[i] - v) * f;
        out[i] = alpha >= 1 ? v : out[i] + (v - out[i]) * alpha;
    }
}

// Writes by index, so the draw order must already hold one entry per slot. Like attachments, it
// switches whole and ignores alpha.
void DrawOrderTimeline::apply(Skeleton& skeleton, float time, float, LeadIn lead) const {
    int k = keyAtOrBefore(time);
    if (k < 0 && lead == LeadIn::Hold) return;
    const auto& slots = skeleton.slots();
    std::vector<Slot*>& order = skeleton.drawOrder();
    const std::vector<int>* keyed = k < 0 ? nullptr : &orders[k];  // none: the setup order
    // An empty key also means the setup order.
    if (!keyed || keyed->empty() || keyed->size() != slots.size()) {
        for (size_t i = 0; i < slots.size(); ++i) order[i] = slots[i].get();
        return;
    }
    for (size_t i = 0; i < keyed->size(); ++i) order[i] = slots[(*keyed)[i]].get();
}

void Animation::apply(Skeleton& skeleton, float time, float alpha, LeadIn lead) const {
    // Stored order matters: a later timeline on the same property blends from what an earlier one
    // wrote.
    for (auto& t : timelines) t->apply(skeleton, time, alpha, lead);
}

void Animation::apply(Skeleton& skeleton, float time, bool loop, float alpha) const {
    if (loop && duration > 0) {
        // fmod keeps the sign, hence the correction: with duration 2, time -0.5 becomes 1.5. A
        // time equal to the duration wraps to 0.
        time = std::fmod(time, duration);
        if (time < 0) time += duration;
    } else {
        time = std::clamp(time, 0.0f, std::max(duration, 0.0f));
    }
    apply(skeleton, time, alpha);
}

// The span excludes its start unless fromInclusive is set, so consecutive calls over 0 to 0.5 and
// 0.5 to 1 report an event at 0.5 once. It does not wrap: a loop crossing needs one call per side.
// Results follow timeline order, and the pointers refer into this animation's own event lists.
void Animation::collectEvents(float from, float to, bool fromInclusive, std::vector<const Event*>& out) const {
    for (auto& tl : timelines) {
        if (tl->type() != TimelineType::Event) continue;
        auto* et = static_cast<const EventTimeline*>(tl.get());
        for (size_t i = 0; i < et->times.size() && i < et->events.size(); ++i) {
            float t = et->times[i];
            if ((t > from || (fromInclusive && t == from)) && t <= to) out.push_back(&et->events[i]);
        }
    }
}

bool Animation::hasEvents() const {
    for (auto& tl : timelines)
        if (tl->type() == TimelineType::Event && tl->frameCount() > 0) return true;
    return false;
}

} // namespace eng::skel
