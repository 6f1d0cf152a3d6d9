#pragma once
// Setup data of a skeleton as read from its JSON export: bones, slots, skins
// with their attachments, event definitions and animations. Shared, read-only
// after loading; any number of Skeleton instances may pose from one data.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/Attachment.h"

namespace eng::skel {

class Animation;

// How a bone takes over its parent's transform.
enum class TransformMode { Normal, OnlyTranslation, NoRotationOrReflection, NoScale, NoScaleOrReflection };

enum class BlendMode { Normal, Additive, Multiply, Screen };

struct BoneData {
    int index = 0;
    std::string name;
    BoneData* parent = nullptr;
    float length = 0;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transformMode = TransformMode::Normal;
    // The older exports' flags ("inheritRotation", "inheritScale"); transformMode
    // is derived from them for newer-style world transforms.
    bool inheritRotation = true;
    bool inheritScale = true;
};

struct SlotData {
    int index = 0;
    std::string name;
    BoneData* bone = nullptr;
    Color color;
    bool hasDarkColor = false;
    Color darkColor{0, 0, 0, 1};
    std::string attachmentName;  // empty: the slot shows nothing in the setup pose
    BlendMode blendMode = BlendMode::Normal;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};

// One keyed occurrence of an event in an animation.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;  // false: the event carries no string value
};

// Attachments by slot and name.
class Skin {
public:
    explicit Skin(std::string name) : _name(std::move(name)) {}
    const std::string& name() const { return _name; }

    // Replaces an attachment of the same slot and name.
    void setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment);
    Attachment* getAttachment(int slotIndex, std::string_view name) const;

    struct Entry {
        std::string name;
        std::unique_ptr<Attachment> attachment;
    };
    // Entries of one slot in the order they were added.
    const std::vector<Entry>& entries(int slotIndex) const;
    int slotCount() const { return static_cast<int>(_bySlot.size()); }

private:
    std::string _name;
    std::vector<std::vector<Entry>> _bySlot;
};

class SkeletonData {
public:
    SkeletonData();
    ~SkeletonData();
    SkeletonData(const SkeletonData&) = delete;
    SkeletonData& operator=(const SkeletonData&) = delete;

    std::string name;     // the file's stem, when read from a file
    std::string version;  // "skeleton"."spine", e.g. "2.1.27"
    std::string hash;
    float width = 0, height = 0;
    // True for exports older than 3.0: bones combine rotation and scale the
    // older way (rotations add up, scales multiply per axis, no shear).
    bool legacyTransforms = false;

    std::vector<std::unique_ptr<BoneData>> bones;     // parents before children
    std::vector<std::unique_ptr<SlotData>> slots;     // setup draw order
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;

    BoneData* findBone(std::string_view name) const;
    int findBoneIndex(std::string_view name) const;
    SlotData* findSlot(std::string_view name) const;
    int findSlotIndex(std::string_view name) const;
    Skin* findSkin(std::string_view name) const;
    EventData* findEvent(std::string_view name) const;
    Animation* findAnimation(std::string_view name) const;
};

} // namespace eng::skel
