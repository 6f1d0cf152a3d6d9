/*
 * Turns shared skeleton data into a posable instance and answers geometric questions about it. The
 * constructor builds bones and slots in data order, so an index means the same in the data and in
 * the instance. Callers change local poses, skins and attachments, then run updateWorldTransform,
 * which carries each parent's matrix down to its children. Bounds and hit tests read those
 * matrices, so they describe the pose of the last update. Slots point at attachments without
 * owning them and stamp changes with the skeleton's time.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::skel {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
inline float cosDeg(float d) { return std::cos(d * kDegToRad); }
inline float sinDeg(float d) { return std::sin(d * kDegToRad); }
} // namespace

// ---- Bone ----

Bone::Bone(const BoneData& data, Skeleton& skeleton, Bone* parent)
    : _data(data), _skeleton(skeleton), _parent(parent) {
    setToSetupPose();
}

void Bone::setToSetupPose() {
    x = _data.x;
    y = _data.y;
    rotation = _data.rotation;
    scaleX = _data.scaleX;
    scaleY = _data.scaleY;
    shearX = _data.shearX;
    shearY = _data.shearY;
}

// Reads the parent's finished matrix, so the parent must be updated first. The origin goes through
// the parent's full matrix in every mode; the modes differ only in a, b, c and d.
void Bone::updateWorldTransform() {
    const Skeleton& sk = _skeleton;
    const float sx = sk.scaleX, sy = sk.scaleY;

    if (sk.data().legacyTransforms) {
        // Older exports: rotations add up along the chain and scales multiply
        // per axis; the skeleton's scale applies to every bone's matrix.
        if (!_parent) {
            worldX = x * sx + sk.x;
            worldY = y * sy + sk.y;
            _legacyRotation = rotation;
            _legacyScaleX = scaleX;
            _legacyScaleY = scaleY;
        } else {
            const Bone& p = *_parent;
            worldX = p.a * x + p.b * y + p.worldX;
            worldY = p.c * x + p.d * y + p.worldY;
            _legacyRotation = _data.inheritRotation ? p._legacyRotation + rotation : rotation;
            _legacyScaleX = _data.inheritScale ? p._legacyScaleX * scaleX : scaleX;
            _legacyScaleY = _data.inheritScale ? p._legacyScaleY * scaleY : scaleY;
        }
        float cs = cosDeg(_legacyRotation), sn = sinDeg(_legacyRotation);
        // The skeleton's scale is left out of the accumulated values and applied here once per
        // bone, sx on the x row and sy on the y row. Storing it in them would multiply it in again
        // at each level.
        a = cs * _legacyScaleX * sx;
        b = -sn * _legacyScaleY * sx;
        c = sn * _legacyScaleX * sy;
        d = cs * _legacyScaleY * sy;
        return;
    }

    // Local matrix: x axis at rotation + shearX, y axis at rotation + 90 + shearY.
    const float rx = rotation + shearX, ry = rotation + 90 + shearY;
    // The columns are the bone's axes: (la, lc) is x and (lb, ld) is y. With rotation 90, scaleX
    // 2, scaleY 1 and no shear, x becomes (0, 2) and y becomes (-1, 0).
    const float la = cosDeg(rx) * scaleX, lb = cosDeg(ry) * scaleY;
    const float lc = sinDeg(rx) * scaleX, ld = sinDeg(ry) * scaleY;

    if (!_parent) {
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        worldX = x * sx + sk.x;
        worldY = y * sy + sk.y;
        return;
    }

    const Bone& p = *_parent;
    const float pa = p.a, pb = p.b, pc = p.c, pd = p.d;
    worldX = pa * x + pb * y + p.worldX;
    worldY = pc * x + pd * y + p.worldY;

    switch (_data.transformMode) {
    case TransformMode::Normal:
        a = pa * la + pb * lc;
        b = pa * lb + pb * ld;
        c = pc * la + pd * lc;
        d = pc * lb + pd * ld;
        break;
    case TransformMode::OnlyTranslation:
        // The parent's matrix is dropped, and the skeleton's scale with it, so that scale is
        // multiplied in again to keep the bone mirrored with the rest.
        a = la * sx;
        b = lb * sx;
        c = lc * sy;
        d = ld * sy;
        break;
    case TransformMode::NoRotationOrReflection: {
        // Keep the parent's scale along the skeleton's axes, drop its turn.
        float psx = std::sqrt(pa * pa + pc * pc);
        // The y extent is measured at right angles to x, so shear does not inflate it: axes (2, 0)
        // and (1, 3) give 6 / 2 = 3, not about 3.16. The fallback avoids dividing by a collapsed x
        // axis.
        float psy = psx > 1e-4f ? std::fabs(pa * pd - pb * pc) / psx : std::sqrt(pb * pb + pd * pd);
        // Both lengths are non-negative, so mirroring in the parent is gone; the skeleton's own
        // flip is put back from the sign of its scale.
        float fx = sx < 0 ? -psx : psx, fy = sy < 0 ? -psy : psy;
        a = fx * la;
        b = fx * lb;
        c = fy * lc;
        d = fy * ld;
        break;
    }
    case TransformMode::NoScale:
    case TransformMode::NoScaleOrReflection: {
        // Keep the parent's turn (and for NoScale its reflection), drop its scale.
        float angle = std::atan2(pc, pa);
        float cs = std::cos(angle), sn = std::sin(angle);
        // A negative determinant means mirrored axes. NoScaleOrReflection keeps that only when the
        // skeleton is flipped on exactly one axis; a flip on both is a half turn, and sx * sy is
        // positive.
        bool reflected = pa * pd - pb * pc < 0;
        bool keepReflection =
            reflected && (_data.transformMode == TransformMode::NoScale || sx * sy < 0);
        float ybx = -sn, yby = cs;
        if (keepReflection) {
            ybx = sn;
            yby = -cs;
        }
        a = cs * la + ybx * lc;
        b = cs * lb + ybx * ld;
        c = sn * la + yby * lc;
        d = sn * lb + yby * ld;
        break;
    }
    }
}

float Bone::worldRotationX() const { return std::atan2(c, a) * kRadToDeg; }
float Bone::worldRotationY() const { return std::atan2(d, b) * kRadToDeg; }
float Bone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::worldScaleY() const { return std::sqrt(b * b + d * d); }

void Bone::localToWorld(float lx, float ly, float& ox, float& oy) const {
    ox = a * lx + b * ly + worldX;
    oy = c * lx + d * ly + worldY;
}

// Inverts the 2x2 matrix. With a = 2, d = 4, b = c = 0 and origin (10, 20), world (14, 28) gives
// local (2, 2). A bone scaled flat has no inverse and yields (0, 0).
void Bone::worldToLocal(float wx, float wy, float& ox, float& oy) const {
    float det = a * d - b * c;
    if (det == 0) {
        ox = oy = 0;
        return;
    }
    float dx = wx - worldX, dy = wy - worldY;
    ox = (dx * d - dy * b) / det;
    oy = (dy * a - dx * c) / det;
}

// ---- Slot ----

Slot::Slot(const SlotData& data, Bone& bone) : _data(data), _bone(bone) {}

void Slot::setAttachment(Attachment* attachment) {
    // Setting the attachment already shown changes nothing, so repeated calls keep the deform and
    // the running attachment time.
    if (attachment == _attachment) return;
    _attachment = attachment;
    _attachmentSetAt = _bone.skeleton().time;
    deform.clear();
}

float Slot::attachmentTime() const { return _bone.skeleton().time - _attachmentSetAt; }
// Moves the stamp, not a counter: at skeleton time 5, setting 2 stores 3, and at time 6
// attachmentTime gives 3.
void Slot::setAttachmentTime(float t) { _attachmentSetAt = _bone.skeleton().time - t; }

void Slot::setToSetupPose() {
    color = _data.color;
    darkColor = _data.darkColor;
    if (_data.attachmentName.empty()) {
        setAttachment(nullptr);
    } else {
        // Cleared first so that setting the attachment already shown is not skipped; its deform is
        // then dropped and its time restarted.
        _attachment = nullptr;
        setAttachment(_bone.skeleton().getAttachment(_data.index, _data.attachmentName));
    }
}

// ---- Skeleton ----

Skeleton::Skeleton(const SkeletonData& data) : _data(data) {
    _bones.reserve(data.bones.size());
    for (auto& bd : data.bones) {
        Bone* parent = nullptr;
        // Parents must come before their children in the data. A parent not built yet fails the
        // size test, and the bone becomes a root.
        if (bd->parent && bd->parent->index >= 0 && static_cast<size_t>(bd->parent->index) < _bones.size())
            parent = _bones[bd->parent->index].get();
        _bones.push_back(std::make_unique<Bone>(*bd, *this, parent));
        if (parent) parent->_children.push_back(_bones.back().get());
    }
    _slots.reserve(data.slots.size());
    for (auto& sd : data.slots) {
        Bone* bone = sd->bone ? _bones[sd->bone->index].get() : _bones.front().get();
        _slots.push_back(std::make_unique<Slot>(*sd, *bone));
        _drawOrder.push_back(_slots.back().get());
    }
    // Needs the slots and the draw order at full size. No skin is set yet, so setup attachments
    // come from the default skin.
    setToSetupPose();
}

Bone* Skeleton::findBone(std::string_view name) const {
    for (auto& b : _bones)
        if (b->name() == name) return b.get();
    return nullptr;
}

int Skeleton::findBoneIndex(std::string_view name) const { return _data.findBoneIndex(name); }

Slot* Skeleton::findSlot(std::string_view name) const {
    for (auto& s : _slots)
        if (s->name() == name) return s.get();
    return nullptr;
}

int Skeleton::findSlotIndex(std::string_view name) const { return _data.findSlotIndex(name); }

void Skeleton::updateWorldTransform() {
    // Creation order puts each parent before its children, so one pass is enough.
    for (auto& b : _bones) b->updateWorldTransform();
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (auto& b : _bones) b->setToSetupPose();
}

void Skeleton::setSlotsToSetupPose() {
    for (size_t i = 0; i < _slots.size(); ++i) {
        // Writes by index, so code that reorders drawOrder() must keep its length equal to the
        // number of slots.
        _drawOrder[i] = _slots[i].get();
        _slots[i]->setToSetupPose();
    }
}

bool Skeleton::setSkin(std::string_view name) {
    if (name.empty()) {
        setSkin(static_cast<const Skin*>(nullptr));
        return true;
    }
    const Skin* s = _data.findSkin(name);
    if (!s) return false;
    setSkin(s);
    return true;
}

// The loop looks up names in the old skin, so _skin is replaced last. Passing null only forgets
// the skin: slots go on showing what they have.
void Skeleton::setSkin(const Skin* newSkin) {
    if (newSkin == _skin) return;
    if (newSkin) {
        for (size_t i = 0; i < _slots.size(); ++i) {
            Slot& slot = *_slots[i];
            const int index = static_cast<int>(i);
            if (_skin) {
                Attachment* shown = slot.attachment();
                if (!shown) continue;
                // The entry is found by attachment pointer, as the skin's key may differ from the
                // attachment's own name. An attachment from elsewhere, such as the default skin,
                // matches no entry and stays.
                for (auto& e : _skin->entries(index)) {
                    if (e.attachment.get() != shown) continue;
                    if (Attachment* replacement = newSkin->getAttachment(index, e.name)) slot.setAttachment(replacement);
                    break;
                }
            } else {
                const std::string& setup = slot.data().attachmentName;
                if (setup.empty()) continue;
                if (Attachment* a = newSkin->getAttachment(index, setup)) slot.setAttachment(a);
            }
        }
    }
    _skin = newSkin;
}

Attachment* Skeleton::getAttachment(std::string_view slotName, std::string_view attachmentName) const {
    return getAttachment(_data.findSlotIndex(slotName), attachmentName);
}

Attachment* Skeleton::getAttachment(int slotIndex, std::string_view attachmentName) const {
    if (slotIndex < 0 || attachmentName.empty()) return nullptr;
    if (_skin)
        if (Attachment* a = _skin->getAttachment(slotIndex, attachmentName)) return a;
    if (_data.defaultSkin) return _data.defaultSkin->getAttachment(slotIndex, attachmentName);
    return nullptr;
}

bool Skeleton::setAttachment(std::string_view slotName, std::string_view attachmentName) {
    int index = _data.findSlotIndex(slotName);
    if (index < 0) return false;
    if (attachmentName.empty()) {
        _slots[index]->setAttachment(nullptr);
        return true;
    }
    Attachment* a = getAttachment(index, attachmentName);
    if (!a) return false;
    _slots[index]->setAttachment(a);
    return true;
}

// Starts from an inverted box so that the first vertex sets all four limits. Regions need only the
// bone, while meshes take the slot for its deform.
bool Skeleton::getBounds(float& minX, float& minY, float& maxX, float& maxY) const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    minX = minY = inf;
    maxX = maxY = -inf;
    std::vector<float> scratch;
    bool any = false;
    for (const Slot* slot : _drawOrder) {
        const Attachment* att = slot->attachment();
        if (!att) continue;
        size_t count = 0;
        if (att->type() == AttachmentType::Region) {
            scratch.resize(8);
            static_cast<const RegionAttachment*>(att)->computeWorldVertices(slot->bone(), scratch.data());
            count = 8;
        } else if (att->type() == AttachmentType::Mesh) {
            auto* mesh = static_cast<const MeshAttachment*>(att);
            count = static_cast<size_t>(mesh->worldVerticesLength);
            scratch.resize(count);
            mesh->computeWorldVertices(*slot, scratch.data());
        } else {
            continue;
        }
        for (size_t i = 0; i + 1 < count; i += 2) {
            minX = std::min(minX, scratch[i]);
            maxX = std::max(maxX, scratch[i]);
            minY = std::min(minY, scratch[i + 1]);
            maxY = std::max(maxY, scratch[i + 1]);
            any = true;
        }
    }
    if (!any) minX = minY = maxX = maxY = 0;
    return any;
}

// ---- Bounds ----

bool pointInPolygon(const float* v, size_t floatCount, float x, float y) {
    const size_t n = floatCount / 2;
    if (n < 3) return false;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = v[i * 2], yi = v[i * 2 + 1], xj = v[j * 2], yj = v[j * 2 + 1];
        // Counts edges crossed by a ray going right from the point. Comparing both ends the same
        // way counts a shared vertex once and skips horizontal edges, so yj - yi is never zero. In
        // a square from (0, 0) to (10, 10), point (5, 5) crosses only the edge at x = 10 and is
        // inside.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// Takes a snapshot: the vertices do not follow later movement, and the slot and attachment
// pointers must stay valid while the polygons are used.
void SkeletonBounds::update(const Skeleton& skeleton) {
    _polygons.clear();
    constexpr float inf = std::numeric_limits<float>::infinity();
    minX = minY = inf;
    maxX = maxY = -inf;
    for (const Slot* slot : skeleton.drawOrder()) {
        const Attachment* att = slot->attachment();
        if (!att || att->type() != AttachmentType::BoundingBox) continue;
        auto* box = static_cast<const BoundingBoxAttachment*>(att);
        Polygon poly;
        poly.slot = slot;
        poly.attachment = box;
        poly.vertices.resize(static_cast<size_t>(box->worldVerticesLength));
        box->computeWorldVertices(*slot, poly.vertices.data());
        for (size_t i = 0; i + 1 < poly.vertices.size(); i += 2) {
            minX = std::min(minX, poly.vertices[i]);
            maxX = std::max(maxX, poly.vertices[i]);
            minY = std::min(minY, poly.vertices[i + 1]);
            maxY = std::max(maxY, poly.vertices[i + 1]);
        }
        _polygons.push_back(std::move(poly));
    }
    if (_polygons.empty()) minX = minY = maxX = maxY = 0;
}

const SkeletonBounds::Polygon* SkeletonBounds::polygonFor(const BoundingBoxAttachment* attachment) const {
    for (auto& p : _polygons)
        if (p.attachment == attachment) return &p;
    return nullptr;
}

const SkeletonBounds::Polygon* SkeletonBounds::polygonForSlot(std::string_view slotName) const {
    for (auto& p : _polygons)
        if (p.slot->name() == slotName) return &p;
    return nullptr;
}

const SkeletonBounds::Polygon* SkeletonBounds::containsPoint(float x, float y) const {
    for (auto& p : _polygons)
        if (pointInPolygon(p.vertices.data(), p.vertices.size(), x, y)) return &p;
    return nullptr;
}

bool SkeletonBounds::aabbContainsPoint(float x, float y) const {
    // Edges count as inside. The emptiness test keeps the zeroed box from matching the point (0,
    // 0).
    return !_polygons.empty() && x >= minX && x <= maxX && y >= minY && y <= maxY;
}

} // namespace eng::skel
