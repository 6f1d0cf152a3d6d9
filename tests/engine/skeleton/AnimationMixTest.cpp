// Mixes: what the incoming entry shows where it has no key yet, who owns a
// slot's attachment and the draw order, and a restart over itself on a real
// export. The skeletons are posed frame after frame without a reset to the
// setup pose in between, as the skeleton node does.
#include "support/SkelTestUtil.h"

#include <cmath>

using namespace eng::skel;
using skeltest::step;

namespace {

constexpr float kFrame = 1.0f / 16;  // exact in binary: mix weights come out exact

class AnimationMixTest : public ::testing::Test {
protected:
    void SetUp() override {
        loaded = skeltest::load(skeltest::fixture("mixes.json"));
        ASSERT_TRUE(loaded.data) << loaded.error;
        skeleton = std::make_unique<Skeleton>(*loaded.data);
        stateData = std::make_unique<AnimationStateData>(*loaded.data);
        state = std::make_unique<AnimationState>(*stateData);
    }
    // One frame as the node runs it: the state and the skeleton's clock move,
    // then the state poses the skeleton as it was left.
    void frame(float dt = kFrame) {
        step(*state, dt);
        skeleton->update(dt);
        state->apply(*skeleton);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    Slot& slot(const char* name) { return *skeleton->findSlot(name); }
    Bone& arm() { return *skeleton->findBone("arm"); }
    std::string attachment(const char* name) {
        const Attachment* a = slot(name).attachment();
        return a ? a->name() : "";
    }
    std::vector<std::string> drawOrder() {
        std::vector<std::string> out;
        for (const Slot* s : skeleton->drawOrder()) out.push_back(s->name());
        return out;
    }
    // The lid mesh's vertex i as drawn: the deform when there is one, else the setup shape.
    float lidVertex(size_t i) {
        const Slot& lid = slot("lid");
        if (!lid.deform.empty()) return lid.deform[i];
        return static_cast<const VertexAttachment*>(lid.attachment())->vertices[i];
    }

    skeltest::Loaded loaded;
    std::unique_ptr<Skeleton> skeleton;
    std::unique_ptr<AnimationStateData> stateData;
    std::unique_ptr<AnimationState> state;
};

const std::vector<std::string> kSetupOrder{"glow", "eye", "lid"};

} // namespace

// "flash" keys everything from 0.5 s on. Restarted over itself at 1 s with a
// 0.25 s mix, its timelines have not reached their first key: each value goes
// from the outgoing pose to the setup pose by the mix weight, is exactly the
// setup value when the mix ends and stays there until the first key at 0.5 s.
TEST_F(AnimationMixTest, RestartBlendsTimelinesBeforeTheirFirstKeyTowardsTheSetupPose) {
    ASSERT_TRUE(stateData->setMix("flash", "flash", 0.25f));
    state->setAnimation(0, "flash", false);
    frames(16);  // 1 s: the glow is lit, the arm turned and moved, the lid bent
    ASSERT_FLOAT_EQ(slot("glow").color.a, 1);
    ASSERT_FLOAT_EQ(arm().rotation, 100);
    ASSERT_FLOAT_EQ(arm().x, 25);
    ASSERT_FLOAT_EQ(lidVertex(1), 4);
    ASSERT_EQ(attachment("eye"), "closed");
    ASSERT_EQ(drawOrder(), (std::vector<std::string>{"eye", "lid", "glow"}));

    TrackEntry* again = state->setAnimation(0, "flash", false);
    ASSERT_FLOAT_EQ(again->mixDuration, 0.25f);
    struct Case {
        int frame;        // frames since the restart
        float outgoing;   // the outgoing entry's fraction of its keyed offsets (1 at 1 s, 0 at 1.5 s)
        float weight;     // the incoming entry's weight
    };
    const Case during[] = {{1, 0.875f, 0.25f}, {2, 0.75f, 0.5f}, {3, 0.625f, 0.75f}, {4, 0.5f, 1}};
    for (const Case& c : during) {
        frame();
        SCOPED_TRACE(c.frame);
        const float left = c.outgoing * (1 - c.weight);
        EXPECT_NEAR(slot("glow").color.a, left, 1e-5f);
        EXPECT_NEAR(arm().rotation, 10 + 90 * left, 1e-4f);
        EXPECT_NEAR(arm().x, 5 + 20 * left, 1e-4f);
        EXPECT_NEAR(lidVertex(1), 4 * left, 1e-5f);
        EXPECT_NEAR(lidVertex(3), 3 + 4 * left, 1e-5f);
        // Attachments and draw order do not blend: the incoming entry keys
        // them, so they are its own from the start of the mix, and before its
        // first key that is the setup pose.
        EXPECT_EQ(attachment("eye"), "open");
        EXPECT_EQ(drawOrder(), kSetupOrder);
    }
    // The mix is over: the setup pose, exactly, until the first key.
    for (int i = 0; i < 3; ++i) {
        frame();
        SCOPED_TRACE(i);
        EXPECT_EQ(again->mixingFrom(), nullptr);
        EXPECT_EQ(slot("glow").color.a, 0);
        EXPECT_EQ(arm().rotation, 10);
        EXPECT_EQ(arm().x, 5);
        EXPECT_EQ(lidVertex(1), 0);
        EXPECT_EQ(attachment("eye"), "open");
        EXPECT_EQ(drawOrder(), kSetupOrder);
    }
    frame();  // 0.5 s: the first keys take over
    EXPECT_NEAR(again->time(), 0.5f, 1e-6f);
    EXPECT_EQ(attachment("eye"), "closed");
    EXPECT_EQ(drawOrder(), (std::vector<std::string>{"eye", "lid", "glow"}));
    frames(4);  // 0.75 s: half-way to the keys at 1 s
    EXPECT_NEAR(slot("glow").color.a, 0.5f, 1e-5f);
    EXPECT_NEAR(arm().rotation, 55, 1e-4f);
    EXPECT_NEAR(lidVertex(1), 2, 1e-5f);
}

// The same restart without a mix keeps the documented rule: before its first
// key a timeline leaves the skeleton as it was.
TEST_F(AnimationMixTest, RestartWithoutAMixHoldsThePoseUntilTheFirstKey) {
    state->setAnimation(0, "flash", false);
    frames(16);
    state->setAnimation(0, "flash", false);
    frames(4);
    EXPECT_FLOAT_EQ(slot("glow").color.a, 1);
    EXPECT_FLOAT_EQ(arm().rotation, 100);
    EXPECT_EQ(attachment("eye"), "closed");
}

// "squint" keys the eye closed, open, closed; "look" keys it open from 0. While
// "look" mixes in it owns the eye: the outgoing keys never put their picture
// in, so the slot keeps one attachment and its attachment time runs on.
TEST_F(AnimationMixTest, OutgoingAttachmentKeysStayOutOfASlotTheIncomingEntryKeys) {
    ASSERT_TRUE(stateData->setMix("squint", "look", 0.5f));
    state->setAnimation(0, "squint", true);
    frames(2);
    ASSERT_EQ(attachment("eye"), "closed");
    state->setAnimation(0, "look", true);
    frame();
    ASSERT_EQ(attachment("eye"), "open");
    const float setAt = skeleton->time;
    for (int i = 0; i < 10; ++i) {  // across the outgoing keys at 0.25 and 0.5 s
        frame();
        SCOPED_TRACE(i);
        EXPECT_EQ(attachment("eye"), "open");
        EXPECT_NEAR(slot("eye").attachmentTime(), skeleton->time - setAt, 1e-5f);
    }
}

// What only the outgoing entry keys follows it through the mix and keeps the
// value it was left at, as after a change without a mix.
TEST_F(AnimationMixTest, WhatOnlyTheOutgoingEntryKeysKeepsItsLastValue) {
    ASSERT_TRUE(stateData->setMix("flash", "look", 0.25f));
    state->setAnimation(0, "flash", false);
    frames(16);
    state->setAnimation(0, "look", true);
    frames(4);
    const float alpha = slot("glow").color.a;
    EXPECT_NEAR(alpha, 0.5f, 1e-5f);  // flash at 1.25 s
    frames(4);
    EXPECT_EQ(slot("glow").color.a, alpha);
}

// A higher track mixes towards the setup pose in the same way.
TEST_F(AnimationMixTest, HigherTrackMixesTowardsTheSetupPoseToo) {
    ASSERT_TRUE(stateData->setMix("flash", "flash", 0.25f));
    state->setAnimation(2, "flash", false);
    frames(16);
    state->setAnimation(2, "flash", false);
    frames(4);
    EXPECT_EQ(slot("glow").color.a, 0);
    EXPECT_EQ(arm().rotation, 10);
}

// powerup's "bounce" restarted over itself with a 0.2 s mix at 0.9375 s, when
// three stars are half-way up their fades (their first keys lie after 0.4 s):
// by the end of the mix every star the restart has not keyed yet is back at
// its setup alpha (0), and stays there until its first key.
TEST(AnimationMixRealData, PowerupRestartFadesTheStarsOutByTheEndOfTheMix) {
    ZELLY_REQUIRE_REALDATA();
    auto l = skeltest::load(skeltest::realdata("skeleton-3x/powerup-ess.json"));
    ASSERT_TRUE(l.data) << l.error;
    Skeleton sk(*l.data);
    AnimationStateData data(*l.data);
    ASSERT_TRUE(data.setMix("bounce", "bounce", 0.2f));
    AnimationState s(data);
    const Animation* bounce = l.data->findAnimation("bounce");
    ASSERT_TRUE(bounce);
    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            step(s, kFrame / 4);  // 1/64 s
            sk.update(kFrame / 4);
            s.apply(sk);
        }
    };
    // The first colour key of each star slot in "bounce".
    std::vector<std::pair<Slot*, float>> stars;
    for (const auto& tl : bounce->timelines) {
        if (tl->type() != TimelineType::Color) continue;
        auto* c = static_cast<const ColorTimeline*>(tl.get());
        Slot* slotAt = sk.slots()[c->slotIndex].get();
        if (slotAt->name().rfind("star", 0) == 0) stars.emplace_back(slotAt, tl->times.front());
    }
    ASSERT_EQ(stars.size(), 10u);

    s.setAnimation(0, "bounce", true);
    run(60);  // 0.9375 s
    int lit = 0;
    for (auto& [slot, first] : stars)
        if (first > 0.2f && slot->color.a > 0.4f) ++lit;
    ASSERT_EQ(lit, 3);  // star3, star4 and star7 are showing

    s.setAnimation(0, "bounce", true);
    run(13);  // 0.203 s: the mix is over
    for (auto& [slot, first] : stars) {
        if (first <= 0.203f) continue;
        SCOPED_TRACE(slot->name());
        EXPECT_EQ(slot->color.a, 0);
        EXPECT_EQ(slot->color.a, slot->data().color.a);
    }
    run(12);  // 0.39 s: still before the first keys of star3, star4 and star7
    for (auto& [slot, first] : stars) {
        if (first <= 0.39f) continue;
        SCOPED_TRACE(slot->name());
        EXPECT_EQ(slot->color.a, 0);
    }
}
