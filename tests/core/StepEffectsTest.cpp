// The game scene base's step and finish effects as a mini-game uses them: the
// fixed bursts at a node and over the window with their sounds, the delayed
// forms, bursts in the scene layout, and long-lived systems by tag.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EffectsFixture.h"
#include "FakeJavaSide.h"
#include "GameScenes.h"
#include "core/ParticleSystemQuadEx.h"
#include "engine/audio/AudioEngine.h"
#include "layout/YKLayerJson1x.h"
#include "nodes/YKSprite.h"
#include "platform/YKPlatform.h"

namespace {

using coretest::TestGameScene;
using eng::Vec2;

constexpr const char* kLayout = "game/json/p002_prepare.json";

class StepEffectsTest : public EffectsFixture {
protected:
    void SetUp() override {
        EffectsFixture::SetUp();
        java.install();
        YKPlatform::start("", 0);
        eng::AudioEngine::lazyInit();
        game = TestGameScene::create(kGameNumberP071);
        ASSERT_NE(game, nullptr);
        game->initSceneJson(kLayout);
        ASSERT_NE(game->getSceneJson(), nullptr);
        runScene(coretest::sceneOf(game));
        frame(kFrame);
        _log.clear();  // the scene's music and voice line
        tool = YKSprite::create(kStar);
        tool->setPosition(120, 80);
        holder = eng::Node::create();
        holder->setPosition(300, 200);
        game->getSceneJson()->addChild(holder);
        holder->addChild(tool);
    }

    // The sounding particle systems among the node's children.
    static std::vector<ParticleSystemQuadEx*> bursts(eng::Node* parent) {
        std::vector<ParticleSystemQuadEx*> out;
        for (eng::Node* child : parent->getChildren())
            if (auto* ps = dynamic_cast<ParticleSystemQuadEx*>(child)) out.push_back(ps);
        return out;
    }

    FakeJavaSide java;
    TestGameScene* game = nullptr;
    YKSprite* tool = nullptr;
    eng::Node* holder = nullptr;
};

// Each fixed burst: its list at the node, in the node's parent, above the
// rest, sounding its own key, gone from the parent once it has died out.
TEST_F(StepEffectsTest, TheStepBurstsSoundAndStandAtTheNodeInItsParent) {
    struct Case {
        const char* name;
        std::function<ParticleSystemQuadEx*(PBase*, eng::Node*)> burst;
        const char* soundFile;
    };
    const Case cases[] = {
        {"small step", [](PBase* g, eng::Node* n) { return g->playSmallStepFinishAni(n); }, "sound/Effect_correct01.mp3"},
        {"small step 2", [](PBase* g, eng::Node* n) { return g->playSmallStepFinishAni2(n); },
         "sound/Effect_correct02.mp3"},
        {"step", [](PBase* g, eng::Node* n) { return g->playStepFinishAni(n); }, "sound/Effect_step01.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _log.clear();
        ParticleSystemQuadEx* ps = c.burst(game, tool);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->getParent(), holder);
        EXPECT_EQ(ps->getPosition(), Vec2(120, 80));
        EXPECT_EQ(ps->getLocalZOrder(), 9999);
        EXPECT_TRUE(ps->isAutoRemoveOnFinish());
        EXPECT_EQ(plays(c.soundFile), 1u);
        EXPECT_EQ(allPlays(), 1u);
        runFor(3);
        EXPECT_TRUE(bursts(holder).empty());
    }
}

TEST_F(StepEffectsTest, ABurstAtANodeTakesAnOffsetAndAnyList) {
    ParticleSystemQuadEx* ps = game->playParticle(tool, "particles/water01.plist", Vec2(-20, 5));
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getPosition(), Vec2(100, 85));
    EXPECT_EQ(ps->getParent(), holder);
    EXPECT_EQ(allPlays(), 0u);  // no key in the sound table: silent
    EXPECT_EQ(game->playParticle(tool, "particles/missing.plist", Vec2()), nullptr);
    EXPECT_EQ(bursts(holder).size(), 1u);
}

TEST_F(StepEffectsTest, TheEndBurstFillsTheMiddleOfTheWindowInTheLayout) {
    ParticleSystemQuadEx* ps = game->playAllFinish();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getParent(), game->getSceneJson());
    EXPECT_EQ(ps->getPosition(), Vec2(0.5f * game->getWinSize().width, 0.5f * game->getWinSize().height));
    EXPECT_EQ(ps->getLocalZOrder(), 9999);
    EXPECT_EQ(plays("sound/Effect_end02.mp3"), 1u);  // the table's file for "Effect:end01"
    runFor(0.5);
    EXPECT_GT(ps->getParticleCount(), 20);
    runFor(3);
    EXPECT_TRUE(bursts(game->getSceneJson()).empty());
}

TEST_F(StepEffectsTest, DelayedBurstsComeAfterTheirDelay) {
    game->playStepFinishAni(tool, 0.5f);
    game->playSmallStepFinishAni(tool, 1.0f);
    game->playAllFinish(0.75f);
    runFor(0.45);
    EXPECT_EQ(allPlays(), 0u);
    EXPECT_TRUE(bursts(holder).empty());
    runFor(0.1);
    EXPECT_EQ(plays("sound/Effect_step01.mp3"), 1u);
    ASSERT_EQ(bursts(holder).size(), 1u);
    EXPECT_EQ(bursts(holder)[0]->getPosition(), Vec2(120, 80));
    runFor(0.25);
    EXPECT_EQ(plays("sound/Effect_end02.mp3"), 1u);
    EXPECT_EQ(bursts(game->getSceneJson()).size(), 1u);
    runFor(0.25);
    EXPECT_EQ(plays("sound/Effect_correct01.mp3"), 1u);
    EXPECT_EQ(allPlays(), 3u);
}

TEST_F(StepEffectsTest, ANodeRemovedBeforeTheDelayIsOverGetsNoBurst) {
    game->playStepFinishAni(tool, 0.5f);
    game->playSmallStepFinishAni2(tool, 0.5f);
    runFor(0.2);
    tool->removeFromParent();
    runFor(1);
    EXPECT_EQ(allPlays(), 0u);
    EXPECT_TRUE(bursts(holder).empty());
}

TEST_F(StepEffectsTest, ABurstInTheLayoutStandsWhereAndHowHighItIsAsked) {
    game->playParticle("particles/step01.plist", Vec2(40, 60), 5);
    std::vector<ParticleSystemQuadEx*> made = bursts(game->getSceneJson());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->getPosition(), Vec2(40, 60));
    EXPECT_EQ(made[0]->getLocalZOrder(), 5);
    EXPECT_TRUE(made[0]->isAutoRemoveOnFinish());
    EXPECT_EQ(plays("sound/Effect_step01.mp3"), 1u);
    EXPECT_EQ(allPlays(), 1u);
}

// The car wash's water under the sponge: one system for the tag, moved every
// frame, stopped and started again without a second sound.
TEST_F(StepEffectsTest, ATaggedSystemIsMadeOnceMovedPausedRestartedAndRemoved) {
    constexpr int kWater = 77;
    for (int i = 0; i < 30; ++i) {
        game->onPlayParticle("particles/correct02.plist", Vec2(10.0f * i, 50), kWater, 7);
        frame(kFrame);
    }
    std::vector<ParticleSystemQuadEx*> made = bursts(game->getSceneJson());
    ASSERT_EQ(made.size(), 1u);
    ParticleSystemQuadEx* water = made[0];
    EXPECT_EQ(water->getTag(), kWater);
    EXPECT_EQ(water->getLocalZOrder(), 7);
    EXPECT_FALSE(water->isAutoRemoveOnFinish());
    EXPECT_EQ(water->getPosition(), Vec2(290, 50));
    EXPECT_EQ(plays("sound/Effect_correct02.mp3"), 1u);

    game->updateParticlePostion(Vec2(5, 6), kWater);
    EXPECT_EQ(water->getPosition(), Vec2(5, 6));
    game->pauseParticle(kWater);
    EXPECT_FALSE(water->isActive());
    runFor(2);  // every particle has died; a stopped system stays
    EXPECT_EQ(water->getParent(), game->getSceneJson());
    EXPECT_EQ(water->getParticleCount(), 0);
    game->onPlayParticle("particles/correct02.plist", Vec2(1, 2), kWater, 7);
    EXPECT_TRUE(water->isActive());
    EXPECT_EQ(water->getPosition(), Vec2(1, 2));
    runFor(0.1);
    EXPECT_GT(water->getParticleCount(), 0);
    EXPECT_EQ(plays("sound/Effect_correct02.mp3"), 1u);
    EXPECT_EQ(bursts(game->getSceneJson()).size(), 1u);

    game->removeParticle(kWater);
    EXPECT_TRUE(bursts(game->getSceneJson()).empty());
    // Nothing under the tag any more: the three do nothing.
    game->pauseParticle(kWater);
    game->updateParticlePostion(Vec2(), kWater);
    game->removeParticle(kWater);
}

// A layout node that happens to carry the tag is not a particle system: left alone.
TEST_F(StepEffectsTest, ATagOnAnotherKindOfNodeIsLeftAlone) {
    constexpr int kTaken = 4242;
    eng::Node* other = eng::Node::create();
    other->setTag(kTaken);
    other->setPosition(9, 9);
    game->getSceneJson()->addChild(other);
    _log.clear();
    game->onPlayParticle("particles/correct02.plist", Vec2(1, 1), kTaken, 0);
    game->pauseParticle(kTaken);
    game->updateParticlePostion(Vec2(3, 3), kTaken);
    game->removeParticle(kTaken);
    EXPECT_EQ(other->getParent(), game->getSceneJson());
    EXPECT_EQ(other->getPosition(), Vec2(9, 9));
    EXPECT_TRUE(bursts(game->getSceneJson()).empty());
    EXPECT_EQ(_log.count("not a particle system under tag 4242"), 4u);
    EXPECT_EQ(allPlays(), 0u);
}

// A missing list, a node without a parent and a scene without a layout: no
// burst, no sound, a log line; the scene goes on.
TEST_F(StepEffectsTest, BadInputPlacesNothing) {
    YKSprite* loose = YKSprite::create(kStar);
    EXPECT_EQ(game->playStepFinishAni(loose), nullptr);
    EXPECT_EQ(game->playStepFinishAni(nullptr), nullptr);
    game->playStepFinishAni(nullptr, 0.2f);
    EXPECT_TRUE(_log.contains("playParticle: the node has no parent; no burst"));
    EXPECT_TRUE(_log.contains("playParticle: no node; no burst"));
    EXPECT_TRUE(_log.contains("playStepFinishAni: no node; no burst"));
    game->playParticle("particles/missing.plist", Vec2(), 1);
    game->onPlayParticle("particles/missing.plist", Vec2(), 5, 1);
    EXPECT_EQ(game->getSceneJson()->getChildByTag(5), nullptr);
    EXPECT_EQ(allPlays(), 0u);

    TestGameScene* bare = TestGameScene::create(kGameNumberP072);
    ASSERT_NE(bare, nullptr);
    game->getParent()->addChild(bare);
    _log.clear();
    EXPECT_EQ(bare->playAllFinish(), nullptr);
    bare->playAllFinish(0.1f);
    bare->playParticle("particles/step01.plist", Vec2(), 1);
    bare->onPlayParticle("particles/step01.plist", Vec2(), 3, 1);
    bare->pauseParticle(3);
    bare->updateParticlePostion(Vec2(), 3);
    bare->removeParticle(3);
    runFor(0.3);
    EXPECT_EQ(_log.count("no scene layout"), 4u);
    EXPECT_EQ(allPlays(), 0u);
}

} // namespace
