/*
 * Stores attachments by slot for a skin and answers name lookups on loaded skeleton data. Lookups
 * are linear scans that return the first match, or null (-1 for the index versions) when the name
 * is unknown. The pointers handed out stay owned by the skin or the data.
 */
#include "engine/skeleton/SkeletonData.h"

#include "engine/skeleton/Animation.h"

namespace eng::skel {

void Skin::setAttachment(int slotIndex, const std::string& name, std::unique_ptr<Attachment> attachment) {
    if (slotIndex < 0) return;
    // Slots get a list only up to the highest index used: setting slot 5 in an empty skin makes
    // six lists, five of them empty.
    if (static_cast<size_t>(slotIndex) >= _bySlot.size()) _bySlot.resize(slotIndex + 1);
    for (auto& e : _bySlot[slotIndex]) {
        if (e.name == name) {
            // The entry keeps its place in the order; the old attachment is destroyed here, so
            // pointers to it from getAttachment dangle.
            e.attachment = std::move(attachment);
            return;
        }
    }
    _bySlot[slotIndex].push_back(Entry{name, std::move(attachment)});
}

Attachment* Skin::getAttachment(int slotIndex, std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= _bySlot.size()) return nullptr;
    for (auto& e : _bySlot[slotIndex])
        if (e.name == name) return e.attachment.get();
    return nullptr;
}

// An index outside the skin gives one shared empty list, so callers can loop without checking
// slotCount first.
const std::vector<Skin::Entry>& Skin::entries(int slotIndex) const {
    static const std::vector<Entry> none;
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= _bySlot.size()) return none;
    return _bySlot[slotIndex];
}

SkeletonData::SkeletonData() = default;
SkeletonData::~SkeletonData() {
    // Animations refer to attachments of the skins: drop them first.
    animations.clear();
    skins.clear();
}

BoneData* SkeletonData::findBone(std::string_view n) const {
    for (auto& b : bones)
        if (b->name == n) return b.get();
    return nullptr;
}

int SkeletonData::findBoneIndex(std::string_view n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i]->name == n) return static_cast<int>(i);
    return -1;
}

SlotData* SkeletonData::findSlot(std::string_view n) const {
    for (auto& s : slots)
        if (s->name == n) return s.get();
    return nullptr;
}

int SkeletonData::findSlotIndex(std::string_view n) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]->name == n) return static_cast<int>(i);
    return -1;
}

Skin* SkeletonData::findSkin(std::string_view n) const {
    for (auto& s : skins)
        if (s->name() == n) return s.get();
    return nullptr;
}

EventData* SkeletonData::findEvent(std::string_view n) const {
    for (auto& e : events)
        if (e->name == n) return e.get();
    return nullptr;
}

Animation* SkeletonData::findAnimation(std::string_view n) const {
    for (auto& a : animations)
        if (a->name == n) return a.get();
    return nullptr;
}

} // namespace eng::skel
