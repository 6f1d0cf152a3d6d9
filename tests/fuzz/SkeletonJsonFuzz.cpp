// Skeleton JSON: read without pictures; data that reads must also pose.
#include <algorithm>
#include <cmath>

#include "FuzzSupport.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonJson.h"

// Reads a skeleton from the input and poses it in two ways: first by applying animations directly
// at chosen times, then through an animation state that mixes them on two tracks. Both work on the
// same skeleton, so the second part starts from whatever pose the first left. The data must
// outlive the skeleton and the state built on it.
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
        // Stops at the first null entry or after eight animations, which bounds the work for one
        // input.
        if (!animation || ++count > 8) break;
        float d = std::isfinite(animation->duration) ? animation->duration : 1.0f;
        // Covers the start, middle, end, past the end and before the start; a duration of 2 gives
        // 0, 1, 2, 3 and -1.
        for (float t : {0.0f, d * 0.5f, d, d + 1.0f, -1.0f}) {
            animation->apply(skeleton, t, true, 1.0f);
            animation->apply(skeleton, t, false, 0.5f);
            skeleton.updateWorldTransform();
        }
        std::vector<const eng::skel::Event*> events;
        animation->collectEvents(0, d, true, events);
    }
    // Mixes between the first animations, over themselves and into each other,
    // on two tracks, posed frame after frame without a reset.
    if (!skeletonData->animations.empty()) {
        eng::skel::AnimationStateData mixes(*skeletonData);
        mixes.defaultMix = 0.25f;
        eng::skel::AnimationState state(mixes);
        const size_t n = std::min<size_t>(skeletonData->animations.size(), 3);
        for (size_t i = 0; i < 6; ++i) {
            const eng::skel::Animation* a = skeletonData->animations[i % n].get();
            if (!a) continue;
            // With three animations, track 0 gets 0, 2, 1 and track 1 gets 1, 0, 2; with one, it
            // follows itself. Rounds 0 and 3 do not loop.
            state.setAnimation(static_cast<int>(i % 2), a, i % 3 != 0);
            for (int f = 0; f < 4; ++f) {
                state.update(0.1f);
                state.apply(skeleton);
            }
        }
        skeleton.updateWorldTransform();
    }
    return 0;
}
