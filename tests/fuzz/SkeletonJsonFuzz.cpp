// Skeleton JSON: read without pictures; data that reads must also pose.
#include <cmath>

#include "FuzzSupport.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quiet();
    eng::skel::SkeletonJson reader(static_cast<eng::skel::AttachmentLoader*>(nullptr));
    auto skeletonData = reader.readSkeletonData(fuzz::text(data, size));
    if (!skeletonData) return 0;
    eng::skel::Skeleton skeleton(*skeletonData);
    skeleton.setToSetupPose();
    skeleton.updateWorldTransform();
    for (const auto& skin : skeletonData->skins) {
        if (skin) skeleton.setSkin(skin.get());
    }
    size_t count = 0;
    for (const auto& animation : skeletonData->animations) {
        if (!animation || ++count > 8) break;
        float d = std::isfinite(animation->duration) ? animation->duration : 1.0f;
        for (float t : {0.0f, d * 0.5f, d, d + 1.0f, -1.0f}) {
            animation->apply(skeleton, t, true, 1.0f);
            animation->apply(skeleton, t, false, 0.5f);
            skeleton.updateWorldTransform();
        }
        std::vector<const eng::skel::Event*> events;
        animation->collectEvents(0, d, true, events);
    }
    return 0;
}
