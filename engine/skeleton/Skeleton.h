#pragma once
// A posable instance of skeleton data: bones with local and world transforms,
// slots with colour and attachment, the current skin and the draw order.
//
// World transform of a bone: the 2x2 matrix [a b; c d] and the origin
// (worldX, worldY) map bone space to skeleton space:
//   x' = a x + b y + worldX,  y' = c x + d y + worldY.
// The skeleton's own x, y and scaleX, scaleY (negative scale mirrors; flipX and
// flipY are sugar for it) are applied at the root.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace eng::skel {

class Skeleton;

class Bone {
public:
    Bone(const BoneData& data, Skeleton& skeleton, Bone* parent);
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    const BoneData& data() const { return _data; }
    const std::string& name() const { return _data.name; }
    Skeleton& skeleton() const { return _skeleton; }
    Bone* parent() const { return _parent; }
    const std::vector<Bone*>& children() const { return _children; }

    // Local pose, relative to the parent.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void setToSetupPose();
    // From the local pose and the parent's world transform (parent first).
    void updateWorldTransform();

    // Angle of the bone's x axis in skeleton space, degrees counter-clockwise.
    float worldRotationX() const;
    float worldRotationY() const;
    float worldScaleX() const;
    float worldScaleY() const;
    void localToWorld(float localX, float localY, float& outX, float& outY) const;
    void worldToLocal(float worldX, float worldY, float& outX, float& outY) const;

private:
    friend class Skeleton;
    const BoneData& _data;
    Skeleton& _skeleton;
    Bone* _parent;
    std::vector<Bone*> _children;
    // Older exports: accumulated rotation and per-axis scale.
    float _legacyRotation = 0, _legacyScaleX = 1, _legacyScaleY = 1;
};

class Slot {
public:
    Slot(const SlotData& data, Bone& bone);
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    const SlotData& data() const { return _data; }
    const std::string& name() const { return _data.name; }
    Bone& bone() const { return _bone; }

    Color color;
    Color darkColor;

    Attachment* attachment() const { return _attachment; }
    // Changing the attachment clears the deform and restarts attachmentTime.
    void setAttachment(Attachment* attachment);
    // Seconds since the attachment was set, in skeleton time.
    float attachmentTime() const;
    void setAttachmentTime(float t);
    // Vertex positions set by deform timelines (empty: none).
    std::vector<float> deform;

    void setToSetupPose();

private:
    const SlotData& _data;
    Bone& _bone;
    Attachment* _attachment = nullptr;
    float _attachmentSetAt = 0;
};

class Skeleton {
public:
    explicit Skeleton(const SkeletonData& data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& data() const { return _data; }
    const std::vector<std::unique_ptr<Bone>>& bones() const { return _bones; }
    const std::vector<std::unique_ptr<Slot>>& slots() const { return _slots; }
    std::vector<Slot*>& drawOrder() { return _drawOrder; }
    const std::vector<Slot*>& drawOrder() const { return _drawOrder; }
    Bone* rootBone() const { return _bones.empty() ? nullptr : _bones.front().get(); }

    Bone* findBone(std::string_view name) const;
    int findBoneIndex(std::string_view name) const;
    Slot* findSlot(std::string_view name) const;
    int findSlotIndex(std::string_view name) const;

    void updateWorldTransform();
    void setToSetupPose();
    void setBonesToSetupPose();
    // Colours and setup attachments, and the setup draw order.
    void setSlotsToSetupPose();

    const Skin* skin() const { return _skin; }
    // Sets the skin by name; an empty name removes the skin. False (nothing
    // changes) when the data has no skin of that name.
    bool setSkin(std::string_view name);
    // Switching from a skin, each slot that shows an attachment of the old skin
    // gets the new skin's attachment of the same name (or keeps its own when the
    // new skin has none). Switching from no skin, each slot gets the new skin's
    // attachment for its setup attachment name, when it has one.
    void setSkin(const Skin* skin);

    // The attachment of that name for the slot: from the current skin, else
    // from the default skin. Null when neither has it.
    Attachment* getAttachment(std::string_view slotName, std::string_view attachmentName) const;
    Attachment* getAttachment(int slotIndex, std::string_view attachmentName) const;
    // Shows the named attachment in the slot; an empty name clears it. False
    // when the slot or the attachment does not exist.
    bool setAttachment(std::string_view slotName, std::string_view attachmentName);

    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    void setFlipX(bool flip) { scaleX = flip ? -std::abs(scaleX) : std::abs(scaleX); }
    void setFlipY(bool flip) { scaleY = flip ? -std::abs(scaleY) : std::abs(scaleY); }
    bool flipX() const { return scaleX < 0; }
    bool flipY() const { return scaleY < 0; }
    Color color;

    // Skeleton time, for attachment times.
    float time = 0;
    void update(float dt) { time += dt; }

    // Axis-aligned bounds of every region and mesh attachment shown, in
    // skeleton space (after updateWorldTransform). False when nothing is shown.
    bool getBounds(float& minX, float& minY, float& maxX, float& maxY) const;

private:
    const SkeletonData& _data;
    std::vector<std::unique_ptr<Bone>> _bones;
    std::vector<std::unique_ptr<Slot>> _slots;
    std::vector<Slot*> _drawOrder;
    const Skin* _skin = nullptr;
};

// Even-odd test of a point against a polygon given as x, y pairs.
bool pointInPolygon(const float* vertices, size_t floatCount, float x, float y);

// World polygons of the bounding boxes a skeleton shows.
class SkeletonBounds {
public:
    // Collects the polygon of every slot showing a bounding box, in draw order
    // (call after updateWorldTransform), and their combined bounds.
    void update(const Skeleton& skeleton);

    struct Polygon {
        const Slot* slot = nullptr;
        const BoundingBoxAttachment* attachment = nullptr;
        std::vector<float> vertices;
    };
    const std::vector<Polygon>& polygons() const { return _polygons; }
    // The polygon of that attachment, or null.
    const Polygon* polygonFor(const BoundingBoxAttachment* attachment) const;
    // The polygon that the slot of that name shows, or null.
    const Polygon* polygonForSlot(std::string_view slotName) const;
    // The first polygon containing the point, or null.
    const Polygon* containsPoint(float x, float y) const;
    bool aabbContainsPoint(float x, float y) const;

    float minX = 0, minY = 0, maxX = 0, maxY = 0;

private:
    std::vector<Polygon> _polygons;
};

} // namespace eng::skel
