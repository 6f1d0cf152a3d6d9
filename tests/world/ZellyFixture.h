#pragma once
// The tests of the dressed Zelly, the thought bubble and the wardrobe: the
// game-core fixture (assets on the search path, a fresh key-value store,
// English, a running scene on the virtual clock) with helpers that read what a
// skeleton slot shows and whether a sound key plays.
#include <string>

#include "core/Common.h"
#include "core/CoreFixture.h"
#include "engine/skeleton/Attachment.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/Skeleton.h"
#include "nodes/YKSkeletonAnimation.h"

class ZellyFixture : public CoreFixture {
protected:
    // What a slot shows: the picture file put into it with setSlotTexture,
    // "" when it shows nothing, "setup:<name>" for one of the skeleton's own
    // attachments, "<no slot>" when the skeleton lacks it.
    static std::string shown(YKSkeletonAnimation* skeleton, const std::string& slotName) {
        if (!skeleton || !skeleton->getSkeleton()) return "<no skeleton>";
        const eng::skel::Slot* slot = skeleton->getSkeleton()->findSlot(slotName);
        if (!slot) return "<no slot>";
        const eng::skel::Attachment* attachment = slot->attachment();
        if (!attachment) return "";
        if (attachment->name() == YKSkeletonAnimation::SLOT_ATTACHMENT_NAME &&
            attachment->type() == eng::skel::AttachmentType::Region) {
            const auto* region = static_cast<const eng::skel::RegionAttachment*>(attachment)->region();
            return region && region->page ? region->page->name : "<picture>";
        }
        return "setup:" + attachment->name();
    }
    static bool playing(const std::string& key) { return Common::sound().isPlaying(key); }
    static const ConParam* played(const std::string& key) { return Common::sound().findConParam(key); }
};
