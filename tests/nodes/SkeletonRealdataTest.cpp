// The real exports in ../shared/realdata load through the cache and the node,
// animate on the engine's frames and draw (skipped when the folder is absent).
#include "support/SkeletonNodesFixture.h"

#include <cmath>
#include <vector>

#include "engine/skeleton/Animation.h"
#include "engine/skeleton/SkeletonData.h"

using namespace skeletonnodes;

namespace {

class SkeletonRealdataTest : public SkeletonNodesTest {};

struct Export {
    const char* dir;
    const char* json;
    const char* atlas;
    size_t bones, slots;
    std::vector<std::string> skins;
    const char* animation;
    float duration;
};

const Export kExports[] = {
    {"skeleton-2x", "Gauge.json", "Gauge.atlas", 2, 3, {"default"}, "Fill", 1.0f},
    {"skeleton-2x", "Raggedy Spineboy.json", "Raggedy Spineboy.atlas", 16, 6, {"default"}, "animation", 1.3333f},
    {"skeleton-3x", "powerup-ess.json", "powerup.atlas", 17, 13, {"default"}, "bounce", 1.4f},
    {"skeleton-3x", "goblins-ess.json", "goblins.atlas", 18, 22, {"default", "goblin", "goblingirl"}, "walk", 1.0f},
};

TEST_F(SkeletonRealdataTest, ExportsLoadThroughTheCacheAndTheNode) {
    ZELLY_REQUIRE_REALDATA();
    for (const Export& x : kExports) {
        const std::string dir = realdata(x.dir) + "/";
        YKSkeletonData* holder = cache->addSkeletonData(dir + x.json, dir + x.atlas);
        ASSERT_TRUE(holder) << x.json;
        const eng::skel::SkeletonData& data = *holder->getSkeletonData();
        EXPECT_EQ(data.bones.size(), x.bones) << x.json;
        EXPECT_EQ(data.slots.size(), x.slots) << x.json;
        std::vector<std::string> skins;
        for (auto& s : data.skins) skins.push_back(s->name());
        EXPECT_EQ(skins, x.skins) << x.json;
        ASSERT_TRUE(holder->getAtlas());
        for (auto& page : holder->getAtlas()->pages()) EXPECT_TRUE(page->texture) << x.json << " " << page->name;

        YKSkeletonAnimation* node = YKSkeletonAnimation::createWithFile(dir + x.json, dir + x.atlas);
        EXPECT_EQ(node->getSkeletonDataHolder(), holder) << x.json;
        scene->addChild(node);
        if (x.skins.size() > 1) {
            EXPECT_TRUE(node->setSkin(x.skins[1]));
            node->getSkeleton()->setSlotsToSetupPose();
        }
        ASSERT_TRUE(node->getAnimation(x.animation)) << x.json;
        EXPECT_NEAR(node->getAnimation(x.animation)->duration, x.duration, 1e-4) << x.json;

        int completes = 0;
        node->setCompleteListener([&](int, int) { ++completes; });
        node->playAnimation(x.animation, true);
        runFor(x.duration * 2.5);
        EXPECT_EQ(completes, 2) << x.json;
        EXPECT_TRUE(node->isSkeletonAniCompleted(0)) << x.json;
        EXPECT_EQ(node->getAnimationName(0), x.animation);

        eng::Image* img = render(node);
        EXPECT_GT(node->getDrawnTriangles(), 0u) << x.json;
        if (img) img->release();
        EXPECT_GT(node->getContentRectInNode().size.width, 0) << x.json;
        node->setCompleteListener(nullptr);
        node->removeFromParent();
    }
    EXPECT_EQ(cache->count(), 4u);
}

// powerup's bounce at 0.7 s (a key of both timelines): the powerup bone
// (1.48, 134.02) is turned -15.72 degrees, and token-root sits at
// (-0.47, 56.14) + (0, 53.3) in it, so at
//   x = 1.48 + (-0.47 cos a - 109.44 sin a), y = 134.02 + (-0.47 sin a + 109.44 cos a).
TEST_F(SkeletonRealdataTest, BonePositionAtAChosenTimeMatchesTheFile) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = realdata("skeleton-3x") + "/";
    YKSkeletonAnimation* node = YKSkeletonAnimation::createWithFile(dir + "powerup-ess.json", dir + "powerup.atlas");
    scene->addChild(node);
    node->setPosition(eng::Vec2(300, 100));
    EXPECT_NEAR(node->getBonePosition("powerup").x, 1.48f, 1e-4);
    EXPECT_NEAR(node->getBonePosition("powerup").y, 134.02f, 1e-3);

    eng::skel::TrackEntry* e = node->playAnimation("bounce", true);
    node->seekAnimation(e, 0.7f);
    advance(0);
    const double a = -15.72 * 3.14159265358979 / 180;
    const double x = 1.48 + (-0.47 * std::cos(a) - 109.44 * std::sin(a));
    const double y = 134.02 + (-0.47 * std::sin(a) + 109.44 * std::cos(a));
    EXPECT_NEAR(node->getBonePosition("token-root").x, x, 1e-2);
    EXPECT_NEAR(node->getBonePosition("token-root").y, y, 1e-2);
    EXPECT_NEAR(node->getBoneWorldPosition("token-root").x, 300 + x, 1e-2);
}

// powerup's bounce restarted over itself with a 0.2 s mix at 56 frames
// (0.93 s), as a scene replays it: star3, star4 and star7 are half-way up
// their fades then; 0.2 s later they are out of sight and stay so until
// their first keys (after 0.43 s).
TEST_F(SkeletonRealdataTest, BounceRestartedWithAMixFadesItsStarsOut) {
    ZELLY_REQUIRE_REALDATA();
    const std::string dir = realdata("skeleton-3x") + "/";
    YKSkeletonAnimation* node = YKSkeletonAnimation::createWithFile(dir + "powerup-ess.json", dir + "powerup.atlas");
    scene->addChild(node);
    node->setAnimationMix("bounce", "bounce", 0.2f, 0);
    node->playAnimation("bounce", true);
    advanceFrames(56);
    const char* stars[] = {"star3", "star4", "star7"};
    for (const char* star : stars) EXPECT_GT(node->getSlotOpacity(star), 100) << star;
    node->playAnimation("bounce", true);
    advanceFrames(13);  // the mix is over
    for (const char* star : stars) EXPECT_EQ(node->getSlotOpacity(star), 0) << star;
    advanceFrames(10);
    for (const char* star : stars) EXPECT_EQ(node->getSlotOpacity(star), 0) << star;
}

} // namespace
