// The phone-booth call as the player sees it: a tap on the booth with Zelly
// close by sends her in to call and back out, the buttons off screen and her
// touches refused meanwhile; on the virtual clock on the real map.
#include <gtest/gtest.h>

#include "MapPlayFixture.h"
#include "map/Ai.h"
#include "map/MapHeart.h"

namespace {

using eng::Vec2;

class PhoneBoothTest : public MapPlayFixture {
protected:
    void SetUp() override {
        MapPlayFixture::SetUp();
        map = enterSettled();
        ASSERT_NE(map, nullptr);
        for (Ai* a : map->getAiList())
            if (a->getKey() == Ai::kPhoneBoothKey) booth = a;
        ASSERT_NE(booth, nullptr);
        skeleton = zelly()->getModelSkeleton();
        rest = skeleton->getSavedScale();
        callSeconds = skeleton->getAnimation("aniCall")->duration;
    }
    std::string boothAnimation() const { return booth->getSkAi()->getPlayingAnimationName(0); }

    P000* map = nullptr;
    Ai* booth = nullptr;
    YKSkeletonAnimation* skeleton = nullptr;
    float rest = 1;
    float callSeconds = 0;
};

TEST_F(PhoneBoothTest, ATapOnTheBoothWithZellyCloseBySendsHerInToCall) {
    const Vec2 start = booth->getPosition() + Vec2(-90, -80);  // 120 points, left of the booth
    putZelly(start);
    MapHeart* heart = map->getMapHeart();
    const float barX = heart->getPositionX();
    tapBox(booth->getSkAi());
    EXPECT_EQ(progress()->getIsCall(), 2);
    EXPECT_EQ(map->getPhoneBooth(), booth);
    EXPECT_TRUE(played("AI:phone_booth"));
    EXPECT_TRUE(played("AI:phone_booth2"));
    EXPECT_EQ(boothAnimation(), "aniTap2");
    EXPECT_EQ(zelly()->getCurrentAnimation(), "aniWalk");

    run(0.75f);  // halfway in: shrinking, facing right (towards the booth)
    EXPECT_LT(skeleton->getScaleX(), 0);
    EXPECT_LT(std::abs(skeleton->getScaleY()), rest);
    // Her touches are refused during the call.
    dragZellyTo(zelly()->getPosition() + Vec2(-300, 0));
    EXPECT_FALSE(map->isWalking());
    up(5, worldOf(zelly()->getPosition()));
    run(0.8f);  // in the booth, calling, facing left at 0.7 of her size
    EXPECT_EQ(zelly()->getPosition(), booth->getPosition() + Vec2(0, -1));
    EXPECT_EQ(zelly()->getCurrentAnimation(), "aniCall");
    EXPECT_FLOAT_EQ(skeleton->getScaleX(), 0.7f * rest);
    EXPECT_FLOAT_EQ(skeleton->getScaleY(), 0.7f * rest);
    EXPECT_NEAR(heart->getPositionX(), barX + P000::kButtonShift, 0.5f);

    run(callSeconds + 1.5f);  // out again and grown back, facing left, the way she walks
    EXPECT_EQ(zelly()->getPosition(), start);
    EXPECT_EQ(zelly()->getCurrentAnimation(), "aniIdle");
    EXPECT_EQ(progress()->getIsCall(), 0);
    EXPECT_FLOAT_EQ(skeleton->getScaleX(), rest);
    EXPECT_FLOAT_EQ(skeleton->getScaleY(), rest);
    EXPECT_EQ(boothAnimation(), "aniIdle");
    run(0.5f);
    EXPECT_NEAR(heart->getPositionX(), barX, 0.5f);
    dragZellyTo(zelly()->getPosition() + Vec2(-300, 0));
    EXPECT_TRUE(map->isWalking());
    up(5, worldOf(zelly()->getPosition()));
}

// A booth straight above her: in with the negative scale, calling facing
// left, out with the negative full scale.
TEST_F(PhoneBoothTest, ABoothStraightAboveZellyKeepsHerFacingsByTheRule) {
    const Vec2 start = booth->getPosition() + Vec2(0, -101);
    putZelly(start);
    tapBox(booth->getSkAi());
    ASSERT_EQ(progress()->getIsCall(), 2);
    run(1.45f);
    EXPECT_LT(skeleton->getScaleX(), -0.6f * rest);  // on its way to -0.7
    run(0.1f + callSeconds / 2);
    EXPECT_FLOAT_EQ(skeleton->getScaleX(), 0.7f * rest);
    run(callSeconds / 2 + 1.5f + 0.1f);
    EXPECT_FLOAT_EQ(skeleton->getScaleX(), -rest);
    EXPECT_EQ(zelly()->getPosition(), start);
    EXPECT_EQ(progress()->getIsCall(), 0);
}

TEST_F(PhoneBoothTest, FromFartherAwayOrDuringACallTheBoothOnlyReacts) {
    putZelly(booth->getPosition() + Vec2(0, -129));
    tapBox(booth->getSkAi());
    EXPECT_EQ(progress()->getIsCall(), 0);
    EXPECT_EQ(boothAnimation(), "aniTap");
    EXPECT_TRUE(played("AI:phone_booth"));
    EXPECT_FALSE(played("AI:phone_booth2"));
    run(1);

    putZelly(booth->getPosition() + Vec2(0, -100));
    tapBox(booth->getSkAi());
    ASSERT_EQ(progress()->getIsCall(), 2);
    forgetSounds();
    tapBox(booth->getSkAi());  // "aniTap2" still plays: no second call, no sound
    EXPECT_FALSE(played("AI:phone_booth"));
    EXPECT_EQ(boothAnimation(), "aniTap2");
}

// On the way to the booth (call state 1), reaching the tile below it starts the call.
TEST_F(PhoneBoothTest, ReachingTheTileBelowTheBoothStartsTheCallOnTheWay) {
    putZelly(booth->getPosition() + Vec2(0, -100));
    tapBox(booth->getSkAi());
    run(3 + callSeconds + 0.2f);
    ASSERT_EQ(progress()->getIsCall(), 0);

    putZelly(booth->getPosition() + Vec2(0, -300));
    progress()->setIsCall(1);
    frame();
    EXPECT_EQ(progress()->getIsCall(), 1);
    putZelly(booth->getPosition() + Vec2(0, -128));
    frame();
    EXPECT_EQ(progress()->getIsCall(), 2);
    EXPECT_EQ(zelly()->getCurrentAnimation(), "aniWalk");
}

// A call cut off by leaving the scene does not outlive the map.
TEST_F(PhoneBoothTest, ANewMapStartsWithNoCall) {
    progress()->setIsCall(2);
    P000* again = enterMap(kJumpTypeBack);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(progress()->getIsCall(), 0);
    EXPECT_EQ(again->getPhoneBooth(), nullptr);
}

} // namespace
